#pragma once

#include "upload/servicesettings.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkRequest;

// The few calls of the Dropbox API v2 the upload needs: the authorised request of every call
// and the check of the current account.
class DropboxClient : public QObject
{
    Q_OBJECT

public:
    DropboxClient(QNetworkAccessManager *access, const ServiceSettings &settings,
                  QObject *parent = nullptr);

    void setAccessToken(const QString &token) { m_accessToken = token; }
    QString accessToken() const { return m_accessToken; }
    QNetworkAccessManager *networkAccess() const { return m_access; }

    QUrl apiUrl(const QString &path) const;
    QUrl contentUrl(const QString &path) const;

    // Sets the URL and the bearer token of request. False, with errorOccurred, when there is no
    // access token.
    bool createApiRequest(const QUrl &url, QNetworkRequest &request);

    // Asks for the current account; the result arrives later as exactly one of
    // userInfoReceived and errorOccurred.
    void userInfo();

signals:
    // valid: the answer is a JSON object naming an account.
    void userInfoReceived(bool valid);
    void errorOccurred(int code, const QString &message);

private:
    QNetworkAccessManager *m_access;
    ServiceSettings m_settings;
    QString m_accessToken;
};
