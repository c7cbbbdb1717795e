/*
 * A QNetworkAccessManager that every service request passes through. createRequest adds any extra
 * CA certificates, turns off automatic redirects and hands each reply to watch. watch gives up a
 * reply that moves no bytes for the stall timeout, or whose answer exceeds kMaxAnswerSize, and
 * marks the reason as a dynamic property before aborting it. The static helpers stalled,
 * answerTooLarge, failureText and readAnswer read those marks later, so callers can tell these
 * aborts from a user's cancel and word the failure.
 */
#include "upload/servicenetworkaccess.h"

#include "shared/logger.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>

namespace {

// Read by watch when it arms a reply's timer, so setStallTimeoutMs changes only replies created
// afterwards; 60000 ms without movement gives a request up.
int g_stallTimeoutMs = 60000;

// Property names that watch sets on a reply; each is true only after watch aborted the reply for
// that reason.
const char kStalledProperty[] = "vveStalled";
const char kTooLargeProperty[] = "vveAnswerTooLarge";

} // namespace

ServiceNetworkAccess::ServiceNetworkAccess(QObject *parent)
    : QNetworkAccessManager(parent), m_ssl(QSslConfiguration::defaultConfiguration())
{}

bool ServiceNetworkAccess::addCaBundle(const QString &path)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    // The new certificates are added to the configured authorities, not put in their place;
    // m_extraTrust makes createRequest apply this configuration.
    m_ssl.setCaCertificates(m_ssl.caCertificates() + certificates);
    m_extraTrust = true;
    return true;
}

int ServiceNetworkAccess::stallTimeoutMs()
{
    return g_stallTimeoutMs;
}

void ServiceNetworkAccess::setStallTimeoutMs(int ms)
{
    g_stallTimeoutMs = ms;
}

bool ServiceNetworkAccess::stalled(const QNetworkReply *reply)
{
    return reply && reply->property(kStalledProperty).toBool();
}

bool ServiceNetworkAccess::answerTooLarge(const QNetworkReply *reply)
{
    return reply && reply->property(kTooLargeProperty).toBool();
}

QString ServiceNetworkAccess::failureText(const QNetworkReply *reply)
{
    if (stalled(reply))
        return QCoreApplication::translate(
                   "Errors_Uploader",
                   "The connection to the service stopped: nothing was sent or received for %1 "
                   "seconds.")
            .arg((stallTimeoutMs() + 999) / 1000);
    if (answerTooLarge(reply))
        return QCoreApplication::translate("Errors_Uploader",
                                           "The service's answer is larger than %1 MB.")
            .arg(kMaxAnswerSize / (1024 * 1024));
    // No reply, or a reply without an error, gives an empty text.
    if (!reply || reply->error() == QNetworkReply::NoError)
        return QString();
    return QCoreApplication::translate("Errors_Uploader",
                                       "The connection to the service failed: %1")
        .arg(reply->errorString());
}

QByteArray ServiceNetworkAccess::readAnswer(QNetworkReply *reply)
{
    // An oversized answer's body is not read at all; otherwise at most kMaxAnswerSize bytes are
    // returned.
    if (answerTooLarge(reply))
        return QByteArray();
    return reply->read(kMaxAnswerSize);
}

QNetworkReply *ServiceNetworkAccess::createRequest(Operation op, const QNetworkRequest &request,
                                                   QIODevice *outgoingData)
{
    QNetworkRequest own(request);
    // Only when certificates were added is the request's SSL configuration replaced; otherwise the
    // caller's stays.
    if (m_extraTrust)
        own.setSslConfiguration(m_ssl);
    // A redirect would carry the bearer token to whatever host the answer names.
    own.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, own, outgoingData);
    // Every request made through this manager is watched, whoever builds it.
    watch(reply);
    return reply;
}

void ServiceNetworkAccess::watch(QNetworkReply *reply)
{
    // The timer is a child of the reply, so it is deleted along with it.
    auto *idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(g_stallTimeoutMs);
    connect(idle, &QTimer::timeout, reply, [reply] {
        qCWarning(lcUploadBaseOAuth2)
            << "No byte moved for" << g_stallTimeoutMs << "ms, the request is given up";
        reply->setProperty(kStalledProperty, true);
        reply->abort();
    });
    const auto moved = [idle] {
        // Restarting only an active timer keeps a finished reply's stopped timer from running
        // again.
        if (idle->isActive())
            idle->start();
    };
    connect(reply, &QNetworkReply::uploadProgress, idle, moved);
    connect(reply, &QNetworkReply::metaDataChanged, idle, moved);
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, moved](qint64 received, qint64 total) {
                moved();
                // Either the bytes received so far or the announced total above the limit gives
                // the request up. The property check lets later progress reports log and abort
                // only once.
                if (received > kMaxAnswerSize || total > kMaxAnswerSize) {
                    if (reply->property(kTooLargeProperty).toBool())
                        return;
                    qCWarning(lcUploadBaseOAuth2) << "The answer is larger than" << kMaxAnswerSize
                                                  << "bytes, the request is given up";
                    reply->setProperty(kTooLargeProperty, true);
                    reply->abort();
                }
            });
    // A finished reply stops its timer, so a completed request is never marked stalled.
    connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
    idle->start();
}
