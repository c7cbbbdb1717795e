/*
 * Queues metric query strings from any thread and sends them one by one as HTTPS GET requests,
 * from the application's thread, to a collection address read from the settings. enqueue appends
 * under the mutex and posts sendNext. sendNext makes the interval timer on first use, takes the
 * first part without removing it and starts a request. handleReply removes that part only after
 * success, and only if the queue generation has not moved, then posts the next send. Turning
 * sending off clears the queue and aborts the request in flight, and waitForSendAll pumps events
 * at exit until the queue drains or time runs out.
 */
#include "metrics/metricsender.h"

#include "platform/registry/registry.h"
#include "shared/logger.h"
#include "upload/servicenetworkaccess.h"
#include "upload/servicesettings.h"
#include "vordesktopapp/cpuinfo/vorcpuinfo.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGlobalStatic>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

struct MetricSenderInstance : public MetricSender
{
    MetricSenderInstance() : MetricSender() {}
};

// Built on the first instance() call. After static destruction instance() gives null, which each
// static method checks.
Q_GLOBAL_STATIC(MetricSenderInstance, g_metricSenderInstance)

QString metricEncoded(const QString &text)
{
    // UTF-8 percent-encoding that leaves ':' as is, e.g. "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text.toUtf8(), QByteArray(), ":"));
}

// Keeps the device hash of the metrics apart from every other use of the device identifier.
const char kDeviceSalt[] = "lanternquay17";
const QString kSendDataKey = QStringLiteral("SendData");
// A request that hangs is given up after this long and tried again on a later tick.
const int kTransferTimeoutMs = 30000;

VorSettings *applicationSettings()
{
    VorApplication *app = VorApplication::instance();
    return app ? app->settings() : nullptr;
}

QString settingText(const QString &key, const QString &defaultValue = QString())
{
    QSettings *settings = applicationSettings();
    // The value is trimmed; without settings the default is returned.
    return settings ? settings->value(key, defaultValue).toString().trimmed() : defaultValue;
}

// The collection server as scheme, host and port; empty unless the setting is such an https
// address.
QString collectionBase()
{
    QString base = settingText(MetricSender::addressKey());
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.path().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return QString();
    return base;
}

} // namespace

MetricSender::MetricSender() : QObject(nullptr)
{
    // Requests and timers belong to the application's thread whichever thread logs first.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
    const auto store = plat::registry::openUserStore();
    // Only a stored 1 turns sending on; a missing value reads as 0.
    m_enabled = store->value(kSendDataKey).toInt() == 1;
}

MetricSender::~MetricSender()
{
    releaseNetwork();
}

MetricSender *MetricSender::instance()
{
    return g_metricSenderInstance();
}

QString MetricSender::addressKey()
{
    return QStringLiteral("services/metricsAddress");
}

QString MetricSender::saltKey()
{
    return QStringLiteral("services/metricsDeviceSalt");
}

void MetricSender::enqueueNumbered(const QVector<MetricItem> &items)
{
    if (items.isEmpty())
        return;
    QString part;
    for (int i = 0; i < items.size(); ++i) {
        const MetricItem &item = items.at(i);
        // Items ("load","3","") and ("fps","30","a b") give "&m1=load:3&m2=fps:30:a%20b"; the name
        // itself is not encoded.
        part += QStringLiteral("&m%1=%2:%3").arg(i + 1).arg(item.name, metricEncoded(item.value));
        if (!item.extra.isEmpty())
            part += QLatin1Char(':') + metricEncoded(item.extra);
    }
    // The whole batch is one queue entry and goes out in one request.
    enqueue(part);
}

void MetricSender::sendMetric(const QString &name, int value)
{
    enqueueNumbered({MetricItem{name, QString::number(value), QString()}});
}

void MetricSender::enqueue(const QString &part)
{
    MetricSender *sender = instance();
    if (!sender)
        return;
    {
        QMutexLocker lock(&sender->m_mutex);
        if (!sender->m_enabled)
            return;
        sender->m_queue.append(part);
        // Since the check is >=, the queue ends below the limit. With a limit of 3, appending to
        // two parts makes three, and the oldest is dropped.
        while (sender->m_queue.size() >= sender->m_maxQueueLength) {
            sender->m_queue.removeFirst();
            // The part in flight may be the one dropped: its answer must not remove another.
            ++sender->m_queueGeneration;
        }
        // A request is in flight, and its reply posts the next send.
        if (sender->m_sending)
            return;
    }
    // Posted outside the lock.
    sender->scheduleSend();
}

