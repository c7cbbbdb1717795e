/*
 * Builds the Barcode preset from three animators, each laid over the whole text. The first is a
 * ramp-shaped x slide whose window offset moves from -0.35 to 1 over the first 800 thousandths.
 * The second is a word-by-word reveal whose start rises from 0 to 1 over the first 500. The third
 * is a fade-out.
 */
#include "core/directwrite/barcode.h"

namespace P = TextAnimationProperty;

barcode::barcode()
{
    fontFamily = QStringLiteral("Six Caps");
    fontSize = 128;
}

void barcode::buildAnimations()
{
    TextAnimator slide;
    TextAnimationTrack offsetX(-32768.f, 32768.f, 100.f);
    slide.properties.insert(P::OffsetX, offsetX);
    slide.shape = 1;
    slide.endTrack.defaultValue = 0.35f;
    slide.offsetTrack.defaultValue = -0.35f;
    slide.offsetTrack.setKeyframe(0, -0.35f);
    slide.offsetTrack.setKeyframe(800, 1.0f);
    slide.amountTrack.defaultValue = -0.63f;
    slide.seed = 0;
    TextAnimator words = reveal();
    words.basis = 3;
    // These word starts are fixed when the animations are built; the renderer recomputes them when
    // the text length no longer matches.
    words.wordStarts = computeWordStarts(text);
    words.startTrack.setKeyframe(0, 0.f);
    words.startTrack.setKeyframe(500, 1.f);
    words.shape = 0;
    presetAnimators = {slide, words, fadeOut()};
    for (const TextAnimator &a : qAsConst(presetAnimators))
        appendWholeText(a);
}
