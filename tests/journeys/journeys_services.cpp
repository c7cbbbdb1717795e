// The program's roads to the outside: uploads of an exported video to the online services,
// the computer turned off after an export, and the settings that reach outside (language, sound
// device, usage statistics, update check). Every service is a loopback fake, the login manager a
// stand-in on a bus of this run's own, the sound devices the fake sound layer's.
#include "application.h"
#include "core/time.h"
#include "document/document.h"
#include "fakeloginmanager.h"
#include "httpsserver.h"
#include "journeytest.h"
#include "metrics/metricsender.h"
#include "platform/audio/fakebackend.h"
#include "platform/shell/poweroff.h"
#include "privatesystembus.h"
#include "project/documentsstorage.h"
#include "repositories/medialibrarymodel.h"
#include "servicefake.h"
#include "shared/settingsprovider.h"
#include "topleveldriver.h"
#include "translationfiles.h"
#include "ui.h"
#include "ui/exportdialog.h"
#include "ui/library/medialibraryview.h"
#include "ui/library/medialibrarywidget.h"
#include "ui/mainwindow.h"
#include "ui/myvideos/myvideosclipwidget.h"
#include "ui/myvideos/myvideoslibrary.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "ui/settingsdialog.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "ui/uploadcontroller.h"
#include "upload/baseoauth2uploader.h"
#include "upload/uploaderfactory.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vortranslator.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSslConfiguration>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace JourneyUi;

namespace {

// The path the site fake answers with `kNewVersion`. It is also written into the update address in
// `beforeProgram`, and `metricRequests` counts every request to any other path as a statistics
// request.
const char kUpdatePath[] = "/version";
// The whole body the update path returns; the settings journey checks that the "Update available!"
// box's text contains it.
const char kNewVersion[] = "2.6.0";
// Ids of the two fake sound devices added in `initTestCase`. The settings' device list keys its
// entries by these ids, and `FakeBackend::played` is looked up by them.
const char kSinkA[] = "nullsink-a";
const char kSinkB[] = "nullsink-b";

// A loopback port free now: the update service's address is read once when the program starts,
// before its fake can listen, so the fake takes this port later.
quint16 freeLoopbackPort()
{
    // A failed socket gives port 0, which `beforeProgram` takes as having no port and gives up.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    // `address` was value-initialized, so `sin_port` stays 0 and bind lets the system pick a free
    // loopback port; `getsockname` then reads back the port it chose.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Stays 0 when either bind or getsockname fails, so callers test this value alone.
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // The socket is closed before returning, so the port is free again when `m_site.listen` takes
    // it in `initTestCase`; nothing holds it in between.
    return port;
}

// What the set prepared before the program started.
struct ProgramSurroundings
{
    // Started in `beforeProgram`; `initTestCase` connects the fake login manager to its address.
    PrivateSystemBus bus;
    // Reserved by `freeLoopbackPort`, written into the update address in the ini, and listened on
    // by the site fake later.
    quint16 sitePort = 0;
};
// Points into the object owned by the shared pointer `beforeProgram` returns; it is set only when
// every step there succeeded, so `initTestCase` fails at once when it is null.
ProgramSurroundings *g_surroundings = nullptr;

// The test runner takes the message handler over while the journeys run; the program's own one
// (its log files, the usage statistics) gets every message again, the runner too.

Ui *programUi()
{
    // Null when VorUi's instance is not a `Ui`; `initTestCase` verifies the progress dialog
    // through it before any journey runs.
    return qobject_cast<Ui *>(VorUi::instance());
}

QWidget *currentExportPage(ExportDialog *dialog)
{
    // The dialog's pages are found by object name; a missing stack gives null, and `onExportPage`
    // then answers false.
    auto *pages = dialog->findChild<QStackedWidget *>(QStringLiteral("ExportPages"));
    return pages ? pages->currentWidget() : nullptr;
}

bool onExportPage(ExportDialog *dialog, const char *page)
{
    QWidget *shown = currentExportPage(dialog);
    // False both when no page is found and when the shown page has another object name, e.g.
    // anything but "DonePage".
    return shown && shown->objectName() == QLatin1String(page);
}

// What a box said as it was answered.
struct ShownBox
{
    // Read from the label in the box's title bar.
    QString title;
    // Read from the box's text label.
    QString text;
    // Filled only when the box holds a QLineEdit; otherwise it keeps whatever it held before.
    QString edit;
};

// The item button of a list's entry, as the user clicks it in the popup.
VorButton *listEntry(VorComboBox *list, const QVariant &data)
{
    // `itemButtons` pairs each entry's data with its button; the first pair whose data compares
    // equal wins, and null comes back when none does, which every caller verifies.
    for (const auto &item : list->itemButtons()) {
        if (item.first == data)
            return item.second;
    }
    return nullptr;
}

// Waits until the widget looks the same on the screen twice in a row: its animations (a page
// sliding in, a window growing to its new size) have ended and the picture shows where they went.
void waitStill(QWidget *widget)
{
    // The previous grab; each new grab is compared with it pixel for pixel.
    QImage last;
    QElapsedTimer clock;
    clock.start();
    // Bounded by `kWaitMs`: a widget that never settles ends the wait silently, without failing
    // the test.
    while (clock.elapsed() < kWaitMs) {
        // Processes events between grabs, so the animations advance while the loop waits.
        QTest::qWait(60);
        // What the screen shows there: a window that went leaves its picture until the one
        // beneath has painted again.
        const QRect area = widget->frameGeometry();
        const QImage now = QGuiApplication::primaryScreen()
                               ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                               .toImage();
        // Exact equality: a single changed pixel between two grabs keeps the loop going.
        if (now == last)
            return;
        last = now;
    }
}

bool anyBoxShown()
{
    // Only a visible top-level `VorMessageBox` counts; hidden boxes that still exist are ignored.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (dynamic_cast<VorMessageBox *>(top) && top->isVisible())
            return true;
    }
    return false;
}

bool anyNonZero(const QByteArray &bytes)
{
    // An empty array gives false. `heardOn` applies it to the bytes a device played after a given
    // point, so any nonzero byte counts as the tone heard.
    for (char byte : bytes) {
        if (byte != 0)
            return true;
    }
    return false;
}

} // namespace

