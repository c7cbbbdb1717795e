/*
 * Counts how many times a shift's offset moved a clip: once from the track and range rule, plus
 * its counts in along.
 */
#include "document/clipshift.h"

namespace {

int alongCount(const QVector<QPair<QString, int>> &along, const QString &clipUuid)
{
    int times = 0;
    for (const auto &move : along) {
        if (move.first == clipUuid)
            times += move.second;
    }
    return times;
}

} // namespace

int ClipShift::timesMoved(const QString &clipUuid, const QString &clipTrack,
                          const Time &before) const
{
    int times = alongCount(along, clipUuid);
    // The range is half-open: with range 10 to 20, a clip that started at 20 is not moved by the
    // rule.
    if (clipTrack == trackUuid && !(before < range.first) && before < range.second &&
        !passedBy.contains(clipUuid))
        ++times;
    return times;
}
