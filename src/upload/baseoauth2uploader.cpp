/*
 * Base for uploaders that sign in through the OAuth2 authorization-code flow with PKCE, keep the
 * refresh token encrypted in the settings, and upload a file with JSON metadata. startGoogleUpload
 * checks the configuration and the source file, then either refreshes a stored token or starts a
 * browser sign-in. The refresh falls back to a new sign-in when it fails. A sign-in moves m_signIn
 * from Waiting to Done, and every way it can end (tokens, an authorization error, a failed browser
 * launch, a token exchange that yields nothing) first checks it is still Waiting and not aborted.
 * As a result only the first of them reports. Every redirect passes handleCallback's state check
 * before the flow sees it.
 */
#include "upload/baseoauth2uploader.h"

#include "platform/secrets/secretstore.h"
#include "platform/shell/shell.h"
#include "shared/logger.h"
#include "upload/youtubehandler.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

namespace {

QSettings *settingsStore()
{
    // Null when there is no application instance; loadToken and saveToken then do nothing.
    VorApplication *app = VorApplication::instance();
    return app ? app->settings() : nullptr;
}

QByteArray base64Url(const QByteArray &bytes)
{
    // URL-safe alphabet and no padding: 32 bytes give 43 characters, and 24 bytes give exactly 32.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// 32 random bytes as 43 characters of the unreserved set, as PKCE asks of a verifier.
QByteArray makeCodeVerifier()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, so the byte count must be a multiple of 4: 32 / 4 = 8 words
    // fill the whole array.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return base64Url(bytes);
}

// The flow's own state comes from a generator seeded with the clock; another local process
// could guess it and end or steer the sign-in.
QString makeState()
{
    QByteArray bytes(24, Qt::Uninitialized);
    // 24 / 4 = 6 words fill the array.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(base64Url(bytes));
}

QString translated(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

BaseOauth2Uploader::BaseOauth2Uploader(QObject *parent)
    : BaseUploader(parent), m_browserHook([](const QUrl &url) { return plat::shell::openUrl(url); })
{
    qCDebug(lcUploadBaseOAuth2) << "Instance created:" << static_cast<void *>(this);
    // The answer template and the answer pictures are read from this resource set.
    Q_INIT_RESOURCE(upload);
    QFile page(QStringLiteral(":/upload/oauth2_answer_template.html"));
    // When the template cannot be read it stays empty, and no answer pages are set on the reply
    // handler.
    if (page.open(QIODevice::ReadOnly))
        m_answerTemplate = QString::fromUtf8(page.readAll());
    else
        qCCritical(lcUploadBaseOAuth2) << "Failed to read template of html answer from resources";

    // An empty setting means no extra certificates. A bundle that yields none is logged, and the
    // uploader goes on without it.
    const QString bundle = m_settings.extraCaBundle();
    if (!bundle.isEmpty() && !m_networkAccess.addCaBundle(bundle))
        qCWarning(lcUploadBaseOAuth2) << "No certificate in the extra CA bundle" << bundle;
    // A token exchange that ends without tokens or an error would leave the sign-in waiting.
    connect(&m_networkAccess, &QNetworkAccessManager::finished, this,
            &BaseOauth2Uploader::handleTokenExchangeFinished);
}

BaseOauth2Uploader::~BaseOauth2Uploader()
{
    qCDebug(lcUploadBaseOAuth2) << "Instance destroyed:" << static_cast<void *>(this);
}

void BaseOauth2Uploader::setBrowserHook(BrowserHook hook)
{
    // An empty hook counts as a failed browser launch when the sign-in starts.
    m_browserHook = std::move(hook);
}

int BaseOauth2Uploader::percentOf(qint64 sent, qint64 total)
{
    // A non-positive total gives −1, which emitProgress drops. For example, 512 of 2048 gives 25,
    // and fractions are truncated.
    if (total <= 0)
        return -1;
    return int(double(sent) * 100.0 / double(total));
}

void BaseOauth2Uploader::emitProgress(qint64 sent, qint64 total)
{
    const int percent = percentOf(sent, total);
    if (percent >= 0)
        emit progress(percent);
}

QString BaseOauth2Uploader::authorizationErrorText()
{
    return translated("Errors_Uploader", "Authorization error");
}

void BaseOauth2Uploader::onAccessTokenRefreshed(const QString &) {}

QOAuth2AuthorizationCodeFlow *
BaseOauth2Uploader::createFlow(const QUrl &authorizationUrl, const QUrl &tokenUrl,
                               const QString &clientId, const QString &secret, const QString &scope)
{
    // The flow posts through m_networkAccess, so its token exchange also reaches
    // handleTokenExchangeFinished. The flow is owned by this object.
    auto *flow = new QOAuth2AuthorizationCodeFlow(&m_networkAccess, this);
    flow->setAuthorizationUrl(authorizationUrl);
    flow->setAccessTokenUrl(tokenUrl);
    flow->setClientIdentifier(clientId);
    flow->setClientIdentifierSharedKey(secret);
    if (!scope.isEmpty())
        flow->setScope(scope);
    flow->setState(makeState());
    // PKCE: a fresh verifier for every sign-in; the challenge goes with the authorisation
    // request, the verifier with the code exchange.
    const QString verifier = QString::fromLatin1(makeCodeVerifier());
    // S256 method: the challenge is the base64url SHA-256 of the verifier's characters, so its 32
    // hash bytes give 43 characters.
    const QString challenge = QString::fromLatin1(
        base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
    // The verifier and challenge are captured by value, so each flow carries its own pair for both
    // stages.
    flow->setModifyParametersFunction(
        [verifier, challenge](QAbstractOAuth::Stage stage, QVariantMap *parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), challenge);
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert(QStringLiteral("code_verifier"), verifier);
                // The flow leaves the secret as it is; "+", "&" or "=" in it would change the
                // form body.
                const QString key = QStringLiteral("client_secret");
                if (parameters->contains(key))
                    parameters->insert(key, QString::fromLatin1(QUrl::toPercentEncoding(
                                                parameters->value(key).toString())));
            }
        });
    return flow;
}

