/*
 * Splits a caption's animation window into intro, steady and outro spans, and maps a time to its
 * progress. The constructor fixes the three lengths once. progressAt then only compares the time
 * against start plus those lengths.
 */
#include "core/text/textanimationtiming.h"

#include <algorithm>

namespace {
constexpr qint64 kMaxWindow = 50000000;   // 5 s
constexpr qint64 kNoOutroUpTo = 30000000; // 3 s
constexpr float kIntroShare = 0.3f;
constexpr float kOutroShare = 0.19999999f; // one step below 0.2f: a 5 s window gets 9,999,999

qint64 times(qint64 ticks, float factor)
{
    return qint64(float(float(ticks) * factor));
}

void setFlag(bool *flag, bool value)
{
    if (flag)
        *flag = value;
}
} // namespace

TextAnimationTiming::TextAnimationTiming(qint64 length, float speed)
{
    if (!(speed >= 0.f))
        speed = 0.f;
    // The window is the clip length capped at 5 s, scaled by speed; for example, a 10 s clip at
    // speed 1 gets a 50,000,000-tick window.
    m_total = times(std::min(length, kMaxWindow), speed);
    m_intro = times(m_total, kIntroShare);
    m_outro = times(m_total, kOutroShare);
    // The outro is dropped for clips of 3 s or less, and when a speed above 1 stretches the window
    // past the clip.
    if (length <= kNoOutroUpTo || m_total > length)
        m_outro = 0;
}

float TextAnimationTiming::progressAt(qint64 time, qint64 start, bool *intro) const
{
    // Both values are absolute ticks; with no outro, outroStart equals end.
    const qint64 end = start + m_total;
    const qint64 outroStart = end - m_outro;
    if (time <= start) {
        setFlag(intro, true);
        return -1.f;
    }
    if (time > end) {
        setFlag(intro, false);
        return m_outro == 0 ? 1.f : -1.f;
    }
    if (time <= start + m_intro) { // never with a zero intro, since time > start here
        setFlag(intro, true);
        return float(time - start) / float(m_intro);
    }
    if (time < outroStart)
        return 1.f;
    setFlag(intro, false);
    if (m_outro == 0)
        return 1.f;
    return 1.f - float(time - outroStart) / float(m_outro);
}
