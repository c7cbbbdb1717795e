#pragma once

#include "upload/baseuploader.h"
#include "upload/servicenetworkaccess.h"
#include "upload/servicesettings.h"

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <initializer_list>

class QLoggingCategory;
class QNetworkReply;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;

// An uploader that signs in with OAuth 2.0 in the user's browser: the authorisation code flow
// with PKCE, a reply server on 127.0.0.1, tokens kept protected in the settings, the answer page
// the browser shows afterwards, and the refresh of a stored Google token.
class BaseOauth2Uploader : public BaseUploader
{
    Q_OBJECT

public:
    // Shows the sign-in page to the user; false when nothing could show it.
    using BrowserHook = std::function<bool(const QUrl &)>;

    explicit BaseOauth2Uploader(QObject *parent = nullptr);
    ~BaseOauth2Uploader() override;

    // The default opens the user's browser through the shell.
    void setBrowserHook(BrowserHook hook);

    // The percentage of sent in total, truncated; -1 when total is not positive.
    static int percentOf(qint64 sent, qint64 total);

public slots:
    // Called when a sign-in produced tokens.
    virtual void onTokenReceived(const QString &accessToken, const QString &refreshToken) = 0;

protected:
    // Each call signs in anew: a new flow and a new reply handler, both children of this.
    virtual void startOauthService() = 0;
    // The Google refresh gave a new access token.
    virtual void onAccessTokenRefreshed(const QString &accessToken);

    // A reply server of type Handler on 127.0.0.1 (never on every interface) at port, a child
    // of this. Whether it listens is checked by startOauth.
    template <typename Handler> Handler *createReplyHandler(quint16 port)
    {
        m_replyPort = port;
        return new Handler(QHostAddress::LocalHost, port, this);
    }

    // Wires the flow and the handler to this uploader, prepares the answer page and starts the
    // sign-in. A handler that is not listening fails the upload at once.
    void startOauth(QOAuth2AuthorizationCodeFlow *flow, QOAuthHttpServerReplyHandler *handler,
                    bool offline);
    // A flow on this uploader's network access, with the PKCE hook installed.
    QOAuth2AuthorizationCodeFlow *createFlow(const QUrl &authorizationUrl, const QUrl &tokenUrl,
                                             const QString &clientId, const QString &secret,
                                             const QString &scope);

    // A flow for Google's sign-in (client id and secret of the settings) with the scope of
    // scopePath ("/auth/youtube", "/auth/drive.file").
    QOAuth2AuthorizationCodeFlow *createGoogleFlow(const QString &scopePath);

    // The Google sign-in: a flow with the scope of scopePath, the reply server on
    // 127.0.0.1:15674 at "cb" with the code decoded, offline access requested.
    void startGoogleOauth(const QString &scopePath);
    // The start shared by the Google services: refuses at once when the settings or the file
    // are missing, then refreshes the stored token of tokenKey or signs in.
    void startGoogleUpload(const QString &tokenKey, ServiceSettings::Address uploadAddress,
                           const QLoggingCategory &category, const char *networkErrorMessage,
                           const char *emptyTokenMessage);
    // The JSON object of a service answer as a map; empty when the body is not an object.
    static QVariantMap answerMap(const QByteArray &body);

    QString loadToken(const QString &key) const;
    void saveToken(const QString &key, const QByteArray &value);

    // The Google token refresh; ends in onAccessTokenRefreshed() or startOauthService().
    // networkErrorMessage and emptyTokenMessage are logged in category when it fails.
    void refreshGoogleToken(const QString &refreshToken, const QLoggingCategory &category,
                            const char *networkErrorMessage, const char *emptyTokenMessage);

    // Emits failed with "This service is not configured." unless every listed setting is set.
    bool checkConfigured(std::initializer_list<ServiceSettings::Address> addresses,
                         std::initializer_list<ServiceSettings::Credential> credentials);
    // Emits failed with a readable text unless the file can be opened for reading.
    bool checkSourceFile(const QString &path);
    // Posts the JSON part and the file (streamed from disk) as one multipart/mixed request
    // with the token in the Authorization header. Null, with failed emitted, when the file
    // cannot be opened.
    QNetworkReply *postFileWithMetadata(const QUrl &url, const QByteArray &json,
                                        const QString &accessToken);
    // The error text of a service answer: "Unknown error", or the "error" member when it is a
    // text (an object or array gives an empty text).
    static QString answerErrorText(const QVariantMap &answer);
    // What to tell the user about an upload reply without a result: the service's own message
    // when it sent one, else why the connection ended, else the HTTP status.
    static QString uploadErrorText(QNetworkReply *reply, const QVariantMap &answer);
    // The failure of an upload refused for missing settings: the keys and the file they go in.
    static QString notConfiguredText(const QStringList &keys, const QString &file);
    // The failure of a sign-in whose browser could not be opened, with the address to open.
    static QString browserFailureText(const QUrl &url);

    void emitProgress(qint64 sent, qint64 total);
    // Aborts the refresh reply, when there is one.
    void abortRefresh();

    static QString authorizationErrorText();

    // The reply servers the services' registered redirect addresses name.
    static constexpr quint16 kGoogleReplyPort = 15674;
    static constexpr quint16 kDropboxReplyPort = 8675;

    bool m_aborted = false;
    QString m_filePath;
    ServiceNetworkAccess m_networkAccess;
    QString m_answerTemplate;
    ServiceSettings m_settings;

private:
    enum class SignIn { Idle, Waiting, Done };

    // The browser's redirect: passed to the flow only when its state is this sign-in's.
    void handleCallback(const QVariantMap &values);
    void handleTokens(const QVariantMap &tokens);
    void handleAuthorizationError();
    void handleTokenExchangeFinished(QNetworkReply *reply);
    // The template filled with the badge picture and the three texts; empty when the picture
    // is missing.
    QString answerPage(const QString &picture, const QString &line1, const QString &line2) const;

    BrowserHook m_browserHook;
    QPointer<QOAuth2AuthorizationCodeFlow> m_flow;
    QPointer<QOAuthHttpServerReplyHandler> m_handler;
    QPointer<QNetworkReply> m_refreshReply;
    SignIn m_signIn = SignIn::Idle;
    quint16 m_replyPort = 0;
};
