/*
 * Builds bearer-authorised Dropbox API requests and tests the stored token by asking for the
 * current account. Results come back as signals, not return values, so callers react to
 * userInfoReceived or errorOccurred.
 */
#include "upload/dropboxclient.h"

#include "upload/servicenetworkaccess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

DropboxClient::DropboxClient(QNetworkAccessManager *access, const ServiceSettings &settings,
                             QObject *parent)
    : QObject(parent), m_access(access), m_settings(settings)
{}

QUrl DropboxClient::apiUrl(const QString &path) const
{
    return m_settings.url(ServiceSettings::DropboxApi, path);
}

QUrl DropboxClient::contentUrl(const QString &path) const
{
    return m_settings.url(ServiceSettings::DropboxContent, path);
}

bool DropboxClient::createApiRequest(const QUrl &url, QNetworkRequest &request)
{
    // An empty token yields false and errorOccurred with code 1, and the request is left
    // untouched.
    if (m_accessToken.isEmpty()) {
        emit errorOccurred(1, QStringLiteral("No access token"));
        return false;
    }
    request.setUrl(url);
    request.setRawHeader("Authorization", "Bearer " + m_accessToken.toUtf8());
    return true;
}

void DropboxClient::userInfo()
{
    QNetworkRequest request;
    if (!createApiRequest(apiUrl(QStringLiteral("/2/users/get_current_account")), request))
        return;
    // The call takes no argument.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = m_access->post(request, QByteArrayLiteral("null"));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater keeps the reply readable for the rest of this handler and frees it
        // afterwards.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            emit errorOccurred(reply->error(), reply->errorString());
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument answer =
            QJsonDocument::fromJson(ServiceNetworkAccess::readAnswer(reply), &parseError);
        // Only an unparsable body is an error, with code 1. A parsed body that is not an object,
        // or that lacks a non-empty account_id, yields userInfoReceived(false), which the caller
        // treats as a rejected token.
        if (parseError.error != QJsonParseError::NoError) {
            emit errorOccurred(1, QStringLiteral("The account answer is not JSON"));
            return;
        }
        emit userInfoReceived(
            answer.isObject() &&
            !answer.object().value(QStringLiteral("account_id")).toString().isEmpty());
    });
}
