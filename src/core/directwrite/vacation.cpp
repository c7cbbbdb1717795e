/*
 * Sets up the Vacation caption: Gidugu type with a (5, 5) shadow and one flight animator over the
 * whole text.
 */
#include "core/directwrite/vacation.h"

namespace P = TextAnimationProperty;

vacation::vacation()
{
    fontFamily = QStringLiteral("Gidugu");
    fontSize = 128;
    shadowOffset = QPointF(5, 5);
}

void vacation::buildAnimations()
{
    TextAnimator fly = flight(200, 700, 900);
    fly.properties.insert(P::Rotation, TextAnimationTrack(-180.f, 180.f, 30.f));
    fly.properties.insert(P::Scale, TextAnimationTrack(0.f, 1.f, 0.f));
    fly.properties.insert(P::OffsetY, TextAnimationTrack(-32768.f, 32768.f, -400.f));
    fly.properties.insert(P::OffsetX, TextAnimationTrack(-32768.f, 32768.f, 100.f));
    // presetAnimators is replaced, not appended to, on each rebuild.
    presetAnimators = {fly};
    for (const TextAnimator &a : qAsConst(presetAnimators))
        appendWholeText(a);
}
