/*
 * Drives the program's Ui root object through taskbar progress tied to the main window's lifetime,
 * reuse of the upload controller, the service-mode window, notifications shown while inactive, the
 * message boxes it opens and the polish it applies to dialogs. Modal boxes are handled by
 * TopLevelDriver callbacks that read the box into a ShownBox and close it with a chosen result, so
 * the call that showed it returns. initTestCase routes several URL schemes to a UrlCatcher, and
 * RecordingTaskbarProgress records each taskbar progress object that is made. cleanup deletes the
 * main window and every notification window, so each test starts without them.
 */
#include "../common/programuitestapp.h"
#include "messagecapture.h"
#include "recordingtaskbarprogress.h"
#include "style.h"
#include "topleveldriver.h"
#include "ui.h"
#include "ui/mainwindow.h"
#include "ui/progressdialog.h"
#include "ui/servicemodewindow.h"
#include "ui/thumbs/thumbcache.h"
#include "ui/uploadcontroller.h"
#include "upload/baseuploader.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// qobject_cast returns null if the installed UI is not the program's Ui, and the tests check for
// that with QVERIFY.
Ui *ui()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

MainWindow *makeMainWindow()
{
    // Returns null if the main window is not a MainWindow.
    ui()->createMainWindowIfNotExists();
    return qobject_cast<MainWindow *>(ui()->mainWindow());
}

void dropMainWindow()
{
    delete ui()->mainWindow();
    // Flushing pending deferred deletes removes anything scheduled with deleteLater before the
    // next check runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a shown box said and which of its buttons it offered.
struct ShownBox
{
    QString title;
    QString text;
    QStringList buttons;
    // Text of the first QLineEdit found in the box; empty if the box has none.
    QString edit;
    bool editReadOnly = false;
    bool iconShown = false;
    // Set from the driver after show() returns, so it is false if no box was handled.
    bool answered = false;
};

void readBox(VorMessageBox *box, ShownBox *shown)
{
    shown->title = box->titleBar()->titleLabel()->text();
    shown->text = box->textLabel()->text();
    // Buttons are looked up by indices 1 to 3 and only visible ones are recorded, in index order;
    // a box with CANCEL at 1 and DOWNLOAD at 2 therefore reads as {"CANCEL", "DOWNLOAD"}.
    for (int index = 1; index <= 3; ++index) {
        if (box->button(index) && box->button(index)->isVisible())
            shown->buttons << box->button(index)->text();
    }
    if (auto *edit = box->findChild<QLineEdit *>()) {
        shown->edit = edit->text();
        shown->editReadOnly = edit->isReadOnly();
    }
    // A missing icon label and a label with an empty icon both count as no icon.
    shown->iconShown = box->iconLabel() && !box->iconLabel()->icon().isEmpty();
}

// Runs show() and answers the box it opens by the button of that index.
ShownBox answerBox(int press, const std::function<void()> &show)
{
    ShownBox shown;
    // The callback reads the box before done(press) closes it, so the text and buttons are
    // captured while the box is still shown.
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        readBox(box, &shown);
        // The result matches the button index read above; for example, press 2 on the update box
        // is DOWNLOAD.
        box->done(press);
    });
    show();
    shown.answered = driver.done();
    return shown;
}

// Takes an upload and never ends it.
class IdleUploader : public BaseUploader
{
public:
    IdleUploader(const QString &service, QStringList *started)
        : m_service(service), m_started(started)
    {}
    // Records "service file title" in the shared list and never emits completion, so the upload
    // stays running. For example, service S, file /tmp/a.mp4 and title A give "S /tmp/a.mp4 A",
    // and an empty title leaves a trailing space.
    void startUpload(const QString &fileName, const QString &title) override
    {
        m_started->append(m_service + QLatin1Char(' ') + fileName + QLatin1Char(' ') + title);
    }
    // Aborting reports cancellation at once through the canceled signal.
    void abort() override { emit canceled(); }

private:
    QString m_service;
    // Not owned; the list must outlive the uploader.
    QStringList *m_started;
};

QList<QWidget *> notificationWindows()
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Notification windows are recognised only by their objectName prefix among the top-level
        // widgets.
        if (widget->objectName().startsWith(QLatin1String("NotificationWindow_")))
            found << widget;
    }
    return found;
}

