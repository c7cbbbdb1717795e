/*
 * Animates the two progress properties through a VorPropertyAnimator; applyStyle registers both
 * with the style's parameters. setDndActive and setBlurred go through runTo, which asks the
 * animator for the on or off state. When the direction reverses mid-run, runTo moves the new
 * running animation to the time at which its own curve gives the value already reached. It does
 * this with signals blocked and emits one change afterwards if the value moved. The setters are
 * the properties' WRITE functions that the animations drive; each emits only on a real change.
 */
#include "ui/simpletimeline/simpletimelineanimationcontroller.h"

#include "vordesktopapp/animators/vorpropertyanimator.h"
#include "vordesktopapp/vorstyle.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QtGlobal>

namespace {
constexpr int kDndAnimationId = 1010;
constexpr int kBlurAnimationId = 1011;
// These strings must equal the Q_PROPERTY names, since the animator drives the properties by name
// and runTo finds the animations by propertyName.
constexpr const char *kDndProperty = "dndActivateProgress";
constexpr const char *kBlurProperty = "blurProgress";

// Qt's fuzzy equality, which also holds for two zeros (qFuzzyCompare alone does not).
bool sameValue(double a, double b)
{
    return qFuzzyCompare(a, b) || (qFuzzyIsNull(a) && qFuzzyIsNull(b));
}
// The time in [0, 1] at which the rising curve reaches the progress (bisection).
double timeOfProgress(const QEasingCurve &curve, double progress)
{
    // Forty halvings shrink the interval to 2^-40 of the unit range. The curve is taken to rise,
    // so high ends as the earliest time found whose value reaches the progress; for a linear curve
    // and progress 0.3 it is about 0.3.
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2.0;
        if (curve.valueForProgress(mid) < progress)
            low = mid;
        else
            high = mid;
    }
    return high;
}
} // namespace

SimpleTimelineAnimationController::SimpleTimelineAnimationController(QObject *parent)
    : QObject(parent), m_animator(new VorPropertyAnimator(this))
{}

SimpleTimelineAnimationController::~SimpleTimelineAnimationController() = default;

void SimpleTimelineAnimationController::applyStyle()
{
    VorStyle *style = VorStyle::instance();
    m_animator->addAnimation(this, kDndProperty, style->animationParams(kDndAnimationId));
    m_animator->addAnimation(this, kBlurProperty, style->animationParams(kBlurAnimationId));
}

void SimpleTimelineAnimationController::setDndActive(bool on)
{
    runTo(kDndProperty, on, &SimpleTimelineAnimationController::m_dndActivateProgress,
          &SimpleTimelineAnimationController::dndActivateProgressChanged);
}

void SimpleTimelineAnimationController::setBlurred(bool on)
{
    runTo(kBlurProperty, on, &SimpleTimelineAnimationController::m_blurProgress,
          &SimpleTimelineAnimationController::blurProgressChanged);
}

void SimpleTimelineAnimationController::runTo(const char *name, bool on, double Self::*value,
                                              void (Self::*changed)(double))
{
    const double before = this->*value;
    // Turning: the animator's current target state differs from the requested one.
    const bool turning = m_animator->state(name) != on;
    // At either end, or with no change of direction, there is no half-way value to carry over, and
    // the animator's normal start is used.
    if (!turning || before <= 0.0 || before >= 1.0) {
        m_animator->setState(name, on, true);
        return;
    }
    // The two directions ease differently, so a run turned around half-way would go on along
    // the other curve at the same time and jump; it goes on from the value reached instead.
    {
        // Blocked so that the values passing through while the animation starts and is moved emit
        // nothing; the field still changes.
        const QSignalBlocker blocker(this);
        m_animator->setState(name, on, true);
        // The running animation of this property is looked up among the animator's child
        // QPropertyAnimation objects.
        const auto animations = m_animator->findChildren<QPropertyAnimation *>();
        for (QPropertyAnimation *animation : animations) {
            if (animation->propertyName() != name ||
                animation->state() != QAbstractAnimation::Running)
                continue;
            const double t = timeOfProgress(animation->easingCurve(), before);
            // With a 300 ms animation and t = 0.5, the animation jumps to 150 ms, where its curve
            // gives the value already reached.
            animation->setCurrentTime(qRound(t * animation->duration()));
        }
    }
    // One emission for the net change, since those made during the jump were blocked.
    if (!sameValue(this->*value, before))
        emit(this->*changed)(this->*value);
}

void SimpleTimelineAnimationController::setDndActivateProgress(double value)
{
    // An unchanged value emits nothing, so listeners repaint only on real steps.
    if (sameValue(value, m_dndActivateProgress))
        return;
    m_dndActivateProgress = value;
    emit dndActivateProgressChanged(value);
}

void SimpleTimelineAnimationController::setBlurProgress(double value)
{
    if (sameValue(value, m_blurProgress))
        return;
    m_blurProgress = value;
    emit blurProgressChanged(value);
}
