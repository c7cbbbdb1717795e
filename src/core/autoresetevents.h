#pragma once

#include <QMutex>
#include <QWaitCondition>

// A small set of auto-reset events that one thread waits on together. A wait returns the
// lowest-numbered signalled event and resets it, so earlier events win over later ones.
class AutoResetEvents
{
public:
    explicit AutoResetEvents(int count);

    void set(int index);
    void resetAll();
    // The index of the event taken, or -1 when none was signalled within the time-out.
    int wait(int timeoutMs);

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
    unsigned m_signalled = 0;
    int m_count;
};
