/*
 * Uploads the exported file to Google Drive as one multipart request that carries JSON metadata
 * and the file data. startUpload(fileName, title) records the file and starts the base class's
 * Google flow. That flow reports a token through onAccessTokenRefreshed or onTokenReceived; both
 * store the access token and call startUpload(), which posts the request. handleNetworkReply reads
 * the answer once and emits finished with the file's id and link, or failed unless abort set
 * m_aborted.
 */
#include "upload/googledriveuploader.h"

#include "shared/logger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

GoogleDriveUploader::GoogleDriveUploader(QObject *parent) : BaseOauth2Uploader(parent) {}

GoogleDriveUploader::~GoogleDriveUploader() = default;

QString GoogleDriveUploader::serviceName()
{
    return QStringLiteral("Google Drive");
}

int GoogleDriveUploader::serviceId()
{
    return 1;
}

void GoogleDriveUploader::startUpload(const QString &fileName, const QString &)
{
    qCDebug(lcUploadGoogleDrive).noquote() << QStringLiteral("Start uploading: '%1'").arg(fileName);
    // These are reset for each upload, so a cancel of a previous run does not hide this run's
    // failure, and an old reply is not taken for this one.
    m_aborted = false;
    m_filePath = fileName;
    m_uploadReply = nullptr;
    startGoogleUpload(QStringLiteral("gd"), ServiceSettings::DriveUpload, lcUploadGoogleDrive(),
                      "Failed to response access token (network error)",
                      "Failed to response access token (token is empty)");
}

void GoogleDriveUploader::startOauthService()
{
    qCDebug(lcUploadGoogleDrive) << "Start Ouath Service";
    // The code is decoded as for YouTube: Google sends it percent-encoded, and the flow would
    // otherwise encode it a second time and have the exchange refused.
    startGoogleOauth(QStringLiteral("/auth/drive.file"));
}

void GoogleDriveUploader::onAccessTokenRefreshed(const QString &accessToken)
{
    m_accessToken = accessToken;
    startUpload();
}

void GoogleDriveUploader::onTokenReceived(const QString &accessToken, const QString &refreshToken)
{
    qCDebug(lcUploadGoogleDrive) << "Token received";
    // Only the refresh token is kept, under the "gd" key; the access token lives in memory for
    // this upload.
    saveToken(QStringLiteral("gd"), refreshToken.toUtf8());
    m_accessToken = accessToken;
    startUpload();
}

void GoogleDriveUploader::startUpload()
{
    qCDebug(lcUploadGoogleDrive) << "Start upload";
    const QJsonObject metadata{
        {QStringLiteral("title"), QFileInfo(m_filePath).fileName()},
        {QStringLiteral("description"), QStringLiteral("Vornaxa Video Editor")}};
    QNetworkReply *reply = postFileWithMetadata(
        m_settings.url(ServiceSettings::DriveUpload,
                       QStringLiteral("/upload/drive/v2/files?uploadType=multipart")),
        QJsonDocument(metadata).toJson(), m_accessToken);
    // A null reply means the request could not be made; m_uploadReply stays null and nothing more
    // happens here.
    if (!reply)
        return;
    m_uploadReply = reply;
    connect(reply, &QNetworkReply::uploadProgress, this, &GoogleDriveUploader::uploadProgress);
    connect(reply, &QNetworkReply::finished, this, &GoogleDriveUploader::handleNetworkReply);
    emit started();
    QCoreApplication::processEvents();
}

void GoogleDriveUploader::uploadProgress(qint64 bytes, qint64 total)
{
    qCDebug(lcUploadGoogleDrive) << "uploaded: " << bytes << " of " << total;
    emitProgress(bytes, total);
}

void GoogleDriveUploader::handleNetworkReply()
{
    // Taking and clearing m_uploadReply first means the answer is handled only once. A reply that
    // was already deleted leaves the QPointer null, so the method returns here.
    QNetworkReply *reply = m_uploadReply;
    if (!reply)
        return;
    m_uploadReply = nullptr;
    const QByteArray body = ServiceNetworkAccess::readAnswer(reply);
    reply->close();
    reply->deleteLater();
    qCDebug(lcUploadGoogleDrive) << "(upload) Server response:" << body.size() << "bytes";
    const QVariantMap answer = answerMap(body);
    // Success is decided by an "id" in the answer, not by the HTTP status.
    if (answer.contains(QStringLiteral("id"))) {
        emit finished(answer.value(QStringLiteral("id")).toString(),
                      answer.value(QStringLiteral("alternateLink")).toString());
        return;
    }
    // After abort no failure is reported, since abort has already emitted canceled.
    if (m_aborted)
        return;
    emit failed(QCoreApplication::translate("Errors_Uploader", "Error uploading video:%1")
                    .arg(uploadErrorText(reply, answer)));
}

void GoogleDriveUploader::abort()
{
    qCCritical(lcUploadGoogleDrive) << "abort";
    m_aborted = true;
    // Aborting the reply makes it finish, so handleNetworkReply still runs and sees m_aborted set.
    if (m_uploadReply)
        m_uploadReply->abort();
    // A token refresh in progress is stopped as well, since abort can come before the upload
    // request exists.
    abortRefresh();
    emit canceled();
}
