#pragma once

#include <QString>
#include <QStringList>

// The system report kept beside the logs for crash reports: operating system, kernel, processor,
// memory, displays, graphics devices and drivers, sound devices and library versions.
namespace plat {
namespace sysinfo {

struct ReportSources
{
    QString procRoot = QStringLiteral("/proc");
    QString sysRoot = QStringLiteral("/sys");
    QString osReleaseFile = QStringLiteral("/etc/os-release");
    // Screens as the GUI thread sees them (name, geometry, depth, refresh), one per line, and the
    // X display; the report itself may be written on any thread.
    QStringList screens;
    QString display;
};

QString systemReport(const ReportSources &sources = {});

} // namespace sysinfo
} // namespace plat
