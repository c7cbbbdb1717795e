/*
 * Uploads a video to the signed-in user's YouTube channel once an access token is at hand.
 * startUpload(file, title) records the file and title and hands over to the shared Google flow; a
 * fresh or a refreshed token then leads to the parameterless startUpload, which posts the metadata
 * and the file. handleNetworkReply turns the answer into finished with the video's link or into
 * failed, while abort sets a flag first so that the reply it cancels ends in canceled alone.
 */
#include "upload/youtubeuploader.h"

#include "shared/logger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

YoutubeUploader::YoutubeUploader(QObject *parent) : BaseOauth2Uploader(parent) {}

YoutubeUploader::~YoutubeUploader() = default;

QString YoutubeUploader::serviceName()
{
    return QStringLiteral("Youtube");
}

int YoutubeUploader::serviceId()
{
    return 2;
}

void YoutubeUploader::startUpload(const QString &fileName, const QString &title)
{
    qCDebug(lcUploadYoutube) << "Start upload" << fileName;
    // Each run starts unaborted and without a reply, so nothing from an earlier run leaks into it.
    m_aborted = false;
    m_filePath = fileName;
    // Without a title the file name is used: "/videos/trip.mp4" gives "trip.mp4".
    m_title = title.isEmpty() ? QFileInfo(fileName).fileName() : title;
    m_uploadReply = nullptr;
    // "yt" is the same name under which onTokenReceived stores the refresh token.
    startGoogleUpload(QStringLiteral("yt"), ServiceSettings::YoutubeUpload, lcUploadYoutube(),
                      "Failed to update access token", "Failed to update access token");
}

void YoutubeUploader::startOauthService()
{
    qCDebug(lcUploadYoutube) << "Start OAuth service";
    startGoogleOauth(QStringLiteral("/auth/youtube"));
}

void YoutubeUploader::onAccessTokenRefreshed(const QString &accessToken)
{
    m_accessToken = accessToken;
    startUpload();
}

void YoutubeUploader::onTokenReceived(const QString &accessToken, const QString &refreshToken)
{
    qCDebug(lcUploadYoutube) << "Token received";
    // The refresh token is stored before the upload starts, so a later run can refresh instead of
    // signing in again.
    saveToken(QStringLiteral("yt"), refreshToken.toUtf8());
    m_accessToken = accessToken;
    startUpload();
}

void YoutubeUploader::startUpload()
{
    qCDebug(lcUploadYoutube) << "Start upload";
    // No status is sent: the channel's default privacy applies.
    const QJsonObject snippet{
        {QStringLiteral("title"), m_title},
        {QStringLiteral("description"), QStringLiteral("Vornaxa Video Editor")}};
    QNetworkReply *reply = postFileWithMetadata(
        m_settings.url(ServiceSettings::YoutubeUpload,
                       QStringLiteral("/upload/youtube/v3/videos?part=snippet")),
        QJsonDocument(QJsonObject{{QStringLiteral("snippet"), snippet}}).toJson(), m_accessToken);
    // With no reply there is nothing to watch, and started is not emitted.
    if (!reply)
        return;
    m_uploadReply = reply;
    connect(reply, &QNetworkReply::finished, this, &YoutubeUploader::handleNetworkReply);
    connect(reply, &QNetworkReply::uploadProgress, this, &YoutubeUploader::uploadProgress);
    emit started();
}

void YoutubeUploader::uploadProgress(qint64 bytes, qint64 total)
{
    qCDebug(lcUploadYoutube) << "uploaded: " << bytes << " of " << total;
    emitProgress(bytes, total);
}

void YoutubeUploader::handleNetworkReply()
{
    // Taken and cleared first, so a second call for the same reply returns at once.
    QNetworkReply *reply = m_uploadReply;
    if (!reply)
        return;
    m_uploadReply = nullptr;
    // deleteLater keeps the reply readable for the rest of this call.
    reply->deleteLater();
    // An answer over the size limit reads as empty and so yields no id.
    const QByteArray body = ServiceNetworkAccess::readAnswer(reply);
    // The answer describes the user's video: only its size goes to the log.
    qCDebug(lcUploadYoutube) << "(upload) Server response: " << body.size() << "bytes";
    m_lastAnswer = answerMap(body);
    // An id counts as success whether or not abort was asked for.
    if (m_lastAnswer.contains(QStringLiteral("id"))) {
        m_videoId = m_lastAnswer.value(QStringLiteral("id")).toString();
        // The id is percent-encoded into the query; an id of letters, digits, "-" and "_" stays as
        // it is.
        m_videoLink = m_settings
                          .url(ServiceSettings::YoutubeSite,
                               QStringLiteral("/watch?v=") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(m_videoId)))
                          .toString();
        emit finished(m_videoId, m_videoLink);
        return;
    }
    // After abort, canceled has already been emitted, so failed is not.
    if (m_aborted)
        return;
    const QString error = uploadErrorText(reply, m_lastAnswer);
    qCCritical(lcUploadYoutube) << "Upload error:" << error;
    emit failed(
        QCoreApplication::translate("Errors_Uploader", "Error uploading video:%1").arg(error));
}

void YoutubeUploader::abort()
{
    qCCritical(lcUploadYoutube) << "abort";
    // The flag is set before the reply is aborted because QNetworkReply::abort emits finished at
    // once, running handleNetworkReply while the flag must already be true.
    m_aborted = true;
    if (m_uploadReply)
        m_uploadReply->abort();
    // Runs with or without an upload reply, as abort can come before the upload request exists.
    abortRefresh();
    emit canceled();
}
