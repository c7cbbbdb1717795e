#pragma once

#include <QVector>

// Moving averages of the frame cache: its fill in percent over the last 5 produced frames, with
// the state crossings the player's buffering follows, and the production time over 20 frames.
class FrameCacheStatistics
{
public:
    enum State { Low = 0, Normal = 1, Full = 2 };

    // Records the fill after a produced frame. Returns the new state when a bound was crossed
    // (below 25 % or above 90 %) into another state than the stored one, else -1; between the
    // bounds the stored state becomes Normal silently.
    int addDepth(int cachedCount, int capacity);
    void clearDepth();
    // The cache ran dry between two produced frames: the state becomes Low at once and the
    // average starts again from the frames made from now on. True when the state changed.
    bool markLow();
    int depth() const { return m_depth; }
    int state() const { return m_state; }

    // Records one production time; the average stays 0 until 21 times were recorded.
    void addProductionTime(qint64 msec);
    int productionTime() const { return m_productionTime; }

private:
    QVector<int> m_depths;
    int m_depthSum = 0;
    int m_depth = 0;
    int m_state = Low;
    QVector<qint64> m_times;
    qint64 m_timeSum = 0;
    int m_productionTime = 0;
};
