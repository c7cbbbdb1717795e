/*
 * Keeps the play cursor on whole, non-negative frames and reports every settled move through
 * cursorPositionChanged. The head polygon and the hit shape are rebuilt in sizeChanged, so paint
 * and shape only read cached geometry.
 */
#include "ui/protimeline/protimelineslider.h"

#include <QPainter>

namespace {

const QColor CursorColor(0xFF, 0xCE, 0x0C);
constexpr qreal CursorWidth = 5;

} // namespace

ProTimelineSlider::ProTimelineSlider(QGraphicsItem *parent) : ProTimelineAbstractItem(parent)
{
    // ItemSendsGeometryChanges is what routes position changes through itemChange.
    // ItemIgnoresTransformations keeps the cursor's width in device pixels at any zoom.
    setFlags(ItemSendsGeometryChanges | ItemIgnoresTransformations);
    setWidth(CursorWidth);
}

ProTimelineSlider::~ProTimelineSlider() = default;

void ProTimelineSlider::sizeChanged(qreal width, qreal)
{
    m_head = QPolygonF(
        {QPointF(0, 14), QPointF(0, 0), QPointF(width, 0), QPointF(width, 12), QPointF(0, 14)});
    m_shape = QPainterPath();
    // The hit shape is only HeadHeight tall, so presses below the head pass through to the clips.
    // It also reaches 5 pixels past each side, which makes the thin head easier to grab.
    m_shape.addRect(QRectF(-5, 0, width + 10, HeadHeight));
}

QRectF ProTimelineSlider::boundingRect() const
{
    // Widened by the same 5 pixels as the shape, so the grab margin lies inside the painted and
    // hit area.
    return ProTimelineAbstractItem::boundingRect().adjusted(-5, 0, 5, 0);
}

QPainterPath ProTimelineSlider::shape() const
{
    return m_shape;
}

void ProTimelineSlider::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setPen(CursorColor);
    painter->setBrush(CursorColor);
    painter->drawLine(QPointF(0, 0), QPointF(0, height()));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawPolygon(m_head, Qt::OddEvenFill);
    painter->restore();
}

QVariant ProTimelineSlider::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionChange) {
        // Snaps to a whole frame and clamps to 0: x 12.6 becomes 13, and -3.2 becomes 0. y is
        // kept, so the cursor only ever moves horizontally.
        const qint64 frame = qMax<qint64>(0, qRound64(value.toPointF().x()));
        return QPointF(double(frame), y());
    }
    if (change == ItemPositionHasChanged)
        emit cursorPositionChanged(value.toPointF().x());
    return ProTimelineAbstractItem::itemChange(change, value);
}
