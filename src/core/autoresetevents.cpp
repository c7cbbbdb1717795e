#include "core/autoresetevents.h"

#include <QDeadlineTimer>

AutoResetEvents::AutoResetEvents(int count) : m_count(count) {}

void AutoResetEvents::set(int index)
{
    QMutexLocker locker(&m_mutex);
    m_signalled |= 1u << index;
    m_condition.wakeAll();
}

void AutoResetEvents::resetAll()
{
    QMutexLocker locker(&m_mutex);
    m_signalled = 0;
}

int AutoResetEvents::wait(int timeoutMs)
{
    QMutexLocker locker(&m_mutex);
    QDeadlineTimer deadline(timeoutMs);
    while (!m_signalled) {
        if (!m_condition.wait(&m_mutex, deadline))
            break;
    }
    for (int i = 0; i < m_count; ++i) {
        if (m_signalled & (1u << i)) {
            m_signalled &= ~(1u << i);
            return i;
        }
    }
    return -1;
}
