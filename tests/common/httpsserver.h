#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

class QSslSocket;

// One request as the server read it. Header names are lower-case.
struct HttpRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QString path;      // decoded path
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;     // the first HttpsServer::maxStoredBody bytes
    qint64 bodySize = 0; // every byte received

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The body read as application/x-www-form-urlencoded ("+" is a space), fully decoded.
    QMap<QString, QString> form() const;
};

// What the server does with a request.
struct HttpResponse
{
    enum Kind { Answer, Drop, Stall };
    Kind kind = Answer;
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0; // waits this long before answering (or dropping)

    static HttpResponse json(const QByteArray &body, int status = 200);
    static HttpResponse text(const QByteArray &body, const QByteArray &contentType,
                             int status = 200);
    static HttpResponse redirect(const QUrl &to);
    // Closes the connection without an answer.
    static HttpResponse drop();
    // Keeps the connection open and never answers.
    static HttpResponse stall();
};
Q_DECLARE_METATYPE(HttpResponse)

// A loopback HTTPS server for tests, on 127.0.0.1 with a certificate made by openssl when the
// test runs (nothing is kept). Keeps connections alive, reads Content-Length bodies, and answers
// each request with what the handler returns.
class HttpsServer : public QTcpServer
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpsServer(QObject *parent = nullptr);
    ~HttpsServer() override;

    // Makes the certificate in dir (PEM files "cert.pem" and "key.pem", for IP 127.0.0.1) and
    // listens on loopback. False with the reason in error when openssl or listening failed.
    bool start(const QString &dir, QString *error = nullptr);

    // The certificate as a CA bundle file a client may trust.
    QString caBundlePath() const { return m_certPath; }
    QSslCertificate certificate() const { return m_certificate; }
    // https://127.0.0.1:<port>
    QUrl baseUrl() const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Asked once the head of a request has arrived: the number of body bytes after which the
    // connection is cut without an answer, or -1 to read it whole. A cut request is listed in
    // requests with the bytes that arrived, and handled no further.
    using CutRule = std::function<qint64(const HttpRequest &)>;
    void setCutRule(CutRule rule) { m_cutRule = std::move(rule); }

    // Every request answered so far, in order of arrival.
    QList<HttpRequest> requests;
    // Bodies are kept up to this size; beyond it only counted.
    qint64 maxStoredBody = 64 * 1024 * 1024;

signals:
    void requestReceived(const HttpRequest &request);

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Connection;
    void readFrom(QSslSocket *socket);
    void respond(QSslSocket *socket, const HttpRequest &request);

    Handler m_handler;
    CutRule m_cutRule;
    QString m_certPath;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QMap<QSslSocket *, Connection *> m_connections;
};
