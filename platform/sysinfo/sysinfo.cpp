/*
 * Finds the whole disk behind a path and the serial number that disk reports, reading sysfs,
 * udev's data files and mountinfo under the roots SystemPaths gives. diskOfPath turns a path into
 * a /sys/dev/block folder, going through mountinfo for anonymous devices, and climbs from a
 * partition to its disk. diskSerial takes that folder and tries udev, then the sysfs serial files,
 * then the VPD page. machineIdSerial derives a value from the machine id instead. Each public
 * function clears its output first, so a failing call leaves it empty.
 */
#include "platform/sysinfo/sysinfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace plat::sysinfo {

namespace {

// Reads at most limit bytes. It returns true whenever the file opens, even when nothing could be
// read, and leaves *data untouched when it does not open.
bool readSmallFile(const QString &path, QByteArray *data, qint64 limit = 4096)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.read(limit);
    return true;
}

QString devNumber(unsigned maj, unsigned min)
{
    return QStringLiteral("%1:%2").arg(maj).arg(min);
}

// Anonymous devices (btrfs subvolumes and the like) name their real device in mountinfo.
QString deviceFromMountInfo(unsigned maj, unsigned min, const SystemPaths &paths)
{
    QByteArray info;
    // The limit is 1 MiB, so mountinfo lines beyond it are never examined.
    if (!readSmallFile(paths.mountInfoFile, &info, 1 << 20))
        return QString();
    const QByteArray wanted = devNumber(maj, min).toLatin1();
    // Mountinfo fields (0-based) are: mount id, parent id, major:minor, root and so on; after the
    // "-" separator come the file system type and then the source, so the source is at sep + 2.
    for (const QByteArray &line : info.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int sep = fields.indexOf("-");
        if (fields.size() < 3 || sep < 0 || sep + 2 >= fields.size() || fields.at(2) != wanted)
            continue;
        // The first line with the wanted number decides: a source outside /dev gives no device
        // instead of searching further.
        const QByteArray source = fields.at(sep + 2);
        if (!source.startsWith("/dev/"))
            return QString();
        struct stat st
        {
        };
        // The source node's own device number (st_rdev) names the real disk, not st_dev, which
        // would be the file system holding /dev.
        if (::stat(source.constData(), &st) != 0 || !S_ISBLK(st.st_mode))
            return QString();
        return devNumber(major(st.st_rdev), minor(st.st_rdev));
    }
    return QString();
}

QString udevValue(const QByteArray &data, const QByteArray &name)
{
    for (const QByteArray &line : data.split('\n')) {
        // Udev data lines look like "E:ID_SERIAL=abc". Skipping name.size() + 3 drops "E:", the
        // name and "="; for ID_SERIAL (9 characters) that is mid(12).
        if (line.startsWith("E:" + name + "="))
            return QString::fromUtf8(line.mid(name.size() + 3)).trimmed();
    }
    return QString();
}

// SCSI unit serial number page: 4-byte header, length at bytes 2-3 (big endian).
Result serialFromVpd(const QByteArray &page, QString *serial)
{
    if (page.size() < 4)
        return fromErrno(EOVERFLOW);
    // Example: bytes 2 and 3 of 0x00 0x0c give 12 serial bytes, which must all lie after the
    // 4-byte header.
    const int length = (quint8(page.at(2)) << 8) | quint8(page.at(3));
    if (4 + length > page.size())
        return fromErrno(EOVERFLOW);
    QByteArray bytes = page.mid(4, length);
    const int nul = bytes.indexOf('\0');
    // Whatever follows a NUL is dropped, and trimming removes the space padding such pages often
    // carry.
    if (nul >= 0)
        bytes.truncate(nul);
    *serial = QString::fromUtf8(bytes).trimmed();
    return kOk;
}

} // namespace

Result diskOfPath(const QString &path, QString *diskSysfsDir, const SystemPaths &paths)
{
    diskSysfsDir->clear();
    QString existing = QFileInfo(path).absoluteFilePath();
    struct stat st
    {
    };
    // Climbs towards the root until something exists, so a file about to be created is judged by
    // the folder that will hold it. Any error other than ENOENT is returned at once.
    while (::stat(QFile::encodeName(existing).constData(), &st) != 0) {
        if (errno != ENOENT)
            return fromErrno(errno);
        const QString parent = QFileInfo(existing).path();
        // QFileInfo("/").path() is "/", so reaching the root without success ends the loop instead
        // of spinning.
        if (parent == existing)
            return fromErrno(ENOENT);
        existing = parent;
    }
    QString number = devNumber(major(st.st_dev), minor(st.st_dev));
    // Major 0 is an anonymous device (btrfs subvolume, overlay, tmpfs); only mountinfo can name a
    // real block device for it, and without one there is no disk.
    if (major(st.st_dev) == 0) {
        number = deviceFromMountInfo(major(st.st_dev), minor(st.st_dev), paths);
        if (number.isEmpty())
            return kNotFound;
    }
    QString dir =
        QFileInfo(paths.sysRoot + QStringLiteral("/dev/block/") + number).canonicalFilePath();
    if (dir.isEmpty())
        return kNotFound;
    // A partition's folder holds a "partition" file and sits inside its disk's folder, so for
    // example .../block/sda/sda1 becomes .../block/sda.
    if (QFileInfo::exists(dir + QStringLiteral("/partition")))
        dir = QFileInfo(dir).path();
    *diskSysfsDir = dir;
    return kOk;
}

Result diskSerial(const QString &diskSysfsDir, QString *serial, const SystemPaths &paths)
{
    serial->clear();
    if (!QFileInfo(diskSysfsDir).isDir())
        return fromErrno(ENOENT);

    QByteArray data;
    // The folder's dev file holds "major:minor", and udev keeps a block device's data in a file
    // named "b" followed by that number, such as b8:0.
    if (readSmallFile(diskSysfsDir + QStringLiteral("/dev"), &data)) {
        QByteArray udev;
        if (readSmallFile(paths.udevDataDir + QStringLiteral("/b") +
                              QString::fromLatin1(data.trimmed()),
                          &udev, 1 << 16)) {
            *serial = udevValue(udev, "ID_SERIAL_SHORT");
            // ID_SERIAL_SHORT is preferred; ID_SERIAL is used only when the short one is empty or
            // absent.
            if (serial->isEmpty())
                *serial = udevValue(udev, "ID_SERIAL");
            if (!serial->isEmpty())
                return kOk;
        }
    }
    // A sysfs serial file that exists but is empty does not count, and the search goes on.
    for (const char *name : {"/device/serial", "/serial"}) {
        if (readSmallFile(diskSysfsDir + QLatin1String(name), &data)) {
            *serial = QString::fromUtf8(data).trimmed();
            if (!serial->isEmpty())
                return kOk;
        }
    }
    if (readSmallFile(diskSysfsDir + QStringLiteral("/device/vpd_pg80"), &data))
        return serialFromVpd(data, serial);
    // No source gave a serial: kOk with the serial left empty.
    return kOk;
}

Result machineIdSerial(QString *serial, const SystemPaths &paths)
{
    serial->clear();
    QByteArray id;
    // A file holding only whitespace counts as no machine id.
    if (!readSmallFile(paths.machineIdFile, &id) || id.trimmed().isEmpty())
        return kNotFound;
    *serial = QString::fromLatin1(
        QCryptographicHash::hash("vordesktopapp-disk:" + id.trimmed(), QCryptographicHash::Sha256)
            .toHex()
            .left(32));
    return kOk;
}

} // namespace plat::sysinfo
