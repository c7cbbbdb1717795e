/*
 * Keeps a graphics scene of track rows and clip items in step with a live document, and turns
 * edits made on it into undoable document changes. Document signals build, reparent and delete the
 * rows and items. Row layout, scene size and requested selections are only flagged here and
 * applied later in updateLayout. A drag moves items by trial through moveItems and
 * moveItemsToTrackAt, while the items keep transitions with the neighbours they overlap.
 * commitClipChanges or commitClipGroup then writes the differences inside one macro; when a commit
 * cannot finish, it undoes that macro and puts the item back from the document.
 */
#include "ui/protimeline/protimelinescene.h"

#include "document/clipshift.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/document.h"
#include "document/properties.h"
#include "shared/logger.h"
#include "ui/protimeline/protimelineclipitem.h"
#include "ui/protimeline/protimelinedroptarget.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelineruler.h"
#include "ui/protimeline/protimelineslider.h"
#include "ui/protimeline/protimelinesnapline.h"
#include "ui/protimeline/protimelinetrackheader.h"
#include "ui/protimeline/protimelinetrackitem.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QUndoStack>
#include <QVector>
#include <QWidget>
#include <cmath>
#include <functional>

namespace {

const QColor SceneAreaColor(0x29, 0x29, 0x29);
const QColor SceneHeaderLineColor(0x3C, 0x3C, 0x3C);
const QColor SceneDropColor(0x19, 0xA1, 0x70);
// Both reaches are in device pixels. The code divides them by the view's x scale to get frames.
constexpr double SceneSnapReach = 5.0;
constexpr double SceneOverlapReserve = 10.0;
constexpr int SceneRulerHeight = ProTimelineRuler::RulerHeight;

using ProTimelineFrames::framesToTime;
using ProTimelineFrames::timeToFrames;

// A property that is not a Time reads as 0 frames here and as Time() in sceneTimeOf, so a missing
// trim or position compares as that default.
double sceneFramesOf(const QVariant &value)
{
    return value.canConvert<Time>() ? timeToFrames(value.value<Time>()) : 0.0;
}

Time sceneTimeOf(const QVariant &value)
{
    return value.canConvert<Time>() ? value.value<Time>() : Time();
}

ProTimelineClipItem *sceneClipItem(QGraphicsItem *item)
{
    return dynamic_cast<ProTimelineClipItem *>(item);
}

// A row is an item's parent. An item with no parent, or whose parent is not a row, gives null.
ProTimelineTrackItem *sceneRowOf(const QGraphicsItem *item)
{
    return item ? dynamic_cast<ProTimelineTrackItem *>(item->parentItem()) : nullptr;
}

// The clip items on a row, in the row's order of children.
QList<ProTimelineClipItem *> sceneClipItemsOf(const ProTimelineTrackItem *row)
{
    QList<ProTimelineClipItem *> items;
    if (!row)
        return items;
    for (QGraphicsItem *child : row->childItems())
        if (ProTimelineClipItem *clip = sceneClipItem(child))
            items.append(clip);
    return items;
}

// These helpers choose a side by a flag, so the transition code can handle an item's side and the
// facing side of its neighbour (!right) with the same calls.
TransitionInfo transitionOn(const ProTimelineClipItem *item, bool right)
{
    return right ? item->rightTransition() : item->leftTransition();
}

void changeTransitionOn(ProTimelineClipItem *item, bool right, const TransitionInfo &info)
{
    if (right)
        item->changeRightTransition(info);
    else
        item->changeLeftTransition(info);
}

void setTransitionLengthOn(ProTimelineClipItem *item, bool right, double frames)
{
    if (right)
        item->setRightTransitionLength(frames);
    else
        item->setLeftTransitionLength(frames);
}

} // namespace

ProTimelineScene::ProTimelineScene(QGraphicsView *view, QWidget *headersArea)
    : QGraphicsScene(headersArea), IDocumentDependent(AllGroups, this), m_headersArea(headersArea),
      m_view(view)
{
    setObjectName(QStringLiteral("ProTimelineScene"));
    setStickyFocus(true);
    ProTimelineAbstractItem::ensureResources();
    // Until the first layout the scene is five minutes and an empty tracks area wide, so that
    // the scene's index does not grow with every item added.
    setSceneRect(0, 0, MinimumContentLength, SceneRulerHeight + RowGap);

    // The tracks area sits below the ruler and parents every row and the placeholder, so their y
    // values are relative to it.
    m_tracksArea = new ProTimelineAbstractItem;
    m_tracksArea->setPos(0, SceneRulerHeight);
    m_tracksArea->setBrush(SceneAreaColor);
    m_tracksArea->setZValue(0);
    addItem(m_tracksArea);

    m_ruler = new ProTimelineRuler;
    m_ruler->setZValue(2);
    addItem(m_ruler);

    // The cursor and snap line are children of the ruler. They move with it when onViewScrolled
    // pins the ruler to the top of the view.
    m_cursor = new ProTimelineSlider(m_ruler);
    m_cursor->setZValue(15);

    m_snapLine = new ProTimelineSnapLine(m_ruler);
    m_snapLine->setZValue(30);
    m_snapLine->hide();

    m_dropTarget = new ProTimelineDropTarget;
    m_dropTarget->setZValue(20);
    m_dropTarget->hide();
    addItem(m_dropTarget);

    // The placeholder row is built with no track and no header. The code below takes a row whose
    // trackUuid is empty to be this placeholder (see writeClipChanges, moveItemsToTrack and
    // neighbourClipItem).
    m_placeholderTrack = new ProTimelineTrackItem(m_tracksArea, nullptr, nullptr);
    m_placeholderTrack->setHeight(RowGap);
    m_placeholderTrack->setHighlighted(true);
    auto *shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(SceneDropColor);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(10);
    m_placeholderTrack->setGraphicsEffect(shadow);
    m_placeholderTrack->setZValue(10);
    m_placeholderTrack->hide();

    if (!view)
        return;
    // The timeline's view remembers its scene; any other view is just shown the scene.
    const QMetaObject *meta = view->metaObject();
    if (meta->indexOfMethod("setScene(ProTimelineScene*)") >= 0)
        QMetaObject::invokeMethod(view, "setScene", Qt::DirectConnection,
                                  Q_ARG(ProTimelineScene *, this));
    else
        view->setScene(this);
    // A view without the scrolled() or resized() signal simply gets no connection. The connections
    // made are kept so the destructor can cut them.
    if (meta->indexOfSignal("scrolled()") >= 0)
        m_viewConnections.append(connect(view, SIGNAL(scrolled()), this, SLOT(onViewScrolled())));
    if (meta->indexOfSignal("resized()") >= 0)
        m_viewConnections.append(connect(view, SIGNAL(resized()), this, SLOT(onViewResized())));
}

ProTimelineScene::~ProTimelineScene()
{
    // Cutting the view connections first stops a scroll or resize from reaching the scene while it
    // is being torn down.
    for (const QMetaObject::Connection &connection : qAsConst(m_viewConnections))
        disconnect(connection);
    disconnectAll();
    // The items ask the scene for their clips while they go: delete them while it is whole.
    clear();
}

// ---------------------------------------------------------------------------------------------
// Helpers

Document *ProTimelineScene::liveDocument() const
{
    return m_document.data();
}

void ProTimelineScene::repaintView()
{
    // Many changes below only set a dirty flag and call this; the flags themselves are acted on in
    // updateLayout.
    if (m_view)
        m_view->viewport()->update();
}

double ProTimelineScene::viewScale() const
{
    // With no view, or an x scale that is not positive, the scale counts as 1, so dividing pixel
    // reaches by it never divides by zero.
    const double scale = m_view ? m_view->transform().m11() : 1.0;
    return scale > 0 ? scale : 1.0;
}

int ProTimelineScene::viewAvailableWidth() const
{
    if (!m_view)
        return 0;
    int width = -1;
    // availableWidth() is asked when the view has it; otherwise the viewport's width is used.
    if (m_view->metaObject()->indexOfMethod("availableWidth()") >= 0)
        QMetaObject::invokeMethod(m_view.data(), "availableWidth", Qt::DirectConnection,
                                  Q_RETURN_ARG(int, width));
    else
        width = m_view->viewport()->width();
    // Before the view's first resize it knows no width yet.
    return qMax(0, width);
}

QSharedPointer<DocClip> ProTimelineScene::timelineClip(const QString &clipUuid) const
{
    Document *doc = liveDocument();
    return doc ? doc->clip(clipUuid) : QSharedPointer<DocClip>();
}

ProTimelineTrackItem *ProTimelineScene::trackItem(const QString &trackUuid) const
{
    // Rows and clip items are held by QPointer, so an entry whose item has been deleted reads as
    // null rather than dangling.
    return m_trackItems.value(trackUuid).data();
}

ProTimelineClipItem *ProTimelineScene::clipItem(const QString &clipUuid) const
{
    return m_clipItems.value(clipUuid).data();
}

