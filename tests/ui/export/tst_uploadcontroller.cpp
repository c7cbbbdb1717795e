/*
 * Tests the upload controller that hangs under the UI root by driving it as a user would. It
 * checks the progress dialog's title and state through each phase, the message boxes (answered by
 * a TopLevelDriver), the notifications and the metric lines captured from the log. It also checks
 * how ended uploaders are removed by a timer named "UploadReaper". A factory is handed to the
 * controller to supply either real uploaders, pointed at a ServiceFake serving loopback HTTP, or
 * ScriptedUploader objects whose signals the test fires itself. init gives each test a fresh fake
 * and freshly written service settings, and cleanup deletes the controller, flushes deferred
 * deletes and fails on any problem the fake recorded.
 */
#include "../../common/programuitestapp.h"
#include "messagecapture.h"
#include "notificationwindows.h"
#include "servicefake.h"
#include "topleveldriver.h"
#include "ui.h"
#include "ui/progressdialog.h"
#include "ui/uploadcontroller.h"
#include "upload/baseoauth2uploader.h"
#include "upload/uploaderfactory.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// qobject_cast yields null if the application's UI singleton is not a Ui, so every helper below
// assumes initTestCase has run inside the program's test app.
Ui *ui()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

// The dialog the controller drives; tests read its window title, maximum and the "autorized"
// property to tell the sign-in phase from the transfer phase.
ProgressDialog *progress()
{
    return ui()->progressDialog();
}

// What a shown box said.
struct ShownBox
{
    QString title;
    QString text;
    // Stays empty when the box has no QLineEdit.
    QString edit;
};

// Answers the next message box with its button `press` and keeps what it said.
struct BoxAnswer
{
    // The driver's lambda writes into shown and then closes the box with press as its result, so
    // shown can be read once driver.done() is true.
    explicit BoxAnswer(int press)
        : driver([this, press](VorMessageBox *box) {
              shown.title = box->titleBar()->titleLabel()->text();
              shown.text = box->textLabel()->text();
              if (auto *edit = box->findChild<QLineEdit *>())
                  shown.edit = edit->text();
              box->done(press);
          })
    {}
    ShownBox shown;
    // Declared after shown so shown is built before the driver that writes into it and is
    // destroyed after it.
    TopLevelDriver<VorMessageBox> driver;
};

// The controller the UI root hands uploads to, made on first use.
UploadController *controller()
{
    // cleanup deletes the controller after each test, so each test gets a new one, parented to the
    // UI root.
    if (UploadController *existing = ui()->findChild<UploadController *>())
        return existing;
    return new UploadController(ui());
}

// An uploader the test drives by hand.
class ScriptedUploader : public BaseUploader
{
public:
    // Only counts calls; nothing happens until the test fires a signal.
    void startUpload(const QString &, const QString &) override { ++starts; }
    // The reaper asks this; a test sets deletable to false to keep an ended uploader alive.
    bool canBeDeleted() override { return deletable; }
    // Emits canceled synchronously, inside abort itself.
    void abort() override
    {
        ++aborts;
        emit canceled();
    }
    // These let a test fire each uploader signal at the exact moment it needs.
    void emitStarted() { emit started(); }
    void emitFinished(const QString &id, const QString &url) { emit finished(id, url); }
    void emitFailed(const QString &error) { emit failed(error); }
    void emitCanceled() { emit canceled(); }

    int starts = 0;
    int aborts = 0;
    bool deletable = true;
};

} // namespace

// The upload controller over the program's UI root: the real uploaders against loopback fakes
// of the services, and scripted uploaders where the timing must be exact.
class tst_UploadController : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once before all tests, and runs init and cleanup around every test
    // function and every data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void titlesFollowThePhases_data();
    void titlesFollowThePhases();
    void secondUploadIsRefused();
    void unknownServiceStartsNothing();
    void cancelDuringSignIn_data();
    void cancelDuringSignIn();
    void cancelDuringTransfer_data();
    void cancelDuringTransfer();
    void failureWritesItsClass_data();
    void failureWritesItsClass();
    void errorClass_data();
    void errorClass();
    void completionLinkMustBeHttps_data();
    void completionLinkMustBeHttps();
    void reaperWaitsForTheUploader();
    void failureBoxes_data();
    void failureBoxes();
    void destructionAbortsAndDeletes();

