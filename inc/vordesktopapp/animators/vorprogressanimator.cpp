/*
 * Drives one double "progress" value on this object through a child VorPropertyAnimator. setState
 * animates it toward the end value (on) or the start value (off), and setProgress emits
 * progressChanged only when the value really moves.
 */
#include "vordesktopapp/animators/vorprogressanimator.h"

#include "vordesktopapp/animators/vorpropertyanimator.h"

namespace {
constexpr const char *kProgress = "progress";
}

VorProgressAnimator::VorProgressAnimator(QObject *parent, const VorAnimationParams &params)
    : QObject(parent), m_animator(new VorPropertyAnimator(this))
{
    m_animator->addAnimation(this, kProgress, params);
}

VorProgressAnimator::~VorProgressAnimator() = default;

void VorProgressAnimator::setState(bool on)
{
    m_animator->setState(kProgress, on, true);
}

void VorProgressAnimator::setStateImmediately(bool on)
{
    m_animator->setState(kProgress, on, false);
    // A stopped animation only moves its time: the value is set here.
    const VorAnimationParams params = m_animator->animationParams(kProgress);
    setProgress((on ? params.endValue : params.startValue).toDouble());
}

bool VorProgressAnimator::state() const
{
    return m_animator->state(kProgress);
}

bool VorProgressAnimator::isRunning() const
{
    return m_animator->isRunning(kProgress);
}

VorAnimationParams VorProgressAnimator::animationParams() const
{
    return m_animator->animationParams(kProgress);
}

void VorProgressAnimator::setAnimationParams(const VorAnimationParams &params)
{
    // Re-adding an existing name only replaces easing, durations and start and end values; the
    // recorded state and the current time stay.
    m_animator->addAnimation(this, kProgress, params);
}

void VorProgressAnimator::setProgress(double progress)
{
    // An equal value emits nothing, so repeated animation writes of the same value cause no extra
    // signals.
    if (qFuzzyCompare(progress, m_progress))
        return;
    m_progress = progress;
    emit progressChanged(progress);
}
