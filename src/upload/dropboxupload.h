#pragma once

#include "upload/baseoauth2uploader.h"

#include <QPointer>

class DropboxClient;
class DropboxUploader;

// Stores the exported video in the program's folder of the user's Dropbox. Keeps a long-lived
// access token, checks it with an account request, signs in again when it is refused, and
// transfers the file synchronously (the call returns when the transfer is over), during which
// the object must not be deleted.
class DropboxUpload : public BaseOauth2Uploader
{
    Q_OBJECT

public:
    explicit DropboxUpload(QObject *parent = nullptr);
    ~DropboxUpload() override;

public slots:
    void startUpload(const QString &fileName, const QString &title) override;
    bool canBeDeleted() override;
    void abort() override;
    QString serviceName() override;
    int serviceId() override;
    void onTokenReceived(const QString &accessToken, const QString &refreshToken) override;
    // Runs the transfer with the current access token.
    void upload();
    void uploaderFinished(const QString &path);
    void uploaderFailed();
    void uploaderProgress(qint64 uploaded, qint64 total);

protected:
    void startOauthService() override;

private:
    void accountChecked(bool valid);
    void clientError(int code, const QString &message);

    QString m_fileName;
    DropboxClient *m_client;
    QPointer<DropboxUploader> m_uploader;
    int m_signInStarted = 0;
    bool m_deletable = true;
};