private:
    // Real uploaders whose browser is the fake's (or one that only remembers the address).
    // Real uploaders whose browser is the fake's (or one that only remembers the address, or
    // none that can be opened).
    enum class Browser { Fake, Remember, Missing };
    // true maps to Browser::Fake, false to Browser::Remember.
    void useRealUploaders(bool playConsent = true);
    void useRealUploaders(Browser browser);
    void useScriptedUploaders();
    // Makes the main window active, or makes no window active; the failure test sets this just
    // before the controller handles an uploader's end.
    void setActive(bool active);

    // Holds the settings file and the video for the whole run.
    QTemporaryDir m_files;
    QString m_video;
    // A new directory for each test, passed to the fake's start.
    std::unique_ptr<QTemporaryDir> m_certDir;
    std::unique_ptr<ServiceFake> m_fake;
    // QPointer entries turn null once an uploader is deleted, which is how tests see the reaper's
    // work.
    QList<QPointer<BaseUploader>> m_made;
    // Addresses handed to the Remember browser hook.
    QList<QUrl> m_signInPages;
    // Catches http, https and file URLs opened through QDesktopServices, so no real browser opens.
    UrlCatcher m_urls;
    // Run first when an uploader reports its end.
    std::function<void()> m_beforeEnd;
};

void tst_UploadController::initTestCase()
{
    QVERIFY(m_files.isValid());
    // Settings point to a file in the temporary directory before the main window is made.
    VorApplication::instance()->setSettings(new VorSettings(
        m_files.filePath(QStringLiteral("vorvideoeditor.ini")), QSettings::IniFormat, qApp));
    m_video = m_files.filePath(QStringLiteral("holiday <b>trip.mp4"));
    QFile file(m_video);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 200 * 1024 = 204800 bytes.
    file.write(QByteArray(200 * 1024, 'v'));
    file.close();
    ui()->createMainWindowIfNotExists();
    QVERIFY(ui()->mainWindow());
    ui()->mainWindow()->show();
    // Routes those schemes to the catcher's "open" slot; cleanupTestCase removes these handlers.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
}

void tst_UploadController::cleanupTestCase()
{
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Replaces the factory whose lambdas capture this, so none outlives the test object.
    UploadController::setUploaderFactory({});
}

void tst_UploadController::init()
{
    m_certDir = std::make_unique<QTemporaryDir>();
    m_fake = std::make_unique<ServiceFake>();
    QString error;
    // Fails the test with the fake's own error text if it cannot start.
    QVERIFY2(m_fake->start(m_certDir->path(), &error), qPrintable(error));
    QSettings *settings = VorApplication::instance()->settings();
    // The services group and the three keys are cleared before the fake writes its settings, so
    // each test starts only from what configure sets.
    settings->remove(QStringLiteral("services"));
    for (const char *key : {"toyt", "togd", "todb"})
        settings->remove(QLatin1String(key));
    m_fake->configure(settings);
    // A code every service's reply handler takes as it comes.
    m_fake->code = QStringLiteral("code-77");
    m_made.clear();
    m_signInPages.clear();
    m_urls.urls.clear();
    // Keeps a hook set by an earlier test from running.
    m_beforeEnd = nullptr;
    // Leaves NotificationWindows::texts() holding only this test's notifications.
    NotificationWindows::closeAll();
}

void tst_UploadController::cleanup()
{
    // Deleting the controller aborts any running upload; the posted deferred deletes are then run
    // at once rather than at some later event loop pass.
    delete ui()->findChild<UploadController *>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!progress()->isVisible());
    // Problems are read before the fake is destroyed and checked after, so the fake goes even when
    // the check fails and returns early.
    const QString problems = m_fake->problems.join(QLatin1Char('\n'));
    m_fake.reset();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_UploadController::useRealUploaders(bool playConsent)
{
    useRealUploaders(playConsent ? Browser::Fake : Browser::Remember);
}

