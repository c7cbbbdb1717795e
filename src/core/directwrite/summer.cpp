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
    TextAnimator fly;
    fly.properties.insert(P::Scale, TextAnimationTrack(0.f, 1.f, 0.f));
    fly.properties.insert(P::OffsetX, TextAnimationTrack(-32768.f, 32768.f, 400.f));
    fly.shape = 1;
    fly.endTrack.defaultValue = 1.f;
    fly.offsetTrack.defaultValue = -1.f;
    fly.offsetTrack.setKeyframe(0, -1.f);
    fly.offsetTrack.setKeyframe(300, 1.f);
    fly.offsetTrack.setKeyframe(600, 1.f);
    fly.offsetTrack.setKeyframe(900, -1.f);
    fly.amountTrack.defaultValue = 1.f;
    fly.easing = QEasingCurve(QEasingCurve::InBack);
    presetAnimators = {fly};
    for (const TextAnimator &a : qAsConst(presetAnimators))
        appendWholeText(a);
}
