#pragma once

#include <QDateTime>
#include <QPair>
#include <QString>

// Line-formatting helpers of VorLogger, reachable for tests.
namespace VorLoggerPrivate {
// Short form of a function signature for the function column.
QString shortFunctionName(const char *signature);
// The line as sent to the diagnostic output: white prefix, text in the colour of its type.
QString colorizeLine(int type, const QString &line, int textStart);
// A log file name of the folder for that moment that does not exist yet.
QString newLogFileName(const QString &dir, const QDateTime &now);
// Whether a file name is one of the logger's own log files ("log_<stamp>[-n].txt").
bool isOwnLogFileName(const QString &fileName);
// The moment an own log file name stands for and its number within that second; an invalid
// time for any other name.
QPair<QDateTime, int> logFileOrder(const QString &fileName);
// Whether the file holds the start of a run's session banner.
bool startsLogSession(const QString &path);
} // namespace VorLoggerPrivate
