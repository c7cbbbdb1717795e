#pragma once

#include <QString>
#include <QStringList>

// What the application object asks of the windows it does not own: the player's state, the
// export controller, the shared progress dialog, the splash and message boxes. The main window
// installs its own; the default has no player, no export and shows nothing.
class ShellUi
{
public:
    enum class PlayerState { NoPlayer, Paused, Playing, Scrubbing };

    virtual ~ShellUi();

    // Never null. setInstance(nullptr) restores the default; the object is not owned.
    static ShellUi *instance();
    static void setInstance(ShellUi *ui);

    virtual PlayerState playerState();
    virtual bool isExportRunning();
    virtual bool isSplashVisible();
    virtual bool isModalWindowActive();

    // The progress dialog of a project switch.
    virtual bool isProgressVisible();
    virtual void showProgress(const QString &title);
    virtual void setProgressCancelEnabled(bool enabled);
    virtual void finishProgress(int delayMs);

    virtual void showError(const QString &text);
    // True only when the user agrees to send this report with these files.
    virtual bool askSendCrashReport(const QString &summary, const QStringList &files);
};
