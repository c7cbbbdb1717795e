#pragma once

#include "upload/baseoauth2uploader.h"

#include <QPointer>
#include <QVariantMap>

class QNetworkReply;

// Publishes the exported video on the user's YouTube channel: the title and the fixed
// description in a JSON part, then the file, in one multipart request.
class YoutubeUploader : public BaseOauth2Uploader
{
    Q_OBJECT

public:
    explicit YoutubeUploader(QObject *parent = nullptr);
    ~YoutubeUploader() override;

public slots:
    void startUpload(const QString &fileName, const QString &title) override;
    // Sends the upload request with the current access token.
    void startUpload();
    void abort() override;
    QString serviceName() override;
    int serviceId() override;
    void onTokenReceived(const QString &accessToken, const QString &refreshToken) override;
    void handleNetworkReply();
    void uploadProgress(qint64 bytes, qint64 total);

protected:
    void startOauthService() override;
    void onAccessTokenRefreshed(const QString &accessToken) override;

private:
    QString m_accessToken;
    QString m_title;
    QVariantMap m_lastAnswer;
    QPointer<QNetworkReply> m_uploadReply;
    QString m_videoId;
    QString m_videoLink;
};
