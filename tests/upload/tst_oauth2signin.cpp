/*
 * Tests the OAuth2 sign-in of BaseOauth2Uploader against a local ServiceFake, using a minimal
 * uploader subclass. With no stored refresh token the subclass opens a browser sign-in; with one
 * it refreshes it. Either way it reports the outcome through finished, failed or canceled. Each
 * test gets a fresh fake and cleared service settings from FakeServicesFixture in init, and
 * cleanup fails the test if the fake recorded any problem. The browser is the fake's hook, so
 * tests inspect signals, the requests and opened URLs the fake saw, the "toyt" setting and the
 * answer page. The last slot reads every log line recorded across the run, so it relies on running
 * after all the others.
 */
#include "shared/logger.h"
#include "upload/baseoauth2uploader.h"
#include "uploadtestsupport.h"

#include <QDir>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <memory>

namespace {

// The smallest Google service: signs in (or refreshes) and reports the tokens it got.
class SignInUploader : public BaseOauth2Uploader
{
public:
    using BaseOauth2Uploader::loadToken;
    using BaseOauth2Uploader::saveToken;

    // Access tokens delivered through onAccessTokenRefreshed, in order; it stays empty whenever
    // the refresh failed and a browser sign-in delivered the tokens instead.
    QStringList refreshed;

    // Returns early when checkConfigured refuses the settings; the tests show failed is then
    // emitted synchronously, before any request or browser. Otherwise the stored token picks the
    // path: empty means browser sign-in, anything else is sent as a refresh. loadToken also reads
    // a damaged stored value as empty, so such a value leads to the browser as well.
    void startUpload(const QString &fileName, const QString &) override
    {
        // Cleared at each start so an abort of an earlier run does not silence this run's answers.
        m_aborted = false;
        m_filePath = fileName;
        if (!checkConfigured(
                {ServiceSettings::GoogleAuthorization, ServiceSettings::GoogleToken},
                {ServiceSettings::GoogleClientId, ServiceSettings::GoogleClientSecret}))
            return;
        // Saved under the settings key "toyt", which is the key the tests read and write directly.
        const QString token = loadToken(QStringLiteral("yt"));
        if (token.isEmpty())
            startOauthService();
        else
            refreshGoogleToken(token, lcUploadYoutube(), "Failed to update access token",
                               "Failed to update access token");
    }
    // canceled is emitted synchronously; abortIgnoresLateAnswers shows that a consent answered
    // after this call yields neither finished nor failed and stores nothing.
    void abort() override
    {
        m_aborted = true;
        abortRefresh();
        emit canceled();
    }
    // The refresh token is saved before finished is emitted, so a slot on finished can already
    // load it. An empty refresh token is saved as an empty value, which later reads back empty;
    // that is how the "no refresh_token" row ends with nothing stored.
    void onTokenReceived(const QString &accessToken, const QString &refreshToken) override
    {
        saveToken(QStringLiteral("yt"), refreshToken.toUtf8());
        emit finished(accessToken, refreshToken);
    }

protected:
    // The second argument of finished is empty because a refresh leaves the stored refresh token
    // as it was.
    void onAccessTokenRefreshed(const QString &accessToken) override
    {
        refreshed << accessToken;
        emit finished(accessToken, QString());
    }
    void startOauthService() override { startGoogleOauth(QStringLiteral("/auth/youtube")); }
};

// The application's settings object, the same one the uploader reads its service configuration and
// stored tokens from.
VorSettings *settings()
{
    return FakeServicesFixture::settings();
}

} // namespace

class tst_Oauth2SignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstUploadSignsInWithPkceAndStoresProtectedToken();
    void secondUploadRefreshesWithoutBrowser();
    void refreshFailureStartsBrowserSignIn_data();
    void refreshFailureStartsBrowserSignIn();
    void signInOutcomes_data();
    void signInOutcomes();
    void forgedStateIsRefused();
    void forgedErrorIsIgnoredAndSignInGoesOn();
    void stateIsLongAndFresh();
    void browserFailureFailsAtOnceWithTheAddress();
    void abortIgnoresLateAnswers_data();
    void abortIgnoresLateAnswers();
    void notConfiguredFailsBeforeAnythingIsSent_data();
    void notConfiguredFailsBeforeAnythingIsSent();
    void busyReplyPortFailsReadably();
    void emptyTokenStoresEmptyValue();
    void damagedStoredTokenReadsEmptyAndLogs_data();
    void damagedStoredTokenReadsEmptyAndLogs();
    void progressIsTruncatedPercentage_data();
    void progressIsTruncatedPercentage();
    // Must stay last: it looks at the messages of every test above.
    void noTokenOrCodeInAnyLog();

