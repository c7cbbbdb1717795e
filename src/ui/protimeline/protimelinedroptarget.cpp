/*
 * Draws the drop target as an outline just inside its bounding rectangle. The top and bottom edges
 * use a pen one scene unit wide. The two sides use a pen divided by the painter's x scale, so a
 * zoomed view does not widen them.
 */
#include "ui/protimeline/protimelinedroptarget.h"

#include <QPainter>

namespace {

const QColor DropOutlineColor(0x19, 0xA1, 0x70);

} // namespace

ProTimelineDropTarget::ProTimelineDropTarget(QGraphicsItem *parent)
    : ProTimelineAbstractItem(parent)
{}

ProTimelineDropTarget::~ProTimelineDropTarget() = default;

void ProTimelineDropTarget::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = boundingRect().adjusted(0, 0, -1, -1);
    // Shrinking by one unit keeps the right and bottom lines inside the item. An item narrower or
    // shorter than one unit gets a negative size and draws nothing.
    if (r.width() < 0 || r.height() < 0)
        return;
    const double scale = painter->worldTransform().m11();
    painter->save();
    painter->setPen(QPen(DropOutlineColor, 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    // Along x one unit is a frame: the sides get a pen of one device pixel.
    painter->setPen(QPen(DropOutlineColor, scale > 0 ? 1 / scale : 1, Qt::SolidLine, Qt::FlatCap,
                         Qt::BevelJoin));
    painter->drawLine(r.topLeft(), r.bottomLeft());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}