QOAuth2AuthorizationCodeFlow *BaseOauth2Uploader::createGoogleFlow(const QString &scopePath)
{
    // Each endpoint comes from the settings, with the given path as the default, and the scope is
    // the path appended to the fixed API host.
    return createFlow(
        QUrl::fromUserInput(
            m_settings
                .url(ServiceSettings::GoogleAuthorization, QStringLiteral("/o/oauth2/v2/auth"))
                .toString()),
        QUrl::fromUserInput(
            m_settings.url(ServiceSettings::GoogleToken, QStringLiteral("/oauth2/v4/token"))
                .toString()),
        m_settings.credential(ServiceSettings::GoogleClientId),
        m_settings.credential(ServiceSettings::GoogleClientSecret),
        QStringLiteral("https://www.googleapis.com") + scopePath);
}

void BaseOauth2Uploader::startGoogleOauth(const QString &scopePath)
{
    QOAuth2AuthorizationCodeFlow *flow = createGoogleFlow(scopePath);
    auto *handler = createReplyHandler<YoutubeHandler>(kGoogleReplyPort);
    // Redirects are served on the handler's port under this path.
    handler->setCallbackPath(QStringLiteral("cb"));
    // offline adds the parameters that ask for a refresh token and a fresh consent screen.
    startOauth(flow, handler, true);
}

void BaseOauth2Uploader::startGoogleUpload(const QString &tokenKey,
                                           ServiceSettings::Address uploadAddress,
                                           const QLoggingCategory &category,
                                           const char *networkErrorMessage,
                                           const char *emptyTokenMessage)
{
    // checkConfigured and checkSourceFile emit failed themselves, so this simply returns.
    if (!checkConfigured(
            {ServiceSettings::GoogleAuthorization, ServiceSettings::GoogleToken, uploadAddress},
            {ServiceSettings::GoogleClientId, ServiceSettings::GoogleClientSecret}) ||
        !checkSourceFile(m_filePath))
        return;
    const QString refreshToken = loadToken(tokenKey);
    // No stored token, or one that cannot be read or decrypted, means a full sign-in.
    if (refreshToken.isEmpty())
        startOauthService();
    else
        refreshGoogleToken(refreshToken, category, networkErrorMessage, emptyTokenMessage);
}