private:
    // Every uploader starts with the fake's browser hook so no real browser opens; tests that need
    // to see or fail the browser step replace the hook afterwards.
    std::unique_ptr<SignInUploader> makeUploader();

    FakeServicesFixture m_services;
    // A reference to the fixture's pointer rather than a copy of it, so it follows the fake that
    // setUp creates and tearDown destroys for each test.
    std::unique_ptr<ServiceFake> &m_fake = m_services.fake;
};

void tst_Oauth2SignIn::initTestCase()
{
    // After the test runner's own handler, which it installs when it starts.
    LogRecorder::install();
}

// setUp creates a new fake, removes the services section and every stored token key, then points
// the settings at the fake; a failure stops this test with the fake's error.
void tst_Oauth2SignIn::init()
{
    QString error;
    QVERIFY2(m_services.setUp(&error), qPrintable(error));
}

// tearDown also keeps the fake's secrets before destroying it, which is what the final log check
// compares against.
void tst_Oauth2SignIn::cleanup()
{
    const QString problems = m_services.tearDown();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

std::unique_ptr<SignInUploader> tst_Oauth2SignIn::makeUploader()
{
    auto uploader = std::make_unique<SignInUploader>();
    uploader->setBrowserHook(m_fake->browser());
    return uploader;
}

// init removed "toyt", so this run takes the browser path. It must open exactly one URL and make
// exactly one code exchange at the token endpoint.
void tst_Oauth2SignIn::firstUploadSignsInWithPkceAndStoresProtectedToken()
{
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy played(m_fake.get(), &ServiceFake::consentPlayed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    // finished can arrive before the fake reports that its consent was played, hence the separate
    // wait further down.
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.first().at(0).toString(), m_fake->accessToken);
    QCOMPARE(finished.first().at(1).toString(), m_fake->refreshToken);

    QCOMPARE(m_fake->openedUrls.size(), 1);
    const QUrl opened = m_fake->openedUrls.first();
    // The two parameters must come last, in this order, in the encoded address.
    QVERIFY(opened.toString(QUrl::FullyEncoded)
                .endsWith(QLatin1String("&access_type=offline&prompt=consent")));
    QCOMPARE(QUrlQuery(opened).queryItemValue(QStringLiteral("code_challenge_method")),
             QStringLiteral("S256"));
    QCOMPARE(QUrlQuery(opened).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
             QStringLiteral("http://127.0.0.1:15674/cb"));
    QCOMPARE(m_fake->count(QStringLiteral("/oauth2/v4/token")), 1);

    // Protected, hex, never the token itself.
    const QByteArray stored = settings()->value(QStringLiteral("toyt")).toByteArray();
    QVERIFY(!stored.isEmpty());
    // Neither the raw token nor its plain hex may appear, so the bytes are transformed before
    // being hex-encoded.
    QVERIFY(!stored.contains(m_fake->refreshToken.toUtf8()));
    QVERIFY(!stored.contains(m_fake->refreshToken.toUtf8().toHex()));
    // The round trip returns the same bytes only for lowercase hex of even length: "0a1b" passes,
    // while "0A1B" comes back as "0a1b" and "abc" as "0abc".
    QCOMPARE(QByteArray::fromHex(stored).toHex(), stored);
    // loadToken must undo the protection and give back the exact token the fake issued.
    QCOMPARE(uploader->loadToken(QStringLiteral("yt")), m_fake->refreshToken);

    // The spy may already hold the signal from while finished was awaited; waiting unconditionally
    // could then time out.
    if (played.isEmpty())
        QVERIFY(played.wait(TestWaits::kCeilingMs));
    QVERIFY(m_fake->lastAnswerPage.contains("Service has been connected"));
    QVERIFY(m_fake->lastAnswerPage.contains("successfully"));
    // The page carries its image inline as a data URI.
    QVERIFY(m_fake->lastAnswerPage.contains("data:image/png;base64,iVBOR"));
}

// A stored refresh token means no browser at all. There must be a single form-encoded POST whose
// decoded refresh_token and client_secret equal the fake's values.
void tst_Oauth2SignIn::secondUploadRefreshesWithoutBrowser()
{
    auto uploader = makeUploader();
    uploader->saveToken(QStringLiteral("yt"), m_fake->refreshToken.toUtf8());
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    // Holding exactly the fake's refreshed access token also shows the answer went through
    // onAccessTokenRefreshed rather than onTokenReceived.
    QCOMPARE(uploader->refreshed, QStringList{m_fake->refreshedAccessToken});
    QVERIFY(m_fake->openedUrls.isEmpty());
    const QList<HttpRequest> refreshes = m_fake->requestsTo(QStringLiteral("/oauth2/v4/token"));
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.first().header("content-type"),
             QByteArray("application/x-www-form-urlencoded"));
    // Characters that mean something in a form body arrive intact.
    QCOMPARE(refreshes.first().form().value(QStringLiteral("refresh_token")), m_fake->refreshToken);
    QCOMPARE(refreshes.first().form().value(QStringLiteral("client_secret")),
             m_fake->googleClientSecret);
    // The refresh leaves the stored token as it was.
    QCOMPARE(uploader->loadToken(QStringLiteral("yt")), m_fake->refreshToken);
}