void tst_UploadController::useRealUploaders(Browser browser)
{
    // Each uploader comes from createUploader, and only non-null ones are recorded and hooked.
    UploadController::setUploaderFactory([this, browser](const QString &name) {
        BaseUploader *uploader = createUploader(name);
        // Only OAuth2 uploaders get a browser hook; the hook returns whether a browser opened, and
        // Missing always answers false.
        if (auto *oauth = qobject_cast<BaseOauth2Uploader *>(uploader)) {
            if (browser == Browser::Fake) {
                oauth->setBrowserHook(m_fake->browser());
            } else if (browser == Browser::Missing) {
                oauth->setBrowserHook([](const QUrl &) { return false; });
            } else {
                // Records the address and reports success, so the sign-in waits for a consent that
                // comes only if a test plays it.
                oauth->setBrowserHook([this](const QUrl &url) {
                    m_signInPages << url;
                    return true;
                });
            }
        }
        if (uploader) {
            m_made << uploader;
            // Connected before the controller, so it runs first.
            const auto before = [this] {
                if (m_beforeEnd)
                    m_beforeEnd();
            };
            // The uploader is the context object, so these connections go when it is deleted.
            connect(uploader, &BaseUploader::failed, uploader, before);
            connect(uploader, &BaseUploader::finished, uploader, before);
        }
        return uploader;
    });
}

void tst_UploadController::useScriptedUploaders()
{
    // Ignores the service name, so any name yields an uploader.
    UploadController::setUploaderFactory([this](const QString &) {
        auto *uploader = new ScriptedUploader;
        m_made << uploader;
        return uploader;
    });
}

void tst_UploadController::setActive(bool active)
{
    if (active) {
        // Both calls are made so the main window is active at the window system and to
        // QApplication.
        ui()->mainWindow()->activateWindow();
        QApplication::setActiveWindow(ui()->mainWindow());
    } else {
        QApplication::setActiveWindow(nullptr);
    }
}

void tst_UploadController::titlesFollowThePhases_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("link");
    // SITE is replaced by the fake's base URL in the test; the Google Drive link is used as
    // written.
    QTest::newRow("youtube") << "Youtube"
                             << "SITE/watch?v=vid-1";
    QTest::newRow("google drive") << "GoogleDrive"
                                  << "https://drive.example/file-1";
    QTest::newRow("dropbox") << "DropBox"
                             << "SITE/home/Apps/";
}

void tst_UploadController::titlesFollowThePhases()
{
    QFETCH(QString, service);
    QFETCH(QString, link);
    // For example "SITE/watch?v=vid-1" becomes the fake's base URL followed by "/watch?v=vid-1".
    link.replace(QStringLiteral("SITE"), m_fake->server().baseUrl().toString());
    useRealUploaders();
    QString titleAtStart;
    bool authorizedAtStart = true;
    // Made before the upload so its driver is waiting when the completion box appears.
    BoxAnswer complete(1);
    controller()->upload(m_video, service, QStringLiteral("A title"));
    // Right after upload the dialog is in the sign-in phase: a "Connect to: " title, not
    // authorized, maximum 0.
    QCOMPARE(progress()->windowTitle(), QStringLiteral("Connect to: ") + service);
    QCOMPARE(progress()->property("autorized").toBool(), false);
    QCOMPARE(progress()->maximum(), 0);
    QVERIFY(progress()->isVisible());
    QCOMPARE(m_made.size(), 1);
    // Queued, so the lambda runs after the slots connected directly to started, including the
    // controller's, and sees the dialog they updated.
    connect(
        m_made.first().data(), &BaseUploader::started, this,
        [&] {
            titleAtStart = progress()->windowTitle();
            authorizedAtStart = progress()->property("autorized").toBool();
        },
        Qt::QueuedConnection);

    QTRY_VERIFY_WITH_TIMEOUT(complete.driver.done(), TestWaits::kCeilingMs);
    QCOMPARE(titleAtStart, QStringLiteral("Upload to service: ") + service);
    QVERIFY(authorizedAtStart);
    QCOMPARE(complete.shown.title, QStringLiteral("Upload complete!"));
    // Only the start is compared, since the completed link may go on past the expected text.
    QVERIFY2(complete.shown.edit.startsWith(link), qPrintable(complete.shown.edit));
    QVERIFY(!progress()->isVisible());
    // Ended uploaders are deleted once they allow it.
    QTRY_VERIFY(!m_made.first());
}

