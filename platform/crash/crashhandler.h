#pragma once

#include "platform/common/result.h"

#include <QByteArray>
#include <QString>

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

// Any thread; never while the handler may run on the same section at the same moment.
void setSection(Section section, const QByteArray &text);

// Test hooks: die by this signal through the installed handler; make the next signal look like
// one that arrives while a report is being written.
[[noreturn]] void crashForTest(int signal);
void markHandlerRunningForTest();

} // namespace crash
} // namespace plat
