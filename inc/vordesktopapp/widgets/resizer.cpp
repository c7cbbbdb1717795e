/*
 * Keeps a frameless, translucent tool window as a ring kMargin pixels wider than its target on
 * each side, and turns mouse drags on the ring into target resizes. Event filters installed by
 * setupFrameWindow let the ring track the target's move, resize, show, hide and state events. They
 * also catch the ring's own resizes, which rebuild the grip rectangles and the mask that cuts out
 * the middle. A press asks the window manager for a system resize first. Only if that is refused
 * does the ring resize the target itself, from the geometry and global position saved at the
 * press. Several static helpers are also used by ShadowContainer.
 */
#include "vordesktopapp/widgets/resizer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

// The target is the QWidget parent, but the Tool flag set in setupFrameWindow makes this a
// separate top-level window.
Resizer::Resizer(QWidget *target) : QWidget(target), m_target(target)
{
    setupFrameWindow(this, target, "Resizer");
    setMouseTracking(true);
    // Places the ring once at construction; later moves arrive through the event filter.
    followTarget();
}

Resizer::~Resizer() = default;

Qt::CursorShape Resizer::cursorFor(Area area)
{
    switch (area) {
    case Resizer::Top:
    case Resizer::Bottom:
        return Qt::SizeVerCursor;
    case Resizer::Left:
    case Resizer::Right:
        return Qt::SizeHorCursor;
    case Resizer::TopRight:
    case Resizer::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Resizer::TopLeft:
    case Resizer::BottomRight:
        return Qt::SizeFDiagCursor;
    case Resizer::None:
        break;
    }
    return Qt::ArrowCursor;
}

Qt::Edges Resizer::edgesFor(Area area)
{
    switch (area) {
    case Resizer::Top:
        return Qt::TopEdge;
    case Resizer::Left:
        return Qt::LeftEdge;
    case Resizer::Bottom:
        return Qt::BottomEdge;
    case Resizer::Right:
        return Qt::RightEdge;
    case Resizer::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case Resizer::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case Resizer::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case Resizer::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case Resizer::None:
        break;
    }
    return {};
}

void Resizer::setupFrameWindow(QWidget *frame, QWidget *target, const char *name)
{
    frame->setObjectName(QLatin1String(name));
    // A frameless tool window with no drop shadow. Together with WA_ShowWithoutActivating and
    // NoFocus, showing it does not take activation from the target.
    frame->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    frame->setAttribute(Qt::WA_ShowWithoutActivating);
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setFocusPolicy(Qt::NoFocus);
    frame->setWindowTitle(frame->objectName());
    // The frame filters both its own events and the target's, and the eventFilter overrides tell
    // the two apart by the watched object.
    frame->installEventFilter(frame);
    if (target)
        target->installEventFilter(frame);
}

Resizer::Follow Resizer::followOf(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
        return Follow::Geometry;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
        return Follow::Visibility;
    case QEvent::WindowStateChange:
        return Follow::State;
    default:
        return Follow::Nothing;
    }
}

