/*
 * Drives the YouTube and Google Drive uploaders against a local fake of both services and checks
 * how each upload ends. The cases cover service answers, stored or refused tokens, dropped or
 * stalled connections, cancelling and unreadable files. Each test builds a fresh uploader through
 * makeUploader, which gives it the fake's browser hook so sign-in never opens a real browser.
 * storeRefreshToken first runs one full sign-in when a test needs a saved refresh token. init sets
 * the fixture up for each test, and cleanup restores the stall timeout and fails the test if the
 * fake recorded problems. Log lines captured since initTestCase are scanned at the end by
 * noTokenOrCodeInAnyLog, which relies on running after every other test.
 */
#include "upload/googledriveuploader.h"
#include "upload/uploaderfactory.h"
#include "upload/youtubehandler.h"
#include "upload/youtubeuploader.h"
#include "uploadtestsupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Data-column values naming the service; the helpers below compare only against kYoutube, so any
// other string is treated as Drive.
const QString kYoutube = QStringLiteral("youtube");
const QString kDrive = QStringLiteral("drive");

// Upload paths on the fake server, index 0 for YouTube and 1 for Drive; these are the paths
// scripted and counted, without the query string the real request target carries.
const QString kUploadPath[] = {QStringLiteral("/upload/youtube/v3/videos"),
                               QStringLiteral("/upload/drive/v2/files")};

// Any name not equal to kYoutube falls through to the Drive path.
QString uploadPath(const QString &service)
{
    return service == kYoutube ? kUploadPath[0] : kUploadPath[1];
}

// Settings key under which the uploader for the service keeps its refresh token; the clearing test
// reads it through the fixture's settings.
QString tokenKey(const QString &service)
{
    return service == kYoutube ? QStringLiteral("toyt") : QStringLiteral("togd");
}

} // namespace

class tst_GoogleUploads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answersEndTheUpload_data();
    void answersEndTheUpload();
    void metadataAndFileAreSent_data();
    void metadataAndFileAreSent();
    void storedTokenIsRefreshedOrSignInStarts_data();
    void storedTokenIsRefreshedOrSignInStarts();
    void signInWithoutRefreshTokenClearsStoredToken_data();
    void signInWithoutRefreshTokenClearsStoredToken();
    void codeIsDecodedBeforeTheFlow_data();
    void codeIsDecodedBeforeTheFlow();
    void droppedConnectionFailsWithItsReason_data();
    void droppedConnectionFailsWithItsReason();
    void cancelDuringTransferGivesCanceledOnly_data();
    void cancelDuringTransferGivesCanceledOnly();
    void unreadableFileFailsBeforeAnythingIsSent_data();
    void unreadableFileFailsBeforeAnythingIsSent();
    void factoryMakesTheNamedUploader_data();
    void factoryMakesTheNamedUploader();
    // Must stay last: it looks at the messages of every test above.
    void noTokenOrCodeInAnyLog();

private:
    // Builds the uploader for the named service, with anything but kYoutube giving a Drive
    // uploader, already hooked to the fake browser.
    std::unique_ptr<BaseOauth2Uploader> makeUploader(const QString &service);
    // Stores a refresh token the fake accepts, so that no browser is needed.
    void storeRefreshToken(const QString &service, const QString &token);
    // Fills the file with size bytes from a fixed-seed generator, so the same size always gives
    // the same content.
    void writeFile(const QString &path, int size);

    // Holds the shared video and the per-test files; QTemporaryDir removes the directory when the
    // test object is destroyed.
    QTemporaryDir m_files;
    QString m_video;
    // Exact bytes written to m_video, compared byte for byte with the file part the fake receives.
    QByteArray m_videoBytes;
    // Owns the fake services, their settings and the secrets later searched for in the logs; set
    // up in init and torn down in cleanup.
    FakeServicesFixture m_services;
    // Reference into the fixture, so it always reaches whatever fake the latest setUp put in
    // place.
    std::unique_ptr<ServiceFake> &m_fake = m_services.fake;
};