// QtTest runs the private slots in declaration order, so `upload` makes the project that
// `powerOff` exports again and whose file the login hook reads; the two later journeys rely on the
// earlier ones' state.
class ServiceJourneys : public JourneyTest
{
    Q_OBJECT

public:
    using JourneyTest::JourneyTest;

    // Runs before the program starts. A null return means a step failed; the pointer it returns
    // owns the surroundings `g_surroundings` points into.
    static std::shared_ptr<void> beforeProgram(JourneyHarness &harness);

protected:
    // Installed on the progress dialog only. A Show records the current title, because a window
    // shown again with an unchanged title emits no windowTitleChanged; returning false lets the
    // event go on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_progressTitles << static_cast<QWidget *>(watched)->windowTitle();
        return false;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void upload();
    void powerOff();
    void settings();

private:
    // A photo of two seconds with a tone under it: quick to export.
    void makeTinyProject();
    // Exports through the main window's Export button; `atEnd` acts in the modal dialog once
    // the export runs (the power-off box ticked first when asked), and closes it.
    void exportProject(const QString &name, bool turnOff,
                       const std::function<void(ExportDialog *)> &atEnd);
    // The next box is answered with `press` after its picture; what it said is kept.
    std::shared_ptr<TopLevelDriver<VorMessageBox>> answerBox(int press, ShownBox *shown,
                                                             const QString &stepName);
    // Opens the settings from the title bar; `inDialog` acts in the modal dialog.
    void withSettings(const std::function<void(SettingsDialog *)> &inDialog);
    // Opens the menu of the current project's card on My projects and clicks the entry.
    void cardMenuEntry(const QString &entry);
    // True when the title was recorded at any time since the last clear of `m_progressTitles`.
    bool progressTitleSeen(const QString &title) const { return m_progressTitles.contains(title); }

    // Holds the service fake's certificate files; the folder is removed with this object.
    std::unique_ptr<QTemporaryDir> m_certDir;
    // Serves the upload services and records what it received: requests, the last multipart parts,
    // the URLs its browser hook opened, and any protocol problems.
    std::unique_ptr<ServiceFake> m_fake;
    // Holds the site fake's files and the trusted bundle written in `initTestCase`.
    std::unique_ptr<QTemporaryDir> m_siteDir;
    // The update service and the statistics collection in one HTTPS server, listening on the port
    // reserved before the program started.
    HttpsServer m_site;
    // Receives every http, https and file URL the program opens through QDesktopServices, so
    // nothing reaches a real browser.
    UrlCatcher m_urls;
    // The login manager answers from this thread; `cleanupTestCase` quits it and waits for it.
    QThread m_loginThread;
    // Null until `initTestCase` registers the fake; `powerOff` verifies it before it asks for any
    // calls.
    FakeLoginManager *m_login = nullptr;
    // The program's audio backend, cast down; null if the backend is not the fake.
    std::shared_ptr<plat::audio::FakeBackend> m_sound;
    // Whether the browser plays the user's consent; otherwise it only remembers the page.
    bool m_consent = true;
    // Sign-in pages the hook recorded while `m_consent` was false; nothing answers them, so those
    // sign-ins stay open until cancelled.
    QList<QUrl> m_signInPages;
    // Every title the progress dialog showed, in order and with repeats, from both
    // windowTitleChanged and Show; cleared before each step that checks it.
    QStringList m_progressTitles;
    // Counts calls of the export dialog's quit handler, which stands in for the program's end
    // after a granted power-off.
    int m_quits = 0;
    // Set by `makeTinyProject`; the login hook reads this file's modification time when the
    // power-off call arrives.
    QString m_projectFile;
    // The project file's modification time at the moment the login manager got its call; invalid
    // until a call arrives.
    QDateTime m_savedAtPowerOff;
};

