#include "core/audiorender.h"

namespace vormedia {

namespace {
constexpr qint64 TicksPerMsec = 10000;
}

Clock::Clock()
{
    m_timer.start();
    m_timerStart = nowMsec();
}

Clock::~Clock() = default;

qint64 Clock::nowMsec() const
{
    return m_msecSource ? m_msecSource() : m_timer.elapsed();
}

qint64 Clock::elapsedMsec() const
{
    return nowMsec() - m_timerStart;
}

void Clock::restartTimer()
{
    m_timerStart = nowMsec();
}

void Clock::setMsecSource(MsecSource source)
{
    QMutexLocker locker(&m_clockMutex);
    m_msecSource = std::move(source);
    restartTimer();
}

void Clock::pause()
{
    QMutexLocker locker(&m_clockMutex);
    if (m_paused)
        return;
    m_baseTime += elapsedMsec() * TicksPerMsec;
    m_paused = true;
}

void Clock::start()
{
    QMutexLocker locker(&m_clockMutex);
    if (!m_paused)
        return;
    restartTimer();
    m_paused = false;
}

qint64 Clock::time()
{
    QMutexLocker locker(&m_clockMutex);
    if (m_paused)
        return m_baseTime;
    return m_baseTime + elapsedMsec() * TicksPerMsec;
}

void Clock::setTime(qint64 ticks)
{
    QMutexLocker locker(&m_clockMutex);
    m_baseTime = ticks;
    restartTimer();
}

bool Clock::isRunning()
{
    QMutexLocker locker(&m_clockMutex);
    return !m_paused;
}

} // namespace vormedia