// Each row is one way a refresh can fail: an HTTP error status, a dropped connection, an empty or
// non-JSON body, or a missing or empty access_token.
void tst_Oauth2SignIn::refreshFailureStartsBrowserSignIn_data()
{
    QTest::addColumn<HttpResponse>("answer");
    QTest::newRow("error answer") << HttpResponse::json(R"({"error":"invalid_grant"})", 400);
    QTest::newRow("401") << HttpResponse::json(R"({"error":"unauthorized"})", 401);
    QTest::newRow("503") << HttpResponse::text("busy", "text/plain", 503);
    QTest::newRow("dropped connection") << HttpResponse::drop();
    QTest::newRow("empty body") << HttpResponse::json("");
    QTest::newRow("not JSON") << HttpResponse::text("<html>", "text/html");
    QTest::newRow("no access_token") << HttpResponse::json(R"({"expires_in":5})");
    QTest::newRow("empty access_token") << HttpResponse::json(R"({"access_token":""})");
}

// The isRefresh filter limits the scripted answers to refresh requests. The code exchange of the
// browser sign-in that follows therefore still gets the fake's normal tokens, which finished must
// carry.
void tst_Oauth2SignIn::refreshFailureStartsBrowserSignIn()
{
    QFETCH(HttpResponse, answer);
    auto uploader = makeUploader();
    uploader->saveToken(QStringLiteral("yt"), QByteArrayLiteral("stale-refresh"));
    // The network layer resends a request whose connection dropped a few times.
    for (int i = 0; i < 5; ++i)
        m_fake->script(QStringLiteral("/oauth2/v4/token"), answer, &ServiceFake::isRefresh);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(m_fake->openedUrls.size(), 1);
    QVERIFY(uploader->refreshed.isEmpty());
    QCOMPARE(finished.first().at(0).toString(), m_fake->accessToken);
    // The fake flags the stale token as a problem; dropping that expected entry keeps cleanup from
    // failing the test, and removeAll does nothing for rows where it was never recorded.
    m_fake->problems.removeAll(QStringLiteral("POST /oauth2/v4/token: unknown refresh token"));
}

