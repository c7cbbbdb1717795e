/*
 * Keeps one storyboard row, graphic or audio, as a horizontal layout of tiles that ends in an
 * expanding spacer, plus a placeholder widget that joins the layout only to show where a drop will
 * land. Library drags come in through Qt's drag events and tile drags through a mouse grab that
 * beginDragTracking opens. Both hit-test in updateGlobalPosInfo and then move the placeholder
 * through onDragMove and setDropTargetIndex. A drop or a release becomes a request signal; the
 * placeholder stays until onDocClipAdded or finishDrop. Each change to the layout restarts a
 * delayed self-check of tile order and timings.
 */
#include "ui/simpletimeline/simpletimelinetrackwidget.h"

#include "document/mimedata.h"
#include "document/types.h"
#include "metrics/sourceformats.h"
#include "shared/logger.h"
#include "ui.h"
#include "ui/simpletimeline/droptargetwidget.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/widgets/dndvisualizer.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/vorstyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>

namespace {

// The self-check runs five seconds after the last change to the layout.
constexpr int kSelfCheckDelayMs = 5000;
constexpr int kSpacingMetric = 1044;
constexpr int kGraphicTileSize = 1008;
constexpr int kAudioTileSize = 1007;
// Beyond the row and whatever rides on its tiles (the transition buttons), in any scroll state.
constexpr int kOutOfSightDistance = 4096;
// A library item whose type equals this counts as audio.
constexpr int kAudioItemType = Enums::AudioClip;
// Marks that no press is being tracked.
const QPoint kNoPress(-1, -1);

// TileDrag is a tile of this row moved under the row's mouse grab; LibraryDrag is a Qt drag that
// dragEnterEvent accepted.
enum DragState { NoDrag = 0, TileDrag = 1, LibraryDrag = 2 };

DndVisualizer *dndVisualizer()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->dndVisualizer() : nullptr;
}

// The tile of this row that holds the widget (a tile's own children count as the tile).
SimpleTimelineClipWidget *tileOf(QWidget *widget, const QWidget *row)
{
    // Climbs until it reaches the ancestor whose parent is the row; it gives null when the widget
    // is not under the row or that ancestor is not a tile.
    while (widget && widget->parentWidget() != row)
        widget = widget->parentWidget();
    return qobject_cast<SimpleTimelineClipWidget *>(widget);
}

} // namespace

// All of the row's state; q points back to the row that owns it.
class SimpleTimelineTrackWidget::Private
{
public:
    // What lies under the last pointer position.
    struct Hover
    {
        // The pointer in row coordinates, as given, before any clamping.
        QPoint pos;
        QPoint globalPos;
        QPoint viewportPos;
        // True only when the point is inside the contents and inside the scroll viewport on
        // screen.
        bool visible = false;
        bool overEndSpacer = false;
        bool overDropTarget = false;
        SimpleTimelineClipWidget *tile = nullptr;
        // The tile's layout index, which counts the placeholder when it is in the layout.
        int index = -1;
        // The hit point relative to the tile's top left, used to tell its two halves apart.
        QPoint tilePos;
    };

    explicit Private(SimpleTimelineTrackWidget *q) : q(q) {}

    void updateGlobalPosInfo(const QPoint &pos);
    bool onDragMove();
    void setDropTargetIndex(int index);
    void ensureEndSpacerIsInTheEnd();
    void resetDrag();
    void insertAt(int index, QWidget *widget);
    void takeOut(QWidget *widget);
    bool isInLayout(QWidget *widget) const { return widget && layout->indexOf(widget) >= 0; }
    void restartSelfCheck() { selfCheckTimer.start(); }
    void holdLayout(QWidget *widget);
    void releaseLayout();
    void report(const QString &metric, const QString &text);
    void logDetail(const char *text, bool allowed);
    QList<AbstractClipWidget *> enabledTiles() const;

    SimpleTimelineTrackWidget *q;
    int kind = GraphicRow;
    QPointer<QAbstractScrollArea> scrollArea;
    QHBoxLayout *layout = nullptr;
    QSpacerItem *endSpacer = nullptr;
    // The placeholder's width for a library drop, and a third of its cap during a tile drag.
    int dropTargetBaseWidth = 168;
    Hover hover;
    int dragState = NoDrag;
    bool dragEnabled = true;
    // The global position of the press that started tracking.
    QPoint pressPos = kNoPress;
    bool dragStarted = false;
    // A QPointer, so it becomes null if the tile is destroyed during the drag.
    QPointer<SimpleTimelineClipWidget> draggedTile;
    // The tile's full size, which is given back once the tile has been shrunk to zero.
    QSize draggedTileSize;
    // The tile's layout index when the drag began.
    int draggedTileIndex = -1;
    QMetaObject::Connection focusLostConnection;
    // A drop has been requested and the placeholder is kept until the document answers.
    bool dropPending = false;
    DropTargetWidget *dropTarget = nullptr;
    QTimer selfCheckTimer;
    // The last answer of a library drag's move, so that only changes are logged.
    int lastMoveAnswer = -1;
    // Tiles inserted into the shown row since the layout was held, to be shown in one go.
    QList<QPointer<QWidget>> shownLater;
    bool layoutHeld = false;
};

