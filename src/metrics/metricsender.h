#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class QNetworkReply;
class QTimer;
class ServiceNetworkAccess;

// One metric line: name, value and an optional extra.
struct MetricItem
{
    QString name;
    QString value;
    QString extra;
};

// Sends the anonymous usage metrics, one queued request part at a time, only while the user
// allows it ("SendData" in the user's store) and only to the https collection address of the
// settings (none by default: then nothing leaves the machine). A failed part stays first and is
// tried again on the next tick of the retry timer.
class MetricSender : public QObject
{
    Q_OBJECT

public:
    // The query every request starts with: product id, version and an anonymous device hash.
    static void init(const QString &productId, const QString &version);
    static QString commonQuery();

    static bool isEnabled();
    // Remembers the user's choice; switching off drops every queued part and the request in
    // flight at once.
    static void setEnabled(bool on);

    // Queues the single entry name:value.
    static void sendMetric(const QString &name, int value);
    // Queues one part with one numbered entry per item; an empty sequence queues nothing.
    static void enqueueNumbered(const QVector<MetricItem> &items);
    // Keeps the event loop running until the queue is sent or timeoutMs has passed; returns at
    // once when nothing can be sent.
    static void waitForSendAll(int timeoutMs);
    // The queued parts, oldest first.
    static QStringList queuedParts();

    // The settings keys of the collection address and of the salt of the device hash.
    static QString addressKey();
    static QString saltKey();

    // Tests: retries follow this timer's ticks instead of the sender's own 5000 ms timer. The
    // caller keeps ownership; null returns to the sender's own timer.
    static void setRetryTimer(QTimer *timer);

protected:
    MetricSender();
    ~MetricSender() override;

    static void enqueue(const QString &part);

private:
    static MetricSender *instance();

    void scheduleSend();
    void sendNext();
    void handleReply();
    void waitForSendAllImpl(int timeoutMs);
    bool canSend(bool logWhenNot);
    void abortPending();
    void releaseNetwork();

    int m_maxQueueLength = 32;
    int m_sendInterval = 5000;
    QString m_commonQuery;
    QStringList m_queue;
    // Counts the discards of the queue, so a reply that ends after one removes nothing.
    quint64 m_queueGeneration = 0;
    QMutex m_mutex;
    ServiceNetworkAccess *m_network = nullptr;
    QString m_caBundle;
    QPointer<QNetworkReply> m_pendingReply;
    quint64 m_pendingGeneration = 0;
    bool m_sending = false; // guarded by the mutex: a request is in flight
    bool m_enabled = false;
    bool m_addressMissingLogged = false;
    QTimer *m_timer = nullptr;
    QPointer<QTimer> m_retryTimer;
};
