/*
 * Evaluates a keyframed track. It returns the default value when there are no keyframes, holds the
 * first or last value outside the keyed range, and interpolates linearly between neighbouring
 * keyframes otherwise.
 */
#include "core/directwrite/textanimationtrack.h"

float TextAnimationTrack::valueAt(int time) const
{
    if (keyframes.isEmpty())
        return defaultValue;
    if (time < keyframes.firstKey())
        return keyframes.first();
    if (time >= keyframes.lastKey())
        return keyframes.last();
    auto next = keyframes.upperBound(time); // first keyframe after time
    auto prev = std::prev(next);
    const double ta = prev.key(), tb = next.key();
    const double a = prev.value(), b = next.value();
    // With keyframes 100 → 1 and 1000 → 0.9, time 550 gives 1 + 0.5 × (-0.1) = 0.95.
    return float(a + (time - ta) / (tb - ta) * (b - a));
}
