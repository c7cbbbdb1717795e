/*
 * Keeps a map from property name to an Entry holding one QPropertyAnimation, its last requested
 * state and its parameters. addAnimation creates or updates an entry, and setState runs it forward
 * toward the end value or backward toward the start value, either animated or by jumping its time.
 * A directionChanged handler swaps easing and duration per direction and rescales the time, so a
 * reversed run continues from the same progress. finished reports the entry's recorded state
 * through the virtual animationFinished.
 */
#include "vordesktopapp/animators/vorpropertyanimator.h"

#include <QMetaProperty>
#include <QPropertyAnimation>
#include <cstring>
#include <map>

namespace vorpropertyanimator_detail {

struct NameLess
{
    // Compares names byte by byte, then by length: "op" sorts before "opacity" because the common
    // prefix is equal and it is shorter.
    bool operator()(const QLatin1String &a, const QLatin1String &b) const
    {
        const int common = std::min(a.size(), b.size());
        const int c = std::memcmp(a.data(), b.data(), size_t(common));
        if (c != 0)
            return c < 0;
        return a.size() < b.size();
    }
};

struct Entry
{
    // Owned by the VorPropertyAnimator as its QObject parent, not by the entry.
    QPropertyAnimation *animation = nullptr;
    // The last requested state, set by setState before anything runs; it is not read back from the
    // animation.
    bool state = false;
    VorAnimationParams params;
};

void applyDirectionParams(QPropertyAnimation *animation, const VorAnimationParams &params,
                          QAbstractAnimation::Direction direction)
{
    const bool forward = direction == QAbstractAnimation::Forward;
    animation->setEasingCurve(forward ? params.forwardEasing : params.backwardEasing);
    animation->setDuration(forward ? params.forwardDuration : params.backwardDuration);
}

} // namespace vorpropertyanimator_detail

using namespace vorpropertyanimator_detail;

class VorPropertyAnimator::Private
{
public:
    // The keys are views into the callers' name strings, which must outlive the animator.
    std::map<QLatin1String, std::unique_ptr<Entry>, NameLess> entries;

    Entry *find(const char *name) const
    {
        if (!name)
            return nullptr;
        const auto it = entries.find(QLatin1String(name));
        return it == entries.end() ? nullptr : it->second.get();
    }
};

VorPropertyAnimator::VorPropertyAnimator(QObject *parent) : QObject(parent), d(new Private) {}

VorPropertyAnimator::~VorPropertyAnimator() = default;

void VorPropertyAnimator::addAnimation(QObject *target, const char *name,
                                       const VorAnimationParams &params)
{
    if (!name)
        return;
    if (Entry *entry = d->find(name)) {
        entry->params = params;
        // Uses the current direction's easing and duration, so a run in flight continues under the
        // new parameters.
        applyDirectionParams(entry->animation, params, entry->animation->direction());
        entry->animation->setStartValue(params.startValue);
        entry->animation->setEndValue(params.endValue);
        return;
    }
    const QLatin1String key(name);
    auto entry = std::make_unique<Entry>();
    entry->params = params;
    auto *animation = new QPropertyAnimation(target, QByteArray(name), this);
    entry->animation = animation;
    animation->setEasingCurve(params.forwardEasing);
    animation->setDuration(params.forwardDuration);
    animation->setDirection(QAbstractAnimation::Forward);
    animation->setStartValue(params.startValue);
    animation->setEndValue(params.endValue);
    Entry *raw = entry.get();
    d->entries.emplace(key, std::move(entry));

    connect(animation, &QAbstractAnimation::directionChanged, this,
            [animation, raw](QAbstractAnimation::Direction direction) {
                const bool blocked = animation->blockSignals(true);
                const int oldDuration = animation->duration();
                // Progress is kept as a fraction. With forward 300 ms at time 150 and backward 100
                // ms, the ratio is 0.5 and the new time is qRound(100 * 0.5) = 50.
                const double ratio =
                    oldDuration == 0 ? 0.0 : double(animation->currentTime()) / oldDuration;
                applyDirectionParams(animation, raw->params, direction);
                const int newTime = qRound(animation->duration() * ratio);
                if (newTime != animation->currentTime())
                    animation->setCurrentTime(newTime);
                animation->blockSignals(blocked);
            });
    connect(animation, &QAbstractAnimation::finished, this,
            [this, key, raw]() { animationFinished(key, raw->state); });

    if (target) {
        // Writing startValue puts the property in the off state at once, matching entry->state =
        // false.
        const int index = target->metaObject()->indexOfProperty(name);
        if (index >= 0)
            target->metaObject()->property(index).write(target, params.startValue);
    }
}

void VorPropertyAnimator::setState(const char *name, bool on)
{
    setState(name, on, true);
}

void VorPropertyAnimator::setState(const char *name, bool on, bool animated)
{
    Entry *entry = d->find(name);
    if (!entry)
        return;
    QPropertyAnimation *animation = entry->animation;
    entry->state = on;
    const auto wanted = on ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    // An animated request that is already heading the wanted way is left running. Any other
    // request pauses the animation, so its direction and time can be changed.
    if (animation->state() == QAbstractAnimation::Running) {
        if (animated && animation->direction() == wanted)
            return;
        animation->pause();
    }
    // The time is measured forward in either direction: the end value sits at duration and the
    // start value at 0.
    const int target = on ? animation->duration() : 0;
    const bool away = animation->currentTime() != target;
    // The direction is switched only when there is a distance to cover; the switch goes through
    // the directionChanged handler, which rescales the time.
    if (away && animation->direction() != wanted)
        animation->setDirection(wanted);
    if (animated && away) {
        if (animation->state() == QAbstractAnimation::Paused)
            animation->resume();
        else
            animation->start();
    } else if (!animated && away) {
        // Signals are blocked during the jump, so it reports no finished and no animationFinished.
        const bool blocked = animation->blockSignals(true);
        animation->setCurrentTime(target);
        animation->blockSignals(blocked);
    } else if (!animated && animation->state() == QAbstractAnimation::Paused) {
        // Paused above while already at the requested end: the run is over, not held.
        const bool blocked = animation->blockSignals(true);
        animation->stop();
        animation->blockSignals(blocked);
    }
}

bool VorPropertyAnimator::state(const char *name) const
{
    const Entry *entry = d->find(name);
    return entry && entry->state;
}

bool VorPropertyAnimator::contains(const char *name) const
{
    return d->find(name) != nullptr;
}

bool VorPropertyAnimator::isRunning(const char *name) const
{
    const Entry *entry = d->find(name);
    return entry && entry->animation->state() != QAbstractAnimation::Stopped;
}

VorAnimationParams VorPropertyAnimator::animationParams(const char *name) const
{
    const Entry *entry = d->find(name);
    return entry ? entry->params : VorAnimationParams();
}

// Does nothing by default; subclasses override it to react when a run completes.
void VorPropertyAnimator::animationFinished(QLatin1String, bool) {}