// Counts every spacer item, so stretches and fixed spacings both count.
int spacers(QLayout *layout)
{
    int count = 0;
    for (int i = 0; i < layout->count(); ++i)
        count += layout->itemAt(i)->spacerItem() != nullptr;
    return count;
}

} // namespace

// The common polish of the program's dialogs and message boxes.
class tst_Ui : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void rootAnswers();
    void taskbarBeforeTheMainWindow();
    void taskbarProgress_data();
    void taskbarProgress();
    void taskbarGoesWithTheMainWindow();
    void uploadReusesTheLiveController();
    void serviceWindowFollowsTheMainWindow();
    void notificationClick_data();
    void notificationClick();
    void noNotificationWhileActive();
    void noNotificationOverOwnBoxes_data();
    void noNotificationOverOwnBoxes();
    void notificationCarriesTheProgramName();
    void onlineHelpOpensTheHelpAddress();
    void retranslationReachesTheThumbnailCache();
    void updateBox_data();
    void updateBox();
    void uploadCompleteBox_data();
    void uploadCompleteBox();
    void invalidDocumentBox();
    void screenshots();
    void importDialogScreenshot();
    void footer_data();
    void footer();
    void minimumSizeFollowsTheFlag();
    void contentGetsATrailingStretch();

private:
    // Records how many taskbar progress objects have been made (count) and the most recent one
    // (last).
    RecordingTaskbarProgress::Installer m_taskbar;
    // Collects every URL passed to the handlers registered in initTestCase.
    UrlCatcher m_urls;
};

void tst_Ui::initTestCase()
{
    // Registers m_urls' open slot as the handler for each listed scheme, so tests can read the
    // URLs the program tries to open.
    for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
}

void tst_Ui::cleanupTestCase()
{
    // Handlers are removed so that they do not outlive the test object.
    for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void tst_Ui::init()
{
    // Cleared before every test, so each test sees only the URLs it caused.
    m_urls.urls.clear();
}

void tst_Ui::cleanup()
{
    // Deleting the main window first also takes its taskbar progress and service window with it
    // before the next test.
    dropMainWindow();
    for (QWidget *widget : notificationWindows())
        delete widget;
}

void tst_Ui::rootAnswers()
{
    QVERIFY(ui());
    QCOMPARE(ui()->shadowRendererType(), VorWindow::ShadowRendererType::DWM_API);
    // The program supplies no icon paths for info, question or alert boxes.
    QCOMPARE(ui()->infoIconPath(), nullptr);
    QCOMPARE(ui()->questionIconPath(), nullptr);
    QCOMPARE(ui()->alertIconPath(), nullptr);
    QVERIFY(ui()->progressDialog());
    // The same progress dialog is returned on every call.
    QCOMPARE(ui()->progressDialog(), ui()->progressDialog());
}

void tst_Ui::taskbarBeforeTheMainWindow()
{
    QVERIFY(!ui()->mainWindow());
    // With no main window, the progress calls below must not make a progress object, so count
    // stays unchanged.
    const int made = m_taskbar.count;
    ui()->setTaskbarProgress(37);
    ui()->setTaskbarProgress(-1);
    ui()->setTaskbarProgressPaused(true);
    ui()->setTaskbarProgressVisible(true);
    QCOMPARE(m_taskbar.count, made);

    // The main window's progress starts at minimum 0 with nothing of the earlier calls.
    QVERIFY(makeMainWindow());
    // Exactly one progress object is made for the new window, and it is parented to that window.
    QCOMPARE(m_taskbar.count, made + 1);
    QVERIFY(m_taskbar.last);
    QCOMPARE(m_taskbar.last->parent(), ui()->mainWindow());
    QCOMPARE(m_taskbar.last->calls, QStringList({"minimum 0"}));
}

void tst_Ui::taskbarProgress_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    // Percent -1 becomes the range 0..0, which marks the progress as indeterminate; any other
    // percent becomes 0..100 with the value equal to the percent, so 37 gives maximum 100 and
    // value 37.
    QTest::newRow("unknown is indeterminate") << -1 << 0 << 0;
    QTest::newRow("37") << 37 << 100 << 37;
    QTest::newRow("start") << 0 << 100 << 0;
    QTest::newRow("end") << 100 << 100 << 100;
}

