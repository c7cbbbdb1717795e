/*
 * Fakes the Google and Dropbox sign-in and upload endpoints on a loopback HttpsServer, checks what
 * clients send and records each deviation in problems instead of failing at once. The server's
 * handler sends every request to handle, which flags tokens seen in the URL, builds the built-in
 * answer by path, then lets a scripted answer queued for that path replace it. authorize keeps
 * grants in m_grants for token to check later, and Dropbox upload sessions are tracked by bytes
 * received in m_sessions. browser() stands in for a web browser that visits the consent page and
 * follows its redirect back to the client. start must succeed first, as configure needs the
 * server's address and browser() its certificate.
 */
#include "servicefake.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Splits a multipart body on the boundary named in the Content-Type; returns no parts without a
// boundary, and stops at the closing "--" delimiter or when no later delimiter follows, so a
// truncated last part is dropped. Example: body "--b\r\nX: y\r\n\r\nhi\r\n--b--" gives one part
// with header "x" = "y" and body "hi".
QList<MultipartPart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<MultipartPart> parts;
    const int at = contentType.indexOf("boundary=");
    if (at < 0)
        return parts;
    // 9 is the length of "boundary="; a quoted boundary keeps only the text between the quotes.
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        // Assumes a CRLF right after each delimiter.
        pos += 2; // CRLF
        // The CRLF before the next delimiter belongs to the delimiter, so it is not part of this
        // part's body.
        const int next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const int headerEnd = chunk.indexOf("\r\n\r\n");
        MultipartPart part;
        // Lines are split on LF alone; trimming drops the trailing CR. With no blank line
        // (headerEnd -1) no headers are read and the body stays empty.
        for (const QByteArray &line : chunk.left(qMax(0, headerEnd)).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0)
                part.headers.insert(line.left(colon).trimmed().toLower(),
                                    line.mid(colon + 1).trimmed());
        }
        part.body = headerEnd < 0 ? QByteArray() : chunk.mid(headerEnd + 4);
        parts.append(part);
        // pos lands on the next delimiter itself, which the loop's first step skips again.
        pos = next + 2;
    }
    return parts;
}

// The S256 transform: SHA-256 of the Latin-1 verifier in unpadded base64url. A 32-byte hash always
// gives 43 characters, the challenge length authorize requires.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// The initial refresh token is accepted, and so are both the first and the refreshed access token.
// The cut rule hands out the queued cut points for a path one per request, in order, and -1 (read
// everything) once none remain.
ServiceFake::ServiceFake(QObject *parent) : QObject(parent)
{
    knownRefreshTokens << refreshToken;
    validAccessTokens << accessToken << refreshedAccessToken;
    m_server.setHandler([this](const HttpRequest &request) { return handle(request); });
    m_server.setCutRule([this](const HttpRequest &request) {
        QList<qint64> &cuts = m_cuts[request.path];
        return cuts.isEmpty() ? qint64(-1) : cuts.takeFirst();
    });
}

// Each queued cut serves one request to path; times of zero or less queues nothing.
void ServiceFake::dropAt(const QString &path, qint64 byte, int times)
{
    for (int i = 0; i < times; ++i)
        m_cuts[path].append(byte);
}

ServiceFake::~ServiceFake() = default;

bool ServiceFake::start(const QString &dir, QString *error)
{
    if (!m_server.start(dir, error))
        return false;
    // Adds the server's self-made certificate to the default trusted CAs, so the consent visits in
    // playConsent accept the fake's HTTPS.
    m_browserSsl = QSslConfiguration::defaultConfiguration();
    m_browserSsl.setCaCertificates(m_browserSsl.caCertificates() << m_server.certificate());
    return true;
}