// Each step returns null on failure, so later steps never see half-made surroundings: the bus,
// then the port, then the translations, then the ini.
std::shared_ptr<void> ServiceJourneys::beforeProgram(JourneyHarness &)
{
    auto surroundings = std::make_shared<ProgramSurroundings>();
    QString error;
    // Without the private bus the login manager has nowhere to register, so nothing after it is
    // prepared.
    if (!surroundings->bus.start(&error)) {
        qWarning("No bus for the login manager: %s", qPrintable(error));
        return nullptr;
    }
    // Reserved now because the program reads the update address only once, at start.
    surroundings->sitePort = freeLoopbackPort();
    if (!surroundings->sitePort)
        return nullptr;
    // The German texts the language switch shows.
    if (!TranslationFiles::use(QStringLiteral(VVE_JOURNEY_QM_DIR),
                               QDir::home().filePath(QStringLiteral("translations")),
                               {QStringLiteral("vorvideoeditor_de.qm")}))
        return nullptr;
    // The settings the program reads once at start: the update service's address (checks off
    // until the journey turns them on) and photos of two seconds.
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    // Both names must be set before the call below: the writable config location is built from
    // them.
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    // The folder the program reads its ini from, under this run's organization and application
    // names.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!QDir().mkpath(folder))
        return nullptr;
    // Written straight to the file, since the program's own settings object does not exist yet.
    QSettings ini(folder + QStringLiteral("/vorvideoeditor.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("updateCheckUrl"), QStringLiteral("https://127.0.0.1:%1%2")
                                                       .arg(surroundings->sitePort)
                                                       .arg(QLatin1String(kUpdatePath)));
    // Kept off so no check runs before the site fake listens; the settings journey ticks it on.
    ini.setValue(QStringLiteral("updateCheckerEnabled"), false);
    ini.setValue(QStringLiteral("defPhotoDurationMsec"), 2000);
    // Flushes to disk so the status below reflects the write; any error aborts.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return nullptr;
    // Set only after every step succeeded.
    g_surroundings = surroundings.get();
    return surroundings;
}

void ServiceJourneys::initTestCase()
{
    QVERIFY(g_surroundings);
    // Each opened URL goes to `m_urls`'s `open` slot, where the change log click is later looked
    // for.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");

    // The online services.
    m_certDir = std::make_unique<QTemporaryDir>();
    m_fake = std::make_unique<ServiceFake>();
    QString error;
    // The fake writes its certificate into the temporary folder; on failure the reason is shown.
    QVERIFY2(m_fake->start(m_certDir->path(), &error), qPrintable(error));
    QSettings *settings = VorApplication::instance()->settings();
    // The fake is handed the program's own settings object, the same one the site address and
    // bundle go into below.
    m_fake->configure(settings);
    m_fake->code = QStringLiteral("code-77");
    // Each OAuth2 uploader gets its browser hook when it is made, chosen by `m_consent` at that
    // moment, so changing `m_consent` affects only later uploads. Other uploaders pass through
    // unchanged.
    UploadController::setUploaderFactory([this](const QString &service) {
        BaseUploader *uploader = createUploader(service);
        if (auto *oauth = qobject_cast<BaseOauth2Uploader *>(uploader)) {
            if (m_consent) {
                oauth->setBrowserHook(m_fake->browser());
            } else {
                // Records the page and reports it opened, so the uploader waits for a consent that
                // never comes; `upload` relies on this to hold a sign-in open.
                oauth->setBrowserHook([this](const QUrl &url) {
                    m_signInPages << url;
                    return true;
                });
            }
        }
        return uploader;
    });

    // The maker's site: the update service and the usage statistics' collection.
    m_siteDir = std::make_unique<QTemporaryDir>();
    // Started in its folder first, then closed and reopened on the reserved port, which is the one
    // the program read from the ini.
    QVERIFY2(m_site.start(m_siteDir->path(), &error), qPrintable(error));
    m_site.close();
    QVERIFY(m_site.listen(QHostAddress::LocalHost, g_surroundings->sitePort));
    // The update path gets the new version; any other path gets "ok", so every statistics post
    // succeeds.
    m_site.setHandler([](const HttpRequest &request) {
        if (request.path == QLatin1String(kUpdatePath))
            return HttpResponse::text(kNewVersion, "text/plain");
        return HttpResponse::text("ok", "text/plain");
    });
    // The statistics address can be set now, unlike the update address, which had to be in the ini
    // before start.
    settings->setValue(MetricSender::addressKey(), m_site.baseUrl().toString());
    // Both fakes' certificates in the bundle the program trusts beside the system's.
    const QString bundle = m_siteDir->filePath(QStringLiteral("trusted.pem"));
    QFile trusted(bundle);
    QVERIFY(trusted.open(QIODevice::WriteOnly));
    // Both certificates in one PEM file: the upload fake's and the site's.
    trusted.write(m_fake->server().certificate().toPem() + m_site.certificate().toPem());
    trusted.close();
    settings->setValue(QStringLiteral("services/extraCaBundle"), bundle);
    settings->sync();
    // The update check asks with the process's own trust.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificate(m_site.certificate());
    QSslConfiguration::setDefaultConfiguration(ssl);

    // The login manager, answering from a thread of its own: the request blocks the program.
    QDBusConnection host =
        QDBusConnection::connectToBus(g_surroundings->bus.address(), QStringLiteral("fakelogind"));
    QVERIFY2(host.isConnected(), qPrintable(host.lastError().message()));
    // Registered on the bus through its own connection and answering from `m_loginThread`; a
    // failed registration leaves `m_login` null.
    m_login = FakeLoginManager::registerOn(host, &m_loginThread);
    QVERIFY(m_login);
    // Captures the save time at the very moment the call arrives, so `powerOff` can show the
    // project was saved before the power-off request.
    m_login->setOnCall([this] { m_savedAtPowerOff = QFileInfo(m_projectFile).lastModified(); });
    // A granted power-off would end the program; the journeys go on.
    ExportDialog::setQuitHandler([this] { ++m_quits; });

    // Two sound devices besides the speakers.
    m_sound = std::dynamic_pointer_cast<plat::audio::FakeBackend>(plat::audio::backend());
    QVERIFY(m_sound);
    // Added under the ids the settings journey chooses and listens on.
    m_sound->addDevice(QLatin1String(kSinkA), QStringLiteral("Null sink A"));
    m_sound->addDevice(QLatin1String(kSinkB), QStringLiteral("Null sink B"));

    // Guarded because `programUi` can be null.
    ProgressDialog *progress = programUi() ? programUi()->progressDialog() : nullptr;
    QVERIFY(progress);
    // Records each countdown step while the dialog stays shown.
    connect(progress, &QWidget::windowTitleChanged, this,
            [this](const QString &title) { m_progressTitles << title; });
    // A window shown again with the title it had is seen with it.
    progress->installEventFilter(this);
}

void ServiceJourneys::cleanupTestCase()
{
    // The static hooks are reset so they no longer call into this object after it is gone.
    UploadController::setUploaderFactory({});
    ExportDialog::setQuitHandler({});
    // Unregistered before the thread stops, so no call arrives at a login manager whose thread has
    // ended.
    FakeLoginManager::unregisterFrom(QStringLiteral("fakelogind"));
    m_loginThread.quit();
    m_loginThread.wait();
    // `m_fake` is null when `initTestCase` failed before making it. This check comes last because
    // a failed QVERIFY2 returns at once.
    if (m_fake)
        QVERIFY2(m_fake->problems.isEmpty(), qPrintable(m_fake->problems.join('\n')));
}

void ServiceJourneys::makeTinyProject()
{
    // `JOURNEY_SCREEN` gives the library model, its view, the document, the window and the player
    // used below.
    JOURNEY_SCREEN(screen);
    const QString photo = harness()->mediaFolder() + QStringLiteral("/photo.jpg");
    const QString tone = harness()->mediaFolder() + QStringLiteral("/tone.wav");
    screen.model->importFiles({photo, tone});
    // Waits until the import has finished and the library holds exactly two items.
    JOURNEY_WAIT(QStringLiteral("the photo and the tone are in the library"),
                 !screen.model->isImporting() && mediaCount(screen.model) == 2);
    QAbstractItemModel *shown = screen.view->model();
    // For each tile, a left click selects it alone, then a right click opens its menu, whose entry
    // adds that one item, as its text says.
    for (const char *name : {"photo.jpg", "tone.wav"}) {
        const QPersistentModelIndex tile = indexOfFile(shown, QLatin1String(name));
        QVERIFY(tile.isValid());
        // The tile's rectangle once the view has settled, so the clicks land on the tile and not
        // on where it was drawn during layout.
        const QPoint at = settledRect(screen.view, tile).center();
        click(screen.view->viewport(), at);
        rightClick(screen.view->viewport(), at);
        JOURNEY_WAIT(QStringLiteral("the tile's menu offers \"Add 1 items to timeline\""),
                     menuEntry(QStringLiteral("Add 1 items to timeline")));
        click(menuEntry(QStringLiteral("Add 1 items to timeline")));
    }
    // Exactly one clip on the main video track and one on the main audio track.
    JOURNEY_WAIT(QStringLiteral("the photo and the tone are on the storyboard"),
                 screen.doc->sortedClipsOfTrack(screen.doc->mainVideoTrack(false)).size() == 1 &&
                     screen.doc->sortedClipsOfTrack(screen.doc->mainAudioTrack(false)).size() == 1);
    movePointerAway(screen.window);
    // Kept so the login hook can read this file's modification time.
    m_projectFile = Application::instance()->documentsStorage()->documentFilePath(screen.doc);
    recorder().step(QStringLiteral("tiny-project"));
}

void ServiceJourneys::exportProject(const QString &name, bool turnOff,
                                    const std::function<void(ExportDialog *)> &atEnd)
{
    MainWindow *window = mainWindow();
    QVERIFY(window);
    VorButton *exportButton = buttonWithText(window, QStringLiteral("Export video"));
    QVERIFY(exportButton);
    // The button exists on another page too; when it is hidden, Back returns to the library, where
    // it shows.
    if (!exportButton->isVisible()) {
        // Export is offered beside the media library.
        click(window->findChild<VorButton *>(QStringLiteral("BackButton")));
        JOURNEY_WAIT(QStringLiteral("back at the media library"), exportButton->isVisible());
    }
    QVERIFY(exportButton->isEnabled());
    bool acted = false;
    // The driver runs this callback when the dialog appears, inside its modal loop. `acted` proves
    // it ran, so a dialog that never appeared fails the wait below.
    TopLevelDriver<ExportDialog> driver([&](ExportDialog *dialog) {
        acted = true;
        QVERIFY(QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs));
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("FileNameEdit"));
        auto *sizes = dialog->findChild<VorComboBox *>(QStringLiteral("ResolutionCombo"));
        // The dialog is closed before QFAIL so its modal loop ends and the journey does not hang.
        if (!fileName || !sizes) {
            dialog->done(ExportDialog::Cancel);
            QFAIL("the export dialog's name or size is missing");
        }
        // Selecting all first makes the typed name replace the suggested one.
        fileName->selectAll();
        QTest::keyClicks(fileName, name);
        // The smallest size: the export takes a moment only.
        QSize smallest;
        // Picks the lowest height among the offered sizes; with 1080, 720 and 360 lines, it picks
        // 360.
        for (const QVariant &data : sizes->itemData()) {
            if (!smallest.isValid() || data.toSize().height() < smallest.height())
                smallest = data.toSize();
        }
        sizes->setCurrentData(smallest);
        // Next starts the export; the power-off box is offered only while the export runs.
        click(dialog->button(ExportDialog::Next));
        if (turnOff) {
            auto *box = dialog->findChild<VorButton *>(QStringLiteral("TurnOffButton"));
            if (!verify(QStringLiteral("\"Turn off PC when finished\" offered while exporting"),
                        box && box->isVisible() &&
                            box->text() == QStringLiteral("Turn off PC when finished"))) {
                dialog->done(ExportDialog::Cancel);
                QFAIL("no power-off box");
            }
            click(box);
            verify(QStringLiteral("the box is ticked"), box->isChecked());
        }
        // `atEnd` waits on the export itself and may leave the dialog open; it is closed after.
        atEnd(dialog);
        if (dialog->isVisible())
            dialog->close();
    });
    click(exportButton);
    // Both conditions are needed: the callback ran and the driver finished.
    JOURNEY_WAIT(QStringLiteral("the export dialog came and went"), acted && driver.done());
}