void tst_Ui::taskbarProgress()
{
    QFETCH(int, percent);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QVERIFY(makeMainWindow());
    RecordingTaskbarProgress *progress = m_taskbar.last;
    QVERIFY(progress);
    // From another display first, so every field must change.
    ui()->setTaskbarProgress(percent == 37 ? -1 : 37);
    ui()->setTaskbarProgress(percent);
    QCOMPARE(progress->minimum, 0);
    QCOMPARE(progress->maximum, maximum);
    QCOMPARE(progress->value, value);
    // Paused and visible are each set both ways, so a setter that ignored false would be caught.
    ui()->setTaskbarProgressPaused(true);
    QVERIFY(progress->paused);
    ui()->setTaskbarProgressPaused(false);
    QVERIFY(!progress->paused);
    ui()->setTaskbarProgressVisible(true);
    QVERIFY(progress->visible);
    ui()->setTaskbarProgressVisible(false);
    QVERIFY(!progress->visible);
}

void tst_Ui::taskbarGoesWithTheMainWindow()
{
    QVERIFY(makeMainWindow());
    QPointer<RecordingTaskbarProgress> progress = m_taskbar.last;
    // Dropping the window destroys its progress object too, which the QPointer reveals by becoming
    // null.
    dropMainWindow();
    QVERIFY(!progress);
    const int made = m_taskbar.count;
    // With no window these calls are dropped and make no progress object.
    ui()->setTaskbarProgress(50);
    ui()->setTaskbarProgressPaused(true);
    ui()->setTaskbarProgressVisible(true);
    QCOMPARE(m_taskbar.count, made);

    // A new main window brings its own progress.
    QVERIFY(makeMainWindow());
    QCOMPARE(m_taskbar.count, made + 1);
    // The new progress object receives the value directly.
    ui()->setTaskbarProgress(50);
    QCOMPARE(m_taskbar.last->value, 50);
}

void tst_Ui::uploadReusesTheLiveController()
{
    QVERIFY(!ui()->findChild<UploadController *>());
    // Uploaders that take the request and never end, so nothing leaves the test.
    QStringList started;
    // The factory is static, so it is reset to an empty function at the end to keep IdleUploader
    // out of later tests.
    UploadController::setUploaderFactory([&started](const QString &service) -> BaseUploader * {
        return new IdleUploader(service, &started);
    });
    ui()->uploadFile(QStringLiteral("/tmp/a.mp4"), QStringLiteral("Youtube"), QStringLiteral("A"));
    // The second request comes while the first upload never ends; the box it opens is answered
    // with button 1 so that uploadFile returns.
    const ShownBox refused = answerBox(1, [] {
        ui()->uploadFile(QStringLiteral("/tmp/b.mp4"), QStringLiteral("DropBox"), QString());
    });
    const QList<UploadController *> controllers =
        ui()->findChildren<UploadController *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(controllers.size(), 1);
    QPointer<UploadController> controller = controllers.first();
    // The second request reached the same controller, which refused it while the first ran.
    QVERIFY(refused.answered);
    QCOMPARE(refused.title, QStringLiteral("Uploader alredy running!"));
    // Only the first upload started; the second service was never asked to start.
    QCOMPARE(started, QStringList{"Youtube /tmp/a.mp4 A"});

    // A destroyed controller is made again on the next request.
    delete controller.data();
    // The controller was deleted, so this request makes a new one, which starts the upload with an
    // empty title, hence the trailing space.
    ui()->uploadFile(QStringLiteral("/tmp/d.mp4"), QStringLiteral("DropBox"), QString());
    UploadController *again = ui()->findChild<UploadController *>();
    QVERIFY(again);
    QCOMPARE(started.last(), QStringLiteral("DropBox /tmp/d.mp4 "));
    // Deleted so that later tests start without a controller.
    delete again;
    UploadController::setUploaderFactory({});
}

