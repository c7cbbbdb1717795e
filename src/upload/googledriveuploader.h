#pragma once

#include "upload/baseoauth2uploader.h"

#include <QPointer>

class QNetworkReply;

// Stores the exported video in the user's Google Drive, named after the local file.
class GoogleDriveUploader : public BaseOauth2Uploader
{
    Q_OBJECT

public:
    explicit GoogleDriveUploader(QObject *parent = nullptr);
    ~GoogleDriveUploader() override;

public slots:
    // title is not used: the file keeps its own name on the Drive.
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
    QPointer<QNetworkReply> m_uploadReply;
};