// The item of a clip that the live document has, with that clip; null when either is missing.
ProTimelineClipItem *ProTimelineScene::itemWithClip(const QString &clipUuid,
                                                    QSharedPointer<DocClip> &clip) const
{
    Document *doc = liveDocument();
    clip = doc ? doc->clip(clipUuid) : QSharedPointer<DocClip>();
    return clip ? clipItem(clipUuid) : nullptr;
}

// The rows in the document's track order, index 0 first; tracks without a row are left out.
QList<ProTimelineTrackItem *> ProTimelineScene::rowsByIndex() const
{
    QList<ProTimelineTrackItem *> rows;
    Document *doc = liveDocument();
    if (!doc)
        return rows;
    for (const QString &uuid : doc->trackUuidsByIndex())
        if (ProTimelineTrackItem *row = trackItem(uuid))
            rows.append(row);
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Following the document

void ProTimelineScene::clearRows()
{
    // Deleting a row deletes its clip items along with it as children, so the clip map is only
    // cleared, not walked.
    for (const QPointer<ProTimelineTrackItem> &row : qAsConst(m_trackItems)) {
        if (!row)
            continue;
        removeItem(row.data());
        delete row.data();
    }
    m_trackItems.clear();
    m_clipItems.clear();
    m_selectedTracks.clear();
    m_candidateTracks.clear();
}

void ProTimelineScene::onDocumentChanged(Document *document)
{
    // Everything tied to the old document is dropped before the new rows are built. Each track
    // gets a row and then its clips through onDocClipAdded, with relayout left to a single pass
    // through m_tracksDirty.
    m_document = document;
    m_cursor->setX(0);
    m_tracksArea->setSize(0, 0);
    m_pendingSelection.clear();
    m_cursorFollow = 0;
    clearRows();
    if (Document *doc = liveDocument()) {
        for (const QString &trackUuid : doc->trackUuidsByIndex()) {
            ProTimelineTrackItem *row = createTrackItem(trackUuid);
            if (!row)
                continue;
            registerTrackItem(trackUuid, row, false);
            for (const QString &clipUuid : doc->clipsOfTrack(trackUuid))
                onDocClipAdded(clipUuid, trackUuid);
        }
    }
    // The old items are gone, so this resets the selection type and clears the old headers'
    // selected state.
    onSelectionChanged();
    m_tracksDirty = true;
    repaintView();
}

void ProTimelineScene::onDocTrackAdded(const QString &trackUuid)
{
    if (ProTimelineTrackItem *row = createTrackItem(trackUuid))
        registerTrackItem(trackUuid, row, true);
}

void ProTimelineScene::onDocTrackDeleted(const QString &trackUuid)
{
    ProTimelineTrackItem *row = trackItem(trackUuid);
    if (!row)
        return;
    // The row's clip items are deleted with it; their entries in m_clipItems read as null from
    // then on.
    m_trackItems.remove(trackUuid);
    m_selectedTracks.removeAll(trackUuid);
    m_candidateTracks.removeAll(trackUuid);
    removeItem(row);
    delete row;
    m_tracksDirty = true;
    repaintView();
}

void ProTimelineScene::onDocTrackIndexChanged(const QString &trackUuid, int, int)
{
    if (!trackItem(trackUuid))
        return;
    m_tracksDirty = true;
    repaintView();
}

void ProTimelineScene::onDocTrackPropertyChanged(const QString &trackUuid, const QString &key,
                                                 const QVariant &value)
{
    ProTimelineTrackItem *row = trackItem(trackUuid);
    if (!row)
        return;
    // Only the two mute keys touch the header; any other key returns before the repaint.
    if (key == ClipProperties::Muted)
        row->setHeaderMuted(value.toBool());
    else if (key == ClipProperties::SubtrackMuted)
        row->setHeaderSubtrackMuted(value.toBool());
    else
        return;
    row->update();
}

void ProTimelineScene::onDocClipAdded(const QString &clipUuid, const QString &trackUuid)
{
    ProTimelineTrackItem *row = trackItem(trackUuid);
    if (!row)
        return;
    // An item already known for this uuid is only reparented onto the row, so one clip never gets
    // two items.
    if (ProTimelineClipItem *item = clipItem(clipUuid)) {
        item->setParentItem(row);
    } else if (Document *doc = liveDocument()) {
        if (const QSharedPointer<DocClip> clip = doc->clip(clipUuid)) {
            auto *item = new ProTimelineClipItem(row, clip);
            // A clip with a media length of its own keeps its trims outside its property hash.
            if (clip->hasOwnMediaLength())
                placeItemFromClip(item, clip);
            m_clipItems.insert(clipUuid, item);
        }
    }
    m_tracksDirty = true;
    repaintView();
    emit clipAdded();
}

void ProTimelineScene::onDocClipDeleted(const QString &clipUuid, const QString &)
{
    // take removes the map entry even when the item has already been deleted, which leaves nothing
    // to remove from the scene.
    ProTimelineClipItem *item = m_clipItems.take(clipUuid).data();
    if (!item)
        return;
    removeItem(item);
    delete item;
}

void ProTimelineScene::onDocClipMovedToAnotherTrack(const QString &clipUuid, const QString &,
                                                    const QString &newTrackUuid)
{
    ProTimelineClipItem *item = clipItem(clipUuid);
    ProTimelineTrackItem *row = trackItem(newTrackUuid);
    if (item && row)
        item->setParentItem(row);
}

void ProTimelineScene::onDocClipPropertyChanged(const QString &clipUuid, const QString &key,
                                                const QVariant &value)
{
    // During the scene's own writes the echoes are skipped, because the item already holds the
    // values being written.
    if (m_committing)
        return;
    qCDebug(lcProTimelineScene) << "ProTimelineScene::onDocClipPropertyChanged"
                                << "Update timeline on DocClip property" << key
                                << "Value:" << value;
    ProTimelineClipItem *item = clipItem(clipUuid);
    if (!item)
        return;
    using namespace ClipProperties;
    if (key == ClipPos) {
        item->setX(sceneFramesOf(value));
    } else if (key == ClipDuration) {
        item->setWidth(sceneFramesOf(value));
    } else if (key == LeftTrimSize) {
        item->setLeftTrim(sceneFramesOf(value));
    } else if (key == RightTrimSize) {
        item->setRightTrim(sceneFramesOf(value));
    } else if (key == LeftTransition) {
        item->setLeftTransition(value.value<TransitionInfo>());
    } else if (key == RightTransition) {
        item->setRightTransition(value.value<TransitionInfo>());
    } else if (key == Brush) {
        item->setBrush(value.value<QBrush>());
    } else if (key == CustomTitle) {
        item->setCustomTitle(value.toString());
    } else if (key == PosDurationPair || key == LeftRightTrimSize) {
        // The document announces these pairs under their own key only: the item takes both
        // halves from the clip, or it would stay where the pair's edit found it.
        if (const QSharedPointer<DocClip> clip = item->clip())
            placeItemFromClip(item, clip);
    }
}

void ProTimelineScene::onDocClipsShifted(const ClipShift &shift)
{
    // The clips read their new positions themselves: every item of the shifted row, and the
    // clips that rode along on other rows.
    const auto follow = [this](ProTimelineClipItem *item) {
        if (!item)
            return;
        if (const QSharedPointer<DocClip> clip = item->clip())
            item->setX(timeToFrames(clip->position()));
    };
    for (ProTimelineClipItem *item : sceneClipItemsOf(trackItem(shift.trackUuid)))
        follow(item);
    // along lists the clips moved on other rows; only their uuids (first) are used here.
    for (const QPair<QString, int> &along : shift.along)
        follow(clipItem(along.first));
}

void ProTimelineScene::placeItemFromClip(ProTimelineClipItem *item,
                                         const QSharedPointer<DocClip> &clip)
{
    using namespace ClipProperties;
    // Position and duration come from the clip's accessors, while trims and transitions come from
    // its property hash through sceneFramesOf and the TransitionInfo conversion.
    item->setX(timeToFrames(clip->position()));
    item->setWidth(timeToFrames(clip->duration()));
    item->setLeftTrim(sceneFramesOf(clip->property(LeftTrimSize)));
    item->setRightTrim(sceneFramesOf(clip->property(RightTrimSize)));
    item->setLeftTransition(clip->property(LeftTransition).value<TransitionInfo>());
    item->setRightTransition(clip->property(RightTransition).value<TransitionInfo>());
}

// ---------------------------------------------------------------------------------------------
// Rows

ProTimelineTrackItem *ProTimelineScene::createTrackItem(const QString &trackUuid)
{
    Document *doc = liveDocument();
    DocTrack *track = doc ? doc->track(trackUuid) : nullptr;
    if (!track)
        return nullptr;
    // The header widget lives in the headers area. Its clicks and drags reach the scene through
    // the connections below, by track uuid.
    auto *row = new ProTimelineTrackItem(m_tracksArea, track, m_headersArea);
    if (ProTimelineTrackHeader *header = row->header()) {
        connect(header, &ProTimelineTrackHeader::trackSelectClicked, this,
                &ProTimelineScene::onTrackSelectClicked);
        connect(header, &ProTimelineTrackHeader::trackMuteClicked, this,
                &ProTimelineScene::onTrackMuteClicked);
        connect(header, &ProTimelineTrackHeader::subtrackMuteClicked, this,
                &ProTimelineScene::onSubtrackMuteClicked);
        connect(header, &ProTimelineTrackHeader::dragStarted, this,
                &ProTimelineScene::onTrackDragStarted);
        connect(header, &ProTimelineTrackHeader::dragMoved, this,
                &ProTimelineScene::onTrackDragMoved);
        connect(header, &ProTimelineTrackHeader::dragEnded, this,
                &ProTimelineScene::onTrackDragEnded);
    }
    return row;
}

void ProTimelineScene::registerTrackItem(const QString &uuid, ProTimelineTrackItem *row,
                                         bool relayout)
{
    m_trackItems.insert(uuid, row);
    // When a document is loaded, relayout is false, so a single layout pass serves every row.
    if (!relayout)
        return;
    m_tracksDirty = true;
    repaintView();
}

int ProTimelineScene::rowHeight(const ProTimelineTrackItem *row) const
{
    // Non-video rows, and a null row, get the audio strip height. A video row is as tall as the
    // tallest default height among its clips, and never less than the video part height.
    if (!row || row->trackType() != Enums::VideoTrack)
        return ProTimelineClipItem::AudioStripHeight;
    int height = ProTimelineClipItem::VideoPartHeight;
    for (const ProTimelineClipItem *item : sceneClipItemsOf(row))
        height = qMax(height, ProTimelineClipItem::defaultHeight(item->clipType()));
    return height;
}

// ---------------------------------------------------------------------------------------------
// Layout and geometry

void ProTimelineScene::updateLayout()
{
    Document *doc = liveDocument();
    if (!doc)
        return;
    // Starting from the current sizes means a pass with no dirty flag leaves the scene rect as it
    // is.
    double areaHeight = m_tracksArea->height();
    double width = sceneRect().width();
    double height = sceneRect().height();

    if (m_tracksDirty) {
        // Rows are stacked downward starting from the highest track index, so the last track in
        // the document's order sits at the top. For example, two rows 40 tall with gap g sit at y
        // = g and y = 40 + 2g, and the area is 80 + 3g tall.
        double y = RowGap;
        const QStringList order = doc->trackUuidsByIndex();
        for (int i = order.size() - 1; i >= 0; --i) {
            ProTimelineTrackItem *row = trackItem(order.at(i));
            if (!row)
                continue;
            const int h = rowHeight(row);
            row->setHeight(h);
            row->setPos(row->x(), y);
            y += h + RowGap;
        }
        areaHeight = y;
        // The height pass is asked for only when the area's height really changed.
        if (areaHeight != m_tracksArea->height()) {
            m_tracksArea->setHeight(areaHeight);
            m_heightDirty = true;
        }
        m_tracksDirty = false;
    }

    if (m_widthDirty) {
        // The scene reaches 90% of a view width past the content, measured in frames. For example,
        // 3000 frames of content above the minimum, 1000 pixels free and 0.5 pixels per frame give
        // 3000 + 0.9 * 2000 = 4800.
        width = contentLength() + 0.9 * (viewAvailableWidth() / viewScale());
        m_widthDirty = false;
    }

    if (m_heightDirty) {
        // The cursor spans the view's height less the horizontal scroll bar. The scene is at least
        // that tall, and otherwise the ruler plus the rows area.
        const int visible = m_view ? m_view->height() - m_view->horizontalScrollBar()->height() : 0;
        if (m_cursor->height() != visible)
            m_cursor->setHeight(visible);
        height = qMax<double>(visible, SceneRulerHeight + areaHeight);
        m_heightDirty = false;
    }

    // A new document's tracks area starts empty: it takes the width even when the scene's
    // width stayed.
    if (width != sceneRect().width() || width != m_tracksArea->width()) {
        m_ruler->setWidth(width);
        m_tracksArea->setWidth(width);
        for (const QPointer<ProTimelineTrackItem> &row : qAsConst(m_trackItems))
            if (row)
                row->setWidth(width);
        // A cursor past the new end is pulled back to one snap reach before it. For example, width
        // 4800 at 0.5 pixels per frame gives 4790.
        const double last = width - SceneSnapReach / viewScale();
        if (m_cursor->x() > last)
            m_cursor->setX(last);
    }

    // The headers widget is sized to the scene less the ruler, rounded to whole pixels, each time
    // the scene's height changes.
    if (height != sceneRect().height() && m_headersArea)
        m_headersArea->setFixedSize(ProTimelineTrackItem::HeaderWidth,
                                    int(std::round(height - SceneRulerHeight)));

    if (width != sceneRect().width() || height != sceneRect().height())
        setSceneRect(0, 0, width, height);

    // A requested selection is applied here, after the rows are laid out, so the items it names
    // exist and have their final places.
    if (!m_pendingSelection.isEmpty()) {
        clearSelection();
        // The bounds start inverted (left at the scene width, right at 0), so the first selected
        // item sets all four.
        double left = sceneRect().width();
        double right = 0;
        double top = sceneRect().height();
        double bottom = 0;
        bool any = false;
        for (const QString &uuid : qAsConst(m_pendingSelection)) {
            ProTimelineClipItem *item = clipItem(uuid);
            if (!item)
                continue;
            any = true;
            item->setSelected(true);
            const QRectF r = item->sceneBoundingRect();
            left = qMin(left, r.left());
            right = qMax(right, r.right());
            top = qMin(top, r.top());
            bottom = qMax(bottom, r.bottom());
        }
        onSelectionChanged();
        // cursorFollow 1 puts the cursor on the selection's left edge and 2 on its right edge;
        // other values leave the cursor where it is.
        if (any && m_cursorFollow == 1)
            setCursorX(left);
        else if (any && m_cursorFollow == 2)
            setCursorX(right);
        // Only the left edge and the full height are brought into view, with 50 pixels of margin.
        if (m_view && any)
            m_view->ensureVisible(QRectF(left, top, 1, bottom - top), 50, 50);
        m_pendingSelection.clear();
        m_cursorFollow = 0;
    }
}

void ProTimelineScene::invalidateTracks()
{
    m_tracksDirty = true;
    repaintView();
}

void ProTimelineScene::invalidateWidth()
{
    m_widthDirty = true;
    repaintView();
}

double ProTimelineScene::contentLength() const
{
    Document *doc = liveDocument();
    if (!doc)
        return MinimumContentLength;
    return qMax(MinimumContentLength, timeToFrames(doc->totalDuration()));
}

void ProTimelineScene::setCursorX(double x)
{
    // An unchanged x returns at once; any other value is clamped to the scene's width.
    if (x == m_cursor->x())
        return;
    m_cursor->setX(qBound(0.0, x, sceneRect().width()));
}

double ProTimelineScene::cursorX() const
{
    return m_cursor->x();
}

// ---------------------------------------------------------------------------------------------
// Selection

void ProTimelineScene::onSelectionChanged()
{
    // Items that are not clips on a row add no track. A non-empty selection of only such items is
    // therefore MixedSelection, and a single clip on a row is OneClip.
    const SelectionType previous = m_selectionType;
    const QList<QGraphicsItem *> selected = selectedItems();
    QStringList tracks;
    SelectionType type = NoSelection;
    if (selected.isEmpty()) {
        type = NoSelection;
    } else if (selected.size() == 1 && sceneClipItem(selected.first()) &&
               sceneRowOf(selected.first())) {
        type = OneClip;
        tracks.append(sceneRowOf(selected.first())->trackUuid());
    } else {
        for (QGraphicsItem *item : selected) {
            const ProTimelineTrackItem *row = sceneClipItem(item) ? sceneRowOf(item) : nullptr;
            if (row && !tracks.contains(row->trackUuid()))
                tracks.append(row->trackUuid());
        }
        if (tracks.size() == 1) {
            type = OneTrack;
        } else if (tracks.isEmpty()) {
            type = MixedSelection;
        } else {
            type = SameTrackType;
            Document *doc = liveDocument();
            // With no document the first type is UndefinedTrack, and any second track makes the
            // selection mixed.
            const Enums::TrackType first =
                doc ? doc->trackType(tracks.first()) : Enums::UndefinedTrack;
            for (int i = 1; i < tracks.size(); ++i) {
                if (!doc || doc->trackType(tracks.at(i)) != first) {
                    type = MixedSelection;
                    break;
                }
            }
        }
    }
    // The old headers are cleared before the new ones are lit, so a track in both lists ends up
    // selected.
    for (const QString &uuid : qAsConst(m_selectedTracks))
        if (ProTimelineTrackItem *row = trackItem(uuid))
            row->setHeaderSelected(false);
    m_selectedTracks = tracks;
    for (const QString &uuid : qAsConst(m_selectedTracks))
        if (ProTimelineTrackItem *row = trackItem(uuid))
            row->setHeaderSelected(true);
    m_selectionType = type;
    // The signal fires only when the type changes, not on every change of the selection.
    if (type != previous)
        emit selectionTypeChanged(type);
}

void ProTimelineScene::requestSelection(const QStringList &clipUuids, int cursorFollow)
{
    m_pendingSelection = clipUuids;
    m_cursorFollow = cursorFollow;
    update();
    repaintView();
}

void ProTimelineScene::selectAllFrom(ProTimelineClipItem *item)
{
    if (!item)
        return;
    clearSelection();
    // Every clip starting at or after the item's x, on any row, is selected, the item itself
    // included.
    const double from = item->x();
    for (const QPointer<ProTimelineTrackItem> &row : qAsConst(m_trackItems))
        for (ProTimelineClipItem *clip : sceneClipItemsOf(row))
            if (clip->x() >= from)
                clip->setSelected(true);
    onSelectionChanged();
}

void ProTimelineScene::selectTrackFrom(ProTimelineClipItem *item)
{
    Document *doc = liveDocument();
    const ProTimelineTrackItem *row = sceneRowOf(item);
    if (!doc || !item || !row)
        return;
    clearSelection();
    // Only the item's own track is used; its clips that start before the item end up unselected.
    const double from = item->x();
    for (const QString &uuid : doc->clipsOfTrack(row->trackUuid()))
        if (ProTimelineClipItem *clip = clipItem(uuid))
            clip->setSelected(clip->x() >= from);
    onSelectionChanged();
}

void ProTimelineScene::onTrackSelectClicked(const QString &trackUuid)
{
    Document *doc = liveDocument();
    if (!doc)
        return;
    clearSelection();
    for (const QString &uuid : doc->clipsOfTrack(trackUuid))
        if (ProTimelineClipItem *clip = clipItem(uuid))
            clip->setSelected(true);
    onSelectionChanged();
}

void ProTimelineScene::highlightTracksOfType(Enums::TrackType type)
{
    highlightRows([type](const QString &, const ProTimelineTrackItem *row) {
        return row->trackType() == type;
    });
}

void ProTimelineScene::highlightTracks(const QStringList &uuids)
{
    highlightRows([&uuids](const QString &uuid, const ProTimelineTrackItem *) {
        return uuids.contains(uuid);
    });
}

// Highlights the rows the test takes as the candidates of a drag, and only those.
void ProTimelineScene::highlightRows(
    const std::function<bool(const QString &, const ProTimelineTrackItem *)> &wanted)
{
    if (!liveDocument())
        return;
    // Every row is set on or off, so an earlier highlight never lingers. m_candidateTracks becomes
    // the list of rows that moveItemsToTrackAt may drop onto.
    m_candidateTracks.clear();
    for (auto it = m_trackItems.constBegin(); it != m_trackItems.constEnd(); ++it) {
        if (!it.value())
            continue;
        const bool on = wanted(it.key(), it.value());
        it.value()->setHighlighted(on);
        if (on)
            m_candidateTracks.append(it.key());
    }
}

// ---------------------------------------------------------------------------------------------
// Painting, events, view

void ProTimelineScene::paintTrackHeaders()
{
    if (!m_headersArea)
        return;
    // It opens a painter on the headers widget, so it belongs in that widget's paint event.
    QPainter painter(m_headersArea);
    const QRect r = m_headersArea->rect();
    painter.fillRect(r, SceneAreaColor);
    painter.setPen(SceneHeaderLineColor);
    painter.drawLine(r.width() - 24, 0, r.width() - 24, r.height());
    painter.drawLine(r.width() - 1, 0, r.width() - 1, r.height());
    if (m_trackDropLineY == NoDropLine)
        return;
    const int d = m_trackDropLineY;
    // The reflected gradient runs from transparent at d - 5 to the glow colour at d and mirrors
    // back out, filling an 11 pixel band from d - 5 to d + 5 around the line.
    QLinearGradient gradient(0, d - 5, 0, d);
    gradient.setSpread(QGradient::ReflectSpread);
    QColor glow = SceneDropColor;
    glow.setAlpha(100);
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(1, glow);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(0, d - 5, r.width(), 11), gradient);
    painter.setPen(SceneDropColor);
    painter.drawLine(0, d, r.width(), d);
}