void tst_Ui::serviceWindowFollowsTheMainWindow()
{
    MainWindow *window = makeMainWindow();
    QVERIFY(window);
    window->show();
    // The service window is made as a child of the main window and shown.
    ui()->showServiceModeWindow();
    QPointer<ServiceModeWindow> service = window->findChild<ServiceModeWindow *>();
    QVERIFY(service);
    QCOMPARE(service->parent(), window);
    QVERIFY(service->isVisible());
    // A second call reuses the existing service window instead of making another.
    ui()->showServiceModeWindow();
    QCOMPARE(window->findChildren<ServiceModeWindow *>().size(), 1);

    // The user closes the main window: the service window goes with the next event loop turn.
    window->close();
    // QTRY retries while events run, and the QPointer becomes null once the service window is
    // destroyed.
    QTRY_VERIFY(!service);
    // A new main window gets a new service window of its own.
    QVERIFY(makeMainWindow());
    ui()->showServiceModeWindow();
    service = ui()->mainWindow()->findChild<ServiceModeWindow *>();
    QVERIFY(service);
    QVERIFY(service->isVisible());
}

void tst_Ui::notificationClick_data()
{
    QTest::addColumn<bool>("mainWindowKept");
    QTest::newRow("main window brought back") << true;
    QTest::newRow("main window gone meanwhile") << false;
}

void tst_Ui::notificationClick()
{
    QFETCH(bool, mainWindowKept);
    QVERIFY(makeMainWindow());
    // A notification is shown only when no window is active, so the test requires that state at
    // the start.
    QVERIFY(!QApplication::activeWindow());
    ui()->notifyIfInactive(QStringLiteral("Upload complete!"));
    QList<QWidget *> shown = notificationWindows();
    QCOMPARE(shown.size(), 1);
    QPointer<QWidget> notification = shown.first();
    // The notification appears asynchronously, so the check retries.
    QTRY_VERIFY(notification->isVisible());

    if (!mainWindowKept)
        dropMainWindow();
    // The click lands 5 pixels in from the notification's left and bottom edges.
    const QPoint at(5, notification->height() - 5);
    QTest::mousePress(notification, Qt::LeftButton, {}, at);
    QTest::mouseRelease(notification, Qt::LeftButton, {}, at);
    if (mainWindowKept) {
        // When the window was kept, the click brings it back into view.
        QVERIFY(ui()->mainWindow());
        QVERIFY(ui()->mainWindow()->isVisible());
    } else {
        // Nothing is made again for the click.
        QVERIFY(!ui()->mainWindow());
    }
    // In both cases the notification ends up hidden or destroyed; the QPointer covers the
    // destroyed case.
    QTRY_VERIFY(!notification || !notification->isVisible());
}

void tst_Ui::noNotificationWhileActive()
{
    // Without a main window there is nothing to bring back.
    ui()->notifyIfInactive(QStringLiteral("Done"));
    QVERIFY(notificationWindows().isEmpty());

    MainWindow *window = makeMainWindow();
    window->show();
    // With the main window active, notifyIfInactive must show nothing.
    QApplication::setActiveWindow(window);
    QTRY_VERIFY(QApplication::activeWindow());
    ui()->notifyIfInactive(QStringLiteral("Done"));
    QVERIFY(notificationWindows().isEmpty());
}

void tst_Ui::noNotificationOverOwnBoxes_data()
{
    QTest::addColumn<bool>("progressFirst");
    QTest::newRow("box over the window") << false;
    QTest::newRow("box after the progress dialog closed") << true;
}

