/*
 * Drives one double property, progress, through a property animator that holds a single animation
 * named after that property on this object. setState starts the animation towards the end or start
 * value, and each value the animator writes arrives through setProgress, which emits
 * progressChanged only when the value really moves. setStateImmediately stops the animation and
 * writes the endpoint itself.
 */
#include "vordesktopapp/vorprogressanimator.h"

#include "vordesktopapp/animators/vorpropertyanimator.h"

namespace {
// The animator finds the property by this name, so it must match the Q_PROPERTY in the header, or
// the animation would write nothing.
const char progressName[] = "progress";
}

VorProgressAnimator::VorProgressAnimator(QObject *parent, const VorAnimationParams &params)
    : QObject(parent), m_animator(new VorPropertyAnimator(this))
{
    m_animator->addAnimation(this, progressName, params);
}

VorProgressAnimator::~VorProgressAnimator() = default;

void VorProgressAnimator::setState(bool on)
{
    m_animator->setState(progressName, on, true);
}

void VorProgressAnimator::setStateImmediately(bool on)
{
    m_animator->setState(progressName, on, false);
    // A stopped animation does not write its property, so the value is put there directly.
    const VorAnimationParams params = m_animator->animationParams(progressName);
    // The endpoint is a QVariant turned into a double; with a start of 0.0 and an end of 1.0,
    // jumpForward sets 1.0 and jumpBackward sets 0.0.
    setProgress((on ? params.endValue : params.startValue).toDouble());
}

bool VorProgressAnimator::state() const
{
    return m_animator->state(progressName);
}

bool VorProgressAnimator::isRunning() const
{
    return m_animator->isRunning(progressName);
}

VorAnimationParams VorProgressAnimator::animationParams() const
{
    return m_animator->animationParams(progressName);
}

void VorProgressAnimator::setAnimationParams(const VorAnimationParams &params)
{
    m_animator->addAnimation(this, progressName, params);
}

void VorProgressAnimator::setProgress(double progress)
{
    // A repeated animation step with the same value emits nothing, so bound widgets are not
    // redrawn for it.
    if (qFuzzyCompare(progress, m_progress))
        return;
    m_progress = progress;
    emit progressChanged(progress);
}
