#pragma once

#include "ui/protimeline/protimelineabstractitem.h"

#include <QPainterPath>
#include <QPolygonF>

// The play cursor: a line down the view with a head in the ruler, drawn in device pixels at
// every zoom. It stands on whole frames, never before frame 0.
class ProTimelineSlider : public ProTimelineAbstractItem
{
    Q_OBJECT

public:
    static constexpr int HeadHeight = 19;

    explicit ProTimelineSlider(QGraphicsItem *parent = nullptr);
    ~ProTimelineSlider() override;

    QRectF boundingRect() const override;
    // Only the head finds the cursor.
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

signals:
    void cursorPositionChanged(double frame);

protected:
    void sizeChanged(qreal width, qreal height) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QPainterPath m_shape;
    QPolygonF m_head;
};