void tst_GoogleUploads::initTestCase()
{
    // Installed before any uploader exists, so messages from every test are captured for the final
    // log check.
    LogRecorder::install();
    QVERIFY(m_files.isValid());
    m_video = m_files.filePath(QStringLiteral("holiday trip.mp4"));
    // 300 KiB, i.e. 307200 bytes, which puts the 64 KiB drop point of the dropped-connection test
    // well inside the file.
    writeFile(m_video, 300 * 1024);
}

void tst_GoogleUploads::writeFile(const QString &path, int size)
{
    // Uninitialized skips zero-filling, since every byte is overwritten below.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &b : bytes)
        b = char(generator.generate());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(size));
    // Only the shared video's bytes are kept; other files such as gone.mp4 are written without
    // being recorded.
    if (path == m_video)
        m_videoBytes = bytes;
}

void tst_GoogleUploads::init()
{
    QString error;
    // A fresh fake for each test; if setup fails, the fixture's reason is reported instead of a
    // bare failure.
    QVERIFY2(m_services.setUp(&error), qPrintable(error));
}

void tst_GoogleUploads::cleanup()
{
    // answersEndTheUpload lowers the stall timeout for its stalled row, so it is put back to 60000
    // ms before the next test runs.
    ServiceNetworkAccess::setStallTimeoutMs(60000);
    // tearDown returns a description of anything the fake flagged, and any text at all fails the
    // test.
    const QString problems = m_services.tearDown();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

std::unique_ptr<BaseOauth2Uploader> tst_GoogleUploads::makeUploader(const QString &service)
{
    std::unique_ptr<BaseOauth2Uploader> uploader;
    if (service == kYoutube)
        uploader = std::make_unique<YoutubeUploader>();
    else
        uploader = std::make_unique<GoogleDriveUploader>();
    // The hook sends the sign-in URL to the fake instead of a browser; the fake records it in
    // openedUrls, which tests count to tell a fresh sign-in from a refresh.
    uploader->setBrowserHook(m_fake->browser());
    return uploader;
}

void tst_GoogleUploads::storeRefreshToken(const QString &service, const QString &token)
{
    // A sign-in stores the token the way the uploader does; then the browser is forgotten.
    m_fake->refreshToken = token;
    // Registering the token as known lets later refresh requests that carry it succeed.
    m_fake->knownRefreshTokens << token;
    auto uploader = makeUploader(service);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    // With nothing stored yet, this upload goes through one sign-in, which saves the refresh token
    // into settings.
    uploader->startUpload(m_video, QString());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(m_fake->openedUrls.size(), 1);
    // The preliminary upload's records are cleared so the test counts only its own browser opens
    // and requests.
    m_fake->openedUrls.clear();
    m_fake->server().requests.clear();
}

void tst_GoogleUploads::answersEndTheUpload_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<HttpResponse>("answer");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("stallTimeoutMs"); // 0: the program's own

    // Placeholder replaced in the test by the fake server's base URL, which is only known once the
    // server runs.
    const QString site = QStringLiteral("SITE");
    // Larger than any answer a service sends; it would otherwise be held whole in memory.
    HttpResponse huge =
        HttpResponse::json(R"({"id":"big","pad":")" + QByteArray(5 * 1024 * 1024, 'x') + R"("})");
    // Each failure row runs for both services; the success rows differ per service and follow the
    // loop.
    for (const QString &service : {kYoutube, kDrive}) {
        const QByteArray s = service.toLatin1() + ": ";
        QTest::newRow(s + "error text")
            << service << HttpResponse::json(R"({"error":"quota"})", 403) << QString() << QString()
            << "Error uploading video:quota" << 0;
        // The service's own explanation reaches the user.
        QTest::newRow(s + "error object")
            << service
            << HttpResponse::json(
                   R"({"error":{"code":403,"errors":[{"reason":"quotaExceeded"}],)"
                   R"("message":"The request cannot be completed: quota exceeded."}})",
                   403)
            << QString() << QString()
            << "Error uploading video:The request cannot be completed: quota exceeded." << 0;
        // With an error object but no message, the expected text falls back to the HTTP status,
        // here 500.
        QTest::newRow(s + "error object without a message")
            << service << HttpResponse::json(R"({"error":{"code":500}})", 500) << QString()
            << QString() << "Error uploading video:The service answered with HTTP status 500." << 0;
        // An empty body with the default status must still fail, with "Unknown error", rather than
        // count as success.
        QTest::newRow(s + "empty answer")
            << service << HttpResponse::json("") << QString() << QString()
            << "Error uploading video:Unknown error" << 0;
        // A body that is not JSON is reported by its status, 502, not by its content.
        QTest::newRow(s + "not JSON")
            << service << HttpResponse::text("<html>busy</html>", "text/html", 502) << QString()
            << QString() << "Error uploading video:The service answered with HTTP status 502." << 0;
        // Not followed: it would carry the token to another host.
        QTest::newRow(s + "redirect")
            << service << HttpResponse::redirect(QUrl(QStringLiteral("https://127.0.0.1:9/x")))
            << QString() << QString()
            << "Error uploading video:The service answered with HTTP status 302." << 0;
        QTest::newRow(s + "huge answer")
            << service << huge << QString() << QString()
            << "Error uploading video:The service's answer is larger than 4 MB." << 0;
        // The fake never answers; with the timeout lowered to 10000 ms the row ends in about ten
        // seconds, and the message names 10 seconds.
        QTest::newRow(s + "stalled answer")
            << service << HttpResponse::stall() << QString() << QString()
            << "Error uploading video:The connection to the service stopped: nothing was sent or "
               "received for 10 seconds."
            << 10000;
    }
    // YouTube's link is built from the id: "abc" gives SITE/watch?v=abc, with SITE becoming the
    // fake's base URL.
    QTest::newRow("youtube: id") << kYoutube << HttpResponse::json(R"({"id":"abc"})") << "abc"
                                 << site + "/watch?v=abc" << QString() << 0;
    // Drive's link is its alternateLink, taken as it stands.
    QTest::newRow("drive: id and link")
        << kDrive << HttpResponse::json(R"({"id":"abc","alternateLink":"https://d.example/abc"})")
        << "abc"
        << "https://d.example/abc" << QString() << 0;
    // Without alternateLink, Drive still reports the id and gives an empty link.
    QTest::newRow("drive: id only")
        << kDrive << HttpResponse::json(R"({"id":"abc"})") << "abc" << QString() << QString() << 0;
}

void tst_GoogleUploads::answersEndTheUpload()
{
    QFETCH(QString, service);
    QFETCH(HttpResponse, answer);
    QFETCH(QString, id);
    QFETCH(QString, link);
    QFETCH(QString, error);
    QFETCH(int, stallTimeoutMs);
    // Expected links are written against the placeholder, because the server's address is chosen
    // at run time.
    link.replace(QStringLiteral("SITE"), m_fake->server().baseUrl().toString());

    // With a stored token the uploader refreshes instead of signing in, which the empty openedUrls
    // check below confirms.
    storeRefreshToken(service, QStringLiteral("1//stored+refresh"));
    // The scripted answer replaces the fake's default reply for the upload path.
    m_fake->script(uploadPath(service), answer);
    if (stallTimeoutMs > 0)
        ServiceNetworkAccess::setStallTimeoutMs(stallTimeoutMs);
    auto uploader = makeUploader(service);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy started(uploader.get(), &BaseUploader::started);
    QSignalSpy progress(uploader.get(), &BaseUploader::progress);
    uploader->startUpload(m_video, QStringLiteral("A title"));
    // Up to 60 s, which leaves room for the stalled row's ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() > 0, 60000);
    // A short pause so that a late second signal would still show in the counts below.
    QTest::qWait(20);
    QCOMPARE(started.count(), 1);
    QVERIFY(m_fake->openedUrls.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toString(), id);
        QCOMPARE(finished.first().at(1).toString(), link);
    } else {
        QCOMPARE(finished.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), error);
    }
    // In every row, failures included, the last progress value reported must be 100.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().first().toInt(), 100);
}