// Columns: an error for the fake's consent to answer with, whether the code exchange gets the
// given answer, the expected failed message (empty for success), whether a refresh token comes
// back, and text the answer page must hold. The page is checked apart from the outcome: the "no
// access_token" row expects failed with "Authorization error" and nothing stored, yet still
// "Service has been connected" on the page.
void tst_Oauth2SignIn::signInOutcomes_data()
{
    QTest::addColumn<QString>("consentError");
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<HttpResponse>("tokenAnswer");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("refreshTokenGiven");
    QTest::addColumn<QByteArray>("page");

    const QString authError = QStringLiteral("Authorization error");
    QTest::newRow("tokens") << QString() << false << HttpResponse() << QString() << true
                            << QByteArray("Service has been connected");
    QTest::newRow("no refresh_token")
        << QString() << true << HttpResponse::json(R"({"access_token":"ya29.only"})") << QString()
        << false << QByteArray("Service has been connected");
    QTest::newRow("no access_token")
        << QString() << true << HttpResponse::json(R"({"refresh_token":"1//rt-x"})") << authError
        << false << QByteArray("Service has been connected");
    QTest::newRow("error answer") << QString() << true
                                  << HttpResponse::json(R"({"error":"invalid_grant"})", 400)
                                  << authError << false << QByteArray("Service has been connected");
    QTest::newRow("server error") << QString() << true
                                  << HttpResponse::text("oops", "text/plain", 500) << authError
                                  << false << QByteArray("Service has been connected");
    QTest::newRow("dropped exchange") << QString() << true << HttpResponse::drop() << authError
                                      << false << QByteArray("Service has been connected");
    QTest::newRow("consent refused") << QStringLiteral("access_denied") << false << HttpResponse()
                                     << authError << false << QByteArray("Service has not been");
}

void tst_Oauth2SignIn::signInOutcomes()
{
    QFETCH(QString, consentError);
    QFETCH(bool, scripted);
    QFETCH(HttpResponse, tokenAnswer);
    QFETCH(QString, failure);
    QFETCH(bool, refreshTokenGiven);
    QFETCH(QByteArray, page);

    m_fake->consentError = consentError;
    for (int i = 0; scripted && i < 5; ++i)
        m_fake->script(QStringLiteral("/oauth2/v4/token"), tokenAnswer);
    auto uploader = makeUploader();
    // An empty stored value reads back empty, so startUpload takes the browser path.
    uploader->saveToken(QStringLiteral("yt"), QByteArray());
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy played(m_fake.get(), &ServiceFake::consentPlayed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    // Either signal can end the run, so the count is polled instead of waiting on one spy.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() > 0, TestWaits::kCeilingMs);
    if (failure.isEmpty()) {
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 1);
        // The second argument of finished is the refresh token; it is empty exactly when the row's
        // answer gave none.
        QCOMPARE(finished.first().at(1).toString().isEmpty(), !refreshTokenGiven);
        // An answer without a refresh token leaves none stored.
        QCOMPARE(uploader->loadToken(QStringLiteral("yt")).isEmpty(), !refreshTokenGiven);
    } else {
        QCOMPARE(finished.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), failure);
        QVERIFY(uploader->loadToken(QStringLiteral("yt")).isEmpty());
    }
    if (played.isEmpty())
        QVERIFY(played.wait(TestWaits::kCeilingMs));
    QVERIFY2(m_fake->lastAnswerPage.contains(page), m_fake->lastAnswerPage.constData());
    // Exactly one outcome, also once the late signals have had their turn.
    QTest::qWait(50);
    QCOMPARE(finished.count() + failed.count(), 1);
}

// The fake returns the redirect with an altered state. After a 100 ms grace period there must be
// no code exchange and no finished.
void tst_Oauth2SignIn::forgedStateIsRefused()
{
    m_fake->tamperState = true;
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy played(m_fake.get(), &ServiceFake::consentPlayed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    QVERIFY(played.wait(TestWaits::kCeilingMs));
    QTest::qWait(100);
    QCOMPARE(m_fake->count(QStringLiteral("/oauth2/v4/token")), 0);
    QCOMPARE(finished.count(), 0);
}

// The first redirect the fake plays carries access_denied under a wrong state; failed must stay at
// zero and the sign-in must keep listening.
void tst_Oauth2SignIn::forgedErrorIsIgnoredAndSignInGoesOn()
{
    // Any local process can call the reply server: one that sends an error without the
    // sign-in's state must not end it.
    m_fake->consentError = QStringLiteral("access_denied");
    m_fake->tamperState = true;
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy played(m_fake.get(), &ServiceFake::consentPlayed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    QVERIFY2(played.wait(60000), "the forged redirect never reached the reply server");
    QCOMPARE(failed.count(), 0);
    QCOMPARE(m_fake->openedUrls.size(), 1);
    // The user's own consent, with the right state, still completes the sign-in.
    m_fake->consentError.clear();
    m_fake->tamperState = false;
    // Replaying the same opened URL with its genuine state must then finish with the fake's access
    // token after exactly one code exchange.
    m_fake->playConsent(m_fake->openedUrls.first());
    QTRY_VERIFY2_WITH_TIMEOUT(finished.count() + failed.count() > 0,
                              "the genuine consent never completed the sign-in", 60000);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.first().at(0).toString(), m_fake->accessToken);
    QCOMPARE(m_fake->count(QStringLiteral("/oauth2/v4/token")), 1);
}

// Two separate sign-ins each record their opened URL; the hook returns true to report the browser
// as opened, and the URL is shown synchronously within startUpload.
void tst_Oauth2SignIn::stateIsLongAndFresh()
{
    QStringList states;
    for (int i = 0; i < 2; ++i) {
        auto uploader = makeUploader();
        QList<QUrl> shown;
        uploader->setBrowserHook([&shown](const QUrl &url) {
            shown << url;
            return true;
        });
        uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
        QCOMPARE(shown.size(), 1);
        states << QUrlQuery(shown.first()).queryItemValue(QStringLiteral("state"));
    }
    // 24 bytes of the system's random source, base64url.
    for (const QString &state : qAsConst(states))
        QVERIFY2(state.size() >= 32, qPrintable(state));
    // Two sign-ins must not share a state.
    QVERIFY(states.first() != states.last());
}

// With the hook reporting that no browser opened, failed is emitted synchronously with exactly two
// lines. The second line, the authorization address, must parse in strict mode, have the fake's
// authorization path and client id, and end like a normally opened address, so a user can paste it
// by hand.
void tst_Oauth2SignIn::browserFailureFailsAtOnceWithTheAddress()
{
    auto uploader = makeUploader();
    uploader->setBrowserHook([](const QUrl &) { return false; });
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    QCOMPARE(failed.count(), 1);
    const QStringList lines = failed.first().first().toString().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(),
             QStringLiteral("Your browser could not be opened. To sign in, open this address in a "
                            "browser by hand:"));
    const QUrl address(lines.last(), QUrl::StrictMode);
    QVERIFY2(address.isValid(), qPrintable(lines.last()));
    QCOMPARE(address.path(), QStringLiteral("/o/oauth2/v2/auth"));
    QCOMPARE(QUrlQuery(address).queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded),
             m_fake->googleClientId);
    QVERIFY(lines.last().endsWith(QLatin1String("&access_type=offline&prompt=consent")));
}

