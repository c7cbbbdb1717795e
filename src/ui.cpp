/*
 * Implements the program's UI root on top of VorUi and keeps its long-lived helpers in a private
 * struct. Each helper is made on first request. Guarded pointers let helpers owned by the main
 * window be made again once that window deletes them. Every dialog, message boxes included through
 * prepareMessageBox, passes through polishDialog for the same title font, content stretch, footer
 * button layout and minimum size. createMainWindow makes the taskbar progress object, so the
 * taskbar setters do nothing before it runs. Addresses from outside reach a browser only after
 * openWebAddress has checked them.
 */
#include "ui.h"

#include "application.h"
#include "document/document.h"
#include "platform/taskbar/taskbarprogress.h"
#include "shared/logger.h"
#include "ui/exportdialog.h"
#include "ui/mainwindow.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "ui/servicemodewindow.h"
#include "ui/settingsdialog.h"
#include "ui/thumbs/thumbcache.h"
#include "ui/uploadcontroller.h"
#include "ui/widgets/dndvisualizer.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vornotificationmanager.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QUrl>

namespace {

// Addresses from outside (the update server, the upload services) are opened or linked only
// when they are web pages, never as local files or other handlers.
bool isWebAddress(const QString &address)
{
    // StrictMode rejects malformed input instead of repairing it. An address without a host, such
    // as a bare path or a mailto address, then fails the host test.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// Opens an address from outside when it is a web page; anything else is only logged.
void openWebAddress(VorUi *ui, const QString &address)
{
    // Both the help and download addresses and the upload link pass through here, so an address of
    // any other scheme is never opened.
    if (isWebAddress(address))
        ui->openLinkInSuitableApp(address);
    else
        qCWarning(lcUi) << "Not a web address, not opened:" << address;
}

} // namespace

// Helpers that live as long as the UI root. Each getter below fills its field on first use.
class Ui::Private
{
public:
    // Dies with the main window.
    QPointer<plat::taskbar::Progress> taskbarProgress;
    // Only the minimum size at the end of polishDialog depends on this flag; the rest of the
    // polish always runs.
    bool dialogMinimumSizeEnabled = true;
    // Child of the main window: the guarded pointer reads null once that window deletes it, and
    // the next progressDialog() call makes a new one.
    QPointer<ProgressDialog> progressDialog;
    // A plain pointer is enough because the cache is a child of this object and lives exactly as
    // long as it.
    ThumbCache *thumbCache = nullptr;
    // Child of this object, but guarded so that uploadFile makes a new controller once the
    // previous one is gone.
    QPointer<UploadController> uploadController;
    // Deleted when the main window closes (see createMainWindow), then made again by
    // showServiceModeWindow.
    QPointer<ServiceModeWindow> serviceWindow;
    // Has no Qt parent; the unique_ptr destroys it together with this object.
    std::unique_ptr<DndVisualizer> dndVisualizer;
};

Ui::Ui(QObject *parent) : VorUi(parent), d(new Private) {}

Ui::~Ui() = default;

ProgressDialog *Ui::progressDialog()
{
    // A widget made on a worker would belong to it: only the GUI thread makes the dialog.
    if (!d->progressDialog) {
        if (QThread::currentThread() != thread()) {
            qCCritical(lcProgress)
                << "Progress dialog asked for first from a worker thread, refused";
            return nullptr;
        }
        d->progressDialog = new ProgressDialog(mainWindow());
    }
    return d->progressDialog;
}

ThumbCache *Ui::thumbCache()
{
    if (!d->thumbCache) {
        // The cache asks the engine for its generator at each request.
        d->thumbCache = new ThumbCache(nullptr, this);
        // The three limits are logged below in Mb. Translation and style are applied once here;
        // later language changes reach the cache through translateUi.
        d->thumbCache->setSimpleCacheLimit(10);
        d->thumbCache->setSourceCacheLimit(100);
        d->thumbCache->setScaledCacheLimit(50);
        d->thumbCache->setLibraryThumbPositionFactor(0.1);
        d->thumbCache->retranslate();
        d->thumbCache->applyStyle();
        qCInfo(lcThumbCache) << "Simple cache limit:" << d->thumbCache->simpleCacheLimit() << "Mb";
        qCInfo(lcThumbCache) << "Source cache limit:" << d->thumbCache->sourceCacheLimit() << "Mb";
        qCInfo(lcThumbCache) << "Scaled cache limit:" << d->thumbCache->scaledCacheLimit() << "Mb";
    }
    return d->thumbCache;
}

DndVisualizer *Ui::dndVisualizer()
{
    if (!d->dndVisualizer)
        d->dndVisualizer = std::make_unique<DndVisualizer>();
    return d->dndVisualizer.get();
}

Player *Ui::player() const
{
    // Null both before the main window exists and when the main window is not a MainWindow, so
    // callers must check for null.
    auto *window = qobject_cast<MainWindow *>(mainWindow());
    return window ? window->player() : nullptr;
}

void Ui::pausePlayer()
{
    if (Player *p = player())
        p->setState(Player::Paused);
}

int Ui::execSettingsDialog()
{
    // If the main window goes away while exec runs, the dialog goes with it; the guarded pointer
    // is then null, and deleting null does nothing.
    QPointer<SettingsDialog> dialog = new SettingsDialog(mainWindow());
    const int result = dialog->exec();
    delete dialog.data();
    return result;
}

void Ui::translateUi()
{
    qCDebug(lcTranslator) << "Retranslate Ui (thumbcache)";
    // Only an existing cache is retranslated, so a language change never creates the cache.
    if (d->thumbCache)
        d->thumbCache->retranslate();
    VorUi::translateUi();
}

void Ui::polishDialog(QWidget *widget)
{
    // Widgets that are not a VorWindow are left untouched.
    auto *dialog = qobject_cast<VorWindow *>(widget);
    if (!dialog)
        return;
    VorStyle *style = VorStyle::instance();
    if (VorTitleBar *titleBar = dialog->titleBar()) {
        if (QLabel *title = titleBar->titleLabel()) {
            title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            title->setFont(style->font(0, 1006, false));
            title->setWordWrap(true);
        }
    }
    if (auto *box = dynamic_cast<VorMessageBox *>(dialog))
        box->textLabel()->setFont(style->font(0, 1007, false));

    auto *vorDialog = dynamic_cast<VorDialog *>(dialog);
    if (!vorDialog)
        return;
    // A trailing stretch keeps the content at the top when the dialog grows. No stretch is added
    // when the last item is already a spacer, so polishing the same dialog again changes nothing.
    if (auto *content = qobject_cast<QVBoxLayout *>(vorDialog->contentWidget()->layout())) {
        if (content->count() > 0 && !content->itemAt(content->count() - 1)->spacerItem())
            content->addStretch(0);
    }

    QHBoxLayout *footer = vorDialog->footerLayout();
    int visibleButtons = 0;
    // Counting stops at two because only the difference between one button and several matters.
    // Buttons hidden relative to the dialog are not counted.
    for (int i = 0; footer && i < footer->count() && visibleButtons < 2; ++i) {
        auto *button = qobject_cast<VorButton *>(footer->itemAt(i)->widget());
        if (button && button->isVisibleTo(dialog))
            ++visibleButtons;
    }
    // With a single button, a leading stretch pushes it to the right end, unless the first item is
    // already a spacer. A count of 1 also means the footer exists.
    if (visibleButtons == 1) {
        if (!footer->itemAt(0)->spacerItem())
            footer->insertStretch(0, 0);
    } else if (visibleButtons >= 2) {
        // Equally wide buttons across the whole footer.
        for (int i = footer->count() - 1; i >= 0; --i) {
            QLayoutItem *item = footer->itemAt(i);
            if (auto *button = qobject_cast<VorButton *>(item->widget())) {
                button->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
            } else if (item->spacerItem()) {
                // Walking from the end keeps the indices of the items not yet visited valid after
                // takeAt. takeAt hands the item over, so it is deleted here.
                delete footer->takeAt(i);
            }
        }
    }
    // The minimum size comes from the style's size id 1000 and applies to every polished window
    // unless setDialogPolishEnabled(false) turned it off.
    if (d->dialogMinimumSizeEnabled)
        dialog->setMinimumSize(style->size(1000));
}

void Ui::setDialogPolishEnabled(bool enabled)
{
    d->dialogMinimumSizeEnabled = enabled;
}

void Ui::setTaskbarProgress(int percent)
{
    if (!d->taskbarProgress)
        return;
    // A maximum of 0 gives the indeterminate display: -1 sets the range 0..0 with value 0, while
    // 40 shows 40 of 100. The minimum of 0 is set in createMainWindow.
    const bool indeterminate = percent == -1;
    d->taskbarProgress->setMaximum(indeterminate ? 0 : 100);
    d->taskbarProgress->setValue(indeterminate ? 0 : percent);
}

void Ui::setTaskbarProgressPaused(bool paused)
{
    if (d->taskbarProgress)
        d->taskbarProgress->setPaused(paused);
}

void Ui::setTaskbarProgressVisible(bool visible)
{
    if (d->taskbarProgress)
        d->taskbarProgress->setVisible(visible);
}

void Ui::uploadFile(const QString &filePath, const QString &serviceName, const QString &title)
{
    if (!d->uploadController)
        d->uploadController = new UploadController(this);
    d->uploadController->upload(filePath, serviceName, title);
}

void Ui::exportCurrentDocument()
{
    Application *app = Application::instance();
    Document *doc = app ? app->currentDocument() : nullptr;
    if (!doc)
        return;
    // The project is saved before the dialog opens, so the export sees the current state. Autosave
    // stays suspended while the dialog runs and is resumed on every path after the early return.
    qCInfo(lcExport) << "Begin export";
    pausePlayer();
    app->saveCurrentDocument();
    app->setAutosaveSuspended(true);

    QPointer<ExportDialog> dialog = new ExportDialog(doc->title(), mainWindow());
    const int result = dialog->exec();
    // The dialog may have gone with its parent while it ran.
    const QString path = dialog ? dialog->exportedFilePath() : QString();
    const QString videoTitle = dialog ? dialog->videoTitle() : QString();

    // Cancel is checked first, so a path left behind by a cancelled dialog is ignored.
    if (result == ExportDialog::Cancel) {
        qCInfo(lcExport) << "Export cancelled by user";
    } else if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // Only a regular file that is there is uploaded or shown.
        switch (result) {
        case ExportDialog::Gdrive:
            qCInfo(lcExport) << "Export finished using \"Upload Google Drive\"";
            uploadFile(path, QStringLiteral("GoogleDrive"), QString());
            break;
        case ExportDialog::Youtube:
            qCInfo(lcExport) << "Export finished using \"Upload Youtube\"";
            uploadFile(path, QStringLiteral("Youtube"), videoTitle);
            break;
        case ExportDialog::Dropbox:
            qCInfo(lcExport) << "Export finished using \"Upload DropBox\"";
            uploadFile(path, QStringLiteral("DropBox"), QString());
            break;
        case ExportDialog::OpenFolder:
            qCInfo(lcExport) << "Export finished using \"Open folder\"";
            openLinkInExplorer(path);
            break;
        default:
            qCWarning(lcExport) << "Export finished, check export dialog result code" << result;
            break;
        }
    }
    app->setAutosaveSuspended(false);
    // Deleting through the guarded pointer does nothing when the dialog already went with its
    // parent.
    delete dialog.data();
}