void tst_UploadController::secondUploadIsRefused()
{
    // Remember browser: the first upload stays in sign-in.
    useRealUploaders(false);
    controller()->upload(m_video, QStringLiteral("Youtube"), QString());
    QTRY_COMPARE(m_signInPages.size(), 1);
    {
        BoxAnswer refused(1);
        controller()->upload(m_video, QStringLiteral("DropBox"), QString());
        // Checked without waiting: the refusal box is shown and answered within the second upload
        // call.
        QVERIFY(refused.driver.done());
        QCOMPARE(refused.shown.title, QStringLiteral("Uploader alredy running!"));
        QCOMPARE(refused.shown.text, QStringLiteral("Cancel current upload process"));
    }
    // The first goes on.
    QCOMPARE(m_made.size(), 1);
    QVERIFY(m_made.first());
    QVERIFY(progress()->isVisible());
    QCOMPARE(progress()->windowTitle(), QStringLiteral("Connect to: Youtube"));
}

void tst_UploadController::unknownServiceStartsNothing()
{
    useRealUploaders();
    // A marker title; any change to it would show that a refused upload touched the dialog.
    progress()->setTitle(QStringLiteral("untouched"));
    // Would answer any box; the later check proves none was shown.
    TopLevelDriver<VorMessageBox> anyBox([](VorMessageBox *box) { box->done(1); });
    controller()->upload(m_video, QStringLiteral("Flickr"), QString());
    // An empty service name is refused as well.
    controller()->upload(m_video, QString(), QString());
    // Gives anything queued by the two calls 50 ms to happen.
    QTest::qWait(50);
    QVERIFY(!anyBox.done());
    QVERIFY(m_made.isEmpty());
    QCOMPARE(progress()->windowTitle(), QStringLiteral("untouched"));
    QVERIFY(!progress()->isVisible());
    QVERIFY(m_fake->server().requests.isEmpty());
}

void tst_UploadController::cancelDuringSignIn_data()
{
    QTest::addColumn<QString>("service");
    QTest::newRow("youtube") << "Youtube";
    QTest::newRow("google drive") << "GoogleDrive";
    QTest::newRow("dropbox") << "DropBox";
}

void tst_UploadController::cancelDuringSignIn()
{
    QFETCH(QString, service);
    useRealUploaders(false);
    MessageCapture capture;
    controller()->upload(m_video, service, QString());
    QTRY_COMPARE(m_signInPages.size(), 1);
    // The request count before the cancel, so only requests made after it are counted.
    const int requestsBefore = m_fake->server().requests.size();
    QPointer<BaseUploader> uploader = m_made.first();
    QVERIFY(uploader);

    BoxAnswer cancelled(1);
    // Closing the dialog with result 0 stands for the user's cancel.
    progress()->done(0);
    QTRY_VERIFY(cancelled.driver.done());
    QCOMPARE(cancelled.shown.text, QStringLiteral("Authorization cancelled"));
    QVERIFY(!progress()->isVisible());
    // The uploader was told and goes with the reaper.
    QTRY_VERIFY(!uploader);
    // The reaper is found by its object name.
    auto *reaper = controller()->findChild<QTimer *>(QStringLiteral("UploadReaper"));
    QVERIFY(reaper);
    QTRY_VERIFY(!reaper->isActive());
    // A user cancel writes no err2 metric line.
    for (const QString &line : capture.infos)
        QVERIFY2(!line.contains(QStringLiteral("err2")), qPrintable(line));

    // The user finishes the sign-in in the browser after all: nothing of the program follows.
    QSignalSpy played(m_fake.get(), &ServiceFake::consentPlayed);
    m_fake->playConsent(m_signInPages.first());
    QVERIFY(played.wait(TestWaits::kCeilingMs));
    QTest::qWait(100);
    const QList<HttpRequest> &requests = m_fake->server().requests;
    // Exactly one more request, the consent's visit to the sign-in page, and no token exchange
    // follows it.
    QCOMPARE(requests.size(), requestsBefore + 1);
    QVERIFY(requests.last().path.contains(QStringLiteral("auth")));
    QVERIFY(!requests.last().path.contains(QStringLiteral("token")));
}

