/*
 * Draws the busy animation itself when the range is empty. The first such paint starts a clock and
 * a repaint timer, and each paint places every dot from the elapsed time through an easing curve.
 * Any paint with a real range stops the timer and hands over to the base bar. The animation
 * therefore runs only while busy and starts from the beginning the next time.
 */
#include "ui/widgets/metroprogressbar.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QEasingCurve>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>

class MetroProgressBar::Private
{
public:
    Private();

    QColor color{0x00, 0x78, 0xD7};
    double dotRadius = 2.0;
    int framesPerSecond = 60;
    int cycleDuration = 3000;
    int pause = 500;
    int dotDelay = 250;
    int dotSpacing = 10;
    int dotCount = 5;
    QEasingCurve easing{QEasingCurve::BezierSpline};
    QBasicTimer timer;
    QElapsedTimer clock;
    Clock testClock;

    // When a test clock is set, it replaces the real one.
    qint64 elapsed() const { return testClock ? testClock() : clock.elapsed(); }
};

MetroProgressBar::Private::Private()
{
    // Fast at both ends, slow through the middle.
    easing.addCubicBezierSegment(QPointF(0.05, 0.47), QPointF(0.05, 0.47), QPointF(0.5, 0.5));
    easing.addCubicBezierSegment(QPointF(0.95, 0.53), QPointF(0.95, 0.53), QPointF(1.0, 1.0));
}

MetroProgressBar::MetroProgressBar(QWidget *parent) : VorProgressBar(parent), d(new Private) {}

MetroProgressBar::~MetroProgressBar() = default;

void MetroProgressBar::setColor(const QColor &color)
{
    d->color = color;
}

QColor MetroProgressBar::color() const
{
    return d->color;
}

void MetroProgressBar::setDotRadius(double radius)
{
    if (radius != d->dotRadius)
        d->dotRadius = radius;
}

double MetroProgressBar::dotRadius() const
{
    return d->dotRadius;
}

void MetroProgressBar::setClock(Clock clock)
{
    d->testClock = std::move(clock);
}

bool MetroProgressBar::isAnimating() const
{
    return d->timer.isActive();
}

void MetroProgressBar::paintEvent(QPaintEvent *event)
{
    if (maximum() != minimum()) {
        if (d->timer.isActive())
            d->timer.stop();
        VorProgressBar::paintEvent(event);
        return;
    }
    if (!d->timer.isActive()) {
        d->clock.start();
        // 1000 / 60 gives a repaint every 16 ms.
        d->timer.start(1000 / d->framesPerSecond, this);
    }

    // How far left of the widget each dot starts and how far right it ends. With 5 dots spaced 10
    // apart this is 50 pixels, enough to hide the trailing dots too.
    const double lead = std::max(double(d->dotSpacing * d->dotCount), d->dotRadius);
    // Each dot crosses in 3000 - 5*250 = 1750 ms, and dot i starts i*250 ms after the first. The
    // last dot moves from 1000 to 2750 ms, and all dots stay out of sight until the 3500 ms cycle
    // restarts.
    const double travel = d->cycleDuration - d->dotCount * d->dotDelay;
    const qint64 t = d->elapsed() % (d->cycleDuration + d->pause);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(d->color);
    const double y = height() / 2.0;
    for (int i = 0; i < d->dotCount; ++i) {
        // The curve holds values outside 0..1 at its ends, so a dot waits before and after.
        const double progress = (t - i * d->dotDelay) / travel;
        const double x =
            -lead + d->easing.valueForProgress(progress) * (width() + 2 * lead) - i * d->dotSpacing;
        painter.drawEllipse(QPointF(x, y), d->dotRadius, d->dotRadius);
    }
}

void MetroProgressBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->timer.timerId()) {
        // Each tick only repaints; positions come from the clock, so late ticks skip frames rather
        // than slow the animation.
        update();
        return;
    }
    VorProgressBar::timerEvent(event);
}
