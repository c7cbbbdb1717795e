/*
 * Holds the logic shared by the overlay pages. It keeps the document's media library model behind
 * a proxy filter, reads the watched owner clip's LinkedClips list, and turns the create, change
 * and remove edits into document macros, so each one is a single undo step. A subclass supplies
 * reloadLinkedClips. It runs each time the page is shown, and, while the page is visible, after
 * the owner clip or its LinkedClips property changes. Until onDocumentChanged has set a model, the
 * library-based helpers find nothing and return empty results. The static geometry helpers are
 * pure and serve both create and change.
 */
#include "ui/properties/linkedclipspage.h"

#include "application.h"
#include "document/docclip.h"
#include "document/document.h"
#include "document/properties.h"
#include "document/types.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"
#include "shared/logger.h"
#include "ui.h"
#include "ui/player/player.h"

#include <QSize>
#include <cmath>

using ClipProperties::PiPGeometryStruct;

namespace {

// One frame at the project's rate: an overlay shorter than that would never be seen.
constexpr Time kLinkedClipMinDuration = Time(333333);

// Reads the item's Duration as a Time, or as a tick count when it only converts to a number. A
// missing or unconvertible value gives zero, which is never larger than a span, so it adds no
// right trim.
Time linkedItemDuration(const MediaLibraryItem &item)
{
    const QVariant value = item.properties.value(MediaLibraryItemProperties::Duration);
    if (!value.isValid())
        return Time(0);
    if (value.canConvert<Time>())
        return value.value<Time>();
    bool ok = false;
    const qlonglong ticks = value.toLongLong(&ok);
    return ok ? Time(ticks) : Time(0);
}

// The shape is not checked; a NaN or infinite position, size or angle stops the edit before
// anything reaches the document.
bool isFiniteGeometry(const PiPGeometryStruct &g)
{
    return std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.width) &&
           std::isfinite(g.height) && std::isfinite(g.angle);
}