bool ProTimelineScene::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneHelp: {
        auto *help = static_cast<QGraphicsSceneHelpEvent *>(event);
        // The tooltip comes from the clip under the pointer, found with the view's transform;
        // anything else goes to the base class.
        const QTransform transform = m_view ? m_view->transform() : QTransform();
        if (ProTimelineClipItem *item = sceneClipItem(itemAt(help->scenePos(), transform)))
            return item->updateToolTip(help->scenePos(), transform);
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys are the view's: no item sees them.
        qDebug() << "ProTimelineScene::event"
                 << "Eaten!";
        return true;
    default:
        break;
    }
    return QGraphicsScene::event(event);
}

void ProTimelineScene::onViewScrolled()
{
    // The ruler is moved to the scene y at the view's top edge, so it stays in place while the
    // rows scroll under it.
    if (m_view)
        m_ruler->setY(m_view->mapToScene(QPoint(0, 0)).y());
}

void ProTimelineScene::onViewResized()
{
    m_heightDirty = true;
    repaintView();
    // A null rect makes the view follow the scene's own rect again, which updateLayout resizes.
    if (m_view)
        m_view->setSceneRect(QRectF());
}

// ---------------------------------------------------------------------------------------------
// Committing and restoring

void ProTimelineScene::commitClipChanges(const QString &clipUuid)
{
    QSharedPointer<DocClip> clip;
    ProTimelineClipItem *item = itemWithClip(clipUuid, clip);
    if (!item)
        return;
    // doc is not null here: itemWithClip returns an item only when the live document has the clip.
    Document *doc = liveDocument();
    QUndoStack *stack = doc->undoStack();
    // The undo index before the writes shows whether the failed macro pushed a step that must be
    // undone.
    const int before = stack ? stack->index() : 0;
    if (writeClipChanges(clipUuid, clip, item))
        return;
    // A commit that could not finish leaves the document as it was, and the item with it.
    if (stack && stack->index() > before)
        stack->undo();
    restoreClipItem(clipUuid);
}

