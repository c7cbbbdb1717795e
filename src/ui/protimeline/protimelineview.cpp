/*
 * Implements the timeline's graphics view, which turns mouse, keyboard, wheel and drag-and-drop
 * input into zooming, cursor scrubbing, panning, clip trimming, fading and moving, and
 * library-item drops on the scene it shows. A press picks a DragState from what lies under the
 * pointer. Later moves dispatch on that state, and the release writes moved clips to the document
 * through the scene before finishDrag clears the cursor, snap line and highlights. Zoom is an
 * integer from 0 to 100, mapped logarithmically between a minimum scale derived from the available
 * width and MaximumScale; a zoom asked for before any width exists waits until the first resize. A
 * repeating timer scrolls near the edges and replays the current drag at the pointer after each
 * step, so the dragged content follows. Arrow keys either nudge the selection, written on key
 * release, or step the cursor as a keyboard scrub.
 */
#include "ui/protimeline/protimelineview.h"

#include "document/document.h"
#include "document/mimedata.h"
#include "shared/cursorcache.h"
#include "ui/protimeline/protimelineclipitem.h"
#include "ui/protimeline/protimelinedroptarget.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelineruler.h"
#include "ui/protimeline/protimelinescene.h"
#include "ui/protimeline/protimelineslider.h"
#include "ui/protimeline/protimelinetrackitem.h"
#include "ui/widgets/abstracttimelinewidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDebug>
#include <QDragEnterEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <utility>

namespace {

// Manhattan distance in viewport pixels that a clip-move press may travel and still count as a
// click; below it mouseMoveEvent drops the move entirely.
constexpr int ClickDistance = 5;
// Pixel band inside the viewport edges where a drag starts auto-scrolling; also the inset used to
// decide whether a nudged selection is leaving the view.
constexpr int EdgeMargin = 25;
// Minimum on-screen length a trim leaves, divided by the scale into scene units: 15 pixels at
// scale 2 is 7.5 units.
constexpr double TrimMarginPixels = 15.0;
// Drop-target width in pixels; dragEnterEvent divides it by the scale so the outline keeps the
// same on-screen size at any zoom.
constexpr double DropTargetPixels = 100.0;
// Pixels by which the drop target starts left of the pointer, converted to scene units at the
// current scale.
constexpr double DropGrabPixels = 10.0;
// Cap on auto-scroll speed; autoScrollStep multiplies the speed by 5, so a tick scrolls at most 50
// pixels.
constexpr double MaxAutoScrollSpeed = 10.0;
// Zoom runs from 0 to ZoomSteps: 0 is minimumScale and ZoomSteps is MaximumScale.
constexpr int ZoomSteps = 100;
// One wheel notch in angle-delta units, which moves the zoom by one step.
constexpr int WheelNotch = 120;

// These range tests rely on the declared order of DragState, so any state placed between the
// bounds joins the range.
bool isClipDrag(ProTimelineView::DragState state)
{
    return state >= ProTimelineView::ClipTrimLeft && state <= ProTimelineView::ClipMoveAllRest;
}

bool isMoveDrag(ProTimelineView::DragState state)
{
    return state >= ProTimelineView::ClipMove && state <= ProTimelineView::ClipMoveAllRest;
}

bool isTrimDrag(ProTimelineView::DragState state)
{
    return state == ProTimelineView::ClipTrimLeft || state == ProTimelineView::ClipTrimRight;
}

// The states whose drag follows the pointer again after an auto-scroll step.
bool replaysMouseMove(ProTimelineView::DragState state)
{
    return state == ProTimelineView::CursorMove || isTrimDrag(state) || isMoveDrag(state);
}

// The zoom of a scale on the logarithmic range from the minimum scale to the maximum.
int zoomOfScale(double scale, double minimumScale)
{
    // Example: a scale equal to the minimum gives 0, one equal to MaximumScale gives 100, and the
    // geometric mean of the two gives 50; the +0.5 rounds to nearest before the int truncation.
    const double lnMinimum = std::log(minimumScale);
    const double range = std::log(ProTimelineView::MaximumScale) - lnMinimum;
    // A minimum at or above the maximum leaves no range, so the view counts as fully zoomed in;
    // the negated test also catches a NaN range.
    if (!(range > 0.0))
        return ZoomSteps;
    const double zoom = (std::log(scale) - lnMinimum) / (range / ZoomSteps) + 0.5;
    return qBound(0, int(zoom), ZoomSteps);
}

// Collects only the clip items of the scene's selection, skipping other selected items; the list
// is typed as abstract items to match the scene's move methods that take it.
QList<ProTimelineAbstractItem *> selectedClipItems(const QGraphicsScene *scene)
{
    QList<ProTimelineAbstractItem *> items;
    for (QGraphicsItem *item : scene->selectedItems())
        if (auto *clip = dynamic_cast<ProTimelineClipItem *>(item))
            items.append(clip);
    return items;
}

} // namespace

// State behind d: the gesture in progress, the zoom bookkeeping and the auto-scroll parameters
// shared by the handlers and the timer.
struct ProTimelineView::Private
{
    explicit Private(ProTimelineView *q, QWidget *page) : q(q), page(page) {}

    // The view's transform is only a horizontal scale, so m11 is pixels per scene unit; applyScale
    // keeps the vertical factor at 1.
    double scale() const { return q->transform().m11(); }
    void applyScale(double scale) { q->setTransform(QTransform::fromScale(scale, 1.0)); }
    double contentLength() const
    {
        // Without a scene the minimum content length is used, so the minimum scale stays finite.
        return scene ? scene->contentLength() : ProTimelineScene::MinimumContentLength;
    }
    // False while the view has no width to share out yet.
    bool computeMinimumScale();
    int viewportXOfScene(double x) const { return q->mapFromScene(QPointF(x, 0)).x(); }
    QPoint pointerInViewport() const { return q->viewport()->mapFromGlobal(QCursor::pos()); }
    QRect viewportRectOfSelection() const;

    ProTimelineClipItem *clipItemAt(const QPoint &pos) const;
    AbstractTimelineWidget *timelinePage() const
    {
        return qobject_cast<AbstractTimelineWidget *>(page.data());
    }
    void beginScrubbing(double x);
    void endScrubbing();

    void setDragCursor(DragState state);
    void finishDrag();
    // The drag ends without writing anything: the dragged clips go back to the document's
    // places.
    void cancelClipDrag();
    void replayDrag();
    void moveTrimOrFade(const QPoint &pos, const QPoint &clamped);
    void moveClips(const QPoint &pos, const QPoint &clamped);
    void zoomOnRuler(const QPoint &pos);
    void commitPressedDrag();
    // Writes the given clips' items to the document as one undo step.
    void commitClips(const QStringList &clipUuids);
    // Nudged clips are written when the arrow key is let go (a held key is one step), or when
    // anything else happens to the view first.
    void commitNudge();
    void moveDropTarget(QDragMoveEvent *event);
    void nudgeSelection(double step);
    void stepCursor(double step, bool autoRepeat, int key);

