#pragma once

#include "ui/protimeline/protimelineabstractitem.h"

#include <QVector>

// The time ruler along the top of the multi-track view: a base line, major ticks with their
// middle and minor ticks, and time labels at every n-th major tick counted from frame 0, so
// that scrolling never moves a label from one tick to another.
class ProTimelineRuler : public ProTimelineAbstractItem
{
public:
    static constexpr int RulerHeight = 35;

    struct MajorTick
    {
        double frame;
        bool labelled;
    };

    explicit ProTimelineRuler(QGraphicsItem *parent = nullptr);
    ~ProTimelineRuler() override;

    // Frames between two major ticks at a scale in pixels per frame.
    static double tickStep(double scale);
    // Major ticks between two frames; a label is wanted every n-th of them so that a label of
    // labelWidth pixels and 10 pixels of space fit between two.
    static QVector<MajorTick> majorTicks(double scale, double from, double to, double labelWidth);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;
};