QVariantMap BaseOauth2Uploader::answerMap(const QByteArray &body)
{
    // Invalid JSON or a non-object document gives an empty map.
    return QJsonDocument::fromJson(body).object().toVariantMap();
}

QString BaseOauth2Uploader::answerPage(const QString &picture, const QString &line1,
                                       const QString &line2) const
{
    QFile image(picture);
    if (!image.open(QIODevice::ReadOnly)) {
        qCCritical(lcUploadBaseOAuth2) << "Failed open img for html";
        return QString();
    }
    // The template takes the picture as base64 in %1, the two lines in %2 and %3, and the closing
    // note in %4. An unreadable picture gives an empty page, and callers then keep the handler's
    // existing text.
    return m_answerTemplate.arg(QString::fromLatin1(image.readAll().toBase64()), line1, line2,
                                translated("Uploader_OAuth2", "You can close this page"));
}

void BaseOauth2Uploader::startOauth(QOAuth2AuthorizationCodeFlow *flow,
                                    QOAuthHttpServerReplyHandler *handler, bool offline)
{
    // Without a listening server the flow and handler are not stored. The sign-in ends at once
    // with the port in the message.
    if (!handler->isListening()) {
        // Another program (or another sign-in) holds the port the services redirect to.
        qCCritical(lcUploadBaseOAuth2) << "Reply server cannot listen on port" << m_replyPort;
        m_signIn = SignIn::Done;
        emit failed(translated("Errors_Uploader",
                               "The sign-in cannot start: port %1 of this computer is in use.")
                        .arg(m_replyPort));
        return;
    }
    m_flow = flow;
    m_handler = handler;
    m_signIn = SignIn::Waiting;

    connect(flow, &QAbstractOAuth::authorizeWithBrowser, this, [this, offline](const QUrl &url) {
        qCDebug(lcUploadBaseOAuth2) << "Start OAuth2";
        QUrl shown(url);
        // The offline parameters are appended to the already encoded query, so the address opened
        // in the browser is the flow's own plus these two.
        if (offline)
            shown.setQuery(url.query(QUrl::FullyEncoded) +
                               QStringLiteral("&access_type=offline&prompt=consent"),
                           QUrl::TolerantMode);
        // A true result means the browser opened, and the sign-in waits for the redirect.
        if (m_browserHook && m_browserHook(shown))
            return;
        // Nothing will come back to the reply server: waiting would last for ever.
        qCCritical(lcUploadBaseOAuth2) << "The browser could not be opened for the sign-in";
        // The checks come after the log, so a launch that fails after the sign-in has ended is
        // only logged.
        if (m_aborted || m_signIn != SignIn::Waiting)
            return;
        m_signIn = SignIn::Done;
        emit failed(browserFailureText(shown));
    });
    connect(flow, &QAbstractOAuth2::error, this, &BaseOauth2Uploader::handleAuthorizationError);
    connect(handler, &QAbstractOAuthReplyHandler::tokensReceived, this,
            &BaseOauth2Uploader::handleTokens);

    if (!m_answerTemplate.isEmpty()) {
        // The connected page is set in advance and is what the browser shows after a successful
        // redirect.
        const QString page = answerPage(QStringLiteral(":/upload/oauth2_connected.png"),
                                        translated("Uploader_OAuth2", "Service has been connected"),
                                        translated("Uploader_OAuth2", "successfully"));
        if (!page.isEmpty())
            handler->setCallbackText(page);
    }
    flow->setReplyHandler(handler);
    flow->grant();
    // The flow acts on an "error" in the redirect before it compares the state, so any local
    // process could end the sign-in; every redirect passes the state check here first. Granting
    // connects the handler to the flow, so this comes after it (the browser's redirect cannot
    // arrive before the event loop runs again).
    disconnect(handler, &QAbstractOAuthReplyHandler::callbackReceived, flow, nullptr);
    // A YoutubeHandler delivers the redirect through its converted signal; any other handler
    // through the plain one.
    if (auto *decoding = qobject_cast<YoutubeHandler *>(handler))
        connect(decoding, &YoutubeHandler::convertedCallbackReceived, this,
                &BaseOauth2Uploader::handleCallback);
    else
        connect(handler, &QAbstractOAuthReplyHandler::callbackReceived, this,
                &BaseOauth2Uploader::handleCallback);
}