void ServiceFake::configure(QSettings *settings) const
{
    const QString base = m_server.baseUrl().toString();
    // Every service address is the same server; handle tells the services apart by path alone.
    for (const char *key :
         {"googleAuthorizationAddress", "googleTokenAddress", "youtubeUploadAddress",
          "youtubeSiteAddress", "driveUploadAddress", "dropboxWebAddress", "dropboxApiAddress",
          "dropboxContentAddress", "dropboxSiteAddress"})
        settings->setValue(QStringLiteral("services/") + QLatin1String(key), base);
    settings->setValue(QStringLiteral("services/googleClientId"), googleClientId);
    settings->setValue(QStringLiteral("services/googleClientSecret"), googleClientSecret);
    settings->setValue(QStringLiteral("services/dropboxAppKey"), dropboxAppKey);
    settings->setValue(QStringLiteral("services/dropboxAppSecret"), dropboxAppSecret);
    settings->setValue(QStringLiteral("services/extraCaBundle"), m_server.caBundlePath());
    // Written out now, so anyone who reads the file sees the values.
    settings->sync();
}

void ServiceFake::script(const QString &path, const HttpResponse &response, RequestFilter when)
{
    // Queued per path; handle uses the first entry whose filter is empty or accepts the request,
    // once, and removes it.
    m_scripts[path].append({response, std::move(when)});
}

// Filter for script: true for token requests with the refresh grant.
bool ServiceFake::isRefresh(const HttpRequest &request)
{
    return request.form().value(QStringLiteral("grant_type")) == QLatin1String("refresh_token");
}

std::function<bool(const QUrl &)> ServiceFake::browser()
{
    // Records the URL and plays the consent later from the event loop, so the caller returns
    // before any request goes out; it always reports success.
    return [this](const QUrl &url) {
        openedUrls.append(url);
        QTimer::singleShot(0, this, [this, url] { playConsent(url); });
        return true;
    };
}

void ServiceFake::playConsent(const QUrl &url)
{
    // Only the Location header of the first answer is read; an absent or non-http target (for
    // example a malformed redirect) ends the visit without going back to the client.
    QNetworkRequest request(url);
    request.setSslConfiguration(m_browserSsl);
    QNetworkReply *reply = m_browser.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
        if (!location.isValid() || location.scheme() != QLatin1String("http")) {
            emit consentPlayed();
            return;
        }
        // The http redirect goes to the client's loopback listener; its page is stored, and
        // consentPlayed is emitted on both paths.
        QNetworkReply *back = m_browser.get(QNetworkRequest(location));
        connect(back, &QNetworkReply::finished, this, [this, back] {
            back->deleteLater();
            lastAnswerPage = back->readAll();
            emit consentPlayed();
        });
    });
}

QList<HttpRequest> ServiceFake::requestsTo(const QString &path) const
{
    // Matches the decoded path in arrival order, among the requests the server recorded.
    QList<HttpRequest> found;
    for (const HttpRequest &r : m_server.requests)
        if (r.path == path)
            found.append(r);
    return found;
}

QStringList ServiceFake::secrets() const
{
    // Includes the codes and verifiers clients sent (m_issued); empty entries and duplicates are
    // removed.
    QStringList all = m_issued;
    all << googleClientSecret << dropboxAppSecret << code << accessToken << refreshToken
        << refreshedAccessToken << knownRefreshTokens << validAccessTokens;
    all.removeAll(QString());
    all.removeDuplicates();
    return all;
}

void ServiceFake::problem(const HttpRequest &request, const QString &text)
{
    // Recorded as "METHOD /path: text".
    problems.append(QString::fromLatin1(request.method + ' ') + request.path +
                    QStringLiteral(": ") + text);
}

bool ServiceFake::checkBearer(const HttpRequest &request)
{
    // Needs an exact "Bearer <token>" match with one of validAccessTokens; removing a token there
    // makes later calls carrying it fail.
    const QByteArray authorization = request.header("authorization");
    for (const QString &t : validAccessTokens)
        if (authorization == "Bearer " + t.toUtf8())
            return true;
    problem(request, QStringLiteral("no valid bearer token"));
    return false;
}

