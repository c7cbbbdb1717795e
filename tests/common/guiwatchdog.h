#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

// How long the user-interface thread went without handling its events: a timer that should tick
// every 5 ms notes the gaps between two ticks and what the test was doing then. The time the
// thread stood ready while the system ran other work on every core is not the program's
// blocking, so a gap leaves it out: on a machine loaded at twice its cores that wait alone
// exceeds a hundred milliseconds, while a call that blocks the thread still counts in full. Of
// what is left, the time the thread slept (waited for another thread, a lock, the disk) is noted
// apart from the time it worked.
//
// A loaded virtual machine also stops one of its cores now and then for about a tenth of a
// second: a thread that sleeps on that core then wakes that much late without having waited for
// anything of its own. A probe thread on each core, that only sleeps, notes those stalls, and a
// gap leaves out the part of a stall of its thread's core that it overlaps, as it leaves out the
// time the thread stood ready.
class GuiWatchdog : public QObject
{
public:
    GuiWatchdog()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_clock.start();
        m_lastCpu = sched_getcpu();
        cpu_set_t cores;
        if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &cores))
                    m_probes.emplace_back([this, cpu] { probe(cpu); });
            }
        }
        m_timer.start();
    }
    ~GuiWatchdog() override
    {
        m_stop = true;
        for (std::thread &probe : m_probes)
            probe.join();
    }

    // What follows until the next phase; an empty one is not watched.
    void setPhase(const QString &phase)
    {
        tick();
        m_phase = phase;
    }
    qint64 longestBlockMs() const { return longest(ByBlock).blocked; }
    QString longestBlockPhase() const { return longest(ByBlock).phase; }
    // Of the longest gap: how long the thread ran on a core, and how long it slept (waited for
    // something: another thread, a lock, the disk).
    qint64 longestBlockRunningMs() const { return longest(ByBlock).running; }
    qint64 longestBlockAsleepMs() const { return longest(ByBlock).asleep(); }
    // The longest time asleep within one gap, and what the test was doing then.
    qint64 longestAsleepMs() const { return longest(ByAsleep).asleep(); }
    QString longestAsleepPhase() const { return longest(ByAsleep).phase; }
    // How long the cores stood still in all, as the probes saw it.
    qint64 coreStallsMs() const
    {
        std::lock_guard<std::mutex> lock(m_stallsMutex);
        qint64 total = 0;
        for (const Stall &stall : m_stalls)
            total += stall.lost;
        return total;
    }

private:
    struct Gap
    {
        qint64 from = 0;
        qint64 to = 0;
        qint64 blocked = 0;
        qint64 running = 0;
        QString phase;
        int cpuBefore = -1; // where the thread went to sleep, most likely
        int cpuAfter = -1;
        qint64 asleep() const { return blocked - running; }
    };
    enum Measure { ByBlock, ByAsleep };
    struct Stall
    {
        int cpu = -1;
        qint64 from = 0;
        qint64 to = 0;
        qint64 lost = 0;
    };

    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const Sched ran = sched();
        Gap gap;
        gap.from = m_last;
        gap.to = now;
        gap.blocked = (now - m_last) - (ran.queued - m_lastSched.queued) / 1000000;
        gap.running = std::min(gap.blocked, (ran.running - m_lastSched.running) / 1000000);
        gap.phase = m_phase;
        gap.cpuBefore = m_lastCpu;
        gap.cpuAfter = sched_getcpu();
        // Short gaps are the timer's own rhythm; only the ones that may matter are kept.
        if (!m_phase.isEmpty() && gap.blocked > 20)
            m_gaps.push_back(gap);
        m_last = now;
        m_lastSched = ran;
        m_lastCpu = gap.cpuAfter;
    }

    // The longest gap by that measure, with the stalls of its thread's cores left out.
    Gap longest(Measure measure) const
    {
        std::vector<Stall> stalls;
        {
            std::lock_guard<std::mutex> lock(m_stallsMutex);
            stalls = m_stalls;
        }
        Gap best;
        for (Gap gap : m_gaps) {
            qint64 stalled = 0;
            for (const Stall &stall : stalls) {
                if (stall.cpu != gap.cpuBefore && stall.cpu != gap.cpuAfter)
                    continue;
                const qint64 overlap = std::min(gap.to, stall.to) - std::max(gap.from, stall.from);
                if (overlap > 0)
                    stalled += std::min(overlap, stall.lost);
            }
            stalled = std::min(stalled, gap.blocked - gap.running);
            gap.blocked -= stalled;
            if (measure == ByBlock ? gap.blocked > best.blocked : gap.asleep() > best.asleep())
                best = gap;
        }
        return best;
    }

    // Sleeps a millisecond at a time on that core and notes how much longer than that each
    // sleep took, beyond the time the probe stood ready or ran: time the core did not run at all.
    void probe(int cpu)
    {
        cpu_set_t core;
        CPU_ZERO(&core);
        CPU_SET(cpu, &core);
        if (pthread_setaffinity_np(pthread_self(), sizeof(core), &core) != 0)
            return;
        // A probe that waits for its turn behind other work is not asleep when a stall comes, and
        // would miss it; where real-time scheduling is allowed it is always asleep between steps.
        sched_param realtime{};
        realtime.sched_priority = 1;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime);
        Sched before = sched();
        while (!m_stop) {
            const qint64 from = m_clock.nsecsElapsed();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const qint64 to = m_clock.nsecsElapsed();
            const Sched after = sched();
            const qint64 lost =
                ((to - from) - (after.queued - before.queued) - (after.running - before.running)) /
                    1000000 -
                1;
            before = after;
            if (lost > 5) {
                std::lock_guard<std::mutex> lock(m_stallsMutex);
                m_stalls.push_back({cpu, from / 1000000, to / 1000000, lost});
            }
        }
    }

    // How long this thread has run on a core, and stood ready to run without one, in
    // nanoseconds (Linux's scheduler figures; 0 where they are not available, so that every gap
    // counts in full).
    struct Sched
    {
        qint64 running = 0;
        qint64 queued = 0;
    };
    static Sched sched()
    {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        if (fields.size() < 2)
            return {};
        return {fields.at(0).toLongLong(), fields.at(1).toLongLong()};
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    Sched m_lastSched = sched();
    QString m_phase;
    std::vector<Gap> m_gaps;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_stallsMutex;
    std::vector<Stall> m_stalls;
    int m_lastCpu = -1;
    std::vector<std::thread> m_probes;
};
