#pragma once

#include "core/time.h"

// The multi-track timeline measures x in frames at 25 frames per second. A frame is exactly
// 400,000 ticks; conversions go through the full 64-bit tick count so that a position taken
// from the document comes back to it unchanged.
namespace ProTimelineFrames {

constexpr qint64 TicksPerFrame = Time::TicksPerSecond / 25;

// Frames as a time, rounded to the nearest whole tick (a half rounds up).
Time framesToTime(double frames);
double timeToFrames(const Time &time);

} // namespace ProTimelineFrames