bool Resizer::isFrameWanted(const QWidget *target)
{
    // A null or hidden target hides the frame, and so does any of the three state flags.
    return target && target->isVisible() &&
           !(target->windowState() &
             (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void Resizer::followTarget()
{
    if (m_target)
        setGeometry(m_target->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin));
}

void Resizer::updateVisibility()
{
    // Visibility is decided first and geometry second, so a ring that has just been shown lands
    // around the target.
    setVisible(isFrameWanted(m_target));
    followTarget();
}

void Resizer::updateAreas()
{
    const int w = width();
    const int h = height();
    // a is the band's thickness, kMargin outside the target plus kGrip inside it (8). c is the
    // corner square's side (11), which reaches 2*kGrip into the target.
    const int a = kGrip + kMargin;
    const int c = kMargin + 2 * kGrip;
    // For a 410x310 ring, m_inner is (8, 8) sized 394x294. The mask removes it, so only the
    // 8-pixel band receives the mouse.
    m_inner = QRect(a, a, w - 2 * a, h - 2 * a);
    setMask(QRegion(rect()).subtracted(QRegion(m_inner)));
    m_topLeft = QRect(0, 0, c, c);
    m_topRight = QRect(w - c, 0, c, c);
    m_bottomLeft = QRect(0, h - c, c, c);
    m_bottomRight = QRect(w - c, h - c, c, c);
    // Side bands run between the corner squares; at width 410 the top band spans x 11 to 398, 388
    // pixels.
    m_top = QRect(c, 0, w - 2 * c, a);
    m_bottom = QRect(c, h - a, w - 2 * c, a);
    m_left = QRect(0, c, a, h - 2 * c);
    m_right = QRect(w - a, c, a, h - 2 * c);
}

Resizer::Area Resizer::areaAt(const QPoint &p) const
{
    if (m_inner.contains(p))
        return None;
    // Corners are tried first, top-left and bottom-right before the other two. This order picks
    // the winner where rectangles overlap on a very small ring.
    const std::pair<const QRect *, Area> order[] = {
        {&m_topLeft, TopLeft},   {&m_bottomRight, BottomRight},
        {&m_topRight, TopRight}, {&m_bottomLeft, BottomLeft},
        {&m_top, Top},           {&m_bottom, Bottom},
        {&m_left, Left},         {&m_right, Right}};
    for (const auto &entry : order)
        if (entry.first->contains(p))
            return entry.second;
    return None;
}

QRect Resizer::resizedGeometry(Area area, const QRect &start, const QPoint &delta) const
{
    return resizedGeometry(m_target, area, start, delta);
}

Resizer::Area Resizer::edgeAreaAt(const QSize &size, const QPoint &p)
{
    const int w = size.width();
    const int h = size.height();
    const int c = 2 * kGrip; // how far the ring's corner squares reach inside the target
    // Each side strip is kGrip (3) pixels wide inside the window. A point in a strip that lies
    // within c (6) pixels of a perpendicular edge counts as that corner.
    const bool left = p.x() >= 0 && p.x() < kGrip;
    const bool right = p.x() < w && p.x() >= w - kGrip;
    const bool top = p.y() >= 0 && p.y() < kGrip;
    const bool bottom = p.y() < h && p.y() >= h - kGrip;
    const bool nearLeft = p.x() < c, nearRight = p.x() >= w - c;
    const bool nearTop = p.y() < c, nearBottom = p.y() >= h - c;
    // For a 400x300 window, (1, 4) is in the left strip with y < 6, so it counts as TopLeft; (1,
    // 10) counts as Left.
    if ((top && nearLeft) || (left && nearTop))
        return TopLeft;
    if ((bottom && nearRight) || (right && nearBottom))
        return BottomRight;
    if ((top && nearRight) || (right && nearTop))
        return TopRight;
    if ((bottom && nearLeft) || (left && nearBottom))
        return BottomLeft;
    if (top)
        return Top;
    if (bottom)
        return Bottom;
    if (left)
        return Left;
    if (right)
        return Right;
    return None;
}

QRect Resizer::resizedGeometry(const QWidget *target, Area area, const QRect &start,
                               const QPoint &delta)
{
    // Each grabbed edge moves by the drag delta. TopLeft with delta (-20, 10) from (100, 100)
    // sized 400x300 gives (80, 110) sized 420x290.
    QRect r = start;
    if (area == Top || area == TopLeft || area == TopRight)
        r.setTop(r.top() + delta.y());
    if (area == Left || area == TopLeft || area == BottomLeft)
        r.setLeft(r.left() + delta.x());
    if (area == Bottom || area == BottomLeft || area == BottomRight)
        r.setBottom(r.bottom() + delta.y());
    if (area == Right || area == TopRight || area == BottomRight)
        r.setRight(r.right() + delta.x());
    const int minW = target ? target->minimumWidth() : 0;
    // heightForWidth gives -1 when the target has none, so qMax falls back to minimumHeight. With
    // no target there is no minimum.
    const int minH = target ? qMax(target->minimumHeight(), target->heightForWidth(r.width())) : 0;
    if (area == Top || area == Left || area == TopLeft || area == TopRight || area == BottomLeft) {
        // The opposite edge stays where it was.
        if (r.width() < minW && area != TopRight)
            r.setLeft(r.left() + r.width() - minW);
        if (r.height() < minH && area != BottomLeft)
            r.setTop(r.top() + r.height() - minH);
    }
    // setWidth and setHeight keep the left and top and grow the far edge, which is the clamp for
    // areas that move the right or bottom edge.
    if (r.width() < minW)
        r.setWidth(minW);
    if (r.height() < minH)
        r.setHeight(minH);
    return r;
}

bool Resizer::eventFilter(QObject *watched, QEvent *event)
{
    // The ring's own resize rebuilds the grips and the mask, and the event is consumed here.
    if (watched == this) {
        if (event->type() == QEvent::Resize) {
            updateAreas();
            return true;
        }
        return false;
    }
    if (watched != m_target)
        return false;
    const Follow follow = followOf(event->type());
    // Move and resize only reposition the ring. Show, hide and state changes recheck visibility,
    // which repositions as well.
    if (follow == Follow::Geometry)
        followTarget();
    else if (follow != Follow::Nothing)
        updateVisibility();
    return false;
}

void Resizer::mousePressEvent(QMouseEvent *event)
{
    // Proceeds when the left button caused the press, or when it is the only button held.
    if (event->button() != Qt::LeftButton && event->buttons() != Qt::LeftButton)
        return;
    m_activeArea = areaAt(event->pos());
    if (m_activeArea == None)
        return;
    // The window manager resizes where it can; otherwise the drag below does.
    QWindow *handle = m_target ? m_target->windowHandle() : nullptr;
    // On success the window manager runs the drag, so no area stays active and later moves only
    // update the cursor.
    if (handle && handle->startSystemResize(edgesFor(m_activeArea))) {
        m_activeArea = None;
        return;
    }
    // Global positions are used because the ring itself moves as the target resizes.
    m_pressGlobalPos = event->globalPos();
    m_startGeometry = m_target ? m_target->geometry() : QRect();
}

void Resizer::mouseReleaseEvent(QMouseEvent *)
{
    m_activeArea = None;
    m_pressGlobalPos = QPoint();
    m_startGeometry = QRect();
}

void Resizer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_activeArea == None) {
        const Qt::CursorShape shape = cursorFor(areaAt(event->pos()));
        // The cursor is set only when its shape changes.
        if (cursor().shape() != shape)
            setCursor(shape);
        return;
    }
    // Each move applies the total delta to the press-time geometry, so errors do not build up over
    // moves. The ring then follows through the target's Move and Resize events.
    if (m_target)
        m_target->setGeometry(
            resizedGeometry(m_activeArea, m_startGeometry, event->globalPos() - m_pressGlobalPos));
}

void Resizer::paintEvent(QPaintEvent *)
{
    // Opaque enough for the translucent window to receive the mouse over its mask.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
}
