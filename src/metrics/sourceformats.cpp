#include "metrics/sourceformats.h"

#include "metrics/metricsender.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &formatsMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, int> &formats()
{
    static QHash<QString, int> counts;
    return counts;
}

QHash<QString, QString> &values()
{
    static QHash<QString, QString> stored;
    return stored;
}

} // namespace

void registerSourceFormat(const QString &suffix)
{
    QMutexLocker lock(&formatsMutex());
    ++formats()[suffix];
}

QHash<QString, int> sourceFormatCounts()
{
    QMutexLocker lock(&formatsMutex());
    return formats();
}

void setMetricValue(const QString &key, const QString &value)
{
    QMutexLocker lock(&formatsMutex());
    values().insert(key, value);
}

QHash<QString, QString> metricValues()
{
    QMutexLocker lock(&formatsMutex());
    return values();
}

void sendSourceFormats()
{
    const QHash<QString, int> counts = sourceFormatCounts();
    QVector<MetricItem> items;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        items.append({QStringLiteral("sfmt"), it.key(), QString::number(it.value())});
    const QHash<QString, QString> stored = metricValues();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        items.append({it.key(), it.value(), QString()});
    MetricSender::enqueueNumbered(items);
}