// Writes the differences between the item and its clip as one macro; false when the macro
// could not be finished (its track could not be made or reached).
bool ProTimelineScene::writeClipChanges(const QString &clipUuid,
                                        const QSharedPointer<DocClip> &clip,
                                        ProTimelineClipItem *item)
{
    using namespace ClipProperties;
    Document *doc = liveDocument();
    const ProTimelineTrackItem *row = sceneRowOf(item);
    const QString rowTrack = row ? row->trackUuid() : QString();
    // The item's frames are converted to ticks, rounded to the nearest tick, so an item left where
    // the document put it compares equal.
    const Time position = framesToTime(item->x());
    const Time duration = framesToTime(item->width());
    const Time leftTrim = framesToTime(item->leftTrim());
    const Time rightTrim = framesToTime(item->rightTrim());
    const QString formerTrack = doc->trackOfClip(clipUuid);
    // An item on the placeholder has an empty rowTrack, so its track always differs.
    const bool trackDiffers = formerTrack != rowTrack;
    const bool positionDiffers = clip->position() != position;
    const bool durationDiffers = clip->duration() != duration;
    // Only a clip with a media length of its own has trims: a trim drag of any other clip is its
    // position and length alone, and the item keeps no trim the document would not show.
    const bool ownLength = clip->hasOwnMediaLength();
    if (!ownLength) {
        item->setLeftTrim(0);
        item->setRightTrim(0);
    }
    const bool leftTrimDiffers = ownLength && sceneTimeOf(clip->property(LeftTrimSize)) != leftTrim;
    const bool rightTrimDiffers =
        ownLength && sceneTimeOf(clip->property(RightTrimSize)) != rightTrim;
    const TransitionInfo formerLeft = clip->property(LeftTransition).value<TransitionInfo>();
    const TransitionInfo formerRight = clip->property(RightTransition).value<TransitionInfo>();
    const bool leftTransitionDiffers = formerLeft != item->leftTransition();
    const bool rightTransitionDiffers = formerRight != item->rightTransition();
    // When nothing differs, the commit counts as done and no macro is opened.
    if (!trackDiffers && !positionDiffers && !durationDiffers && !leftTrimDiffers &&
        !rightTrimDiffers && !leftTransitionDiffers && !rightTransitionDiffers)
        return true;

    doc->beginMacro(QStringLiteral("Group: clip changes"));
    if (trackDiffers) {
        QString target = rowTrack;
        if (target.isEmpty()) {
            target = createTrackAtPlaceholder(Enums::trackTypeForClipType(item->clipType()));
            // The clips dragged onto the placeholder together go to its one new track, which
            // the commits of the others then find as their row.
            takeOverPlaceholder(target);
        }
        // When no track could be made, the move is skipped, and the check below then fails the
        // commit.
        if (!target.isEmpty())
            doc->moveClipToTrack(clipUuid, target);
        // The move is checked by reading the clip's track back. A refused move or a missing track
        // ends the macro and returns false, and commitClipChanges then undoes it.
        if (target.isEmpty() || doc->trackOfClip(clipUuid) != target) {
            doc->endMacro();
            hideDropTarget();
            return false;
        }
        item->setHeight(ProTimelineClipItem::defaultHeight(item->clipType()));
        hideDropTarget();
    }
    m_committing = true;
    if (ownLength) {
        if (leftTrimDiffers)
            doc->setClipPropertyUndoable(clipUuid, LeftTrimSize, QVariant::fromValue(leftTrim));
        if (rightTrimDiffers)
            doc->setClipPropertyUndoable(clipUuid, RightTrimSize, QVariant::fromValue(rightTrim));
    }
    if (positionDiffers)
        doc->setClipPropertyUndoable(clipUuid, ClipPos, QVariant::fromValue(position));
    if (durationDiffers)
        doc->setClipPropertyUndoable(clipUuid, ClipDuration, QVariant::fromValue(duration));
    if (clip->isMediaType()) {
        releaseFormerPartner(item, formerLeft, true);
        releaseFormerPartner(item, formerRight, false);
        writeNeighbourTransitions(item, leftTransitionDiffers, rightTransitionDiffers);
        // A join the drag made may have ended another one further along the row.
        writeRowTransitions(sceneRowOf(item));
        if (trackDiffers)
            writeRowTransitions(trackItem(formerTrack));
    }
    // The flag is cleared before closeUpStoryboardRow, so the moves the close-up makes reach the
    // items.
    m_committing = false;
    // In a group commit, the close-up waits until commitClipGroup has written the last clip.
    if (!m_committingGroup)
        closeUpStoryboardRow();
    doc->endMacro();
    // The document holds trims within the media: the item shows what it took.
    if (ownLength &&
        (sceneTimeOf(clip->property(LeftTrimSize)) != leftTrim ||
         sceneTimeOf(clip->property(RightTrimSize)) != rightTrim || clip->duration() != duration)) {
        placeItemFromClip(item, clip);
        item->update();
    }
    return true;
}