    ProTimelineView *q;
    int autoScrollDirection = NoScroll;
    QPointer<QWidget> page;
    QPointer<ProTimelineScene> scene;
    // Viewport width less a visible vertical scroll bar; -1 until the first resize, which
    // computeMinimumScale treats as no width.
    int availableWidth = -1;
    // Last zoom step published through zoomChanged; -1 before the first.
    int zoom = -1;
    // A zoom asked for before the view had a width, applied at the first resize.
    int pendingZoom = -1;
    double minimumScale = -1.0;
    // Guarded pointer, so a clip item deleted mid-gesture reads as null instead of dangling.
    QPointer<ProTimelineClipItem> pressedClip;
    // Viewport position of the pressed clip's origin at press time; with pressPos it gives the
    // grab offset that moveClips keeps.
    QPoint pressedClipPos;
    QPoint pressPos;
    // Scroll bar values at press: ViewPan pans from the horizontal one, and zoomOnRuler restores
    // the vertical one.
    QPoint scrollAtPress;
    double scaleAtPress = 0.0;
    // For CursorMove, the press's offset from the cursor line in viewport x; for RulerZoom, the
    // cursor's viewport x that the zoom pivots around.
    int anchorX = 0;
    // Set by the first move of any gesture; a release without it is treated as a click.
    bool moved = false;
    // keyScrubbing is true from the first arrow press that steps the cursor until both arrow keys
    // are released again.
    bool keyScrubbing = false;
    bool leftKeyHeld = false;
    bool rightKeyHeld = false;
    // Uuids of clips nudged by the arrow keys since the last commit, without duplicates.
    QStringList nudgedClips;
    DragState dragState = NoDrag;
    // Turned off while Alt is held during a drag; finishDrag turns it back on.
    bool snapToItems = true;
    QTimer autoScrollTimer;
    // Speed times 5 is the pixel step per tick, see autoScrollStep.
    double autoScrollSpeed = 1.0;
    // Drop auto-scroll stays off until the pointer has once been inside the inner area, so a drag
    // entering across an edge does not scroll at once.
    bool dropAutoScrollArmed = false;
    // The scrolled area less its margins, shifted with each scroll step; the timer stops once it
    // contains autoScrollPoint.
    QRect autoScrollRect;
    QPoint autoScrollPoint;
    // The clips a move drag started with, for a cancel to put back.
    QStringList draggedClipUuids;
};

// Fits the content into half the available width: 1000 pixels over 2000 units gives a minimum
// scale of 0.25.
bool ProTimelineView::Private::computeMinimumScale()
{
    if (availableWidth <= 0)
        return false;
    minimumScale = availableWidth / contentLength() * 0.5;
    return true;
}

// Union of the selected items' scene bounds mapped to viewport pixels; an empty selection gives an
// empty rectangle.
QRect ProTimelineView::Private::viewportRectOfSelection() const
{
    QRectF bounds;
    for (QGraphicsItem *item : scene->selectedItems())
        bounds |= item->sceneBoundingRect();
    return q->mapFromScene(bounds).boundingRect();
}

// items() lists the top-most item first, so a cursor or ruler lying above a clip hides the clip
// instead of letting the press reach it.
ProTimelineClipItem *ProTimelineView::Private::clipItemAt(const QPoint &pos) const
{
    if (!scene)
        return nullptr;
    for (QGraphicsItem *item : q->items(pos)) {
        if (item == scene->cursorItem() || item == scene->ruler())
            return nullptr;
        if (auto *clip = dynamic_cast<ProTimelineClipItem *>(item))
            return clip;
    }
    return nullptr;
}

// The scrubbing signals take time, so the scene x is converted from frames first.
void ProTimelineView::Private::beginScrubbing(double x)
{
    if (AbstractTimelineWidget *timeline = timelinePage())
        emit timeline->beginScrubbing(ProTimelineFrames::framesToTime(x));
}

void ProTimelineView::Private::endScrubbing()
{
    if (AbstractTimelineWidget *timeline = timelinePage())
        emit timeline->endScrubbing(ProTimelineFrames::framesToTime(scene ? scene->cursorX() : 0));
}

// Cursor shape per drag state; NoDrag and any unlisted state get the arrow.
void ProTimelineView::Private::setDragCursor(DragState state)
{
    QCursor cursor(Qt::ArrowCursor);
    switch (state) {
    case CursorMove:
    case RulerZoom:
        cursor = QCursor(Qt::SizeHorCursor);
        break;
    case ViewPan:
        cursor = QCursor(Qt::SizeAllCursor);
        break;
    case ClipTrimLeft:
        cursor = CursorCache::cursor(CursorCache::CropLeft);
        break;
    case ClipTrimRight:
        cursor = CursorCache::cursor(CursorCache::CropRight);
        break;
    case ClipFadeIn:
        cursor = CursorCache::cursor(CursorCache::CornerLeft);
        break;
    case ClipFadeOut:
        cursor = CursorCache::cursor(CursorCache::CornerRight);
        break;
    case ClipCopy:
        cursor = QCursor(Qt::DragCopyCursor);
        break;
    case ClipMove:
    case ClipMoveTrackRest:
    case ClipMoveAllRest:
        cursor = CursorCache::cursor(CursorCache::ClosedHand);
        break;
    default:
        break;
    }
    q->viewport()->setCursor(cursor);
}

// Common end of every gesture: stops auto-scroll, restores the arrow and snapping, then clears the
// snap line and track highlights and lets the scene redo its selection handling.
void ProTimelineView::Private::finishDrag()
{
    q->stopAutoScroll();
    q->viewport()->setCursor(Qt::ArrowCursor);
    snapToItems = true;
    if (!scene)
        return;
    scene->hideSnapLine();
    scene->onSelectionChanged();
    scene->highlightTracksOfType(Enums::UndefinedTrack);
}

void ProTimelineView::Private::cancelClipDrag()
{
    if (scene) {
        QStringList uuids = draggedClipUuids;
        // The pressed clip can be missing from the list, as in a trim or a move cancelled before
        // its first move filled it, so it is added to be restored too.
        if (pressedClip && !uuids.contains(pressedClip->clipUuid()))
            uuids.prepend(pressedClip->clipUuid());
        for (const QString &uuid : qAsConst(uuids))
            scene->restoreClipItem(uuid);
        if (ProTimelineTrackItem *placeholder = scene->placeholderTrack())
            placeholder->hide();
    }
    draggedClipUuids.clear();
    // DragCanceled keeps the state away from NoDrag until the release, which then skips the commit
    // and resets the state.
    dragState = DragCanceled;
    finishDrag();
}

