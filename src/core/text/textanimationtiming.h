#pragma once

#include <QtGlobal>

// How long a raster caption comes in, holds and goes out for a clip, and its progress at a time.
// Times are 100-ns ticks.
class TextAnimationTiming
{
public:
    // `length`: the clip's length; `speed`: a factor on the window (1 / "TextAnimationSpeed").
    // A negative or NaN factor counts as 0 (no window).
    TextAnimationTiming(qint64 length, float speed);

    // Progress of `time` in the window that begins at `start`: -1 before it, 0..1 in the intro,
    // 1 while steady, 1..0 in the outro, then 1 (no outro) or -1 (after an outro). `intro` is
    // written as the phase says (left alone while steady); it may be null.
    float progressAt(qint64 time, qint64 start, bool *intro) const;

    qint64 intro() const { return m_intro; }
    qint64 outro() const { return m_outro; }
    qint64 total() const { return m_total; }

private:
    qint64 m_intro = 0;
    qint64 m_outro = 0;
    qint64 m_total = 0;
};