void tst_GoogleUploads::metadataAndFileAreSent_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sentTitle");
    // With no title YouTube sends the file name; Drive sends the file name even when a title is
    // given.
    QTest::newRow("youtube: empty title") << kYoutube << QString() << "holiday trip.mp4";
    QTest::newRow("youtube: title") << kYoutube << "Summer 2026"
                                    << "Summer 2026";
    QTest::newRow("drive: title ignored") << kDrive << "Summer 2026"
                                          << "holiday trip.mp4";
    QTest::newRow("drive: empty title") << kDrive << QString() << "holiday trip.mp4";
}

void tst_GoogleUploads::metadataAndFileAreSent()
{
    QFETCH(QString, service);
    QFETCH(QString, title);
    QFETCH(QString, sentTitle);
    // No token is stored here, so the uploader signs in through the fake browser and uploads with
    // the fake's accessToken.
    auto uploader = makeUploader(service);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    uploader->startUpload(m_video, title);
    QVERIFY(finished.wait(TestWaits::kCeilingMs));

    // Exactly one request: the metadata and the whole file travel together in a single multipart
    // body.
    const QList<HttpRequest> uploads = m_fake->requestsTo(uploadPath(service));
    QCOMPARE(uploads.size(), 1);
    const HttpRequest &request = uploads.first();
    // The token travels in the header only.
    QCOMPARE(request.header("authorization"), "Bearer " + m_fake->accessToken.toUtf8());
    QCOMPARE(request.target, service == kYoutube
                                 ? QByteArray("/upload/youtube/v3/videos?part=snippet")
                                 : QByteArray("/upload/drive/v2/files?uploadType=multipart"));
    // Two parts, JSON metadata first and the file second.
    QCOMPARE(m_fake->lastParts.size(), 2);
    QCOMPARE(m_fake->lastParts.at(0).headers.value("content-type"), QByteArray("application/json"));
    QJsonObject metadata = QJsonDocument::fromJson(m_fake->lastParts.at(0).body).object();
    // YouTube wraps the metadata in a snippet object; Drive sends title and description at the top
    // level.
    if (service == kYoutube) {
        QCOMPARE(metadata.keys(), QStringList{QStringLiteral("snippet")});
        metadata = metadata.value(QStringLiteral("snippet")).toObject();
    }
    // QJsonObject::keys returns keys sorted, hence description before title; no extra key is
    // allowed.
    QCOMPARE(metadata.keys(),
             (QStringList{QStringLiteral("description"), QStringLiteral("title")}));
    QCOMPARE(metadata.value(QStringLiteral("title")).toString(), sentTitle);
    QCOMPARE(metadata.value(QStringLiteral("description")).toString(),
             QStringLiteral("Vornaxa Video Editor"));
    QCOMPARE(m_fake->lastParts.at(1).headers.value("content-type"), QByteArray("video/*"));
    QVERIFY(m_fake->lastParts.at(1).body == m_videoBytes);
}