// Called after each auto-scroll step: synthesises a move at the present pointer so the gesture
// tracks the content that just scrolled under it.
void ProTimelineView::Private::replayDrag()
{
    const QPoint pos = pointerInViewport();
    if (replaysMouseMove(dragState)) {
        QMouseEvent move(QEvent::MouseMove, pos, q->viewport()->mapToGlobal(pos), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        q->mouseMoveEvent(&move);
    } else if (dragState == LibraryItemDrop) {
        // moveDropTarget reads only the position, so this synthetic drag event carries no mime
        // data.
        QDragMoveEvent move(pos, Qt::CopyAction, nullptr, Qt::LeftButton, Qt::NoModifier);
        q->dragMoveEvent(&move);
    }
}

void ProTimelineView::Private::moveTrimOrFade(const QPoint &pos, const QPoint &clamped)
{
    ProTimelineClipItem *clip = pressedClip;
    if (!clip)
        return;
    // Snap points are gathered once, at the gesture's first move.
    if (!moved)
        scene->updateSnapPoints(true);
    scene->hideSnapLine();
    const double s = scale();
    // Scene x from viewport x: the view is left-aligned and only scaled horizontally, so scroll
    // 300 plus pointer 100 at scale 2 gives 200.
    const double pointerX = (q->horizontalScrollBar()->value() + clamped.x()) / s;
    const double margin = TrimMarginPixels / s;
    double low = 0.0;
    double high = q->sceneRect().width();
    const bool media = clip->isMediaClip();
    switch (dragState) {
    case ClipTrimLeft:
        // A media clip's left edge may run onto its left neighbour up to one margin past that
        // clip's start; other clips stop at the neighbour's right edge.
        if (ProTimelineClipItem *neighbour = scene->neighbourClipItem(false, clip))
            low = media ? neighbour->x() + margin : neighbour->right();
        // An edge reaches out no further than the clip's media.
        low = qMax(low, clip->leftEdgeLimit());
        // The right edge less the margin keeps at least TrimMarginPixels of the clip on screen.
        high = clip->right() - margin;
        break;
    case ClipTrimRight:
        low = clip->x() + margin;
        if (ProTimelineClipItem *neighbour = scene->neighbourClipItem(true, clip))
            high = media ? neighbour->right() - margin : neighbour->x();
        high = qMin(high, clip->rightEdgeLimit());
        break;
    case ClipFadeIn:
        low = clip->x();
        // A fade-in reaches only to where the fade-out begins, so the two never cross.
        high = clip->right() - ProTimelineFrames::timeToFrames(clip->rightTransition().duration);
        break;
    default:
        // A fade-out handle ends no earlier than the fade-in's end.
        low = clip->x() + ProTimelineFrames::timeToFrames(clip->leftTransition().duration);
        high = clip->right();
        break;
    }
    // snap may move the value inside low to high and reports whether it caught a snap point, which
    // the snap line then marks.
    double value = qBound(low, pointerX, high);
    if (snapToItems && scene->snap(value, low, high))
        scene->showSnapLine(value);
    switch (dragState) {
    case ClipTrimLeft:
        clip->trimLeftTo(value);
        scene->updateClipTransitions(clip);
        break;
    case ClipTrimRight:
        clip->trimRightTo(value);
        scene->updateClipTransitions(clip);
        break;
    case ClipFadeIn:
        // The fade-in length is measured from the clip's left edge, the fade-out length back from
        // its right edge.
        clip->setLeftTransitionLength(value - low);
        break;
    default:
        clip->setRightTransitionLength(high - value);
        break;
    }
    // Held against a bound the drag has nowhere to go, so the view does not scroll for it.
    if (low < value && value < high)
        q->updateAutoScroll(q->viewport()->rect(), pos, Qt::Horizontal, EdgeMargin, 0, EdgeMargin,
                            0);
}

void ProTimelineView::Private::moveClips(const QPoint &pos, const QPoint &clamped)
{
    ProTimelineClipItem *clip = pressedClip;
    if (!clip)
        return;
    // The clips a Shift or Ctrl+Shift drag takes are selected before anything else, so that
    // such a drag needs no selection beforehand and its clips give no snap points of their own.
    if (!moved && dragState == ClipMoveTrackRest)
        scene->selectTrackFrom(clip);
    else if (!moved && dragState == ClipMoveAllRest)
        scene->selectAllFrom(clip);
    // An empty selection after the Shift step leaves nothing to move.
    if (scene->selectedItems().isEmpty())
        return;
    // First move only: snap points, track highlights for where the clips may go, and the list
    // cancelClipDrag puts back.
    if (!moved) {
        scene->updateSnapPoints(true);
        if (dragState == ClipMove)
            scene->onSelectionChanged();
        // One clip or one track highlights every track of the first clip's type; wider selections
        // highlight only the tracks already holding selected clips.
        switch (scene->selectionType()) {
        case ProTimelineScene::OneClip:
        case ProTimelineScene::OneTrack: {
            const QList<QGraphicsItem *> selected = scene->selectedItems();
            auto *first = selected.isEmpty()
                              ? nullptr
                              : dynamic_cast<ProTimelineClipItem *>(selected.first());
            if (first)
                scene->highlightTracksOfType(Enums::trackTypeForClipType(first->clipType()));
            break;
        }
        case ProTimelineScene::SameTrackType:
        case ProTimelineScene::MixedSelection:
            scene->highlightTracks(scene->selectedTrackUuids());
            break;
        default:
            scene->highlightTracksOfType(Enums::UndefinedTrack);
            break;
        }
        draggedClipUuids.clear();
        for (ProTimelineAbstractItem *item : selectedClipItems(scene))
            draggedClipUuids.append(static_cast<ProTimelineClipItem *>(item)->clipUuid());
    }
    // The ruler band is kept out: the pointer's y is held at RulerBand or below it, so dragging
    // over the ruler targets the first row.
    const QRect area = q->viewport()->rect().adjusted(0, RulerBand, 0, 0);
    const QPoint point(clamped.x(), qMax(clamped.y(), RulerBand));
    const double s = scale();
    // Pixel offset of the press into the pressed clip, subtracted so the clip keeps its place
    // under the pointer; pressing 40 pixels in at scale 2 keeps newX 20 units left of the
    // pointer's scene x.
    const double grab = pressPos.x() - pressedClipPos.x();
    double newX = (q->horizontalScrollBar()->value() + point.x()) / s - grab / s;

    const QList<ProTimelineAbstractItem *> items = selectedClipItems(scene);
    // No clip of the selection may go below frame 0.
    double low = 0.0;
    for (ProTimelineAbstractItem *item : items)
        if (item != clip)
            low = qMax(low, clip->x() - item->x());
    const double high = q->sceneRect().width();
    newX = qBound(low, newX, high);

    scene->hideSnapLine();
    // The clip's left edge is tried first; only if it catches nothing is the right edge snapped,
    // and the clip shifted by that edge's snap.
    if (snapToItems) {
        if (scene->snap(newX, low, high)) {
            scene->showSnapLine(newX);
        } else {
            double right = newX + clip->width();
            if (scene->snap(right, low, high)) {
                scene->showSnapLine(right);
                newX = right - clip->width();
            }
        }
    }
    const double dx = newX - clip->x();
    // The pressed clip alone decides whether partial overlap is allowed.
    const bool allowPartialOverlap = clip->isMediaClip();
    const ProTimelineScene::SelectionType type = scene->selectionType();
    // Selections within one clip or one track may change row by the pointer's scene y; wider
    // selections move in time only. The placeholder track shows only while it is the row under the
    // pointer.
    if (type == ProTimelineScene::OneClip || type == ProTimelineScene::OneTrack) {
        ProTimelineTrackItem *row = scene->moveItemsToTrackAt(
            q->verticalScrollBar()->value() + point.y(), items, allowPartialOverlap, dx);
        if (ProTimelineTrackItem *placeholder = scene->placeholderTrack())
            placeholder->setVisible(row && row == placeholder);
    } else if (!scene->moveItems(items, allowPartialOverlap, dx)) {
        scene->hideSnapLine();
    }
    q->updateAutoScroll(area, pos, Qt::Horizontal | Qt::Vertical, EdgeMargin, EdgeMargin,
                        EdgeMargin, EdgeMargin);
    q->viewport()->update();
}

void ProTimelineView::Private::zoomOnRuler(const QPoint &pos)
{
    // The scale follows the ratio of distances from the cursor's viewport x: anchor 200, press
    // 300, pointer 400 doubles it; a pointer at or left of the anchor gives no positive scale and
    // falls back to the minimum.
    const double denominator = pressPos.x() - anchorX;
    double s = denominator != 0.0 ? scaleAtPress * (pos.x() - anchorX) / denominator : 0.0;
    if (!(s > 0.0) || !std::isfinite(s))
        s = minimumScale;
    s = qBound(minimumScale, s, MaximumScale);
    applyScale(s);
    q->updateMinimumZoom();
    // Scrolls so the cursor stays at anchorX on screen, and puts the vertical scroll back to where
    // it was at the press.
    const int cursorNow = viewportXOfScene(scene->cursorX());
    q->horizontalScrollBar()->setValue(q->horizontalScrollBar()->value() + cursorNow - anchorX);
    q->verticalScrollBar()->setValue(scrollAtPress.y());
    q->viewport()->setCursor(Qt::SizeHorCursor);
}

void ProTimelineView::Private::commitPressedDrag()
{
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    // With fewer than two selected items only the pressed clip is written.
    if (selected.size() < 2) {
        commitClips({pressedClip->clipUuid()});
        return;
    }
    QStringList clips;
    for (QGraphicsItem *item : selected)
        if (auto *clip = dynamic_cast<ProTimelineClipItem *>(item))
            clips << clip->clipUuid();
    commitClips(clips);
}

void ProTimelineView::Private::commitClips(const QStringList &clipUuids)
{
    scene->commitClipGroup(clipUuids);
    scene->invalidateTracks();
}

void ProTimelineView::Private::commitNudge()
{
    // std::exchange empties the pending list as it takes it, so each nudge is written once.
    if (nudgedClips.isEmpty() || !scene)
        return;
    const QStringList clips = std::exchange(nudgedClips, {});
    commitClips(clips);
}

void ProTimelineView::Private::moveDropTarget(QDragMoveEvent *event)
{
    // The drop area is the viewport below the ruler band; the pointer is clamped into it before
    // mapping to the scene.
    const QRect area(0, RulerBand, q->viewport()->width(), q->viewport()->height() - RulerBand);
    const QPoint pos = event->pos();
    if (!dropAutoScrollArmed &&
        area.adjusted(EdgeMargin, EdgeMargin, -EdgeMargin, -EdgeMargin).contains(pos))
        dropAutoScrollArmed = true;
    const QPoint clamped(qBound(area.left(), pos.x(), area.right()),
                         qBound(area.top(), pos.y(), area.bottom()));
    const QPointF scenePos = q->mapToScene(clamped);
    // Ignored unless the scene takes the target's new place, so Qt shows a refusal where nothing
    // can land.
    event->ignore();
    if (dragState == LibraryItemDrop && scene) {
        const double s = scale();
        const double width = scene->dropTarget()->width();
        // The target's left edge sits DropGrabPixels left of the pointer, then snaps by its left
        // or else its right edge as in moveClips.
        double x = scenePos.x() - DropGrabPixels / s;
        scene->hideSnapLine();
        if (snapToItems) {
            if (scene->snap(x, -1, -1)) {
                scene->showSnapLine(x);
            } else {
                double right = x + width;
                if (scene->snap(right, -1, -1)) {
                    scene->showSnapLine(right);
                    x = right - width;
                }
            }
        }
        if (scene->moveDropTarget(QPointF(x, scenePos.y())))
            event->acceptProposedAction();
    }
    // Once armed, the unclamped pointer drives scrolling in both directions.
    if (dropAutoScrollArmed)
        q->updateAutoScroll(area, pos, Qt::Horizontal | Qt::Vertical, EdgeMargin, EdgeMargin,
                            EdgeMargin, EdgeMargin);
}

void ProTimelineView::Private::nudgeSelection(double step)
{
    const QList<ProTimelineAbstractItem *> items = selectedClipItems(scene);
    // Any media clip in the selection allows partial overlap for the whole nudge.
    bool allowPartialOverlap = false;
    for (ProTimelineAbstractItem *item : items)
        allowPartialOverlap |= static_cast<ProTimelineClipItem *>(item)->isMediaClip();
    // A refused move leaves the pending list and the scroll untouched.
    if (!scene->moveItems(items, allowPartialOverlap, step))
        return;
    for (ProTimelineAbstractItem *item : items) {
        const QString uuid = static_cast<ProTimelineClipItem *>(item)->clipUuid();
        if (!nudgedClips.contains(uuid))
            nudgedClips << uuid;
    }
    const QRect sel = viewportRectOfSelection();
    const QRect vp = q->viewport()->rect();
    // A selection is leaving when its right edge comes within two margins of the viewport's left
    // side, or its left edge within two margins of the right side; the point handed on lies past
    // the margin so updateAutoScroll picks that direction.
    const bool leavesLeft = sel.right() - EdgeMargin < vp.left() + EdgeMargin;
    const bool leavesRight = sel.left() + EdgeMargin > vp.right() - EdgeMargin;
    if (step < 0 && leavesLeft && !leavesRight)
        q->updateAutoScroll(vp, QPoint(sel.right() - EdgeMargin, 0), Qt::Horizontal, EdgeMargin, 0,
                            EdgeMargin, 0);
    else if (step > 0 && leavesRight && !leavesLeft)
        q->updateAutoScroll(vp, QPoint(sel.left() + EdgeMargin, 0), Qt::Horizontal, EdgeMargin, 0,
                            EdgeMargin, 0);
}

void ProTimelineView::Private::stepCursor(double step, bool autoRepeat, int key)
{
    // The step is one scene unit, or ten with Ctrl, negative for the left arrow.
    scene->setCursorX(scene->cursorX() + step);
    q->ensureVisible(scene->cursorItem(), 50, 0);
    // Auto-repeats only move the cursor; the held flags and the scrub start on the real press.
    if (autoRepeat)
        return;
    if (key == Qt::Key_Left)
        leftKeyHeld = true;
    else
        rightKeyHeld = true;
    if (!keyScrubbing) {
        keyScrubbing = true;
        // The cursor clamps the step into the scene, so the scrub starts where it stands.
        beginScrubbing(scene->cursorX());
    }
}

ProTimelineView::ProTimelineView(QWidget *page)
    : QGraphicsView(page), d(std::make_unique<Private>(this, page))
{
    setObjectName(QStringLiteral("ProTimelineView"));
    setProperty("font-size", QStringLiteral("extra-small"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    // Presses the view leaves unaccepted fall to the base class, which draws a rubber band to
    // select.
    setDragMode(QGraphicsView::RubberBandDrag);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setBackgroundBrush(QColor(0x29, 0x29, 0x29));
    // Mouse tracking lets the hover cursors change with no button held.
    viewport()->setMouseTracking(true);
    // Filters on both the view and its viewport, so key events are handled here whichever of them
    // has focus.
    viewport()->installEventFilter(this);
    installEventFilter(this);
    auto *corner = new QFrame(this);
    corner->setObjectName(QStringLiteral("CornerWidget"));
    setCornerWidget(corner);
    // Repeating timer, started by updateAutoScroll while a scroll direction is set.
    d->autoScrollTimer.setSingleShot(false);
    d->autoScrollTimer.setInterval(AutoScrollInterval);
    connect(&d->autoScrollTimer, &QTimer::timeout, this, &ProTimelineView::onAutoScrollTimeout);
}

ProTimelineView::~ProTimelineView() = default;

void ProTimelineView::setScene(ProTimelineScene *scene)
{
    // Kept as a guarded pointer: once the scene is destroyed, d->scene reads null and the handlers
    // fall back to the base class.
    d->scene = scene;
    QGraphicsView::setScene(scene);
}

ProTimelineScene *ProTimelineView::timelineScene() const
{
    return d->scene;
}

int ProTimelineView::availableWidth() const
{
    return d->availableWidth;
}

double ProTimelineView::horizontalScale() const
{
    return d->scale();
}

double ProTimelineView::minimumScale() const
{
    return d->minimumScale;
}

int ProTimelineView::zoom() const
{
    return d->zoom;
}

int ProTimelineView::fitZoom() const
{
    // Before the first resize the view's present size is the best guess of its width.
    const int width = d->availableWidth > 0
                          ? d->availableWidth
                          : this->width() - verticalScrollBar()->sizeHint().width();
    if (width <= 0)
        return 0;
    const double content = d->contentLength();
    // Fit zoom compares the scale that shows all content in the width with a minimum half that, so
    // the result is log 2 over the log range, times 100.
    return zoomOfScale(width / content, width / content * 0.5);
}

void ProTimelineView::setZoom(int zoom)
{
    // Out-of-range zooms are clamped; with no width yet the zoom waits in pendingZoom for
    // resizeEvent.
    zoom = qBound(0, zoom, ZoomSteps);
    if (!d->computeMinimumScale()) {
        d->pendingZoom = zoom;
        return;
    }
    d->pendingZoom = -1;
    const double lnMinimum = std::log(d->minimumScale);
    // Inverse of zoomOfScale: zoom 50 gives the geometric mean of the minimum and MaximumScale.
    d->applyScale(std::exp(lnMinimum + zoom * (std::log(MaximumScale) - lnMinimum) / ZoomSteps));
    updateMinimumZoom();
}

void ProTimelineView::updateMinimumZoom()
{
    // A new width or content length can raise the minimum, and the scale is pulled up to it;
    // zoomChanged is emitted on every call, even when the step is unchanged.
    if (!d->computeMinimumScale())
        return;
    if (d->scale() < d->minimumScale)
        d->applyScale(d->minimumScale);
    if (d->scene)
        d->scene->invalidateWidth();
    d->zoom = zoomOfScale(d->scale(), d->minimumScale);
    emit zoomChanged(d->zoom);
}

ProTimelineView::DragState ProTimelineView::dragState() const
{
    return d->dragState;
}

bool ProTimelineView::snapToItems() const
{
    return d->snapToItems;
}

void ProTimelineView::setSnapToItems(bool on)
{
    // Ignored with no drag, so Alt pressed before a drag has no effect; finishDrag restores
    // snapping at the end anyway.
    if (d->dragState == NoDrag)
        return;
    d->snapToItems = on;
    qDebug() << "ProTimelineView::setSnapToItems"
             << "m_snapToItems" << on;
    // A synthetic move at the present pointer redraws the clip drag under the new snapping at
    // once.
    if (isClipDrag(d->dragState)) {
        const QPoint pos = d->pointerInViewport();
        QMouseEvent move(QEvent::MouseMove, pos, viewport()->mapToGlobal(pos), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        mouseMoveEvent(&move);
    }
}

ProTimelineView::DragState ProTimelineView::dragStateForClip(ProTimelineClipItem *item,
                                                             const QPoint &viewportPos,
                                                             Qt::KeyboardModifiers modifiers) const
{
    // Disabled clips and clips on muted tracks cannot be dragged.
    if (!item || !item->isEnabled() || item->isTrackMuted())
        return NoDrag;
    switch (item->hitZone(mapToScene(viewportPos), transform())) {
    case ProTimelineClipItem::FadeInHandle:
        return ClipFadeIn;
    case ProTimelineClipItem::FadeOutHandle:
        return ClipFadeOut;
    case ProTimelineClipItem::LeftEdge:
        return ClipTrimLeft;
    case ProTimelineClipItem::RightEdge:
        return ClipTrimRight;
    case ProTimelineClipItem::Body:
        // Modifiers must match exactly: Ctrl+Alt on the body matches none of these and gives a
        // plain move.
        if (modifiers == Qt::ControlModifier)
            return ClipCopy;
        if (modifiers == Qt::ShiftModifier)
            return ClipMoveTrackRest;
        if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
            return ClipMoveAllRest;
        return ClipMove;
    default:
        return NoDrag;
    }
}

void ProTimelineView::updateAutoScroll(const QRect &area, const QPoint &pos,
                                       Qt::Orientations orientations, int left, int top, int right,
                                       int bottom)
{
    // The horizontal edges are checked first; the vertical ones only when no horizontal direction
    // was found.
    int direction = NoScroll;
    int distance = 0;
    if (orientations & Qt::Horizontal) {
        if (pos.x() < area.x() + left) {
            direction = ScrollLeft;
            distance = area.x() + left - pos.x();
        } else if (pos.x() > area.right() - right) {
            direction = ScrollRight;
            distance = pos.x() + right - area.right();
        }
    }
    if (direction == NoScroll && (orientations & Qt::Vertical)) {
        // The band under the ruler belongs to the upward scroll, at no speed until the pointer
        // goes above the margin itself.
        if (pos.y() < area.y() + top + RulerBand) {
            direction = ScrollUp;
            distance = area.y() + top - pos.y();
        } else if (pos.y() > area.bottom() - bottom) {
            direction = ScrollDown;
            distance = pos.y() + bottom - area.bottom();
        }
    }
    d->autoScrollDirection = direction;
    // The speed is the distance past the margin over 10, capped: 20 pixels gives 2.0, a 10-pixel
    // step per tick; negative distances in the ruler band give 0.
    d->autoScrollSpeed = qBound(0.0, distance / 5.0 * 0.5, MaxAutoScrollSpeed);
    d->autoScrollRect = area.adjusted(left, top, -right, -bottom);
    d->autoScrollPoint = pos;
    if (direction == NoScroll)
        stopAutoScroll();
    else if (!d->autoScrollTimer.isActive())
        d->autoScrollTimer.start();
}

void ProTimelineView::stopAutoScroll()
{
    d->autoScrollDirection = NoScroll;
    d->autoScrollSpeed = 1.0;
    d->autoScrollRect = QRect();
    d->autoScrollPoint = QPoint();
    d->autoScrollTimer.stop();
}

int ProTimelineView::autoScrollDirection() const
{
    return d->autoScrollDirection;
}

int ProTimelineView::autoScrollStep() const
{
    return qRound(d->autoScrollSpeed * 5);
}

const QTimer *ProTimelineView::autoScrollTimer() const
{
    return &d->autoScrollTimer;
}

void ProTimelineView::onAutoScrollTimeout()
{
    // Each step shifts the rectangle toward the point; when no drag replays to reset it, as after
    // a nudge or a release, that shift is what ends the scroll.
    if (!d->autoScrollRect.isValid() || d->autoScrollRect.contains(d->autoScrollPoint)) {
        stopAutoScroll();
        return;
    }
    const int step = autoScrollStep();
    QScrollBar *bar = nullptr;
    int delta = 0;
    QPoint shift;
    switch (d->autoScrollDirection) {
    case ScrollLeft:
        bar = horizontalScrollBar();
        delta = -step;
        shift = QPoint(-step, 0);
        break;
    case ScrollRight:
        bar = horizontalScrollBar();
        delta = step;
        shift = QPoint(step, 0);
        break;
    case ScrollUp:
        bar = verticalScrollBar();
        delta = -step;
        shift = QPoint(0, -step);
        break;
    case ScrollDown:
        bar = verticalScrollBar();
        delta = step;
        shift = QPoint(0, step);
        break;
    default:
        stopAutoScroll();
        return;
    }
    // Scrolling stops at the scroll bar's end in the chosen direction.
    const bool atEnd = delta < 0 ? bar->value() <= bar->minimum() : bar->value() >= bar->maximum();
    if (atEnd) {
        stopAutoScroll();
        return;
    }
    bar->setValue(bar->value() + delta);
    d->autoScrollRect.translate(shift);
    d->replayDrag();
}

bool ProTimelineView::eventFilter(QObject *watched, QEvent *event)
{
    // Only the view and its viewport are handled here, and only while a scene is set.
    if ((watched != this && watched != viewport()) || !d->scene)
        return QGraphicsView::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        switch (key->key()) {
        case Qt::Key_Escape:
            // Escape cancels only a clip drag with a pressed clip; otherwise the base class gets
            // it.
            if (isClipDrag(d->dragState) && d->pressedClip) {
                d->cancelClipDrag();
                return true;
            }
            return QGraphicsView::eventFilter(watched, event);
        case Qt::Key_Alt:
            // Alt turns snapping off for the running drag; its release turns snapping on again.
            setSnapToItems(false);
            break;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const double step = (ctrl ? 10.0 : 1.0) * (key->key() == Qt::Key_Left ? -1 : 1);
            // With a selection the arrows nudge it; otherwise they move the cursor.
            if (!d->scene->selectedItems().isEmpty())
                d->nudgeSelection(step);
            else
                d->stepCursor(step, key->isAutoRepeat(), key->key());
            break;
        }
        case Qt::Key_Home:
            d->scene->setCursorX(0);
            ensureVisible(d->scene->cursorItem(), 50, 50);
            break;
        case Qt::Key_End:
            d->scene->setCursorX(sceneRect().width());
            ensureVisible(d->scene->cursorItem(), 50, 50);
            break;
        case Qt::Key_Space:
            qDebug() << "ProTimelineView::eventFilter"
                     << "Timeline space key pressed";
            break;
        default:
            break;
        }
        // Every key press reaching this point is consumed, so none goes on to the base view or the
        // scene's items.
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a real release writes the nudge, not the releases that auto-repeat sends.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && !key->isAutoRepeat())
            d->commitNudge();
        if (key->key() == Qt::Key_Alt) {
            setSnapToItems(true);
        } else if (!key->isAutoRepeat() && d->keyScrubbing) {
            if (key->key() == Qt::Key_Left)
                d->leftKeyHeld = false;
            else if (key->key() == Qt::Key_Right)
                d->rightKeyHeld = false;
            if (!d->leftKeyHeld && !d->rightKeyHeld) {
                d->keyScrubbing = false;
                d->endScrubbing();
            }
        }
        return true;
    }
    return QGraphicsView::eventFilter(watched, event);
}

void ProTimelineView::focusInEvent(QFocusEvent *event)
{
    qDebug() << "now at timeline";
    QGraphicsView::focusInEvent(event);
}

void ProTimelineView::focusOutEvent(QFocusEvent *event)
{
    // A window that loses its activation mid-gesture never sends the release (nor the key
    // release), so the gesture ends here as Escape would end it. A nudge, already shown, is kept.
    d->commitNudge();
    if (isClipDrag(d->dragState) && d->pressedClip) {
        d->cancelClipDrag();
    } else if (d->dragState != NoDrag && d->dragState != LibraryItemDrop) {
        if (d->dragState == CursorMove)
            d->endScrubbing();
        d->finishDrag();
        d->dragState = NoDrag;
        d->moved = false;
    }
    if (d->keyScrubbing) {
        d->keyScrubbing = false;
        d->leftKeyHeld = false;
        d->rightKeyHeld = false;
        d->endScrubbing();
    }
    QGraphicsView::focusOutEvent(event);
}

void ProTimelineView::wheelEvent(QWheelEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QPointF scenePoint = mapToScene(pos);
    // Integer division: deltas under one notch, as some touchpads send, leave the zoom unchanged.
    // The scroll then brings the scene point that was under the pointer back under it.
    setZoom(d->zoom + event->angleDelta().y() / WheelNotch);
    const QPoint now = mapFromScene(scenePoint);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + now.x() - pos.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + now.y() - pos.y());
    event->accept();
}

