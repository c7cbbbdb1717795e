#pragma once

#include "ui/protimeline/protimelineabstractitem.h"

// The line shown where a dragged edge snaps: a thin line with a glow on both sides, drawn in
// device pixels at every zoom.
class ProTimelineSnapLine : public ProTimelineAbstractItem
{
public:
    static constexpr int Thickness = 11;

    explicit ProTimelineSnapLine(QGraphicsItem *parent = nullptr);
    ~ProTimelineSnapLine() override;

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

private:
    QBrush m_glowBrush;
    Qt::Orientation m_orientation = Qt::Vertical;
};
