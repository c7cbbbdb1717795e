/*
 * A fixed-size widget that paints one icon looked up by name from the shared icon provider. The
 * size hint is the explicit icon size when valid, otherwise the icon's own size, grown by the
 * contents margins. Setting the icon or its size requests a new layout; alignment and tint changes
 * only repaint. A disabled label paints at 70% opacity.
 */
#include "vordesktopapp/widgets/voriconlabel.h"

#include "vordesktopapp/painting/voriconsprovider.h"

#include <QPainter>

VorIconLabel::VorIconLabel(QWidget *parent) : VorWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

VorIconLabel::VorIconLabel(const QString &iconName, QWidget *parent) : VorIconLabel(parent)
{
    setIcon(iconName);
}

VorIconLabel::VorIconLabel(const char *iconName, QWidget *parent) : VorIconLabel(parent)
{
    setIcon(iconName);
}

void VorIconLabel::setIcon(const QString &iconName)
{
    // The name is converted with toLocal8Bit before the lookup.
    setIcon(iconName.toLocal8Bit().constData());
}

void VorIconLabel::setIcon(const char *iconName)
{
    // A null name clears the label to an empty VorIcon.
    m_icon = iconName ? VorIconsProvider::instance()->icon(iconName) : VorIcon();
    updateGeometry();
}

void VorIconLabel::setAlignment(int alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void VorIconLabel::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void VorIconLabel::setIconSize(const QSize &size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    updateGeometry();
    update();
}

QSize VorIconLabel::minimumSizeHint() const
{
    const QSize size = m_iconSize.isValid() ? m_iconSize : m_icon.size();
    // When neither size is valid, the hint is 0x0 plus the margins.
    return VorWidget::grownBy(size.isValid() ? size : QSize(0, 0), contentsMargins());
}

QSize VorIconLabel::sizeHint() const
{
    return minimumSizeHint();
}

void VorIconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.7);
    m_icon.paint(&painter, rect(), m_alignment, m_iconSize, m_color, VorPainting::Normal);
}
