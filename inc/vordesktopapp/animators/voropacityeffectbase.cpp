/*
 * Shared opacity effect: the constructor installs the effect on its widget, setOpacity clamps the
 * value and repaints only on a change, and draw paints the widget's pixmap at the stored opacity
 * in device coordinates.
 */
#include "vordesktopapp/animators/voropacityeffectbase.h"

#include "vordesktopapp/painting/vorpainting.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

VorOpacityEffectBase::VorOpacityEffectBase(QWidget *widget) : QGraphicsEffect(widget)
{
    setEnabled(true);
    if (widget)
        widget->setGraphicsEffect(this);
}

void VorOpacityEffectBase::setOpacity(double opacity)
{
    const double x = qBound(0.0, opacity, 1.0);
    if (VorPainting::fuzzyEqual(x, m_opacity))
        return;
    m_opacity = x;
    update();
}

void VorOpacityEffectBase::draw(QPainter *painter)
{
    if (std::abs(m_opacity) <= 1e-12)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(m_opacity);
    // The pixmap is already in device coordinates, so the world transform is cleared to draw it
    // unscaled at its offset.
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