void tst_UploadController::cancelDuringTransfer_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("uploadPath");
    QTest::newRow("youtube") << "Youtube"
                             << "/upload/youtube/v3/videos";
    QTest::newRow("google drive") << "GoogleDrive"
                                  << "/upload/drive/v2/files";
}

void tst_UploadController::cancelDuringTransfer()
{
    QFETCH(QString, service);
    QFETCH(QString, uploadPath);
    // The service takes its time to answer, so the transfer is still running at the cancel.
    HttpResponse slow = HttpResponse::json(R"({"id":"late"})");
    // A 5000 ms delay keeps the transfer open while the test cancels.
    slow.delayMs = 5000;
    m_fake->script(uploadPath, slow);
    useRealUploaders();
    // Would answer any box; the check after the cancel proves a transfer cancel shows only a
    // notification.
    TopLevelDriver<VorMessageBox> anyBox([](VorMessageBox *box) { box->done(1); });
    controller()->upload(m_video, service, QString());
    // Waits until the dialog is authorized, that is, the transfer phase.
    QTRY_VERIFY_WITH_TIMEOUT(progress()->property("autorized").toBool(), TestWaits::kCeilingMs);
    QCOMPARE(progress()->windowTitle(), QStringLiteral("Upload to service: ") + service);
    progress()->done(0);
    QTRY_VERIFY(!progress()->isVisible());
    QTRY_VERIFY(NotificationWindows::texts().contains(QStringLiteral("Upload canceled by user")));
    QTest::qWait(50);
    QVERIFY(!anyBox.done());
    QTRY_VERIFY(!m_made.first());
}

void tst_UploadController::failureWritesItsClass_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // kind is the class expected in the metric line; MISSING and SETTINGS in message are filled in
    // by the test.
    QTest::newRow("service answer, inactive")
        << "Youtube"
        << "answer" << false << "service"
        << "Error uploading video:quota <b>exceeded</b> for me@example.org";
    QTest::newRow("service answer, active") << "GoogleDrive"
                                            << "answer" << true << "service"
                                            << "Error uploading video:quota <b>exceeded</b> for "
                                               "me@example.org";
    QTest::newRow("unreadable file") << "Youtube"
                                     << "file" << false << "file"
                                     << "The file MISSING cannot be read.";
    QTest::newRow("service not configured")
        << "DropBox"
        << "configuration" << false << "authorization"
        << "This service is not configured. Set dropboxAppKey in the section [services] of the "
           "settings file SETTINGS.";
    QTest::newRow("consent refused") << "GoogleDrive"
                                     << "consent" << false << "authorization"
                                     << "Authorization error";
}

