/*
 * Tests the Dropbox upload path against a local HTTPS fake held by FakeServicesFixture, at two
 * levels. Transfer drives a QDropbox2FileEx on a DropboxClient directly, while makeUploader builds
 * a DropboxUpload whose sign-in URLs go to the fake's browser hook. init builds a fresh fake
 * before each test, and cleanup restores the static stall and resend timings and fails on any
 * problem the fake reports. contentCalls turns the fake's request log into short
 * endpoint:bytes@offset strings, so tests compare the exact order and size of the upload requests.
 * The cases cover when a session is used, progress, error answers, cancels, argument escaping,
 * tokens, dropped and stalled connections, and a final scan of every log line for secrets.
 */
#include "upload/dropboxclient.h"
#include "upload/dropboxupload.h"
#include "upload/qdropbox2fileex.h"
#include "upload/servicenetworkaccess.h"
#include "upload/uploaderfactory.h"
#include "uploadtestsupport.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// 4 MiB is 4 × 1024 × 1024. A file of this size still goes in one upload request; one byte more
// starts a session whose chunks are this size.
constexpr qint64 kChunk = 4194304;
// More cuts in a row than the network layer absorbs by sending a request again by itself, so
// that the uploader sees the dropped connection.
constexpr int kDropsPastTheNetworkLayer = 4;

using ErrorList = QList<QPair<int, QString>>;

// One transfer object on a client that trusts the fake and holds a valid token.
struct Transfer
{
    // Trusts the fake's CA bundle and sets the token before the file object exists, so both are in
    // place before its first request.
    explicit Transfer(ServiceFake &fake)
        : client(&access, ServiceSettings(FakeServicesFixture::settings()))
    {
        access.addCaBundle(fake.server().caBundlePath());
        client.setAccessToken(fake.accessToken);
        file = std::make_unique<QDropbox2FileEx>(&client);
        // Every error is kept as code and text, so tests compare the whole sequence, duplicates
        // included.
        QObject::connect(file.get(), &QDropbox2FileEx::signal_errorOccurred,
                         [this](int code, const QString &text) {
                             errors.append({code, text});
                         });
        QObject::connect(file.get(), &QDropbox2FileEx::signal_uploadProgress,
                         [this](qint64 sent, qint64 total) {
                             progress.append({sent, total});
                         });
    }

    bool upload(const QString &localPath, const QString &path)
    {
        QFile local(localPath);
        // Returns false when the local file cannot be opened, before any request is made.
        if (!local.open(QIODevice::ReadOnly))
            return false;
        // uploadDataToFile returns the outcome, so the QFile on the stack only has to live for
        // this call.
        return file->uploadDataToFile(&local, path, true);
    }

    // Declared before client, which is built with its address, so it is constructed first and
    // destroyed last.
    ServiceNetworkAccess access;
    DropboxClient client;
    // Declared after client, so the file object is destroyed before the client it was made with.
    std::unique_ptr<QDropbox2FileEx> file;
    ErrorList errors;
    QList<QPair<qint64, qint64>> progress;
};

// "start:0", "append_v2:4194304@0", "finish:1@4194304", "upload:12".
QStringList contentCalls(const ServiceFake &fake)
{
    QStringList calls;
    for (const HttpRequest &r : fake.server().requests) {
        // The prefix matches both /2/files/upload and every upload_session endpoint; all other
        // requests are left out.
        if (!r.path.startsWith(QLatin1String("/2/files/upload")))
            continue;
        // The last path segment plus the body size. For example, /2/files/upload_session/append_v2
        // with a full chunk gives append_v2:4194304.
        QString call = r.path.mid(r.path.lastIndexOf('/') + 1) + QLatin1Char(':') +
                       QString::number(r.bodySize);
        const QJsonObject cursor =
            ServiceFake::dropboxArgument(r).value(QStringLiteral("cursor")).toObject();
        // start has no cursor, so it gets no offset. JSON numbers are read as doubles, which hold
        // every offset these tests use exactly.
        if (!cursor.isEmpty())
            call += QLatin1Char('@') +
                    QString::number(qint64(cursor.value(QStringLiteral("offset")).toDouble()));
        calls << call;
    }
    return calls;
}

} // namespace

