#pragma once

#include "core/directwrite/textanimationtrack.h"

#include <QEasingCurve>
#include <QHash>
#include <QVector>
#include <vector>

// Property ids of a caption animator.
namespace TextAnimationProperty {
enum Id {
    OffsetX = 1,
    OffsetY = 2,
    Offset = 3,
    ScaleX = 4,
    ScaleY = 5,
    Scale = 6,
    Rotation = 7,
    Opacity = 8,
    Blur = 9
};
}

// Keyframed properties and a range selector that gives each glyph slot a progress 0..1 at a time.
class TextAnimator
{
public:
    TextAnimator();

    // Progress of the glyph at `glyphIndex` at `time`; fills the order cache.
    float progressAt(int glyphIndex, int time);

    QHash<int, TextAnimationTrack> properties;
    TextAnimationTrack startTrack{0.f, 1.f, 0.f};
    TextAnimationTrack endTrack{0.f, 1.f, 1.f};
    TextAnimationTrack offsetTrack{-1.f, 1.f, 0.f};
    TextAnimationTrack amountTrack{-1.f, 1.f, 1.f};
    int shape = 0; // 0 square, 1 ramp, other: progress 0
    int basis = 0; // 0/1 glyphs, 3 words, 5 whole text about the output centre, other: one slot
    int opacityMode = 0; // 0 add, 1 subtract, 3 minimum, 4 maximum, other: replace
    int seed = -1;       // -1: text order
    std::vector<int> order;
    int count = 0;
    QVector<int> wordStarts;
    QEasingCurve easing{QEasingCurve::Linear};
};

// One animated range of a caption's text.
struct TextAnimation
{
    int start = 0;
    int length = 0;
    TextAnimator animator;
};

// Positions where words start (outside a word, a unit that is neither a mark nor a space),
// followed by the text length.
QVector<int> computeWordStarts(const QString &text);
// 0..n-1 in a fixed random order for the seed (32-bit Mersenne Twister).
std::vector<int> shuffledOrder(int seed, int count);
