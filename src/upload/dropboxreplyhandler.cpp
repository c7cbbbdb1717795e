/*
 * Serves the Dropbox redirect on a fixed local address. It turns the token endpoint's answer into
 * the map the OAuth flow reads its tokens from.
 */
#include "upload/dropboxreplyhandler.h"

#include "shared/logger.h"
#include "upload/servicenetworkaccess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrlQuery>

DropBoxReplyHandler::DropBoxReplyHandler(const QHostAddress &address, quint16 port, QObject *parent)
    : QOAuthHttpServerReplyHandler(address, port, parent)
{}

QString DropBoxReplyHandler::redirectUri()
{
    // The address is fixed rather than built from the listening port, so it must match
    // kDropboxReplyPort and the address registered with the service.
    return QStringLiteral("http://127.0.0.1:8675/cb");
}

QString DropBoxReplyHandler::callback() const
{
    return redirectUri();
}

void DropBoxReplyHandler::networkReplyFinished(QNetworkReply *reply)
{
    // Each early return emits nothing, so a failed, untyped or empty answer gives the flow no
    // tokens.
    if (reply->error() != QNetworkReply::NoError) {
        qCCritical(lcUploadDropbox).noquote()
            << "QOAuthOobReplyHandler::networkReplyFinished: " + reply->errorString();
        return;
    }
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (contentType.isEmpty()) {
        qCWarning(lcUploadDropbox)
            << "QOAuthOobReplyHandler::networkReplyFinished: Empty Content-type header";
        return;
    }
    const QByteArray body = ServiceNetworkAccess::readAnswer(reply);
    if (body.isEmpty()) {
        qCWarning(lcUploadDropbox)
            << "QOAuthOobReplyHandler::networkReplyFinished: No received data";
        return;
    }
    // The raw body is emitted before it is parsed, so it reaches replyDataReceived even when the
    // type is unknown or the JSON is not an object.
    emit replyDataReceived(body);
    QVariantMap tokens;
    // Types are matched by prefix, so a parameter such as "; charset=utf-8" still selects the
    // reader.
    if (contentType.startsWith(QLatin1String("text/html")) ||
        contentType.startsWith(QLatin1String("application/x-www-form-urlencoded"))) {
        // A form answer such as access_token=a&token_type=bearer becomes one decoded map entry per
        // key.
        const QUrlQuery query(QString::fromUtf8(body));
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            tokens.insert(item.first, item.second);
    } else if (contentType.startsWith(QLatin1String("application/json")) ||
               contentType.startsWith(QLatin1String("text/javascript"))) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (!document.isObject()) {
            qCCritical(lcUploadDropbox).noquote()
                << QStringLiteral("QOAuthOobReplyHandler::networkReplyFinished: Received data "
                                  "is not a JSON object (%1, %2 bytes)")
                       .arg(contentType)
                       .arg(body.size());
            return;
        }
        // An empty object is still emitted as an empty map, with only a warning.
        if (document.object().isEmpty())
            qCWarning(lcUploadDropbox)
                << "QOAuthOobReplyHandler::networkReplyFinished: Received empty JSON object";
        tokens = document.object().toVariantMap();
    } else {
        qCWarning(lcUploadDropbox).noquote()
            << "QOAuthOobReplyHandler::networkReplyFinished: Unknown Content-type: " + contentType;
        return;
    }
    emit tokensReceived(tokens);
}