class tst_Dropbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sizesChooseOneRequestOrSession_data();
    void sizesChooseOneRequestOrSession();
    void progressCountsFromTheChunkStart();
    void failedStepsFailTheUpload_data();
    void failedStepsFailTheUpload();
    void cancelSendsNoFurtherChunk();
    void metadataOfTheRootIsRefused();
    void argumentsStayAscii_data();
    void argumentsStayAscii();
    void refusedStoredTokenLeadsToOneSignIn();
    void finishedCarriesFileNameAndFolderLink();
    void unreadableFileFailsBeforeAnythingIsSent_data();
    void unreadableFileFailsBeforeAnythingIsSent();
    void tokenAnswerIsReadByContentType_data();
    void tokenAnswerIsReadByContentType();
    void notDeletableWhileTransferring();
    void cancelDuringTransferGivesCanceledOnly();
    void cancelAsTheTransferStartsSendsNothing();
    void waitEndedWithoutConfirmationIsNoSuccess();
    void droppedConnectionResumesFromAcknowledgedByte_data();
    void droppedConnectionResumesFromAcknowledgedByte();
    void answerLostAfterTheChunkGoesOnWhereDropboxIs();
    void connectionThatKeepsDroppingFailsClearly();
    void stalledOrHugeAnswerFailsClearly_data();
    void stalledOrHugeAnswerFailsClearly();
    void factoryMakesDropboxUpload_data();
    void factoryMakesDropboxUpload();
    // Must stay last: it looks at the messages of every test above.
    void noTokenOrCodeInAnyLog();

private:
    QString makeFile(const QString &name, qint64 size);
    std::unique_ptr<DropboxUpload> makeUploader();

    QTemporaryDir m_files;
    FakeServicesFixture m_services;
    // A reference to the fixture's pointer, so it reaches the fake that each init rebuilds.
    std::unique_ptr<ServiceFake> &m_fake = m_services.fake;
};

void tst_Dropbox::initTestCase()
{
    // Installed once for the whole run, so the last test sees the log lines of all the others.
    LogRecorder::install();
    QVERIFY(m_files.isValid());
}

void tst_Dropbox::init()
{
    QString error;
    QVERIFY2(m_services.setUp(&error), qPrintable(error));
    // Dropbox codes carry no characters the flow would encode.
    m_fake->code = QStringLiteral("dbxCode-7_Q");
}

void tst_Dropbox::cleanup()
{
    // Both settings are static, so they are restored here to keep a test that shortens them from
    // passing them on.
    ServiceNetworkAccess::setStallTimeoutMs(60000);
    QDropbox2FileEx::setResendDelayMs(1000);
    const QString problems = m_services.tearDown();
    // tearDown returns a description of what went wrong, empty when nothing did.
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

QString tst_Dropbox::makeFile(const QString &name, qint64 size)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // A 1 MiB block of varying bytes is written again and again, and the last write is cut to what
    // is left. For example, 4 MiB + 1 is four full blocks and 1 byte, and size 0 writes nothing.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 31 + 7);
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.constData(), qMin<qint64>(left, block.size()));
    return path;
}

std::unique_ptr<DropboxUpload> tst_Dropbox::makeUploader()
{
    auto uploader = std::make_unique<DropboxUpload>();
    // Sign-in URLs go to the fake, which counts them in openedUrls.
    uploader->setBrowserHook(m_fake->browser());
    return uploader;
}

void tst_Dropbox::sizesChooseOneRequestOrSession_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("4 MiB") << kChunk << QStringList{"upload:4194304"};
    // One byte past kChunk gives a session whose finish carries the remaining byte at offset
    // 4194304.
    QTest::newRow("4 MiB + 1") << kChunk + 1
                               << QStringList{"start:0", "append_v2:4194304@0", "finish:1@4194304"};
    QTest::newRow("8 MiB") << 2 * kChunk
                           << QStringList{"start:0", "append_v2:4194304@0",
                                          "finish:4194304@4194304"};
    // An empty file still makes one upload request, with no body.
    QTest::newRow("empty") << qint64(0) << QStringList{"upload:0"};
}

void tst_Dropbox::sizesChooseOneRequestOrSession()
{
    QFETCH(qint64, size);
    QFETCH(QStringList, calls);
    const QString local = makeFile(QStringLiteral("sized.mp4"), size);
    Transfer transfer(*m_fake);
    QVERIFY(transfer.upload(local, QStringLiteral("/sized.mp4")));
    QCOMPARE(transfer.errors, ErrorList());
    QCOMPARE(contentCalls(*m_fake), calls);
    QCOMPARE(transfer.file->uploadedMetadata().path(), QStringLiteral("/sized.mp4"));
    // The commit always overwrites, never renames, and does not notify.
    const HttpRequest last = m_fake->server().requests.last();
    // A single upload has mode, autorename and mute at the top level, while a session's finish has
    // them under commit, which is unwrapped here.
    QJsonObject commit = ServiceFake::dropboxArgument(last);
    if (commit.contains(QStringLiteral("commit")))
        commit = commit.value(QStringLiteral("commit")).toObject();
    QCOMPARE(commit.value(QStringLiteral("mode")).toString(), QStringLiteral("overwrite"));
    QCOMPARE(commit.value(QStringLiteral("autorename")), QJsonValue(false));
    QCOMPARE(commit.value(QStringLiteral("mute")), QJsonValue(true));
}

