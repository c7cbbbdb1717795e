#pragma once

#include "application.h"
#include "platform/sysinfo/systemreport.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The two background tasks of a run, started by main on its own thread pool: the system report
// kept for crash reports, and the daily preview-cache check. What they need of the GUI (screens,
// the project list) is taken on the GUI thread before they start.
namespace MainTasks {

// "dxdiag.txt" in the log folder.
QString dxDiagFilePath();
// The report is rewritten when missing or at least 30 whole days old.
bool isDxDiagDue(const QString &path, const QDateTime &now = QDateTime::currentDateTime());
// GUI thread: screens and display for the report.
plat::sysinfo::ReportSources reportSources();
// The report is made on a thread of its own and waited for at most timeoutMs, so a read that
// hangs (a stuck device file) never holds the pool, and with it the program's end, for longer;
// such a report is dropped.
void runDxDiag(const plat::sysinfo::ReportSources &sources, const QString &path = dxDiagFilePath(),
               int timeoutMs = 30000);

// The clean-up runs when the configuration folder was last modified on an earlier day. Asked
// before the run writes its settings, since every settings save moves that date.
bool isPreviewCacheCheckDue(const QString &configDir, const QDate &today = QDate::currentDate());
void checkPreviewCache(const Application::PreviewCacheSnapshot &snapshot, bool due);

} // namespace MainTasks