void SimpleTimelineTrackWidget::Private::updateGlobalPosInfo(const QPoint &pos)
{
    // The hit test reads the tiles' geometry: a held layout is brought up to date first.
    releaseLayout();
    // Hover is rebuilt from nothing on every call, so a field of an earlier hit never lingers.
    hover = Hover();
    hover.pos = pos;
    QPoint point = pos;
    const QRect contents = q->contentsRect();
    // A point on the row's frame but outside its contents is pulled onto the contents edge, so a
    // pointer on the margin still hits the first or last item.
    if (q->rect().contains(point) && !contents.contains(point)) {
        point.setX(qBound(contents.left(), point.x(), contents.right()));
        point.setY(qBound(contents.top(), point.y(), contents.bottom()));
    }
    hover.globalPos = q->mapToGlobal(point);
    QWidget *viewport = scrollArea ? scrollArea->viewport() : nullptr;
    hover.viewportPos = viewport ? viewport->mapFromGlobal(hover.globalPos) : point;
    if (!contents.contains(point))
        return;
    // Without a scroll area the whole row counts as visible; with one, a tile scrolled out of
    // sight cannot take a drop.
    hover.visible =
        !viewport ||
        QRect(viewport->mapToGlobal(QPoint()), viewport->size()).contains(hover.globalPos);
    if (!hover.visible)
        return;
    // Each item is widened on the right by the spacing, so the gap between two tiles belongs to
    // the left one.
    const int spacing = qMax(0, layout->spacing());
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (!item || !item->geometry().adjusted(0, 0, spacing, 0).contains(point))
            continue;
        if (QSpacerItem *spacer = item->spacerItem()) {
            if (spacer == endSpacer) {
                hover.overEndSpacer = true;
                break;
            }
            qWarning() << "Invalid spacers state in timeline";
            continue;
        }
        QWidget *widget = item->widget();
        if (!widget)
            continue;
        if (widget == dropTarget) {
            hover.overDropTarget = true;
        } else if (auto *tile = qobject_cast<SimpleTimelineClipWidget *>(widget)) {
            hover.tile = tile;
            // Hover reports the tile's index in the layout, not its place among tiles.
            hover.index = i;
            hover.tilePos = point - tile->pos();
        }
        break;
    }
}

bool SimpleTimelineTrackWidget::Private::onDragMove()
{
    // Outside the visible area the placeholder leaves and the drag is refused.
    if (!hover.visible) {
        qCDebug(lcSimpleTimelineDnd) << "Out of visible area, reject drop";
        setDropTargetIndex(-1);
        return false;
    }
    if (hover.overDropTarget) {
        qCDebug(lcSimpleTimelineDnd) << "Over existing droptarget, allow drop";
        return true;
    }
    if (hover.tile && hover.index >= 0) {
        qCDebug(lcSimpleTimelineDnd) << "Over clipWidget, allow drop";
        // A graphic tile keeps its own index, so hovering it swaps sides: with the placeholder
        // just before it, taking the placeholder out moves the tile down one and the placeholder
        // goes back in after it, and the other way round.
        int index = hover.index;
        // An audio tile is wide: its halves say whether the drop goes before or after it. The
        // tile being moved stands for its own place, so the first move past the start-drag
        // distance never carries it over its neighbour.
        if (hover.tile->isAudioTile() && hover.tile != draggedTile) {
            const int current = layout->indexOf(dropTarget);
            const bool leftHalf = hover.tilePos.x() < hover.tile->width() / 2;
            // Example with [A, P, B, C]: hovering the left half of B (index 2) gives 1, where the
            // placeholder already is, and the right half gives 2, so the placeholder ends up after
            // B.
            if (current < 0) {
                if (!leftHalf)
                    ++index;
            } else if (leftHalf) {
                if (current <= index)
                    --index;
            } else if (current >= index) {
                ++index;
            }
            // Kept between -1 and count - 2, the last slot before the end spacer while the
            // placeholder is in the layout.
            index = qBound(-1, index, layout->count() - 2);
        }
        // Copied first: updateGlobalPosInfo takes its point by reference and begins by resetting
        // hover, which would wipe a point passed as hover.pos.
        const QPoint pos = hover.pos;
        setDropTargetIndex(index);
        updateGlobalPosInfo(pos);
        return true;
    }
    if (hover.overEndSpacer) {
        qCDebug(lcSimpleTimelineDnd) << "Over endSpacer, allow drop";
        // The last slot before the spacer, minus the placeholder and a dragged tile, which
        // setDropTargetIndex takes out before inserting. Example: [A, B, P, spacer] gives 3 - 1 =
        // 2, so the placeholder ends up after B.
        int index = layout->count() - 1;
        if (isInLayout(dropTarget))
            --index;
        if (isInLayout(draggedTile))
            --index;
        const QPoint pos = hover.pos;
        setDropTargetIndex(qMax(0, index));
        updateGlobalPosInfo(pos);
        return true;
    }
    // Over nothing known the drag is refused and the placeholder stays where it is.
    qCWarning(lcSimpleTimelineDnd) << "!!!";
    return false;
}