std::shared_ptr<TopLevelDriver<VorMessageBox>>
ServiceJourneys::answerBox(int press, ShownBox *shown, const QString &stepName)
{
    // Must be made before the action that shows the box, so the driver is ready when the box
    // appears. `shown` must outlive the box; every caller keeps it as a local.
    return std::make_shared<TopLevelDriver<VorMessageBox>>(
        [this, press, shown, stepName](VorMessageBox *box) {
            // A box that was never exposed only warns; it is still read and answered, so the
            // journey goes on.
            if (!QTest::qWaitForWindowExposed(box, TestWaits::kCeilingMs))
                qWarning("The box was not shown");
            shown->title = box->titleBar()->titleLabel()->text();
            shown->text = box->textLabel()->text();
            if (auto *edit = box->findChild<QLineEdit *>())
                shown->edit = edit->text();
            recorder().step(stepName);
            // Closes the box with the caller's button value; every call here passes 1.
            box->done(press);
        });
}

void ServiceJourneys::withSettings(const std::function<void(SettingsDialog *)> &inDialog)
{
    MainWindow *window = mainWindow();
    QVERIFY(window);
    auto *button = window->findChild<VorButton *>(QStringLiteral("SettingsButton"));
    QVERIFY(button);
    // Runs inside the settings dialog's modal loop, started by the click below.
    TopLevelDriver<SettingsDialog> driver([&](SettingsDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog, TestWaits::kCeilingMs));
        inDialog(dialog);
        // Closed with 0 only when `inDialog` left it open; callers that click a button have closed
        // it already.
        if (dialog->isVisible())
            dialog->done(0);
    });
    click(button);
    JOURNEY_WAIT(QStringLiteral("the settings came and went"), driver.done());
}