void ProTimelineView::paintEvent(QPaintEvent *event)
{
    // The scene lays out pending changes before each paint.
    if (d->scene)
        d->scene->updateLayout();
    QGraphicsView::paintEvent(event);
}

void ProTimelineView::resizeEvent(QResizeEvent *)
{
    // The scene resets the scene rectangle on resized(), which lays the contents out again;
    // the graphics view's own resize handling would only centre them.
    const QScrollBar *bar = verticalScrollBar();
    // The available width excludes a visible vertical scroll bar; a pending zoom is applied at the
    // first width, otherwise the minimum is re-checked.
    const int barWidth = bar->isVisibleTo(this) ? bar->width() : 0;
    d->availableWidth = width() - barWidth;
    if (d->pendingZoom >= 0 && d->availableWidth > 0)
        setZoom(d->pendingZoom);
    else
        updateMinimumZoom();
    emit resized();
}

void ProTimelineView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    emit scrolled();
}

void ProTimelineView::mousePressEvent(QMouseEvent *event)
{
    // A pending nudge is written before any press starts something new.
    d->commitNudge();
    // Ignored until a branch claims it; unclaimed presses go to the base class.
    event->ignore();
    ProTimelineScene *scene = d->scene;
    if (!scene) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->pos();
    ProTimelineClipItem *clip = d->clipItemAt(pos);
    d->pressedClip = clip;
    d->dragState = NoDrag;
    d->pressPos = pos;
    // Scroll values at press, for ViewPan and for zoomOnRuler's vertical restore.
    d->scrollAtPress = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    d->draggedClipUuids.clear();
    QGraphicsItem *top = itemAt(pos);
    const bool left = event->button() == Qt::LeftButton;

    // Branch order: cursor line, ruler, middle button, empty space, clip, right button.
    if (left && top && top == scene->cursorItem()) {
        d->dragState = CursorMove;
        d->anchorX = pos.x() - d->viewportXOfScene(scene->cursorX());
        event->accept();
        d->beginScrubbing(scene->cursorX());
    } else if (left && top && top == scene->ruler()) {
        d->dragState = RulerZoom;
        // The ruler zoom pivots on the cursor's viewport x at press.
        d->anchorX = d->viewportXOfScene(scene->cursorX());
        d->scaleAtPress = d->scale();
        event->accept();
    } else if (event->button() == Qt::MiddleButton) {
        d->dragState = ViewPan;
        d->setDragCursor(ViewPan);
        event->accept();
    } else if (left && !clip) {
        // A left press on empty space clears the selection and then reaches the base class, which
        // starts the rubber band.
        scene->clearSelection();
        scene->onSelectionChanged();
    } else if (left) {
        d->pressedClipPos = mapFromScene(clip->scenePos());
        d->dragState = dragStateForClip(clip, pos, event->modifiers());
        // A plain press on a clip outside the selection makes it the one clip to drag; left
        // beside another selected clip it would drag that one along.
        if (!(event->modifiers() & Qt::ControlModifier) && !clip->isSelected()) {
            if (!scene->selectedItems().isEmpty())
                scene->clearSelection();
            clip->setSelected(true);
        }
        event->accept();
    } else if (event->button() == Qt::RightButton && top != scene->cursorItem() &&
               top != scene->ruler()) {
        if (clip) {
            const QList<QGraphicsItem *> selected = scene->selectedItems();
            if (clip->isSelected()) {
                event->accept();
                return;
            }
            if (!selected.isEmpty())
                scene->clearSelection();
            clip->setSelected(true);
        } else {
            scene->clearSelection();
        }
        scene->onSelectionChanged();
        event->accept();
    }
    if (!event->isAccepted())
        QGraphicsView::mousePressEvent(event);
}