void SimpleTimelineTrackWidget::Private::insertAt(int index, QWidget *widget)
{
    layout->insertWidget(index, widget);
}

// A tile inserted into a shown row is shown on the next turn of the event loop, and each
// showing lays the whole row out again: a burst of n insertions would cost n passes over the
// row. The layout is held until that turn instead, the tiles are shown together, and the row is
// laid out once.
void SimpleTimelineTrackWidget::Private::holdLayout(QWidget *widget)
{
    // Nothing is held while the row is hidden.
    if (!q->isVisible())
        return;
    shownLater.append(widget);
    // A hold that is already pending covers this widget as well; only the first insertion queues
    // the release.
    if (layoutHeld)
        return;
    layoutHeld = true;
    layout->setEnabled(false);
    // The queued call runs on the next turn of the event loop; any earlier hit test or placeholder
    // move releases the hold sooner.
    QMetaObject::invokeMethod(q, [this] { releaseLayout(); }, Qt::QueuedConnection);
}

void SimpleTimelineTrackWidget::Private::releaseLayout()
{
    // The flag makes every call after the first return at once.
    if (!layoutHeld)
        return;
    const QList<QPointer<QWidget>> widgets = shownLater;
    shownLater.clear();
    // Each widget shown lays out the layouts above it again, and what rides on a tile (its
    // transition button) is shown with it: those layouts wait until all are shown.
    QList<QLayout *> waiting;
    // Only the enabled layouts of visible ancestors up to the window are switched off, and only
    // those are switched back on later.
    for (QWidget *parent = q->parentWidget(); parent && parent->isVisible() && parent->layout();
         parent = parent->parentWidget()) {
        if (parent->layout()->isEnabled()) {
            parent->layout()->setEnabled(false);
            waiting << parent->layout();
        }
        if (parent->isWindow())
            break;
    }
    // As the layout would: a tile hidden on purpose meanwhile stays hidden. The tiles are shown
    // out of sight, far left of the row, and marked for painting only where the layout then puts
    // them in view: shown at their first place, all of them would be marked, and the painting
    // walks every marked widget past all its siblings. (Switching the updates off and on around
    // the showing marks every widget of the storyboard the same way.)
    for (const QPointer<QWidget> &widget : widgets) {
        if (widget && widget->parentWidget() == q &&
            !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
            // Example: a 168-pixel tile is first shown at x = -4264.
            widget->move(-widget->width() - kOutOfSightDistance, 0);
            widget->setVisible(true);
        }
    }
    for (QLayout *above : qAsConst(waiting))
        above->setEnabled(true);
    layoutHeld = false;
    // The row's own layout comes back last, after the ancestors, and is invalidated so it lays out
    // again with the new tiles.
    layout->setEnabled(true);
    layout->invalidate();
    // As a showing tile would: the layouts above take the row's new size first, so that the
    // row is laid out once at its final width and no tile is painted squeezed into view.
    q->updateGeometry();
    for (QWidget *parent = q->parentWidget(); parent && parent->isVisible() && parent->layout();
         parent = parent->parentWidget()) {
        parent->layout()->activate();
        if (parent->isWindow())
            break;
    }
    // The row is laid out last, at the width its ancestors have just given it.
    layout->activate();
}

void SimpleTimelineTrackWidget::Private::takeOut(QWidget *widget)
{
    layout->removeWidget(widget);
}

