/*
 * Draws the snap line as a one-pixel line at the centre of a band Thickness wide, with a glow that
 * fades to transparent toward both edges of the band. setOrientation decides whether Thickness
 * fixes the width or the height, and it rebuilds the glow brush to match.
 */
#include "ui/protimeline/protimelinesnapline.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor SnapColor(0x19, 0xA1, 0x70);

} // namespace

ProTimelineSnapLine::ProTimelineSnapLine(QGraphicsItem *parent) : ProTimelineAbstractItem(parent)
{
    setFlag(ItemIgnoresTransformations);
    setOrientation(Qt::Vertical);
}

ProTimelineSnapLine::~ProTimelineSnapLine() = default;

void ProTimelineSnapLine::setOrientation(Qt::Orientation orientation)
{
    // boundingRect depends on the orientation, so the scene must be told before the orientation
    // changes.
    prepareGeometryChange();
    m_orientation = orientation;
    if (orientation == Qt::Horizontal)
        setHeight(Thickness);
    else
        setWidth(Thickness);
    // The gradient runs from the band's outer edge (transparent) to the centre line (alpha 100).
    // ReflectSpread mirrors it onto the other half, so the glow fades out on both sides.
    QLinearGradient glow = orientation == Qt::Horizontal ? QLinearGradient(0, -height() / 2, 0, 0)
                                                         : QLinearGradient(-width() / 2, 0, 0, 0);
    glow.setSpread(QGradient::ReflectSpread);
    glow.setColorAt(0, Qt::transparent);
    QColor edge = SnapColor;
    edge.setAlpha(100);
    glow.setColorAt(1, edge);
    m_glowBrush = QBrush(glow);
    update();
}

QRectF ProTimelineSnapLine::boundingRect() const
{
    if (m_orientation == Qt::Horizontal)
        return QRectF(0, -height() / 2, width(), height());
    // Centred on the line across its thickness and starting at 0 along its length, which puts the
    // drawn line on the item's position.
    return QRectF(-width() / 2, 0, width(), height());
}

void ProTimelineSnapLine::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->fillRect(boundingRect(), m_glowBrush);
    painter->setPen(SnapColor);
    if (m_orientation == Qt::Horizontal)
        painter->drawLine(QPointF(0, 0), QPointF(width(), 0));
    else
        painter->drawLine(QPointF(0, 0), QPointF(0, height()));
    painter->restore();
}