void tst_Dropbox::progressCountsFromTheChunkStart()
{
    // 10 MiB is 2.5 chunks: two full ones and a third of 2 MiB.
    const qint64 size = 10485760;
    const QString local = makeFile(QStringLiteral("ten.mp4"), size);
    Transfer transfer(*m_fake);
    QVERIFY(transfer.upload(local, QStringLiteral("/ten.mp4")));
    QVERIFY(!transfer.progress.isEmpty());
    bool thirdChunkSeen = false;
    qint64 previous = 0;
    for (const auto &report : qAsConst(transfer.progress)) {
        // Each report gives the whole file as the total and never goes back; a report above 8 MiB
        // proves the count includes the earlier chunks.
        QCOMPARE(report.second, size);
        QVERIFY(report.first >= previous);
        previous = report.first;
        thirdChunkSeen = thirdChunkSeen || (report.first > 2 * kChunk && report.first <= size);
    }
    QVERIFY(thirdChunkSeen);
    QCOMPARE(transfer.progress.last().first, size);
}

void tst_Dropbox::failedStepsFailTheUpload_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<HttpResponse>("answer");
    QTest::addColumn<ErrorList>("errors");
    QTest::addColumn<QStringList>("calls");

    const QString upload = QStringLiteral("/2/files/upload");
    const QString append = QStringLiteral("/2/files/upload_session/append_v2");
    const QStringList single{"upload:10"};
    // Each failure is expected twice on the error signal, and user_message is preferred over
    // error_summary when both are present.
    QTest::newRow("409 user message")
        << qint64(10) << upload
        << HttpResponse::json(
               R"({"user_message":"Quota full","error_summary":"insufficient_space/"})", 409)
        << ErrorList{{409, "Quota full"}, {409, "Quota full"}} << single;
    QTest::newRow("409 summary") << qint64(10) << upload
                                 << HttpResponse::json(R"({"error_summary":"path/conflict/"})", 409)
                                 << ErrorList{{409, "path/conflict/"}, {409, "path/conflict/"}}
                                 << single;
    // Without either field, or without JSON at all, the text is empty while the HTTP status stays
    // the code.
    QTest::newRow("409 neither") << qint64(10) << upload << HttpResponse::json(R"({"x":1})", 409)
                                 << ErrorList{{409, ""}, {409, ""}} << single;
    QTest::newRow("409 not JSON") << qint64(10) << upload
                                  << HttpResponse::text("conflict", "text/plain", 409)
                                  << ErrorList{{409, ""}, {409, ""}} << single;
    QTest::newRow("401") << qint64(10) << upload
                         << HttpResponse::json(R"({"error_summary":"expired_access_token/"})", 401)
                         << ErrorList{{401, "expired_access_token/"},
                                      {401, "expired_access_token/"}}
                         << single;
    QTest::newRow("500") << qint64(10) << upload << HttpResponse::text("", "text/plain", 500)
                         << ErrorList{{500, ""}, {500, ""}} << single;
    // The first append fails, and nothing is sent after it: no second append and no finish.
    QTest::newRow("409 on an append")
        << 3 * kChunk << append
        << HttpResponse::json(R"({"error_summary":"incorrect_offset/"})", 409)
        << ErrorList{{409, "incorrect_offset/"}, {409, "incorrect_offset/"}}
        << QStringList{"start:0", "append_v2:4194304@0"};
    // A start answer without a session id fails with code 1 and its own message, and no append
    // follows.
    QTest::newRow("session without id")
        << 2 * kChunk << QStringLiteral("/2/files/upload_session/start") << HttpResponse::json("{}")
        << ErrorList{{1, "Dropbox API did not send an upload session."},
                     {1, "Dropbox API did not send an upload session."}}
        << QStringList{"start:0"};
}

void tst_Dropbox::failedStepsFailTheUpload()
{
    QFETCH(qint64, size);
    QFETCH(QString, failingPath);
    QFETCH(HttpResponse, answer);
    QFETCH(ErrorList, errors);
    QFETCH(QStringList, calls);
    const QString local = makeFile(QStringLiteral("failing.mp4"), size);
    // Five copies of the answer, so any repeated request to the path would meet it too; calls
    // shows that none is made.
    for (int i = 0; i < 5; ++i)
        m_fake->script(failingPath, answer);
    Transfer transfer(*m_fake);
    QVERIFY(!transfer.upload(local, QStringLiteral("/failing.mp4")));
    QCOMPARE(transfer.errors, errors);
    QCOMPARE(contentCalls(*m_fake), calls);
    // A failed upload leaves no metadata behind.
    QVERIFY(transfer.file->uploadedMetadata().isEmpty());
}