void BaseOauth2Uploader::handleCallback(const QVariantMap &values)
{
    // A redirect that arrives with no flow in progress is dropped.
    if (!m_flow)
        return;
    const QString state = values.value(QStringLiteral("state")).toString();
    // An empty state is rejected too, so a redirect without one never matches.
    if (state.isEmpty() || state != m_flow->state()) {
        qCWarning(lcUploadBaseOAuth2) << "A sign-in redirect with a wrong state is ignored";
        return;
    }
    // After the check the flow carries on as if the handler had delivered the redirect itself.
    emit m_flow->authorizationCallbackReceived(values);
}

QString BaseOauth2Uploader::browserFailureText(const QUrl &url)
{
    // The full encoded address is included, so the user can paste it into a browser and complete
    // the same sign-in.
    return translated("Errors_Uploader",
                      "Your browser could not be opened. To sign in, open this address in a "
                      "browser by hand:\n%1")
        .arg(url.toString(QUrl::FullyEncoded));
}

void BaseOauth2Uploader::handleTokens(const QVariantMap &tokens)
{
    // Tokens that arrive after the sign-in has ended or been aborted are ignored.
    if (m_aborted || m_signIn != SignIn::Waiting)
        return;
    qCDebug(lcUploadBaseOAuth2) << "Token received";
    m_signIn = SignIn::Done;
    if (tokens.contains(QStringLiteral("access_token"))) {
        // A missing refresh token is passed on as an empty string.
        onTokenReceived(tokens.value(QStringLiteral("access_token")).toString(),
                        tokens.value(QStringLiteral("refresh_token")).toString());
        return;
    }
    qCCritical(lcUploadBaseOAuth2) << "Response not contains access token";
    emit failed(authorizationErrorText());
}

void BaseOauth2Uploader::handleAuthorizationError()
{
    // The log comes before the check, so errors after the end are still recorded.
    qCCritical(lcUploadBaseOAuth2) << "Authorization error";
    if (m_aborted || m_signIn != SignIn::Waiting)
        return;
    m_signIn = SignIn::Done;
    // The answer page is switched to the not-connected picture and lines, so the browser shows the
    // failure.
    if (!m_answerTemplate.isEmpty() && m_handler) {
        const QString page = answerPage(QStringLiteral(":/upload/oauth2_not_connected.png"),
                                        translated("Uploader_OAuth2", "Service has not been"),
                                        translated("Uploader_OAuth2", "connected"));
        if (!page.isEmpty())
            m_handler->setCallbackText(page);
    }
    emit failed(authorizationErrorText());
}

void BaseOauth2Uploader::handleTokenExchangeFinished(QNetworkReply *reply)
{
    // Only a POST to the flow's token URL during a waiting sign-in counts. The refresh request is
    // excluded because refreshGoogleToken posts to the same token URL.
    if (m_signIn != SignIn::Waiting || !m_flow || reply == m_refreshReply ||
        reply->operation() != QNetworkAccessManager::PostOperation ||
        reply->url() != m_flow->accessTokenUrl())
        return;
    // The reply handler has had its turn once the event loop comes back: tokens or an error
    // would have ended the sign-in by then.
    QTimer::singleShot(0, this, [this] {
        if (m_aborted || m_signIn != SignIn::Waiting)
            return;
        qCCritical(lcUploadBaseOAuth2) << "Token exchange failed";
        m_signIn = SignIn::Done;
        emit failed(authorizationErrorText());
    });
}