void tst_UploadController::failureWritesItsClass()
{
    QFETCH(QString, service);
    QFETCH(QString, failure);
    QFETCH(bool, active);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QString path = m_video;
    if (failure == QLatin1String("answer")) {
        // Both upload paths get the same 403 answer, so one script serves the Youtube and Google
        // Drive rows; the error text holds markup and an email address.
        for (const char *upload : {"/upload/youtube/v3/videos", "/upload/drive/v2/files"})
            m_fake->script(
                QLatin1String(upload),
                HttpResponse::json(R"({"error":"quota <b>exceeded</b> for me@example.org"})", 403));
    } else if (failure == QLatin1String("file")) {
        // A path that was never created.
        path = m_files.filePath(QStringLiteral("gone.mp4"));
        message.replace(QStringLiteral("MISSING"), path);
    } else if (failure == QLatin1String("configuration")) {
        // Removes only the Dropbox key that the fake's configure wrote.
        VorApplication::instance()->settings()->remove(QStringLiteral("services/dropboxAppKey"));
        message.replace(
            QStringLiteral("SETTINGS"),
            QDir::toNativeSeparators(VorApplication::instance()->settings()->fileName()));
    } else if (failure == QLatin1String("consent")) {
        // The fake refuses the consent.
        m_fake->consentError = QStringLiteral("access_denied");
    }
    useRealUploaders();
    // Connected before the controller, the hook fixes window activity as the controller handles
    // the end; a notification is expected only when inactive.
    m_beforeEnd = [this, active] { setActive(active); };
    MessageCapture capture;
    BoxAnswer box(1);
    controller()->upload(path, service, QString());
    QTRY_VERIFY_WITH_TIMEOUT(box.driver.done(), TestWaits::kCeilingMs);
    // The box shows the error as text: nothing of it becomes markup.
    QCOMPARE(box.shown.text, message.toHtmlEscaped());
    QVERIFY(!progress()->isVisible());

    // For the answer rows this is "\nerr2\t1\tservice\r", and it must appear exactly once.
    const QString metric = QStringLiteral("\nerr2\t1\t") + kind + QLatin1Char('\r');
    QCOMPARE(capture.infos.count(metric), 1);
    // No err2 line may carry the email address from the answer or the temporary directory path.
    for (const QString &line : capture.infos) {
        if (line.contains(QStringLiteral("err2")))
            QVERIFY2(!line.contains(QStringLiteral("me@example.org")) &&
                         !line.contains(m_files.path()),
                     qPrintable(line));
    }
    const QStringList notifications = NotificationWindows::texts();
    const QString notified = QStringLiteral("Upload failed: ") + message.toHtmlEscaped();
    QCOMPARE(notifications.contains(notified), !active);
    QTRY_VERIFY(!m_made.first());
}

void tst_UploadController::errorClass_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("kind");
    // Empty text is network; the last row shows that a file text counts as file only at the start
    // of the error.
    QTest::newRow("empty") << ""
                           << "network";
    QTest::newRow("file") << "The file /home/me/a.mp4 cannot be read."
                          << "file";
    QTest::newRow("authorisation") << "Authorization error"
                                   << "authorization";
    QTest::newRow("not configured") << "This service is not configured. Set googleClientId in "
                                       "the section [services] of the settings file /a/b.ini."
                                    << "authorization";
    QTest::newRow("no browser")
        << "Your browser could not be opened. To sign in, open this address in a "
           "browser by hand:\nhttps://a.example/auth?x=1"
        << "authorization";
    QTest::newRow("stalled") << "The connection to the service stopped: nothing was sent or "
                                "received for 60 seconds."
                             << "network";
    QTest::newRow("connection lost") << "The connection to the service was lost 4 times; the "
                                        "upload stopped at 0 of 10 bytes."
                                     << "network";
    QTest::newRow("port in use")
        << "The sign-in cannot start: port 15674 of this computer is in use."
        << "network";
    QTest::newRow("service answer") << "Error uploading video:Unknown error"
                                    << "service";
    QTest::newRow("anything else") << "Something odd"
                                   << "service";
    QTest::newRow("a file text inside another") << "x The file a cannot be read."
                                                << "service";
}

void tst_UploadController::errorClass()
{
    QFETCH(QString, error);
    QFETCH(QString, kind);
    // Called as a static function, without any UI.
    QCOMPARE(UploadController::errorClass(error), kind);
}

void tst_UploadController::completionLinkMustBeHttps_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown");
    // Only the https link is shown in the box and opened; each other row gives an empty field and
    // no opened URL.
    QTest::newRow("https") << "https://videos.example/v/1"
                           << "https://videos.example/v/1";
    QTest::newRow("http") << "http://videos.example/v/1"
                          << "";
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("none") << ""
                          << "";
}