void tst_Dropbox::cancelSendsNoFurtherChunk()
{
    const QString local = makeFile(QStringLiteral("cancel.mp4"), 3 * kChunk);
    HttpResponse slow = HttpResponse::json("null");
    // The append answer is held for 2 s, so the cancel lands while its reply is still open.
    slow.delayMs = 2000;
    m_fake->script(QStringLiteral("/2/files/upload_session/append_v2"), slow);
    Transfer transfer(*m_fake);
    // When the fake receives the append, abort is queued on the file object's thread; with the
    // file as context, the call is dropped if the file is gone first.
    connect(&m_fake->server(), &HttpsServer::requestReceived, transfer.file.get(),
            [&transfer](const HttpRequest &request) {
                if (request.path.endsWith(QLatin1String("append_v2")))
                    QTimer::singleShot(0, transfer.file.get(), &QDropbox2FileEx::slot_abort);
            });
    QVERIFY(!transfer.upload(local, QStringLiteral("/cancel.mp4")));
    // Two errors, both with code 5: the cancel text first, then one with empty text.
    QCOMPARE(transfer.errors, (ErrorList{{5, "Operation was canceled"}, {5, QString()}}));
    // A short wait, so that any chunk sent after the cancel would reach the fake before the log is
    // read.
    QTest::qWait(100);
    QCOMPARE(contentCalls(*m_fake), (QStringList{"start:0", "append_v2:4194304@0"}));
    // The cancel reached only the reply in flight: a later query is answered.
    QCOMPARE(transfer.file->metadata().path(), QStringLiteral("/cancel.mp4"));
}

void tst_Dropbox::metadataOfTheRootIsRefused()
{
    const QString local = makeFile(QStringLiteral("root.mp4"), 0);
    Transfer transfer(*m_fake);
    QVERIFY(transfer.upload(local, QStringLiteral("/")));
    // The upload to / succeeds, but metadata() for the root is refused locally with code 1, and no
    // get_metadata request is made.
    QVERIFY(transfer.file->metadata().isEmpty());
    QCOMPARE(transfer.errors, (ErrorList{{1, "Metadata for the root folder is unsupported."}}));
    QCOMPARE(m_fake->count(QStringLiteral("/2/files/get_metadata")), 0);
}

void tst_Dropbox::argumentsStayAscii_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("accent and quote") << QStringLiteral("/caf\u00e9 \"cut\".mp4")
                                      << QByteArray(R"({"path":"/caf\u00e9 \"cut\".mp4"})");
    QTest::newRow("outside the BMP")
        << QStringLiteral("/\U0001F3AC.mp4") << QByteArray(R"({"path":"/\ud83c\udfac.mp4"})");
    QTest::newRow("plain") << QStringLiteral("/a.mp4") << QByteArray(R"({"path":"/a.mp4"})");
}

void tst_Dropbox::argumentsStayAscii()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, json);
    QCOMPARE(QDropbox2FileEx::headerJson({{QStringLiteral("path"), name}}), json);

    // End to end, in a single upload and in a session's finish.
    for (const qint64 size : {qint64(5), kChunk + 5}) {
        const QString local = makeFile(QStringLiteral("named.mp4"), size);
        Transfer transfer(*m_fake);
        QVERIFY(transfer.upload(local, name));
        QCOMPARE(transfer.file->uploadedMetadata().path(), name);
    }
}