void ProTimelineScene::commitClipGroup(const QStringList &clipUuids)
{
    Document *doc = liveDocument();
    if (!doc || clipUuids.isEmpty())
        return;
    // A single clip goes through commitClipChanges with only its own macro.
    if (clipUuids.size() == 1) {
        commitClipChanges(clipUuids.first());
        return;
    }
    // More clips are committed inside one outer macro, so the whole drag is one step to undo.
    doc->beginMacro(QStringLiteral("Group: multiple clips modified"));
    // Closing up after each clip would move the items not yet written away from where the
    // drag left them.
    m_committingGroup = true;
    for (const QString &clip : clipUuids)
        commitClipChanges(clip);
    m_committingGroup = false;
    closeUpStoryboardRow();
    doc->endMacro();
}

// A storyboard project shows its main video row end to end from 0, and plays what it shows:
// a gap that a move here left on that row is closed inside the same undo step, the clips after
// it moving up with their owned, linked and transition clips.
void ProTimelineScene::closeUpStoryboardRow()
{
    Document *doc = liveDocument();
    // Only a document of type Simple is closed up.
    if (!doc || doc->docType() != Enums::Simple)
        return;
    const QString track = doc->mainVideoTrack();
    if (track.isEmpty())
        return;
    const QStringList order = doc->sortedClipsOfTrack(track);
    // rowEnd is one tick past the furthest end on the row, so a shift range ending there takes in
    // every clip from a gap to the end.
    Time rowEnd;
    for (const QString &uuid : order) {
        if (const QSharedPointer<DocClip> clip = doc->clip(uuid))
            rowEnd = qMax(rowEnd, clip->position() + clip->duration());
    }
    rowEnd += Time(1);
    Time end;
    // Clips are walked in start order while end holds the furthest end so far. A start past end is
    // a gap, and everything from that start on shifts back by its size. For example, clips at 0 to
    // 100 and 150 to 200 shift the second by -50.
    for (const QString &uuid : order) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        if (!clip)
            continue;
        const Time start = clip->position();
        if (end < start)
            doc->shiftClips(track, TimePair{start, rowEnd}, end - start, {});
        // The position is read again after any shift, so end follows the clip where it now stands.
        end = qMax(end, clip->position() + clip->duration());
    }
}

void ProTimelineScene::takeOverPlaceholder(const QString &trackUuid)
{
    ProTimelineTrackItem *row = trackItem(trackUuid);
    if (!row)
        return;
    // The children are listed before any reparenting, because reparenting changes the
    // placeholder's children.
    const QList<ProTimelineClipItem *> waiting = sceneClipItemsOf(m_placeholderTrack);
    for (ProTimelineClipItem *clip : waiting) {
        clip->setHeight(ProTimelineClipItem::defaultHeight(clip->clipType()));
        clip->setParentItem(row);
        clip->setY(0);
    }
    // Clips that overlapped on their old row join again where they overlap now.
    for (ProTimelineClipItem *clip : waiting)
        updateClipTransitions(clip);
}

// Writes the item's transitions on the asked sides, each with its neighbour's side that names
// the item.
void ProTimelineScene::writeNeighbourTransitions(ProTimelineClipItem *item, bool leftSide,
                                                 bool rightSide)
{
    using namespace ClipProperties;
    // Neighbours are found by geometry on the item's current row, so this must run once the item
    // sits on its final row.
    Document *doc = liveDocument();
    const QString uuid = item->clipUuid();
    if (leftSide) {
        doc->setClipPropertyUndoable(uuid, LeftTransition,
                                     QVariant::fromValue(item->leftTransition()));
        if (ProTimelineClipItem *left = neighbourClipItem(false, item))
            doc->setClipPropertyUndoable(left->clipUuid(), RightTransition,
                                         QVariant::fromValue(left->rightTransition()));
    }
    if (rightSide) {
        doc->setClipPropertyUndoable(uuid, RightTransition,
                                     QVariant::fromValue(item->rightTransition()));
        if (ProTimelineClipItem *right = neighbourClipItem(true, item))
            doc->setClipPropertyUndoable(right->clipUuid(), LeftTransition,
                                         QVariant::fromValue(right->leftTransition()));
    }
}

// The clip that the document joined to the item on one side, when the item no longer names
// it, gives up its side of the transition too: no clip keeps naming one that left it.
void ProTimelineScene::releaseFormerPartner(ProTimelineClipItem *item, const TransitionInfo &former,
                                            bool leftSide)
{
    const TransitionInfo now = leftSide ? item->leftTransition() : item->rightTransition();
    // Nothing to do when the side had no join before, or when it still names the same clip.
    if (!former.isSet() || now.overlappedClipUuid == former.overlappedClipUuid)
        return;
    Document *doc = liveDocument();
    const QString partner = former.overlappedClipUuid;
    const QString key = leftSide ? ClipProperties::RightTransition : ClipProperties::LeftTransition;
    // Nor when the partner, as the document has it, no longer names this item.
    if (doc->clipProperty(partner, key).value<TransitionInfo>().overlappedClipUuid !=
        item->clipUuid())
        return;
    // The partner's item may have been joined to another clip of the same drag meanwhile: that
    // join is kept, only one still naming the item ends.
    TransitionInfo kept;
    if (ProTimelineClipItem *partnerItem = clipItem(partner)) {
        kept = leftSide ? partnerItem->rightTransition() : partnerItem->leftTransition();
        if (kept.overlappedClipUuid == item->clipUuid()) {
            kept = TransitionInfo();
            if (leftSide)
                partnerItem->setRightTransition(kept);
            else
                partnerItem->setLeftTransition(kept);
        }
    }
    // kept is written whatever it holds. With no item for the partner it is empty; otherwise it is
    // the partner item's side, emptied only if that side named this item.
    doc->setClipPropertyUndoable(partner, key, QVariant::fromValue(kept));
}

