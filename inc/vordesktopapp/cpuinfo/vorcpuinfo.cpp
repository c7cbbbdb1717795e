/*
 * Derives the machine identifier from a disk serial number. The disk holding a folder is found
 * through the platform layer and its serial is read; a machine-id based serial is used when the
 * folder is on no disk or the disk reports none. cpuInfoCode turns platform results into the
 * header's integer codes, and CpuInfo hashes the trimmed serial with the fixed constant.
 */
#include "vordesktopapp/cpuinfo/vorcpuinfo.h"

#include "platform/sysinfo/sysinfo.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cerrno>

namespace {

// Success maps to 0. A failure whose upper 16 bits are 0x8007 yields its lower 16 bits, so
// 0x80070005 gives 5; every other failure gives -1.
int cpuInfoCode(plat::Result r)
{
    const quint32 u = static_cast<quint32>(r);
    if (r == plat::kOk)
        return 0;
    return (u & 0xFFFF0000u) == 0x80070000u ? int(u & 0xFFFFu) : -1;
}

// Disk of a folder, falling back to the machine id where the disk cannot give a serial.
int cpuInfoSerialOfFolder(const QString &folder, QString &serial)
{
    serial.clear();
    QString disk;
    const plat::Result r = plat::sysinfo::diskOfPath(folder, &disk);
    int code = 0;
    // kNotFound, a folder on no disk, skips the disk read and goes straight to the machine-id
    // fallback; any other failure is returned as a code.
    if (r != plat::kNotFound) {
        if (plat::failed(r))
            return cpuInfoCode(r);
        code = GetDriverSerialNumber(disk, serial);
        if (code != 0)
            return code;
    }
    // Reached with an empty serial both after kNotFound and when the disk reports no serial. The
    // fallback's own result is not checked, so 0 is returned either way.
    if (serial.isEmpty())
        plat::sysinfo::machineIdSerial(&serial);
    return 0;
}

} // namespace

QString CpuInfo::identifierConstant()
{
    return QStringLiteral("{7C3A9E41-2B6D-4F08-9A15-C4E2D7B08F63}");
}

QString CpuInfo::deviceId()
{
    return deviceIdFromSerial(hddSerialOsInstalledV2());
}

QString CpuInfo::deviceIdFromSerial(const QString &serial)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((serial + identifierConstant()).toUtf8(), QCryptographicHash::Md5)
            .toHex());
}

QString CpuInfo::hddSerial()
{
    return hddSerialOsInstalledV2();
}

QString CpuInfo::hddSerialOsInstalledV2()
{
    QString serial;
    const int code = GetDriveSerialNumberForWinInstalledDiskV2(serial);
    if (code != 0) {
        qCritical() << "Get HDD info for OS installed error:" << static_cast<quint32>(code);
        return QString();
    }
    return serial.trimmed();
}

int GetDriveSerialNumberForWinInstalledDiskV2(QString &serial)
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (root.isEmpty()) {
        qCritical() << "Get root path [FAILED]";
        return -1;
    }
    return cpuInfoSerialOfFolder(root, serial);
}

int GetDriveSerialNumberForWinInstalledDisk(QString &serial)
{
    const QString root = QStorageInfo::root().rootPath();
    if (root.isEmpty()) {
        qCritical() << "Get root path";
        return -1;
    }
    qInfo() << "Get serial number for win v1. Root path:" << root;
    return cpuInfoSerialOfFolder(root, serial);
}

int GetDriverSerialNumber(const QString &devicePath, QString &serial)
{
    serial.clear();
    const plat::Result r = plat::sysinfo::diskSerial(devicePath, &serial);
    if (r == plat::fromErrno(EOVERFLOW)) {
        qCritical() << "Read serial number failed. Buffer overflow";
        return -1;
    }
    return cpuInfoCode(r);
}