void tst_Dropbox::refusedStoredTokenLeadsToOneSignIn()
{
    // Removes the todb entry from the shared settings, so the first uploader below starts without
    // it.
    FakeServicesFixture::settings()->remove(QStringLiteral("todb"));
    const QString local = makeFile(QStringLiteral("movie.mp4"), 1000);
    {
        // A token from an earlier sign-in that the service no longer accepts.
        auto uploader = makeUploader();
        // The fake accepts only stale-token and hands it out, so the first upload signs in and
        // finishes with it.
        m_fake->validAccessTokens.clear();
        m_fake->validAccessTokens << QStringLiteral("stale-token");
        m_fake->accessToken = QStringLiteral("stale-token");
        QSignalSpy finished(uploader.get(), &BaseUploader::finished);
        uploader->startUpload(local, QString());
        QVERIFY(finished.wait(TestWaits::kCeilingMs));
    }
    // From here on, the fake refuses stale-token and hands out a fresh one. Clearing the URLs and
    // requests makes the counts below cover only the next two uploads.
    m_fake->validAccessTokens = QStringList{QStringLiteral("sl.fresh-token")};
    m_fake->accessToken = QStringLiteral("sl.fresh-token");
    m_fake->openedUrls.clear();
    m_fake->server().requests.clear();

    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(local, QString());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(failed.count(), 0);
    // The second upload makes one browser sign-in, one token exchange and one account check.
    QCOMPARE(m_fake->openedUrls.size(), 1);
    QCOMPARE(m_fake->count(QStringLiteral("/2/users/get_current_account")), 1);
    QCOMPARE(m_fake->count(QStringLiteral("/oauth2/token")), 1);
    QCOMPARE(contentCalls(*m_fake), QStringList{"upload:1000"});
    // The new token replaced the refused one: the next upload needs no browser.
    auto again = makeUploader();
    QSignalSpy finishedAgain(again.get(), &BaseUploader::finished);
    again->startUpload(local, QString());
    QVERIFY(finishedAgain.wait(TestWaits::kCeilingMs));
    QCOMPARE(m_fake->openedUrls.size(), 1);
    // The third upload checks the account again, its second check, but opens no browser.
    QCOMPARE(m_fake->count(QStringLiteral("/2/users/get_current_account")), 2);
}

void tst_Dropbox::finishedCarriesFileNameAndFolderLink()
{
    const QString local = makeFile(QStringLiteral("my clip.mp4"), kChunk + 10);
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy started(uploader.get(), &BaseUploader::started);
    // The title is ignored: finished carries the local file name and a link to the folder.
    uploader->startUpload(local, QStringLiteral("ignored title"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestWaits::kCeilingMs);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("my clip.mp4"));
    const QString link = finished.first().at(1).toString();
    // The app folder and the file name are percent-encoded into one segment, the slash between
    // them included.
    QVERIFY2(link.endsWith(QLatin1String("/home/Apps/Vornaxa%20Video%20Editor%2Fmy%20clip.mp4")),
             qPrintable(link));
    QVERIFY(link.startsWith(m_fake->server().baseUrl().toString()));
}

void tst_Dropbox::unreadableFileFailsBeforeAnythingIsSent_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("deleted") << false;
    QTest::newRow("a folder") << true;
}

void tst_Dropbox::unreadableFileFailsBeforeAnythingIsSent()
{
    QFETCH(bool, folder);
    // In the deleted row the file is never created; in the folder row a directory sits at the
    // path.
    const QString path = m_files.filePath(QStringLiteral("gone.mp4"));
    if (folder)
        QVERIFY(QDir().mkpath(path));
    auto uploader = makeUploader();
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(path, QString());
    // failed has already fired by the time startUpload returns.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    // A short wait shows that nothing reaches the fake afterwards and that no sign-in opens.
    QTest::qWait(50);
    QVERIFY(m_fake->server().requests.isEmpty());
    QVERIFY(m_fake->openedUrls.isEmpty());
    if (folder)
        QVERIFY(QDir(path).removeRecursively());
}

void tst_Dropbox::tokenAnswerIsReadByContentType_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("token"); // empty: the sign-in fails
    // text/javascript is read as JSON and a form body is percent-decoded, with %2B giving +. A
    // JSON array, an unknown or missing type, or an empty body yields no token.
    QTest::newRow("text/javascript") << QByteArray("text/javascript")
                                     << QByteArray(R"({"access_token":"sl.js-1"})") << "sl.js-1";
    QTest::newRow("form") << QByteArray("application/x-www-form-urlencoded")
                          << QByteArray("access_token=sl.form%2B1&token_type=bearer&uid=7")
                          << "sl.form+1";
    QTest::newRow("JSON array") << QByteArray("application/json") << QByteArray("[1]") << "";
    QTest::newRow("unknown type") << QByteArray("text/plain")
                                  << QByteArray(R"({"access_token":"sl.x"})") << "";
    QTest::newRow("no type") << QByteArray() << QByteArray(R"({"access_token":"sl.y"})") << "";
    QTest::newRow("empty body") << QByteArray("application/json") << QByteArray() << "";
}