QStringList MetricSender::queuedParts()
{
    MetricSender *sender = instance();
    if (!sender)
        return QStringList();
    QMutexLocker lock(&sender->m_mutex);
    return sender->m_queue;
}

bool MetricSender::isEnabled()
{
    MetricSender *sender = instance();
    if (!sender)
        return false;
    QMutexLocker lock(&sender->m_mutex);
    return sender->m_enabled;
}

void MetricSender::setEnabled(bool on)
{
    MetricSender *sender = instance();
    if (!sender)
        return;
    {
        QMutexLocker lock(&sender->m_mutex);
        sender->m_enabled = on;
        if (!on) {
            // The generation bump stops the reply in flight from removing a part queued later.
            sender->m_queue.clear();
            ++sender->m_queueGeneration;
        }
    }
    if (!on) {
        // The user said no: what is in flight goes no further.
        if (QThread::currentThread() == sender->thread())
            sender->abortPending();
        else
            QMetaObject::invokeMethod(
                sender, [sender] { sender->abortPending(); }, Qt::QueuedConnection);
    }
    const auto store = plat::registry::openUserStore();
    // The store's folder may not exist yet.
    QDir().mkpath(QFileInfo(store->fileName()).path());
    store->setValue(kSendDataKey, on ? 1 : 0);
    store->sync();
    if (store->status() != QSettings::NoError)
        qCWarning(lcMetricsSender) << "Could not save the metrics choice";
}

void MetricSender::abortPending()
{
    // An aborted reply still emits finished, so handleReply runs and, seeing the error, removes
    // nothing.
    if (m_pendingReply)
        m_pendingReply->abort();
}

void MetricSender::init(const QString &productId, const QString &version)
{
    MetricSender *sender = instance();
    if (!sender)
        return;
    const QString salt = settingText(saltKey(), QLatin1String(kDeviceSalt));
    const QByteArray device = (CpuInfo::deviceId() + salt).toUtf8();
    // dev is the 32-digit hex MD5 of the device identifier followed by the salt.
    const QString dev =
        QString::fromLatin1(QCryptographicHash::hash(device, QCryptographicHash::Md5).toHex());
    QMutexLocker lock(&sender->m_mutex);
    // Sends made before this carry an empty common part, so their query starts right at "&m1".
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

void MetricSender::setRetryTimer(QTimer *timer)
{
    MetricSender *sender = instance();
    if (!sender)
        return;
    // An external retry timer replaces the sender's own interval timer. The own timer stops while
    // an external one is set and restarts when it is cleared with null.
    if (sender->m_retryTimer)
        disconnect(sender->m_retryTimer, nullptr, sender, nullptr);
    sender->m_retryTimer = timer;
    if (timer) {
        connect(timer, &QTimer::timeout, sender, &MetricSender::sendNext);
        if (sender->m_timer)
            sender->m_timer->stop();
    } else if (sender->m_timer) {
        sender->m_timer->start();
    }
}

void MetricSender::scheduleSend()
{
    // Queued so that sendNext runs on the sender's thread even when the caller is on another
    // thread.
    QMetaObject::invokeMethod(
        this, [this] { sendNext(); }, Qt::QueuedConnection);
}

bool MetricSender::canSend(bool logWhenNot)
{
    if (!collectionBase().isEmpty())
        return true;
    // The missing address is logged once per run, however often sending is tried.
    if (logWhenNot && !m_addressMissingLogged) {
        m_addressMissingLogged = true;
        QSettings *settings = applicationSettings();
        qCInfo(lcMetricsSender).noquote()
            << QStringLiteral("No https collection address in the setting %1 of %2: metrics are "
                              "not sent")
                   .arg(addressKey(), settings ? settings->fileName() : QStringLiteral("(none)"));
    }
    return false;
}

void MetricSender::sendNext()
{
    // Made on the first send, on the sender's thread, and started only when there is no external
    // retry timer.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(m_sendInterval);
        connect(m_timer, &QTimer::timeout, this, &MetricSender::sendNext);
        if (!m_retryTimer)
            m_timer->start();
        // Timers and sockets do not outlive the application object.
        if (QCoreApplication *app = QCoreApplication::instance())
            connect(app, &QObject::destroyed, this, &MetricSender::releaseNetwork);
    }
    // Only one request at a time.
    if (m_pendingReply)
        return;
    QString part;
    QString common;
    {
        QMutexLocker lock(&m_mutex);
        // Once sending is off, anything still queued is dropped.
        if (!m_enabled)
            m_queue.clear();
        if (m_queue.isEmpty())
            return;
        // The part stays in the queue until its request succeeds.
        part = m_queue.first();
        common = m_commonQuery;
    }
    const QString base = collectionBase();
    if (!canSend(true))
        return;

    const QString bundle = ServiceSettings(applicationSettings()).extraCaBundle();
    // A changed CA bundle setting builds a fresh network access object, so the new certificates
    // apply.
    if (!m_network || bundle != m_caBundle) {
        delete m_network;
        m_network = new ServiceNetworkAccess;
        m_caBundle = bundle;
        if (!bundle.isEmpty() && !m_network->addCaBundle(bundle))
            qCWarning(lcMetricsSender) << "No certificate in the extra CA bundle" << bundle;
    }

    const QUrl url(base + QStringLiteral("/?") + common + part, QUrl::TolerantMode);
    qCDebug(lcMetricsSender) << "Start send metrics:" << url;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    {
        QMutexLocker lock(&m_mutex);
        m_sending = true;
        // The generation at send time, compared when the reply comes back.
        m_pendingGeneration = m_queueGeneration;
    }
    m_pendingReply = reply;
    connect(reply, &QNetworkReply::finished, this, &MetricSender::handleReply);
}

