/*
 * Works out each slot's progress for an animator. progressAt reads the start, end and offset
 * tracks at the given time and maps the slot through a cached shuffled order. It then finds the
 * slot's span [h, l) among count slots or among words, and measures how much of that span the
 * window [lo, hi] covers. computeWordStarts and shuffledOrder supply the word list and the order.
 */
#include "core/directwrite/textanimator.h"

#include <QString>
#include <algorithm>
#include <random>

TextAnimator::TextAnimator() = default;

// A word starts at the first non-space, non-mark character after whitespace, and the text length
// is always appended. For example, "ab cd" gives {0, 3, 5}.
QVector<int> computeWordStarts(const QString &text)
{
    QVector<int> starts;
    bool inWord = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!inWord) {
            if (!c.isMark() && !c.isSpace()) {
                starts.append(i);
                inWord = true;
            }
        } else if (c.isSpace()) {
            inWord = false;
        }
    }
    starts.append(text.size());
    return starts;
}

// The result is a seeded shuffle of 0..count-1 that is the same for the same seed. Draws are
// retried until r % m is unbiased; a count of zero or less gives an empty vector.
std::vector<int> shuffledOrder(int seed, int count)
{
    std::vector<int> v(std::size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i)
        v[std::size_t(i)] = i;
    std::mt19937 mt(static_cast<std::uint32_t>(seed));
    constexpr std::uint32_t kMax = 4294967295u;
    for (int j = 1; j < count; ++j) {
        const std::uint32_t m = std::uint32_t(j) + 1;
        std::uint32_t r = 0;
        do {
            r = mt();
        } while (!(r / m < kMax / m || kMax % m == std::uint32_t(j)));
        std::swap(v[std::size_t(j)], v[r % m]);
    }
    return v;
}

float TextAnimator::progressAt(int i, int time)
{
    const float s = startTrack.valueAt(time);
    const float e = endTrack.valueAt(time);
    const float o = offsetTrack.valueAt(time);
    if (seed == -1)
        order.clear();
    else if (count > 0 && int(order.size()) != count)
        order = shuffledOrder(seed, count);
    // A slot outside 0..count-1, or an animator without an order, uses its own index.
    const int k = (!order.empty() && i < count && i >= 0) ? order[std::size_t(i)] : i;

    double h = 0.0, l = 1.0;
    if (basis == 0 || basis == 1) {
        if (count > 0) { // no slots: the whole text is one slot instead of a division by zero
            h = double(k) / count;
            l = double(k + 1) / count;
        }
    } else if (basis == 3) {
        const int n = wordStarts.size();
        if (n >= 2) {
            int w = 0;
            for (int m = 0; m < n - 1; ++m)
                if (wordStarts[m] <= i)
                    ++w;
            // This counts the word starts at or before i, leaving out the final length entry, and
            // subtracts one. With {0, 3, 5} and i = 4, the count is 2, so w = 1, h = 0.5 and l =
            // 1.
            w = std::max(0, w - 1);
            h = double(w) / (n - 1);
            l = double(w + 1) / (n - 1);
        }
    }

    const double lo = std::min(s, e) + double(o);
    const double hi = std::max(s, e) + double(o);
    double p = 0.0;
    bool clamp = true;
    if (shape == 0) {
        // The result is the covered fraction of the slot. With count 4 and k = 1, h = 0.25 and l =
        // 0.5; a window of 0..0.4 gives (0.4 - 0.25) / 0.25 = 0.6.
        p = (std::min(l, hi) - std::max(h, lo)) / (l - h);
    } else if (shape == 1) {
        const double centre = (h + l) / 2;
        const double width = double(std::max(s, e)) - double(std::min(s, e));
        // A ramp of zero width is a step at its start.
        p = width > 0.0 ? (centre - lo) / width : (centre >= lo ? 1.0 : 0.0);
    } else {
        clamp = false; // p stays 0
    }
    if (clamp && p < 0.0)
        p = 0.0;
    else if (clamp && p >= 1.0)
        p = 1.0;
    // The clamped progress is scaled by the amount track, then eased when the curve is not linear.
    float q = float(p) * amountTrack.valueAt(time);
    if (easing.type() != QEasingCurve::Linear)
        q = float(easing.valueForProgress(q));
    return q;
}