void Ui::showOnlineHelp()
{
    // The help address is a setting: only a web page is opened.
    if (VorApplication *app = VorApplication::instance())
        openWebAddress(this, app->helpUrl());
}

void Ui::showServiceModeWindow()
{
    if (!d->serviceWindow)
        d->serviceWindow = new ServiceModeWindow(mainWindow());
    d->serviceWindow->show();
}

void Ui::showNotification(const QString &text)
{
    notificationManager()->showNotification(QCoreApplication::applicationName(), text, 0);
}

void Ui::notifyIfInactive(const QString &text)
{
    VorWindow *window = mainWindow();
    // activeWindow is null only when none of the program's windows has focus. Without a main
    // window there is nothing to flash or bring back, so nothing is shown.
    if (!window || QApplication::activeWindow())
        return;
    // A duration of 0 keeps the taskbar entry flashing until the window becomes active again.
    QApplication::alert(window, 0);
    VorNotificationManager *manager = notificationManager();
    const int id = manager->showNotification(QCoreApplication::applicationName(), text, 0);
    // The main window may be gone by the time the user clicks: it is looked up again then.
    QPointer<Ui> self(this);
    // The callback captures a guarded pointer, so a click after the UI root is destroyed does
    // nothing.
    manager->setClickCallback(id, [self] {
        if (VorWindow *current = self ? self->mainWindow() : nullptr)
            current->showAndActivate(VorWindow::NoChange, false);
    });
}

