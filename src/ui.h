#pragma once

#include "vordesktopapp/vorui.h"

#include <memory>

class DndVisualizer;
class Player;
class ProgressDialog;
class ThumbCache;

// The program's UI root: what the toolkit leaves to the program (the window shadow choice,
// the new-version notice, the dialog polish) and the objects that live as long as the UI.
class Ui : public VorUi
{
    Q_OBJECT

public:
    explicit Ui(QObject *parent = nullptr);
    ~Ui() override;

    // The one progress dialog, made on first use with the main window as parent; that first
    // call belongs on the GUI thread (another thread gets null until then), later ones may come
    // from any thread.
    ProgressDialog *progressDialog();
    // The one thumbnail cache, made and configured on first use (GUI thread).
    ThumbCache *thumbCache();
    // The drag image and drop feedback of the main window, made on first use and owned here.
    DndVisualizer *dndVisualizer();

    // The main window's player; null without a main window.
    Player *player() const;
    void pausePlayer();
    // Runs the settings dialog over the main window and returns its result.
    int execSettingsDialog();

    // The common layout of the program's dialogs and message boxes.
    void polishDialog(QWidget *dialog);
    void setDialogPolishEnabled(bool enabled);

    // The progress on the main window's taskbar entry; nothing before the main window exists.
    // A percent of -1 is the indeterminate display.
    void setTaskbarProgress(int percent);
    void setTaskbarProgressPaused(bool paused);
    void setTaskbarProgressVisible(bool visible);

    // Hands a file to the one upload controller ("Youtube", "GoogleDrive" or "DropBox"), made
    // again when the previous one is gone.
    void uploadFile(const QString &filePath, const QString &serviceName, const QString &title);
    // Saves the current project, runs the export dialog and follows the road the user took
    // afterwards: an upload or the file shown in its folder.
    void exportCurrentDocument();

    void showOnlineHelp();
    void showServiceModeWindow();
    // The text is rich text: outside names in it go through VorLabel::plainToHtml.
    void showNotification(const QString &text);
    // A notification and a flashing taskbar entry, only while no window of the program is
    // active; clicking it brings the main window back when it still exists.
    void notifyIfInactive(const QString &text);
    void showUploadComplete(const QString &url);
    void showInvalidDocumentMessage();

    void translateUi() override;
    VorWindow::ShadowRendererType shadowRendererType() const override;
    void showNewVersionAvailable(const QString &newVersion, const QString &newFeaturesUrl,
                                 const QString &downloadUrl) override;
    const char *infoIconPath() const override;
    const char *questionIconPath() const override;
    const char *alertIconPath() const override;

protected:
    VorWindow *createMainWindow() override;
    void prepareMessageBox(VorMessageBox *box) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
