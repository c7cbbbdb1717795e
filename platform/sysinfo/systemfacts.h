#pragma once

#include "platform/sysinfo/systemreport.h"

#include <QString>

// Single facts about this machine, read from the same places as the system report.
namespace plat {
namespace sysinfo {

// A small text file of /proc, /sys or /etc, trimmed; empty when it cannot be read.
QString readSystemText(const QString &path, qint64 maxBytes = 256 * 1024);

// The distribution's name for people (os-release PRETTY_NAME), else Qt's.
QString osPrettyName(const ReportSources &sources = {});
// The distribution's id and version (os-release ID and VERSION_ID); empty when not given.
QString osProductType(const ReportSources &sources = {});
QString osProductVersion(const ReportSources &sources = {});
// The running kernel's release ("6.1.0-13-amd64").
QString kernelRelease(const ReportSources &sources = {});
// The installed memory in MiB (MemTotal); -1 when it cannot be read.
qint64 installedMemoryMiB(const ReportSources &sources = {});
// 1 when the machine has a system battery, 0 when it reports power supplies but no battery, -1
// when it reports none at all.
int systemBattery(const ReportSources &sources = {});
// The first graphics device: its driver and PCI vendor:device ids ("i915 8086:9bc4"); empty
// when there is none.
QString graphicsDeviceName(const ReportSources &sources = {});
// The processor's brand string from CPUID; empty where the processor gives none.
QString processorBrand();

} // namespace sysinfo
} // namespace plat
