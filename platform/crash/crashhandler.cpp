#include "platform/crash/crashhandler.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Qt's table of hooks for debugging tools (a stable, exported interface of QtCore).
extern quintptr qtHookData[];

namespace plat {
namespace crash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kMaxFrames = 64;
constexpr size_t kAltStackSize = 64 * 1024;
// How long a crash of another thread waits for the report being written before it ends the
// process itself: only reached when that report hangs.
constexpr int kWaitSteps = 600;
constexpr long kWaitStepNanoseconds = 100 * 1000 * 1000;

// Two buffers per section: writers fill the idle one and then publish it. While a report is
// being written no writer starts, so the buffer the handler reads is never refilled under it.
struct SectionBuffers
{
    char text[2][kMaxSectionBytes];
    int length[2] = {0, 0};
    std::atomic<int> active{0};
};

SectionBuffers g_sections[SectionCount];
std::mutex g_sectionWriters; // writers only; the handler never takes it
std::atomic<int> g_reportsBeingWritten{0};
char g_reportDir[PATH_MAX] = {0};
struct sigaction g_previous[kSignalCount];
std::atomic<bool> g_installed{false};
// Kernel id of the thread writing a report, 0 while none is.
std::atomic<long> g_reportingThread{0};
std::atomic<int> g_waitingCrashes{0};

// Qt calls the object-added entry of its tool hook table on the thread that makes an object;
// every thread Qt starts makes its event dispatcher before running anything, which makes this
// the one place that reaches pool threads and QThreads alike.
constexpr int kHookVersionIndex = 0;
constexpr int kHookSizeIndex = 1;
constexpr int kHookAddObjectIndex = 3;
using ObjectHook = void (*)(QObject *);
ObjectHook g_previousObjectHook = nullptr;
bool g_objectHookSet = false;

void onObjectAdded(QObject *object)
{
    prepareThread();
    if (g_previousObjectHook)
        g_previousObjectHook(object);
}

void setObjectHook()
{
    if (g_objectHookSet || qtHookData[kHookVersionIndex] < 1 ||
        qtHookData[kHookSizeIndex] <= quintptr(kHookAddObjectIndex))
        return;
    g_previousObjectHook = reinterpret_cast<ObjectHook>(qtHookData[kHookAddObjectIndex]);
    qtHookData[kHookAddObjectIndex] = reinterpret_cast<quintptr>(&onObjectAdded);
    g_objectHookSet = true;
}

void clearObjectHook()
{
    if (!g_objectHookSet)
        return;
    if (qtHookData[kHookAddObjectIndex] == reinterpret_cast<quintptr>(&onObjectAdded))
        qtHookData[kHookAddObjectIndex] = reinterpret_cast<quintptr>(g_previousObjectHook);
    g_objectHookSet = false;
}

// The calling thread's alternate stack; taken down and freed when the thread ends.
struct ThreadAltStack
{
    char *stack = nullptr;