QString BaseOauth2Uploader::loadToken(const QString &key) const
{
    qCDebug(lcUploadBaseOAuth2) << "Load token";
    QSettings *settings = settingsStore();
    if (!settings)
        return QString();
    // Stored under the key prefixed with "to", as hex of the encrypted blob.
    const QByteArray hex = settings->value(QStringLiteral("to") + key, QByteArray()).toByteArray();
    if (hex.isEmpty())
        return QString();
    QByteArray plain;
    // Any decryption failure gives an empty token, which leads to a new sign-in.
    const plat::Result r = plat::SecretStore().unprotect(QByteArray::fromHex(hex), &plain);
    if (plat::failed(r)) {
        qCCritical(lcUploadBaseOAuth2).noquote()
            << QStringLiteral("Failed to decrypt token, error %1")
                   .arg(plat::SecretStore::errorNumber(r));
        return QString();
    }
    return QString::fromUtf8(plain);
}

void BaseOauth2Uploader::saveToken(const QString &key, const QByteArray &value)
{
    qCDebug(lcUploadBaseOAuth2) << "Save token";
    QSettings *settings = settingsStore();
    if (!settings)
        return;
    const QString name = QStringLiteral("to") + key;
    // An empty value clears the entry; sync writes the change at once.
    if (value.isEmpty()) {
        settings->setValue(name, QByteArray());
        settings->sync();
        return;
    }
    QByteArray blob;
    const plat::Result r = plat::SecretStore().protect(value, &blob);
    // When encryption fails, the previous stored value stays as it was.
    if (plat::failed(r)) {
        qCCritical(lcUploadBaseOAuth2).noquote()
            << QStringLiteral("Failed to encrypt token, error %1")
                   .arg(plat::SecretStore::errorNumber(r));
        return;
    }
    settings->setValue(name, blob.toHex());
    settings->sync();
}

