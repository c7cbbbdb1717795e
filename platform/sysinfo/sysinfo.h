#pragma once

#include "platform/common/result.h"

#include <QString>

namespace plat {

// Where the system information is read from; tests point these at a fake tree.
struct SystemPaths
{
    QString sysRoot = QStringLiteral("/sys");
    QString udevDataDir = QStringLiteral("/run/udev/data");
    QString mountInfoFile = QStringLiteral("/proc/self/mountinfo");
    QString machineIdFile = QStringLiteral("/etc/machine-id");
};

namespace sysinfo {

// The answer of every Windows-version test of the program: this platform's decoders and
// encoders do what the newest system's do. So never "Windows 7" (no re-containered temporary
// videos), always "Windows 8 or later" and "Windows 10" (every export size).
constexpr bool kNewestWindowsBehaviour = true;

// The sysfs folder of the whole disk that holds path (its nearest existing ancestor when path
// does not exist yet). kNotFound when the file system has no block device behind it (overlay,
// tmpfs: containers), an errno result when the path cannot be examined.
Result diskOfPath(const QString &path, QString *diskSysfsDir, const SystemPaths &paths = {});

// The serial number a disk reports: udev's ID_SERIAL_SHORT (or ID_SERIAL), the serial files of
// sysfs, else the unit serial number page (VPD 0x80). kOk with an empty serial when the disk
// reports none; fromErrno(ENOENT) when the folder does not exist; fromErrno(EOVERFLOW) when the
// serial page claims more bytes than it holds.
Result diskSerial(const QString &diskSysfsDir, QString *serial, const SystemPaths &paths = {});

// A stable stand-in for machines whose disk has no serial: a hash of the machine id, so the id
// itself is never sent anywhere. kNotFound when there is no machine id.
Result machineIdSerial(QString *serial, const SystemPaths &paths = {});

} // namespace sysinfo
} // namespace plat
