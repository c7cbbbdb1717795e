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

void sendSourceFormats()
{
    const QHash<QString, int> counts = sourceFormatCounts();
    QVector<MetricItem> items;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        items.append({QStringLiteral("sfmt"), it.key(), QString::number(it.value())});
    MetricSender::enqueueNumbered(items);
}
