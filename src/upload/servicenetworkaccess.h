#pragma once

#include <QNetworkAccessManager>
#include <QSslConfiguration>

class QNetworkReply;

// The network access of an uploader. Every request is verified against the system's
// certificates plus those of an optional extra bundle (which is how a private or test service
// is trusted); verification is never switched off.
//
// Every reply is watched: one that moves no byte either way for the stall timeout, or whose
// answer grows beyond the answer limit, is aborted and marked, so that its handler can tell the
// user why instead of waiting for ever or holding an unbounded answer in memory.
class ServiceNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // The answers of the services are small JSON documents.
    static constexpr qint64 kMaxAnswerSize = 4 * 1024 * 1024;

    explicit ServiceNetworkAccess(QObject *parent = nullptr);

    // Adds the certificates of a PEM file to the trusted ones. False when it holds none.
    bool addCaBundle(const QString &path);

    // 60 s; tests shorten it. Applies to requests made afterwards.
    static int stallTimeoutMs();
    static void setStallTimeoutMs(int ms);

    // Whether the watch aborted reply because it stalled, or because its answer was too large.
    static bool stalled(const QNetworkReply *reply);
    static bool answerTooLarge(const QNetworkReply *reply);
    // A text for the user when reply ended in a network failure (the watch's own included);
    // empty when it did not.
    static QString failureText(const QNetworkReply *reply);
    // The body of a finished reply, or nothing when the answer was too large.
    static QByteArray readAnswer(QNetworkReply *reply);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    void watch(QNetworkReply *reply);

    QSslConfiguration m_ssl;
    bool m_extraTrust = false;
};
