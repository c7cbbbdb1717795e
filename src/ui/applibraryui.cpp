/*
 * Forwards progress from the library import to the shared progress dialog. Each call quietly does
 * nothing when progressDialog() returns null. The visibility check and the title changes use the
 * dialog's thread-safe calls, since they may come from the import's worker. Messages are escaped
 * from plain text to HTML, and the base class handles them when no VorUi exists.
 */
#include "ui/applibraryui.h"

#include "ui/progressdialog.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorlabel.h"

bool AppLibraryUi::isProgressVisible()
{
    ProgressDialog *dialog = progressDialog();
    return dialog && dialog->threadSafeIsVisible();
}

bool AppLibraryUi::isProgressCanceled()
{
    ProgressDialog *dialog = progressDialog();
    return dialog && dialog->wasCanceled();
}

void AppLibraryUi::startProgress(int maximum, const QString &title)
{
    ProgressDialog *dialog = progressDialog();
    if (!dialog)
        return;
    // The dialog is reset first, so the pause button, maximum and title from an earlier run are
    // replaced before the progress starts.
    dialog->reset();
    dialog->setPauseButtonVisible(false);
    dialog->setMaximum(maximum);
    dialog->threadSafeSetWindowTitle(title);
    dialog->startProgress();
}

void AppLibraryUi::setProgressTitle(const QString &title)
{
    if (ProgressDialog *dialog = progressDialog())
        dialog->threadSafeSetWindowTitle(title);
}

void AppLibraryUi::setProgressValue(int value)
{
    if (ProgressDialog *dialog = progressDialog())
        dialog->setValue(value);
}

void AppLibraryUi::finishProgress(int delayMs)
{
    if (ProgressDialog *dialog = progressDialog())
        dialog->finishProgress(delayMs);
}

void AppLibraryUi::information(const QString &text)
{
    if (VorUi *ui = VorUi::instance())
        ui->messageBox(VorLabel::plainToHtml(text), QString(), VorUi::Info, QStringLiteral("OK"));
    else
        LibraryUi::information(text);
}
