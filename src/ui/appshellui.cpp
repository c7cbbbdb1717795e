/*
 * Answers the shell's questions about application state from the project, the player, the media
 * encoder and the splash screen. It also drives the shared progress dialog through the same
 * null-checked calls as the library UI. Error and crash-report texts are escaped from plain text
 * before they reach a message box, and the base class takes over when no VorUi exists.
 */
#include "ui/appshellui.h"

#include "application.h"
#include "core/export/mediaencoder.h"
#include "ui.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

ShellUi::PlayerState AppShellUi::playerState()
{
    // Without a project there is nothing the player plays (and nothing to autosave); before the
    // main window exists an open project is one the user is not playing.
    Application *app = Application::instance();
    // With no project open there is nothing to play or autosave, so NoPlayer is returned before
    // the player is looked up.
    if (!app || !app->currentDocument())
        return PlayerState::NoPlayer;
    Ui *ui = qobject_cast<Ui *>(VorUi::instance());
    Player *player = ui ? ui->player() : nullptr;
    // A project open before the main window exists counts as Paused, so autosave can still run.
    if (!player)
        return PlayerState::Paused;
    switch (player->state()) {
    case Player::Playing: return PlayerState::Playing;
    case Player::Scrubbing: return PlayerState::Scrubbing;
    case Player::Paused: break;
    }
    return PlayerState::Paused;
}

bool AppShellUi::isExportRunning()
{
    mediaencoder *encoder = mediaencoder::instance();
    return encoder && encoder->isRunning();
}

bool AppShellUi::isSplashVisible()
{
    VorApplication *app = VorApplication::instance();
    return app && app->isSplashVisible();
}

bool AppShellUi::isModalWindowActive()
{
    return QApplication::activeModalWidget() != nullptr;
}

bool AppShellUi::isProgressVisible()
{
    ProgressDialog *dialog = progressDialog();
    // Unlike the library UI, this checks isVisible directly, so it is meant to be called on the
    // GUI thread.
    return dialog && dialog->isVisible();
}

void AppShellUi::showProgress(const QString &title)
{
    ProgressDialog *dialog = progressDialog();
    if (!dialog)
        return;
    dialog->reset();
    dialog->setPauseButtonVisible(false);
    dialog->setTitle(title);
    dialog->startProgress();
}

void AppShellUi::setProgressCancelEnabled(bool enabled)
{
    if (ProgressDialog *dialog = progressDialog())
        dialog->setCancelButtonEnabled(enabled);
}

void AppShellUi::finishProgress(int delayMs)
{
    if (ProgressDialog *dialog = progressDialog())
        dialog->finishProgress(delayMs);
}

void AppShellUi::showError(const QString &text)
{
    if (VorUi *ui = VorUi::instance())
        ui->messageBox(VorLabel::plainToHtml(text), QString(), VorUi::Info);
    else
        ShellUi::showError(text);
}

bool AppShellUi::askSendCrashReport(const QString &summary, const QStringList &files)
{
    VorUi *ui = VorUi::instance();
    if (!ui)
        return false;
    QStringList names;
    // Only the file names appear in the question; the folders of the report files are left out of
    // the text.
    for (const QString &file : files)
        names.append(QFileInfo(file).fileName());
    // Escaping happens after the arguments are filled in, so the summary and the file names are
    // shown exactly as given.
    const QString text = VorLabel::plainToHtml(
        QCoreApplication::translate("Dialog_CrashReport",
                                    "The program closed unexpectedly last time:\n%1\n\nSend "
                                    "the report with these files to help us fix it?\n%2")
            .arg(summary, names.join(QLatin1Char('\n'))));
    const int pressed = ui->messageBox(
        text, QCoreApplication::translate("Dialog_CrashReport", "Crash report"), VorUi::Question,
        QCoreApplication::translate("Dialog_CrashReport", "DON'T SEND"),
        QCoreApplication::translate("Dialog_CrashReport", "SEND"));
    // 2 is the second button, "SEND". When no VorUi exists the question is never asked and the
    // answer is false.
    return pressed == 2;
}