void ProTimelineView::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
    ProTimelineScene *scene = d->scene;
    if (!scene) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->pos();
    // clamped keeps positions inside the viewport for cursor, trim and move; the unclamped pos
    // feeds auto-scroll, which needs to see the pointer past the edge.
    const QPoint clamped(qBound(0, pos.x(), viewport()->width()),
                         qBound(0, pos.y(), viewport()->height()));
    switch (d->dragState) {
    case NoDrag: {
        QGraphicsItem *top = itemAt(pos);
        DragState hover = NoDrag;
        if (top && top == scene->cursorItem()) {
            hover = CursorMove;
        } else if (ProTimelineClipItem *clip = d->clipItemAt(pos)) {
            const DragState state = dragStateForClip(clip, pos, Qt::NoModifier);
            // Hovering shows only the trim and fade cursors; the clip body keeps the arrow.
            if (state >= ClipTrimLeft && state <= ClipFadeOut)
                hover = state;
        }
        d->setDragCursor(hover);
        break;
    }
    case CursorMove:
        // The anchor offset keeps the line at the distance from the pointer it had at the press.
        scene->setCursorX(mapToScene(clamped - QPoint(d->anchorX, 0)).x());
        updateAutoScroll(viewport()->rect(), pos, Qt::Horizontal, EdgeMargin, 0, EdgeMargin, 0);
        event->accept();
        break;
    case RulerZoom:
        d->zoomOnRuler(pos);
        d->moved = true;
        event->accept();
        break;
    case ViewPan:
        // Panning follows the pointer horizontally only.
        horizontalScrollBar()->setValue(d->scrollAtPress.x() + d->pressPos.x() - pos.x());
        event->accept();
        break;
    case ClipCopy:
        qDebug() << "ProTimelineView::mouseMoveEvent"
                 << "ClipCopy";
        event->accept();
        break;
    case ClipTrimLeft:
    case ClipTrimRight:
    case ClipFadeIn:
    case ClipFadeOut:
        d->moveTrimOrFade(pos, clamped);
        event->accept();
        break;
    case ClipMove:
    case ClipMoveTrackRest:
    case ClipMoveAllRest:
        // Up to the threshold the press may still end as a click.
        if ((pos - d->pressPos).manhattanLength() < ClickDistance)
            return;
        d->moveClips(pos, clamped);
        event->accept();
        break;
    default:
        break;
    }
    // The first move of any gesture sets moved and shows the gesture's cursor.
    if (d->dragState != NoDrag && !d->moved) {
        d->moved = true;
        d->setDragCursor(d->dragState);
    }
    if (!event->isAccepted())
        QGraphicsView::mouseMoveEvent(event);
}

