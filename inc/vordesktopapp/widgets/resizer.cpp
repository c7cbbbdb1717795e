#include "vordesktopapp/widgets/resizer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace {

Qt::CursorShape cursorFor(Resizer::Area area)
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

Qt::Edges edgesFor(Resizer::Area area)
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

} // namespace

Resizer::Resizer(QWidget *target) : QWidget(target), m_target(target)
{
    setObjectName(QStringLiteral("Resizer"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(objectName());
    setMouseTracking(true);
    installEventFilter(this);
    if (target)
        target->installEventFilter(this);
    followTarget();
}

Resizer::~Resizer() = default;

bool Resizer::isFrameWanted(const QWidget *target)
{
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
    setVisible(isFrameWanted(m_target));
    followTarget();
}

void Resizer::updateAreas()
{
    const int w = width();
    const int h = height();
    const int a = kGrip + kMargin;
    const int c = kMargin + 2 * kGrip;
    m_inner = QRect(a, a, w - 2 * a, h - 2 * a);
    setMask(QRegion(rect()).subtracted(QRegion(m_inner)));
    m_topLeft = QRect(0, 0, c, c);
    m_topRight = QRect(w - c, 0, c, c);
    m_bottomLeft = QRect(0, h - c, c, c);
    m_bottomRight = QRect(w - c, h - c, c, c);
    m_top = QRect(c, 0, w - 2 * c, a);
    m_bottom = QRect(c, h - a, w - 2 * c, a);
    m_left = QRect(0, c, a, h - 2 * c);
    m_right = QRect(w - a, c, a, h - 2 * c);
}

Resizer::Area Resizer::areaAt(const QPoint &p) const
{
    if (m_inner.contains(p))
        return None;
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
    QRect r = start;
    if (area == Top || area == TopLeft || area == TopRight)
        r.setTop(r.top() + delta.y());
    if (area == Left || area == TopLeft || area == BottomLeft)
        r.setLeft(r.left() + delta.x());
    if (area == Bottom || area == BottomLeft || area == BottomRight)
        r.setBottom(r.bottom() + delta.y());
    if (area == Right || area == TopRight || area == BottomRight)
        r.setRight(r.right() + delta.x());
    const int minW = m_target ? m_target->minimumWidth() : 0;
    const int minH =
        m_target ? qMax(m_target->minimumHeight(), m_target->heightForWidth(r.width())) : 0;
    if (area == Top || area == Left || area == TopLeft || area == TopRight || area == BottomLeft) {
        // The opposite edge stays where it was.
        if (r.width() < minW && area != TopRight)
            r.setLeft(r.left() + r.width() - minW);
        if (r.height() < minH && area != BottomLeft)
            r.setTop(r.top() + r.height() - minH);
    }
    if (r.width() < minW)
        r.setWidth(minW);
    if (r.height() < minH)
        r.setHeight(minH);
    return r;
}

bool Resizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::Resize) {
            updateAreas();
            return true;
        }
        return false;
    }
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        followTarget();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::WindowStateChange:
        updateVisibility();
        break;
    default:
        break;
    }
    return false;
}

void Resizer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->buttons() != Qt::LeftButton)
        return;
    m_activeArea = areaAt(event->pos());
    if (m_activeArea == None)
        return;
    // The window manager resizes where it can; otherwise the drag below does.
    QWindow *handle = m_target ? m_target->windowHandle() : nullptr;
    if (handle && handle->startSystemResize(edgesFor(m_activeArea))) {
        m_activeArea = None;
        return;
    }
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
        if (cursor().shape() != shape)
            setCursor(shape);
        return;
    }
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