void tst_GoogleUploads::storedTokenIsRefreshedOrSignInStarts_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<HttpResponse>("refreshAnswer");
    QTest::addColumn<bool>("browser");
    for (const QString &service : {kYoutube, kDrive}) {
        const QByteArray s = service.toLatin1() + ": ";
        // Unscripted, the fake's default refresh succeeds, so no browser opens and the upload
        // carries refreshedAccessToken.
        QTest::newRow(s + "refresh succeeds") << service << false << HttpResponse() << false;
        // The other rows break the refresh in different ways; each must fall back to a browser
        // sign-in and still finish without a failure.
        QTest::newRow(s + "no access_token")
            << service << true << HttpResponse::json(R"({"token_type":"bearer"})") << true;
        QTest::newRow(s + "network error") << service << true << HttpResponse::drop() << true;
        QTest::newRow(s + "refused")
            << service << true << HttpResponse::json(R"({"error":"invalid_grant"})", 400) << true;
    }
}

void tst_GoogleUploads::storedTokenIsRefreshedOrSignInStarts()
{
    QFETCH(QString, service);
    QFETCH(bool, scripted);
    QFETCH(HttpResponse, refreshAnswer);
    QFETCH(bool, browser);
    storeRefreshToken(service, QStringLiteral("1//stored/refresh"));
    // The network layer resends a request whose connection dropped a few times.
    for (int i = 0; scripted && i < 5; ++i)
        m_fake->script(QStringLiteral("/oauth2/v4/token"), refreshAnswer, &ServiceFake::isRefresh);
    auto uploader = makeUploader(service);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(m_video, QString());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(m_fake->openedUrls.size(), browser ? 1 : 0);
    const QList<HttpRequest> uploads = m_fake->requestsTo(uploadPath(service));
    QCOMPARE(uploads.size(), 1);
    // The token in the upload header shows which route obtained it: sign-in gives accessToken,
    // refresh gives refreshedAccessToken.
    QCOMPARE(uploads.first().header("authorization"),
             "Bearer " + (browser ? m_fake->accessToken : m_fake->refreshedAccessToken).toUtf8());
}