// On a real X server: while the user answers one of the program's boxes, the program is the
// one in use, also when the box follows a progress dialog that has just closed (as the upload's
// "Upload complete!" box does).
void tst_Ui::noNotificationOverOwnBoxes()
{
    // Window activation needs a real window manager, so other platforms skip this test.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (the _xvfb run)");
    QFETCH(bool, progressFirst);
    MainWindow *window = makeMainWindow();
    window->show();
    window->activateWindow();
    // Waits up to 30 s for the main window to become the active window.
    QTRY_VERIFY2_WITH_TIMEOUT(QApplication::activeWindow() == window,
                              "the main window did not become active", 30000);
    if (progressFirst) {
        ProgressDialog *progress = ui()->progressDialog();
        // reset then startProgress shows the dialog, and the test waits until it is active, so the
        // box below follows an active progress dialog that has just closed.
        progress->reset();
        progress->startProgress();
        QTRY_VERIFY2_WITH_TIMEOUT(progress->isVisible() && QApplication::activeWindow() == progress,
                                  "the progress dialog did not become active", 30000);
        // finishProgress(0) must hide the dialog before the box is opened.
        progress->finishProgress(0);
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isVisible(), 30000);
    }
    // Stays -1 if the driver callback never runs.
    int shownWhileAnswering = -1;
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        // The box is up and the user reads it: the X server has made it the active window and the
        // program has heard so.
        QTRY_VERIFY2_WITH_TIMEOUT(QApplication::activeWindow() == box,
                                  "the box did not become the active window", 30000);
        // Called while the box is the active window, so it must add no notification.
        ui()->notifyIfInactive(QStringLiteral("Upload complete!"));
        shownWhileAnswering = notificationWindows().size();
        // Closes the box with result 1, so showUploadComplete returns.
        box->done(1);
    });
    // This call comes before the box opens, and the final count checks that it also showed
    // nothing.
    ui()->notifyIfInactive(QStringLiteral("Upload complete!"));
    ui()->showUploadComplete(QStringLiteral("https://example.org/watch?v=a1b2c3d4"));
    QVERIFY(driver.done());
    QCOMPARE(shownWhileAnswering, 0);
    QCOMPARE(notificationWindows().size(), 0);
}

void tst_Ui::notificationCarriesTheProgramName()
{
    // Unlike notifyIfInactive, this shows a window even with no main window present.
    ui()->showNotification(QStringLiteral("Saved <b>now</b>"));
    const QList<QWidget *> shown = notificationWindows();
    QCOMPARE(shown.size(), 1);
    QStringList texts;
    // Label texts are compared raw, so the markup must reach a label unchanged, next to a label
    // with the application name.
    for (QLabel *label : shown.first()->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(QCoreApplication::applicationName()), qPrintable(texts.join('|')));
    QVERIFY2(texts.contains(QStringLiteral("Saved <b>now</b>")), qPrintable(texts.join('|')));
}

void tst_Ui::onlineHelpOpensTheHelpAddress()
{
    // The help address must reach the URL handler exactly once and unchanged.
    VorApplication::instance()->setHelpUrl(QStringLiteral("https://example.org/help"));
    ui()->showOnlineHelp();
    QCOMPARE(m_urls.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help"))});
}

void tst_Ui::retranslationReachesTheThumbnailCache()
{
    QVERIFY(ui()->thumbCache());
    // The same cache is returned on every call, and it is parented to the Ui.
    QCOMPARE(ui()->thumbCache(), ui()->thumbCache());
    QCOMPARE(ui()->thumbCache()->parent(), ui());
    // The capture collects debug messages while it exists, so finding the thumbcache line shows
    // that translateUi reached the cache.
    MessageCapture capture;
    ui()->translateUi();
    QVERIFY(capture.debugs.contains(QStringLiteral("Retranslate Ui (thumbcache)")));
}

void tst_Ui::updateBox_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("features");
    QTest::addColumn<QString>("download");
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QString>("opened");
    // Press 2 is DOWNLOAD and opens the download address; press 1 is CANCEL and opens nothing.
    QTest::newRow("download") << "2.1.0"
                              << "https://example.org/news"
                              << "https://example.org/get" << 2 << "<b>2.1.0</b>" << true
                              << "https://example.org/get";
    QTest::newRow("cancel") << "2.1.0"
                            << "https://example.org/news"
                            << "https://example.org/get" << 1 << "<b>2.1.0</b>" << true << "";
    // The version is HTML-escaped before it is bolded: "<i>3</i> & co" must appear as
    // "&lt;i&gt;3&lt;/i&gt; &amp; co".
    QTest::newRow("markup in the version is text")
        << "<i>3</i> & co"
        << "http://example.org/news"
        << "http://example.org/get" << 1 << "<b>&lt;i&gt;3&lt;/i&gt; &amp; co</b>" << true << "";
    // file: and javascript: addresses are neither written as the features link nor opened, even
    // when DOWNLOAD is pressed.
    QTest::newRow("local file is neither linked nor opened")
        << "2.1.0"
        << "file:///etc/passwd"
        << "file:///etc/passwd" << 2 << "<b>2.1.0</b>" << false << "";
    QTest::newRow("script address is neither linked nor opened")
        << "2.1.0"
        << "javascript:alert(1)"
        << "javascript:alert(1)" << 2 << "<b>2.1.0</b>" << false << "";
}