void ProTimelineView::mouseReleaseEvent(QMouseEvent *event)
{
    ProTimelineScene *scene = d->scene;
    if (!scene) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    ProTimelineClipItem *clip = d->pressedClip;
    const bool hadDrag = d->dragState != NoDrag;
    if (event->button() == Qt::LeftButton) {
        const QPointF releaseAt = mapToScene(event->pos());
        // A ruler press released without moving places the cursor there.
        if (d->dragState == RulerZoom && !d->moved)
            scene->setCursorX(releaseAt.x());
        // A click on a clip: a plain click ends with only that clip selected, as the press
        // selected it and clearing then toggles it back on; with Ctrl held the press selects
        // nothing and the release toggles the clip.
        if (clip && !d->moved) {
            if (!(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
                scene->clearSelection();
            clip->setSelected(!clip->isSelected());
            scene->onSelectionChanged();
        } else if (clip && !clip->isSelected()) {
            scene->requestSelection({clip->clipUuid()}, 0);
        }
        // Only a gesture that moved and was not cancelled is written.
        if (clip && d->moved && d->dragState != DragCanceled)
            d->commitPressedDrag();
        // A click also moves the cursor: to the clip's start, or to the release point for a trim
        // handle or empty space.
        if (!d->moved) {
            if (clip && !isTrimDrag(d->dragState))
                scene->setCursorX(clip->x());
            else
                scene->setCursorX(releaseAt.x());
        }
        if (d->dragState == CursorMove)
            d->endScrubbing();
    } else if (event->button() == Qt::RightButton) {
        // Posted rather than sent, so the menu is handled after this release has finished.
        QCoreApplication::postEvent(this, new QContextMenuEvent(QContextMenuEvent::Mouse,
                                                                event->pos(), event->globalPos()));
    }

    // Press-time values are cleared so the next gesture starts fresh.
    d->pressPos = QPoint();
    d->pressedClipPos = QPoint();
    d->scrollAtPress = QPoint();
    d->scaleAtPress = 0.0;
    d->anchorX = 0;
    d->draggedClipUuids.clear();
    if (hadDrag) {
        const bool movedClips = d->dragState == ClipMove && d->moved;
        d->finishDrag();
        if (movedClips) {
            // The commit relays the rows out at the next paint; the moved clips are kept in
            // sight below it.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const QRect selection = d->viewportRectOfSelection();
            const QRect vp = viewport()->rect();
            if (selection.bottom() >= vp.bottom() - EdgeMargin)
                updateAutoScroll(vp, QPoint(0, qMax(selection.bottom(), vp.bottom() - 50)),
                                 Qt::Vertical, EdgeMargin, EdgeMargin, EdgeMargin, EdgeMargin);
        }
        d->dragState = NoDrag;
    } else {
        // A release with no gesture still lets the scene react to any selection change the base
        // class made.
        scene->onSelectionChanged();
    }
    d->moved = false;
    QGraphicsView::mouseReleaseEvent(event);
}

void ProTimelineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepted for every button, so the base class never handles double clicks.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    d->pressedClip = d->clipItemAt(event->pos());
    if (d->pressedClip) {
        if (AbstractTimelineWidget *timeline = d->timelinePage())
            emit timeline->showPropertyPageRequest(d->pressedClip->clipUuid(),
                                                   UiEnums::Page::Prop_General);
    }
}

void ProTimelineView::keyPressEvent(QKeyEvent *event)
{
    // Keys are handled in eventFilter; accepting here keeps the base view from forwarding or
    // scrolling on them.
    event->accept();
}

void ProTimelineView::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

void ProTimelineView::dragEnterEvent(QDragEnterEvent *event)
{
    // Re-armed for each drag entering the view.
    d->dropAutoScrollArmed = false;
    event->ignore();
    ProTimelineScene *scene = d->scene;
    if (!scene)
        return;
    const QMimeData *mime = event->mimeData();
    // Foreign formats hide the outline and leave the event ignored, so Qt refuses the drop.
    if (!mime || !MimeData::hasFormat(mime, MimeData::LibraryItemList)) {
        scene->hideDropTarget();
        return;
    }
    // Focus lets Alt reach the event filter and toggle snapping during the drop.
    setFocus();
    const QList<LibraryItemRef> items = MimeData::decodeLibraryItems(mime);
    // Only a single item is accepted.
    if (items.size() != 1)
        return;
    const auto type = Enums::ClipType(items.first().type);
    const Enums::TrackType trackType = Enums::trackTypeForClipType(type);
    // An item no track can hold is as foreign as an unknown format.
    if (type == Enums::UndefinedClip || trackType == Enums::UndefinedTrack)
        return;
    scene->highlightTracksOfType(trackType);
    scene->updateSnapPoints(false);
    ProTimelineDropTarget *target = scene->dropTarget();
    // The target width is set in scene units so it spans DropTargetPixels at the current scale.
    target->setWidth(DropTargetPixels / d->scale());
    target->setClipType(type);
    event->setDropAction(Qt::CopyAction);
    d->dragState = LibraryItemDrop;
    // Places the target at once, before the first drag move arrives.
    d->moveDropTarget(event);
    event->accept();
}

void ProTimelineView::dragMoveEvent(QDragMoveEvent *event)
{
    d->moveDropTarget(event);
}

void ProTimelineView::dragLeaveEvent(QDragLeaveEvent *event)
{
    // Leaving undoes everything dragEnterEvent and moveDropTarget set up.
    stopAutoScroll();
    if (ProTimelineScene *scene = d->scene) {
        scene->hideDropTarget();
        scene->hideSnapLine();
        scene->highlightTracksOfType(Enums::UndefinedTrack);
        scene->setTransitionZoneState(0);
    }
    d->dragState = NoDrag;
    event->accept();
}

void ProTimelineView::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    event->ignore();
    ProTimelineScene *scene = d->scene;
    if (!scene)
        return;
    const QMimeData *mime = event->mimeData();
    const QList<LibraryItemRef> items = mime && MimeData::hasFormat(mime, MimeData::LibraryItemList)
                                            ? MimeData::decodeLibraryItems(mime)
                                            : QList<LibraryItemRef>();
    // The dragState check requires that dragEnterEvent accepted this drag.
    if (items.size() == 1 && d->dragState == LibraryItemDrop &&
        scene->dropLibraryItem(Enums::ClipType(items.first().type), items.first().uuid)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        // Nothing landed, so nothing may stay outlined.
        scene->hideDropTarget();
    }
    // Highlights and snap line are cleared whether or not anything landed.
    scene->highlightTracksOfType(Enums::UndefinedTrack);
    scene->hideSnapLine();
    d->dragState = NoDrag;
}
