#include "vordesktopapp/widgets/vorwindow.h"

#include "vordesktopapp/animators/vorgeometryanimator.h"
#include "vordesktopapp/animators/voropacityanimator.h"
#include "vordesktopapp/vorstyle.h"

#include <QCursor>
#include <QPainter>
#include <QVBoxLayout>

VorWindow::VorWindow(int frameFlags, QWidget *parent, ShadowRendererType)
    : VorWidget(parent), m_frameFlags(frameFlags)
{
    // A parent only places the window; it stays a top-level of its own.
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("CentralWidget"));
    layout->addWidget(m_centralWidget);
    updateMargins();
}

VorWindow::~VorWindow() = default;

void VorWindow::setTitle(const QString &title)
{
    setWindowTitle(title);
}

void VorWindow::setBackground(const QBrush &brush)
{
    m_background = brush;
    VorWidget::setBackgroundBrush(this, brush);
    update();
}

void VorWindow::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void VorWindow::setBorderWidth(int width)
{
    m_borderWidth = width;
    updateMargins();
}

int VorWindow::borderWidth() const
{
    return isMaximized() || isFullScreen() ? 0 : m_borderWidth;
}

void VorWindow::updateMargins()
{
    const int m = borderWidth();
    if (layout())
        layout()->setContentsMargins(m, m, m, m);
    update();
}

void VorWindow::showAndActivate(ShowStrategy strategy, bool)
{
    if (!isVisible())
        adjustSize();
    QRect frame = geometry();
    switch (strategy) {
    case CenteredOnParent:
        if (QWidget *parent = parentWidget()) {
            frame.moveCenter(VorWidget::globalRect(parent->window()).center());
            move(VorWidget::keepOnScreen(frame, frame, 1, 0).topLeft());
        }
        break;
    case CursorPos:
        frame.moveTopLeft(QCursor::pos());
        move(VorWidget::keepOnScreen(frame, frame, 1, 0).topLeft());
        break;
    case CursorScreen:
        frame.moveCenter(availableGeometryAt(QCursor::pos()).center());
        move(frame.topLeft());
        break;
    case NoChange:
        break;
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    if (!testAttribute(Qt::WA_ShowWithoutActivating))
        activateWindow();
}

void VorWindow::paintEvent(QPaintEvent *)
{
    const int width = borderWidth();
    if (width <= 0 || !m_borderColor.isValid())
        return;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_borderColor);
    const QRect r = rect();
    painter.drawRect(QRect(0, 0, r.width(), width));
    painter.drawRect(QRect(0, r.height() - width, r.width(), width));
    painter.drawRect(QRect(0, width, width, r.height() - 2 * width));
    painter.drawRect(QRect(r.width() - width, width, width, r.height() - 2 * width));
}

QSize VorWindow::layoutSizeHint(QWidget *widget)
{
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->updateGeometry();
    widget->updateGeometry();
    // Rendering once polishes the tree and activates the layouts.
    widget->grab(QRect(QPoint(0, 0), QSize(-1, -1)));
    const QSize hint = widget->sizeHint();
    const int w = qBound(widget->minimumWidth(), hint.width(), widget->maximumWidth());
    const int h = qBound(widget->minimumHeight(),
                         widget->hasHeightForWidth() ? widget->heightForWidth(w) : hint.height(),
                         widget->maximumHeight());
    return QSize(w, h);
}

int VorWindow::placeNearRect(QWidget *, const QRect &anchor, Qt::Edge edge,
                             Qt::AlignmentFlag alignment, bool, const QPoint &offset, int step)
{
    const QRect start(pos(), layoutSizeHint(this));
    const int border = borderWidth();
    const auto place = [&](Qt::Edge e) {
        return VorWidget::keepOnScreen(
            anchor, VorWidget::rectAtEdge(anchor, start, e, alignment, offset), step, border);
    };
    QRect r = place(edge);
    if (r.intersects(anchor)) {
        Qt::Edge opposite = Qt::TopEdge;
        switch (edge) {
        case Qt::TopEdge:
            opposite = Qt::BottomEdge;
            break;
        case Qt::BottomEdge:
            opposite = Qt::TopEdge;
            break;
        case Qt::LeftEdge:
            opposite = Qt::RightEdge;
            break;
        case Qt::RightEdge:
            opposite = Qt::LeftEdge;
            break;
        }
        const QRect other = place(opposite);
        if (!other.intersects(anchor)) {
            r = other;
            edge = opposite;
        }
    }
    setGeometry(r);
    if (isHidden())
        showAndActivate(NoChange, false);
    return int(edge);
}

namespace {

// One animator of each kind per window, made on first use as the window's child.
template <typename Animator> Animator *windowAnimator(QWidget *window)
{
    for (QObject *child : window->children()) {
        if (auto *animator = dynamic_cast<Animator *>(child))
            return animator;
    }
    return new Animator(window);
}

} // namespace

void VorWindow::setNoActivate(bool on)
{
    setAttribute(Qt::WA_ShowWithoutActivating, on);
}

void VorWindow::setStayOnTop(QWidget *window, bool on)
{
    if (window)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

void VorWindow::setShowInTaskbar(QWidget *window, bool show)
{
    if (!window)
        return;
    // Clearing the tool bits must leave a window, not turn it into a child widget.
    const Qt::WindowFlags flags = window->windowFlags() & ~Qt::WindowType_Mask;
    window->setWindowFlags(flags | (show ? Qt::Window : Qt::Tool));
}

void VorWindow::setVisibleAnimated(QWidget *window, bool visible, bool animated, int duration,
                                   bool wait)
{
    auto *vorWindow = qobject_cast<VorWindow *>(window);
    if (!vorWindow)
        return;
    if (visible && vorWindow->isHidden()) {
        vorWindow->setWindowOpacity(0.01);
        vorWindow->showAndActivate(NoChange, false);
    }
    if (animated && duration == -1)
        duration = VorStyle::instance()->metric(13);
    windowAnimator<VorOpacityAnimator>(vorWindow)->setOpacity(visible ? 1.0 : 0.0, animated,
                                                              duration, wait);
}

void VorWindow::setGeometryAnimated(QWidget *window, const QRect &rect, bool animated, int duration,
                                    bool wait)
{
    if (!qobject_cast<VorWindow *>(window))
        return;
    if (animated && duration == -1)
        duration = VorStyle::instance()->metric(14);
    windowAnimator<VorGeometryAnimator>(window)->setGeometry(rect, animated, duration, wait);
}