void tst_Ui::updateBox()
{
    QFETCH(QString, version);
    QFETCH(QString, features);
    QFETCH(QString, download);
    QFETCH(int, press);
    QFETCH(QString, shownVersion);
    QFETCH(bool, linked);
    QFETCH(QString, opened);
    const ShownBox shown =
        answerBox(press, [&] { ui()->showNewVersionAvailable(version, features, download); });
    QVERIFY(shown.answered);
    QCOMPARE(shown.title, QStringLiteral("Update available!"));
    // Both buttons are visible in index order, and no icon is shown.
    QCOMPARE(shown.buttons, QStringList({"CANCEL", "DOWNLOAD"}));
    QVERIFY(!shown.iconShown);
    QVERIFY2(shown.text.startsWith(
                 QStringLiteral("New version of the program is available: %1.<br>Read about ")
                     .arg(shownVersion)),
             qPrintable(shown.text));
    // When linked, the text ends with the features anchor; otherwise no href to the features
    // address appears anywhere.
    QVERIFY(shown.text.endsWith(QLatin1String("new features</a>")) == linked);
    QCOMPARE(shown.text.contains(QStringLiteral("href='%1'").arg(features)), linked);
    // An empty opened means no URL may reach the handler; otherwise the first URL caught must be
    // the download address.
    QCOMPARE(m_urls.urls.isEmpty(), opened.isEmpty());
    if (!opened.isEmpty())
        QCOMPARE(m_urls.urls.first(), QUrl(opened));
}

void tst_Ui::uploadCompleteBox_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("press");
    QTest::addColumn<bool>("opened");
    // The query with & must be kept intact in both the edit and the opened URL.
    QTest::newRow("open browser") << "https://example.org/v/1?a=1&b=2" << 2 << true;
    QTest::newRow("ok") << "https://example.org/v/1" << 1 << false;
    QTest::newRow("local file is not opened") << "file:///etc/passwd" << 2 << false;
    // A bare path without a scheme is not opened, even when OPEN BROWSER is pressed.
    QTest::newRow("a path is not opened") << QDir::tempPath() << 2 << false;
}

void tst_Ui::uploadCompleteBox()
{
    QFETCH(QString, url);
    QFETCH(int, press);
    QFETCH(bool, opened);
    const ShownBox shown = answerBox(press, [&] { ui()->showUploadComplete(url); });
    QVERIFY(shown.answered);
    QCOMPARE(shown.title, QStringLiteral("Upload complete!"));
    QCOMPARE(shown.text, QStringLiteral("Download Url"));
    QCOMPARE(shown.buttons, QStringList({"OK", "OPEN BROWSER"}));
    // The URL is shown verbatim in a read-only line edit, whatever its scheme.
    QCOMPARE(shown.edit, url);
    QVERIFY(shown.editReadOnly);
    QVERIFY(!shown.iconShown);
    // Only the OPEN BROWSER row with an https address reaches the handler.
    QCOMPARE(m_urls.urls, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
}

void tst_Ui::invalidDocumentBox()
{
    const ShownBox shown = answerBox(1, [&] { ui()->showInvalidDocumentMessage(); });
    QVERIFY(shown.answered);
    // The box's title is the application name.
    QCOMPARE(shown.title, QCoreApplication::applicationName());
    QCOMPARE(shown.text, QStringLiteral("Invalid document"));
    QCOMPARE(shown.buttons, QStringList({"OK"}));
    QVERIFY(!shown.iconShown);
}

void tst_Ui::screenshots()
{
    // The folder comes from the build as a string literal.
    const QString folder = QStringLiteral(VVE_SCREENSHOT_DIR);
    // The ratio is rounded, so at ratio 2 the files are named, for example,
    // ui_upload_complete_2x.png.
    const QString ratio = QString::number(qRound(qApp->devicePixelRatio()));
    const auto shoot = [&](const QString &name, const std::function<void()> &show) {
        QSize size;
        TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
            // A short wait lets the box lay out and paint before it is grabbed.
            QTest::qWait(50);
            const QString path = folder + QStringLiteral("/ui_%1_%2x.png").arg(name, ratio);
            QVERIFY(box->grab().save(path));
            size = box->size();
            // Closes the box with result 0, so the show call returns.
            box->done(0);
        });
        show();
        QVERIFY(driver.done());
        // Each box must be at least 364x184, the minimum that polishDialog gives the program's
        // boxes.
        QVERIFY(size.width() >= 364 && size.height() >= 184);
    };
    shoot(QStringLiteral("update_available"), [] {
        ui()->showNewVersionAvailable(QStringLiteral("2.1.0 <beta>"),
                                      QStringLiteral("https://example.org/news"),
                                      QStringLiteral("https://example.org/get"));
    });
    shoot(QStringLiteral("upload_complete"),
          [] { ui()->showUploadComplete(QStringLiteral("https://example.org/watch?v=a1b2c3d4")); });
    shoot(QStringLiteral("invalid_document"), [] { ui()->showInvalidDocumentMessage(); });
    // The last screenshot's file is also checked on disk.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/ui_invalid_document_%1x.png").arg(ratio)));
}