// Writes the transitions of the row's media clip items that differ from the document's.
void ProTimelineScene::writeRowTransitions(ProTimelineTrackItem *row)
{
    using namespace ClipProperties;
    Document *doc = liveDocument();
    // Each side is compared first, so unchanged transitions put no commands into the macro.
    for (ProTimelineClipItem *other : sceneClipItemsOf(row)) {
        const QSharedPointer<DocClip> clip = other->clip();
        if (!clip || !clip->isMediaType())
            continue;
        if (clip->property(LeftTransition).value<TransitionInfo>() != other->leftTransition())
            doc->setClipPropertyUndoable(other->clipUuid(), LeftTransition,
                                         QVariant::fromValue(other->leftTransition()));
        if (clip->property(RightTransition).value<TransitionInfo>() != other->rightTransition())
            doc->setClipPropertyUndoable(other->clipUuid(), RightTransition,
                                         QVariant::fromValue(other->rightTransition()));
    }
}

void ProTimelineScene::restoreClipItem(const QString &clipUuid)
{
    QSharedPointer<DocClip> clip;
    ProTimelineClipItem *item = itemWithClip(clipUuid, clip);
    if (!item)
        return;
    Document *doc = liveDocument();
    // Every join the drag made or ended on the rows it crossed is the document's again.
    ProTimelineTrackItem *home = trackItem(doc->trackOfClip(clipUuid));
    // Both rows are reset: the row the item was dragged to and its home row. When they are the
    // same row it is simply read twice, and a null row yields no items.
    for (ProTimelineTrackItem *row : {sceneRowOf(item), home}) {
        for (ProTimelineClipItem *other : sceneClipItemsOf(row)) {
            if (const QSharedPointer<DocClip> otherClip = other->clip()) {
                using namespace ClipProperties;
                other->setLeftTransition(
                    otherClip->property(LeftTransition).value<TransitionInfo>());
                other->setRightTransition(
                    otherClip->property(RightTransition).value<TransitionInfo>());
            }
        }
    }
    // An item left on another row, the placeholder included, goes back home at its default height.
    if (home && item->parentItem() != home) {
        item->setParentItem(home);
        item->setHeight(ProTimelineClipItem::defaultHeight(item->clipType()));
    }
    placeItemFromClip(item, clip);
    item->update();
    // Once restored to its place, the item's joins are worked out again from its overlaps.
    updateClipTransitions(item);
}

// ---------------------------------------------------------------------------------------------
// Trial moves

bool ProTimelineScene::moveItems(const QList<ProTimelineAbstractItem *> &items,
                                 bool allowPartialOverlap, double dx)
{
    if (items.isEmpty())
        return true;
    // All items move together. If any of them lands before frame 0 or collides, every one moves
    // back and false is returned, so a group moves whole or not at all.
    for (ProTimelineAbstractItem *item : items)
        item->setX(item->x() + dx);
    bool refused = false;
    for (ProTimelineAbstractItem *item : items) {
        if (item->x() < 0 || collidesWithClips(item, allowPartialOverlap)) {
            refused = true;
            break;
        }
    }
    if (refused) {
        for (ProTimelineAbstractItem *item : items)
            item->setX(item->x() - dx);
        return false;
    }
    // Transitions are reworked only after an accepted move.
    for (ProTimelineAbstractItem *item : items)
        updateClipTransitions(item);
    return true;
}

bool ProTimelineScene::collidesWithClips(ProTimelineAbstractItem *item,
                                         bool allowPartialOverlap) const
{
    if (!item)
        return false;
    // The reserve is 10 pixels in frames; at 2 pixels per frame that is 5 frames.
    const double reserve = SceneOverlapReserve / viewScale();
    const double x = item->scenePos().x();
    const double right = x + item->width();
    // A transition joins two clips: the item may overlap one clip on each side, and those two
    // may not overlap each other, or a third clip would play under a transition.
    const ProTimelineClipItem *before = nullptr;
    const ProTimelineClipItem *after = nullptr;
    for (QGraphicsItem *other : item->collidingItems(Qt::IntersectsItemShape)) {
        const ProTimelineClipItem *o = sceneClipItem(other);
        if (!o || o->clipType() == Enums::UndefinedClip)
            continue;
        const double ox = o->scenePos().x();
        const double shorter = qMin(item->width(), o->width());
        const double overlap = ox < x ? ox + o->width() - x : right - ox;
        // With partial overlap allowed, an overlap may reach the shorter clip's width less the
        // reserve; without it, any overlap refuses. For example, widths 100 and 40 with a reserve
        // of 5 let overlaps of up to 35 pass.
        if (allowPartialOverlap ? overlap > shorter - reserve : overlap > 0)
            return true;
        if (overlap <= 0)
            continue;
        // side binds to before or after, depending on whether the other clip starts before this
        // item.
        const ProTimelineClipItem *&side = ox < x ? before : after;
        if (side)
            return true;
        side = o;
    }
    return before && after && before->scenePos().x() + before->width() > after->scenePos().x();
}

ProTimelineTrackItem *
ProTimelineScene::moveItemsToTrackAt(double y, const QList<ProTimelineAbstractItem *> &items,
                                     bool allowPartialOverlap, double dx)
{
    const auto shiftAll = [&items, dx] {
        for (ProTimelineAbstractItem *item : items)
            item->setX(item->x() + dx);
    };
    // A y inside the visible placeholder keeps the items there and only shifts them along x, with
    // no collision test.
    if (m_placeholderTrack->isVisible() &&
        m_placeholderTrack->sceneBoundingRect().contains(QPointF(0, y))) {
        shiftAll();
        return m_placeholderTrack;
    }

    ProTimelineTrackItem *target = nullptr;
    // Only highlighted candidate rows count. When several contain y, the last one in the list wins
    // and the drop target takes its uuid.
    for (const QString &uuid : qAsConst(m_candidateTracks)) {
        ProTimelineTrackItem *row = trackItem(uuid);
        if (!row || !row->isHighlighted())
            continue;
        const double top = row->scenePos().y();
        if (top <= y && y <= top + row->height()) {
            target = row;
            m_dropTarget->setTrackUuid(uuid);
        }
    }
    if (target) {
        // The first item's row stands for the group's. After a refused move the items go back to
        // it, unless it was the placeholder, and the placeholder opens instead.
        ProTimelineTrackItem *oldRow = items.isEmpty() ? nullptr : sceneRowOf(items.first());
        moveItemsToTrack(items, target);
        if (moveItems(items, allowPartialOverlap, dx))
            return target;
        if (oldRow && oldRow != m_placeholderTrack)
            moveItemsToTrack(items, oldRow);
    }

    // With no target, or a refused one, the placeholder opens beside the row whose centre is
    // nearest to y.
    ProTimelineTrackItem *nearest = nullptr;
    double best = 0;
    for (const QPointer<ProTimelineTrackItem> &row : qAsConst(m_trackItems)) {
        if (!row)
            continue;
        const double distance = std::abs(row->sceneBoundingRect().center().y() - y);
        if (!nearest || distance < best) {
            nearest = row;
            best = distance;
        }
    }
    if (!nearest)
        return nullptr;

    const double centre = nearest->sceneBoundingRect().center().y();
    // The placeholder goes above that row when y is at or above the row's centre, and below it
    // otherwise.
    const double placeholderY = y <= centre ? nearest->y() - m_placeholderTrack->height()
                                            : nearest->y() + nearest->height();
    m_placeholderTrack->setPos(0, placeholderY);
    m_placeholderTrack->setWidth(m_tracksArea->width());
    m_placeholderTrack->show();
    m_dropTarget->setTrackUuid(QString());
    moveItemsToTrack(items, m_placeholderTrack);
    shiftAll();
    // Every item on the placeholder gives up its joins, including items already there, which
    // moveItemsToTrack skipped.
    for (ProTimelineAbstractItem *item : items)
        giveUpTransitions(sceneClipItem(item));
    return m_placeholderTrack;
}

// A clip item taken off its row gives back the transitions its overlaps there made.
void ProTimelineScene::giveUpTransitions(ProTimelineClipItem *item)
{
    if (!item)
        return;
    if (item->leftTransition().isSet())
        endJoin(item, false);
    if (item->rightTransition().isSet())
        endJoin(item, true);
}

void ProTimelineScene::moveItemsToTrack(const QList<ProTimelineAbstractItem *> &items,
                                        ProTimelineTrackItem *row)
{
    if (!row)
        return;
    // The drop target is not a clip. Instead of being reparented, it is shown and fitted to the
    // row's scene y and height.
    if (items.size() == 1 && items.first() == m_dropTarget) {
        m_dropTarget->show();
        m_dropTarget->setY(row->scenePos().y());
        m_dropTarget->setHeight(row->height());
        return;
    }
    for (ProTimelineAbstractItem *item : items) {
        ProTimelineClipItem *clip = sceneClipItem(item);
        if (!clip || clip->parentItem() == row)
            continue;
        // Its overlaps stay behind on the row it leaves.
        giveUpTransitions(clip);
        // On the placeholder (empty track uuid) a clip takes the row's height; on any other row it
        // takes its type's default height.
        clip->setHeight(row->trackUuid().isEmpty()
                            ? row->height()
                            : ProTimelineClipItem::defaultHeight(clip->clipType()));
        clip->setParentItem(row);
        clip->setY(0);
    }
}

