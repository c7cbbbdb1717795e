/*
 * Paints its widget's pixmap at a stored opacity clamped to 0..1, and repaints only when the value
 * really changes.
 */
#include "vordesktopapp/animators/qcustomopacityeffect.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

QCustomOpacityEffect::QCustomOpacityEffect(QWidget *widget) : QGraphicsEffect(widget)
{
    setEnabled(true);
    if (widget)
        widget->setGraphicsEffect(this);
}

void QCustomOpacityEffect::setOpacity(double opacity)
{
    const double x = qBound(0.0, opacity, 1.0);
    // Relative comparison: a change under a 10^-12 part of the smaller value is ignored, e.g. 0.5
    // to 0.5 + 1e-13; from exactly 0 any nonzero value counts.
    if (std::abs(x - m_opacity) * 1000000000000. <= std::min(std::abs(x), std::abs(m_opacity)))
        return;
    m_opacity = x;
    update();
}

void QCustomOpacityEffect::draw(QPainter *painter)
{
    // At zero opacity nothing is drawn.
    if (std::abs(m_opacity) <= 1e-12)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(m_opacity);
    // The pixmap is already in device coordinates, so the transform is reset to draw it unchanged
    // at the offset.
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