void ServiceJourneys::cardMenuEntry(const QString &entry)
{
    MainWindow *window = mainWindow();
    QVERIFY(window);
    // The My projects page, found by object name; when it is hidden, its title bar button shows
    // it.
    auto *projects = window->findChild<MyVideosLibrary *>(QStringLiteral("MyVideosLibrary"));
    QVERIFY(projects);
    if (!projects->isVisible()) {
        click(buttonWithText(window, QStringLiteral("My projects")));
        JOURNEY_WAIT(QStringLiteral("My projects shows"), projects->isVisible());
    }
    // The card of the project the editor has open, which is the one made by `makeTinyProject`.
    MyVideosClipWidget *card = projects->clipWidget(currentDocument());
    QVERIFY(card);
    JOURNEY_WAIT(QStringLiteral("the project's card shows"), card->isVisible());
    // Waits for the page to finish sliding in, so the menu button is clicked where it came to
    // rest.
    waitStill(window);
    click(card->menuButton());
    JOURNEY_WAIT(QStringLiteral("the card's menu offers \"%1\"").arg(entry), menuEntry(entry));
    recorder().step(QStringLiteral("card-menu"));
    click(menuEntry(entry));
}

void ServiceJourneys::upload()
{
    recorder().beginJourney(QStringLiteral("17-upload"), QStringLiteral("17. Upload"));
    makeTinyProject();
    // A failed QVERIFY inside `makeTinyProject` only returns from that helper; this check stops
    // the whole journey.
    if (QTest::currentTestFailed())
        return;
    ProgressDialog *progress = programUi()->progressDialog();

    // From the done page: YouTube asks for the title first.
    ShownBox complete;
    // Ready before the export, to catch the "Upload complete!" box at its end.
    auto completeBox = answerBox(1, &complete, QStringLiteral("youtube-complete"));
    exportProject(QStringLiteral("services upload"), false, [this](ExportDialog *dialog) {
        JOURNEY_WAIT(QStringLiteral("the export reaches the done page"),
                     onExportPage(dialog, "DonePage"));
        waitStill(dialog);
        recorder().step(QStringLiteral("done-page"));
        // The first click on YouTube asks for the title; the second click below starts the upload.
        click(dialog->button(ExportDialog::Youtube));
        auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("TitleEdit"));
        JOURNEY_WAIT(QStringLiteral("YouTube asks for the video's title"),
                     title && title->isVisible());
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Journey upload"));
        recorder().step(QStringLiteral("youtube-title"));
        click(dialog->button(ExportDialog::Youtube));
    });
    JOURNEY_WAIT(QStringLiteral("\"Upload complete!\" for YouTube"), completeBox->done());
    JOURNEY_CHECK(QStringLiteral("the progress went \"Connect to: Youtube\", then \"Upload to "
                                 "service: Youtube\""),
                  progressTitleSeen(QStringLiteral("Connect to: Youtube")) &&
                      progressTitleSeen(QStringLiteral("Upload to service: Youtube")));
    JOURNEY_CHECK(QStringLiteral("the box is titled \"Upload complete!\" (%1)").arg(complete.title),
                  complete.title == QStringLiteral("Upload complete!"));
    // True when any part of the last multipart upload carries the typed title.
    bool titled = false;
    for (const MultipartPart &part : qAsConst(m_fake->lastParts))
        titled = titled || part.body.contains("Journey upload");
    // At least one request to the YouTube upload path, and the last of them carried a body.
    JOURNEY_CHECK(
        QStringLiteral("the video reached the YouTube fake with its title"),
        m_fake->count(QStringLiteral("/upload/youtube/v3/videos")) >= 1 &&
            m_fake->requestsTo(QStringLiteral("/upload/youtube/v3/videos")).last().bodySize > 0 &&
            titled);
    // Exactly one consent page so far: this first upload's, through the fake's browser hook.
    JOURNEY_CHECK(QStringLiteral("the browser was asked once for the consent"),
                  m_fake->openedUrls.size() == 1);
    JOURNEY_WAIT(QStringLiteral("the progress window went"), !progress->isVisible());

    // A sign-in the user leaves open (Google Drive was not signed in to yet): a second upload is
    // refused meanwhile, and a cancel ends the sign-in.
    m_consent = false;
    m_progressTitles.clear();
    cardMenuEntry(QStringLiteral("Upload GoogleDrive"));
    JOURNEY_WAIT(QStringLiteral("the sign-in page went to the browser"), m_signInPages.size() == 1);
    JOURNEY_CHECK(QStringLiteral("the progress shows \"Connect to: GoogleDrive\""),
                  progress->isVisible() &&
                      progress->windowTitle() == QStringLiteral("Connect to: GoogleDrive"));
    recorder().step(QStringLiteral("signing-in"));
    {
        ShownBox refused;
        auto box = answerBox(1, &refused, QStringLiteral("second-upload-refused"));
        // Asked while the Google Drive sign-in is still open.
        cardMenuEntry(QStringLiteral("Upload DropBox"));
        JOURNEY_WAIT(QStringLiteral("a second upload is refused"), box->done());
        JOURNEY_CHECK(
            QStringLiteral("the box says \"Uploader alredy running!\" (%1)").arg(refused.title),
            refused.title == QStringLiteral("Uploader alredy running!"));
        JOURNEY_CHECK(QStringLiteral("the first upload still signs in"),
                      progress->isVisible() &&
                          progress->windowTitle() == QStringLiteral("Connect to: GoogleDrive") &&
                          m_signInPages.size() == 1);
    }
    ShownBox cancelled;
    auto cancelledBox = answerBox(1, &cancelled, QStringLiteral("sign-in-cancelled"));
    // The progress window's first button cancels what it shows.
    VorButton *cancel = progress->button(0);
    QVERIFY(cancel);
    click(cancel);
    JOURNEY_WAIT(QStringLiteral("the cancel is told"), cancelledBox->done());
    JOURNEY_CHECK(QStringLiteral("\"Authorization cancelled\" (%1)").arg(cancelled.text),
                  cancelled.text == QStringLiteral("Authorization cancelled"));
    JOURNEY_WAIT(QStringLiteral("the progress window went"), !progress->isVisible());
    // Restored so the uploads below sign in through the fake's browser.
    m_consent = true;

    // From the project card's menu: Google Drive, then Dropbox.
    const QList<QPair<QString, QString>> services = {
        {QStringLiteral("GoogleDrive"), QStringLiteral("/upload/drive/v2/files")},
        {QStringLiteral("DropBox"), QStringLiteral("/2/files/upload")}};
    for (const auto &service : services) {
        m_progressTitles.clear();
        ShownBox done;
        // The step name is the lowercased service name, e.g. "googledrive-complete".
        auto box = answerBox(1, &done, service.first.toLower() + QStringLiteral("-complete"));
        cardMenuEntry(QStringLiteral("Upload ") + service.first);
        JOURNEY_WAIT(QStringLiteral("\"Upload complete!\" for %1").arg(service.first), box->done());
        JOURNEY_CHECK(QStringLiteral("titled \"Upload complete!\" after \"Connect to: %1\" and "
                                     "\"Upload to service: %1\"")
                          .arg(service.first),
                      done.title == QStringLiteral("Upload complete!") &&
                          progressTitleSeen(QStringLiteral("Connect to: ") + service.first) &&
                          progressTitleSeen(QStringLiteral("Upload to service: ") + service.first));
        int received = 0;
        for (const HttpRequest &request : m_fake->server().requests)
            received += request.path.startsWith(service.second) && request.bodySize > 0;
        JOURNEY_CHECK(QStringLiteral("the video reached the %1 fake").arg(service.first),
                      received >= 1);
        JOURNEY_WAIT(QStringLiteral("the progress window went"), !progress->isVisible());
    }

    // Every request the fake saw in this journey must have passed its checks.
    JOURNEY_CHECK(QStringLiteral("the service fake saw only what a well-behaved client sends"),
                  m_fake->problems.isEmpty());
    recorder().step(QStringLiteral("uploads-done"));
}

