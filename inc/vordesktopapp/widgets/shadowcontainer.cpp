/*
 * Shows a drop shadow for a frameless target. A translucent tool window shadowSize pixels larger
 * on each side is stacked under the target, and its inner widget, the size of the target, carries
 * a QGraphicsDropShadowEffect. The blur radius is the shadow size and sets both the outer margin
 * and the inner widget's offset. The mask cuts out the inner rectangle, so only the shadow band
 * shows. The event filters from Resizer::setupFrameWindow make the window follow the target's
 * geometry, visibility, window state and window opacity.
 */
#include "vordesktopapp/widgets/shadowcontainer.h"

#include "vordesktopapp/widgets/resizer.h"

#include <QEvent>
#include <QPalette>
#include <QRegion>
#include <QTimer>
#include <QWindow>
#include <cmath>

ShadowContainer::ShadowContainer(QWidget *target) : QWidget(target), m_target(target)
{
    Resizer::setupFrameWindow(this, target, "ShadowWidget");
    // Mouse events are not delivered to this widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_inner = new QWidget(this);
    m_inner->setAutoFillBackground(true);
    m_effect.setOffset(0, 2);
    // Starts with no blur and a transparent colour, so nothing shows until setShadowSize and
    // setShadowColor are called.
    m_effect.setBlurRadius(0);
    m_effect.setColor(Qt::transparent);
    m_inner->setGraphicsEffect(&m_effect);
    followTarget();
    // The target may not have a window handle yet; WinIdChange in the filter tries again.
    followOpacity();
}

// The effect member goes before the children, detaching itself from the inner widget, so the
// widget never deletes it.
ShadowContainer::~ShadowContainer() = default;

void ShadowContainer::setShadowColor(const QColor &color)
{
    if (m_effect.color() != color)
        m_effect.setColor(color);
}

QColor ShadowContainer::shadowColor() const
{
    return m_effect.color();
}

void ShadowContainer::setShadowSize(int size)
{
    // Compared after rounding, because shadowSize rounds the effect's real-valued radius.
    if (shadowSize() != size)
        m_effect.setBlurRadius(size);
}

int ShadowContainer::shadowSize() const
{
    return int(std::lround(m_effect.blurRadius()));
}

void ShadowContainer::setBackground(const QBrush &brush)
{
    QPalette palette = m_inner->palette();
    palette.setBrush(m_inner->backgroundRole(), brush);
    m_inner->setPalette(palette);
}

void ShadowContainer::followTarget()
{
    const int s = shadowSize();
    if (m_target)
        setGeometry(m_target->geometry().adjusted(-s, -s, s, s));
}

void ShadowContainer::updateVisibility()
{
    if (m_target)
        stackUnder(m_target);
    setVisible(Resizer::isFrameWanted(m_target));
    followTarget();
}

void ShadowContainer::updateMask()
{
    const int r = shadowSize();
    // For a 420x320 window with size 10, the inner widget sits at (10, 10) sized 400x300, the
    // target's own size.
    const QRect inner(r, r, width() - 2 * r, height() - 2 * r);
    m_inner->move(inner.topLeft());
    m_inner->setFixedSize(inner.size());
    setMask(QRegion(rect()).subtracted(QRegion(inner)));
}

void ShadowContainer::followOpacity()
{
    QWindow *handle = m_target ? m_target->windowHandle() : nullptr;
    if (!handle)
        return;
    // UniqueConnection keeps a repeated call for the same handle from connecting twice.
    connect(handle, &QWindow::opacityChanged, this, &QWidget::setWindowOpacity,
            Qt::UniqueConnection);
}

bool ShadowContainer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::Resize)
            updateMask();
        return false;
    }
    if (watched != m_target)
        return false;
    switch (Resizer::followOf(event->type())) {
    case Resizer::Follow::Geometry:
        followTarget();
        break;
    case Resizer::Follow::Visibility:
        updateVisibility();
        break;
    case Resizer::Follow::State:
        // Deferred by a zero timer, unlike in Resizer, so visibility is rechecked after the
        // current event has been handled.
        QTimer::singleShot(0, this, [this] { updateVisibility(); });
        break;
    case Resizer::Follow::Nothing:
        // A new native window brings a new QWindow handle, whose opacity has to be connected
        // again.
        if (event->type() == QEvent::WinIdChange)
            followOpacity();
        break;
    }
    return false;
}