// The import dialog, as Qt's own dialog shows it wherever the desktop offers no chooser, on a
// real screen of 1280x800 points (at ratio 1 and 2).
void tst_Ui::importDialogScreenshot()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (the _xvfb runs)");
    const QString folder = QStringLiteral(VVE_SCREENSHOT_DIR);
    const QString ratio = QString::number(qRound(qApp->devicePixelRatio()));
    // The temporary folder and its files are removed when the test ends.
    QTemporaryDir media;
    QVERIFY(QDir(media.path()).mkpath(QStringLiteral("Clips")));
    // Three empty files plus the Clips folder give the four entries the dialog must list.
    for (const char *name : {"Beach.jpg", "Holiday in the mountains.mp4", "Song.mp3"}) {
        QFile file(media.filePath(QLatin1String(name)));
        // The file closes at the end of the loop body and is left empty.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    bool listed = false;
    QColor background;
    TopLevelDriver<QFileDialog> files([&](QFileDialog *dialog) {
        auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        // The folder is read in the background: the shot waits for its four entries.
        listed = view &&
                 QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) >= 4; },
                                 30000);
        QTest::qWait(50);
        // The window colour is read before the dialog closes and is checked after the call
        // returns.
        background = dialog->palette().color(QPalette::Window);
        dialog->grab().save(folder + QStringLiteral("/ui_import_dialog_%1x.png").arg(ratio));
        // Rejecting the dialog returns no files, so getOpenFileNames comes back.
        dialog->reject();
    });
    // This shows the QFileDialog that the driver handles.
    ui()->getOpenFileNames(
        QStringLiteral("Select files to import"),
        QStringLiteral("Media files (*.mp4 *.jpg *.mp3);;Audio files (*.mp3);;All files(*.*)"),
        media.path());
    QVERIFY2(files.done(), "the import dialog was not shown");
    QVERIFY2(listed, "the import dialog did not list the folder within 30 s");
    // The dialog's window colour must be the style's colour 5, which shows the program's palette
    // reached Qt's own dialog.
    QCOMPARE(background, VorStyle::instance()->color(5));
}

void tst_Ui::footer_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("hidden");
    QTest::addColumn<bool>("leadingStretch");
    QTest::addColumn<bool>("expanding");
    // One visible button gets a leading stretch and keeps its size policy; two or more visible
    // buttons expand to share the width, and then the footer keeps no spacers at all.
    QTest::newRow("one button sits right") << 1 << 0 << true << false;
    QTest::newRow("two share the width") << 2 << 0 << false << true;
    QTest::newRow("three share the width") << 3 << 0 << false << true;
    // Hiding the first of two buttons leaves one visible, so the footer is treated as having a
    // single button.
    QTest::newRow("a hidden one does not count") << 2 << 1 << true << false;
    QTest::newRow("hidden beside two still expands") << 3 << 1 << false << true;
}