HttpResponse ServiceFake::handle(const HttpRequest &request)
{
    // Decoded first, so a percent-encoded token is still found. Values of three characters or
    // fewer, and the authorization code, are not flagged.
    const QString target = QString::fromUtf8(QByteArray::fromPercentEncoding(request.target));
    for (const QString &secret : secrets())
        if (secret.size() > 3 && secret != code && target.contains(secret))
            problem(request, QStringLiteral("a token in the URL"));

    // The built-in answer is always computed, so its checks and side effects (grants, sessions,
    // problems) happen even when a script replaces the answer.
    HttpResponse own;
    if (request.path == QLatin1String("/o/oauth2/v2/auth"))
        own = authorize(request, true);
    else if (request.path == QLatin1String("/1/oauth2/authorize"))
        own = authorize(request, false);
    else if (request.path == QLatin1String("/oauth2/v4/token"))
        own = token(request, true);
    else if (request.path == QLatin1String("/oauth2/token"))
        own = token(request, false);
    else if (request.path == QLatin1String("/upload/youtube/v3/videos"))
        own = upload(request, youtubeAnswer);
    else if (request.path == QLatin1String("/upload/drive/v2/files"))
        own = upload(request, driveAnswer);
    else if (request.path == QLatin1String("/2/users/get_current_account"))
        own = dropboxAccount(request);
    else if (request.path.startsWith(QLatin1String("/2/files/upload")))
        own = dropboxContent(request);
    else if (request.path == QLatin1String("/2/files/get_metadata"))
        own = dropboxMetadata(request);
    else
        own = HttpResponse::json(R"({"error":"not found"})", 404);

    // Entries whose filter rejects the request stay queued for later requests.
    auto &queue = m_scripts[request.path];
    for (int i = 0; i < queue.size(); ++i) {
        if (!queue.at(i).second || queue.at(i).second(request))
            return queue.takeAt(i).first;
    }
    return own;
}

// Checks the authorization query against the expected parameters, recording problems but always
// redirecting to redirect_uri with either the code or consentError, plus the state (or "forged"
// when tamperState is set).
HttpResponse ServiceFake::authorize(const HttpRequest &request, bool google)
{
    const QUrlQuery &q = request.query;
    const auto item = [&q](const char *key) {
        return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    const QString clientId = google ? googleClientId : dropboxAppKey;
    if (item("response_type") != QLatin1String("code"))
        problem(request, QStringLiteral("response_type"));
    if (item("client_id") != clientId)
        problem(request, QStringLiteral("client_id"));
    // The redirect must be plain http on 127.0.0.1.
    const QUrl redirect(item("redirect_uri"));
    if (redirect.scheme() != QLatin1String("http") || redirect.host() != QLatin1String("127.0.0.1"))
        problem(request, QStringLiteral("redirect_uri ") + redirect.toString());
    if (item("code_challenge_method") != QLatin1String("S256") ||
        item("code_challenge").size() != 43)
        problem(request, QStringLiteral("no S256 challenge"));
    if (item("state").isEmpty())
        problem(request, QStringLiteral("no state"));
    // Google must ask for offline access with the consent prompt, and Dropbox must not send both;
    // for example, Google without prompt=consent is a problem.
    if (google != (item("access_type") == QLatin1String("offline") &&
                   item("prompt") == QLatin1String("consent")))
        problem(request, QStringLiteral("offline access"));
    if (google && !item("scope").startsWith(QLatin1String("https://www.googleapis.com/auth/")))
        problem(request, QStringLiteral("scope"));

    QUrlQuery back;
    // Values are percent-encoded here and the query is then set strictly in encoded form, so
    // reserved characters in the code or state reach the client escaped.
    const auto add = [&back](const QString &key, const QString &value) {
        back.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    if (!consentError.isEmpty()) {
        add(QStringLiteral("error"), consentError);
    } else {
        add(QStringLiteral("code"), code);
        // The code is a fixed value, so a later authorization replaces the earlier grant.
        m_grants.insert(code, {item("code_challenge"), redirect.toString(), clientId});
    }
    add(QStringLiteral("state"), tamperState ? QStringLiteral("forged") : item("state"));
    QUrl to(redirect);
    to.setQuery(back.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return HttpResponse::redirect(to);
}

// Checks a token request's form: client credentials always, and for the authorization_code grant a
// known code whose verifier and redirect_uri match what authorize kept. Any failed check gives 400
// invalid_grant.
HttpResponse ServiceFake::token(const HttpRequest &request, bool google)
{
    if (!request.header("content-type").startsWith("application/x-www-form-urlencoded"))
        problem(request, QStringLiteral("content type ") +
                             QString::fromLatin1(request.header("content-type")));
    const QMap<QString, QString> form = request.form();
    const QString clientId = google ? googleClientId : dropboxAppKey;
    const QString secret = google ? googleClientSecret : dropboxAppSecret;
    bool ok = true;
    const auto check = [&](bool condition, const QString &text) {
        if (!condition) {
            problem(request, text);
            ok = false;
        }
    };
    check(form.value(QStringLiteral("client_id")) == clientId, QStringLiteral("client_id"));
    check(form.value(QStringLiteral("client_secret")) == secret, QStringLiteral("client_secret"));
    const QString grantType = form.value(QStringLiteral("grant_type"));
    // Kept so that secrets() also catches these values if they later appear in a URL.
    m_issued << form.value(QStringLiteral("code_verifier")) << form.value(QStringLiteral("code"));
    if (grantType == QLatin1String("authorization_code")) {
        const QString got = form.value(QStringLiteral("code"));
        const bool known = m_grants.contains(got);
        check(known, QStringLiteral("unknown code ") + got);
        if (known) {
            const Grant grant = m_grants.value(got);
            check(s256(form.value(QStringLiteral("code_verifier"))) == grant.challenge,
                  QStringLiteral("verifier does not match the challenge"));
            check(form.value(QStringLiteral("redirect_uri")) == grant.redirectUri,
                  QStringLiteral("redirect_uri"));
        }
        if (!ok)
            return HttpResponse::json(R"({"error":"invalid_grant"})", 400);
        QJsonObject answer{{QStringLiteral("access_token"), accessToken},
                           {QStringLiteral("token_type"), QStringLiteral("bearer")},
                           {QStringLiteral("expires_in"), 3599}};
        // An empty refreshToken makes the answer carry none.
        if (!refreshToken.isEmpty())
            answer.insert(QStringLiteral("refresh_token"), refreshToken);
        return HttpResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }
    // A refresh answer carries only the new access token, no new refresh token.
    if (grantType == QLatin1String("refresh_token")) {
        check(knownRefreshTokens.contains(form.value(QStringLiteral("refresh_token"))),
              QStringLiteral("unknown refresh token"));
        if (!ok)
            return HttpResponse::json(R"({"error":"invalid_grant"})", 400);
        return HttpResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("access_token"), refreshedAccessToken},
                                      {QStringLiteral("expires_in"), 3599}})
                .toJson(QJsonDocument::Compact));
    }
    problem(request, QStringLiteral("grant_type ") + grantType);
    return HttpResponse::json(R"({"error":"unsupported_grant_type"})", 400);
}

