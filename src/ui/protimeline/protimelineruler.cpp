/*
 * Draws the time ruler and picks its tick spacing from the zoom. tickStep maps the view's x scale,
 * in pixels per frame, to a step in frames. majorTicks lays ticks on multiples of that step across
 * the exposed range and marks which ones carry a label. paint fills the exposed part and draws the
 * base line near the bottom edge. For each major tick it then draws a half-step tick and four
 * sixth-step ticks, and any label is drawn in device coordinates.
 */
#include "ui/protimeline/protimelineruler.h"

#include "ui/protimeline/protimelineframes.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <cmath>

namespace {

const QColor RulerBackground(0x29, 0x29, 0x29);
const QColor TickColor(0xA7, 0xA7, 0xA7);

} // namespace

ProTimelineRuler::ProTimelineRuler(QGraphicsItem *parent) : ProTimelineAbstractItem(parent)
{
    // With the extended style option, paint gets the exposed rectangle, so it only walks the ticks
    // of the part being redrawn.
    setFlag(ItemUsesExtendedStyleOption);
    setHeight(RulerHeight);
}

ProTimelineRuler::~ProTimelineRuler() = default;

double ProTimelineRuler::tickStep(double scale)
{
    struct Step
    {
        double above;
        double frames;
    };
    // The first threshold the scale exceeds wins. For example, scale 0.5 is not above 1.8 or 0.8
    // but is above 0.3, which gives 125 frames. Scales at or below 0.00376 fall through to 45000.
    static const Step steps[] = {{1.8, 25},    {0.8, 50},      {0.3, 125},
                                 {0.22, 250},  {0.12, 500},    {0.0598, 750},
                                 {0.03, 1500}, {0.0045, 7500}, {0.00376, 22500}};
    for (const Step &step : steps) {
        if (scale > step.above)
            return step.frames;
    }
    return 45000;
}

QVector<ProTimelineRuler::MajorTick> ProTimelineRuler::majorTicks(double scale, double from,
                                                                  double to, double labelWidth)
{
    QVector<MajorTick> ticks;
    if (!(scale > 0))
        return ticks;
    const double g = tickStep(scale);
    // n is how many steps one label and its 10 pixels of space need, and it is at least 1. For
    // example, labelWidth 50, scale 0.5 and step 125 give 60 / 0.5 / 125 + 1 = 1.96, so n is 1 and
    // every tick is labelled.
    const qint64 n = qMax<qint64>(1, qint64((labelWidth + 10) / scale / g + 1));
    // from is truncated to a whole multiple of the step, so h is that tick's index from frame 0,
    // and h % n tests it.
    qint64 h = qint64(from) / qint64(g);
    double l = double(h) * g;
    // At least one step past the first tick is covered, even when to lies before it.
    const double last = qMax(l + g, to);
    for (; l <= last; l += g, ++h)
        ticks.append({l, h % n == 0});
    return ticks;
}

void ProTimelineRuler::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF exposed = option ? option->exposedRect : boundingRect();
    const double d = painter->worldTransform().m11();
    if (!(d > 0))
        return;
    const double e = height() - 2;
    painter->save();
    painter->fillRect(exposed, RulerBackground);
    painter->setPen(QPen(TickColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(QPointF(0, e), QPointF(width(), e));

    const QFontMetrics metrics = option ? option->fontMetrics : QFontMetrics(painter->font());
    const double g = tickStep(d);
    // The pen widths are divided by the x scale, so tick strokes stay two and one device pixels
    // wide at any zoom.
    const QPen major(TickColor, 2 / d, Qt::SolidLine, Qt::FlatCap);
    const QPen minor(TickColor, 1 / d, Qt::SolidLine, Qt::FlatCap);
    const QVector<MajorTick> ticks =
        majorTicks(d, exposed.x(), exposed.x() + exposed.width(),
                   metrics.horizontalAdvance(QStringLiteral("00:00:00")));
    for (const MajorTick &tick : ticks) {
        const double l = tick.frame;
        painter->setPen(major);
        painter->drawLine(QPointF(l, e - 6), QPointF(l, e));
        if (tick.labelled) {
            // Labels are drawn untransformed so the text keeps its shape at every zoom.
            const QPointF at = painter->worldTransform().map(QPointF(l, height() / 2));
            const QString text = ProTimelineFrames::framesToTime(l).toString();
            painter->save();
            painter->resetTransform();
            painter->drawText(at, text);
            painter->restore();
        }
        painter->setPen(minor);
        // The half-step tick and the sixth-step ticks at 1, 2, 4 and 5 are drawn; 3/6 would fall
        // on the half-step tick. The short ticks are 6 and 4 units tall, standing on the base
        // line.
        painter->drawLine(QPointF(l + g / 2, e - 6), QPointF(l + g / 2, e));
        for (int i : {1, 2, 4, 5})
            painter->drawLine(QPointF(l + i * g / 6, e - 4), QPointF(l + i * g / 6, e));
    }
    painter->restore();
}
