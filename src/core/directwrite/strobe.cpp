/*
 * Builds the Strobe preset from two animators laid over the whole text. The first is a reveal
 * whose narrow window, between start 0.15 and end 0.07, is moved back and forth along the text by
 * offset keyframes. The second is an opacity flicker that, in mode 3, can only lower the opacity.
 */
#include "core/directwrite/strobe.h"

namespace P = TextAnimationProperty;

strobe::strobe()
{
    fontFamily = QStringLiteral("Patrick Hand");
    fontSize = 128;
}

void strobe::buildAnimations()
{
    TextAnimator sweep = reveal();
    sweep.basis = 0;
    sweep.shape = 0;
    sweep.seed = 0;
    sweep.startTrack.defaultValue = 0.15f;
    sweep.endTrack.defaultValue = 0.07f;
    // The offset is linearly interpolated between these times, so the window sweeps between
    // positions rather than jumping.
    const int times[] = {0, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
    const float offsets[] = {0.f, 1.f, 0.5f, 0.3f, 0.7f, 0.f, 1.f, 0.6f, 1.f, 1.f};
    for (int i = 0; i < 10; ++i)
        sweep.offsetTrack.setKeyframe(times[i], offsets[i]);
    TextAnimator flicker;
    TextAnimationTrack opacity(0.f, 1.f, 0.f);
    const int ft[] = {0, 250, 275, 300, 750, 775, 800, 900, 1000};
    const float fv[] = {0.6f, 0.6f, 0.f, 1.f, 0.6f, 0.f, 0.6f, 1.f, 0.f};
    for (int i = 0; i < 9; ++i)
        opacity.setKeyframe(ft[i], fv[i]);
    flicker.properties.insert(P::Opacity, opacity);
    flicker.shape = 0;
    // A seed of -1 clears any shuffled order, so the slots keep their text order.
    flicker.seed = -1;
    flicker.opacityMode = 3;
    presetAnimators = {sweep, flicker};
    for (const TextAnimator &a : qAsConst(presetAnimators))
        appendWholeText(a);
}
