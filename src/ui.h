#pragma once

#include "vordesktopapp/vorui.h"

#include <memory>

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

    // The main window's player; null without a main window.
    Player *player() const;
    void pausePlayer();
    // Runs the settings dialog over the main window and returns its result.
    int execSettingsDialog();

    // Reached from the main window's Export video and Help buttons.
    void exportCurrentDocument();
    void showOnlineHelp();

    // The common layout of the program's dialogs and message boxes.
    void polishDialog(QWidget *dialog);
    void setDialogPolishEnabled(bool enabled);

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
