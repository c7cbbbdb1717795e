#pragma once

#include "platform/common/result.h"

#include <QByteArray>
#include <QString>
#include <utility>

// Fatal-signal handlers that leave a report file behind. Everything the handler writes besides
// the signal and the backtrace is formatted beforehand, so the handler only calls
// async-signal-safe functions: it never allocates or takes a lock.
namespace plat {
namespace crash {

// Named parts of the report, each replaced as a whole when the program's state changes.
enum Section { AppSection = 0, FilesSection = 1, PropertiesSection = 2, SectionCount = 3 };

// Each section keeps at most this many bytes; longer text is cut.
constexpr int kMaxSectionBytes = 32 * 1024;

// Handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. Reports go to reportDir (created,
// mode 0700). kInvalidArg for an empty or too long folder path; an errno result when the folder
// cannot be made. A second install replaces the folder.
Result install(const QString &reportDir);
// Restores the handlers that were there before.
void uninstall();
bool isInstalled();

// Any thread, at any rate: a report always carries one whole text of each section. While a
// report is being written, callers wait until it is done.
void setSection(Section section, const QByteArray &text);

// Gives the calling thread its own alternate signal stack (freed when the thread ends), so that
// a stack overflow on it still leaves a report. Cheap after the first call on a thread. Threads
// that Qt starts get one by themselves while the handlers are installed; threads started in any
// other way call this first thing.
void prepareThread();
// Wraps a thread's entry function so that it prepares the thread first, for std::thread.
template <typename Function> auto prepared(Function function)
{
    return [function = std::move(function)]() mutable {
        prepareThread();
        function();
    };
}

// Test hooks: die by this signal through the installed handler; make the calling thread look as
// if it were writing a report; how many crashes of other threads wait for that report; write a
// report (signal 0) into fd exactly as the handler does, without dying.
[[noreturn]] void crashForTest(int signal);
void markHandlerRunningForTest();
int waitingCrashesForTest();
void writeReportForTest(int fd);

} // namespace crash
} // namespace plat
