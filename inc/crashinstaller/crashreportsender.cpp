/*
 * Uploads one report folder's files as a multipart form POST and waits for the answer in a local
 * event loop bounded by a single-shot timer. Addresses other than https with a host are refused
 * before any file is opened.
 */
#include "crashinstaller/crashreportsender.h"

#include "shared/logger.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

CrashReportSender::CrashReportSender(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)),
      m_ssl(QSslConfiguration::defaultConfiguration())
{}

CrashReportSender::~CrashReportSender() = default;

bool CrashReportSender::isAllowedUrl(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void CrashReportSender::setSslConfiguration(const QSslConfiguration &config)
{
    m_ssl = config;
}

bool CrashReportSender::send(const CrashInstaller::PendingReport &report, const QUrl &url,
                             int timeoutMs, QString *error)
{
    // Logs the reason, copies it to error when one is given and returns false; every failure path
    // ends here.
    auto fail = [error](const QString &why) {
        qCWarning(lcApp).noquote() << "Crash report not sent:" << why;
        if (error)
            *error = why;
        return false;
    };
    if (!isAllowedUrl(url))
        return fail(QStringLiteral("only https addresses are used"));

    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Only files that open advance the index: with an unreadable first file, the second one is
    // sent as "report" and the third as "attachment1".
    int index = 0;
    for (const QString &path : report.files) {
        // Each file is a child of the form, so it is freed with it, unreadable ones included.
        auto *file = new QFile(path, multi);
        if (!file->open(QIODevice::ReadOnly))
            continue;
        QHttpPart part;
        const QString field =
            index == 0 ? QStringLiteral("report") : QStringLiteral("attachment%1").arg(index);
        QString fileName = QFileInfo(path).fileName();
        // A double quote would end the quoted filename in the header early.
        fileName.replace(QLatin1Char('"'), QLatin1Char('_'));
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(field, fileName));
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       QStringLiteral("application/octet-stream"));
        part.setBodyDevice(file);
        multi->append(part);
        ++index;
    }

    QNetworkRequest request(url);
    request.setSslConfiguration(m_ssl);
    // Redirects are followed only when not less safe, so an https upload is not redirected to
    // plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, multi);
    // The form and its files now live as long as the reply.
    multi->setParent(reply);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply already finished would not emit finished again, so the loop runs only while it is
    // pending.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    bool ok = false;
    QString why;
    // Still pending means the timer ended the loop: the request is aborted and reported as a
    // timeout.
    if (!reply->isFinished()) {
        reply->abort();
        why = QStringLiteral("no answer in time");
    } else if (reply->error() != QNetworkReply::NoError) {
        why = reply->errorString();
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a 2xx status counts; a 404, for example, gives "server answered 404".
        ok = status >= 200 && status < 300;
        if (!ok)
            why = QStringLiteral("server answered %1").arg(status);
    }
    // Deleting the reply also frees the form and its opened files.
    reply->deleteLater();
    if (!ok)
        return fail(why);
    qCInfo(lcApp) << "Crash report sent:" << report.folder;
    return true;
}
