#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Special files named like the files a program opens, and a watchdog that keeps a reader that
// blocks on one from hanging the test run.
namespace SpecialFiles {

enum Kind { Fifo, DevZeroLink, Folder };

inline bool make(Kind kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Fifo:
        return ::mkfifo(name.constData(), 0600) == 0;
    case DevZeroLink:
        return ::symlink("/dev/zero", name.constData()) == 0;
    case Folder:
        return ::mkdir(name.constData(), 0700) == 0;
    }
    return false;
}

// Runs the call on a thread of its own. A call still running after the grace time is freed by
// playing the writer of every FIFO given (so a reader blocked in open() or read() sees an empty
// stream and returns) and counts as blocked. The grace time is only a watchdog: a call that does
// not block returns at once.
inline bool returnsWithoutBlocking(const std::function<void()> &call, const QStringList &fifos,
                                   int graceMs = 20000)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call();
        done = true;
    });
    QDeadlineTimer deadline(graceMs);
    while (!done && !deadline.hasExpired())
        QThread::msleep(5);
    const bool inTime = done;
    while (!done) {
        for (const QString &fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        QThread::msleep(5);
    }
    worker.join();
    return inTime;
}

} // namespace SpecialFiles
