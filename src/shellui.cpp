/*
 * Implements the default ShellUi and the global slot through which another implementation can be
 * installed. instance() returns the installed object if there is one, or else a built-in fallback
 * that reports no player, no export, no splash, no modal window and no progress, does nothing for
 * the progress calls, logs errors and declines every crash report. A destroyed installed object
 * takes itself out of the slot.
 */
#include "shellui.h"

#include "shared/logger.h"

namespace {
ShellUi *g_installed = nullptr;
} // namespace

ShellUi::~ShellUi()
{
    // The slot is cleared only when it still points at this object, so destroying an older UI
    // leaves a newer installed one in place.
    if (g_installed == this)
        g_installed = nullptr;
}

ShellUi *ShellUi::instance()
{
    // The fallback is a function-local static, made on the first call and kept for the whole run.
    static ShellUi fallback;
    return g_installed ? g_installed : &fallback;
}

void ShellUi::setInstance(ShellUi *ui)
{
    // The object is not owned; passing nullptr makes instance() return the fallback again.
    g_installed = ui;
}

ShellUi::PlayerState ShellUi::playerState()
{
    return PlayerState::NoPlayer;
}

bool ShellUi::isExportRunning()
{
    return false;
}

bool ShellUi::isSplashVisible()
{
    return false;
}

bool ShellUi::isModalWindowActive()
{
    return false;
}

bool ShellUi::isProgressVisible()
{
    return false;
}

void ShellUi::showProgress(const QString &) {}

void ShellUi::setProgressCancelEnabled(bool) {}

void ShellUi::finishProgress(int) {}

void ShellUi::showError(const QString &text)
{
    // noquote keeps the message from being wrapped in quotation marks, and it is logged at warning
    // level in the app category.
    qCWarning(lcApp).noquote() << text;
}

// Declining means the fallback never agrees to send a report.
bool ShellUi::askSendCrashReport(const QString &, const QStringList &)
{
    return false;
}
