/*
 * Intercepts wheel events on a viewport and replays them as smoothed scrolling. Each wheel event
 * appends a Step holding a scaled, possibly accelerated delta and a tick count. A timer then calls
 * tick, which sums every live step's share for that tick, rounds it, carries the fraction forward
 * and sends the integer as a synthetic wheel event to a usable scroll bar. The timer stops and the
 * carry clears once all steps are spent.
 */
#include "vordesktopapp/animators/vorwheelanimator.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

class VorWheelAnimator::Private : public QObject
{
public:
    struct Step
    {
        double delta = 0;
        int remaining = 0;
        // What its ticks gave so far: the last one gives the rest, so that the profile's
        // rounding never shortens a notch.
        double given = 0;
    };

    QWidget *viewport = nullptr;
    QPointer<QScrollBar> horizontal;
    QPointer<QScrollBar> vertical;
    std::unique_ptr<QWheelEvent> lastEvent;
    QTimer timer;
    bool enabled = true;
    int frequency = 120;
    int duration = 200;
    int profile = 3;
    bool swapped = false;
    bool inverted = false;
    double acceleration = 2.5;
    double stepRatio = 1.0;
    int ticksPerStep = 24;
    QList<Step> steps;
    QList<qint64> recent;
    // What the last tick's rounding held back: the next tick sends it, so that a scroll ends
    // where its notches lead instead of a few pixels short.
    double carry = 0;

    // Gives step.delta's share for the tick numbered k = n - remaining, shaped around the middle h
    // = n/2; each profile sums to about D over n ticks. Example: with n = 24 and h = 12, the
    // raised cosine at k = 12 has e = 0 and gives D*2/24 = D/12, while at k = 0 it has e = 12,
    // cos(pi)+1 = 0, and gives nothing.
    double weight(const Step &step) const
    {
        if (!enabled)
            return 0;
        const int n = ticksPerStep;
        if (n <= 0)
            return 0;
        const double h = n / 2.0;
        const double k = n - step.remaining;
        const double e = std::abs(k - h);
        const double D = step.delta;
        switch (profile) {
        case 0:
            return D / n;
        case 1:
            return D * 2 / n * (h - e) / h;
        case 2:
            return D * (1 - e * e / (h * h)) * 0.75 / h;
        case 3:
            return D * (std::cos(M_PI * e / h) + 1) / (2 * h);
        default:
            return 0;
        }
    }
};

VorWheelAnimator::VorWheelAnimator(QAbstractScrollArea *area)
    : VorWheelAnimator(area->viewport(), area->horizontalScrollBar(), area->verticalScrollBar())
{}

VorWheelAnimator::VorWheelAnimator(QWidget *viewport, QScrollBar *horizontal, QScrollBar *vertical)
    : QObject(viewport), d(new Private)
{
    d->viewport = viewport;
    d->horizontal = horizontal;
    d->vertical = vertical;
    const int lines = QApplication::wheelScrollLines();
    // One notch of 120 angle units is scaled by stepRatio; with 3 wheel scroll lines that is 120 /
    // 3 = 40.
    d->stepRatio = lines > 0 ? 1.0 / lines : 1.0;
    // 200 ms at 120 ticks per second gives 24 ticks per step.
    d->ticksPerStep = d->duration * d->frequency / 1000;
    if (viewport)
        viewport->installEventFilter(this);
    connect(&d->timer, &QTimer::timeout, this, &VorWheelAnimator::tick);
}

VorWheelAnimator::~VorWheelAnimator() = default;

void VorWheelAnimator::setEnabled(bool enabled)
{
    d->enabled = enabled;
}
bool VorWheelAnimator::isEnabled() const
{
    return d->enabled;
}
void VorWheelAnimator::setFrequency(int ticksPerSecond)
{
    d->frequency = ticksPerSecond;
}
int VorWheelAnimator::frequency() const
{
    return d->frequency;
}
void VorWheelAnimator::setDuration(int ms)
{
    d->duration = ms;
}
int VorWheelAnimator::duration() const
{
    return d->duration;
}
void VorWheelAnimator::setProfile(int profile)
{
    d->profile = profile;
}
int VorWheelAnimator::profile() const
{
    return d->profile;
}
void VorWheelAnimator::setOrientationSwapped(bool swapped)
{
    d->swapped = swapped;
}
bool VorWheelAnimator::isOrientationSwapped() const
{
    return d->swapped;
}
void VorWheelAnimator::setInverted(bool inverted)
{
    d->inverted = inverted;
}
bool VorWheelAnimator::isInverted() const
{
    return d->inverted;
}
void VorWheelAnimator::setAcceleration(double acceleration)
{
    d->acceleration = acceleration;
}
double VorWheelAnimator::acceleration() const
{
    return d->acceleration;
}
void VorWheelAnimator::setStepRatio(double ratio)
{
    d->stepRatio = ratio;
}
double VorWheelAnimator::stepRatio() const
{
    return d->stepRatio;
}