void tst_Ui::footer()
{
    QFETCH(int, buttons);
    QFETCH(int, hidden);
    QFETCH(bool, leadingStretch);
    QFETCH(bool, expanding);
    VorMessageBox box;
    box.setText(QStringLiteral("Text"));
    // The footer starts without the dialog's own leading stretch, so the polish must add it.
    while (box.footerLayout()->count() && box.footerLayout()->itemAt(0)->spacerItem())
        delete box.footerLayout()->takeAt(0);
    QList<VorButton *> made;
    for (int i = 1; i <= buttons; ++i) {
        // Each button is added under index i, and the button is made by the style.
        made.append(box.addButton(i, VorStyle::instance()->createButton(1)));
        // Spacers between the buttons, which equal widths leave no room for.
        box.footerLayout()->addSpacing(7);
    }
    // Confirms that the footer now starts with a button, not a stretch.
    QVERIFY(!box.footerLayout()->itemAt(0)->spacerItem());
    for (int i = 0; i < hidden; ++i)
        made[i]->setVisible(false);
    ui()->polishDialog(&box);

    QHBoxLayout *footer = box.footerLayout();
    if (leadingStretch) {
        QVERIFY(footer->itemAt(0)->spacerItem());
    } else {
        // No spacer of any kind may remain, so the spacings of 7 added above must be removed as
        // well.
        QCOMPARE(spacers(footer), 0);
    }
    for (VorButton *button : made) {
        // Every button made, including hidden ones, must follow the expected policy.
        QCOMPARE(button->sizePolicy().horizontalPolicy() == QSizePolicy::MinimumExpanding,
                 expanding);
    }
    // The text is set at 11.5 points and the title at 15, both converted with the style's
    // pixelSizeForPoints.
    QCOMPARE(box.textLabel()->font().pixelSize(), VorStyle::pixelSizeForPoints(11.5));
    QLabel *title = box.titleBar()->titleLabel();
    QCOMPARE(title->font().pixelSize(), VorStyle::pixelSizeForPoints(15));
    QVERIFY(title->wordWrap());
    QCOMPARE(title->alignment(), Qt::AlignLeft | Qt::AlignBottom);
}

void tst_Ui::minimumSizeFollowsTheFlag()
{
    VorMessageBox box;
    // With polish enabled, the box gets a minimum size of 364x184.
    ui()->polishDialog(&box);
    QCOMPARE(box.minimumSize(), QSize(364, 184));

    VorMessageBox natural;
    // With polish disabled, the minimum size stays 0x0 but the text font is still set, so the flag
    // governs only part of the polish.
    ui()->setDialogPolishEnabled(false);
    ui()->polishDialog(&natural);
    // Re-enabled at once because the flag lives on the shared Ui and would affect later tests.
    ui()->setDialogPolishEnabled(true);
    QCOMPARE(natural.minimumSize(), QSize(0, 0));
    QCOMPARE(natural.textLabel()->font().pixelSize(), VorStyle::pixelSizeForPoints(11.5));
}

void tst_Ui::contentGetsATrailingStretch()
{
    VorDialog dialog;
    // The layout is installed on the dialog's content widget, which is where polishDialog adds the
    // stretch.
    auto *layout = new QVBoxLayout(dialog.contentWidget());
    layout->addWidget(new QLabel(QStringLiteral("one")));
    ui()->polishDialog(&dialog);
    // One stretch is appended after the label.
    QCOMPARE(layout->count(), 2);
    QVERIFY(layout->itemAt(1)->spacerItem());
    // Polishing again adds nothing.
    ui()->polishDialog(&dialog);
    QCOMPARE(layout->count(), 2);
}

int main(int argc, char **argv)
{
    // Runs tst_Ui through ProgramUiTestApp instead of QTEST_MAIN, under the name tst_ui.
    return ProgramUiTestApp::exec<tst_Ui>(argc, argv, QStringLiteral("tst_ui"));
}

#include "tst_ui.moc"