// Records a wrong content type but still answers; only a missing bearer token gives 401.
HttpResponse ServiceFake::upload(const HttpRequest &request, const QByteArray &answer)
{
    const bool authorised = checkBearer(request);
    const QByteArray type = request.header("content-type");
    if (!type.startsWith("multipart/mixed"))
        problem(request, QStringLiteral("content type ") + QString::fromLatin1(type));
    // Parsed only when the whole body was stored; a cut or oversized body leaves lastParts as it
    // was.
    if (request.bodySize == request.body.size())
        lastParts = parseMultipart(type, request.body);
    if (!authorised)
        return HttpResponse::json(R"({"error":{"code":401,"message":"Invalid Credentials"}})", 401);
    return HttpResponse::json(answer);
}

QJsonObject ServiceFake::dropboxArgument(const HttpRequest &request)
{
    // Invalid or missing JSON gives an empty object.
    return QJsonDocument::fromJson(request.header("dropbox-api-arg")).object();
}

HttpResponse ServiceFake::dropboxAccount(const HttpRequest &request)
{
    // Unlike checkBearer, a bad token here records no problem and just gets 401.
    const QByteArray authorization = request.header("authorization");
    for (const QString &t : validAccessTokens)
        if (authorization == "Bearer " + t.toUtf8())
            return HttpResponse::json(R"({"account_id":"dbid:AAA","email":"a@example.org"})");
    return HttpResponse::json(R"({"error_summary":"invalid_access_token/","error":{}})", 401);
}

