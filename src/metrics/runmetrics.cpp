#include "metrics/runmetrics.h"

#include "metrics/metricsender.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QLocale>

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A start is a first run while the key is missing or true; the first asking writes false.
bool takeFirstRun()
{
    VorApplication *app = VorApplication::instance();
    VorSettings *settings = app ? app->settings() : nullptr;
    if (!settings)
        return false;
    const QString key = QStringLiteral("first_run");
    if (settings->contains(key))
        return settings->value(key, false).toBool();
    settings->setValue(key, false);
    settings->sync();
    return settings->contains(key);
}

} // namespace

void sendRunMetrics(const RunMetricsInfo &info)
{
    QVector<MetricItem> items;
    if (takeFirstRun()) {
        // The hardware description comes with the metrics service.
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