void ServiceJourneys::powerOff()
{
    recorder().beginJourney(QStringLiteral("18-power-off"), QStringLiteral("18. Power-off"));
    ProgressDialog *progress = programUi()->progressDialog();
    // Verified here because this journey depends on the login manager `initTestCase` registered.
    QVERIFY(m_login);

    // The countdown cancelled: the done page with the box unticked, nothing asked of the
    // login manager.
    m_progressTitles.clear();
    exportProject(QStringLiteral("services countdown"), true, [&](ExportDialog *dialog) {
        JOURNEY_WAIT(QStringLiteral("the countdown starts at \"Shutdown in 15 sec\""),
                     progress->isVisible() &&
                         progress->windowTitle() == QStringLiteral("Shutdown in 15 sec"));
        recorder().step(QStringLiteral("countdown"));
        JOURNEY_WAIT(QStringLiteral("a second later \"Shutdown in 14 sec\""),
                     progress->windowTitle() == QStringLiteral("Shutdown in 14 sec"));
        // The first button of the progress window cancels the countdown.
        click(progress->button(0));
        JOURNEY_WAIT(QStringLiteral("a cancel shows the done page"),
                     onExportPage(dialog, "DonePage") && !progress->isVisible());
        auto *box = dialog->findChild<VorButton *>(QStringLiteral("TurnOffButton"));
        JOURNEY_CHECK(QStringLiteral("the box is unticked"), box && !box->isChecked());
        recorder().step(QStringLiteral("cancelled"));
    });
    // The cancelled countdown made no call.
    JOURNEY_CHECK(QStringLiteral("the login manager was not asked"), m_login->calls().isEmpty());

    // Let run: the seconds count down to 0, the project is saved, then the login manager is
    // asked once, interactively.
    m_progressTitles.clear();
    // Set before the export, so this answer is in place when the countdown ends.
    m_login->setAnswer(QString(), false);
    // Captured inside the dialog's callback, checked after the dialog has closed.
    QDateTime savedBeforeCountdown;
    exportProject(QStringLiteral("services power-off"), true, [&](ExportDialog *dialog) {
        JOURNEY_WAIT(QStringLiteral("the countdown starts"),
                     progress->isVisible() &&
                         progress->windowTitle() == QStringLiteral("Shutdown in 15 sec"));
        // The export saved the project as it began; autosave rests while the dialog is open.
        savedBeforeCountdown = QFileInfo(m_projectFile).lastModified();
        JOURNEY_WAIT(QStringLiteral("the countdown reaches \"Shutdown in 0 sec\""),
                     progressTitleSeen(QStringLiteral("Shutdown in 0 sec")));
        recorder().step(QStringLiteral("zero"));
        // The first countdown was cancelled, so this quit is the first one.
        JOURNEY_WAIT(QStringLiteral("the program ends after the granted power-off"), m_quits == 1);
        // In place of the program's end the journey closes the finished export's window.
        JOURNEY_CHECK(QStringLiteral("the box stays ticked"),
                      dialog->findChild<VorButton *>(QStringLiteral("TurnOffButton"))->isChecked());
    });
    // Sixteen titles, from "Shutdown in 15 sec" down to "Shutdown in 0 sec".
    QStringList expected;
    for (int second = 15; second >= 0; --second)
        expected << QStringLiteral("Shutdown in %1 sec").arg(second);
    // A title may be recorded both on a change and on a Show; removing duplicates keeps the first
    // of each, so the order stays that of the countdown.
    QStringList counted = m_progressTitles.filter(QStringLiteral("Shutdown in"));
    counted.removeDuplicates();
    JOURNEY_CHECK(QStringLiteral("every second from 15 to 0 was shown (%1)")
                      .arg(counted.join(QStringLiteral(", "))),
                  counted == expected);
    // One entry in each list: a single call, and interactive.
    JOURNEY_CHECK(QStringLiteral("one interactive PowerOff reached the login manager"),
                  m_login->calls() == QList<bool>{true} &&
                      m_login->interactiveFlags() == QList<bool>{true});
    // Strictly later: the save before the call is not the one made when the export began.
    JOURNEY_CHECK(QStringLiteral("the project was saved again before it (at %1, before the "
                                 "countdown at %2)")
                      .arg(m_savedAtPowerOff.toString(Qt::ISODateWithMs),
                           savedBeforeCountdown.toString(Qt::ISODateWithMs)),
                  m_savedAtPowerOff.isValid() && savedBeforeCountdown.isValid() &&
                      m_savedAtPowerOff > savedBeforeCountdown);
    recorder().step(QStringLiteral("powered-off"));

    // Refused: the user learns it, and the done page stays.
    m_login->setAnswer(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), false);
    ShownBox refusal;
    // Ready before the export, since the refusal's box shows while the dialog is open.
    auto refusalBox = answerBox(1, &refusal, QStringLiteral("refused"));
    exportProject(QStringLiteral("services refused"), true, [&](ExportDialog *dialog) {
        JOURNEY_WAIT(QStringLiteral("the countdown starts"),
                     progress->isVisible() &&
                         progress->windowTitle() == QStringLiteral("Shutdown in 15 sec"));
        JOURNEY_WAIT(QStringLiteral("the refusal is told"), refusalBox->done());
        JOURNEY_CHECK(
            QStringLiteral("\"The computer could not be turned off.\" (%1)").arg(refusal.text),
            refusal.text == QStringLiteral("The computer could not be turned off."));
        JOURNEY_WAIT(QStringLiteral("the done page stays, the box unticked"),
                     onExportPage(dialog, "DonePage"));
        recorder().step(QStringLiteral("done-after-refusal"));
    });
    // Two calls in all: the granted one and this refused one.
    JOURNEY_CHECK(QStringLiteral("the login manager was asked once more"),
                  m_login->calls().size() == 2);
    // A refusal does not call the quit handler, so the count stays at the one from the granted
    // power-off.
    JOURNEY_CHECK(QStringLiteral("the program goes on"), m_quits == 1 && mainWindow()->isVisible());
}

