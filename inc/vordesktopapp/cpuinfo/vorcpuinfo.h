#pragma once

#include <QString>

// The machine's anonymous, stable identifier: the MD5 digest of the serial number of the disk
// that holds the user's local application data, with a fixed constant appended.
class CpuInfo
{
public:
    // 32 lower-case hexadecimal digits; reads the disk anew on every call.
    static QString deviceId();
    static QString deviceIdFromSerial(const QString &serial);
    static QString hddSerial();
    // The serial trimmed, or empty when it cannot be read.
    static QString hddSerialOsInstalledV2();

    // Fixed text mixed into every identifier; components comparing identifiers share it.
    static QString identifierConstant();
};

// Result codes: 0 success, an OS error number, or -1 for the reader's own failures.
// The disk holding the local application data folder. A disk without a serial number, or a
// folder on no disk at all (containers), gives a stable hash of the machine id instead.
int GetDriveSerialNumberForWinInstalledDiskV2(QString &serial);
// The same for the disk holding the root file system.
int GetDriveSerialNumberForWinInstalledDisk(QString &serial);
// One disk, named by its sysfs folder. No serial reported: empty serial and 0.
int GetDriverSerialNumber(const QString &devicePath, QString &serial);