void tst_Dropbox::tokenAnswerIsReadByContentType()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, token);
    if (!token.isEmpty()) {
        // Accepted by the fake for the upload that follows a successful sign-in.
        m_fake->validAccessTokens << token;
        m_fake->knownRefreshTokens << token; // listed among the secrets
    }
    m_fake->script(QStringLiteral("/oauth2/token"), HttpResponse::text(body, contentType));
    const QString local = makeFile(QStringLiteral("typed.mp4"), 100);
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(local, QString());
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() > 0, TestWaits::kCeilingMs);
    if (!token.isEmpty()) {
        QCOMPARE(failed.count(), 0);
        QCOMPARE(contentCalls(*m_fake), QStringList{"upload:100"});
        // The upload sends the parsed token in a Bearer authorization header.
        QCOMPARE(
            m_fake->requestsTo(QStringLiteral("/2/files/upload")).first().header("authorization"),
            "Bearer " + token.toUtf8());
    } else {
        QCOMPARE(finished.count(), 0);
        // An answer without a usable token fails with Authorization error and sends no content.
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Authorization error"));
        QVERIFY(contentCalls(*m_fake).isEmpty());
    }
}

void tst_Dropbox::notDeletableWhileTransferring()
{
    const QString local = makeFile(QStringLiteral("long.mp4"), 3 * kChunk);
    auto uploader = makeUploader();
    // The uploader is deletable before the start, not from started through every progress report,
    // and deletable again once the transfer has returned, which can come after finished.
    QVERIFY(uploader->canBeDeleted());
    QList<bool> deletableDuringProgress;
    bool deletableAtStart = true;
    connect(uploader.get(), &BaseUploader::started, this,
            [&] { deletableAtStart = uploader->canBeDeleted(); });
    connect(uploader.get(), &BaseUploader::progress, this,
            [&](int) { deletableDuringProgress << uploader->canBeDeleted(); });
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    uploader->startUpload(local, QString());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestWaits::kCeilingMs);
    QVERIFY(!deletableAtStart);
    QVERIFY(!deletableDuringProgress.isEmpty());
    QVERIFY(!deletableDuringProgress.contains(true));
    QTRY_VERIFY(uploader->canBeDeleted());
}

void tst_Dropbox::cancelDuringTransferGivesCanceledOnly()
{
    const QString local = makeFile(QStringLiteral("stop.mp4"), 3 * kChunk);
    HttpResponse slow = HttpResponse::json("null");
    slow.delayMs = 2000;
    m_fake->script(QStringLiteral("/2/files/upload_session/append_v2"), slow);
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy canceled(uploader.get(), &BaseUploader::canceled);
    // When the fake receives the append, abort is queued on the uploader while the slow answer is
    // still pending.
    connect(&m_fake->server(), &HttpsServer::requestReceived, uploader.get(),
            [&](const HttpRequest &request) {
                if (request.path.endsWith(QLatin1String("append_v2")))
                    QTimer::singleShot(0, uploader.get(), &BaseUploader::abort);
            });
    uploader->startUpload(local, QString());
    QTRY_COMPARE_WITH_TIMEOUT(canceled.count(), 1, TestWaits::kCeilingMs);
    // Waits until the transfer has returned after the cancel.
    QTRY_VERIFY(uploader->canBeDeleted());
    // A short wait, so that a late chunk or a second signal would show.
    QTest::qWait(100);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(contentCalls(*m_fake), (QStringList{"start:0", "append_v2:4194304@0"}));
}

void tst_Dropbox::cancelAsTheTransferStartsSendsNothing()
{
    // The cancel the user gives while the progress display switches to the transfer.
    const QString local = makeFile(QStringLiteral("early.mp4"), 1000);
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    QSignalSpy canceled(uploader.get(), &BaseUploader::canceled);
    // abort is queued from the started signal, and the test expects it to run before any content
    // request is sent.
    connect(uploader.get(), &BaseUploader::started, uploader.get(),
            [&] { QMetaObject::invokeMethod(uploader.get(), "abort", Qt::QueuedConnection); });
    uploader->startUpload(local, QString());
    // The long timeouts only bound the wait: any ending is accepted here and sorted out below.
    QTRY_VERIFY2_WITH_TIMEOUT(canceled.count() + finished.count() + failed.count() > 0,
                              "the upload never ended", 60000);
    QTRY_VERIFY2_WITH_TIMEOUT(uploader->canBeDeleted(), "the transfer never returned", 60000);
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(contentCalls(*m_fake), QStringList());
}

