/*
 * The picture-in-picture page. Two exclusive mode buttons sit above a stack that shows either an
 * empty widget or a library view of the video and photo items in the page's folders. The page
 * edits one overlay, d->current, which is the first linked clip in those folders. Choosing a
 * library item creates an overlay at the player's time or replaces the current one; choosing no
 * picture in picture removes it. After each edit, and after each reload, setLinkedClipSilently
 * brings the view, buttons and player in line without setting off the handlers again.
 */
#include "ui/properties/pippage.h"

#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"
#include "ui/library/medialibraryview.h"
#include "ui/player/player.h"
#include "vordesktopapp/utils/vorexclusivebuttongroup.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStackedLayout>

namespace {

constexpr int kPipModeButtonType = 7;
constexpr int kPipPageWidthMetric = 1039;
const char kPipContext[] = "MainWidnow_Properties";

} // namespace

class PipPage::Private
{
public:
    // The folders whose items count as this page's overlays; onDocumentChanged sets them, once, to
    // the media folder.
    QStringList folders;
    // The overlay being edited; null shows the empty widget.
    QSharedPointer<DocClip> current;
    VorExclusiveButtonGroup *group = nullptr;
    VorButton *noPipButton = nullptr;
    VorButton *fromLibraryButton = nullptr;
    QStackedLayout *stack = nullptr;
    QWidget *emptyWidget = nullptr;
    MediaLibraryView *view = nullptr;
};

PipPage::PipPage(QWidget *parent) : LinkedClipsPage(parent), d(new Private)
{
    d->group = new VorExclusiveButtonGroup(kPipModeButtonType, this);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    d->noPipButton = d->group->createButton(false, QString());
    d->noPipButton->setObjectName(QStringLiteral("NoPipBtn"));
    // The button data false means no overlay and true means from the library; onModeToggled reads
    // the data as a bool.
    d->fromLibraryButton = d->group->createButton(true, QString());
    d->fromLibraryButton->setObjectName(QStringLiteral("FromLibraryPipBtn"));
    buttons->addWidget(d->noPipButton);
    buttons->addWidget(d->fromLibraryButton);
    mainLayout()->addLayout(buttons);
    // The page starts in no-overlay mode without emitting toggled.
    d->group->setCheckedDataSilently(false);

    d->stack = new QStackedLayout;
    d->emptyWidget = new QWidget(this);
    d->emptyWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    d->view = new MediaLibraryView(MediaLibraryView::SimpleDelegate, this);
    d->view->setObjectName(QStringLiteral("PipLibraryView"));
    d->view->setContextMenuEnabled(false);
    d->view->setDragEnabled(false);
    d->view->setDeleteButtonsEnabled(false);
    proxyModel()->setFilterClipType(Enums::ClipTypes(Enums::VideoClip) | Enums::PhotoClip);
    d->view->setModel(proxyModel());
    d->stack->addWidget(d->emptyWidget);
    // Index 0 is the empty widget and index 1 is the library view.
    d->stack->addWidget(d->view);
    mainLayout()->addLayout(d->stack, 1);
    setFixedWidth(VorStyle::instance()->metric(kPipPageWidthMetric));

    connect(d->group, &VorExclusiveButtonGroup::toggled, this,
            [this](VorButton *, const QVariant &data) { onModeToggled(data.toBool()); });
    connect(d->view, &QAbstractItemView::clicked, this, &PipPage::onViewClicked);
    retranslate();
}

PipPage::~PipPage()
{
    delete d;
}

bool PipPage::acceptDroppedFiles(const QStringList &files)
{
    if (!isVisible() || !d->view->isVisible() || files.isEmpty())
        return false;
    const QStringList videos = supportedVideoExtensions();
    for (const QString &file : files) {
        // The suffix is lower-cased before the check, and a single unsupported file refuses the
        // whole drop.
        if (!videos.contains(QFileInfo(file).suffix().toLower()))
            return false;
    }
    return true;
}

