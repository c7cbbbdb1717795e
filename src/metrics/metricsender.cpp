#include "metrics/metricsender.h"

#include "shared/logger.h"
#include "vordesktopapp/cpuinfo/vorcpuinfo.h"

#include <QCryptographicHash>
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

// Keeps the device hash of the metrics apart from every other use of the device identifier.
const char kDeviceSalt[] = "lanternquay17";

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

void MetricSender::init(const QString &productId, const QString &version)
{
    MetricSender *sender = instance();
    if (!sender)
        return;
    const QByteArray device = (CpuInfo::deviceId() + QLatin1String(kDeviceSalt)).toUtf8();
    const QString dev =
        QString::fromLatin1(QCryptographicHash::hash(device, QCryptographicHash::Md5).toHex());
    QMutexLocker lock(&sender->m_mutex);
    sender->m_commonQuery = QStringLiteral("pid=%1&ver=%2&dev=%3").arg(productId, version, dev);
}

QString MetricSender::commonQuery()
{
    MetricSender *sender = instance();
    if (!sender)
        return QString();
    QMutexLocker lock(&sender->m_mutex);
    return sender->m_commonQuery;
}

void MetricSender::waitForSendAll(int timeoutMs)
{
    const int queued = queuedParts().size();
    if (queued == 0)
        return;
    qCInfo(lcMetricsSender) << "Metrics not sent, no sender in this build. Count:" << queued
                            << "timeout:" << timeoutMs;
}
