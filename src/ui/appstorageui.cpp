/*
 * Routes the storage layer's progress and message-box calls to the application's shared progress
 * dialog and to VorUi. Each call does nothing when there is no progress dialog or VorUi instance.
 * In that case the message box falls back to the base StorageUi. Plain message text is escaped to
 * HTML before it is shown.
 */
#include "ui/appstorageui.h"

#include "ui/progressdialog.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorlabel.h"

bool AppStorageUi::isProgressCanceled()
{
    ProgressDialog *dialog = progressDialog();
    return dialog && dialog->wasCanceled();
}

void AppStorageUi::startProgress(const QString &title)
{
    ProgressDialog *dialog = progressDialog();
    if (!dialog)
        return;
    dialog->reset();
    dialog->setPauseButtonVisible(false);
    dialog->setRange(0, 1000);
    dialog->threadSafeSetWindowTitle(title);
    dialog->startProgress();
}

void AppStorageUi::setProgressValue(int value)
{
    if (ProgressDialog *dialog = progressDialog())
        dialog->setValue(value);
}

void AppStorageUi::finishProgress()
{
    if (ProgressDialog *dialog = progressDialog())
        dialog->finishProgress();
}

int AppStorageUi::messageBox(const QString &text, const QString &title, Icon icon,
                             const QStringList &buttons)
{
    VorUi *ui = VorUi::instance();
    if (!ui)
        return StorageUi::messageBox(text, title, icon, buttons);
    // Only Question keeps its icon: every other icon is shown as Info. Missing button labels come
    // back from value() as empty strings.
    const int pressed = ui->messageBox(VorLabel::plainToHtml(text), title,
                                       icon == Question ? VorUi::Question : VorUi::Info,
                                       buttons.value(0), buttons.value(1), buttons.value(2));
    // VorUi numbers its buttons from 1 and gives 0 when none was pressed. For example, the second
    // button's 2 becomes index 1, and a closed box's 0 becomes -1.
    return pressed - 1;
}

void AppStorageUi::openLinkInExplorer(const QString &path)
{
    if (VorUi *ui = VorUi::instance())
        ui->openLinkInExplorer(path);
}
