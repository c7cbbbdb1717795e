#include "upload/youtubehandler.h"

#include <QOAuth2AuthorizationCodeFlow>
#include <QUrl>

YoutubeHandler::YoutubeHandler(const QHostAddress &address, quint16 port, QObject *parent)
    : QOAuthHttpServerReplyHandler(address, port, parent)
{}

void YoutubeHandler::routeTo(QOAuth2AuthorizationCodeFlow *flow)
{
    disconnect(this, &QAbstractOAuthReplyHandler::callbackReceived, nullptr, nullptr);
    connect(this, &QAbstractOAuthReplyHandler::callbackReceived, this,
            [this](const QVariantMap &values) { emit convertedCallbackReceived(decoded(values)); });
    connect(this, &YoutubeHandler::convertedCallbackReceived, flow,
            &QAbstractOAuth2::authorizationCallbackReceived);
}

QVariantMap YoutubeHandler::decoded(const QVariantMap &values)
{
    QVariantMap copy(values);
    const QString key = QStringLiteral("code");
    if (copy.contains(key))
        copy.insert(key, QUrl::fromPercentEncoding(copy.value(key).toString().toUtf8()));
    return copy;
}