void Ui::showUploadComplete(const QString &url)
{
    QString shown = url;
    // The address is shown in a read-only field, so the user can copy it but not change the text.
    const int pressed = textInputBox(
        QCoreApplication::translate("Dialog_UploadComplete", "Download Url"),
        QCoreApplication::translate("Dialog_UploadComplete", "Upload complete!"), shown,
        ReadOnlyTextInput, NoIcon, QCoreApplication::translate("Dialog_UploadComplete", "OK"),
        QCoreApplication::translate("Dialog_UploadComplete", "OPEN BROWSER"));
    // 2 is the second button, "OPEN BROWSER". The upload link still has to pass the web-address
    // check before it is opened.
    if (pressed == 2)
        openWebAddress(this, url);
}

void Ui::showInvalidDocumentMessage()
{
    messageBox(QCoreApplication::translate("Errors", "Invalid document"), QString(), Info);
}

VorWindow::ShadowRendererType Ui::shadowRendererType() const
{
    return VorWindow::ShadowRendererType::DWM_API;
}

void Ui::showNewVersionAvailable(const QString &newVersion, const QString &newFeaturesUrl,
                                 const QString &downloadUrl)
{
    // Version and links come from the update server: the version is shown as text, and only
    // web addresses become a link or are opened.
    const QString featuresText =
        QCoreApplication::translate("Dialog_UpdateAvailable", "new features");
    // The link text is escaped first; when the features address is not a web address, the words
    // stay plain text with no link.
    QString features = VorLabel::plainToHtml(featuresText);
    if (isWebAddress(newFeaturesUrl)) {
        // toHtmlEscaped leaves apostrophes alone, so they are also replaced. The address then
        // cannot close an attribute value quoted with either quote mark.
        const QString href =
            newFeaturesUrl.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
        features = linkHtml(href, features, false);
    }
    const QString message =
        QCoreApplication::translate("Dialog_UpdateAvailable",
                                    "New version of the program is available: <b>%1</b>.")
            .arg(VorLabel::plainToHtml(newVersion)) +
        QStringLiteral("<br>") +
        QCoreApplication::translate("Dialog_UpdateAvailable", "Read about") + QLatin1Char(' ') +
        features;
    const int pressed = messageBox(
        message, QCoreApplication::translate("Dialog_UpdateAvailable", "Update available!"), NoIcon,
        QCoreApplication::translate("Dialog_UpdateAvailable", "CANCEL"),
        QCoreApplication::translate("Dialog_UpdateAvailable", "DOWNLOAD"));
    // 2 is the second button, "DOWNLOAD". A download address that is not a web address is only
    // logged.
    if (pressed == 2)
        openWebAddress(this, downloadUrl);
}

// No icon path is supplied here for any of the three message kinds.
const char *Ui::infoIconPath() const
{
    return nullptr;
}

const char *Ui::questionIconPath() const
{
    return nullptr;
}

const char *Ui::alertIconPath() const
{
    return nullptr;
}

VorWindow *Ui::createMainWindow()
{
    auto *window = new MainWindow(nullptr);
    // The diagnostics window belongs to the main window's session: it goes when the user closes
    // the main window and is made again on the next request.
    connect(window, &MainWindow::closed, this, [this] {
        if (d->serviceWindow)
            d->serviceWindow->deleteLater();
    });
    // The taskbar setters do nothing until this object exists. A minimum of 0 pairs with the
    // maximum of 0 or 100 set in setTaskbarProgress.
    d->taskbarProgress = plat::taskbar::createProgress(window);
    d->taskbarProgress->setMinimum(0);
    return window;
}

void Ui::prepareMessageBox(VorMessageBox *box)
{
    // Message boxes get the same title font, footer layout and minimum size as every other
    // polished dialog.
    polishDialog(box);
}
