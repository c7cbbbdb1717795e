#pragma once

#include "platform/files/diskwriter.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Holds the process's disk writer back while the object lives, as a disk that does not answer
// would. A caller that waits for the disk meanwhile would wait for ever: after the ceiling the
// hold ends on its own, so that such a caller fails its test instead of hanging it, and
// letGoOnItsOwn() tells so.
class HeldDiskWriter
{
public:
    explicit HeldDiskWriter(int ceilingMs = 60000)
    {
        plat::files::DiskWriter::instance()->setHeld(true);
        m_guard = std::thread([this, ceilingMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_ended.wait_for(lock, std::chrono::milliseconds(ceilingMs),
                                  [this] { return m_released; })) {
                m_letGo = true;
                plat::files::DiskWriter::instance()->setHeld(false);
            }
        });
    }
    ~HeldDiskWriter() { release(); }
    HeldDiskWriter(const HeldDiskWriter &) = delete;
    HeldDiskWriter &operator=(const HeldDiskWriter &) = delete;

    // The disk answers again.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_released)
                return;
            m_released = true;
        }
        m_ended.notify_all();
        m_guard.join();
        plat::files::DiskWriter::instance()->setHeld(false);
    }

    bool letGoOnItsOwn() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_letGo;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_released = false;
    bool m_letGo = false;
    std::thread m_guard;
};
