/*
 * Relays each callback of the local reply server through convertedCallbackReceived, after passing
 * its values through decoded().
 */
#include "upload/youtubehandler.h"

#include <QUrl>

YoutubeHandler::YoutubeHandler(const QHostAddress &address, quint16 port, QObject *parent)
    : QOAuthHttpServerReplyHandler(address, port, parent)
{
    connect(this, &QAbstractOAuthReplyHandler::callbackReceived, this,
            [this](const QVariantMap &values) { emit convertedCallbackReceived(decoded(values)); });
}

QVariantMap YoutubeHandler::decoded(const QVariantMap &values)
{
    QVariantMap copy(values);
    const QString key = QStringLiteral("code");
    // An absent "code" is not added; a present one is decoded once, so "4%2Fabc" becomes "4/abc".
    if (copy.contains(key))
        copy.insert(key, QUrl::fromPercentEncoding(copy.value(key).toString().toUtf8()));
    return copy;
}