void tst_UploadController::completionLinkMustBeHttps()
{
    QFETCH(QString, link);
    QFETCH(QString, shown);
    useScriptedUploaders();
    controller()->upload(m_video, QStringLiteral("Youtube"), QString());
    // static_cast is sound because the scripted factory made this uploader.
    auto *uploader = static_cast<ScriptedUploader *>(m_made.first().data());
    QCOMPARE(uploader->starts, 1);
    // A transfer takes its time: the progress dialog is up and active by its end.
    QTRY_COMPARE(QApplication::activeWindow(), progress());
    uploader->emitStarted();
    QCOMPARE(progress()->windowTitle(), QStringLiteral("Upload to service: Youtube"));
    // Maximum 100 in the transfer phase, against 0 during sign-in.
    QCOMPARE(progress()->maximum(), 100);
    // "OPEN BROWSER".
    BoxAnswer box(2);
    uploader->emitFinished(QStringLiteral("id"), link);
    QTRY_VERIFY(box.driver.done());
    QCOMPARE(box.shown.edit, shown);
    // Gives any opened URL 20 ms to reach the catcher.
    QTest::qWait(20);
    if (shown.isEmpty())
        QVERIFY(m_urls.urls.isEmpty());
    else
        QCOMPARE(m_urls.urls, QList<QUrl>{QUrl(shown)});
}

void tst_UploadController::reaperWaitsForTheUploader()
{
    useScriptedUploaders();
    UploadController *uploads = controller();
    auto *reaper = uploads->findChild<QTimer *>(QStringLiteral("UploadReaper"));
    QVERIFY(reaper);
    // The reaper fires every 100 ms and is idle until an uploader ends.
    QCOMPARE(reaper->interval(), 100);
    QVERIFY(!reaper->isActive());

    uploads->upload(m_video, QStringLiteral("Youtube"), QString());
    QPointer<ScriptedUploader> first = static_cast<ScriptedUploader *>(m_made.first().data());
    // Not deletable, so the canceled end must leave it for the reaper, which starts at once.
    first->deletable = false;
    first->emitCanceled();
    QVERIFY(reaper->isActive());
    QTRY_VERIFY(NotificationWindows::texts().contains(QStringLiteral("Upload canceled by user")));

    // A new upload right after the end is accepted while the old uploader still waits.
    TopLevelDriver<VorMessageBox> anyBox([](VorMessageBox *box) { box->done(1); });
    // Accepted without a box, because the old uploader has already ended.
    uploads->upload(m_video, QStringLiteral("GoogleDrive"), QString());
    QCOMPARE(m_made.size(), 2);
    QPointer<ScriptedUploader> second = static_cast<ScriptedUploader *>(m_made.last().data());
    QCOMPARE(second->starts, 1);
    // The reaper looks again and again; the old uploader still may not go.
    QSignalSpy looks(reaper, &QTimer::timeout);
    // At 100 ms a tick, two looks take about 200 ms, during which the first uploader must survive.
    QTRY_VERIFY2(looks.count() >= 2, "the reaper to look twice at the waiting uploader");
    QVERIFY(first);
    QVERIFY(reaper->isActive());
    QVERIFY(!anyBox.done());

    // Deleted once it allows it; the reaper stops with the last one.
    first->deletable = true;
    QTRY_VERIFY(!first);
    QTRY_VERIFY(!reaper->isActive());
    QVERIFY(second);

    // ... and starts again with the next end.
    second->emitCanceled();
    QVERIFY(reaper->isActive());
    QTRY_VERIFY(!second);
    QTRY_VERIFY(!reaper->isActive());
}

void tst_UploadController::failureBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("not configured") << "notconfigured";
    QTest::newRow("no browser") << "nobrowser";
}

