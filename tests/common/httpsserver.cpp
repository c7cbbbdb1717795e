#include "httpsserver.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTimer>

QMap<QString, QString> HttpRequest::form() const
{
    // '+' becomes a space before percent-decoding, so an encoded plus survives: "a=x+y&b=%2B"
    // gives a "x y" and b "+".
    QByteArray text = body;
    text.replace('+', ' ');
    QMap<QString, QString> items;
    // A repeated key keeps its last value, and an item with no '=' gets an empty value.
    for (const QByteArray &item : text.split('&')) {
        if (item.isEmpty())
            continue;
        const int eq = item.indexOf('=');
        const QByteArray key = eq < 0 ? item : item.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        items.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                     QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return items;
}

HttpResponse HttpResponse::json(const QByteArray &body, int status)
{
    return text(body, "application/json", status);
}

HttpResponse HttpResponse::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    HttpResponse r;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    return r;
}

HttpResponse HttpResponse::redirect(const QUrl &to)
{
    HttpResponse r;
    r.status = 302;
    // A redirect has an empty body and no content type.
    r.headers.append({"Location", to.toEncoded()});
    return r;
}

// Drop aborts the connection without an answer, while Stall never answers and leaves the client
// waiting.
HttpResponse HttpResponse::drop()
{
    HttpResponse r;
    r.kind = Drop;
    return r;
}

HttpResponse HttpResponse::stall()
{
    HttpResponse r;
    r.kind = Stall;
    return r;
}

// Per socket: buffer holds received bytes not yet consumed, remaining counts body bytes still due,
// and cutAt -1 means no cut.
struct HttpsServer::Connection
{
    QByteArray buffer;
    bool inBody = false;
    qint64 remaining = 0;
    qint64 cutAt = -1;
    HttpRequest request;
};

HttpsServer::HttpsServer(QObject *parent) : QTcpServer(parent) {}

HttpsServer::~HttpsServer()
{
    qDeleteAll(m_connections);
}

bool HttpsServer::start(const QString &dir, QString *error)
{
    const QString keyPath = dir + QStringLiteral("/key.pem");
    m_certPath = dir + QStringLiteral("/cert.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), m_certPath,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl could not make a certificate");
        return false;
    }
    QFile certFile(m_certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("certificate files missing");
        return false;
    }
    m_certificate = QSslCertificate(&certFile, QSsl::Pem);
    m_key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
    if (m_certificate.isNull() || m_key.isNull()) {
        if (error)
            *error = QStringLiteral("certificate unreadable");
        return false;
    }
    // The system picks the port, and baseUrl() reads it back.
    if (!listen(QHostAddress::LocalHost)) {
        if (error)
            *error = errorString();
        return false;
    }
    return true;
}

QUrl HttpsServer::baseUrl() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(serverPort()));
}

void HttpsServer::incomingConnection(qintptr handle)
{
    // Parented to the server; the Connection records are plain pointers, freed on disconnect, on
    // abort or in the destructor.
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(handle);
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    m_connections.insert(socket, new Connection);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        delete m_connections.take(socket);
        socket->deleteLater();
    });
    // After the handshake, readyRead delivers decrypted bytes.
    socket->startServerEncryption();
}

void HttpsServer::readFrom(QSslSocket *socket)
{
    Connection *c = m_connections.value(socket);
    if (!c)
        return;
    c->buffer += socket->readAll();
    for (;;) {
        if (!c->inBody) {
            const int headerEnd = c->buffer.indexOf("\r\n\r\n");
            // The headers are not complete yet; the buffer is kept until more data arrives.
            if (headerEnd < 0)
                return;
            // Lines split on '\n' and trimmed, so the '\r' of each line goes.
            const QList<QByteArray> lines = c->buffer.left(headerEnd).split('\n');
            c->buffer.remove(0, headerEnd + 4);
            c->request = HttpRequest();
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            c->request.method = first.value(0);
            c->request.target = first.value(1);
            // A scheme and host in front of the target let QUrl split it into path and query.
            const QUrl url = QUrl::fromEncoded("http://x" + c->request.target);
            c->request.path = url.path();
            c->request.query = QUrlQuery(url);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    c->request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                              lines.at(i).mid(colon + 1).trimmed());
            }
            // Without a Content-Length the body is empty and the request is complete at once.
            c->remaining = c->request.header("content-length").toLongLong();
            // The cut rule is asked once for each request, as soon as its headers are in.
            c->cutAt = m_cutRule ? m_cutRule(c->request) : -1;
            c->inBody = true;
        }
        // With cutAt 100, 60 bytes already taken and 50 in the buffer, 40 more are taken, the
        // request is recorded and the socket aborted; the handler is never asked.
        if (c->cutAt >= 0 && c->request.bodySize + c->buffer.size() >= c->cutAt) {
            const qint64 take = qMax<qint64>(0, c->cutAt - c->request.bodySize);
            c->request.body += c->buffer.left(int(take));
            c->request.bodySize += take;
            requests.append(c->request);
            emit requestReceived(c->request);
            delete m_connections.take(socket);
            socket->abort();
            socket->deleteLater();
            return;
        }
        const qint64 take = qMin<qint64>(c->remaining, c->buffer.size());
        // Only the first maxStoredBody bytes are kept in body, while bodySize and the buffer count
        // the whole take.
        const qint64 room = qMax<qint64>(0, maxStoredBody - c->request.body.size());
        c->request.body += c->buffer.left(int(qMin(take, room)));
        c->request.bodySize += take;
        c->buffer.remove(0, int(take));
        c->remaining -= take;
        if (c->remaining > 0)
            return;
        c->inBody = false;
        // A copy, since a Drop answer deletes the Connection that holds the request.
        const HttpRequest request = c->request;
        respond(socket, request);
        // A Drop answered at once removed the socket, so reading stops; otherwise the loop goes on
        // with any next request already buffered.
        if (!m_connections.contains(socket))
            return;
    }
}

void HttpsServer::respond(QSslSocket *socket, const HttpRequest &request)
{
    requests.append(request);
    emit requestReceived(request);
    // Without a handler the answer is an empty body with no content type.
    const HttpResponse response = m_handler ? m_handler(request) : HttpResponse::text("", "");
    // A delayed answer may fire after the socket is gone, and the guard then turns null.
    QPointer<QSslSocket> guard(socket);
    auto send = [this, guard, response] {
        if (!guard)
            return;
        if (response.kind == HttpResponse::Stall)
            return;
        if (response.kind == HttpResponse::Drop) {
            delete m_connections.take(guard.data());
            guard->abort();
            guard->deleteLater();
            return;
        }
        // The reason phrase is always "Status", whatever the code.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        if (!response.contentType.isEmpty())
            head += "Content-Type: " + response.contentType + "\r\n";
        for (const auto &h : response.headers)
            head += h.first + ": " + h.second + "\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
        guard->write(head + response.body);
    };
    // The timer is tied to the server, so it does not fire once the server is destroyed.
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, send);
    else
        send();
}
