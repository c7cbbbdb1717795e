#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QtGlobal>
#include <functional>

namespace vormedia {

// The media clock in 100-ns ticks. The base keeps time with an elapsed timer from a base time,
// which is how playback runs without an audio device; the audio output overrides it with its
// renderer's presentation clock.
class Clock
{
public:
    // A monotonic millisecond count; tests inject one so that clock readings are exact.
    using MsecSource = std::function<qint64()>;

    Clock();
    virtual ~Clock();
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;

    virtual void pause();
    virtual void start();
    virtual qint64 time();
    virtual void setTime(qint64 ticks);
    virtual bool isRunning();

    void setMsecSource(MsecSource source);

protected:
    // Milliseconds since the timer was last restarted.
    qint64 elapsedMsec() const;
    void restartTimer();

    qint64 m_baseTime = 0;
    bool m_paused = true;
    mutable QMutex m_clockMutex;

private:
    qint64 nowMsec() const;

    QElapsedTimer m_timer;
    MsecSource m_msecSource;
    qint64 m_timerStart = 0;
};

} // namespace vormedia
