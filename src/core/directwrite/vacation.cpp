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
    TextAnimator fly;
    fly.properties.insert(P::Rotation, TextAnimationTrack(-180.f, 180.f, 30.f));
    fly.properties.insert(P::Scale, TextAnimationTrack(0.f, 1.f, 0.f));
    fly.properties.insert(P::OffsetY, TextAnimationTrack(-32768.f, 32768.f, -400.f));
    fly.properties.insert(P::OffsetX, TextAnimationTrack(-32768.f, 32768.f, 100.f));
    fly.shape = 1;
    fly.endTrack.defaultValue = 1.f;
    fly.offsetTrack.defaultValue = -1.f;
    fly.offsetTrack.setKeyframe(0, -1.f);
    fly.offsetTrack.setKeyframe(200, 1.f);
    fly.offsetTrack.setKeyframe(700, 1.f);
    fly.offsetTrack.setKeyframe(900, -1.f);
    fly.amountTrack.defaultValue = 1.f;
    fly.easing = QEasingCurve(QEasingCurve::InBack);
    presetAnimators = {fly};
    for (const TextAnimator &a : qAsConst(presetAnimators))
        appendWholeText(a);
}