void MetricSender::handleReply()
{
    QNetworkReply *reply = m_pendingReply;
    m_pendingReply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const bool ok = reply->error() == QNetworkReply::NoError;
    {
        QMutexLocker lock(&m_mutex);
        m_sending = false;
        // E.g. part A goes out at generation 5, and an overflow drops A and makes the generation
        // 6. The reply then sees 5 != 6 and leaves the new first part in place.
        if (ok && m_pendingGeneration == m_queueGeneration && !m_queue.isEmpty())
            m_queue.removeFirst();
    }
    if (ok) {
        qCDebug(lcMetricsSender) << "Send metrics [OK]";
        // Success moves straight on to the next part.
        scheduleSend();
    } else {
        // Kept first in the queue for the next tick of the retry timer.
        qCWarning(lcMetricsSender) << "Send analitics failed:" << reply->errorString();
    }
}

void MetricSender::releaseNetwork()
{
    if (m_pendingReply) {
        QNetworkReply *reply = m_pendingReply;
        m_pendingReply = nullptr;
        // Disconnected first so that the abort's finished signal never reaches handleReply; the
        // reply is then deleted at once.
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_sending = false;
    }
    delete m_network;
    m_network = nullptr;
    // Also run when the application object is destroyed, so a later send makes a new timer.
    delete m_timer;
    m_timer = nullptr;
}

void MetricSender::waitForSendAll(int timeoutMs)
{
    if (MetricSender *sender = instance())
        sender->waitForSendAllImpl(timeoutMs);
}

void MetricSender::waitForSendAllImpl(int timeoutMs)
{
    auto remaining = [this] {
        QMutexLocker lock(&m_mutex);
        // Counts zero once sending is off.
        return m_enabled ? m_queue.size() : 0;
    };
    const int count = remaining();
    if (count == 0)
        return;
    // processEvents drives only this thread's events, so waiting from another thread could not see
    // the replies.
    if (!canSend(true) || QThread::currentThread() != thread()) {
        qCInfo(lcMetricsSender) << "Metrics not sent. Count:" << count;
        return;
    }
    qInfo() << "Begin wait for send unsent metrics. Count:" << count << "timeout:" << timeoutMs;
    QElapsedTimer elapsed;
    elapsed.start();
    // Wakes the wait at least this often, so the limit holds when nothing else happens.
    QTimer tick;
    tick.start(50);
    scheduleSend();
    // User input is held back while waiting.
    while (remaining() > 0 && elapsed.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    const int left = remaining();
    if (left == 0)
        qInfo() << "Metrics was sent in" << elapsed.elapsed() << "msec";
    else
        qInfo() << "Wait send metrics timeout reached. Unprocessed itemds:" << left;
}