void SimpleTimelineTrackWidget::Private::setDropTargetIndex(int index)
{
    // Released first, so indexOf and the insertion see the row's current order.
    releaseLayout();
    const int current = layout->indexOf(dropTarget);
    if (index < 0) {
        // The placeholder leaves first: the dragged tile's start index counts without it.
        if (current >= 0) {
            qCDebug(lcSimpleTimelineDnd)
                << " - remove drop target from layout, curr index:" << current;
            takeOut(dropTarget);
        }
        // A null size means the tile drag never reached the point of taking the tile out.
        if (dragState == TileDrag && draggedTile && !draggedTileSize.isNull()) {
            qCDebug(lcSimpleTimelineDnd)
                << " - insert dragged clip back into layout at initial pos:" << draggedTileIndex;
            if (!isInLayout(draggedTile) && draggedTileIndex >= 0)
                insertAt(draggedTileIndex, draggedTile);
            // Gives back the width the tile had before it was shrunk to zero.
            draggedTile->setFixedWidth(draggedTileSize.width());
        }
        if (!dropTarget->isHidden()) {
            qCDebug(lcSimpleTimelineDnd) << " - hide drop target";
            dropTarget->hide();
            emit q->dropTargetVisibilityChanged(false);
        }
        ensureEndSpacerIsInTheEnd();
        return;
    }
    if (current >= 0) {
        qCDebug(lcSimpleTimelineDnd) << " - currDropIndex:" << current << ", newDropIndex:" << index
                                     << ", dropIsVisible:" << !dropTarget->isHidden()
                                     << " - remove drop target from" << current;
        takeOut(dropTarget);
    }
    if (dragState == TileDrag && draggedTile) {
        // Width zero marks a tile already taken out: it stays a child of the row but leaves the
        // layout with zero width.
        if (draggedTile->width() != 0) {
            qCDebug(lcSimpleTimelineDnd)
                << " - remove dragged clip from" << layout->indexOf(draggedTile);
            takeOut(draggedTile);
            draggedTile->setFixedWidth(0);
        }
        // The placeholder takes the dragged tile's width, capped at three base widths: a 600-pixel
        // tile with a base of 168 gives 504.
        dropTarget->setFixedWidth(qMin(draggedTileSize.width(), 3 * dropTargetBaseWidth));
    } else if (dragState == LibraryDrag) {
        dropTarget->setFixedWidth(dropTargetBaseWidth);
    }
    // Never past the end spacer, whatever left the layout above.
    index = qMin(index, layout->indexOf(endSpacer));
    qCDebug(lcSimpleTimelineDnd) << " - insert drop target at" << index;
    insertAt(index, dropTarget);
    ensureEndSpacerIsInTheEnd();
    if (dropTarget->isHidden()) {
        qCDebug(lcSimpleTimelineDnd) << " - show drop target";
        dropTarget->show();
        emit q->dropTargetVisibilityChanged(true);
    }
    // The geometry that goes out, and the next hit test, are the ones of the new order.
    layout->activate();
    // Sent after the activation, so it carries the placeholder's new place.
    emit q->dropTargetGeometryChanged(dropTarget->geometry());
}

void SimpleTimelineTrackWidget::Private::ensureEndSpacerIsInTheEnd()
{
    const int count = layout->count();
    // Hit tests, insertion bounds and the self-check all rely on the spacer being the last item.
    if (count > 0 && layout->itemAt(count - 1) == endSpacer)
        return;
    qCWarning(lcSimpleTimelineDnd) << "End spacer is not in the end! Move them";
    layout->removeItem(endSpacer);
    layout->addItem(endSpacer);
}

void SimpleTimelineTrackWidget::Private::resetDrag()
{
    // The placeholder goes out first, while dragState still says TileDrag, so setDropTargetIndex
    // puts the dragged tile back.
    setDropTargetIndex(-1);
    if (dragState == TileDrag) {
        if (DndVisualizer *visualizer = dndVisualizer())
            visualizer->resetDragParams();
        // Stops a later focus loss of the old tile from cancelling a new drag.
        QObject::disconnect(focusLostConnection);
        draggedTile = nullptr;
        draggedTileSize = QSize();
    }
    pressPos = kNoPress;
    dragStarted = false;
    dragState = NoDrag;
    lastMoveAnswer = -1;
    // Gives back a grab opened by beginDragTracking.
    if (QWidget::mouseGrabber() == q)
        q->releaseMouse();
}

void SimpleTimelineTrackWidget::Private::report(const QString &metric, const QString &text)
{
    qCWarning(lcSimpleTimeline).noquote() << q << text;
    // Each report also records the metric name through setMetricValue.
    setMetricValue(QStringLiteral("err8"), metric);
}

QList<AbstractClipWidget *> SimpleTimelineTrackWidget::Private::enabledTiles() const
{
    QList<AbstractClipWidget *> tiles;
    for (int i = 0; i < layout->count(); ++i) {
        // The placeholder and the spacer cast to null and are skipped; the list follows the layout
        // order.
        auto *tile = qobject_cast<AbstractClipWidget *>(layout->itemAt(i)->widget());
        if (tile && tile->isEnabled())
            tiles.append(tile);
    }
    return tiles;
}

