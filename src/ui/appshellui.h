#pragma once

#include "shellui.h"

// The application's questions to the windows, answered by the program's progress dialog and
// message boxes. Texts given to it are plain: a project title in them is shown as typed.
class AppShellUi : public ShellUi
{
public:
    // Paused while a project is open, so autosave saves; no player without one.
    PlayerState playerState() override;
    bool isExportRunning() override;
    bool isSplashVisible() override;
    bool isModalWindowActive() override;

    bool isProgressVisible() override;
    void showProgress(const QString &title) override;
    void setProgressCancelEnabled(bool enabled) override;
    void finishProgress(int delayMs) override;

    void showError(const QString &text) override;
    bool askSendCrashReport(const QString &summary, const QStringList &files) override;
};
