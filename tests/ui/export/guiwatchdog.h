#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

// How long the user-interface thread went without handling its events: a timer that should tick
// every 5 ms notes the longest gap between two ticks and what the test was doing then. The time
// the thread stood ready while the system ran other work on every core is not the program's
// blocking, so a gap leaves it out: on a machine loaded at twice its cores that wait alone
// exceeds a hundred milliseconds, while a call that blocks the thread still counts in full.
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

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 queued = queuedMs();
        const qint64 blocked = (now - m_last) - (queued - m_lastQueued);
        if (!m_phase.isEmpty() && blocked > m_longest) {
            m_longest = blocked;
            m_longestPhase = m_phase;
        }
        m_last = now;
        m_lastQueued = queued;
    }

    // How long this thread has stood ready to run without a core (Linux's scheduler figures;
    // 0 where they are not available, so that every gap counts in full).
    static qint64 queuedMs()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() / 1000000 : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastQueued = queuedMs();
    qint64 m_longest = 0;
    QString m_phase;
    QString m_longestPhase;
};
