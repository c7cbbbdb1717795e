#pragma once

#include <QOAuthHttpServerReplyHandler>
#include <QVariantMap>

// The local reply server of the Google sign-in. Google sends the authorisation code
// percent-encoded ("4%2F..."); the code is decoded here before the flow sees it, since the flow
// encodes it once more for the exchange. The decoded values come out of
// convertedCallbackReceived.
class YoutubeHandler : public QOAuthHttpServerReplyHandler
{
    Q_OBJECT

public:
    YoutubeHandler(const QHostAddress &address, quint16 port, QObject *parent = nullptr);

    // The values with "code" percent-decoded; the others unchanged.
    static QVariantMap decoded(const QVariantMap &values);

signals:
    void convertedCallbackReceived(const QVariantMap &data);
};
