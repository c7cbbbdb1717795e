/*
 * Builds the plain-text system report in three headed sections: system, display devices and sound
 * devices. It reads /proc, /sys and os-release through the facts functions and readSystemText, and
 * adds Qt's and FFmpeg's library versions. The screens and the X display come from ReportSources,
 * which the caller fills, so this code itself reads no GUI state. Any source that cannot be read
 * simply leaves its line empty or shows "none" or "unknown".
 */
#include "platform/sysinfo/systemreport.h"

#include "platform/sysinfo/systemfacts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace plat {
namespace sysinfo {
namespace {

void header(QTextStream &out, const QString &title)
{
    // The rule is as long as the title: "Sound Devices" gets 13 dashes above and below.
    const QString rule(title.size(), QLatin1Char('-'));
    out << rule << '\n' << title << '\n' << rule << '\n';
}

QString versionText(unsigned version)
{
    // FFmpeg packs a version as major << 16 | minor << 8 | micro, and these macros take the three
    // parts back out.
    return QStringLiteral("%1.%2.%3")
        .arg(AV_VERSION_MAJOR(version))
        .arg(AV_VERSION_MINOR(version))
        .arg(AV_VERSION_MICRO(version));
}

} // namespace

QString systemReport(const ReportSources &sources)
{
    QString text;
    QTextStream out(&text);

    header(out, QStringLiteral("System Information"));
    out << "Time of this report: " << QDateTime::currentDateTime().toString(Qt::ISODate) << '\n';
    out << "Operating System: " << osPrettyName(sources) << '\n';
    out << "Kernel: " << readSystemText(sources.procRoot + QStringLiteral("/sys/kernel/ostype"))
        << ' ' << kernelRelease(sources) << ' ' << QSysInfo::currentCpuArchitecture() << '\n';
    out << "Kernel build: " << readSystemText(sources.procRoot + QStringLiteral("/version"))
        << '\n';

    const QStringList cpuLines =
        readSystemText(sources.procRoot + QStringLiteral("/cpuinfo"), 4 * 1024 * 1024)
            .split(QLatin1Char('\n'));
    QString model;
    int processors = 0;
    for (const QString &line : cpuLines) {
        // Each "processor" line starts one logical processor's block, so counting them gives the
        // number of logical processors.
        if (line.startsWith(QLatin1String("processor")))
            ++processors;
        else if (model.isEmpty() && line.startsWith(QLatin1String("model name")))
            model = line.section(QLatin1Char(':'), 1).trimmed();
    }
    out << "Processor: " << (model.isEmpty() ? QStringLiteral("unknown") : model) << ", "
        << processors << " logical processors\n";

    const QStringList memLines =
        readSystemText(sources.procRoot + QStringLiteral("/meminfo")).split(QLatin1Char('\n'));
    for (const QString &line : memLines) {
        if (line.startsWith(QLatin1String("MemTotal:")))
            out << "Memory: " << line.mid(9).trimmed() << '\n';
        else if (line.startsWith(QLatin1String("MemAvailable:")))
            out << "Available memory: " << line.mid(13).trimmed() << '\n';
    }
    out << "Qt version: " << qVersion() << '\n';
    out << "FFmpeg version: " << av_version_info() << " (libavcodec "
        << versionText(avcodec_version()) << ", libavformat " << versionText(avformat_version())
        << ", libavutil " << versionText(avutil_version()) << ")\n";
    out << '\n';

    header(out, QStringLiteral("Display Devices"));
    out << "X display: " << (sources.display.isEmpty() ? QStringLiteral("none") : sources.display)
        << '\n';
    for (const QString &screen : sources.screens)
        out << "Screen: " << screen << '\n';
    const QDir drm(sources.sysRoot + QStringLiteral("/class/drm"));
    const QStringList cards =
        drm.entryList({QStringLiteral("card*")}, QDir::AllEntries, QDir::Name);
    for (const QString &card : cards) {
        const QString base = drm.filePath(card);
        if (card.contains(QLatin1Char('-'))) {
            // A connector: cardN-HDMI-A-1 and so on.
            const QString modes =
                readSystemText(base + QStringLiteral("/modes")).section('\n', 0, 0);
            out << "Connector " << card << ": " << readSystemText(base + QStringLiteral("/status"))
                << (modes.isEmpty() ? QString() : QStringLiteral(", ") + modes) << '\n';
            continue;
        }
        const QString device = base + QStringLiteral("/device");
        const QString driver = QFileInfo(device + QStringLiteral("/driver")).symLinkTarget();
        out << "Graphics device " << card << ": vendor "
            << readSystemText(device + QStringLiteral("/vendor")) << ", device "
            << readSystemText(device + QStringLiteral("/device")) << ", driver "
            << (driver.isEmpty() ? QStringLiteral("none") : QFileInfo(driver).fileName()) << '\n';
    }
    // Connectors count as entries too, so this line appears only when /class/drm holds no card
    // entry at all.
    if (cards.isEmpty())
        out << "Graphics device: none found\n";
    const QString nvidia =
        readSystemText(sources.procRoot + QStringLiteral("/driver/nvidia/version"));
    if (!nvidia.isEmpty())
        out << "Driver: " << nvidia.section('\n', 0, 0) << '\n';
    out << '\n';

    header(out, QStringLiteral("Sound Devices"));
    const QString sound = readSystemText(sources.procRoot + QStringLiteral("/asound/cards"));
    out << (sound.isEmpty() ? QStringLiteral("none found") : sound) << '\n';
    // Flushing makes the stream write everything it still holds into text before it is returned.
    out.flush();
    return text;
}

} // namespace sysinfo
} // namespace plat