void tst_Dropbox::waitEndedWithoutConfirmationIsNoSuccess()
{
    // Whatever ends the wait (the application quitting ends every loop), only the service's
    // answer means the file is stored.
    const QString local = makeFile(QStringLiteral("quit.mp4"), 1000);
    // The single upload is never answered, so only the quit below ends the wait.
    m_fake->script(QStringLiteral("/2/files/upload"), HttpResponse::stall());
    Transfer transfer(*m_fake);
    connect(&m_fake->server(), &HttpsServer::requestReceived, transfer.file.get(), [&transfer] {
        // One event round later, the QEventLoop the file object holds as a child, if any, is quit
        // from outside.
        QTimer::singleShot(0, transfer.file.get(), [&transfer] {
            if (auto *loop = transfer.file->findChild<QEventLoop *>())
                loop->quit();
        });
    });
    QVERIFY(!transfer.upload(local, QStringLiteral("/quit.mp4")));
    // Code 1 and this message, with no metadata: the quit is not taken as success.
    QCOMPARE(transfer.errors,
             (ErrorList{{1, QStringLiteral("The upload ended before Dropbox confirmed it.")}}));
    QVERIFY(transfer.file->uploadedMetadata().isEmpty());
}

void tst_Dropbox::droppedConnectionResumesFromAcknowledgedByte_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("droppedPath");
    // dropAt is the body size at which the connection is cut.
    QTest::addColumn<qint64>("dropAt");
    QTest::addColumn<QStringList>("calls"); // the requests that arrived whole

    QTest::newRow("second append")
        << 3 * kChunk << QStringLiteral("/2/files/upload_session/append_v2") << qint64(1 << 20)
        << QStringList{"start:0", "append_v2:4194304@0", "append_v2:4194304@4194304",
                       "finish:4194304@8388608"};
    QTest::newRow("finish") << 2 * kChunk + 10 << QStringLiteral("/2/files/upload_session/finish")
                            << qint64(5)
                            << QStringList{"start:0", "append_v2:4194304@0",
                                           "append_v2:4194304@4194304", "finish:10@8388608"};
    QTest::newRow("single upload") << qint64(3000) << QStringLiteral("/2/files/upload")
                                   << qint64(1000) << QStringList{"upload:3000"};
}

void tst_Dropbox::droppedConnectionResumesFromAcknowledgedByte()
{
    QFETCH(qint64, size);
    QFETCH(QString, droppedPath);
    QFETCH(qint64, dropAt);
    QFETCH(QStringList, calls);
    QDropbox2FileEx::setResendDelayMs(100);
    const QString local = makeFile(QStringLiteral("resumed.mp4"), size);
    // The first append goes through; the one after it is cut more often than the network layer
    // resends on its own.
    if (droppedPath.endsWith(QLatin1String("append_v2")) && size > 2 * kChunk)
        m_fake->dropAt(droppedPath, -1);
    m_fake->dropAt(droppedPath, dropAt, kDropsPastTheNetworkLayer);
    Transfer transfer(*m_fake);
    QVERIFY(transfer.upload(local, QStringLiteral("/resumed.mp4")));
    QCOMPARE(transfer.errors, ErrorList());
    QStringList whole;
    int cut = 0;
    for (const QString &call : contentCalls(*m_fake)) {
        // A call to the dropped endpoint whose body size equals dropAt is a cut request, for
        // example append_v2:1048576 in the second-append row; the rest arrived whole.
        if (call.section(QLatin1Char(':'), 1).section(QLatin1Char('@'), 0, 0).toLongLong() ==
                dropAt &&
            call.startsWith(droppedPath.section(QLatin1Char('/'), -1) + QLatin1Char(':')))
            ++cut;
        else
            whole << call;
    }
    // One session, each byte sent again only from where the service's last answer left off.
    QCOMPARE(whole, calls);
    // Every cut reached the fake as a partial request, no more and no fewer.
    QCOMPARE(cut, kDropsPastTheNetworkLayer);
    QCOMPARE(transfer.file->uploadedMetadata().path(), QStringLiteral("/resumed.mp4"));
}

void tst_Dropbox::answerLostAfterTheChunkGoesOnWhereDropboxIs()
{
    QDropbox2FileEx::setResendDelayMs(100);
    // 2 × kChunk + 7 bytes: start, appends at 0 and 4194304, and a finish of 7 bytes at 8388608.
    const QString local = makeFile(QStringLiteral("kept.mp4"), 2 * kChunk + 7);
    // Dropbox takes the first append, and the connection drops before its answer.
    for (int i = 0; i < kDropsPastTheNetworkLayer; ++i)
        m_fake->script(QStringLiteral("/2/files/upload_session/append_v2"), HttpResponse::drop());
    Transfer transfer(*m_fake);
    QVERIFY(transfer.upload(local, QStringLiteral("/kept.mp4")));
    QCOMPARE(transfer.errors, ErrorList());
    const QStringList calls = contentCalls(*m_fake);
    QCOMPARE(calls.first(), QStringLiteral("start:0"));
    // One session is started, not a new one after the lost answers.
    QCOMPARE(calls.count(QStringLiteral("start:0")), 1);
    // Nothing is sent twice once Dropbox has said what it holds.
    QCOMPARE(calls.count(QStringLiteral("append_v2:4194304@4194304")), 1);
    QCOMPARE(calls.last(), QStringLiteral("finish:7@8388608"));
    QCOMPARE(transfer.file->uploadedMetadata().path(), QStringLiteral("/kept.mp4"));
}