void ServiceJourneys::settings()
{
    recorder().beginJourney(QStringLiteral("19-settings"), QStringLiteral("19. Settings"));
    MainWindow *window = mainWindow();
    QVERIFY(window);
    VorTranslator *translator = VorApplication::instance()->translator();
    QVERIFY(translator);
    const QString english = translator->localeByLanguage(QStringLiteral("en"));
    const QString german = translator->localeByLanguage(QStringLiteral("de"));
    QVERIFY(!german.isEmpty());

    // The language: the window's texts change at the click.
    withSettings([&](SettingsDialog *dialog) {
        recorder().step(QStringLiteral("settings"));
        auto *languages = dialog->findChild<VorComboBox *>(QStringLiteral("LanguageList"));
        QVERIFY(languages);
        // Checking the entry's button selects it as a click in the popup would; the entry is found
        // by the data the translator holds for that locale's index.
        const auto choose = [&](const QString &locale) {
            VorButton *entry =
                listEntry(languages, translator->data(translator->indexOfLocale(locale)));
            QVERIFY(entry);
            entry->setChecked(true);
        };
        choose(german);
        // The dialog retranslates at once, before it is closed.
        JOURNEY_WAIT(QStringLiteral("the settings are German at once"),
                     dialog->windowTitle() == QStringLiteral("Einstellungen"));
        waitStill(dialog);
        // The German labels must be there and the English one gone, so a window that showed both
        // would not pass.
        JOURNEY_CHECK(QStringLiteral("the main window is German at once"),
                      buttonWithText(window, QStringLiteral("Video exportieren")) &&
                          buttonWithText(window, QStringLiteral("Meine Projekte")) &&
                          !buttonWithText(window, QStringLiteral("Export video")));
        recorder().step(QStringLiteral("german"));
        choose(english);
        JOURNEY_WAIT(QStringLiteral("and English again"),
                     dialog->windowTitle() == QStringLiteral("Settings") &&
                         buttonWithText(window, QStringLiteral("Export video")));
    });

    // The sound device: the player's sound follows the choice.
    JOURNEY_SCREEN(screen);
    // Button 1 closes the dialog after the choice; `withSettings` then sees it hidden and leaves
    // it.
    const auto chooseDevice = [&](const char *device) {
        withSettings([&](SettingsDialog *dialog) {
            auto *devices = dialog->findChild<VorComboBox *>(QStringLiteral("AudioDeviceList"));
            VorButton *entry = devices ? listEntry(devices, QLatin1String(device)) : nullptr;
            QVERIFY(entry);
            entry->setChecked(true);
            JOURNEY_WAIT(QStringLiteral("%1 chosen").arg(QLatin1String(device)),
                         devices->currentData().toString() == QLatin1String(device));
            recorder().step(QStringLiteral("device-") + QLatin1String(device));
            click(dialog->button(1));
        });
    };
    auto *playButton = screen.player->findChild<VorButton *>(QStringLiteral("PlayButton"));
    QVERIFY(playButton);
    // The tone is the project's first second: each device hears it from the start.
    const auto playFromStart = [&] {
        // Pauses first if playing, so the seek below starts from a stopped player.
        if (screen.player->state() == Player::Playing)
            click(playButton);
        // A click at the position slider's left end goes to the start.
        auto *slider = screen.player->findChild<QWidget *>(QStringLiteral("PlayerPosSlider"));
        QVERIFY(slider);
        // The slider's left end, one pixel in and halfway up.
        click(slider, QPoint(1, slider->height() / 2));
        JOURNEY_WAIT(QStringLiteral("the player is back at the start"),
                     screen.player->currentTime().ticks() < Time::fromMsec(100).ticks());
        click(playButton);
    };
    // Only bytes played after `before` count, so sound from an earlier run on that device is not
    // taken as heard now.
    const auto heardOn = [&](const char *device) {
        const int before = m_sound->played(QLatin1String(device)).size();
        // The fake device's time passes as the journey says; the player's reader needs real time.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kWaitMs) {
            // Each round advances the fake device by a fixed amount and waits 10 ms in real time,
            // until the time limit.
            m_sound->advance(100 * 10000);
            QTest::qWait(10);
            if (anyNonZero(m_sound->played(QLatin1String(device)).mid(before)))
                return true;
        }
        return false;
    };
    chooseDevice(kSinkA);
    // The choice reaches the stored settings as the device's id.
    JOURNEY_CHECK(QStringLiteral("the choice is stored"),
                  SettingsProvider::instance()->get_audioRenderDevice() == QLatin1String(kSinkA));
    playFromStart();
    JOURNEY_WAIT(QStringLiteral("the play button plays from the start"),
                 screen.player->state() == Player::Playing);
    JOURNEY_CHECK(QStringLiteral("the tone is heard on %1").arg(QLatin1String(kSinkA)),
                  heardOn(kSinkA));
    chooseDevice(kSinkB);
    playFromStart();
    JOURNEY_WAIT(QStringLiteral("it plays from the start again"),
                 screen.player->state() == Player::Playing);
    // How much A had played at the switch; only what comes after it is checked.
    const int onA = m_sound->played(QLatin1String(kSinkA)).size();
    JOURNEY_CHECK(
        QStringLiteral("the tone is heard on %1 after the switch").arg(QLatin1String(kSinkB)),
        heardOn(kSinkB));
    // Bytes on A after the switch may exist, but they must all be zero.
    JOURNEY_CHECK(QStringLiteral("and no longer on %1").arg(QLatin1String(kSinkA)),
                  !anyNonZero(m_sound->played(QLatin1String(kSinkA)).mid(onA)));
    // Paused through the player's state directly, not through the button.
    if (screen.player->state() == Player::Playing)
        screen.player->setState(Player::Paused);

    // The statistics: on, requests reach the collection; off, they stop at once.
    withSettings([&](SettingsDialog *dialog) {
        VorButton *box = buttonWithText(dialog, QStringLiteral("Send anonymous usage stats"));
        QVERIFY(box);
        // Clicked only when unticked, so the box ends ticked whatever its state was before.
        if (!box->isChecked())
            click(box);
        JOURNEY_CHECK(QStringLiteral("statistics ticked"), box->isChecked());
        click(dialog->button(1));
    });
    JOURNEY_CHECK(QStringLiteral("sending is on"), MetricSender::isEnabled());
    // Counts the site's requests, leaving out those to the update path.
    const auto metricRequests = [this] {
        int count = 0;
        for (const HttpRequest &request : m_site.requests)
            count += request.path != QLatin1String(kUpdatePath);
        return count;
    };
    withSettings([&](SettingsDialog *dialog) {
        // Opening the settings is itself counted; it reaches the collection now.
        JOURNEY_WAIT(QStringLiteral("requests reach the statistics fake"), metricRequests() > 0);
        recorder().step(QStringLiteral("statistics-on"));
        VorButton *box = buttonWithText(dialog, QStringLiteral("Send anonymous usage stats"));
        QVERIFY(box);
        click(box);
        JOURNEY_CHECK(QStringLiteral("statistics unticked"), !box->isChecked());
        click(dialog->button(1));
    });
    // Taken after statistics were turned off and the dialog was closed.
    const int sentBefore = metricRequests();
    JOURNEY_CHECK(QStringLiteral("sending is off, nothing left queued"),
                  !MetricSender::isEnabled() && MetricSender::queuedParts().isEmpty());
    // A third opening, closed with button 0, must queue nothing.
    withSettings([&](SettingsDialog *dialog) {
        JOURNEY_CHECK(QStringLiteral("opening the settings queues nothing now"),
                      MetricSender::queuedParts().isEmpty());
        click(dialog->button(0));
    });
    JOURNEY_CHECK(QStringLiteral("no request reached the statistics fake since"),
                  metricRequests() == sentBefore);

    // The update check: the service announces a newer version.
    ShownBox update;
    // Ready before the checks are turned on, since the box appears once the service has answered.
    auto updateBox = answerBox(1, &update, QStringLiteral("update-available"));
    withSettings([&](SettingsDialog *dialog) {
        VorButton *box =
            buttonWithText(dialog, QStringLiteral("Check for the updates automatically"));
        QVERIFY(box);
        // Off, as `beforeProgram` wrote it into the ini.
        JOURNEY_CHECK(QStringLiteral("update checks are off"), !box->isChecked());
        click(box);
        click(dialog->button(1));
    });
    JOURNEY_WAIT(QStringLiteral("the update service is asked and the box shows"),
                 updateBox->done());
    // Only a request to the update path with the expected `ver` query value counts.
    bool asked = false;
    for (const HttpRequest &request : qAsConst(m_site.requests))
        asked = asked ||
                (request.path == QLatin1String(kUpdatePath) &&
                 request.query.queryItemValue(QStringLiteral("ver")) == QLatin1String("2.4.5"));
    JOURNEY_CHECK(QStringLiteral("the update service was asked with the running version"), asked);
    JOURNEY_CHECK(QStringLiteral("\"Update available!\" (%1)").arg(update.title),
                  update.title == QStringLiteral("Update available!") &&
                      update.text.contains(QLatin1String(kNewVersion)));
    // The title bar is checked only after the box has gone.
    JOURNEY_WAIT(QStringLiteral("the box went"), !anyBoxShown());
    auto *label = window->findChild<QLabel *>(QStringLiteral("UpdateLabel"));
    JOURNEY_WAIT(QStringLiteral("the title bar says \"Update available\""),
                 label && label->isVisible() && label->text().contains("Update available"));
    waitStill(window);
    recorder().step(QStringLiteral("update-label"));
    // Cleared so that only URLs opened by this click count.
    m_urls.urls.clear();
    click(label, QPoint(label->width() / 3, label->height() / 2));
    JOURNEY_WAIT(QStringLiteral("the change log opens through the desktop"),
                 !m_urls.urls.isEmpty());
    // The first URL opened after the click must use https, and its path must end in
    // "changelog.html".
    JOURNEY_CHECK(
        QStringLiteral("the change log's address (%1)").arg(m_urls.urls.first().toString()),
        m_urls.urls.first().scheme() == QLatin1String("https") &&
            m_urls.urls.first().path().endsWith(QLatin1String("changelog.html")));
}

JOURNEY_SET("services", ServiceJourneys)

#include "journeys_services.moc"
