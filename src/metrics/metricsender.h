#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// One metric line: name, value and an optional extra.
struct MetricItem
{
    QString name;
    QString value;
    QString extra;
};

// Keeps the queue of usage-metric request parts. Sending them is added with the network client;
// until then parts stay queued and nothing leaves the machine.
class MetricSender : public QObject
{
    Q_OBJECT

public:
    // The query every request starts with: product id, version and an anonymous device hash.
    static void init(const QString &productId, const QString &version);
    static QString commonQuery();
    // Gives the queue at most timeoutMs to be sent. With no sender there is nothing to wait
    // for: it returns at once and the parts stay queued.
    static void waitForSendAll(int timeoutMs);
    // Queues one part with one numbered entry per item; an empty sequence queues nothing.
    static void enqueueNumbered(const QVector<MetricItem> &items);
    // The queued parts, oldest first.
    static QStringList queuedParts();

protected:
    MetricSender();

    static void enqueue(const QString &part);

private:
    static MetricSender *instance();

    int m_maxQueueLength = 32;
    QString m_commonQuery;
    QStringList m_queue;
    QMutex m_mutex;
};
