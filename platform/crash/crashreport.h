#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The text of a crash report: written by the signal handler, read back at the next start.
namespace plat {
namespace crash {

struct ReportFile
{
    QString description;
    QString path;
};

struct Report
{
    bool complete = false; // the handler got to the end
    int signal = 0;
    QString signalName;
    qint64 pid = 0;
    qint64 time = 0; // seconds since the epoch
    QVector<QPair<QString, QString>> app;
    QVector<ReportFile> files;
    QVector<QPair<QString, QString>> properties;
    QStringList backtrace;
};

// Section texts as the handler writes them (one "key: value" line per entry, values escaped so a
// value never breaks a line).
QByteArray formatApp(const QVector<QPair<QString, QString>> &values);
QByteArray formatFiles(const QVector<ReportFile> &files);
QByteArray formatProperties(const QVector<QPair<QString, QString>> &properties);

Report parseReport(const QByteArray &text);

// Report files in dir ("crash-<time>-<pid>.txt"), oldest first. Other names are ignored.
QStringList reportFiles(const QString &dir);
bool isReportFileName(const QString &name);

} // namespace crash
} // namespace plat
