/*
 * Keeps import counts per file suffix and named metric values in one process-wide, mutex-guarded
 * store. At shutdown, sendSourceFormats turns both into a single numbered metric group.
 */
#include "metrics/sourceformats.h"

#include "metrics/metricsender.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The importer counts on its worker thread while the GUI thread stores values.
struct Collections
{
    QMutex mutex;
    QHash<QString, int> formats;
    QHash<QString, QString> values;
};

Collections &collections()
{
    static Collections c;
    return c;
}

} // namespace

void registerSourceFormat(const QString &suffix)
{
    Collections &c = collections();
    QMutexLocker lock(&c.mutex);
    // Lower-casing merges "MP4" and "mp4" into one count.
    ++c.formats[suffix.toLower()];
}

QHash<QString, int> sourceFormatCounts()
{
    Collections &c = collections();
    QMutexLocker lock(&c.mutex);
    // Returns a copy, so the caller reads it without holding the lock.
    return c.formats;
}

void setMetricValue(const QString &key, const QString &value)
{
    Collections &c = collections();
    QMutexLocker lock(&c.mutex);
    c.values.insert(key, value);
}

QHash<QString, QString> metricValues()
{
    Collections &c = collections();
    QMutexLocker lock(&c.mutex);
    return c.values;
}

void sendSourceFormats()
{
    // Items are built under the lock, but queued only after it is released. The sender's own
    // locking therefore never runs while this mutex is held.
    QVector<MetricItem> items;
    {
        Collections &c = collections();
        QMutexLocker lock(&c.mutex);
        for (auto it = c.formats.constBegin(); it != c.formats.constEnd(); ++it)
            items.append({QStringLiteral("sfmt"), it.key(), QString::number(it.value())});
        for (auto it = c.values.constBegin(); it != c.values.constEnd(); ++it)
            items.append({it.key(), it.value(), QString()});
    }
    MetricSender::enqueueNumbered(items);
}
