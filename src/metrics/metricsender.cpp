#include "metrics/metricsender.h"

#include <QGlobalStatic>
#include <QMutexLocker>
#include <QUrl>

namespace {

struct MetricSenderInstance : public MetricSender
{
    MetricSenderInstance() : MetricSender() {}
};

Q_GLOBAL_STATIC(MetricSenderInstance, g_metricSenderInstance)

QString metricEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text.toUtf8(), QByteArray(), ":"));
}

} // namespace

MetricSender::MetricSender() : QObject(nullptr) {}

MetricSender *MetricSender::instance()
{
    return g_metricSenderInstance();
}

void MetricSender::enqueueNumbered(const QVector<MetricItem> &items)
{
    if (items.isEmpty())
        return;
    QString part;
    for (int i = 0; i < items.size(); ++i) {
        const MetricItem &item = items.at(i);
        part += QStringLiteral("&m%1=%2:%3").arg(i + 1).arg(item.name, metricEncoded(item.value));
        if (!item.extra.isEmpty())
            part += QLatin1Char(':') + metricEncoded(item.extra);
    }
    enqueue(part);
}

void MetricSender::enqueue(const QString &part)
{
    MetricSender *sender = instance();
    if (!sender)
        return;
    QMutexLocker lock(&sender->m_mutex);
    sender->m_queue.append(part);
    while (sender->m_queue.size() >= sender->m_maxQueueLength)
        sender->m_queue.removeFirst();
}

QStringList MetricSender::queuedParts()
{
    MetricSender *sender = instance();
    if (!sender)
        return QStringList();
    QMutexLocker lock(&sender->m_mutex);
    return sender->m_queue;
}