bool VorWheelAnimator::isScrolling() const
{
    return d->timer.isActive();
}

bool VorWheelAnimator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != d->viewport || event->type() != QEvent::Wheel || !d->enabled)
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Wheel events within the last 500 ms measure the burst, which reaches 1 at 15 events. With
    // acceleration 2.5 a delta then grows to delta + 2.5 * delta = 3.5 times.
    d->recent.append(now);
    while (!d->recent.isEmpty() && now - d->recent.first() > 500)
        d->recent.removeFirst();
    const double burst = std::min(d->recent.size() / 15.0, 1.0);
    // The event is copied for its position, buttons and axis; tick uses the latest copy for all
    // steps.
    d->lastEvent.reset(new QWheelEvent(*wheel));
    // Recomputed on each event, so frequency and duration changes take effect from the next step.
    d->ticksPerStep = d->duration * d->frequency / 1000;
    // angleDelta replaces the deprecated single delta: the axis that moved.
    const QPoint angle = wheel->angleDelta();
    double delta = (angle.y() != 0 ? angle.y() : angle.x()) * d->stepRatio;
    if (d->acceleration > 0)
        delta = delta + d->acceleration * delta * burst;
    if (d->inverted)
        delta = -delta;
    d->steps.append({delta, d->ticksPerStep});
    // Restarting the timer on each event also restarts the wait before the next tick.
    d->timer.start(1000 / std::max(1, d->frequency));
    // Returning true consumes the original event, so the scroll bars receive only synthetic ones.
    return true;
}

void VorWheelAnimator::tick()
{
    double sum = d->carry;
    for (Private::Step &step : d->steps) {
        // When disabled mid-scroll, the remaining ticks give nothing and the steps simply run out.
        const double share = !d->enabled           ? 0
                             : step.remaining <= 1 ? step.delta - step.given
                                                   : d->weight(step);
        step.given += share;
        sum += share;
        --step.remaining;
    }
    // Example: a sum of 2.6 sends 3 and carries -0.4 into the next tick.
    const int delta = qRound(sum);
    d->carry = sum - delta;
    // Only leading spent steps are removed. A spent step behind a live one keeps ticking, but its
    // share is delta - given = 0.
    while (!d->steps.isEmpty() && d->steps.first().remaining <= 0)
        d->steps.removeFirst();
    if (d->lastEvent) {
        const QPoint angle = d->lastEvent->angleDelta();
        // A purely horizontal last turn scrolls horizontally; any vertical component picks
        // vertical.
        Qt::Orientation orientation =
            (angle.y() == 0 && angle.x() != 0) ? Qt::Horizontal : Qt::Vertical;
        if (d->swapped)
            orientation = orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
        // A bar whose maximum is below 1 has nothing to scroll, so the other bar is used and the
        // orientation follows it.
        const auto usable = [](QScrollBar *bar) { return bar && bar->maximum() >= 1; };
        QScrollBar *target = nullptr;
        if (orientation == Qt::Horizontal) {
            if (usable(d->horizontal)) {
                target = d->horizontal;
            } else if (usable(d->vertical)) {
                target = d->vertical;
                orientation = Qt::Vertical;
            }
        } else {
            if (usable(d->vertical)) {
                target = d->vertical;
            } else if (usable(d->horizontal)) {
                target = d->horizontal;
                orientation = Qt::Horizontal;
            }
        }
        if (target) {
            const QPoint angleDelta =
                orientation == Qt::Horizontal ? QPoint(delta, 0) : QPoint(0, delta);
            // The synthetic event carries only the rounded angle delta, with no modifiers and no
            // scroll phase.
            QWheelEvent synthetic(d->lastEvent->position(), d->lastEvent->globalPosition(),
                                  QPoint(), angleDelta, d->lastEvent->buttons(), Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &synthetic);
        }
    }
    if (d->steps.isEmpty()) {
        d->timer.stop();
        d->carry = 0;
    }
}