void tst_GoogleUploads::signInWithoutRefreshTokenClearsStoredToken_data()
{
    QTest::addColumn<QString>("service");
    QTest::newRow("youtube") << kYoutube;
    QTest::newRow("drive") << kDrive;
}

void tst_GoogleUploads::signInWithoutRefreshTokenClearsStoredToken()
{
    QFETCH(QString, service);
    storeRefreshToken(service, QStringLiteral("1//old"));
    // The first sign-in saved a non-empty value under the service's key.
    QVERIFY(!FakeServicesFixture::settings()->value(tokenKey(service)).toByteArray().isEmpty());
    m_fake->knownRefreshTokens.clear(); // the stored token is refused
    m_fake->refreshToken.clear();       // and the sign-in gives none
    {
        auto uploader = makeUploader(service);
        QSignalSpy finished(uploader.get(), &BaseUploader::finished);
        uploader->startUpload(m_video, QString());
        QVERIFY(finished.wait(TestWaits::kCeilingMs));
    }
    // The stored token was refused, so exactly one browser sign-in ran.
    QCOMPARE(m_fake->openedUrls.size(), 1);
    // A sign-in that yields no refresh token must leave the key empty rather than keep the refused
    // one.
    QVERIFY(FakeServicesFixture::settings()->value(tokenKey(service)).toByteArray().isEmpty());
    // So the next upload signs in again, without a refresh.
    auto uploader = makeUploader(service);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    m_fake->server().requests.clear();
    uploader->startUpload(m_video, QString());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    // A second browser open and a single token request, the code exchange: with nothing stored, no
    // refresh is tried first.
    QCOMPARE(m_fake->openedUrls.size(), 2);
    QCOMPARE(m_fake->count(QStringLiteral("/oauth2/v4/token")), 1);
    // The first upload's refused refresh was logged by the fake as a problem; it is expected here,
    // so it is removed before cleanup checks problems.
    m_fake->problems.removeAll(QStringLiteral("POST /oauth2/v4/token: unknown refresh token"));
}

