/*
 * Keeps two moving averages for the frame cache, each a window of recent values with a running sum
 * that restarts when the window is empty.
 */
#include "core/framecachestatistics.h"

#include <QtGlobal>

int FrameCacheStatistics::addDepth(int cachedCount, int capacity)
{
    // 3 cached out of 8 gives 37 %; a capacity of 0 counts as 1, and the result is capped at 100.
    const int percent = qMin(100, cachedCount * 100 / qMax(1, capacity));
    if (m_depths.isEmpty())
        m_depthSum = 0;
    m_depths.append(percent);
    m_depthSum += percent;
    // The window keeps the 5 latest values; the oldest leaves the sum as it leaves the window.
    if (m_depths.size() > 5)
        m_depthSum -= m_depths.takeFirst();
    m_depth = m_depthSum / m_depths.size();
    const int state = m_depth < 25 ? Low : (m_depth > 90 ? Full : Normal);
    if (state == Normal) {
        m_state = Normal;
        return -1;
    }
    if (state == m_state)
        return -1;
    m_state = state;
    return state;
}

void FrameCacheStatistics::clearDepth()
{
    m_depths.clear();
    m_depthSum = 0;
    m_depth = 0;
}

bool FrameCacheStatistics::markLow()
{
    clearDepth();
    if (m_state == Low)
        return false;
    m_state = Low;
    return true;
}

void FrameCacheStatistics::addProductionTime(qint64 msec)
{
    if (m_times.isEmpty())
        m_timeSum = 0;
    m_timeSum += msec;
    m_times.append(msec);
    if (m_times.size() > 20) {
        m_timeSum -= m_times.takeFirst();
        m_productionTime = int(m_timeSum / 20);
    }
}
