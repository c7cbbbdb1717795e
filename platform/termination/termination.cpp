/*
 * Turns SIGTERM, SIGINT and SIGHUP into the terminationRequested signal. The handler writes the
 * signal number as one byte into a socket pair; a QSocketNotifier on the other end reads the bytes
 * in the event loop and emits one signal per byte. The write end is shared with the handler
 * through one global, so only the first watcher made in a process takes the signals, and a later
 * one stays inactive.
 */
#include "platform/termination/termination.h"

#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The write end of the pair, or -1 when no watcher is active; the handler reads it and does
// nothing while it is -1.
std::atomic<int> g_writeFd{-1};

// Async-signal-safe: one byte into the pipe, errno kept.
void onSignal(int signalNumber)
{
    const int saved = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // The write end is non-blocking, so a full pair drops the byte instead of blocking the
        // handler.
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

class TerminationWatcher::Private
{
public:
    // fds[0] is written by the handler, fds[1] is read on the notifier's thread.
    int fds[2] = {-1, -1};
    QSocketNotifier *notifier = nullptr;
    // The handlers that were in place before, one per entry of kSignals, restored in the
    // destructor.
    struct sigaction previous[sizeof(kSignals) / sizeof(kSignals[0])] = {};
    bool active = false;
};

TerminationWatcher::TerminationWatcher(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    // A watcher that returns here stays inactive, and its destructor then changes nothing.
    if (g_writeFd.load() >= 0)
        return; // another watcher has the signals
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, d->fds) != 0)
        return;
    // The write end is published before the handlers are installed, so a signal that arrives right
    // away already finds the pair.
    g_writeFd = d->fds[0];
    d->notifier = new QSocketNotifier(d->fds[1], QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // The read end is non-blocking, so the loop drains every pending byte and stops once the
        // pair is empty.
        while (read(d->fds[1], &byte, 1) == 1)
            emit terminationRequested(byte);
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by one of these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        sigaction(kSignals[i], &action, &d->previous[i]);
    d->active = true;
}

TerminationWatcher::~TerminationWatcher()
{
    if (d->active) {
        // The old handlers come back first and the global is cleared next, so no handler can write
        // into a descriptor after it is closed.
        for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
            sigaction(kSignals[i], &d->previous[i], nullptr);
        g_writeFd = -1;
        delete d->notifier;
        close(d->fds[0]);
        close(d->fds[1]);
    }
}

bool TerminationWatcher::isActive() const
{
    return d->active;
}

} // namespace plat