void tst_GoogleUploads::codeIsDecodedBeforeTheFlow_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QVariantMap>("decoded");
    // Only the code is percent-decoded; state and any other value stay encoded.
    QTest::newRow("encoded slash") << QVariantMap{{"code", "4%2F0Aq"}, {"state", "s%2Ft"}}
                                   << QVariantMap{{"code", "4/0Aq"}, {"state", "s%2Ft"}};
    QTest::newRow("plain") << QVariantMap{{"code", "abc"}} << QVariantMap{{"code", "abc"}};
    // Without a code nothing changes, not even an encoded error text.
    QTest::newRow("no code") << QVariantMap{{"error", "access%20denied"}}
                             << QVariantMap{{"error", "access%20denied"}};
}

void tst_GoogleUploads::codeIsDecodedBeforeTheFlow()
{
    QFETCH(QVariantMap, values);
    QFETCH(QVariantMap, decoded);
    QCOMPARE(YoutubeHandler::decoded(values), decoded);

    // End to end: the fake sends the code with its slash encoded and expects it back intact.
    m_fake->code = QStringLiteral("4/0Aq+z/9");
    auto uploader = makeUploader(kYoutube);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    uploader->startUpload(m_video, QString());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    // The sign-in URL must carry a PKCE code challenge.
    QVERIFY(m_fake->openedUrls.first().toString().contains(QLatin1String("code_challenge=")));
}

void tst_GoogleUploads::droppedConnectionFailsWithItsReason_data()
{
    QTest::addColumn<QString>("service");
    QTest::newRow("youtube") << kYoutube;
    QTest::newRow("drive") << kDrive;
}

void tst_GoogleUploads::droppedConnectionFailsWithItsReason()
{
    // One multipart request carries the file, and it cannot be resumed: a connection that keeps
    // dropping (more often than the network layer resends by itself) ends the upload, saying so.
    QFETCH(QString, service);
    storeRefreshToken(service, QStringLiteral("1//stored+refresh"));
    // 64 KiB lies inside the 300 KiB video, so the connection breaks while the file is being sent.
    m_fake->dropAt(uploadPath(service), 64 * 1024, 100);
    auto uploader = makeUploader(service);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(m_video, QString());
    QTRY_VERIFY2_WITH_TIMEOUT(finished.count() + failed.count() > 0, "the upload never ended",
                              60000);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    const QString error = failed.first().first().toString();
    // Only the prefix is checked, because the reason after it comes from the network layer.
    QVERIFY2(error.startsWith(
                 QLatin1String("Error uploading video:The connection to the service failed: ")),
             qPrintable(error));
}

void tst_GoogleUploads::cancelDuringTransferGivesCanceledOnly_data()
{
    QTest::addColumn<QString>("service");
    QTest::newRow("youtube") << kYoutube;
    QTest::newRow("drive") << kDrive;
}

void tst_GoogleUploads::cancelDuringTransferGivesCanceledOnly()
{
    QFETCH(QString, service);
    HttpResponse slow = HttpResponse::json(R"({"id":"late"})");
    // Holding the answer for 3 s keeps the request open, so the abort below lands during the
    // transfer.
    slow.delayMs = 3000;
    m_fake->script(uploadPath(service), slow);
    auto uploader = makeUploader(service);
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy canceled(uploader.get(), &BaseUploader::canceled);
    QSignalSpy started(uploader.get(), &BaseUploader::started);
    uploader->startUpload(m_video, QString());
    // Waits until the fake has seen the upload request, so the abort hits the transfer and not the
    // sign-in before it.
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->count(uploadPath(service)) == 1, TestWaits::kCeilingMs);
    QCOMPARE(started.count(), 1);
    uploader->abort();
    // Checked with no wait, so canceled must be emitted during abort itself.
    QCOMPARE(canceled.count(), 1);
    // After 200 ms there must still be no failure or finish, and no second canceled.
    QTest::qWait(200);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(canceled.count(), 1);
}

