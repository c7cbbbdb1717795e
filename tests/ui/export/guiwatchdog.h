#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// How long the user-interface thread went without handling its events: a timer that should tick
// every 5 ms notes the longest gap between two ticks and what the test was doing then.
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
        if (!m_phase.isEmpty() && now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestPhase = m_phase;
        }
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    QString m_phase;
    QString m_longestPhase;
};