void PipPage::onModeToggled(bool fromLibrary)
{
    if (!fromLibrary) {
        // The change of the owner's list reloads the page.
        if (d->current)
            removeLinkedClip(d->current->uuid());
        return;
    }
    QAbstractItemModel *model = d->view->model();
    // Switching to the library applies the view's current item at once, or its first row when none
    // is current.
    if (model && model->rowCount() > 0) {
        const QModelIndex current = d->view->currentIndex();
        onViewClicked(current.isValid() ? current : model->index(0, 0));
        return;
    }
    if (VorUi *ui = VorUi::instance())
        ui->messageBox(QCoreApplication::translate(kPipContext, "Media library is empty."),
                       QString(), VorUi::Info);
    // With an empty library, the mode goes back to no overlay without a signal, so nothing is
    // removed.
    d->group->setCheckedDataSilently(false);
}

void PipPage::onViewClicked(const QModelIndex &index)
{
    const QString uuid = index.data(MediaLibraryModel::UuidRole).toString();
    QSharedPointer<DocClip> result;
    // With an overlay shown, a click replaces it. Without one, a new overlay starts at the
    // player's time, or else at the owner's start, or else at zero.
    if (d->current) {
        result = changeLinkedClip(d->current, uuid);
    } else {
        Player *p = player();
        const QSharedPointer<DocClip> owner = clip();
        const Time at = p ? p->currentTime() : owner ? owner->position() : Time(0);
        result = createLinkedClip(at, uuid);
    }
    // A failed edit returns null, which puts the page back into no-overlay mode.
    setLinkedClipSilently(result);
}

void PipPage::setLinkedClipSilently(QSharedPointer<DocClip> clip)
{
    MediaLibraryProxyModel *proxy = proxyModel();
    // The forced uuids are reset first, so at most the current clip's item is kept visible.
    proxy->setAlwaysShowUuids(QStringList());
    const QModelIndex source = libraryIndexOf(clip);
    QModelIndex shown = proxy->mapFromSource(source);
    if (source.isValid() && !shown.isValid()) {
        // An item filtered out of the list (removed from the library) still shows as chosen.
        proxy->setAlwaysShowUuids({clip->libraryUuid()});
        shown = proxy->mapFromSource(source);
        // If even forcing cannot show the item, the page acts as if there were no overlay.
        if (!shown.isValid())
            clip.reset();
    }
    d->current = clip;
    if (Player *p = player())
        p->setPipClip(clip, true);
    if (shown.isValid()) {
        d->view->setCurrentIndex(shown);
        d->stack->setCurrentWidget(d->view);
        d->group->setCheckedDataSilently(true);
    } else {
        d->stack->setCurrentWidget(d->emptyWidget);
        d->group->setCheckedDataSilently(false);
    }
}

QSharedPointer<DocClip> PipPage::currentLinkedClip() const
{
    return d->current;
}

MediaLibraryView *PipPage::libraryView() const
{
    return d->view;
}

VorExclusiveButtonGroup *PipPage::modeGroup() const
{
    return d->group;
}

void PipPage::reloadLinkedClips()
{
    const QList<QSharedPointer<DocClip>> clips = linkedClipsInFolders(d->folders);
    // Only the first matching overlay is shown.
    setLinkedClipSilently(clips.isEmpty() ? nullptr : clips.first());
}

void PipPage::onHided()
{
    if (Player *p = player())
        p->setPipClip(nullptr, false);
}

void PipPage::onDocumentChanged(Document *document)
{
    LinkedClipsPage::onDocumentChanged(document);
    // Only the first document sets the folder; later documents keep it.
    if (d->folders.isEmpty()) {
        d->folders = QStringList{MediaFolderUuid};
        proxyModel()->setFolderUuid(MediaFolderUuid);
    }
}

void PipPage::retranslate()
{
    d->noPipButton->setText(QCoreApplication::translate(kPipContext, "No Picture in Picture"));
    d->fromLibraryButton->setText(
        QCoreApplication::translate(kPipContext, "Choose video from the Library"));
    d->view->retranslate();
}

void PipPage::applyStyle()
{
    d->view->updateStyle();
}