// The fuzzy comparison of two ratios (a 10^12 relative tolerance).
bool sameRatio(double a, double b)
{
    // For example, 1.5 and 1.5000000000001 differ by 1e-13, which scaled gives 0.1 and is at most
    // 1.5, so they match. 1.0 and 1.001 scale to 1e9 and do not match. When either ratio is zero,
    // only an exact match passes.
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

class LinkedClipsPage::Private
{
public:
    // A guarded pointer: it reads null once the library model is destroyed, and the helpers that
    // check it then return empty results.
    QPointer<MediaLibraryModel> model;
    // Parented to the page in the constructor; onDocumentChanged swaps its source model.
    MediaLibraryProxyModel *proxy = nullptr;
    QPointer<Player> player;
    // Tells an explicitly set player, even a null one, apart from none set; only an unset player
    // makes player() fall back to the main window's.
    bool playerSet = false;
};

LinkedClipsPage::LinkedClipsPage(QWidget *parent)
    : PropertyPage(0, parent), IDocClipDependent(this), d(new Private)
{
    d->proxy = new MediaLibraryProxyModel(this);
    // Connected before the onShowed hook, so on each show the subclass reloads its clips before
    // its hook runs.
    connect(this, &VorWidget::showed, this, [this] { reloadLinkedClips(); });
    connect(this, &VorWidget::showed, this, [this] { onShowed(); });
    connect(this, &VorWidget::hided, this, [this] { onHided(); });
}

LinkedClipsPage::~LinkedClipsPage()
{
    delete d;
}

void LinkedClipsPage::setPlayer(Player *player)
{
    d->player = player;
    d->playerSet = true;
}

Player *LinkedClipsPage::player() const
{
    if (d->playerSet)
        return d->player;
    // Without a set player, the player comes from the application's Ui when the VorUi singleton is
    // one; otherwise it is null.
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->player() : nullptr;
}

double LinkedClipsPage::itemAspectRatio(const MediaLibraryItem &item)
{
    const QVariant value = item.properties.value(MediaLibraryItemProperties::ImageSize);
    QSize size = value.canConvert<QSize>() ? value.toSize() : QSize();
    // Any rotation that is not a multiple of 180 swaps the sides. A 1920x1080 item turned by 90
    // gives 1080 / 1920 = 0.5625.
    if (item.properties.value(MediaLibraryItemProperties::Rotation).toInt() % 180 != 0)
        size.transpose();
    // A missing size also lands here, because a default QSize is invalid.
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0;
    return double(size.width()) / double(size.height());
}

PiPGeometryStruct LinkedClipsPage::newOverlayGeometry(double aspect)
{
    // The negated test also catches NaN, for which every comparison is false.
    if (!(aspect > 0.0) || !std::isfinite(aspect))
        aspect = 1.0;
    PiPGeometryStruct g;
    g.x = 0.6;
    g.y = 0.5;
    // The shorter side is 0.4 and the other side grows with the aspect. Aspect 2 gives 0.8 by 0.4,
    // aspect 0.5 gives 0.4 by 0.8, and aspect 1 gives 0.4 by 0.4.
    g.width = 0.4 * std::max(aspect, 1.0);
    g.height = 0.4 / std::min(aspect, 1.0);
    g.angle = 0.0;
    // Only SourceAspect geometries are reshaped later by adaptedGeometry.
    g.shape = Enums::PiPShapeType::SourceAspect;
    return g;
}

PiPGeometryStruct LinkedClipsPage::adaptedGeometry(PiPGeometryStruct g, double aspect)
{
    // Other shapes keep their placement as is, and so does an unusable aspect.
    if (g.shape != Enums::PiPShapeType::SourceAspect || !(aspect > 0.0) || !std::isfinite(aspect))
        return g;
    // A non-positive height gives 0 here, which never matches a positive aspect, so the size is
    // recomputed.
    const double current = g.height > 0.0 ? g.width / g.height : 0.0;
    if (sameRatio(aspect, current))
        return g;
    // The width the height would give must leave the centre's room on both sides.
    const double half = g.height * aspect * 0.5;
    // With x at 0.6, a height of 0.4 and a new aspect of 2, half is 0.4; 0.2 and 1.0 stay inside,
    // so the width becomes 0.8. With x at 0.8 the right edge would be 1.2, so the height shrinks
    // to width / 2 and the width is kept.
    if (g.x - half < 0.0 || g.x + half > 1.0)
        g.height = g.width / aspect;
    else
        g.width = g.height * aspect;
    return g;
}

MediaLibraryModel *LinkedClipsPage::libraryModel() const
{
    return d->model;
}

MediaLibraryProxyModel *LinkedClipsPage::proxyModel() const
{
    return d->proxy;
}

QModelIndex LinkedClipsPage::libraryIndexOf(const QSharedPointer<DocClip> &clip) const
{
    // With no clip or no library model, the result is an invalid index.
    if (!clip || !d->model)
        return QModelIndex();
    return d->model->indexOfUuid(clip->libraryUuid());
}

QString LinkedClipsPage::folderOfLinkedClip(const QSharedPointer<DocClip> &clip,
                                            const QStringList &folders) const
{
    const QModelIndex index = libraryIndexOf(clip);
    if (!index.isValid())
        return QString();
    // The item's own folder order decides: the first of its folders that is also in the wanted
    // list is returned.
    const QStringList itemFolders = index.data(MediaLibraryModel::FoldersRole).toStringList();
    for (const QString &folder : itemFolders) {
        if (folders.contains(folder))
            return folder;
    }
    // An item removed from the library while an overlay still shows it.
    return itemFolders.contains(RemovedItemsFolderUuid) ? MediaFolderUuid : QString();
}

QList<QSharedPointer<DocClip>>
LinkedClipsPage::linkedClipsInFolders(const QStringList &folders) const
{
    QList<QSharedPointer<DocClip>> result;
    Document *doc = document();
    const QSharedPointer<DocClip> owner = clip();
    // An empty folder list gives an empty result, because folderOfLinkedClip could never match.
    if (!doc || !owner || folders.isEmpty())
        return result;
    const QStringList uuids = owner->property(ClipProperties::LinkedClips).toStringList();
    for (const QSharedPointer<DocClip> &linked : doc->clips(uuids)) {
        // Null entries and clips not flagged PiP are skipped, so other linked clips of the owner
        // never show here.
        if (linked && linked->property(ClipProperties::PiP).toBool() &&
            !folderOfLinkedClip(linked, folders).isEmpty())
            result << linked;
    }
    return result;
}

QSharedPointer<DocClip> LinkedClipsPage::createLinkedClip(const Time &position,
                                                          const QString &libraryUuid)
{
    Document *doc = document();
    const QSharedPointer<DocClip> owner = clip();
    // The owner must still be in the document, not only held by the page.
    if (!doc || !owner || libraryUuid.isEmpty() || !d->model || !doc->clip(owner->uuid()))
        return nullptr;
    const MediaLibraryItem item = d->model->itemByUuid(libraryUuid);
    if (item.type == Enums::UndefinedClip)
        return nullptr;
    // A start outside the owner would give the overlay no length or one beyond the owner.
    const Time start =
        qBound(owner->position(), position, std::max(owner->position(), owner->end()));
    const Time span = owner->end() - start;
    if (span < kLinkedClipMinDuration) {
        qCWarning(lcProperties) << "Linked clip shorter than one frame is not created:" << start
                                << span << owner->toDebugString();
        return nullptr;
    }
    // The overlay goes on the video track above the owner's. An empty name means there is none,
    // and nothing is created.
    const QString track = doc->videoTrackAbove(doc->trackOfClip(owner->uuid()));
    const PiPGeometryStruct geometry = newOverlayGeometry(itemAspectRatio(item));
    if (track.isEmpty() || !isFiniteGeometry(geometry)) {
        qCWarning(lcProperties) << "No place for a linked clip of" << owner->toDebugString();
        return nullptr;
    }
    const Time itemDuration = linkedItemDuration(item);

    // Every edit up to endMacro is one undo step. If addClip returns an empty uuid, no property is
    // set, but the macro is still closed and markUsed still runs.
    doc->beginMacro(QStringLiteral("Crete pip"));
    const QString uuid = doc->addClip(item.type, track, libraryUuid, start, span);
    if (!uuid.isEmpty()) {
        doc->setClipPropertyUndoable(uuid, ClipProperties::PiP, true);
        // A longer video gets the rest as a right trim: a 30 s video in a 10 s span gets a 20 s
        // trim.
        if (item.type == Enums::VideoClip && itemDuration > span)
            doc->setClipPropertyUndoable(uuid, ClipProperties::RightTrimSize,
                                         QVariant::fromValue(itemDuration - span));
        doc->setClipPropertyUndoable(uuid, ClipProperties::PiPGeometry,
                                     QVariant::fromValue(geometry));
        // The owner's list is read again at this point, and the new overlay goes at its end.
        QStringList linked = owner->property(ClipProperties::LinkedClips).toStringList();
        linked << uuid;
        doc->setClipPropertyUndoable(owner->uuid(), ClipProperties::LinkedClips, linked);
    }
    doc->endMacro();
    markUsed(libraryUuid);
    return doc->clip(uuid);
}

QSharedPointer<DocClip> LinkedClipsPage::changeLinkedClip(const QSharedPointer<DocClip> &overlay,
                                                          const QString &libraryUuid)
{
    // The pushes below reload the page, which may replace the page's clip that `overlay`
    // refers to: the clip being replaced is held here.
    const QSharedPointer<DocClip> current = overlay;
    Document *doc = document();
    const QSharedPointer<DocClip> owner = clip();
    if (!doc || !owner || !current || libraryUuid.isEmpty() || !d->model)
        return nullptr;
    const MediaLibraryItem item = d->model->itemByUuid(libraryUuid);
    if (item.type == Enums::UndefinedClip)
        return nullptr;
    QStringList linked = owner->property(ClipProperties::LinkedClips).toStringList();
    // Choosing the item the overlay already shows returns that clip unchanged, with no undo step.
    if (linked.contains(current->uuid()) && current->libraryUuid() == libraryUuid)
        return current;
    if (!doc->clip(current->uuid()) || !doc->clip(owner->uuid()))
        return nullptr;

    // The replacement keeps the old overlay's start, length, title and placement. The placement is
    // reshaped for the new item's aspect.
    const Time start = current->position();
    const Time length = current->duration();
    const QString title = current->property(ClipProperties::CustomTitle).toString();
    const PiPGeometryStruct geometry =
        adaptedGeometry(current->property(ClipProperties::PiPGeometry).value<PiPGeometryStruct>(),
                        itemAspectRatio(item));
    const QString track = doc->videoTrackAbove(doc->trackOfClip(owner->uuid()));
    if (track.isEmpty() || !isFiniteGeometry(geometry)) {
        qCWarning(lcProperties) << "Linked clip not changed:" << current->toDebugString();
        return nullptr;
    }
    const Time itemDuration = linkedItemDuration(item);

    doc->beginMacro(QStringLiteral("Change pip"));
    const QString uuid = doc->addClip(item.type, track, libraryUuid, start, length);
    if (!uuid.isEmpty()) {
        doc->setClipPropertyUndoable(uuid, ClipProperties::PiP, true);
        if (item.type == Enums::VideoClip && itemDuration > length)
            doc->setClipPropertyUndoable(uuid, ClipProperties::RightTrimSize,
                                         QVariant::fromValue(itemDuration - length));
        if (!title.isEmpty())
            doc->setClipPropertyUndoable(uuid, ClipProperties::CustomTitle, title);
        doc->setClipPropertyUndoable(uuid, ClipProperties::PiPGeometry,
                                     QVariant::fromValue(geometry));
        // The new uuid takes the old one's place. In [a, b, c], replacing b with n gives [a, n,
        // c]. An overlay missing from the list gives index -1, so n goes first.
        const int index = linked.indexOf(current->uuid());
        linked.removeAll(current->uuid());
        linked.insert(std::max(index, 0), uuid);
        doc->setClipPropertyUndoable(owner->uuid(), ClipProperties::LinkedClips, linked);
        // The delete is inside the same macro, so one undo brings back both the old clip and the
        // old list.
        doc->deleteClip(current->uuid());
    }
    doc->endMacro();
    markUsed(libraryUuid);
    return doc->clip(uuid);
}

void LinkedClipsPage::removeLinkedClip(const QString &clipUuid)
{
    Document *doc = document();
    const QSharedPointer<DocClip> owner = clip();
    if (!doc || !owner || !doc->clip(clipUuid) || !doc->clip(owner->uuid()))
        return;
    QStringList linked = owner->property(ClipProperties::LinkedClips).toStringList();
    // A clip that is not one of the owner's overlays is left in place.
    if (!linked.contains(clipUuid))
        return;
    linked.removeAll(clipUuid);
    // Unlinking and deleting make one undo step, with the list change first.
    doc->beginMacro(QStringLiteral("Remove pip"));
    doc->setClipPropertyUndoable(owner->uuid(), ClipProperties::LinkedClips, linked);
    doc->deleteClip(clipUuid);
    doc->endMacro();
}

void LinkedClipsPage::markUsed(const QString &libraryUuid)
{
    // The library's own bookkeeping may lag behind the page: an overlay's media must never be
    // dropped as unused while it is shown.
    if (!d->model)
        return;
    const QModelIndex index = d->model->indexOfUuid(libraryUuid);
    // Only an item not yet marked is written, so an item already in use causes no model change.
    if (index.isValid() && !index.data(MediaLibraryModel::IsUsedRole).toBool())
        d->model->setData(index, true, MediaLibraryModel::IsUsedRole);
}

// Empty hooks for subclasses; the base page reacts to a show only through reloadLinkedClips.
void LinkedClipsPage::onShowed() {}

void LinkedClipsPage::onHided() {}

void LinkedClipsPage::onDocumentChanged(Document *document)
{
    d->model = document ? document->mediaLibraryModel() : nullptr;
    // The proxy is re-pointed only when the model itself changes.
    if (d->proxy->sourceModel() != d->model.data())
        d->proxy->setSourceModel(d->model);
}

void LinkedClipsPage::onWatchedClipChanged(QSharedPointer<DocClip>)
{
    // A hidden page skips the reload; the showed connection reloads it on the next show anyway.
    if (isVisible())
        reloadLinkedClips();
}

void LinkedClipsPage::onWatchedClipPropertyChanged(const QString &property, const QVariant &)
{
    if (isVisible() && property == ClipProperties::LinkedClips)
        reloadLinkedClips();
}