// Serves single uploads and upload sessions. m_sessions holds the bytes received per session.
// Example: start gives session-1 at 0; append_v2 at offset 0 with 1000 bytes moves it to 1000;
// finish at offset 1000 with 500 bytes stores a 1500-byte file and forgets the session.
HttpResponse ServiceFake::dropboxContent(const HttpRequest &request)
{
    if (!checkBearer(request))
        return HttpResponse::json(R"({"error_summary":"invalid_access_token/"})", 401);
    if (request.header("content-type") != "application/octet-stream")
        problem(request, QStringLiteral("content type"));
    const QByteArray raw = request.header("dropbox-api-arg");
    // Each non-ASCII byte records its own problem.
    for (const char ch : raw)
        if (uchar(ch) >= 0x80)
            problem(request, QStringLiteral("Dropbox-API-arg is not ASCII"));
    const QJsonObject argument = dropboxArgument(request);
    if (argument.isEmpty())
        problem(request, QStringLiteral("no Dropbox-API-arg"));
    // The name is the text after the last '/'; the size goes out as a JSON double.
    const auto stored = [&](const QJsonObject &commit, qint64 size) {
        const QString path = commit.value(QStringLiteral("path")).toString();
        return HttpResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("name"), path.mid(path.lastIndexOf('/') + 1)},
                                      {QStringLiteral("path_display"), path},
                                      {QStringLiteral("size"), double(size)}})
                .toJson(QJsonDocument::Compact));
    };
    if (request.path == QLatin1String("/2/files/upload"))
        return stored(argument, request.bodySize);
    if (request.path == QLatin1String("/2/files/upload_session/start")) {
        if (request.bodySize != 0)
            problem(request, QStringLiteral("data in the session start"));
        // Ids count up from 1 across the fake's lifetime.
        const QString id = QStringLiteral("session-%1").arg(++m_sessionCount);
        m_sessions.insert(id, 0);
        return HttpResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("session_id"), id}}).toJson());
    }
    const QJsonObject cursor = argument.value(QStringLiteral("cursor")).toObject();
    const QString id = cursor.value(QStringLiteral("session_id")).toString();
    if (!m_sessions.contains(id)) {
        problem(request, QStringLiteral("unknown session"));
        return HttpResponse::json(R"({"error_summary":"not_found/"})", 409);
    }
    const qint64 offset = qint64(cursor.value(QStringLiteral("offset")).toDouble());
    // A mismatched offset gets 409 with the held count; for finish it is wrapped in lookup_failed.
    if (offset != m_sessions.value(id)) {
        // As the service answers: the client learns how much it holds.
        const QJsonObject wrong{{QStringLiteral(".tag"), QStringLiteral("incorrect_offset")},
                                {QStringLiteral("correct_offset"), double(m_sessions.value(id))}};
        const bool finish = request.path.endsWith(QLatin1String("/finish"));
        const QJsonObject error =
            finish ? QJsonObject{{QStringLiteral(".tag"), QStringLiteral("lookup_failed")},
                                 {QStringLiteral("lookup_failed"), wrong}}
                   : wrong;
        return HttpResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("error_summary"),
                                       QLatin1String(finish ? "lookup_failed/incorrect_offset/"
                                                            : "incorrect_offset/")},
                                      {QStringLiteral("error"), error}})
                .toJson(QJsonDocument::Compact),
            409);
    }
    // bodySize counts every byte received, including bytes beyond maxStoredBody.
    m_sessions[id] += request.bodySize;
    if (request.path == QLatin1String("/2/files/upload_session/append_v2"))
        return HttpResponse::json("null");
    if (request.path == QLatin1String("/2/files/upload_session/finish"))
        return stored(argument.value(QStringLiteral("commit")).toObject(), m_sessions.take(id));
    // Any other path under the upload prefix, such as "/2/files/upload_session/append", lands
    // here.
    problem(request, QStringLiteral("unknown content call"));
    return HttpResponse::json(R"({"error_summary":"not_found/"})", 404);
}

HttpResponse ServiceFake::dropboxMetadata(const HttpRequest &request)
{
    // The bearer token is only checked and recorded; the answer echoes the body's path regardless.
    checkBearer(request);
    const QString path =
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("path")).toString();
    return HttpResponse::json(
        QJsonDocument(QJsonObject{{QStringLiteral("path_display"), path}}).toJson());
}