// ---------------------------------------------------------------------------------------------
// Transitions

void ProTimelineScene::updateClipTransitions(ProTimelineAbstractItem *abstractItem)
{
    if (abstractItem && abstractItem == m_dropTarget) {
        qDebug() << "ProTimelineScene::updateClipTransitions"
                 << "Update transition with dropplaceholder";
        return;
    }
    ProTimelineClipItem *item = sceneClipItem(abstractItem);
    // Only media clips take part in transitions.
    if (!item || !item->isMediaClip())
        return;
    updateSideTransition(item, false);
    updateSideTransition(item, true);
}

// One side of a clip item: an overlap with the neighbour there is a transition that both name,
// as long as the overlap; without an overlap neither keeps naming the other.
void ProTimelineScene::updateSideTransition(ProTimelineClipItem *item, bool right)
{
    ProTimelineClipItem *neighbour = neighbourClipItem(right, item);
    // w is the overlap in frames with the neighbour on that side. For example, an item at 100 to
    // 200 and a neighbour at 150 to 250 give w = 50.
    double w = 0;
    if (neighbour) {
        const QRectF both = item->sceneBoundingRect().intersected(neighbour->sceneBoundingRect());
        w = both.isEmpty() ? 0.0 : both.width();
    }
    const TransitionInfo own = transitionOn(item, right);
    if (w <= 0) {
        if (own.isSet())
            endJoin(item, right);
        if (neighbour && transitionOn(neighbour, !right).overlappedClipUuid == item->clipUuid())
            endJoin(neighbour, !right);
        return;
    }
    // A join with another clip on either side of the overlap ends first.
    if (own.isSet() && own.overlappedClipUuid != neighbour->clipUuid())
        endJoin(item, right);
    const TransitionInfo facing = transitionOn(neighbour, !right);
    if (facing.isSet() && facing.overlappedClipUuid != item->clipUuid())
        endJoin(neighbour, !right);
    // When both facing sides are already set after the cleanup above, only their lengths follow
    // the overlap. Otherwise a new join starts from the item's side, so both clips share its
    // settings.
    if (transitionOn(neighbour, !right).isSet() && transitionOn(item, right).isSet()) {
        setTransitionLengthOn(item, right, w);
        setTransitionLengthOn(neighbour, !right, w);
        return;
    }
    TransitionInfo t = transitionOn(item, right);
    t.duration = framesToTime(w);
    t.overlappedClipUuid = neighbour->clipUuid();
    changeTransitionOn(item, right, t);
    t.overlappedClipUuid = item->clipUuid();
    changeTransitionOn(neighbour, !right, t);
}

// The join on one side of an item ends at both clips: each goes back to what it had before the
// join began, and one that would still name the other names nothing.
void ProTimelineScene::endJoin(ProTimelineClipItem *item, bool right)
{
    // What a clip had before a join is kept when it is a fade; a join it had before is gone.
    const auto release = [](ProTimelineClipItem *end, bool side) {
        if (side)
            end->restoreRightTransition();
        else
            end->restoreLeftTransition();
        if (transitionOn(end, side).isSet())
            changeTransitionOn(end, side, TransitionInfo());
    };
    // The partner is read before release clears it, and it is released only if it still names this
    // item.
    const QString partnerUuid = transitionOn(item, right).overlappedClipUuid;
    release(item, right);
    ProTimelineClipItem *partner = clipItem(partnerUuid);
    if (partner && transitionOn(partner, !right).overlappedClipUuid == item->clipUuid())
        release(partner, !right);
}