void tst_Dropbox::connectionThatKeepsDroppingFailsClearly()
{
    QDropbox2FileEx::setResendDelayMs(50);
    const QString local = makeFile(QStringLiteral("lost.mp4"), 2 * kChunk);
    // Appends are cut after 1000 bytes, up to 1000 times, more often than the uploader resends.
    m_fake->dropAt(QStringLiteral("/2/files/upload_session/append_v2"), 1000, 1000);
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(local, QString());
    QTRY_VERIFY2_WITH_TIMEOUT(finished.count() + failed.count() > 0, "the upload never ended",
                              60000);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    // The message holds both the number of losses and the acknowledged byte, 0 of 2 × kChunk.
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("The connection to the service was lost 4 times; the upload stopped "
                            "at 0 of 8388608 bytes."));
    QStringList calls = contentCalls(*m_fake);
    QCOMPARE(calls.count(QStringLiteral("start:0")), 1);
    // No finish is sent.
    QCOMPARE(m_fake->count(QStringLiteral("/2/files/upload_session/finish")), 0);
}

void tst_Dropbox::stalledOrHugeAnswerFailsClearly_data()
{
    QTest::addColumn<HttpResponse>("answer");
    QTest::addColumn<QString>("error");
    // The 10 seconds come from the stall timeout set below.
    QTest::newRow("stalled")
        << HttpResponse::stall()
        << "The connection to the service stopped: nothing was sent or received for 10 seconds.";
    // 5 MiB of padding pushes the answer past the 4 MB limit in the message.
    QTest::newRow("huge") << HttpResponse::json(R"({"path_display":"/h.mp4","pad":")" +
                                                QByteArray(5 * 1024 * 1024, 'x') + R"("})")
                          << "The service's answer is larger than 4 MB.";
}

void tst_Dropbox::stalledOrHugeAnswerFailsClearly()
{
    QFETCH(HttpResponse, answer);
    QFETCH(QString, error);
    const QString local = makeFile(QStringLiteral("h.mp4"), 1000);
    m_fake->script(QStringLiteral("/2/files/upload"), answer);
    // Set before the uploader is made; cleanup restores 60000.
    ServiceNetworkAccess::setStallTimeoutMs(10000);
    auto uploader = makeUploader();
    QSignalSpy finished(uploader.get(), &BaseUploader::finished);
    QSignalSpy failed(uploader.get(), &BaseUploader::failed);
    uploader->startUpload(local, QString());
    QTRY_VERIFY2_WITH_TIMEOUT(finished.count() + failed.count() > 0, "the upload never ended",
                              60000);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), error);
    // Even after a failure, the transfer returns and the uploader becomes deletable.
    QTRY_VERIFY2_WITH_TIMEOUT(uploader->canBeDeleted(), "the transfer never returned", 60000);
}

void tst_Dropbox::factoryMakesDropboxUpload_data()
{
    QTest::addColumn<QString>("name");
    // The service name is matched without regard to case.
    QTest::newRow("DropBox") << "DropBox";
    QTest::newRow("dropbox") << "dropbox";
    QTest::newRow("DROPBOX") << "DROPBOX";
}

void tst_Dropbox::factoryMakesDropboxUpload()
{
    QFETCH(QString, name);
    // The uploader that createUploader returns is owned here.
    std::unique_ptr<BaseUploader> uploader(createUploader(name));
    QVERIFY(qobject_cast<DropboxUpload *>(uploader.get()));
    QCOMPARE(uploader->serviceName(), QStringLiteral("Dropbox"));
    QCOMPARE(uploader->serviceId(), 3);
}

void tst_Dropbox::noTokenOrCodeInAnyLog()
{
    // With no recorded secrets or no log lines, the scan would prove nothing.
    QVERIFY(!m_services.secrets.isEmpty());
    QVERIFY(!LogRecorder::lines().isEmpty());
    // Empty when no log line holds a known secret; otherwise the offending line is printed.
    const QString line = m_services.lineWithSecret();
    QVERIFY2(line.isEmpty(), qPrintable(line));
}

int main(int argc, char **argv)
{
    // UploadTestApp::exec runs the test object in place of QTEST_MAIN.
    return UploadTestApp::exec<tst_Dropbox>(argc, argv);
}

#include "tst_dropbox.moc"