void BaseOauth2Uploader::refreshGoogleToken(const QString &refreshToken,
                                            const QLoggingCategory &category,
                                            const char *networkErrorMessage,
                                            const char *emptyTokenMessage)
{
    // Every value percent-encoded: tokens and secrets may hold "+", "/" or "=".
    QUrlQuery form;
    const auto add = [&form](const char *key, const QString &value) {
        form.addQueryItem(QString::fromLatin1(key),
                          QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("client_secret", m_settings.credential(ServiceSettings::GoogleClientSecret));
    add("grant_type", QStringLiteral("refresh_token"));
    add("refresh_token", refreshToken);
    add("client_id", m_settings.credential(ServiceSettings::GoogleClientId));
    QNetworkRequest request(
        m_settings.url(ServiceSettings::GoogleToken, QStringLiteral("/oauth2/v4/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_networkAccess.post(request, form.query(QUrl::FullyEncoded).toUtf8());
    // Only the latest request counts. A reply that is no longer m_refreshReply is ignored when it
    // finishes.
    m_refreshReply = reply;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, &category, networkErrorMessage, emptyTokenMessage] {
                // Each reply is deleted once it finishes, whether or not it is still the current
                // one.
                reply->deleteLater();
                if (m_aborted || reply != m_refreshReply)
                    return;
                const QByteArray body = ServiceNetworkAccess::readAnswer(reply);
                // A network error or an empty answer falls back to a full sign-in.
                if (reply->error() != QNetworkReply::NoError || body.isEmpty()) {
                    qCCritical(category) << networkErrorMessage;
                    m_refreshReply = nullptr;
                    startOauthService();
                    return;
                }
                const QString accessToken = QJsonDocument::fromJson(body)
                                                .object()
                                                .value(QStringLiteral("access_token"))
                                                .toString();
                m_refreshReply = nullptr;
                // An answer without an access token also falls back to a full sign-in.
                if (accessToken.isEmpty()) {
                    qCCritical(category) << emptyTokenMessage;
                    startOauthService();
                    return;
                }
                onAccessTokenRefreshed(accessToken);
            });
}

void BaseOauth2Uploader::abortRefresh()
{
    // Does nothing when no refresh is in progress.
    if (m_refreshReply)
        m_refreshReply->abort();
}

bool BaseOauth2Uploader::checkConfigured(
    std::initializer_list<ServiceSettings::Address> addresses,
    std::initializer_list<ServiceSettings::Credential> credentials)
{
    // When something is missing, failed names every missing key together with the settings group
    // and file.
    if (m_settings.isConfigured(addresses, credentials))
        return true;
    emit failed(
        notConfiguredText(m_settings.missingKeys(addresses, credentials), m_settings.fileName()));
    return false;
}

QString BaseOauth2Uploader::notConfiguredText(const QStringList &keys, const QString &file)
{
    return translated("Errors_Uploader",
                      "This service is not configured. Set %1 in the section [%2] of the "
                      "settings file %3.")
        .arg(keys.join(QStringLiteral(", ")), ServiceSettings::group(),
             QDir::toNativeSeparators(file));
}

bool BaseOauth2Uploader::checkSourceFile(const QString &path)
{
    // The file is opened only to test that it is readable; it closes when this function returns.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return true;
    qCCritical(lcUploadBaseOAuth2) << "Can't open source file for reading" << path;
    emit failed(translated("Errors_Uploader", "The file %1 cannot be read.")
                    .arg(QDir::toNativeSeparators(path)));
    return false;
}

QNetworkReply *BaseOauth2Uploader::postFileWithMetadata(const QUrl &url, const QByteArray &json,
                                                        const QString &accessToken)
{
    // The file belongs to the multipart, which is moved to the reply below, so both are freed with
    // the reply.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::MixedType);
    auto *file = new QFile(m_filePath, multiPart);
    if (!file->open(QIODevice::ReadOnly)) {
        // Deleting the multipart deletes the file too. checkSourceFile then emits failed, and the
        // null result tells the caller that nothing was sent.
        delete multiPart;
        checkSourceFile(m_filePath);
        return nullptr;
    }
    QHttpPart metadata;
    metadata.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    metadata.setBody(json);
    QHttpPart media;
    media.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("video/*"));
    media.setBodyDevice(file);
    // The metadata part goes first and the media part second.
    multiPart->append(metadata);
    multiPart->append(media);

    QNetworkRequest request(url);
    // The token travels only in this header: a URL ends up in proxies' and servers' logs.
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    QNetworkReply *reply = m_networkAccess.post(request, multiPart);
    multiPart->setParent(reply);
    return reply;
}

QString BaseOauth2Uploader::answerErrorText(const QVariantMap &answer)
{
    // An answer without "error" gives the generic text.
    QString text = translated("Errors_Uploader", "Unknown error");
    if (!answer.contains(QStringLiteral("error")))
        return text;
    const QVariant error = answer.value(QStringLiteral("error"));
    // Google sends {"error": {"code": 403, "message": "...", "errors": [...]}}.
    if (error.type() == QVariant::Map)
        return error.toMap().value(QStringLiteral("message")).toString();
    // Any other kind of error value is returned as its string form.
    return error.toString();
}

QString BaseOauth2Uploader::uploadErrorText(QNetworkReply *reply, const QVariantMap &answer)
{
    // The checks run in order: a stalled or oversized answer first, then the service's own error
    // text, then a non-2xx status, then a network error with no status. For example, a 403 whose
    // body has no "error" gives the HTTP status message.
    if (ServiceNetworkAccess::stalled(reply) || ServiceNetworkAccess::answerTooLarge(reply))
        return ServiceNetworkAccess::failureText(reply);
    const QString text = answerErrorText(answer);
    if (answer.contains(QStringLiteral("error")) && !text.isEmpty())
        return text;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299))
        return translated("Errors_Uploader", "The service answered with HTTP status %1.")
            .arg(status);
    if (status == 0 && reply->error() != QNetworkReply::NoError)
        return ServiceNetworkAccess::failureText(reply);
    // Reached with a 2xx status or with no network error: the generic text when the answer has no
    // "error", otherwise the empty message.
    return text;
}