// ---- row --------------------------------------------------------------------------------------

SimpleTimelineTrackWidget::SimpleTimelineTrackWidget(int kind, QAbstractScrollArea *scrollArea,
                                                     QWidget *parent)
    : QWidget(parent), d(new Private(this))
{
    d->kind = kind;
    d->scrollArea = scrollArea;
    d->layout = new QHBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    // The spacer takes all free width, which keeps the tiles packed at the left.
    d->endSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Fixed);
    d->layout->addItem(d->endSpacer);
    // The placeholder is a child of the row but joins the layout only during a drag.
    d->dropTarget = new DropTargetWidget(this);
    d->dropTarget->hide();
    d->selfCheckTimer.setSingleShot(true);
    d->selfCheckTimer.setInterval(kSelfCheckDelayMs);
    connect(&d->selfCheckTimer, &QTimer::timeout, this, [this] { startSelfCheck(); });
    setAcceptDrops(true);
    // A graphic row grows in height with its parent; an audio row keeps a fixed height.
    setSizePolicy(QSizePolicy::MinimumExpanding,
                  kind == GraphicRow ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    applyStyle();
}

SimpleTimelineTrackWidget::~SimpleTimelineTrackWidget()
{
    QObject::disconnect(d->focusLostConnection);
}

int SimpleTimelineTrackWidget::kind() const
{
    return d->kind;
}

void SimpleTimelineTrackWidget::applyStyle()
{
    const VorStyle *style = VorStyle::instance();
    // Without a style the defaults given at construction stay.
    if (!style)
        return;
    d->layout->setSpacing(style->metric(kSpacingMetric));
    QPen pen(QColor(0x525252), 2);
    pen.setDashPattern({2, 2});
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    d->dropTarget->pen = pen;
    d->dropTarget->brush = QBrush(QColor(0x232323));
    if (d->kind == GraphicRow) {
        d->dropTarget->margins = QMargins(20, 20, 20, 20);
        d->dropTargetBaseWidth = style->size(kGraphicTileSize).width();
    } else {
        d->dropTarget->margins = QMargins(4, 2, 4, 2);
        d->dropTargetBaseWidth = style->size(kAudioTileSize).width();
    }
    d->dropTarget->update();
}

void SimpleTimelineTrackWidget::clear()
{
    // Ending the drag also takes the placeholder out and puts a dragged tile back, so the loop
    // below removes only tiles.
    d->dropPending = false;
    d->resetDrag();
    d->ensureEndSpacerIsInTheEnd();
    // Deleting a layout item does not delete its widget: the tiles stay children of the row, and
    // only the spacer stays in the layout.
    while (d->layout->count() > 1)
        delete d->layout->takeAt(0);
    d->restartSelfCheck();
}

void SimpleTimelineTrackWidget::onDocClipAdded(int index, SimpleTimelineClipWidget *clipWidget)
{
    qCDebug(lcSimpleTimelineDnd) << "Insert clip into layout:" << clipWidget
                                 << ", DropTarget visibility:" << !d->dropTarget->isHidden()
                                 << ", DropTarget index:" << d->layout->indexOf(d->dropTarget);
    // Any addition while a drop is pending ends that drop, and the placeholder leaves before the
    // tile goes in.
    if (d->dropPending) {
        d->dropPending = false;
        d->resetDrag();
    }
    if (!clipWidget)
        return;
    // Past the end (or negative) appends, before the end spacer.
    const int last = d->layout->indexOf(d->endSpacer);
    // Example: with three tiles the spacer is at 3, so index 5 or -1 inserts at 3.
    d->insertAt(index < 0 || index > last ? last : index, clipWidget);
    // The new tile is shown together with the rest of a burst.
    d->holdLayout(clipWidget);
    d->ensureEndSpacerIsInTheEnd();
    updateGeometry();
    d->restartSelfCheck();
}

void SimpleTimelineTrackWidget::removeClipWidget(SimpleTimelineClipWidget *clipWidget)
{
    // The dragged tile is let go first, because ending the drag later would put it back into the
    // layout.
    if (clipWidget && clipWidget == d->draggedTile)
        d->resetDrag();
    d->takeOut(clipWidget);
    d->ensureEndSpacerIsInTheEnd();
    d->restartSelfCheck();
}

