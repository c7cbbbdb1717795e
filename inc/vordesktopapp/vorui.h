#pragma once

#include "vordesktopapp/widgets/vorwindow.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class VorMessageBox;
class VorNotificationManager;
class VorStyle;
class VorTrayIcon;

// The registry of the user interface: one per application, reached through instance(). It owns
// the style, the main window and the notification manager, and serves message boxes, text input
// boxes and file dialogs to every thread: a request from another thread runs on the GUI thread
// while the asking thread waits for the answer.
class VorUi : public QObject
{
    Q_OBJECT

public:
    enum IconType { NoIcon = 0, Info = 1, Alert = 2, Question = 3, TextInputIcon = 4 };
    Q_ENUM(IconType)
    enum TextInputType {
        AnyTextInput = 0,
        NotEmptyTextInput = 1,
        PasswordTextInput = 2,
        NotEmptyPasswordTextInput = 3,
        ReadOnlyTextInput = 4
    };
    Q_ENUM(TextInputType)

    explicit VorUi(QObject *parent = nullptr);
    ~VorUi() override;

    // The registry of the running application, or null before it exists.
    static VorUi *instance();

    // The application's style, made by VorApplication::createStyle on first use.
    VorStyle *style();

    // The main window, or null before it is created and once it is destroyed.
    VorWindow *mainWindow() const;
    // Creates the main window through createMainWindow() unless one exists.
    void createMainWindowIfNotExists();

    // Created on first use, a child of the registry.
    VorNotificationManager *notificationManager();
    // Created on first use, a child of the registry.
    VorTrayIcon *trayIcon();

    bool isUiLocked() const;

    // Opens a file, folder or link with the user's application; on failure warns and tells
    // the user.
    bool openLinkInSuitableApp(const QString &url);
    // A folder is opened; a file is shown selected in the file manager.
    bool openLinkInExplorer(const QString &path);
    // "<a href=...>" in the style's link colour.
    QString linkHtml(const QString &url, const QString &text, bool underline) const;

    // The index (1, 2 or 3) of the pressed button; 0 when the box was closed otherwise. The
    // message is rich text (VorMessageBox): outside text in it goes through
    // VorLabel::plainToHtml. textInputBox's message is the same; titles are plain text.
    Q_INVOKABLE int messageBox(const QString &message, const QString &title = QString(),
                               VorUi::IconType type = Info, const QString &b1text = QString(),
                               const QString &b2text = QString(), const QString &b3text = QString(),
                               bool *remember = nullptr, const QString &rememberText = QString(),
                               QWidget *parent = nullptr);
    // As messageBox; resultText gives the edit's first text and receives its last one.
    Q_INVOKABLE int textInputBox(const QString &message, const QString &title, QString &resultText,
                                 VorUi::TextInputType textInputType,
                                 VorUi::IconType iconType = TextInputIcon,
                                 const QString &b1text = QString(),
                                 const QString &b2text = QString(),
                                 const QString &b3text = QString(),
                                 const QString &regexp = QString(), QWidget *parent = nullptr);
    // Empty when cancelled. Without an initial folder they start in the remembered one and
    // remember the folder of what was chosen.
    Q_INVOKABLE QString getExistingDirectory(const QString &title,
                                             const QString &initialFolderPath = QString());
    Q_INVOKABLE QString getOpenFileName(const QString &title, const QString &filter,
                                        const QString &initialFolderPath = QString());
    Q_INVOKABLE QStringList getOpenFileNames(const QString &title, const QString &filter,
                                             const QString &initialFolderPath = QString());
    Q_INVOKABLE QString getSaveFileName(const QString &title, const QString &filter,
                                        const QString &candidateName = QString(),
                                        const QString &initialFolderPath = QString());
    // A wait cursor while locked; locks do not nest.
    Q_INVOKABLE void lockUi();
    Q_INVOKABLE void unlockUi();

    // Retranslates every top-level VorWindow.
    virtual void translateUi();
    // The shadow renderer of windows created with ShadowRendererType::Default.
    virtual VorWindow::ShadowRendererType shadowRendererType() const = 0;
    virtual void showNewVersionAvailable(const QString &newVersion, const QString &newFeaturesUrl,
                                         const QString &downloadUrl) = 0;
    // Links clicked inside message boxes and input boxes.
    virtual bool openLink(const QString &url);
    // Null paths leave the boxes without icon.
    virtual const char *infoIconPath() const;
    virtual const char *questionIconPath() const;
    virtual const char *alertIconPath() const;
    // The extension carries its leading dot.
    virtual bool askMakeDefaultApp(const QString &extension, const QString &applicationName,
                                   bool *remember);
    virtual void askMakeDefaultAppWin8(const QString &extension, const QString &applicationName,
                                       const QString &helpUrl, bool *remember);

signals:
    void mainWindowCreated(VorWindow *mainWindow);
    void shellExecuteFailed(const QString &url, int resultCode);

protected:
    virtual VorWindow *createMainWindow() = 0;
    // Called with every message box and input box just before it runs.
    virtual void prepareMessageBox(VorMessageBox *box);

private:
    class Private;
    std::unique_ptr<Private> d;
};