void tst_Oauth2SignIn::abortIgnoresLateAnswers_data()
{
    QTest::addColumn<QString>("consentError");
    QTest::newRow("late tokens") << QString();
    QTest::newRow("late authorisation error") << QStringLiteral("access_denied");
}

// The cancel comes after the URL was shown and before the fake answers it, for both a tokens
// answer and an error answer. canceled fires once, and then neither finished nor failed fires and
// no token is stored.
void tst_Oauth2SignIn::abortIgnoresLateAnswers()
{
    QFETCH(QString, consentError);
    auto uploader = makeUploader();
    // The browser shows the page, the user answers only after the cancel.
    QList<QUrl> shown;
    uploader->setBrowserHook([&shown](const QUrl &url) {
        shown << url;
        return true;
    });
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy canceled(uploader.get(), &BaseUploader::canceled);
    QSignalSpy played(m_fake.get(), &ServiceFake::consentPlayed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    QCOMPARE(shown.size(), 1);
    uploader->abort();
    QCOMPARE(canceled.count(), 1);
    m_fake->consentError = consentError;
    m_fake->playConsent(shown.first());
    QVERIFY(played.wait(TestWaits::kCeilingMs));
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(uploader->loadToken(QStringLiteral("yt")).isEmpty());
    // The page stays the one prepared before the cancel.
    QVERIFY(m_fake->lastAnswerPage.contains("Service has been connected"));
}

// An empty value means the listed keys are removed; otherwise each key is set to the value. The
// address rows show that an http token address and an authorization address with a path are
// refused just like missing credentials.
void tst_Oauth2SignIn::notConfiguredFailsBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("value");
    QTest::newRow("no client id") << QStringList{"googleClientId"} << "";
    QTest::newRow("no client secret") << QStringList{"googleClientSecret"} << "";
    QTest::newRow("neither") << QStringList{"googleClientId", "googleClientSecret"} << "";
    QTest::newRow("plain http token address")
        << QStringList{"googleTokenAddress"} << "http://127.0.0.1:9";
    QTest::newRow("address with a path")
        << QStringList{"googleAuthorizationAddress"} << "https://127.0.0.1:9/x";
}

// A token is stored so that, without the configuration check, a refresh request would go out. The
// message names the keys joined by ", " and the native path of the settings file; for the
// "neither" row it reads "Set googleClientId, googleClientSecret in the section [services] …".
// After a 50 ms wait the fake must have seen no request and no URL.
void tst_Oauth2SignIn::notConfiguredFailsBeforeAnythingIsSent()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, value);
    for (const QString &key : qAsConst(keys)) {
        if (value.isEmpty())
            settings()->remove(QStringLiteral("services/") + key);
        else
            settings()->setValue(QStringLiteral("services/") + key, value);
    }
    auto uploader = makeUploader();
    uploader->saveToken(QStringLiteral("yt"), QByteArrayLiteral("stored"));
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    QCOMPARE(failed.count(), 1);
    // What to set, and where.
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("This service is not configured. Set %1 in the section [services] of "
                            "the settings file %2.")
                 .arg(keys.join(QStringLiteral(", ")),
                      QDir::toNativeSeparators(settings()->fileName())));
    QTest::qWait(50);
    QVERIFY(m_fake->server().requests.isEmpty());
    QVERIFY(m_fake->openedUrls.isEmpty());
}

