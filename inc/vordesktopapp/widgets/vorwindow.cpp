#include "vordesktopapp/widgets/vorwindow.h"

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
