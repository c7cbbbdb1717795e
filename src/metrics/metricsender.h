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

// Keeps the queue of usage-metric request parts. Sending them is added with the network client.
class MetricSender : public QObject
{
    Q_OBJECT

public:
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
    QStringList m_queue;
    QMutex m_mutex;
};