ProTimelineClipItem *ProTimelineScene::neighbourClipItem(bool right,
                                                         ProTimelineClipItem *item) const
{
    const ProTimelineTrackItem *row = sceneRowOf(item);
    if (!row || row->trackUuid().isEmpty())
        return nullptr;
    // The neighbours are the clip items the row shows, so that a clip dragged onto the row
    // meets its clips and one dragged away leaves them.
    const double edge = right ? item->right() : item->x();
    // On the right, the neighbour is the other item whose right edge is nearest at or past this
    // item's right edge. On the left, it is the nearest start at or before this item's start.
    ProTimelineClipItem *best = nullptr;
    for (ProTimelineClipItem *other : sceneClipItemsOf(row)) {
        if (other == item)
            continue;
        if (right) {
            if (other->right() >= edge && (!best || other->right() < best->right()))
                best = other;
        } else if (other->x() <= edge && (!best || other->x() > best->x())) {
            best = other;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Snapping

void ProTimelineScene::updateSnapPoints(bool skipSelected)
{
    // Snap points are frame 0, the cursor, and both edges of each clip item. skipSelected leaves
    // out the selected items, so dragged clips do not snap to their own edges.
    m_snapPoints.clear();
    m_snapPoints.insert(0.0);
    m_snapPoints.insert(m_cursor->x());
    for (const QPointer<ProTimelineClipItem> &item : qAsConst(m_clipItems)) {
        if (!item || (skipSelected && item->isSelected()))
            continue;
        m_snapPoints.insert(item->scenePos().x());
        m_snapPoints.insert(item->scenePos().x() + item->width());
    }
}

bool ProTimelineScene::snap(double &x, double low, double high) const
{
    if (x < 0)
        x = 0;
    // A low or high of -1 stands for the whole scene.
    if (low == -1 || high == -1) {
        low = 0;
        high = sceneRect().width();
    }
    // An x at or beyond a bound is clamped to it and reported as not snapped.
    if (x <= low) {
        x = low;
        return false;
    }
    if (x >= high) {
        x = high;
        return false;
    }
    // The reach is 5 pixels in frames; at 0.5 pixels per frame that is 10 frames.
    const double reach = SceneSnapReach / viewScale();
    QVector<double> candidates;
    for (const double p : m_snapPoints)
        if (std::abs(x - p) <= reach && low <= p && p <= high)
            candidates.append(p);
    if (candidates.isEmpty())
        return false;
    if (candidates.size() == 1) {
        x = candidates.first();
        return true;
    }
    // Of several, the first in the set's order among the nearest wins.
    double best = x + reach;
    for (const double p : qAsConst(candidates))
        if (std::abs(x - p) < std::abs(x - best))
            best = p;
    x = best;
    return true;
}

void ProTimelineScene::showSnapLine(double x)
{
    m_snapLine->setOrientation(Qt::Vertical);
    // Without a view, the line spans the scene's height.
    m_snapLine->setHeight(m_view ? m_view->height() : sceneRect().height());
    m_snapLine->show();
    if (m_snapLine->x() != x)
        m_snapLine->setPos(x, 0);
}

void ProTimelineScene::hideSnapLine()
{
    m_snapLine->hide();
}

// ---------------------------------------------------------------------------------------------
// Library items

bool ProTimelineScene::moveDropTarget(const QPointF &scenePos)
{
    // Partial overlap is allowed only for a known clip type. dx takes the target from its current
    // x to the pointer's.
    const bool media = DocClip::isKnownType(Enums::ClipType(m_dropTarget->clipType()));
    ProTimelineTrackItem *row =
        moveItemsToTrackAt(scenePos.y(), {m_dropTarget}, media, scenePos.x() - m_dropTarget->x());
    if (!row) {
        m_placeholderTrack->hide();
        m_dropTarget->hide();
        return false;
    }
    // The placeholder stays visible only when it is the chosen row.
    m_placeholderTrack->setVisible(row == m_placeholderTrack);
    row->update();
    return true;
}

void ProTimelineScene::hideDropTarget()
{
    m_dropTarget->hide();
    m_dropTarget->setTrackUuid(QString());
    m_placeholderTrack->hide();
}

bool ProTimelineScene::dropLibraryItem(Enums::ClipType type, const QString &libraryUuid)
{
    Document *doc = liveDocument();
    if (!doc || !m_dropTarget->isVisible())
        return false;
    // An empty track uuid means the target is on the placeholder, so a track of the clip's kind is
    // made there first; failing that, nothing is dropped.
    QString track = m_dropTarget->trackUuid();
    if (track.isEmpty())
        track = createTrackAtPlaceholder(Enums::trackTypeForClipType(type));
    if (track.isEmpty())
        return false;
    doc->beginMacro(QStringLiteral("Group: create clip commands"));
    // The clip is added at the target's x and width, converted to ticks; fitNewClip then trims
    // longer media down to that width.
    const QString clipUuid = doc->addClip(type, track, libraryUuid, framesToTime(m_dropTarget->x()),
                                          framesToTime(m_dropTarget->width()));
    fitNewClip(doc, clipUuid, framesToTime(m_dropTarget->width()));
    // The new item's joins come from where it landed and are written, together with its
    // neighbours' sides, inside the same macro.
    if (ProTimelineClipItem *item = clipItem(clipUuid)) {
        updateClipTransitions(item);
        if (item->isMediaClip()) {
            writeNeighbourTransitions(item, item->leftTransition().isSet(),
                                      item->rightTransition().isSet());
            writeRowTransitions(sceneRowOf(item));
        }
    }
    closeUpStoryboardRow();
    doc->endMacro();
    hideDropTarget();
    // The clip is selected after the next layout, with the cursor on its left edge.
    requestSelection({clipUuid}, 1);
    return true;
}

void ProTimelineScene::placeOnTimeline(Enums::ClipType type, const QString &libraryUuid,
                                       double durationFrames)
{
    Document *doc = liveDocument();
    if (!doc)
        return;
    // The clip goes at the cursor, and its selection then moves the cursor to its right edge.
    const double x = m_cursor->x();
    QString track = findFreeTrack(type, x, durationFrames);
    // With no free track of the clip's kind a new one is made on top, in the clip's step, so
    // the clip never names a track the document lacks.
    doc->beginMacro(QStringLiteral("Group: create clip commands"));
    // Making the track inside the macro means one undo removes both the clip and its new track.
    if (track.isEmpty())
        track = doc->ensureTrack(Enums::trackTypeForClipType(type), QString());
    const QString clipUuid =
        doc->addClip(type, track, libraryUuid, framesToTime(x), framesToTime(durationFrames));
    fitNewClip(doc, clipUuid, framesToTime(durationFrames));
    closeUpStoryboardRow();
    doc->endMacro();
    requestSelection({clipUuid}, 2);
}

void ProTimelineScene::fitNewClip(Document *doc, const QString &clipUuid, const Time &duration)
{
    // A video or sound comes in at its whole length; the rest beyond the place it was given is
    // trimmed off its end, so it fills exactly that place. Shorter media keep their length.
    const QSharedPointer<DocClip> clip = doc->clip(clipUuid);
    // For example, a sound of 500 frames given a place of 300 frames gets a duration of 300.
    if (!clip || !clip->hasOwnMediaLength() || clip->duration() <= duration)
        return;
    doc->setClipPropertyUndoable(clipUuid, ClipProperties::ClipDuration,
                                 QVariant::fromValue(duration));
    if (ProTimelineClipItem *item = clipItem(clipUuid))
        placeItemFromClip(item, clip);
}

void ProTimelineScene::setTransitionZoneState(int state)
{
    for (const QPointer<ProTimelineClipItem> &item : qAsConst(m_clipItems))
        if (item)
            item->setDropZone(state);
}

QString ProTimelineScene::findFreeTrack(Enums::ClipType type, double x, double) const
{
    Document *doc = liveDocument();
    if (!doc)
        return QString();
    // A clip starting after x + width also ends after x: every clip must end by x.
    for (const QString &track : doc->tracksOfType(Enums::trackTypeForClipType(type))) {
        // The first track of the clip's kind whose clip items all end by x is free. A clip with no
        // item does not block.
        bool free = true;
        for (const QString &uuid : doc->clipsOfTrack(track)) {
            const ProTimelineClipItem *item = clipItem(uuid);
            if (item && item->right() > x) {
                free = false;
                break;
            }
        }
        if (free)
            return track;
    }
    return QString();
}

QString ProTimelineScene::createTrackAtPlaceholder(Enums::TrackType type)
{
    Document *doc = liveDocument();
    if (!doc)
        return QString();
    // The placeholder's y is in the tracks area's frame, like the rows' y that trackIndexForY
    // compares it with.
    const int index = trackIndexForY(m_placeholderTrack->y());
    if (index < 0)
        return QString();
    return doc->ensureTrack(type, QString(), index);
}

int ProTimelineScene::trackIndexForY(double y) const
{
    Document *doc = liveDocument();
    if (!doc)
        return -1;
    const QStringList order = doc->trackUuidsByIndex();
    if (order.isEmpty())
        return -1;
    // Tracks are walked from index 0, which lies lowest, and the first row whose top is at or
    // above y gives its index. For example, with index 0 at y 100 and index 1 at y 50, a y of 90
    // gives 1.
    for (const QString &uuid : order) {
        const ProTimelineTrackItem *row = trackItem(uuid);
        if (row && row->y() <= y)
            return doc->trackIndex(uuid);
    }
    // A y above every row gives one past the last index, which is the top of the stack.
    return doc->trackIndex(order.last()) + 1;
}

// ---------------------------------------------------------------------------------------------
// Track headers

void ProTimelineScene::onTrackMuteClicked(const QString &trackUuid, bool muted)
{
    Document *doc = liveDocument();
    // A click matching the current state does nothing, so no empty undo step is pushed.
    if (!doc || muted == isTrackMuted(trackUuid))
        return;
    doc->setTrackPropertyUndoable(trackUuid, ClipProperties::Muted, muted);
    // The track's clips are deselected on both mute and unmute.
    for (const QString &uuid : doc->clipsOfTrack(trackUuid))
        if (ProTimelineClipItem *item = clipItem(uuid))
            item->setSelected(false);
}

void ProTimelineScene::onSubtrackMuteClicked(const QString &trackUuid, bool muted)
{
    Document *doc = liveDocument();
    if (!doc || muted == isSubtrackMuted(trackUuid))
        return;
    doc->setTrackPropertyUndoable(trackUuid, ClipProperties::SubtrackMuted, muted);
}

void ProTimelineScene::onTrackDragStarted(const QString &trackUuid)
{
    m_draggedTrackUuid = trackUuid;
}

void ProTimelineScene::onTrackDragMoved(int y)
{
    // y comes in the tracks area's frame; s is the same point in scene y.
    double s = m_tracksArea->y() + y;
    if (snapTrackDropLine(s)) {
        const int areaY = int(std::round(m_tracksArea->y()));
        // The drop line is kept relative to the tracks area, the frame that the headers widget
        // paints in and that trackIndexForY reads.
        m_trackDropLineY = int(std::round(s - m_tracksArea->y()));
        if (m_view && m_view->metaObject()->indexOfMethod(
                          "updateAutoScroll(QRect,QPoint,Qt::Orientations,int,int,int,int)") >= 0) {
            const QRect area(0, SceneRulerHeight, m_view->viewport()->width(),
                             m_view->viewport()->height() - SceneRulerHeight);
            // Auto-scroll gets the pointer in viewport coordinates: the area's y plus y, less the
            // vertical scroll offset.
            const QPoint pos(0, y + areaY - m_view->verticalScrollBar()->value());
            QMetaObject::invokeMethod(m_view.data(), "updateAutoScroll", Qt::DirectConnection,
                                      Q_ARG(QRect, area), Q_ARG(QPoint, pos),
                                      Q_ARG(Qt::Orientations, Qt::Vertical), Q_ARG(int, 25),
                                      Q_ARG(int, 25), Q_ARG(int, 25), Q_ARG(int, 25));
        }
    } else {
        m_trackDropLineY = NoDropLine;
    }
    if (m_headersArea)
        m_headersArea->update();
}

bool ProTimelineScene::snapTrackDropLine(double &y) const
{
    // The rows are tried in index order, and the first whose band, widened by a gap on each side,
    // contains y takes it.
    for (const ProTimelineTrackItem *row : rowsByIndex()) {
        const double top = row->scenePos().y();
        const double bottom = top + row->height();
        if (top - RowGap <= y && y <= bottom + RowGap) {
            // The upper half of a row snaps to the middle of the gap above it, and the rest to the
            // gap below. For example, a row from 100 to 140 with gap g sends y 115 to 100 - g/2
            // and y 130 to 140 + g/2.
            y = y < top + row->height() / 2 ? top - RowGap / 2.0 : bottom + RowGap / 2.0;
            return true;
        }
    }
    return false;
}

void ProTimelineScene::onTrackDragEnded()
{
    Document *doc = liveDocument();
    // A drag that ends without a drop line (above the rows or well below them) keeps the order.
    if (doc && m_trackDropLineY != NoDropLine && !m_draggedTrackUuid.isEmpty()) {
        // The drop line's y gives the new index the same way the placeholder's y does; a negative
        // index means there are no tracks, and nothing moves.
        const int index = trackIndexForY(m_trackDropLineY);
        if (index >= 0)
            doc->setTrackIndexUndoable(m_draggedTrackUuid, index);
    }
    m_trackDropLineY = NoDropLine;
    m_draggedTrackUuid.clear();
    m_tracksDirty = true;
    repaintView();
    if (m_headersArea)
        m_headersArea->update();
}

bool ProTimelineScene::isTrackMuted(const QString &trackUuid) const
{
    Document *doc = liveDocument();
    // Without a document, a track reads as not muted.
    return doc && doc->trackProperty(trackUuid, ClipProperties::Muted).toBool();
}

bool ProTimelineScene::isSubtrackMuted(const QString &trackUuid) const
{
    Document *doc = liveDocument();
    return doc && doc->trackProperty(trackUuid, ClipProperties::SubtrackMuted).toBool();
}
