#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>

// How long the user-interface thread went without handling its events: a timer that should tick
// every 5 ms notes the longest gap between two ticks and what the test was doing then. The time
// the thread stood ready while the system ran other work on every core is not the program's
// blocking, so a gap leaves it out: on a machine loaded at twice its cores that wait alone
// exceeds a hundred milliseconds, while a call that blocks the thread still counts in full. Of
// what is left, the time the thread slept (waited for another thread, a lock, the disk) is noted
// apart from the time it worked.
class GuiWatchdog : public QObject
{
public:
    GuiWatchdog()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }

    // What follows until the next phase; an empty one is not watched.
    void setPhase(const QString &phase)
    {
        tick();
        m_phase = phase;
    }
    qint64 longestBlockMs() const { return m_longest; }
    QString longestBlockPhase() const { return m_longestPhase; }
    // Of the longest gap: how long the thread ran on a core, and how long it slept (waited for
    // something: another thread, a lock, the disk).
    qint64 longestBlockRunningMs() const { return m_longestRunning; }
    qint64 longestBlockAsleepMs() const { return m_longest - m_longestRunning; }
    // The longest time asleep within one gap, and what the test was doing then.
    qint64 longestAsleepMs() const { return m_longestAsleep; }
    QString longestAsleepPhase() const { return m_longestAsleepPhase; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const Sched sched = schedMs();
        const qint64 blocked = (now - m_last) - (sched.queued - m_lastSched.queued);
        const qint64 running = std::min(blocked, sched.running - m_lastSched.running);
        if (!m_phase.isEmpty() && blocked > m_longest) {
            m_longest = blocked;
            m_longestRunning = running;
            m_longestPhase = m_phase;
        }
        if (!m_phase.isEmpty() && blocked - running > m_longestAsleep) {
            m_longestAsleep = blocked - running;
            m_longestAsleepPhase = m_phase;
        }
        m_last = now;
        m_lastSched = sched;
    }

    // How long this thread has run on a core, and stood ready to run without one (Linux's
    // scheduler figures; 0 where they are not available, so that every gap counts in full).
    struct Sched
    {
        qint64 running = 0;
        qint64 queued = 0;
    };
    static Sched schedMs()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        if (fields.size() < 2)
            return {};
        return {fields.at(0).toLongLong() / 1000000, fields.at(1).toLongLong() / 1000000};
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    Sched m_lastSched = schedMs();
    qint64 m_longest = 0;
    qint64 m_longestRunning = 0;
    qint64 m_longestAsleep = 0;
    QString m_longestAsleepPhase;
    QString m_phase;
    QString m_longestPhase;
};
