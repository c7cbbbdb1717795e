#pragma once

#include <QOAuthHttpServerReplyHandler>

// The local reply server of the Dropbox sign-in. Reads the token answer by its content type (a
// form-encoded query or JSON); an answer it cannot read produces no tokens, which fails the
// sign-in. Only the type and length of an answer are logged, never its body.
class DropBoxReplyHandler : public QOAuthHttpServerReplyHandler
{
    Q_OBJECT

public:
    DropBoxReplyHandler(const QHostAddress &address, quint16 port, QObject *parent = nullptr);

    // The redirect address registered with Dropbox: 127.0.0.1, port 8675, path "/cb".
    static QString redirectUri();

    QString callback() const override;

public slots:
    void networkReplyFinished(QNetworkReply *reply) override;
};
