/*
 * Wraps one QVariantAnimation owned by the animator: each animated value goes to the subclass's
 * apply(), and the animation's finished signal is forwarded. setDuration() only stores a value,
 * which the next fresh start reads.
 */
#include "vordesktopapp/animators/vorabstractanimator.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

class VorAbstractAnimator::Private
{
public:
    QWidget *target = nullptr;
    QVariantAnimation *animation = nullptr;
    // Duration of the next fresh run; a run restarted midway ignores it.
    int duration = 0;
};

VorAbstractAnimator::VorAbstractAnimator(QWidget *target) : QObject(target), d(new Private)
{
    d->target = target;
    d->animation = new QVariantAnimation(this);
    d->animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(d->animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { apply(value); });
    connect(d->animation, &QAbstractAnimation::finished, this, &VorAbstractAnimator::finished);
}

VorAbstractAnimator::~VorAbstractAnimator() = default;

bool VorAbstractAnimator::isRunning() const
{
    return d->animation->state() == QAbstractAnimation::Running;
}

void VorAbstractAnimator::stop()
{
    d->animation->stop();
}

void VorAbstractAnimator::setEasingCurve(const QEasingCurve &curve)
{
    d->animation->setEasingCurve(curve);
}

void VorAbstractAnimator::setDuration(int ms)
{
    d->duration = ms;
}

QWidget *VorAbstractAnimator::target() const
{
    return d->target;
}

void VorAbstractAnimator::animate(const QVariant &from, const QVariant &to, bool animated,
                                  bool wait)
{
    QVariantAnimation *animation = d->animation;
    // Equal values: a running animation is stopped and nothing is applied.
    if (from == to) {
        if (isRunning())
            animation->stop();
        return;
    }
    if (d->target && d->target->isVisible() && animated) {
        if (isRunning()) {
            // Continues in the time left: if a 300 ms run is at 120 ms, the new run from the
            // caller's current value to the new end takes 180 ms, whatever setDuration() was
            // given.
            const int t = animation->currentTime();
            const int total = animation->duration();
            animation->stop();
            animation->setStartValue(from);
            animation->setCurrentTime(0);
            animation->setDuration(std::max(0, total - t));
        } else {
            animation->setStartValue(from);
            animation->setCurrentTime(0);
            animation->setDuration(d->duration);
        }
        animation->setEndValue(to);
        // KeepWhenStopped, because the animation belongs to this object and is reused.
        animation->start(QAbstractAnimation::KeepWhenStopped);
        if (wait) {
            // Only events other than user input are processed, so clicks cannot start new work
            // during the wait.
            while (animation->state() != QAbstractAnimation::Stopped)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        return;
    }
    // For a hidden target or an unanimated request, the end value is applied at once.
    if (isRunning())
        animation->stop();
    apply(to);
}
