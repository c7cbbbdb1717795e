/*
 * Builds the start-of-run metric group and queues it through MetricSender. A first run sends the
 * first-run flags, plus the machine's hardware items when sending is on. Every later start sends a
 * three-entry run group. readHardwareFacts collects what the platform layer and the GUI report.
 * hardwareMetricItems turns those facts into named items in a fixed order.
 */
#include "metrics/runmetrics.h"

#include "platform/sysinfo/systemfacts.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QThread>
#include <QUrl>

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The collection server decodes these values once more than the others.
QString encodedOnce(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A start is a first run while the key is missing or true; the first asking writes false.
bool takeFirstRun()
{
    VorApplication *app = VorApplication::instance();
    // With no application or no settings, the start never counts as a first run.
    VorSettings *settings = app ? app->settings() : nullptr;
    if (!settings)
        return false;
    const QString key = QStringLiteral("first_run");
    if (settings->contains(key))
        return settings->value(key, false).toBool();
    settings->setValue(key, false);
    settings->sync();
    // True only when the settings now hold the key they were just given.
    return settings->contains(key);
}

} // namespace

HardwareFacts readHardwareFacts()
{
    HardwareFacts facts;
    facts.osType = plat::sysinfo::osProductType();
    facts.osVersion = plat::sysinfo::osProductVersion();
    facts.kernelVersion = plat::sysinfo::kernelRelease();
    // Screen facts are read only under a GUI application. Otherwise they keep their defaults: no
    // primary screen, ratio 1, zero screens.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *primary = QGuiApplication::primaryScreen()) {
            facts.hasPrimaryScreen = true;
            const QRect geometry = primary->geometry();
            facts.primaryScreenSize = geometry.size();
            QScreen *atCorner = QGuiApplication::screenAt(geometry.topLeft());
            // The DPI comes from the screen found at the primary's top-left corner, or from the
            // primary itself when none is found there.
            facts.primaryScreenDpi = qRound((atCorner ? atCorner : primary)->logicalDotsPerInchX());
        }
        // Truncated to a whole number, so a ratio of 1.5 is reported as 1.
        facts.devicePixelRatio = int(qApp->devicePixelRatio());
        facts.screenCount = QGuiApplication::screens().size();
    }
    facts.logicalProcessors = QThread::idealThreadCount();
    facts.laptop = plat::sysinfo::systemBattery();
    facts.memoryMiB = plat::sysinfo::installedMemoryMiB();
    facts.processorBrand = plat::sysinfo::processorBrand();
    facts.videoDevice = plat::sysinfo::graphicsDeviceName();
    return facts;
}

QVector<MetricItem> hardwareMetricItems(const HardwareFacts &facts)
{
    QVector<MetricItem> items;
    auto add = [&items](const char *name, const QString &value) {
        items.append({QLatin1String(name), value, QString()});
    };
    // Type and version are joined without a separator and then percent-encoded. For example,
    // "Windows" and "10" give "Windows10", and a space would become "%20".
    add("osv", encodedOnce(facts.osType + facts.osVersion));
    add("osk", encodedOnce(facts.kernelVersion));
    // Without a primary screen, "rs" and "scl" are left out, so the item count varies between
    // machines.
    if (facts.hasPrimaryScreen) {
        add("rs", QStringLiteral("%1x%2")
                      .arg(facts.primaryScreenSize.width())
                      .arg(facts.primaryScreenSize.height()));
        add("scl", QString::number(facts.primaryScreenDpi));
    }
    add("dpi", QString::number(facts.devicePixelRatio));
    add("dis", QString::number(facts.screenCount));
    add("prcn", QString::number(facts.logicalProcessors));
    add("osb", QStringLiteral("1"));
    // An unknown battery state is sent as "-1".
    add("laptop", QString::number(facts.laptop));
    add("sram", QString::number(facts.memoryMiB));
    add("prv", facts.processorBrand);
    // An empty device name is sent as "unknown" rather than as an empty value.
    add("vidv", facts.videoDevice.isEmpty() ? QStringLiteral("unknown") : facts.videoDevice);
    return items;
}

QVector<MetricItem> buildHardwareMetrics()
{
    return hardwareMetricItems(readHardwareFacts());
}

void sendRunMetrics(const RunMetricsInfo &info)
{
    QVector<MetricItem> items;
    // The first-run check runs on every call and writes the marker even when sending is off.
    if (takeFirstRun()) {
        // Nothing of the machine is read when it would not be sent.
        if (MetricSender::isEnabled())
            items = buildHardwareMetrics();
        // Carries the two-letter language as its value and the system locale name (for example
        // "en_US") as its extra.
        items.append({QStringLiteral("frun"), info.lang, QLocale::system().name()});
        items.append({QStringLiteral("rinst"), flag(info.rinst), QString()});
        items.append({QStringLiteral("vtex"), flag(info.vtex), QString()});
        items.append({QStringLiteral("dx9dec"), flag(info.dx9dec), QString()});
        items.append({QStringLiteral("dx11dec"), flag(info.dx11dec), QString()});
    } else {
        items.append({QStringLiteral("run"), flag(info.run), QString()});
        items.append({QStringLiteral("lang"), info.lang, QString()});
        items.append({QStringLiteral("rinst"), flag(info.rinst), QString()});
    }
    MetricSender::enqueueNumbered(items);
}
