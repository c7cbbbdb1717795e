/*
 * Converts frames to document ticks and back through the fixed tick count of one frame.
 */
#include "ui/protimeline/protimelineframes.h"

#include <cmath>

namespace ProTimelineFrames {

Time framesToTime(double frames)
{
    return Time(static_cast<qint64>(std::floor(frames * double(TicksPerFrame) + 0.5)));
}

double timeToFrames(const Time &time)
{
    return double(time.ticks()) / double(TicksPerFrame);
}

} // namespace ProTimelineFrames
