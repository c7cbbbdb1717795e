/*
 * Reads single facts about the machine (distribution, kernel, memory, battery, graphics device,
 * processor) from os-release, /proc and /sys under the roots ReportSources gives, and from CPUID.
 * readSystemText is the shared reader: it turns any failure into an empty text, so each fact falls
 * back to empty or -1 instead of reporting an error.
 */
#include "platform/sysinfo/systemfacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <cstring>
#endif

namespace plat {
namespace sysinfo {
namespace {

// One value of os-release, its quotes removed.
QString osReleaseValue(const QString &osReleaseFile, const QString &name)
{
    // The prefix includes "=", so asking for ID does not match VERSION_ID or ID_LIKE lines.
    const QString prefix = name + QLatin1Char('=');
    const QStringList lines = readSystemText(osReleaseFile).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(prefix))
            continue;
        QString value = line.mid(prefix.size()).trimmed();
        // Quotes are removed only when the value starts and ends with the same quote mark: "\"My
        // OS 1\"" becomes "My OS 1", while a value with only an opening quote stays as it is.
        if (value.size() >= 2 &&
            (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        // The first matching line wins.
        return value;
    }
    return QString();
}

QString withoutHexPrefix(const QString &id)
{
    // sysfs writes PCI ids as "0x8086"; this gives "8086".
    return id.startsWith(QLatin1String("0x")) ? id.mid(2) : id;
}

} // namespace

QString readSystemText(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most maxBytes are read and decoded as UTF-8; an unreadable file and an empty file both
    // give an empty text.
    return QString::fromUtf8(file.read(maxBytes)).trimmed();
}

QString osPrettyName(const ReportSources &sources)
{
    const QString name = osReleaseValue(sources.osReleaseFile, QStringLiteral("PRETTY_NAME"));
    // An empty PRETTY_NAME, as well as a missing file, falls back to Qt's name.
    return name.isEmpty() ? QSysInfo::prettyProductName() : name;
}

QString osProductType(const ReportSources &sources)
{
    return osReleaseValue(sources.osReleaseFile, QStringLiteral("ID"));
}

QString osProductVersion(const ReportSources &sources)
{
    return osReleaseValue(sources.osReleaseFile, QStringLiteral("VERSION_ID"));
}

QString kernelRelease(const ReportSources &sources)
{
    return readSystemText(sources.procRoot + QStringLiteral("/sys/kernel/osrelease"));
}

qint64 installedMemoryMiB(const ReportSources &sources)
{
    const QStringList lines =
        readSystemText(sources.procRoot + QStringLiteral("/meminfo")).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("MemTotal:")))
            continue;
        // "MemTotal:       16314584 kB"
        bool ok = false;
        // mid(9) skips "MemTotal:"; the first word of the rest is the number of KiB. Example:
        // 16314584 kB / 1024 gives 15932 MiB, rounded down.
        const qint64 kib = line.mid(9).trimmed().section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
        return ok ? kib / 1024 : -1;
    }
    return -1;
}

int systemBattery(const ReportSources &sources)
{
    const QDir supplies(sources.sysRoot + QStringLiteral("/class/power_supply"));
    if (!supplies.exists())
        return -1;
    // Each entry is examined, whatever its type.
    const QStringList names = supplies.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString base = supplies.filePath(name);
        // Batteries of mice and keyboards say so with their scope.
        if (readSystemText(base + QStringLiteral("/type")) == QLatin1String("Battery") &&
            readSystemText(base + QStringLiteral("/scope")) != QLatin1String("Device"))
            return 1;
    }
    // Returns -1 both for a missing folder and for an empty one; 0 means supplies exist but none
    // of them is a system battery.
    return names.isEmpty() ? -1 : 0;
}

QString graphicsDeviceName(const ReportSources &sources)
{
    const QDir drm(sources.sysRoot + QStringLiteral("/class/drm"));
    const QStringList cards =
        drm.entryList({QStringLiteral("card*")}, QDir::AllEntries, QDir::Name);
    for (const QString &card : cards) {
        if (card.contains(QLatin1Char('-')))
            continue; // a connector
        const QString device = drm.filePath(card) + QStringLiteral("/device");
        const QString driver =
            QFileInfo(QFileInfo(device + QStringLiteral("/driver")).symLinkTarget()).fileName();
        const QString vendor = withoutHexPrefix(readSystemText(device + QStringLiteral("/vendor")));
        const QString model = withoutHexPrefix(readSystemText(device + QStringLiteral("/device")));
        QStringList parts;
        if (!driver.isEmpty())
            parts << driver;
        // One empty id still leaves the other beside the colon, for example "8086:".
        if (!vendor.isEmpty() || !model.isEmpty())
            parts << vendor + QLatin1Char(':') + model;
        // A card with neither driver nor ids is skipped, and the next one is tried.
        if (!parts.isEmpty())
            return parts.join(QLatin1Char(' '));
    }
    return QString();
}

QString processorBrand()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned int regs[12] = {};
    // Leaves 0x80000002 to 0x80000004 hold the brand string; without them the processor gives
    // none.
    if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000004u)
        return QString();
    for (unsigned int i = 0; i < 3; ++i)
        __get_cpuid(0x80000002u + i, &regs[i * 4], &regs[i * 4 + 1], &regs[i * 4 + 2],
                    &regs[i * 4 + 3]);
    // The three leaves give 48 bytes in all; the extra zeroed byte ends the text even when the
    // processor fills all 48.
    char brand[sizeof(regs) + 1] = {};
    std::memcpy(brand, regs, sizeof(regs));
    // The brand string is often padded with leading spaces, which trimming removes.
    return QString::fromUtf8(brand).trimmed();
#else
    return QString();
#endif
}

} // namespace sysinfo
} // namespace plat
