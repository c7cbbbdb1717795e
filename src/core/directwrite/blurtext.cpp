/*
 * Builds the Blur preset. The text is cut into five ranges, and each gets a copy of the focus
 * animator with its own seed and a start track that rises and falls later by a shuffled delay. One
 * shrink animator then scales the whole text about the target's centre.
 */
#include "core/directwrite/blurtext.h"

namespace P = TextAnimationProperty;

blurtext::blurtext()
{
    fontFamily = QStringLiteral("Comic Sans MS");
    fontSize = 64;
    TextAnimator focus;
    focus.properties.insert(P::Blur, TextAnimationTrack(0.f, 1.f, 1.f));
    focus.shape = 0;
    focus.seed = 15;
    TextAnimator shrink;
    TextAnimationTrack scale(0.f, 1.f, 1.f);
    scale.setKeyframe(0, 1.f);
    scale.setKeyframe(100, 1.f);
    scale.setKeyframe(1000, 0.9f);
    shrink.properties.insert(P::Scale, scale);
    shrink.basis = 5;
    presetAnimators = {focus, shrink};
}

void blurtext::buildAnimations()
{
    animations.clear();
    const int n = text.size();
    // The bounds split the text into fifths, with the last range taking the remainder. For n = 12,
    // q is 2 and the bounds are 0, 2, 4, 6, 8, 12. With fewer than five characters, the first four
    // ranges are empty.
    const int q = n / 5;
    const int b[] = {0, q, 2 * q, 3 * q, 4 * q, n};
    // The seed is fixed, so the order is the same on every build. Only the first five of the six
    // slots are used.
    const std::vector<int> o = shuffledOrder(4, 6);
    for (int k = 0; k < 5; ++k) {
        TextAnimation a;
        a.start = b[k];
        a.length = b[k + 1] - b[k];
        a.animator = presetAnimators.at(0);
        a.animator.seed = 15 + k;
        a.animator.count = a.length;
        // The delay is 20 thousandths per slot: slot 3 stays at 0 until 90, reaches 1 at 260, and
        // falls back to 0 by 910.
        const int s = 20 * o[std::size_t(k)];
        a.animator.startTrack.setKeyframe(0, 0.f);
        a.animator.startTrack.setKeyframe(s + 30, 0.f);
        a.animator.startTrack.setKeyframe(s + 200, 1.f);
        a.animator.startTrack.setKeyframe(s + 600, 1.f);
        a.animator.startTrack.setKeyframe(s + 850, 0.f);
        a.animator.startTrack.setKeyframe(900, 0.f);
        animations.append(a);
    }
    appendWholeText(presetAnimators.at(1));
}
