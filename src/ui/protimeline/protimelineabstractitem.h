#pragma once

#include <QBrush>
#include <QGraphicsObject>
#include <QSizeF>

// The base of every item of the multi-track timeline: a rectangle of a width in frames and a
// height in pixels, filled with a brush. Mouse handling is the view's, so items take no button.
class ProTimelineAbstractItem : public QGraphicsObject
{
public:
    explicit ProTimelineAbstractItem(QGraphicsItem *parent = nullptr);
    ~ProTimelineAbstractItem() override;

    void setSize(qreal width, qreal height);
    void setSize(const QSizeF &size);
    void setWidth(qreal width);
    void setHeight(qreal height);
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    qreal right() const { return x() + m_width; }

    QBrush brush() const { return m_brush; }
    void setBrush(const QBrush &brush);

    // Registers the timeline's pictures (":/old_icons"), which live in this static library.
    static void ensureResources();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

protected:
    // Called with the size about to be stored; an item may change it.
    virtual void aboutToResize(qreal &width, qreal &height);
    virtual void sizeChanged(qreal width, qreal height);

private:
    qreal m_width = 0.0;
    qreal m_height = 0.0;
    QBrush m_brush{Qt::NoBrush};
};
