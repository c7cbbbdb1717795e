// Qt 5.15's QSemaphore::release() on 64-bit Linux makes the new tokens visible first and only
// then asks the kernel to wake the waiters with FUTEX_WAKE_OP, which also clears a bit in the
// semaphore's upper word. A waiter that woke up on its own in between takes the tokens, returns
// and leaves the semaphore's stack frame; the kernel then writes into whatever lives there now.
// QImage's conversions and smooth scaling wait like that on a semaphore on their stack for the
// bands they hand to the global thread pool, so on a busy machine a conversion on any thread
// outside the pool could corrupt the stack of the code that ran next ("stack smashing
// detected", or a wrong value). This definition takes the place of Qt's for every library of
// the process: it wakes the same waiters, but never writes to the semaphore after the add.
//
// The tokens live in the semaphore's one word as QtCore lays it out on 64-bit futex platforms:
// the available count in the lower half, the count again plus the number of waiters in the
// upper half, whose top bit marks waiters for more than one token. Those wait on the upper half,
// single-token waiters on the lower one. The top bit stays set here once a multi-token waiter
// set it, which costs a spare wake call on later releases and nothing else.

#include <QSemaphore>
#include <QtGlobal>

#if defined(Q_OS_LINUX) && QT_POINTER_SIZE == 8 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN &&              \
    QT_VERSION < QT_VERSION_CHECK(6, 0, 0)

#include <atomic>
#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(QSemaphore) == sizeof(quintptr), "QSemaphore is one word");

namespace {

void wake(void *address, int count)
{
    ::syscall(SYS_futex, address, FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count, nullptr, nullptr, 0);
}

} // namespace

void QSemaphore::release(int n)
{
    Q_ASSERT_X(n >= 0, "QSemaphore::release", "parameter 'n' must be non-negative");
    auto *word = reinterpret_cast<std::atomic<quint64> *>(this);
    auto *halves = reinterpret_cast<quint32 *>(this);
    const quint64 tokens = quint64(unsigned(n)) | (quint64(unsigned(n)) << 32);
    const quint64 before = word->fetch_add(tokens, std::memory_order_release);
    if ((before >> 31) == 0)
        return; // nobody waits
    // A wake only names an address: the kernel neither reads nor writes what is there, so it is
    // harmless when the waiter has already gone.
    wake(halves, n);
    if (before >> 63)
        wake(halves + 1, INT_MAX);
}

#endif
