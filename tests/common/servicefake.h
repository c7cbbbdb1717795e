#pragma once

#include "httpsserver.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QSettings;

// One part of a multipart body.
struct MultipartPart
{
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// Loopback fakes of the online services on one HTTPS server: Google's authorisation and token
// endpoints, the YouTube and Drive uploads, Dropbox's sign-in, account, API and content
// endpoints. Each endpoint checks what a well-behaved client sends (PKCE verifier against the
// challenge, form bodies, headers, no token in any URL) and notes every breach in problems.
// Answers can be scripted per path, in order, before the endpoint's own answer.
class ServiceFake : public QObject
{
    Q_OBJECT

public:
    explicit ServiceFake(QObject *parent = nullptr);
    ~ServiceFake() override;

    bool start(const QString &dir, QString *error = nullptr);
    HttpsServer &server() { return m_server; }
    const HttpsServer &server() const { return m_server; }

    // Points every service address of the settings at the fake, sets the credentials below and
    // trusts the fake's certificate.
    void configure(QSettings *settings) const;

    // The next answer for a path (consumed once, in order), for the requests when accepts (all
    // when it is empty).
    using RequestFilter = std::function<bool(const HttpRequest &)>;
    void script(const QString &path, const HttpResponse &response, RequestFilter when = {});
    // Cuts the connection of the next `times` requests to path once `byte` bytes of their body
    // have arrived, without an answer.
    void dropAt(const QString &path, qint64 byte, int times = 1);
    // Accepts the token requests that refresh a token.
    static bool isRefresh(const HttpRequest &request);

    // The browser: remembers the URL and plays the user's consent against the fake, then
    // follows the redirect to the program's reply server.
    std::function<bool(const QUrl &)> browser();
    void playConsent(const QUrl &url);

    QList<HttpRequest> requestsTo(const QString &path) const;
    int count(const QString &path) const { return requestsTo(path).size(); }
    // Every secret the fake handed out or was given (tokens, codes, client secrets).
    QStringList secrets() const;

    // Credentials the fake expects.
    QString googleClientId = QStringLiteral("1234-test.apps.example");
    QString googleClientSecret = QStringLiteral("gsec+r/t=&1");
    QString dropboxAppKey = QStringLiteral("dbxappkey01");
    QString dropboxAppSecret = QStringLiteral("dbx+sec/ret");

    // What the sign-in gives.
    QString code = QStringLiteral("4/0Aq-code_77");
    QString consentError;     // the redirect carries error=<this> instead of a code
    bool tamperState = false; // the redirect carries another state
    QString accessToken = QStringLiteral("ya29.access-1");
    QString refreshToken = QStringLiteral("1//refresh+tok/en=");
    // What a refresh gives; a refresh is accepted for these refresh tokens.
    QString refreshedAccessToken = QStringLiteral("ya29.refreshed-2");
    QStringList knownRefreshTokens;
    // Access tokens the upload and account endpoints accept.
    QStringList validAccessTokens;

    // Answers of the upload endpoints when nothing is scripted.
    QByteArray youtubeAnswer = R"({"id":"vid-1","snippet":{"title":"t"}})";
    QByteArray driveAnswer = R"({"id":"file-1","alternateLink":"https://drive.example/file-1"})";

    // The Dropbox-API-arg of a request, parsed.
    static QJsonObject dropboxArgument(const HttpRequest &request);

    QStringList problems;
    QList<QUrl> openedUrls;
    QByteArray lastAnswerPage; // the page the program's reply server showed
    QList<MultipartPart> lastParts;

signals:
    void consentPlayed();

private:
    struct Grant
    {
        QString challenge;
        QString redirectUri;
        QString clientId;
    };

    HttpResponse handle(const HttpRequest &request);
    HttpResponse authorize(const HttpRequest &request, bool google);
    HttpResponse token(const HttpRequest &request, bool google);
    HttpResponse upload(const HttpRequest &request, const QByteArray &answer);
    HttpResponse dropboxAccount(const HttpRequest &request);
    HttpResponse dropboxContent(const HttpRequest &request);
    HttpResponse dropboxMetadata(const HttpRequest &request);
    void problem(const HttpRequest &request, const QString &text);
    bool checkBearer(const HttpRequest &request);

    HttpsServer m_server;
    QNetworkAccessManager m_browser;
    QSslConfiguration m_browserSsl;
    QHash<QString, QList<QPair<HttpResponse, RequestFilter>>> m_scripts;
    QHash<QString, QList<qint64>> m_cuts;
    QHash<QString, Grant> m_grants;
    QStringList m_issued;
    QHash<QString, qint64> m_sessions; // session id → bytes received
    int m_sessionCount = 0;
};
