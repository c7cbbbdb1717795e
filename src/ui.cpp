#include "ui.h"

#include "shared/logger.h"
#include "ui/mainwindow.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "ui/settingsdialog.h"
#include "ui/thumbs/thumbcache.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QUrl>

class Ui::Private
{
public:
    bool dialogMinimumSizeEnabled = true;
    QPointer<ProgressDialog> progressDialog;
    ThumbCache *thumbCache = nullptr;
};

Ui::Ui(QObject *parent) : VorUi(parent), d(new Private) {}

Ui::~Ui() = default;

ProgressDialog *Ui::progressDialog()
{
    // A widget made on a worker would belong to it: only the GUI thread makes the dialog.
    if (!d->progressDialog && QThread::currentThread() == thread())
        d->progressDialog = new ProgressDialog(mainWindow());
    return d->progressDialog;
}

ThumbCache *Ui::thumbCache()
{
    if (!d->thumbCache) {
        // The cache asks the engine for its generator at each request.
        d->thumbCache = new ThumbCache(nullptr, this);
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

Player *Ui::player() const
{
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
    QPointer<SettingsDialog> dialog = new SettingsDialog(mainWindow());
    const int result = dialog->exec();
    delete dialog.data();
    return result;
}

void Ui::translateUi()
{
    qCDebug(lcTranslator) << "Retranslate Ui (thumbcache)";
    if (d->thumbCache)
        d->thumbCache->retranslate();
    VorUi::translateUi();
}

void Ui::polishDialog(QWidget *widget)
{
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
    if (auto *content = qobject_cast<QVBoxLayout *>(vorDialog->contentWidget()->layout())) {
        if (content->count() > 0 && !content->itemAt(content->count() - 1)->spacerItem())
            content->addStretch(0);
    }

    QHBoxLayout *footer = vorDialog->footerLayout();
    int visibleButtons = 0;
    for (int i = 0; footer && i < footer->count() && visibleButtons < 2; ++i) {
        auto *button = qobject_cast<VorButton *>(footer->itemAt(i)->widget());
        if (button && button->isVisibleTo(dialog))
            ++visibleButtons;
    }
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
                delete footer->takeAt(i);
            }
        }
    }
    if (d->dialogMinimumSizeEnabled)
        dialog->setMinimumSize(style->size(1000));
}

void Ui::setDialogPolishEnabled(bool enabled)
{
    d->dialogMinimumSizeEnabled = enabled;
}

VorWindow::ShadowRendererType Ui::shadowRendererType() const
{
    return VorWindow::ShadowRendererType::DWM_API;
}

void Ui::showNewVersionAvailable(const QString &newVersion, const QString &newFeaturesUrl,
                                 const QString &downloadUrl)
{
    // The version comes from the update server: it is shown as text, never as markup.
    const QString message =
        QCoreApplication::translate("Dialog_UpdateAvailable",
                                    "New version of the program is available: <b>%1</b>.")
            .arg(newVersion.toHtmlEscaped()) +
        QStringLiteral("<br>") + QCoreApplication::translate("Dialog_UpdateAvailable", "Read about") +
        QLatin1Char(' ') +
        linkHtml(newFeaturesUrl,
                 QCoreApplication::translate("Dialog_UpdateAvailable", "new features"), false);
    const int pressed = messageBox(
        message, QCoreApplication::translate("Dialog_UpdateAvailable", "Update available!"), NoIcon,
        QCoreApplication::translate("Dialog_UpdateAvailable", "CANCEL"),
        QCoreApplication::translate("Dialog_UpdateAvailable", "DOWNLOAD"));
    if (pressed == 2)
        openLinkInSuitableApp(downloadUrl);
}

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
    return new MainWindow(nullptr);
}

void Ui::prepareMessageBox(VorMessageBox *box)
{
    polishDialog(box);
}

// Stand-ins until the export road and the help link land with the rest of the facade.
void Ui::exportCurrentDocument() {}

void Ui::showOnlineHelp()
{
    auto *app = qobject_cast<VorApplication *>(QCoreApplication::instance());
    const QUrl url(app ? app->helpUrl() : QString());
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        openLinkInSuitableApp(url.toString());
}