    ~ThreadAltStack()
    {
        if (!stack)
            return;
        stack_t current;
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == stack &&
            !(current.ss_flags & SS_ONSTACK)) {
            stack_t off;
            std::memset(&off, 0, sizeof(off));
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
        delete[] stack;
    }
};

thread_local ThreadAltStack t_altStack;
thread_local bool t_prepared = false;

long currentThreadId()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Decimal or hexadecimal digits of value into buf (no allocation); returns the length.
size_t formatUnsigned(char *buf, unsigned long long value, unsigned base)
{
    char tmp[32];
    size_t n = 0;
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        tmp[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0 && n < sizeof(tmp));
    for (size_t i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    buf[n] = '\0';
    return n;
}

void writeNumber(int fd, unsigned long long value, unsigned base = 10)
{
    char buf[40];
    const size_t n = formatUnsigned(buf, value, base);
    writeAll(fd, buf, n);
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// The report's text, async-signal-safe.
void writeReport(int fd, int sig, const siginfo_t *info)
{
    const unsigned long long now = static_cast<unsigned long long>(::time(nullptr));
    writeText(fd, "report: 1\nsignal: ");
    writeNumber(fd, static_cast<unsigned>(sig));
    writeText(fd, " ");
    writeText(fd, signalName(sig));
    writeText(fd, "\naddress: 0x");
    writeNumber(fd, info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0ULL, 16);
    writeText(fd, "\npid: ");
    writeNumber(fd, static_cast<unsigned long long>(::getpid()));
    writeText(fd, "\ntime: ");
    writeNumber(fd, now);
    writeText(fd, "\n");
    // Writers that started before this point publish into the buffer the handler does not
    // read; those after it wait (see setSection).
    g_reportsBeingWritten.fetch_add(1);
    for (int s = 0; s < SectionCount; ++s) {
        const SectionBuffers &section = g_sections[s];
        const int active = section.active.load();
        writeAll(fd, section.text[active], static_cast<size_t>(section.length[active]));
    }
    writeText(fd, "backtrace:\n");
    void *frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    writeText(fd, "end of report\n");
}

// Another thread crashed while a report is being written: stay out of its way until that report
// ends the process.
[[noreturn]] void waitForReport(int sig)
{
    g_waitingCrashes.fetch_add(1);
    for (int i = 0; i < kWaitSteps; ++i) {
        struct timespec step = {0, kWaitStepNanoseconds};
        ::nanosleep(&step, nullptr);
    }
    ::_exit(128 + sig);
}

void handler(int sig, siginfo_t *info, void *)
{
    const long self = currentThreadId();
    long expected = 0;
    if (!g_reportingThread.compare_exchange_strong(expected, self)) {
        // A crash inside the report's own writing ends the process at once.
        if (expected == self)
            ::_exit(128 + sig);
        waitForReport(sig);
    }

    char path[PATH_MAX];
    size_t used = std::strlen(g_reportDir);
    std::memcpy(path, g_reportDir, used);
    const char prefix[] = "/crash-";
    char stamp[40];
    const size_t stampLen =
        formatUnsigned(stamp, static_cast<unsigned long long>(::time(nullptr)), 10);
    char pid[40];
    const size_t pidLen = formatUnsigned(pid, static_cast<unsigned long long>(::getpid()), 10);
    const char suffix[] = ".txt";
    if (used + sizeof(prefix) + stampLen + 1 + pidLen + sizeof(suffix) < sizeof(path)) {
        std::memcpy(path + used, prefix, sizeof(prefix) - 1);
        used += sizeof(prefix) - 1;
        std::memcpy(path + used, stamp, stampLen);
        used += stampLen;
        path[used++] = '-';
        std::memcpy(path + used, pid, pidLen);
        used += pidLen;
        std::memcpy(path + used, suffix, sizeof(suffix));

        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeReport(fd, sig, info);
            ::fsync(fd);
            ::close(fd);
        }
    }

    // Die by the same signal, as without a handler, so the exit status still tells what happened.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof(dfl));
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr); // it is blocked while its handler runs
    ::raise(sig);
    ::_exit(128 + sig);
}

} // namespace

Result install(const QString &reportDir)
{
    const QByteArray dir = QDir::cleanPath(QDir(reportDir).absolutePath()).toLocal8Bit();
    if (reportDir.isEmpty() || dir.size() + 64 >= PATH_MAX)
        return kInvalidArg;
    QDir().mkpath(QFileInfo(QString::fromLocal8Bit(dir)).absolutePath());
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return fromErrno(errno);

    // backtrace() loads its unwinder on first use; do that now, not in the handler.
    void *warmUp[2];
    ::backtrace(warmUp, 2);

    std::lock_guard<std::mutex> lock(g_sectionWriters);
    std::memcpy(g_reportDir, dir.constData(), static_cast<size_t>(dir.size()) + 1);
    if (g_installed.load())
        return kOk;

    // Room to run the handler when the crash is a stack overflow of the installing thread.
    prepareThread();
    setObjectHook();

    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
    return kOk;
}

void uninstall()
{
    std::lock_guard<std::mutex> lock(g_sectionWriters);
    if (!g_installed.exchange(false))
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    clearObjectHook();
}

bool isInstalled()
{
    return g_installed.load();
}

void setSection(Section section, const QByteArray &text)
{
    if (section < 0 || section >= SectionCount)
        return;
    std::lock_guard<std::mutex> lock(g_sectionWriters);
    // The buffer a report reads must not be refilled until the report is written: at a crash
    // that is for good.
    while (g_reportsBeingWritten.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SectionBuffers &buffers = g_sections[section];
    const int idle = 1 - buffers.active.load();
    const int length = std::min<int>(text.size(), kMaxSectionBytes);
    std::memcpy(buffers.text[idle], text.constData(), static_cast<size_t>(length));
    buffers.length[idle] = length;
    buffers.active.store(idle);
}

void prepareThread()
{
    if (t_prepared)
        return;
    t_prepared = true;
    stack_t current;
    // A stack someone else set up (a debugging tool, the program itself) is left alone.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= kAltStackSize)
        return;
    char *stack = new char[kAltStackSize];
    stack_t ss;
    std::memset(&ss, 0, sizeof(ss));
    ss.ss_sp = stack;
    ss.ss_size = kAltStackSize;
    if (::sigaltstack(&ss, nullptr) != 0) {
        delete[] stack;
        return;
    }
    t_altStack.stack = stack;
}

void markHandlerRunningForTest()
{
    g_reportingThread = currentThreadId();
}

int waitingCrashesForTest()
{
    return g_waitingCrashes.load();
}

void writeReportForTest(int fd)
{
    writeReport(fd, 0, nullptr);
    g_reportsBeingWritten.fetch_sub(1);
}

void crashForTest(int signal)
{
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace crash
} // namespace plat