void SimpleTimelineTrackWidget::onDocClipMoved(SimpleTimelineClipWidget *clipWidget)
{
    const int current = clipWidget ? d->layout->indexOf(clipWidget) : -1;
    if (current < 0) {
        qWarning() << "DocClipMoved request for clip not from current track";
        return;
    }
    // The tile goes right after the last other tile that starts earlier (the place is counted
    // without the tile). This keeps the order right while one edit moves several clips one
    // after the other: a clip still at its old start (a tile the row already put at its new
    // place) ties with the moved one and does not count as earlier.
    const Time position = clipWidget->position();
    // Example: tiles at 0s, 4s and one moved from 8s to 2s. Only the 0s tile is earlier, at place
    // 1, so the moved tile goes to 1, between them. The placeholder and the spacer also count as
    // places.
    int target = 0;
    int place = 0;
    for (int i = 0; i < d->layout->count(); ++i) {
        QWidget *widget = d->layout->itemAt(i)->widget();
        if (widget == clipWidget)
            continue;
        ++place;
        auto *other = qobject_cast<SimpleTimelineClipWidget *>(widget);
        if (other && other->position() < position)
            target = place;
    }
    if (target == current) {
        qCDebug(lcSimpleTimelineDnd) << "Rearrange:" << clipWidget << "is already at" << current;
    } else {
        qCDebug(lcSimpleTimelineDnd)
            << "Rearrange: move" << clipWidget << "from" << current << "to" << target;
        d->takeOut(clipWidget);
        d->insertAt(target, clipWidget);
        d->ensureEndSpacerIsInTheEnd();
    }
    d->restartSelfCheck();
}

bool SimpleTimelineTrackWidget::isDropTargetVisible() const
{
    return !d->dropTarget->isHidden();
}

int SimpleTimelineTrackWidget::indexOf(QWidget *widget) const
{
    return widget ? d->layout->indexOf(widget) : -1;
}

void SimpleTimelineTrackWidget::finishDrop()
{
    // Without a pending drop nothing changes, so an extra call is harmless.
    if (!d->dropPending)
        return;
    d->dropPending = false;
    d->resetDrag();
}

void SimpleTimelineTrackWidget::setDragEnabled(bool enabled)
{
    d->dragEnabled = enabled;
    // Switches off both tile moves and library drops.
    setAcceptDrops(enabled);
}

bool SimpleTimelineTrackWidget::isDragEnabled() const
{
    return d->dragEnabled;
}

void SimpleTimelineTrackWidget::beginDragTracking(const QPoint &globalPos)
{
    // Another widget holding the mouse runs its own gesture (a handle drag, a popup).
    if (!d->dragEnabled || QWidget::mouseGrabber())
        return;
    // The grab sends every following move and release to this row, and mouseMoveEvent and
    // mouseReleaseEvent check for it.
    grabMouse();
    d->pressPos = globalPos;
    d->dragStarted = false;
    d->draggedTileSize = QSize();
    d->draggedTileIndex = -1;
    // The check waits during the gesture; the next change to the layout starts it again.
    d->selfCheckTimer.stop();
}

void SimpleTimelineTrackWidget::cancelDrag()
{
    d->resetDrag();
}

bool SimpleTimelineTrackWidget::isSelfCheckPending() const
{
    return d->selfCheckTimer.isActive();
}

bool SimpleTimelineTrackWidget::startSelfCheck()
{
    // The spacer is made last, so the loop over count - 1 items leaves it out.
    d->ensureEndSpacerIsInTheEnd();
    const int count = d->layout->count();
    bool clean = true;
    bool hasPrevious = false;
    Time previousStart;
    Time previousEnd;
    // Only the order of tiles and their gaps are checked; overlapping neighbours pass.
    for (int i = 0; i < count - 1; ++i) {
        QLayoutItem *item = d->layout->itemAt(i);
        if (!item) {
            d->report(QStringLiteral("layout has null item"),
                      QStringLiteral("layout has null item"));
            clean = false;
            continue;
        }
        QWidget *widget = item->widget();
        // The placeholder is skipped and does not count as a predecessor.
        if (widget && widget == d->dropTarget)
            continue;
        if (item->spacerItem()) {
            d->report(QStringLiteral("layout has unwanted spacer item"),
                      QStringLiteral("unwanted spacer at index: %1 count: %2").arg(i).arg(count));
            clean = false;
            continue;
        }
        if (auto *tile = qobject_cast<SimpleTimelineClipWidget *>(widget)) {
            const Time start = tile->position();
            const Time duration = tile->duration();
            if (start < Time() || duration < Time()) {
                QString name;
                QDebug(&name) << tile;
                d->report(QStringLiteral("clip with invalid timings"),
                          QStringLiteral("has clip with invalid timings: ") + name);
                clean = false;
                continue;
            }
            // The first tile has no predecessor, also when the placeholder stands before it.
            if (hasPrevious && start <= previousStart) {
                d->report(QStringLiteral("invalid clipWidgets order"),
                          QStringLiteral("has invalid clipWidgets order"));
                // A wrong order or a gap ends the check at once; the other problems are all
                // reported and the loop goes on.
                return false;
            }
            // Example: a tile at 0s lasting 5s followed by one at 6s leaves a gap.
            if (hasPrevious && start > previousEnd) {
                d->report(QStringLiteral("spacing between clipWidgets"),
                          QStringLiteral("spacing between clipWidgets"));
                return false;
            }
            hasPrevious = true;
            previousStart = start;
            previousEnd = start + duration;
            continue;
        }
        QString name;
        QDebug(&name) << widget;
        d->report(QStringLiteral("layout has unwanted widget"),
                  QStringLiteral("layout has unwanted item at index: %1 count: %2 widget: %3")
                      .arg(i)
                      .arg(count)
                      .arg(name.trimmed()));
        clean = false;
    }
    return clean;
}