void tst_UploadController::failureBoxes()
{
    QFETCH(QString, name);
    // The nobrowser row uses a hook that cannot open a browser; the other row removes the Google
    // client id and secret and keeps the fake browser.
    const bool noBrowser = name == QLatin1String("nobrowser");
    if (!noBrowser) {
        QSettings *settings = VorApplication::instance()->settings();
        settings->remove(QStringLiteral("services/googleClientId"));
        settings->remove(QStringLiteral("services/googleClientSecret"));
    }
    useRealUploaders(noBrowser ? Browser::Missing : Browser::Fake);
    const QString folder = QStringLiteral(VVE_SCREENSHOT_DIR);
    const QString ratio = QString::number(qRound(qApp->devicePixelRatio()));
    // For example the nobrowser row at a device pixel ratio of 2.0 gives "upload_nobrowser_2x.png"
    // in the screenshot folder; the old file is removed so the exists check proves this run saved
    // it.
    const QString picture = folder + QStringLiteral("/upload_%1_%2x.png").arg(name, ratio);
    QFile::remove(picture);
    QString text;
    QString edit;
    bool editReadOnly = false;
    int editCursor = -1;
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        // Waits until the box is visible and processes events, so the grab shows it painted.
        QTRY_VERIFY(box->isVisible());
        QCoreApplication::processEvents();
        box->grab().save(picture);
        text = box->textLabel()->text();
        if (auto *field = box->findChild<QLineEdit *>()) {
            edit = field->text();
            editReadOnly = field->isReadOnly();
            editCursor = field->cursorPosition();
        }
        box->done(1);
    });
    controller()->upload(m_video, QStringLiteral("Youtube"), QString());
    // Allows up to 60000 ms.
    QTRY_VERIFY2_WITH_TIMEOUT(driver.done(), "no box showed the failure", 60000);
    QVERIFY(QFileInfo::exists(picture));
    if (noBrowser) {
        // The address stands alone, whole and selectable, in a field that cannot be edited.
        QCOMPARE(text, QStringLiteral(
                           "Your browser could not be opened. To sign in, open this address in a "
                           "browser by hand:"));
        QVERIFY(editReadOnly);
        // The field shows the address from its beginning.
        QCOMPARE(editCursor, 0);
        // StrictMode parsing rejects a malformed address.
        const QUrl address(edit, QUrl::StrictMode);
        QVERIFY2(address.isValid(), qPrintable(edit));
        QCOMPARE(address.path(), QStringLiteral("/o/oauth2/v2/auth"));
        QVERIFY(edit.startsWith(m_fake->server().baseUrl().toString()));
    } else {
        QVERIFY2(text.startsWith(QLatin1String("This service is not configured. Set "
                                               "googleClientId, googleClientSecret in the section "
                                               "[services] of the settings file ")),
                 qPrintable(text));
        QVERIFY(edit.isEmpty());
    }
    QTRY_VERIFY(!progress()->isVisible());
    QTRY_VERIFY(!m_made.first());
}

void tst_UploadController::destructionAbortsAndDeletes()
{
    useScriptedUploaders();
    // Made directly; being deleted below, cleanup later finds no controller to delete.
    auto *uploads = new UploadController(ui());
    uploads->upload(m_video, QStringLiteral("Youtube"), QString());
    QPointer<ScriptedUploader> running = static_cast<ScriptedUploader *>(m_made.first().data());
    // Not deletable, yet the controller's destruction still deletes it.
    running->deletable = false;
    QVERIFY(progress()->isVisible());
    delete uploads;
    // The destructor called abort once.
    QCOMPARE(running->aborts, 1);
    // The deletion is deferred, so posted deletes are run before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!running);
    QTRY_VERIFY(!progress()->isVisible());
    // Only the controller's own cancel would have said something.
    QVERIFY(!NotificationWindows::texts().contains(QStringLiteral("Upload canceled by user")));
}

int main(int argc, char **argv)
{
    // The sign-in servers of the services use fixed ports; trace messages show the road.
    QLoggingCategory::setFilterRules(QStringLiteral("upload.*.debug=true"));
    // Runs the test class inside the program's test application under the given name.
    return ProgramUiTestApp::exec<tst_UploadController>(argc, argv,
                                                        QStringLiteral("Vve Upload Test"));
}

#include "tst_uploadcontroller.moc"
