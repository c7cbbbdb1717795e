/*
 * Runs one Dropbox upload. It checks the settings and the file, then tests a stored token through
 * DropboxClient's account call. When the token is missing or rejected, it signs in through the
 * browser instead. Once a token is accepted, it hands the file to a DropboxUploader and maps that
 * uploader's signals onto finished, failed, progress or canceled. The token is kept under "db",
 * and m_signInStarted keeps a client error from opening a second sign-in.
 */
#include "upload/dropboxupload.h"

#include "shared/logger.h"
#include "upload/dropboxclient.h"
#include "upload/dropboxreplyhandler.h"
#include "upload/dropboxuploader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOAuth2AuthorizationCodeFlow>

DropboxUpload::DropboxUpload(QObject *parent)
    : BaseOauth2Uploader(parent), m_client(new DropboxClient(&m_networkAccess, m_settings, this))
{
    qCDebug(lcUploadDropbox) << "Instance DropboxUpload created:" << static_cast<void *>(this);
    connect(m_client, &DropboxClient::errorOccurred, this, &DropboxUpload::clientError);
    connect(m_client, &DropboxClient::userInfoReceived, this, &DropboxUpload::accountChecked);
}

DropboxUpload::~DropboxUpload()
{
    qCDebug(lcUploadDropbox) << "Instance DropboxUpload destroyed:" << static_cast<void *>(this);
}

QString DropboxUpload::serviceName()
{
    return QStringLiteral("Dropbox");
}

int DropboxUpload::serviceId()
{
    return 3;
}

bool DropboxUpload::canBeDeleted()
{
    // False only inside upload(), between started and the launch of the transfer, because
    // processEvents there can re-enter this object.
    return m_deletable;
}

void DropboxUpload::startUpload(const QString &fileName, const QString &)
{
    qCDebug(lcUploadDropbox) << "Start upload";
    m_filePath = fileName;
    m_fileName = QFileInfo(fileName).fileName();
    // Reset here, or a cancel of an earlier run would make accountChecked and clientError ignore
    // this one.
    m_aborted = false;
    if (!checkConfigured({ServiceSettings::DropboxWeb, ServiceSettings::DropboxApi,
                          ServiceSettings::DropboxContent, ServiceSettings::DropboxSite},
                         {ServiceSettings::DropboxAppKey, ServiceSettings::DropboxAppSecret}) ||
        !checkSourceFile(fileName))
        return;
    const QString token = loadToken(QStringLiteral("db"));
    if (token.isEmpty()) {
        m_signInStarted = 1;
        startOauthService();
        return;
    }
    // At 0, one client error from the account check may still fall back to a sign-in.
    m_signInStarted = 0;
    m_client->setAccessToken(token);
    m_client->userInfo();
}

void DropboxUpload::accountChecked(bool valid)
{
    if (m_aborted)
        return;
    if (valid) {
        upload();
        return;
    }
    // The rejected token is cleared before signing in, so a later start does not test it again.
    m_signInStarted = 1;
    saveToken(QStringLiteral("db"), QByteArray());
    startOauthService();
}

void DropboxUpload::clientError(int code, const QString &message)
{
    qCDebug(lcUploadDropbox) << "errorOccured"
                             << " err:" << code << " msg:" << message;
    // Once a sign-in has started, further errors are ignored so that no second flow opens; errors
    // after an abort are ignored too.
    if (m_signInStarted || m_aborted)
        return;
    m_signInStarted = 1;
    saveToken(QStringLiteral("db"), QByteArray());
    startOauthService();
}

void DropboxUpload::startOauthService()
{
    qCDebug(lcUploadDropbox) << "Start OAuth service";
    // The flow writes the query itself (client id, redirect address, state, PKCE challenge).
    const QUrl authorization = QUrl::fromUserInput(
        m_settings.url(ServiceSettings::DropboxWeb, QStringLiteral("/1/oauth2/authorize"))
            .toString());
    QOAuth2AuthorizationCodeFlow *flow = createFlow(
        authorization, m_settings.url(ServiceSettings::DropboxApi, QStringLiteral("/oauth2/token")),
        m_settings.credential(ServiceSettings::DropboxAppKey),
        m_settings.credential(ServiceSettings::DropboxAppSecret), QString());
    // Dropbox gets no scope and no offline access, and its reply server listens on the port its
    // redirect address names.
    startOauth(flow, createReplyHandler<DropBoxReplyHandler>(kDropboxReplyPort), false);
}

void DropboxUpload::onTokenReceived(const QString &accessToken, const QString &)
{
    m_client->setAccessToken(accessToken);
    saveToken(QStringLiteral("db"), accessToken.toUtf8());
    upload();
}

void DropboxUpload::upload()
{
    qCDebug(lcUploadDropbox) << "upload";
    m_deletable = false;
    emit started();
    QCoreApplication::processEvents();
    if (m_aborted) {
        // The cancel came in while the progress display switched over: abort() has reported
        // it, and nothing is sent.
        m_deletable = true;
        return;
    }
    // The uploader is a child of this and shares m_client, so it sends with the token just checked
    // or received.
    auto *uploader = new DropboxUploader(m_client, this);
    m_uploader = uploader;
    connect(uploader, &DropboxUploader::finished, this, &DropboxUpload::uploaderFinished);
    connect(uploader, &DropboxUploader::failed, this, &DropboxUpload::uploaderFailed);
    connect(uploader, &DropboxUploader::uploadProgress, this, &DropboxUpload::uploaderProgress);
    uploader->upload(m_filePath, m_fileName);
    m_deletable = true;
}

void DropboxUpload::uploaderFinished(const QString &path)
{
    qCDebug(lcUploadDropbox) << "upload finished:" << path;
    const QString link =
        m_settings.url(ServiceSettings::DropboxSite).toString() + QStringLiteral("/home/Apps/") +
        QString::fromLatin1(QUrl::toPercentEncoding(m_settings.dropboxAppFolder())) +
        QString::fromLatin1(QUrl::toPercentEncoding(path));
    emit finished(m_fileName, link);
}

void DropboxUpload::uploaderFailed()
{
    qCCritical(lcUploadDropbox) << "failed";
    QString reason;
    if (m_uploader) {
        // Disconnecting first keeps later signals of the failed uploader away from this object.
        disconnect(m_uploader, nullptr, this, nullptr);
        reason = m_uploader->errorText();
    }
    // A cancel by the user is no failure to show.
    if (m_aborted)
        emit canceled();
    else
        emit failed(reason);
}

void DropboxUpload::uploaderProgress(qint64 uploaded, qint64 total)
{
    emitProgress(uploaded, total);
}

void DropboxUpload::abort()
{
    qCWarning(lcUploadDropbox) << "abort";
    m_aborted = true;
    // A running transfer is told to abort and reports through uploaderFailed. Otherwise canceled
    // is emitted here, including during upload()'s event processing, whose m_aborted check then
    // sends nothing.
    if (!m_deletable && m_uploader) {
        // The transfer reports the cancel, which ends the upload with canceled.
        emit m_uploader->abort();
        return;
    }
    emit canceled();
}