// ---- events -----------------------------------------------------------------------------------

void SimpleTimelineTrackWidget::dragEnterEvent(QDragEnterEvent *event)
{
    bool allowed = false;
    if (d->dragEnabled && MimeData::hasFormat(event->mimeData(), MimeData::LibraryItemList)) {
        bool hasGraphic = false;
        bool hasAudio = false;
        for (const LibraryItemRef &item : MimeData::decodeLibraryItems(event->mimeData())) {
            hasGraphic |= Enums::isVisualClipType(Enums::ClipType(item.type));
            hasAudio |= item.type == kAudioItemType;
        }
        // A list with any visual item fits only the graphic row, and only when it holds no audio;
        // otherwise the audio row takes it if some item is audio. A photo together with a song is
        // refused by both rows.
        allowed = hasGraphic ? d->kind == GraphicRow && !hasAudio : d->kind == AudioRow && hasAudio;
    }
    if (!allowed) {
        qCDebug(lcSimpleTimelineDnd) << "Enter: Reject drop";
        event->ignore();
        return;
    }
    qCDebug(lcSimpleTimelineDnd) << "Enter: Allow drop";
    // The self-check would read a layout that holds the placeholder, so it waits.
    d->selfCheckTimer.stop();
    d->dragState = LibraryDrag;
    d->lastMoveAnswer = -1;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void SimpleTimelineTrackWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Only a drag that this row accepted on entering is followed.
    if (d->dragState != LibraryDrag) {
        event->ignore();
        return;
    }
    d->updateGlobalPosInfo(event->pos());
    const bool allowed = d->onDragMove();
    // Only a change in the answer is logged, not every move.
    if (int(allowed) != d->lastMoveAnswer)
        qCDebug(lcSimpleTimelineDnd) << (allowed ? "Move: Allow drop" : "Move: Reject drop");
    d->lastMoveAnswer = int(allowed);
    if (allowed) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SimpleTimelineTrackWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    // A tile drag runs through the mouse grab, so a Qt drag leaving the row does not end it.
    if (d->dragState != LibraryDrag)
        return;
    qCDebug(lcSimpleTimelineDnd) << "Leave";
    d->resetDrag();
}

void SimpleTimelineTrackWidget::dropEvent(QDropEvent *event)
{
    // The placeholder's layout index is the insertion index; without a placeholder the drop is
    // refused.
    const int index = d->layout->indexOf(d->dropTarget);
    qCDebug(lcSimpleTimelineDnd) << "Current drop target index:" << index;
    if (index < 0) {
        d->resetDrag();
        event->ignore();
        return;
    }
    // The placeholder stays until onDocClipAdded or finishDrop ends the drop.
    d->dropPending = true;
    event->acceptProposedAction();
    qCDebug(lcSimpleTimelineDnd) << "Notify placeOnTimeline()";
    emit placeOnTimelineRequested(event->mimeData(), index);
}

void SimpleTimelineTrackWidget::keyPressEvent(QKeyEvent *event)
{
    // Ignored by default, so keys this row doesn't use go on to its parent.
    event->ignore();
    // With any modifier other than the keypad one the row does nothing.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return;
    // During a tile drag only Cancel is handled; it puts the tile back.
    if (d->dragState == TileDrag && d->draggedTile) {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            d->resetDrag();
        }
        return;
    }
    const QList<AbstractClipWidget *> tiles = d->enabledTiles();
    int current = -1;
    // The first checked enabled tile is the current one.
    for (int i = 0; i < tiles.size() && current < 0; ++i) {
        if (tiles.at(i)->isChecked())
            current = i;
    }
    int chosen = -1;
    switch (event->key()) {
    case Qt::Key_Home:
        chosen = tiles.isEmpty() ? -1 : 0;
        break;
    case Qt::Key_End:
        // On an empty row this gives -1, and nothing happens.
        chosen = tiles.size() - 1;
        break;
    case Qt::Key_Left:
        chosen = current > 0 ? current - 1 : -1;
        break;
    case Qt::Key_Right:
        // With no tile checked, current is -1, so Right picks the first tile.
        chosen = current + 1 < tiles.size() ? current + 1 : -1;
        break;
    default:
        if (event->matches(QKeySequence::Delete) && current >= 0) {
            event->accept();
            // Delete acts as if the current tile's close button had been clicked.
            emit tiles.at(current)->closeClicked();
        }
        return;
    }
    if (chosen < 0)
        return;
    AbstractClipWidget *tile = tiles.at(chosen);
    tile->setChecked(true);
    // Checking the tile and emitting its clicked signal behaves like a click on it.
    emit tile->clicked();
    event->accept();
}

void SimpleTimelineTrackWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Only a gesture that this row opened and still holds the grab for is followed.
    if (d->pressPos == kNoPress || QWidget::mouseGrabber() != this) {
        event->ignore();
        return;
    }
    if (d->dragState == NoDrag) {
        // childAt needs the tiles' real geometry, so a held layout is released first.
        d->releaseLayout();
        // The tile is found under the press point, not under the current pointer.
        SimpleTimelineClipWidget *tile = tileOf(childAt(mapFromGlobal(d->pressPos)), this);
        // Only the row's own tiles move; a child tile outside the layout is not one of them.
        if (!tile || !d->isInLayout(tile))
            return;
        // A loop tile or a disabled tile can't be moved, and the gesture ends.
        if (tile->isLoop() || !tile->isEnabled()) {
            d->resetDrag();
            return;
        }
        d->dragState = TileDrag;
        d->draggedTile = tile;
        d->draggedTileSize = tile->size();
        d->draggedTileIndex = d->layout->indexOf(tile);
        // Losing focus cancels the drag.
        d->focusLostConnection = connect(tile, &AbstractClipWidget::focusLost, this, [this] {
            qCDebug(lcSimpleTimelineDnd) << "Dragged clip focus lost, reset current drag";
            d->resetDrag();
        });
        event->accept();
    }
    // The tile may have gone during the gesture.
    if (!d->draggedTile)
        return;
    d->updateGlobalPosInfo(event->pos());
    if (d->dragStarted) {
        d->onDragMove();
    } else if ((event->globalPos() - d->pressPos).manhattanLength() >=
               QApplication::startDragDistance()) {
        d->dragStarted = true;
        SimpleTimelineClipWidget *tile = d->draggedTile;
        if (DndVisualizer *visualizer = dndVisualizer()) {
            DragParams params;
            params.dragType = DndVisualizer::DragFromTimeline;
            params.hasGraphic = tile->isGraphicTile();
            params.hasAudio = tile->isAudioTile();
            params.pixmap = VorPainting::grabWidget(tile);
            // The hot spot keeps the grabbed image under the pointer where the press was.
            params.hotSpot = tile->mapFromGlobal(d->pressPos);
            visualizer->setDragParams(params);
        }
        d->onDragMove();
    }
    event->accept();
}

void SimpleTimelineTrackWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release that is not the left button, or without the row's grab, goes to the base class.
    if (event->button() != Qt::LeftButton || QWidget::mouseGrabber() != this) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    releaseMouse();
    d->pressPos = kNoPress;
    if (d->dragState != TileDrag || !d->draggedTile) {
        d->resetDrag();
        return;
    }
    QWidget *parent = parentWidget();
    // Updates stay off around the reordering, so the intermediate layout is never painted.
    if (parent)
        parent->setUpdatesEnabled(false);
    const QPointer<SimpleTimelineClipWidget> tile = d->draggedTile;
    const int oldIndex = d->draggedTileIndex;
    // Counted without the dragged tile, which is out of the layout while the placeholder shows.
    const int newIndex = d->layout->indexOf(d->dropTarget);
    // resetDrag puts the tile back at oldIndex and takes the placeholder out, which is why both
    // indices are read before it.
    d->resetDrag();
    event->accept();
    // Example: A dragged out of [A, B, C] onto the placeholder in [B, C, P] gives oldIndex 0 and
    // newIndex 2; A goes back first and is then moved to 2, giving [B, C, A].
    if (tile && oldIndex != -1 && newIndex != -1 && oldIndex != newIndex) {
        d->takeOut(tile);
        d->insertAt(newIndex, tile);
        d->ensureEndSpacerIsInTheEnd();
        emit clipMoveRequested(tile, oldIndex, newIndex);
    }
    if (parent)
        parent->setUpdatesEnabled(true);
}

void SimpleTimelineTrackWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click ends any drag or tracking first, so its press never turns into a tile move.
    d->resetDrag();
    QWidget::mouseDoubleClickEvent(event);
}