// The listen must succeed, or the reply port would not really be taken. The sign-in then fails
// synchronously with a message naming the port, and no URL is opened.
void tst_Oauth2SignIn::busyReplyPortFailsReadably()
{
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, 15674));
    auto uploader = makeUploader();
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(QStringLiteral("/tmp/x.mp4"), QString());
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.first().first().toString().contains(QLatin1String("15674")));
    QVERIFY(m_fake->openedUrls.isEmpty());
}

// Saving an empty token keeps the key with an empty value instead of removing it, and that value
// reads back as an empty string.
void tst_Oauth2SignIn::emptyTokenStoresEmptyValue()
{
    auto uploader = makeUploader();
    uploader->saveToken(QStringLiteral("yt"), QByteArrayLiteral("something"));
    QVERIFY(!settings()->value(QStringLiteral("toyt")).toByteArray().isEmpty());
    uploader->saveToken(QStringLiteral("yt"), QByteArray());
    QVERIFY(settings()->contains(QStringLiteral("toyt")));
    QVERIFY(settings()->value(QStringLiteral("toyt")).toByteArray().isEmpty());
    QCOMPARE(uploader->loadToken(QStringLiteral("yt")), QString());
}

// Well-formed hex that is not protected data, and plain text: both must read as empty.
void tst_Oauth2SignIn::damagedStoredTokenReadsEmptyAndLogs_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("hex of a foreign blob") << QByteArray("00112233445566778899aabbccddeeff0011");
    QTest::newRow("plain text") << QByteArray("1//plain-refresh-token");
}

// Only lines recorded after the count taken before loadToken are searched, so messages from
// earlier tests cannot satisfy the check.
void tst_Oauth2SignIn::damagedStoredTokenReadsEmptyAndLogs()
{
    QFETCH(QByteArray, stored);
    auto uploader = makeUploader();
    settings()->setValue(QStringLiteral("toyt"), stored);
    const int before = LogRecorder::lines().size();
    QCOMPARE(uploader->loadToken(QStringLiteral("yt")), QString());
    const QStringList lines = LogRecorder::lines().mid(before);
    bool logged = false;
    for (const QString &line : lines)
        logged = logged || line.contains(QLatin1String("Failed to decrypt token, error "));
    QVERIFY2(logged, qPrintable(lines.join(QLatin1Char('\n'))));
}

// The percentage is truncated: 1 of 3 gives 33 and 2 of 3 gives 66. 3 << 30 = 3221225472 of 4 <<
// 30 = 4294967296 gives 75, with both values above the int range. A total of 0 gives -1 instead of
// a division.
void tst_Oauth2SignIn::progressIsTruncatedPercentage_data()
{
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << 33;
    QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 66;
    QTest::newRow("all") << qint64(3) << qint64(3) << 100;
    QTest::newRow("beyond 2 GiB") << (qint64(3) << 30) << (qint64(4) << 30) << 75;
    QTest::newRow("no total") << qint64(0) << qint64(0) << -1;
}

void tst_Oauth2SignIn::progressIsTruncatedPercentage()
{
    QFETCH(qint64, sent);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QCOMPARE(BaseOauth2Uploader::percentOf(sent, total), percent);
}

// Requiring collected secrets and recorded lines keeps the check from passing on empty data. Any
// line that contains a secret is printed as the failure message.
void tst_Oauth2SignIn::noTokenOrCodeInAnyLog()
{
    QVERIFY(!m_services.secrets.isEmpty());
    QVERIFY(!LogRecorder::lines().isEmpty());
    const QString line = m_services.lineWithSecret();
    QVERIFY2(line.isEmpty(), qPrintable(line));
}

// exec sets up a temporary home and settings file and switches on the upload categories' debug
// messages before running this test object.
int main(int argc, char **argv)
{
    return UploadTestApp::exec<tst_Oauth2SignIn>(argc, argv);
}

#include "tst_oauth2signin.moc"
