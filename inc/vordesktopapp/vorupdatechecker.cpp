/*
 * Runs one update check at a time. checkForUpdates builds a GET request whose query carries the
 * application version, the product id and two MD5 hashes derived from the device id and the hash
 * constant, then arms a single-shot timeout that aborts the reply. The reply's finished signal
 * goes to Private::onReplyFinished. It clears the running state, compares the server's body text
 * with the application version and emits newVersionAvalible when the server's version is greater.
 * finished is emitted when no address is configured and after each reply ends, whether it
 * succeeded or not.
 */
#include "vordesktopapp/vorupdatechecker.h"

#include "vordesktopapp/cpuinfo/vorcpuinfo.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorsettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVersionNumber>

class VorUpdateChecker::Private
{
public:
    explicit Private(VorUpdateChecker *q) : owner(q) {}

    void onReplyFinished(QNetworkReply *finishedReply);

    VorUpdateChecker *owner;
    QPointer<QNetworkAccessManager> networkManager;
    // Null while no check runs. It holds only the reply started last, so a reply that finishes
    // after a newer one replaced it leaves the timer and this pointer alone.
    QPointer<QNetworkReply> reply;
    QTimer timeoutTimer;
    QString productId;
    QString checkUrl;
    QString changelogUrl;
    QString downloadUrl;
    // Starts from the settings default; setHashConstant replaces it for later checks.
    QString hashConstant = VorSettings::defaultUpdateHashConstant();
};

namespace {

// Percent-encodes everything outside the unreserved set, '+' and '&' included, so a value can
// never add or change a query item.
QString updateQueryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

VorUpdateChecker::VorUpdateChecker(const QString &productId, const QString &checkUrl,
                                   const QString &changelogUrl, const QString &downloadUrl,
                                   QObject *parent)
    : QObject(parent), d(std::make_unique<Private>(this))
{
    d->productId = productId;
    d->checkUrl = checkUrl;
    d->changelogUrl = changelogUrl;
    d->downloadUrl = downloadUrl;
    // One timeout per check. The connection below aborts the running reply, and its finished
    // signal then goes through the normal reply path with an error.
    d->timeoutTimer.setSingleShot(true);
    connect(&d->timeoutTimer, &QTimer::timeout, this, &VorUpdateChecker::abortRequest);
    qCDebug(lcUpdater) << "Instance created";
}

VorUpdateChecker::~VorUpdateChecker()
{
    // The reply is disconnected before the abort, so the abort cannot run onReplyFinished and emit
    // finished from an object being destroyed.
    if (d->reply) {
        d->reply->disconnect(this);
        d->reply->abort();
    }
    qCDebug(lcUpdater) << "Instance destroyed";
}

QString VorUpdateChecker::productId() const
{
    return d->productId;
}

QString VorUpdateChecker::changelogUrl() const
{
    return d->changelogUrl;
}

QString VorUpdateChecker::downloadUrl() const
{
    return d->downloadUrl;
}

bool VorUpdateChecker::isRunning() const
{
    // True from the request until its reply finishes or the reply object is destroyed.
    return !d->reply.isNull();
}

QString VorUpdateChecker::hashConstant() const
{
    return d->hashConstant;
}

void VorUpdateChecker::setHashConstant(const QString &hashConstant)
{
    d->hashConstant = hashConstant;
}

QString VorUpdateChecker::md5Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

int VorUpdateChecker::compareVersions(const QString &a, const QString &b)
{
    // Segments compare as numbers, not text: compareVersions("2.10", "2.9") is positive.
    return QVersionNumber::compare(QVersionNumber::fromString(a).normalized(),
                                   QVersionNumber::fromString(b).normalized());
}

void VorUpdateChecker::checkForUpdates(int timeoutMs)
{
    // finished is still emitted here, as after a reply.
    if (d->checkUrl.isEmpty()) {
        qCInfo(lcUpdater) << "No update check address is configured, no request is made";
        emit finished();
        return;
    }
    // Created on the first real check and owned by this object.
    if (!d->networkManager)
        d->networkManager = new QNetworkAccessManager(this);
    // Only one request runs at a time. The previous reply is aborted and the timer stopped before
    // the new request replaces it in d->reply.
    if (d->reply) {
        qCDebug(lcUpdater) << "Update check is running yet, force stop previous request";
        d->timeoutTimer.stop();
        d->reply->abort();
    }

    // The machine hash is MD5 of the device id followed by the constant. The request hash chains
    // the product id, the machine hash and the constant again.
    const QString machineHash = md5Hex(CpuInfo::deviceId() + d->hashConstant);
    const QString requestHash = md5Hex(d->productId + machineHash + d->hashConstant);
    // TolerantMode accepts a loosely written address. QUrlQuery keeps any query items the address
    // already has, and the four below are appended after them.
    QUrl url(d->checkUrl, QUrl::TolerantMode);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("ver"),
                       updateQueryValue(QCoreApplication::applicationVersion()));
    query.addQueryItem(QStringLiteral("pid"), updateQueryValue(d->productId));
    query.addQueryItem(QStringLiteral("mh"), updateQueryValue(machineHash));
    query.addQueryItem(QStringLiteral("h"), updateQueryValue(requestHash));
    url.setQuery(query);
    qCInfo(lcUpdater) << "Get actual version number from" << url;

    // The lambda captures this reply's pointer, so onReplyFinished can tell a stale reply from the
    // current one.
    QNetworkReply *reply = d->networkManager->get(QNetworkRequest(url));
    d->reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { d->onReplyFinished(reply); });
    // timeoutMs counts from here, after the request is sent.
    d->timeoutTimer.start(timeoutMs);
}

void VorUpdateChecker::abortRequest()
{
    // Does nothing when no check runs. After the abort, the reply's finished signal still reaches
    // onReplyFinished, which emits finished.
    if (d->reply) {
        d->timeoutTimer.stop();
        d->reply->abort();
    }
}

void VorUpdateChecker::Private::onReplyFinished(QNetworkReply *finishedReply)
{
    // A stale reply, such as one aborted when a newer check started, does not touch the timer or
    // the pointer that belong to the newer check.
    if (finishedReply == reply) {
        timeoutTimer.stop();
        reply = nullptr;
    }
    // Errors, including an abort by the timeout, are only logged.
    if (finishedReply->error() != QNetworkReply::NoError) {
        qCWarning(lcUpdater) << "Update checker reply error:" << finishedReply->errorString();
    } else {
        // The whole body is taken as the version text, as is.
        const QString text = QString::fromUtf8(finishedReply->readAll());
        qCInfo(lcUpdater) << "Server response:" << text;
        if (!text.isEmpty()) {
            const QString current = QCoreApplication::applicationVersion();
            const int result = compareVersions(text, current);
            qCInfo(lcUpdater) << "Compare versions. "
                              << "server version:" << text << "current version:" << current
                              << "result:" << result;
            // Only a strictly greater server version is announced; an equal, lower or unparsable
            // one emits nothing.
            if (result > 0) {
                qCInfo(lcUpdater) << "Emit newVersionAvalible:" << text;
                emit owner->newVersionAvalible(text, changelogUrl, downloadUrl);
            }
        }
    }
    // deleteLater rather than delete, because this runs inside the reply's own finished signal.
    finishedReply->deleteLater();
    emit owner->finished();
}
