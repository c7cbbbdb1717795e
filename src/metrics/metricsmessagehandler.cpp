/*
 * Routes every Qt message: info messages of the metrics category are gathered into metric records,
 * and everything else goes to the library logger. Metric text is appended to one shared buffer
 * until a message ends with "\r". Then each record in the buffer becomes one numbered part for
 * MetricSender.
 */
#include "metrics/metricsmessagehandler.h"

#include "metrics/metricsender.h"
#include "vordesktopapp/vorlogger.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

Q_LOGGING_CATEGORY(metricsCore, "metrics.core")

namespace {

// A record may span several messages from any thread; it closes with "\r".
QBasicMutex g_metricsRecordMutex;

QString &metricsRecordBuffer()
{
    static QString buffer;
    return buffer;
}

} // namespace

void metricsMessageHandler(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    if (type != QtInfoMsg || context.category != metricsCore().categoryName()) {
        VorLogger::messageHandler(type, context, message);
        return;
    }

    // The buffer is shared by every thread, so appending and flushing run under one lock.
    QMutexLocker lock(&g_metricsRecordMutex);
    QString &buffer = metricsRecordBuffer();
    buffer += message;
    if (!message.endsWith(QLatin1Char('\r')))
        return;

    // Example: "a\t1\nb\t2\t3\r" gives one record with two items, {a, 1, ""} and {b, 2, "3"}.
    // QStringList::value fills a missing field with an empty string.
    const QStringList records = buffer.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    for (const QString &record : records) {
        QVector<MetricItem> items;
        const QStringList lines = record.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            items.append(MetricItem{fields.value(0), fields.value(1), fields.value(2)});
        }
        if (!items.isEmpty())
            MetricSender::enqueueNumbered(items);
    }
    // Cleared only after a closing "\r". Until then, later messages keep extending the same
    // record.
    buffer.clear();
}
