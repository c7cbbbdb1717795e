#include "platform/crash/crashhandler.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace crash {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kMaxFrames = 64;
constexpr size_t kAltStackSize = 64 * 1024;

// Two buffers per section: writers fill the idle one and then publish it, so the handler always
// reads a complete text.
struct SectionBuffers
{
    char text[2][kMaxSectionBytes];
    int length[2] = {0, 0};
    std::atomic<int> active{0};
};

SectionBuffers g_sections[SectionCount];
std::mutex g_sectionWriters; // writers only; the handler never takes it
char g_reportDir[PATH_MAX] = {0};
struct sigaction g_previous[kSignalCount];
std::atomic<bool> g_installed{false};
std::atomic<bool> g_inHandler{false};
char *g_altStack = nullptr;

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

void handler(int sig, siginfo_t *info, void *)
{
    // A crash while a report is being written (on any thread) ends the process at once.
    if (g_inHandler.exchange(true))
        ::_exit(128 + sig);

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
            writeText(fd, "report: 1\nsignal: ");
            writeNumber(fd, static_cast<unsigned>(sig));
            writeText(fd, " ");
            writeText(fd, signalName(sig));
            writeText(fd, "\naddress: 0x");
            writeNumber(fd, info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0ULL, 16);
            writeText(fd, "\npid: ");
            writeAll(fd, pid, pidLen);
            writeText(fd, "\ntime: ");
            writeAll(fd, stamp, stampLen);
            writeText(fd, "\n");
            for (int s = 0; s < SectionCount; ++s) {
                const SectionBuffers &section = g_sections[s];
                const int active = section.active.load(std::memory_order_acquire);
                writeAll(fd, section.text[active], static_cast<size_t>(section.length[active]));
            }
            writeText(fd, "backtrace:\n");
            void *frames[kMaxFrames];
            const int count = ::backtrace(frames, kMaxFrames);
            ::backtrace_symbols_fd(frames, count, fd);
            writeText(fd, "end of report\n");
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
    if (!g_altStack) {
        g_altStack = new char[kAltStackSize];
        stack_t ss;
        std::memset(&ss, 0, sizeof(ss));
        ss.ss_sp = g_altStack;
        ss.ss_size = kAltStackSize;
        ::sigaltstack(&ss, nullptr);
    }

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
    SectionBuffers &buffers = g_sections[section];
    const int idle = 1 - buffers.active.load(std::memory_order_relaxed);
    const int length = std::min<int>(text.size(), kMaxSectionBytes);
    std::memcpy(buffers.text[idle], text.constData(), static_cast<size_t>(length));
    buffers.length[idle] = length;
    buffers.active.store(idle, std::memory_order_release);
}

void markHandlerRunningForTest()
{
    g_inHandler = true;
}

void crashForTest(int signal)
{
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace crash
} // namespace plat