void tst_GoogleUploads::unreadableFileFailsBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("folder");
    for (const QString &service : {kYoutube, kDrive}) {
        QTest::newRow(qPrintable(service + QStringLiteral(": deleted"))) << service << false;
        QTest::newRow(qPrintable(service + QStringLiteral(": a folder"))) << service << true;
    }
}

void tst_GoogleUploads::unreadableFileFailsBeforeAnythingIsSent()
{
    QFETCH(QString, service);
    QFETCH(bool, folder);
    // storeRefreshToken clears the request log, so any request seen afterwards comes from this
    // upload.
    storeRefreshToken(service, QStringLiteral("1//stored"));
    const QString path = m_files.filePath(QStringLiteral("gone.mp4"));
    if (folder) {
        // A directory at the path exists but cannot be read as a file.
        QVERIFY(QDir().mkpath(path));
    } else {
        writeFile(path, 10);
        // Written and then deleted, so the path is known to be missing.
        QVERIFY(QFile::remove(path));
    }
    auto uploader = makeUploader(service);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy started(uploader.get(), &BaseUploader::started);
    uploader->startUpload(path, QString());
    // Counted right after startUpload: the failure must be reported before it returns.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QTest::qWait(50);
    // Checked after 50 ms, so any request sent asynchronously would have shown up.
    QVERIFY(m_fake->server().requests.isEmpty());
    QCOMPARE(started.count(), 0);
    // Both rows use gone.mp4; a leftover folder would make the next writeFile fail.
    if (folder)
        QVERIFY(QDir(path).removeRecursively());
}

void tst_GoogleUploads::factoryMakesTheNamedUploader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("serviceId");
    // Names match case-insensitively; the expected service id is 2 for YouTube and 1 for Drive.
    QTest::newRow("YouTube") << "YouTube"
                             << "YoutubeUploader" << 2;
    QTest::newRow("youtube") << "youtube"
                             << "YoutubeUploader" << 2;
    QTest::newRow("YOUTUBE") << "YOUTUBE"
                             << "YoutubeUploader" << 2;
    QTest::newRow("Youtube") << "Youtube"
                             << "YoutubeUploader" << 2;
    QTest::newRow("GoogleDrive") << "GoogleDrive"
                                 << "GoogleDriveUploader" << 1;
    QTest::newRow("googledrive") << "googledrive"
                                 << "GoogleDriveUploader" << 1;
    // Empty, unknown and spaced names must all yield a null pointer.
    QTest::newRow("empty") << "" << QString() << 0;
    QTest::newRow("vimeo") << "vimeo" << QString() << 0;
    QTest::newRow("google drive") << "google drive" << QString() << 0;
}

void tst_GoogleUploads::factoryMakesTheNamedUploader()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(int, serviceId);
    std::unique_ptr<BaseUploader> uploader(createUploader(name));
    if (className.isEmpty()) {
        QVERIFY(!uploader);
        return;
    }
    QVERIFY(uploader);
    QCOMPARE(QString::fromLatin1(uploader->metaObject()->className()), className);
    QCOMPARE(uploader->serviceId(), serviceId);
    // No parent, so the unique_ptr here is the only owner.
    QVERIFY(!uploader->parent());
    QVERIFY(uploader->canBeDeleted());
}

void tst_GoogleUploads::noTokenOrCodeInAnyLog()
{
    // Secrets gathered by the fixture across all tests; an empty set would make the search
    // meaningless.
    QVERIFY(!m_services.secrets.isEmpty());
    // At least one captured line, so a broken recorder cannot let the check pass on nothing.
    QVERIFY(!LogRecorder::lines().isEmpty());
    // The first captured line that contains any secret, or empty if none does.
    const QString line = m_services.lineWithSecret();
    QVERIFY2(line.isEmpty(), qPrintable(line));
}

int main(int argc, char **argv)
{
    return UploadTestApp::exec<tst_GoogleUploads>(argc, argv);
}

#include "tst_googleuploads.moc"
