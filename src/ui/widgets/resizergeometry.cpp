/*
 * Computes the selection editor's geometry as pure functions: hit zones and painted handles
 * derived from the selection and the appearance, a hit test that settles overlapping zones, and
 * the rectangle a drag produces. dragged picks freeDrag when no positive finite ratio is given and
 * aspectDrag otherwise; both keep the result within the working rectangle and at least the minimum
 * size. No state is kept between calls: the caller passes the rectangle from the press and the
 * whole offset since then on every call.
 */
#include "ui/widgets/resizergeometry.h"

#include "vordesktopapp/painting/vorpainting.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

namespace ResizerGeometry {

namespace {

// True only when every bit of operation is set in operations, so a composite value such as Edges
// needs all four edge bits.
bool has(int operations, int operation)
{
    return (operations & operation) == operation;
}

bool isAnyOf(int operation, std::initializer_list<int> operations)
{
    return std::find(operations.begin(), operations.end(), operation) != operations.end();
}

QRectF fromEdges(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// op selects which edges follow the offset and v is the minimum side; edges that op does not name
// keep their start position.
QRectF freeDrag(int op, const QRectF &s, const QRectF &w, const QPoint &offset, double v)
{
    const double dx = offset.x(), dy = offset.y();
    const double l = w.left(), t = w.top(), r = w.right(), b = w.bottom();
    if (op == ResizerOverlay::Move) {
        // A selection already touching a border only translates and is pushed back whole. Only one
        // with a gap on all four sides takes the edge-clamping path below. Callers pass the
        // selection from the press, so that choice holds for a whole drag, and moving back regrows
        // the selection.
        if (!isStrictlyInside(s, w))
            return movedInside(s.translated(dx, dy), w);
        // Pushed against a border, a selection that had room shrinks, down to the minimum.
        const double top = std::max(t, std::min(b - v, s.top() + dy));
        // Example: work (0,0,100,100), v 26, start (10,10,50,50), dx -30: left is max(0, min(74,
        // -20)) = 0 and right is max(26, min(100, 30)) = 30, so the width drops from 50 to 30; at
        // dx -50 right stops at 26.
        const double left = std::max(l, std::min(r - v, s.left() + dx));
        const double bottom = std::max(t + v, std::min(b, s.bottom() + dy));
        const double right = std::max(l + v, std::min(r, s.right() + dx));
        return fromEdges(left, top, right, bottom);
    }
    double top = s.top(), left = s.left(), bottom = s.bottom(), right = s.right();
    using O = ResizerOverlay;
    if (isAnyOf(op, {O::Top, O::TopLeft, O::TopRight}))
        top = std::max(t, std::min(s.bottom() - v, s.top() + dy));
    if (isAnyOf(op, {O::Left, O::TopLeft, O::BottomLeft}))
        left = std::max(l, std::min(s.right() - v, s.left() + dx));
    if (isAnyOf(op, {O::Bottom, O::BottomLeft, O::BottomRight}))
        bottom = std::max(top + v, std::min(b, s.bottom() + dy));
    if (isAnyOf(op, {O::Right, O::TopRight, O::BottomRight}))
        right = std::max(left + v, std::min(r, s.right() + dx));
    return fromEdges(left, top, right, bottom);
}

// a is width over height and v the minimum height, so the minimum width is v times a. A size is
// proposed from the offset, clamped between the minimum and the room the fixed sides leave, and
// then placed so that the opposite edge or corner stays put.
QRectF aspectDrag(int op, const QRectF &s, const QRectF &w, const QPoint &offset, double a,
                  double v)
{
    using O = ResizerOverlay;
    const double dx = offset.x(), dy = offset.y();
    const double l = w.left(), t = w.top(), r = w.right(), b = w.bottom();
    // The pointer's travel along the dragged axis drives the width; the height follows.
    const double d = (op == O::Top || op == O::Bottom) ? dy : dx;
    const QSizeF grown(s.width() + d, s.height() + d / a);
    const QSizeF shrunk(s.width() - d, s.height() - d / a);
    // Top, Left, TopLeft and BottomLeft grow as d becomes negative, so they take shrunk; the other
    // handles take grown.
    QSizeF proposed;
    // room is the size available while the fixed sides stay put; Top and Bottom, which centre
    // horizontally, get the full work width, and Left and Right get the full height.
    QSizeF room;
    switch (op) {
    case O::Top:
        proposed = shrunk, room = QSizeF(r - l, s.bottom() - t);
        break;
    case O::Left:
        proposed = shrunk, room = QSizeF(s.right() - l, b - t);
        break;
    case O::Bottom:
        proposed = grown, room = QSizeF(r - l, b - s.top());
        break;
    case O::Right:
        proposed = grown, room = QSizeF(r - s.left(), b - t);
        break;
    case O::TopLeft:
        proposed = shrunk, room = QSizeF(s.right() - l, s.bottom() - t);
        break;
    case O::TopRight:
        proposed = grown, room = QSizeF(r - s.left(), s.bottom() - t);
        break;
    case O::BottomLeft:
        proposed = shrunk, room = QSizeF(s.right() - l, b - s.top());
        break;
    case O::BottomRight:
        proposed = grown, room = QSizeF(r - s.left(), b - s.top());
        break;
    case O::Move:
        proposed = s.size(), room = w.size();
        break;
    default:
        return s;
    }
    // A start whose own ratio is not a (keep-aspect just turned on) can propose a width and a
    // height of opposite signs, which have no shape to scale: the ratio then gives it.
    const QSizeF shape = proposed.width() * proposed.height() > 0 ? proposed : QSizeF(a, 1);
    // Example: a 2, v 26, start (0,0,100,50) in work (0,0,200,200), Right with dx 20: proposed
    // (120,60), room (200,200); the minimum (52,26) does not bind and the fitted bound is
    // (200,100), so n is (120,60).
    QSizeF n =
        proposed.expandedTo(QSizeF(v * a, v)).boundedTo(shape.scaled(room, Qt::KeepAspectRatio));
    if (!VorPainting::fuzzyEqual(n.width() / n.height(), a))
        n.setHeight(n.width() / a);
    // A selection whose own ratio differed from a (keep-aspect just turned on) can come out of
    // the line above taller than its room: fit it again rather than leave the working rectangle.
    if (n.height() > room.height() && !VorPainting::fuzzyEqual(n.height(), room.height()))
        n = n.scaled(room, Qt::KeepAspectRatio);
    // dw and dh are how much the size changed. Each case shifts the top-left by them, or by half
    // of them on the centred axis, to keep the opposite side fixed. In the example above, dh 10
    // gives top -5, which movedInside lifts back to 0.
    const double dw = n.width() - s.width(), dh = n.height() - s.height();
    QPointF topLeft;
    switch (op) {
    case O::Top:
        topLeft = QPointF(s.left() - dw / 2, s.top() - dh);
        break;
    case O::Left:
        topLeft = QPointF(s.left() - dw, s.top() - dh / 2);
        break;
    case O::Bottom:
        topLeft = QPointF(s.left() - dw / 2, s.top());
        break;
    case O::Right:
        topLeft = QPointF(s.left(), s.top() - dh / 2);
        break;
    case O::TopLeft:
        topLeft = QPointF(s.left() - dw, s.top() - dh);
        break;
    case O::TopRight:
        topLeft = QPointF(s.left(), s.top() - dh);
        break;
    case O::BottomLeft:
        topLeft = QPointF(s.left() - dw, s.top());
        break;
    case O::BottomRight:
        topLeft = s.topLeft();
        break;
    default: // Move: a selection that had to shrink shrinks about its centre.
        topLeft =
            s.topLeft() + QPointF(dx, dy) - QPointF(dw < 0 ? dw / 2 : 0.0, dh < 0 ? dh / 2 : 0.0);
        break;
    }
    // Centring on one axis can cross a border; movedInside only translates, so n keeps its size.
    return movedInside(QRectF(topLeft, n), w);
}

} // namespace

int minimumSize(const ResizerOverlay::Appearance &appearance)
{
    // With the default handleSize of 8 this is 26 pixels.
    return 3 * appearance.handleSize + 2;
}

bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

bool isStrictlyInside(const QRectF &rect, const QRectF &work)
{
    // Strict: a rectangle touching any border of work does not count as inside.
    return rect.left() > work.left() && rect.top() > work.top() && rect.right() < work.right() &&
           rect.bottom() < work.bottom();
}

QRectF movedInside(const QRectF &rect, const QRectF &work)
{
    QRectF r = rect;
    if (r.left() < work.left())
        r.moveLeft(work.left());
    if (r.top() < work.top())
        r.moveTop(work.top());
    // A rectangle wider or taller than work ends flush with the right or bottom border, because
    // those steps run last.
    if (r.right() > work.right())
        r.moveRight(work.right());
    if (r.bottom() > work.bottom())
        r.moveBottom(work.bottom());
    return r;
}

QMap<int, QRect> hitZones(const QRectF &selection, const ResizerOverlay::Appearance &appearance,
                          int allowedOperations)
{
    QMap<int, QRect> zones;
    if (selection.isNull())
        return zones;
    const QRect aligned = selection.toAlignedRect();
    // k shifts the zones' frame line by half a handle plus the handle inset; with the defaults,
    // 8/2 - 4 gives 0.
    const int k = appearance.handleSize / 2 + appearance.handleInset;
    const QRect e = aligned.adjusted(k, k, -k, -k);
    // f is the zone thickness and h half of it, so every zone straddles the frame line e. Example:
    // default appearance, selection (10,10,100,50): f 12, x0 16, y0 16, x1 104, y1 54; TopLeft is
    // (4,4,12,12) and Top is (16,4,88,12).
    const int f = appearance.gripMargin + appearance.handleSize;
    const int h = f / 2;
    const int x0 = e.x() + h, y0 = e.y() + h;
    const int x1 = e.x() + e.width() - h, y1 = e.y() + e.height() - h;
    using O = ResizerOverlay;
    // Edge zones span exactly x0 to x1 and y0 to y1, so they never overlap the corners; every zone
    // overlaps Move, which hitTest settles.
    const QPair<int, QRect> candidates[] = {
        {O::TopLeft, QRect(x0 - f, y0 - f, f, f)},
        {O::TopRight, QRect(x1, y0 - f, f, f)},
        {O::BottomLeft, QRect(x0 - f, y1, f, f)},
        {O::BottomRight, QRect(x1, y1, f, f)},
        {O::Top, QRect(x0, y0 - f, x1 - x0, f)},
        {O::Bottom, QRect(x0, y1, x1 - x0, f)},
        {O::Left, QRect(x0 - f, y0, f, y1 - y0)},
        {O::Right, QRect(x1, y0, f, y1 - y0)},
        {O::Move, aligned},
    };
    for (const auto &zone : candidates) {
        // On a selection shorter than f, an edge gets a negative length and is dropped as empty,
        // leaving the corners and Move.
        if (has(allowedOperations, zone.first) && !zone.second.isEmpty())
            zones.insert(zone.first, zone.second);
    }
    return zones;
}

int hitTest(const QMap<int, QRect> &zones, const QPoint &pos)
{
    // The map runs in ascending operation order: edges, then corners, then Move.
    for (auto it = zones.cbegin(); it != zones.cend(); ++it) {
        if (it.value().contains(pos))
            return it.key();
    }
    return ResizerOverlay::Noop;
}

QRectF dragged(int operation, const QRectF &start, const QRectF &work, const QPoint &offset,
               double aspectRatio, int minimumSize)
{
    // NaN fails aspectRatio > 0, so NaN and every non-positive ratio give a free drag.
    if (aspectRatio > 0 && std::isfinite(aspectRatio))
        return aspectDrag(operation, start, work, offset, aspectRatio, minimumSize);
    return freeDrag(operation, start, work, offset, minimumSize);
}

bool arrowKeyOffset(int key, Qt::KeyboardModifiers modifiers, QPoint *offset)
{
    const int step = (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) ? 10 : 1;
    // offset is written only when the key is an arrow.
    switch (key) {
    case Qt::Key_Left:
        *offset = QPoint(-step, 0);
        return true;
    case Qt::Key_Up:
        *offset = QPoint(0, -step);
        return true;
    case Qt::Key_Right:
        *offset = QPoint(step, 0);
        return true;
    case Qt::Key_Down:
        *offset = QPoint(0, step);
        return true;
    default:
        return false;
    }
}

QVector<QPair<int, QRect>> handles(const QRectF &selection,
                                   const ResizerOverlay::Appearance &appearance,
                                   int allowedOperations)
{
    QVector<QPair<int, QRect>> result;
    if (selection.isNull())
        return result;
    const int inset = appearance.handleInset;
    // Handles sit on the selection grown or shrunk by handleInset; the default -4 grows it by 4
    // pixels on each side.
    const QRect box = selection.toAlignedRect().adjusted(inset, inset, -inset, -inset);
    const int size = appearance.handleSize;
    const QSize corner(size, size);
    // Edge handles are thinner by frameWidth across their edge; corners stay square.
    const QSize across(size, size - appearance.frameWidth);
    const QSize along(size - appearance.frameWidth, size);
    using O = ResizerOverlay;
    const struct
    {
        int operation;
        int alignment;
        QSize size;
    } placements[] = {
        {O::TopLeft, Qt::AlignLeft | Qt::AlignTop, corner},
        {O::BottomLeft, Qt::AlignLeft | Qt::AlignBottom, corner},
        {O::TopRight, Qt::AlignRight | Qt::AlignTop, corner},
        {O::BottomRight, Qt::AlignRight | Qt::AlignBottom, corner},
        {O::Top, Qt::AlignHCenter | Qt::AlignTop, across},
        {O::Bottom, Qt::AlignHCenter | Qt::AlignBottom, across},
        {O::Left, Qt::AlignLeft | Qt::AlignVCenter, along},
        {O::Right, Qt::AlignRight | Qt::AlignVCenter, along},
    };
    // Move has no handle, and corners come before edge handles in the result.
    for (const auto &p : placements) {
        if (has(allowedOperations, p.operation))
            result.append({p.operation, VorPainting::alignedRect(p.alignment, box, p.size, true)});
    }
    return result;
}

QRect frameRect(const QRectF &selection, const ResizerOverlay::Appearance &appearance)
{
    const int inset = appearance.frameInset;
    // With the default frameInset of 0 this is the selection's aligned rectangle.
    return selection.toAlignedRect().adjusted(inset, inset, -inset, -inset);
}

} // namespace ResizerGeometry
