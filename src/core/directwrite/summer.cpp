/*
 * Sets the Summer font and a shadow offset of (5, 5). It builds one flight animator with a scale
 * track held at 0 and an x offset held at 400, so as progress goes from 0 to 1 the scale runs from
 * 1 to 0 and the offset from 0 to 400.
 */
#include "core/directwrite/summer.h"

namespace P = TextAnimationProperty;

summer::summer()
{
    fontFamily = QStringLiteral("Permanent Marker");
    fontSize = 84;
    shadowOffset = QPointF(5, 5);
}

void summer::buildAnimations()
{
    TextAnimator fly = flight(300, 600, 900);
    fly.properties.insert(P::Scale, TextAnimationTrack(0.f, 1.f, 0.f));
    fly.properties.insert(P::OffsetX, TextAnimationTrack(-32768.f, 32768.f, 400.f));
    presetAnimators = {fly};
    for (const TextAnimator &a : qAsConst(presetAnimators))
        appendWholeText(a);
}
