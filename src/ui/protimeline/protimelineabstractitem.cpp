/*
 * Holds a size and a brush for a graphics item whose bounding box and fill come from them. Every
 * size setter funnels into setSize(width, height), which lets a subclass adjust the size, skips
 * equal sizes and reports stored ones through sizeChanged.
 */
#include "ui/protimeline/protimelineabstractitem.h"

#include <QPainter>

static void initProTimelineResources()
{
    Q_INIT_RESOURCE(protimelineicons);
}

ProTimelineAbstractItem::ProTimelineAbstractItem(QGraphicsItem *parent) : QGraphicsObject(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    ensureResources();
}

ProTimelineAbstractItem::~ProTimelineAbstractItem() = default;

void ProTimelineAbstractItem::ensureResources()
{
    // The static's initializer runs once per process, so the resources are registered a single
    // time however many items are made.
    static const bool registered = (initProTimelineResources(), true);
    Q_UNUSED(registered);
}

void ProTimelineAbstractItem::setSize(qreal width, qreal height)
{
    // Runs before the comparison, so the values a subclass adjusts are the ones compared and
    // stored.
    aboutToResize(width, height);
    if (width == m_width && height == m_height)
        return;
    prepareGeometryChange();
    m_width = width;
    m_height = height;
    sizeChanged(width, height);
}

void ProTimelineAbstractItem::setSize(const QSizeF &size)
{
    setSize(size.width(), size.height());
}

void ProTimelineAbstractItem::setWidth(qreal width)
{
    setSize(width, m_height);
}

void ProTimelineAbstractItem::setHeight(qreal height)
{
    setSize(m_width, height);
}

void ProTimelineAbstractItem::setBrush(const QBrush &brush)
{
    m_brush = brush;
    update();
}

QRectF ProTimelineAbstractItem::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

void ProTimelineAbstractItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_brush.style() != Qt::NoBrush)
        painter->fillRect(boundingRect(), m_brush);
}

void ProTimelineAbstractItem::aboutToResize(qreal &, qreal &) {}

void ProTimelineAbstractItem::sizeChanged(qreal, qreal) {}
