/*
 * Tests Application with a FakeShellUi that records errors, questions and progress instead of
 * showing them, a real ini settings file and the real project storage. Through d() the cases reach
 * Application::Private to call the autosave timeout directly, read its timer and flags, and swap
 * its hooks (loadContent, startEngine, probeCapabilities, drawRandom, publishCrashProperties) for
 * slow, failing or scripted ones, restoring each afterwards. Saves and settings reach the disk
 * through DiskWriter later, so cases call writesSettled before reading a file or removing folders.
 * Full disks come from FileSizeLimit{0}, and MessageCapture collects log and metric lines.
 */
#include "application.h"
#include "application_p.h"
#include "crashinstaller/crashinstaller.h"
#include "document/document.h"
#include "filesizelimit.h"
#include "helddiskwriter.h"
#include "messagecapture.h"
#include "metrics/metricsender.h"
#include "metrics/sourceformats.h"
#include "platform/files/diskwriter.h"
#include "programtestmain.h"
#include "project/documentsstorage.h"
#include "repositories/favoritessaver.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"
#include "shared/settingsprovider.h"
#include "shellui.h"
#include "ui.h"
#include "ui/appshellui.h"
#include "ui/mainwindow.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/widgets/vortitlebar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>
#include <chrono>
#include <thread>

namespace {

// The windows the application would ask, with answers the test sets.
class FakeShellUi : public ShellUi
{
public:
    // Paused by default, so an autosave saves unless a case says otherwise.
    PlayerState state = PlayerState::Paused;
    bool exporting = false;
    QStringList errors;
    int crashQuestions = 0;
    // Whether the user agrees to send a crash report; off by default.
    bool consent = false;

    // While true the splash counts as up, which lets a case hide the progress behind it.
    bool splash = false;
    bool progressVisible = false;
    QStringList progressTitles;
    // Each finishProgress delay, in call order.
    QList<int> finishDelays;
    // How long the progress was up when it was finished.
    qint64 progressUpMs = -1;
    // Started by showProgress and read by finishProgress.
    QElapsedTimer progressClock;

    PlayerState playerState() override { return state; }
    bool isExportRunning() override { return exporting; }
    bool isSplashVisible() override { return splash; }
    bool isProgressVisible() override { return progressVisible; }
    void showProgress(const QString &title) override
    {
        progressTitles.append(title);
        progressVisible = true;
        progressClock.start();
    }
    void finishProgress(int delayMs) override
    {
        finishDelays.append(delayMs);
        progressUpMs = progressClock.elapsed();
        progressVisible = false;
    }
    void showError(const QString &text) override { errors.append(text); }
    // Counts every question; answers yes only with consent and a non-empty summary and file list.
    bool askSendCrashReport(const QString &summary, const QStringList &files) override
    {
        ++crashQuestions;
        return consent && !summary.isEmpty() && !files.isEmpty();
    }
};

void writeFile(const QString &path, const QByteArray &content)
{
    // A file that cannot be opened is skipped silently; the case's own checks then fail.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

} // namespace

// What the settings handed over is on disk, and its result taken in.
static bool writesSettled()
{
    // False when writes are still pending after 60 s.
    const bool written = plat::files::DiskWriter::instance()->flush(60000);
    // Lets queued notices, such as failure reports, reach the UI before the case looks.
    QCoreApplication::processEvents();
    return written;
}

class tst_Application : public QObject
{
    Q_OBJECT

public:
    // The application is not owned: main makes it and keeps it for the whole run.
    explicit tst_Application(Application *app) : m_app(app) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initMakesTheMainWindow();
    void mainWindowTitleFollowsTheProject();
    void closingTheMainWindowSavesItsPlace();

    void restoreChoosesProject();
    void restoreReportsProjectThatFailsToLoad();
    void switchToCurrentDoesNothing();

    void autosaveTimeout_data();
    void autosaveTimeout();
    void suspendedAutosaveSavesNothing();
    void intervalChangeRestartsTimer();
    void quitSaves_data();
    void quitSaves();
    void quitWritesWhatWaits();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void failedSettingsSaveIsReportedOnce();

    void crashPropertiesAndMaintenanceMode();
    void crashPropertiesFromManyThreads();
    void maintenanceAccess();

    void capabilityGate_data();
    void capabilityGate();
    void randomPicks_data();
    void randomPicks();
    void randomPickRedrawsTheLastIndex();
    void switchAskedDuringASwitchRunsAfterIt();
    void switchProgress_data();
    void switchProgress();
    void programShellLetsAutosaveSave();
    void failedLoadKeepsTheCurrentProject();
    void failedLinkOpeningIsCounted();
    void favouritesOfBuiltInLibrariesAreSaved();
    void crashReportsNeedHttpsAndConsent_data();
    void crashReportsNeedHttpsAndConsent();

    void tempVideosFollowTheProject();

    void previewCacheNames_data();
    void previewCacheNames();
    void previewCacheCleanup_data();
    void previewCacheCleanup();
    void previewCacheLeavesForeignFilesAndLinks();
    void previewCacheOfAProjectOpenedMeanwhileIsKept_data();
    void previewCacheOfAProjectOpenedMeanwhileIsKept();

private:
    Application::Private *d() const { return m_app->d.get(); }
    // A load that takes the given time on the worker.
    void slowLoads(int msec);
    DocumentsStorage *storage() const { return m_app->documentsStorage(); }
    Document *newProject(const QString &title, int daysOld);
    QString projectFile(Document *doc) const { return storage()->documentFilePath(doc); }
    void resetProjects();
    // The project of a fresh last session; its file once its first save is on disk, empty when
    // there is no project or the save did not land.
    QString restoredProjectFile();

    Application *m_app;
    FakeShellUi m_ui;
    SettingsProvider *m_settings = nullptr;
};

void tst_Application::initTestCase()
{
    // The provider gets the application as parent and is not deleted by the test; its file lies in
    // the program's config folder.
    m_settings =
        new SettingsProvider(VorApplication::appConfigDir() + QStringLiteral("/vorvideoeditor.ini"),
                             QSettings::IniFormat, m_app);
    // init must succeed, as every case relies on its storage, libraries and window.
    QVERIFY(m_app->init());
    QVERIFY(storage());
    // The first switch starts autosave; init does not.
    QVERIFY(!d()->autosaveTimer.isActive());
    // From here on the application asks the fake for its answers.
    ShellUi::setInstance(&m_ui);
}

void tst_Application::init()
{
    // Each case starts with a fresh fake: no errors, no progress, the player paused.
    m_ui = FakeShellUi();
    ShellUi::setInstance(&m_ui);
    // Five minutes, the interval the timer checks expect (5 * 60000 ms).
    m_settings->set_autosaveInterval(UiEnums::AutosaveInterval::Every_5_mins);
}

void tst_Application::cleanup()
{
    // Undoes what the quit and suspension cases leave behind, which would otherwise stop autosaves
    // in later cases.
    d()->quitting = false;
    m_app->setAutosaveSuspended(false);
    d()->packageExportRunning = false;
}

Document *tst_Application::newProject(const QString &title, int daysOld)
{
    // createDocument may fail; callers check for null.
    Document *doc = storage()->createDocument(Enums::Simple);
    if (!doc)
        return nullptr;
    doc->setTitle(title);
    // Backdated by daysOld days, so restore and the clean-up see it at that age.
    doc->setModifiedTime(QDateTime::currentDateTime().addDays(-daysOld));
    // Saving the meta lists the project in storage with that age without loading its content.
    storage()->saveDocumentMeta(doc);
    return doc;
}

QString tst_Application::restoredProjectFile()
{
    // After the reset there is no project, so restore has to make one.
    resetProjects();
    m_app->restoreLastSession();
    Document *doc = m_app->currentDocument();
    // Empty when the save did not reach the disk within the flush bound.
    if (!doc || !writesSettled())
        return {};
    return projectFile(doc);
}

void tst_Application::resetProjects()
{
    // The saves of the last case land before the folders go, or they would come back.
    QVERIFY2(writesSettled(), "the saves of the last case to end");
    // With the folders gone and no last project set, storage holds nothing for the next restore.
    QDir(storage()->rootFolderPath()).removeRecursively();
    m_settings->set_lastOpenedDocUuid(QString());
    // Each case starts like a new run: nothing current yet.
    d()->currentDocument = nullptr;
}

void tst_Application::initMakesTheMainWindow()
{
    // The splash hands over to the window the UI root made during init.
    auto *ui = qobject_cast<Ui *>(m_app->ui());
    QVERIFY(ui);
    auto *window = qobject_cast<MainWindow *>(ui->mainWindow());
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    // The built-in libraries, in their order, with their definitions.
    QList<MediaLibraryModel *> models;
    // Children come in creation order, so the order compared is the order in which the application
    // made them.
    for (QObject *child : m_app->children()) {
        if (auto *model = qobject_cast<MediaLibraryModel *>(child))
            models.append(model);
    }
    // Exactly three models among the direct children.
    QCOMPARE(models.size(), 3);
    QCOMPARE(models.at(0), m_app->libraryModel(Enums::TextClip));
    QCOMPARE(models.at(1), m_app->libraryModel(Enums::TransitionClip));
    QCOMPARE(models.at(2), m_app->libraryModel(Enums::EffectClip));
    // Each built-in library has at least one entry after init.
    for (MediaLibraryModel *model : models)
        QVERIFY(model->rowCount() > 0);
    // The window deletes itself on close and has no parent, so nothing else owns it.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!window->parent());
}

void tst_Application::mainWindowTitleFollowsTheProject()
{
    // A fixed version so the expected title is known.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.5"));
    resetProjects();
    Document *titled = newProject(QStringLiteral("Holiday"), 1);
    Document *untitled = newProject(QString(), 2);
    QVERIFY(titled && untitled);
    MainWindow window;
    QLabel *label = window.titleBar()->titleLabel();
    const QString product = QStringLiteral("Vornaxa Video Editor 2.4.5");

    // A switch may load first, so the label is polled; title edits then change it at once.
    m_app->setCurrentDocument(untitled);
    QTRY_COMPARE(label->text(), product);
    m_app->setCurrentDocument(titled);
    // A titled project adds "  -" to the product name; clearing the title removes it again.
    QTRY_COMPARE(label->text(), product + QStringLiteral("  -"));
    titled->setTitle(QString());
    QCOMPARE(label->text(), product);
    titled->setTitle(QStringLiteral("Trip"));
    QCOMPARE(label->text(), product + QStringLiteral("  -"));
    // The old project's title no longer reaches the window.
    m_app->setCurrentDocument(untitled);
    // Clearing and then setting the title makes sure the old project really changes.
    titled->setTitle(QString());
    titled->setTitle(QStringLiteral("Again"));
    QCOMPARE(label->text(), product);
}

void tst_Application::closingTheMainWindowSavesItsPlace()
{
    // Otherwise closing the only window could quit the test application.
    m_app->setQuitOnLastWindowClosed(false);
    QPointer<MainWindow> window = new MainWindow;
    window->setGeometry(40, 50, 900, 600);
    QSignalSpy closed(window.data(), &MainWindow::closed);
    // The place is saved on close, not before.
    QVERIFY(!VorWindow::hasSavedGeometry(window));
    QVERIFY(window->close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(VorWindow::hasSavedGeometry(window));
    // WA_DeleteOnClose deletes the window later, and the QPointer turns null then.
    QTRY_VERIFY(!window);
}

void tst_Application::restoreChoosesProject()
{
    // Named project wins over a newer one.
    resetProjects();
    Document *older = newProject(QStringLiteral("older"), 3);
    Document *newer = newProject(QStringLiteral("newer"), 1);
    QVERIFY(older && newer);
    const QString olderUuid = older->uuid();
    const QString newerUuid = newer->uuid();
    m_settings->set_lastOpenedDocUuid(olderUuid);
    // One change and one path signal show that restore switched exactly once.
    QSignalSpy changed(m_app, &Application::currentDocumentChanged);
    QSignalSpy path(m_app, &Application::currentDocumentPathChanged);
    m_app->restoreLastSession();
    QVERIFY(m_app->currentDocument());
    QCOMPARE(m_app->currentDocument()->uuid(), olderUuid);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(path.count(), 1);
    // The path signal carries the project file's path.
    QCOMPARE(path.first().first().toString(), projectFile(m_app->currentDocument()));
    // The first switch starts autosave with the 5-minute interval set in init.
    QVERIFY(d()->autosaveTimer.isActive());
    QCOMPARE(d()->autosaveTimer.interval(), 5 * 60000);

    // A setting that names no project: the newest one.
    m_settings->set_lastOpenedDocUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    // An unknown uuid falls back to the newest project (1 day old, not 3), the setting is
    // rewritten to it, and no error is shown.
    m_app->restoreLastSession();
    QCOMPARE(m_app->currentDocument()->uuid(), newerUuid);
    QCOMPARE(m_settings->get_lastOpenedDocUuid(), newerUuid);
    QVERIFY(m_ui.errors.isEmpty());
}

void tst_Application::restoreReportsProjectThatFailsToLoad()
{
    resetProjects();
    Document *broken = newProject(QStringLiteral("broken"), 2);
    QVERIFY(broken);
    const QString uuid = broken->uuid();
    m_settings->set_lastOpenedDocUuid(uuid);
    // Whatever was current from the previous case.
    Document *before = m_app->currentDocument();
    // Listed by its meta, unreadable as a whole.
    storage()->loadDocuments();
    // The storage is reloaded and its writes settled, so no late save overwrites the corrupt file
    // written next.
    QVERIFY2(writesSettled(), "the projects to reach the disk");
    writeFile(projectFile(broken), "{ not json");
    m_app->restoreLastSession();

    // One error naming the project; the application goes on with another project, while the broken
    // one stays listed and its folder, named by its uuid, stays on disk.
    QCOMPARE(m_ui.errors.size(), 1);
    QVERIFY(m_ui.errors.first().contains(QStringLiteral("broken")));
    QVERIFY(m_app->currentDocument());
    QVERIFY(m_app->currentDocument() != before);
    QVERIFY(m_app->currentDocument()->uuid() != uuid);
    bool stillListed = false;
    for (Document *doc : storage()->allDocuments())
        stillListed = stillListed || doc->uuid() == uuid;
    QVERIFY(stillListed);
    QVERIFY(QFileInfo::exists(storage()->rootFolderPath() + QStringLiteral("/") + uuid));
}

void tst_Application::switchToCurrentDoesNothing()
{
    resetProjects();
    m_app->restoreLastSession();
    Document *doc = m_app->currentDocument();
    QVERIFY(doc);
    QSignalSpy changed(m_app, &Application::currentDocumentChanged);
    MessageCapture capture;
    // Setting the current project again and setting null both change nothing; null is logged as
    // critical with exactly this text.
    m_app->setCurrentDocument(doc);
    m_app->setCurrentDocument(nullptr);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(capture.criticals, QStringList{QStringLiteral("Trying to set null document")});
}

void tst_Application::autosaveTimeout_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("nextInterval"); // -1: timer stays stopped
    using S = ShellUi::PlayerState;
    // Paused: saved, and the timer goes back to the set interval of 5 minutes.
    QTest::newRow("paused") << int(S::Paused) << false << true << 5 * 60000;
    // Playing or scrubbing: not saved, tried again after 30 seconds.
    QTest::newRow("playing") << int(S::Playing) << false << false << 30000;
    QTest::newRow("scrubbing") << int(S::Scrubbing) << false << false << 30000;
    // An export blocks the save whatever the player does, and the timer restarts at 300000 ms.
    QTest::newRow("exporting") << int(S::Paused) << true << false << 300000;
    QTest::newRow("exporting while playing") << int(S::Playing) << true << false << 300000;
    // Without a player nothing is saved and the timer stays stopped.
    QTest::newRow("no player") << int(S::NoPlayer) << false << false << -1;
}

void tst_Application::autosaveTimeout()
{
    QFETCH(int, state);
    QFETCH(bool, exporting);
    QFETCH(bool, saved);
    QFETCH(int, nextInterval);
    // Removing the file lets its existence afterwards show whether the timeout saved.
    const QString file = restoredProjectFile();
    QVERIFY2(!file.isEmpty(), "the new project to reach the disk");
    QVERIFY(QFile::remove(file));

    m_ui.state = ShellUi::PlayerState(state);
    m_ui.exporting = exporting;
    // Stopped first, so isActive afterwards shows whether the timeout restarted it.
    d()->autosaveTimer.stop();
    d()->onAutosaveTimerTimeout();
    QVERIFY2(writesSettled(), "the save to reach the disk");
    QCOMPARE(QFileInfo::exists(file), saved);
    QCOMPARE(d()->autosaveTimer.isActive(), nextInterval >= 0);
    if (nextInterval >= 0)
        QCOMPARE(d()->autosaveTimer.interval(), nextInterval);
}

void tst_Application::suspendedAutosaveSavesNothing()
{
    const QString file = restoredProjectFile();
    QVERIFY2(!file.isEmpty(), "the new project to reach the disk");
    QVERIFY(QFile::remove(file));
    // Suspending stops the timer.
    m_app->setAutosaveSuspended(true);
    QVERIFY(!d()->autosaveTimer.isActive());
    // Neither a timeout nor an explicit save writes while suspended.
    d()->onAutosaveTimerTimeout();
    m_app->saveCurrentDocument();
    QVERIFY2(writesSettled(), "any save to reach the disk");
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!d()->autosaveTimer.isActive());

    // Resuming restarts the timer at the set interval, and saves work again.
    m_app->setAutosaveSuspended(false);
    QVERIFY(d()->autosaveTimer.isActive());
    QCOMPARE(d()->autosaveTimer.interval(), 5 * 60000);
    m_app->saveCurrentDocument();
    QVERIFY2(writesSettled(), "the save to reach the disk");
    QVERIFY(QFileInfo::exists(file));
}

void tst_Application::intervalChangeRestartsTimer()
{
    // Changing the interval starts the timer even while autosave is suspended; cleanup lifts the
    // suspension afterwards.
    m_app->setAutosaveSuspended(true);
    m_settings->set_autosaveInterval(UiEnums::AutosaveInterval::Every_2_mins);
    QVERIFY(d()->autosaveTimer.isActive());
    QCOMPARE(d()->autosaveTimer.interval(), 2 * 60000);
    m_settings->set_autosaveInterval(UiEnums::AutosaveInterval::Every_20_mins);
    QCOMPARE(d()->autosaveTimer.interval(), 20 * 60000);
}

void tst_Application::quitSaves_data()
{
    QTest::addColumn<bool>("lowMemory"); // the low-memory save instead of quitting
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<bool>("packageExport");
    QTest::addColumn<bool>("saved");
    // A suspension through the application, as with the export dialog open, does not stop the quit
    // or low-memory save; the package export's suspension does.
    QTest::newRow("idle") << false << false << false << true;
    QTest::newRow("export dialog open") << false << true << false << true;
    QTest::newRow("package export writing") << false << true << true << false;
    QTest::newRow("low memory, idle") << true << false << false << true;
    QTest::newRow("low memory, export dialog open") << true << true << false << true;
    QTest::newRow("low memory, package export writing") << true << true << true << false;
}

void tst_Application::quitSaves()
{
    QFETCH(bool, lowMemory);
    QFETCH(bool, suspended);
    QFETCH(bool, packageExport);
    QFETCH(bool, saved);
    const QString file = restoredProjectFile();
    QVERIFY2(!file.isEmpty(), "the new project to reach the disk");
    m_ui.errors.clear();
    QVERIFY(QFile::remove(file));
    // The package export suspends through the storage UI interface of Private, the export dialog
    // through Application.
    if (packageExport)
        static_cast<StorageUi *>(d())->setAutosaveSuspended(true);
    else if (suspended)
        m_app->setAutosaveSuspended(true);
    // The storage UI the rest of the program reaches is this same Private object.
    QCOMPARE(StorageUi::instance(), static_cast<StorageUi *>(d()));

    if (lowMemory) {
        // The low-memory handler saves like a quit and tells the user once, with "out of memory"
        // in the text.
        m_app->handleLowMemory();
        QVERIFY2(writesSettled(), "the save to reach the disk");
        QCOMPARE(QFileInfo::exists(file), saved);
        QVERIFY2(m_ui.errors.size() == 1, qPrintable(m_ui.errors.join(QStringLiteral(" | "))));
        QVERIFY(m_ui.errors.first().contains(QStringLiteral("out of memory")));
        // Both suspensions are lifted here, since this branch returns early.
        static_cast<StorageUi *>(d())->setAutosaveSuspended(false);
        m_app->setAutosaveSuspended(false);
        return;
    }
    // The run's source formats are queued for the metrics before the wait for them (when the
    // user allows metrics; no collection address is set, so nothing is sent).
    MetricSender::setEnabled(true);
    registerSourceFormat(QStringLiteral("mkv"));
    // Earlier cases may have queued parts; only those the quit adds are compared.
    const QStringList queued = MetricSender::queuedParts();
    // Quitting saves, stops the timer and queues the run's source formats.
    m_app->handleAboutToQuit();
    QCOMPARE(QFileInfo::exists(file), saved);
    QVERIFY(!d()->autosaveTimer.isActive());
    const QStringList parts = MetricSender::queuedParts().mid(queued.size());
    QCOMPARE(parts.size(), 1);
    // Exactly one new part, carrying the "mkv" format.
    QVERIFY2(parts.first().contains(QStringLiteral("sfmt:mkv:")), qPrintable(parts.first()));
    // After quitting the timer's timeout saves nothing.
    m_app->setAutosaveSuspended(false);
    // The file exists only when the quit saved, so the removal may fail only when nothing was
    // saved.
    QVERIFY(QFile::remove(file) || !saved);
    // The quitting flag stays set until cleanup, so even unsuspended the timeout saves nothing.
    d()->onAutosaveTimerTimeout();
    QVERIFY2(writesSettled(), "any save to reach the disk");
    QVERIFY(!QFileInfo::exists(file));
}

// An autosave hands the project over and returns while the disk does not answer; quitting
// waits until what was handed over is on disk.
void tst_Application::quitWritesWhatWaits()
{
    const QString file = restoredProjectFile();
    QVERIFY2(!file.isEmpty(), "the new project to reach the disk");
    Document *doc = m_app->currentDocument();
    // Reads the file as it is on disk, empty when it cannot be opened.
    const auto onDisk = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    doc->setTitle(QStringLiteral("Edited before quitting"));
    // Holds every write until released.
    HeldDiskWriter held;
    d()->onAutosaveTimerTimeout();
    // The autosave returned while its write was still held.
    QVERIFY2(!held.letGoOnItsOwn(), "the autosave waited for the disk");
    QVERIFY(!onDisk().contains("Edited before quitting"));

    // The disk answers a moment after the quit began.
    std::thread answer([&held] {
        // The pause lets the quit begin waiting before the write goes through.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held.release();
    });
    // Blocks until the held write is done, which the other thread allows after 200 ms.
    m_app->handleAboutToQuit();
    answer.join();
    // Nothing is pending for the project file, the edit is on disk, and no failed save was
    // reported.
    QVERIFY(!plat::files::DiskWriter::instance()->pendingContent(file));
    QVERIFY(onDisk().contains("Edited before quitting"));
    QVERIFY2(m_ui.errors.filter(QStringLiteral("could not be saved")).isEmpty(),
             qPrintable(m_ui.errors.join(QStringLiteral(" | "))));
}

void tst_Application::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("autosave") << "autosave";
    QTest::newRow("project switch") << "switch";
    QTest::newRow("quit") << "quit";
}

// A save on a full disk tells the user, once, that the edits are not saved, and the last saved
// project stays on disk whole.
void tst_Application::failedSaveIsReported()
{
    QFETCH(QString, when);
    resetProjects();
    // A second project, so the switch has somewhere to go.
    Document *other = newProject(QStringLiteral("other"), 1);
    QVERIFY(other);
    m_app->restoreLastSession();
    Document *doc = m_app->currentDocument();
    QVERIFY(doc && doc != other);
    const QString file = projectFile(doc);
    QVERIFY2(writesSettled(), "the new project to reach the disk");
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file as last saved, compared after the failed save to show it stayed whole.
    const QByteArray before = saved.readAll();
    saved.close();
    doc->setTitle(QStringLiteral("Edited <title>"));
    // Settings changed by earlier cases reach the disk while it has room; a failed save of
    // theirs would be a report of its own.
    m_settings->sync();
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    // No failure is left over from earlier cases.
    QVERIFY(!m_settings->lastSaveFailed());
    // From here only the full disk's errors count.
    m_ui.errors.clear();

    {
        // A limit of zero makes writes fail until the block ends; isValid shows the limit took
        // effect.
        FileSizeLimit limit{0};
        QVERIFY(limit.isValid());
        MessageCapture capture;
        if (when == "autosave") {
            // Two timeouts, one report: the second failed save is not told again.
            d()->onAutosaveTimerTimeout();
            d()->onAutosaveTimerTimeout();
        } else if (when == "switch") {
            m_app->setCurrentDocument(other);
        } else {
            m_app->handleAboutToQuit();
        }
        // The writes end while the disk is still full; quitting waits for them by itself.
        if (when != "quit")
            QVERIFY2(writesSettled(), "the saves to end");
    }
    // A switch to another project saves the settings too, whose failure is a report of its own.
    const bool choiceChanged = when == "switch" && other->uuid() != doc->uuid();
    // One error for the project, plus one for the settings when the switch changed the chosen
    // project.
    QVERIFY2(m_ui.errors.size() == (choiceChanged ? 2 : 1),
             qPrintable(m_ui.errors.join(QStringLiteral(" | "))));
    // The error names the project by its edited title.
    QCOMPARE(m_ui.errors.filter(QStringLiteral("Edited <title>")).size(), 1);
    if (choiceChanged)
        QCOMPARE(m_ui.errors.filter(QStringLiteral("The settings could not be saved")).size(), 1);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The failed save left the previous file untouched.
    QCOMPARE(saved.readAll(), before);
    saved.close();

    // Room again: the next save stores the edit and says nothing.
    const int told = m_ui.errors.size();
    // With room the save succeeds, stores the edit and adds no error; in the autosave row a
    // further timeout says nothing either.
    QVERIFY(storage()->saveDocument(doc));
    QVERIFY2(writesSettled(), "the save with room to reach the disk");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("Edited <title>"));
    saved.close();
    QVERIFY2(m_ui.errors.size() == told, qPrintable(m_ui.errors.join(QStringLiteral(" | "))));
    m_ui.errors.clear();
    if (when == "autosave") {
        d()->onAutosaveTimerTimeout();
        QVERIFY(m_ui.errors.isEmpty());
    }
}

// A switch on a full disk keeps the previous whole settings file, so the next start still
// opens the project chosen before; the user is told once per run of failed saves, and at quit,
// with the window gone, only the log hears of it.
void tst_Application::failedSettingsSaveIsReportedOnce()
{
    resetProjects();
    Document *first = newProject(QStringLiteral("first"), 1);
    Document *second = newProject(QStringLiteral("second"), 2);
    Document *third = newProject(QStringLiteral("third"), 3);
    QVERIFY(first && second && third);
    // The first project is the choice on disk before the disk fills.
    m_app->setCurrentDocument(first);
    m_settings->sync();
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    QVERIFY(!m_settings->lastSaveFailed());
    const QString path = m_settings->fileName();
    const auto fileContent = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = fileContent();
    // The settings file must have content for the comparison to mean anything.
    QVERIFY(!before.isEmpty());
    const auto settingsErrors = [this] {
        return m_ui.errors.filter(QStringLiteral("The settings could not be saved"));
    };
    m_ui.errors.clear();

    {
        FileSizeLimit limit{0};
        QVERIFY(limit.isValid());
        MessageCapture capture;
        // Two switches and a volume change on a full disk give one settings error, and the file
        // keeps its earlier bytes.
        m_app->setCurrentDocument(second);
        m_app->setCurrentDocument(third);
        // Toggles between 40 and 41 so the value really changes.
        m_settings->set_playerVolume(m_settings->get_playerVolume() == 40 ? 41 : 40);
        // Lets the queued report reach the fake UI.
        QCoreApplication::processEvents();
        QVERIFY2(settingsErrors().size() == 1, qPrintable(m_ui.errors.join(QStringLiteral(" | "))));
        QCOMPARE(fileContent(), before);
    }
    // Read through a copy so the values come from the file's bytes: QSettings objects on the same
    // file in one process share changes held in memory.
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    QVERIFY(QFile::copy(path, copy));
    // The file still names the first project, the choice before the full disk.
    QCOMPARE(QSettings(copy, QSettings::IniFormat).value(QStringLiteral("lastOpenedDocUuid")),
             QVariant(first->uuid()));
    QFile::remove(copy);

    // Room again: the switch's choice reaches the file and a later full disk is told anew.
    m_settings->sync();
    // The sync with room lands and clears the failure state.
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    QVERIFY(!m_settings->lastSaveFailed());
    m_ui.errors.clear();
    {
        FileSizeLimit limit{0};
        QVERIFY(limit.isValid());
        MessageCapture capture;
        // A new full disk after a success is reported again, once.
        m_app->setCurrentDocument(second);
        QVERIFY2(settingsErrors().size() == 1, qPrintable(m_ui.errors.join(QStringLiteral(" | "))));
    }

    m_settings->sync();
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    QVERIFY(!m_settings->lastSaveFailed());
    // Once the quit has begun, failures no longer reach the UI.
    m_app->handleAboutToQuit();
    m_ui.errors.clear();
    {
        FileSizeLimit limit{0};
        QVERIFY(limit.isValid());
        MessageCapture capture;
        // The failed sync sets lastSaveFailed and logs a warning but shows no box.
        m_settings->set_lastOpenedDocUuid(third->uuid());
        m_settings->sync();
        QVERIFY(m_settings->lastSaveFailed());
        QVERIFY2(settingsErrors().isEmpty(), qPrintable(m_ui.errors.join(QStringLiteral(" | "))));
        QVERIFY2(!capture.warnings.filter(QStringLiteral("settings could not be saved")).isEmpty(),
                 qPrintable(capture.warnings.join(QStringLiteral(" | "))));
    }
    // A last sync with room leaves a good file and no failure for later cases.
    m_settings->sync();
    QVERIFY2(writesSettled(), "the settings to reach the disk");
    QVERIFY(!m_settings->lastSaveFailed());
}

void tst_Application::crashPropertiesAndMaintenanceMode()
{
    // The second set replaces the value, and removing an absent name does nothing.
    m_app->setCrashProperty(QStringLiteral("encoder"), QStringLiteral("write video"));
    m_app->setCrashProperty(QStringLiteral("encoder"), QStringLiteral("write audio"));
    m_app->removeCrashProperty(QStringLiteral("absent"));
    // The pointer stays live: it shows the removal below without being fetched again.
    const QHash<QString, QString> *table = m_app->crashProperties();
    QCOMPARE(table->value(QStringLiteral("encoder")), QStringLiteral("write audio"));
    m_app->removeCrashProperty(QStringLiteral("encoder"));
    QVERIFY(table->isEmpty());

    QSignalSpy spy(m_app, &Application::maintenanceModeStateChanged);
    // Setting the mode to its current value emits nothing, so three calls give two signals.
    m_app->setMaintenanceMode(true);
    m_app->setMaintenanceMode(true);
    m_app->setMaintenanceMode(false);
    QCOMPARE(spy.count(), 2);
}

// Every change publishes the crash layer's copy under the table's lock: whatever the threads'
// order, the copy published last is the table as it ends.
void tst_Application::crashPropertiesFromManyThreads()
{
    QMutex publishedMutex;
    QHash<QString, QString> published;
    int publishes = 0;
    // Saved here and put back once the threads end.
    const auto previous = d()->publishCrashProperties;
    QAtomicInt unlocked;
    QMutex *tableMutex = &d()->crashPropertiesMutex;
    // Runs for each publish: checks the table's lock and keeps the last copy.
    d()->publishCrashProperties = [&](const QHash<QString, QString> &copy) {
        // The table's lock is held by the publishing thread, so nobody can take it now.
        if (tableMutex->tryLock()) {
            tableMutex->unlock();
            unlocked.ref();
        }
        // A slow crash layer widens the window in which another setter could overtake.
        QThread::usleep(QRandomGenerator::global()->bounded(50));
        QMutexLocker lock(&publishedMutex);
        published = copy;
        ++publishes;
    };
    QVector<QThread *> threads;
    // Six threads, 300 changes each, over four names, "key0" to "key3".
    for (int t = 0; t < 6; ++t) {
        threads.append(QThread::create([this, t] {
            for (int i = 0; i < 300; ++i) {
                const QString name = QStringLiteral("key%1").arg(i % 4);
                // Every fifth step by (i + t) removes: for t = 0 at i = 0, 5, 10, for t = 1 at i =
                // 4, 9, 14; the others set values like "2-17", naming thread and step.
                if ((i + t) % 5 == 0)
                    m_app->removeCrashProperty(name);
                else
                    m_app->setCrashProperty(name, QStringLiteral("%1-%2").arg(t).arg(i));
            }
        }));
        threads.last()->start();
    }
    // Each thread gets 60 s to finish.
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    d()->publishCrashProperties = previous;
    QVERIFY(publishes > 0);
    // No publish ran without the lock, and the last copy published equals the final table.
    QCOMPARE(unlocked.loadAcquire(), 0);
    QCOMPARE(published, *m_app->crashProperties());
    // The four keys go so later cases see an empty table.
    for (int i = 0; i < 4; ++i)
        m_app->removeCrashProperty(QStringLiteral("key%1").arg(i));
}

void tst_Application::maintenanceAccess()
{
    QVERIFY(m_app->isMaintenanceModeAvailable());
    QCOMPARE(int(m_app->maintenanceModeModifiers()), 0x0C000000);
    QCOMPARE(m_app->maintenanceModeCode(), QStringLiteral("plank"));
    // The libraries' tool tips follow the mode.
    m_app->setMaintenanceMode(true);
    QVERIFY(MediaLibraryModel::diagnosticToolTips());
    m_app->setMaintenanceMode(false);
    QVERIFY(!MediaLibraryModel::diagnosticToolTips());
}

void tst_Application::capabilityGate_data()
{
    // Each row fixes whether the engine starts and the bits the probe returns, and expects the
    // gate's result and exactly the metric, warning and box texts, empty for none.
    QTest::addColumn<bool>("engineStarts");
    QTest::addColumn<uint>("caps");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("metric");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("box");
    const QString dx11 = QStringLiteral("Hardware based DirectX 11 is not supported on this PC.");
    const QString dx9 =
        QStringLiteral("Couldn't create a critical component. Please make sure that the latest "
                       "video drivers and OS updates are installed.");
    const QString dwrite =
        QStringLiteral("DirectWrite interfaces is not fully supported on this PC.");
    // When the engine does not start nothing is reported, whatever the bits.
    QTest::newRow("engine fails") << false << 0xFFu << false << ""
                                  << ""
                                  << "";
    QTest::newRow("no hardware device")
        << true << 0x1Du << false << "\ncompat\t-1\tdx11\r" << dx11 << dx11;
    QTest::newRow("no second device")
        << true << 0x17u << false << "\ncompat\t-1\tdx9\r" << dx9 << dx9;
    // With both devices missing only the first failure is reported.
    QTest::newRow("neither device: the first wins")
        << true << 0x05u << false << "\ncompat\t-1\tdx11\r" << dx11 << dx11;
    // A missing text layer is logged and counted but lets the gate pass, with no box.
    QTest::newRow("no text layer")
        << true << 0x1Bu << true << "\ncompat\t-1\tdirectwrite\r" << dwrite << "";
    QTest::newRow("everything") << true << 0x7Fu << true << ""
                                << ""
                                << "";
}

void tst_Application::capabilityGate()
{
    QFETCH(bool, engineStarts);
    QFETCH(uint, caps);
    QFETCH(bool, passes);
    QFETCH(QString, metric);
    QFETCH(QString, warning);
    QFETCH(QString, box);
    // The hooks are replaced for the call and put back before any check can end the case.
    const auto start = d()->startEngine;
    const auto probe = d()->probeCapabilities;
    d()->startEngine = [engineStarts] { return engineStarts; };
    d()->probeCapabilities = [caps] { return quint32(caps); };
    DocumentsStorage *storageBefore = storage();
    bool result;
    MessageCapture capture;
    {
        // A refusal ends init before anything is made, so init itself can be asked again; a
        // pass would build a second set of libraries, so only the gate is asked then.
        result = passes ? d()->passesCapabilityGate() : m_app->init();
    }
    d()->startEngine = start;
    d()->probeCapabilities = probe;
    QCOMPARE(result, passes);
    // The storage object is unchanged: a refusal built nothing new.
    QCOMPARE(storage(), storageBefore);
    QStringList metrics;
    // Metric lines are the info lines that begin with "\n".
    for (const QString &info : capture.infos) {
        if (info.startsWith(QLatin1Char('\n')))
            metrics.append(info);
    }
    QCOMPARE(metrics, metric.isEmpty() ? QStringList() : QStringList{metric});
    QCOMPARE(capture.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    QCOMPARE(m_ui.errors, box.isEmpty() ? QStringList() : QStringList{box});
}

void tst_Application::randomPicks_data()
{
    // uuids and folders are parallel: item i has uuid i in folder i.
    QTest::addColumn<bool>("motion");
    QTest::addColumn<QStringList>("uuids");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("expected"); // the distinct results of many calls
    const QString motion = QStringLiteral("{A3B445C3-868C-452E-8818-447A27B8DCF0}");
    const QString other = QStringLiteral("{00000000-0000-0000-0000-0000000000F0}");
    const QString none = QStringLiteral("{70bf0ef1-45c0-400d-a8d8-e9a6f69cd34b}");
    const QString random = QStringLiteral("{12376f4e-d17e-4626-b074-02953fb16341}");
    const QString noEffect = QStringLiteral("{248bb39a-17aa-11e9-ab14-d663bd873d93}");
    const QString randomEffect = QStringLiteral("{4809C2DA-E18D-44F5-8F25-F8298C3D3EEB}");
    const QString a = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-00000000000B}");
    // The "none" and "random" transitions are never picked, so with only them the result is "".
    QTest::newRow("transitions: none to pick")
        << false << QStringList{none, random} << QStringList{other, other} << QStringList{""};
    QTest::newRow("transitions: one") << false << QStringList{none, random, a}
                                      << QStringList{other, other, other} << QStringList{a};
    QTest::newRow("transitions: two") << false << QStringList{a, none, b}
                                      << QStringList{other, other, other} << QStringList{a, b};
    // Motion effects come only from the motion folder and never from the two special entries, so a
    // is the one pick and b, elsewhere, is not.
    QTest::newRow("motion: only the motion folder")
        << true << QStringList{noEffect, a, randomEffect, b}
        << QStringList{motion, motion, motion, other} << QStringList{a};
    // Lower-casing a special uuid makes it an ordinary entry that can be picked.
    QTest::newRow("motion: uuids compared exactly")
        << true << QStringList{randomEffect.toLower(), a} << QStringList{motion, motion}
        << QStringList{a, randomEffect.toLower()};
    // An empty library gives "".
    QTest::newRow("motion: empty") << true << QStringList{} << QStringList{} << QStringList{""};
}

void tst_Application::randomPicks()
{
    QFETCH(bool, motion);
    QFETCH(QStringList, uuids);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, expected);
    MediaLibraryModel model;
    for (int i = 0; i < uuids.size(); ++i) {
        MediaLibraryItem item;
        // The type matches the library swapped in below.
        item.type = motion ? Enums::EffectClip : Enums::TransitionClip;
        item.uuid = uuids.at(i);
        item.folders = QStringList{folders.at(i)};
        model.items().append(item);
    }
    // A reference to the pointer inside Private, so the model can be swapped in and put back.
    MediaLibraryModel *&slot = motion ? d()->effectsModel : d()->transitionsModel;
    MediaLibraryModel *kept = slot;
    slot = &model;
    QStringList picks;
    // With two entries the no-repeat rule makes the picks alternate, so twelve calls see both.
    for (int i = 0; i < 12; ++i)
        picks.append(motion ? m_app->randomMotionEffectUuid() : m_app->randomTransitionUuid());
    // Put back before any comparison can end the case.
    slot = kept;
    QStringList distinct = picks;
    distinct.removeDuplicates();
    std::sort(distinct.begin(), distinct.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(distinct, expected);
    // Never the same twice in a row while two or more can be picked.
    for (int i = 1; expected.size() > 1 && i < picks.size(); ++i)
        QVERIFY2(picks.at(i) != picks.at(i - 1), qPrintable(picks.join(QLatin1Char(' '))));
}

void tst_Application::randomPickRedrawsTheLastIndex()
{
    MediaLibraryModel model;
    for (const char *uuid :
         {"{00000000-0000-0000-0000-00000000000A}", "{00000000-0000-0000-0000-00000000000B}",
          "{00000000-0000-0000-0000-00000000000C}"}) {
        MediaLibraryItem item;
        item.uuid = QString::fromLatin1(uuid);
        model.items().append(item);
    }
    MediaLibraryModel *kept = d()->transitionsModel;
    const auto draw = d()->drawRandom;
    d()->transitionsModel = &model;
    // -1: no earlier pick, so the first draw is taken as it comes.
    d()->lastTransitionIndex = -1;
    // Scripted draws; the comments below trace the index each gives.
    QList<quint32> script{5, 5, 7, 3};
    int draws = 0;
    d()->drawRandom = [&] { return script.at(draws++); };
    const QString first = m_app->randomTransitionUuid();  // 5 % 3 = 2
    const QString second = m_app->randomTransitionUuid(); // 2 again, so 7 % 3 = 1
    const QString third = m_app->randomTransitionUuid();  // 3 % 3 = 0
    d()->drawRandom = draw;
    d()->transitionsModel = kept;
    QCOMPARE(first, QStringLiteral("{00000000-0000-0000-0000-00000000000C}"));
    QCOMPARE(second, QStringLiteral("{00000000-0000-0000-0000-00000000000B}"));
    QCOMPARE(third, QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
    // Four draws for three picks: only the repeat was drawn again.
    QCOMPARE(draws, 4);
}

void tst_Application::slowLoads(int msec)
{
    DocumentsStorage *docs = storage();
    // Captures the storage, not the test, and loads as usual after the delay; callers save and
    // restore the previous hook.
    d()->loadContent = [docs, msec](Document *doc) {
        QThread::msleep(ulong(msec));
        return docs->loadDocumentContent(doc);
    };
}

// A switch asked for by a timer or queued call while another one pumps events waits for it;
// the later request is the one left current.
void tst_Application::switchAskedDuringASwitchRunsAfterIt()
{
    resetProjects();
    Document *first = newProject(QStringLiteral("first"), 2);
    Document *second = newProject(QStringLiteral("second"), 1);
    QVERIFY(first && second);
    const auto load = d()->loadContent;
    // 300 ms per load keeps the first switch busy when the timer fires.
    slowLoads(300);
    QList<Document *> order;
    QList<bool> pendingAtSignal;
    QMetaObject::Connection c = connect(m_app, &Application::currentDocumentChanged, this,
                                        [&](Document *doc) { order.append(doc); });
    // Fires at 50 ms, inside the first switch's load.
    QTimer::singleShot(50, m_app, [this, second] { m_app->setCurrentDocument(second); });
    m_app->setCurrentDocument(first);
    disconnect(c);
    d()->loadContent = load;
    // The first switch completes and signals before the second, and the second is left current.
    QCOMPARE(order, (QList<Document *>{first, second}));
    QCOMPARE(m_app->currentDocument(), second);
    // No switch is marked as running afterwards, and autosave runs.
    QVERIFY(!d()->switching);
    QVERIFY(d()->autosaveTimer.isActive());
}

void tst_Application::switchProgress_data()
{
    QTest::addColumn<int>("loadMs");
    QTest::addColumn<bool>("splash");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("shown");
    // A 50 ms load ends before the progress would show; 900 ms shows it unless the splash is up
    // and nothing forces it.
    QTest::newRow("quick") << 50 << false << false << false;
    QTest::newRow("slow") << 900 << false << false << true;
    QTest::newRow("slow behind the splash") << 900 << true << false << false;
    // Forcing shows it even behind the splash and for a 300 ms load.
    QTest::newRow("forced behind the splash") << 300 << true << true << true;
}

void tst_Application::switchProgress()
{
    QFETCH(int, loadMs);
    QFETCH(bool, splash);
    QFETCH(bool, force);
    QFETCH(bool, shown);
    resetProjects();
    Document *doc = newProject(QStringLiteral("slow"), 1);
    QVERIFY(doc);
    m_ui.splash = splash;
    const auto load = d()->loadContent;
    slowLoads(loadMs);
    QElapsedTimer clock;
    qint64 shownAfter = -1;
    QTimer watch;
    // Every 5 ms notes when the progress first shows and, in forced rows, sets the force flag
    // again.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (shownAfter < 0 && m_ui.progressVisible)
            shownAfter = clock.elapsed();
        if (force)
            d()->forceProgress = true;
    });
    watch.start(5);
    clock.start();
    // Returns at the end of the switch, which pumps events so the watch timer fires.
    m_app->setCurrentDocument(doc);
    watch.stop();
    d()->loadContent = load;
    QCOMPARE(m_app->currentDocument(), doc);
    if (!shown) {
        QVERIFY(m_ui.progressTitles.isEmpty());
        QVERIFY(m_ui.finishDelays.isEmpty());
        return;
    }
    // Shown once, with this title.
    QCOMPARE(m_ui.progressTitles, QStringList{QStringLiteral("Load project...")});
    // Up for less than half a second, it stays so long more. (A loaded machine may have kept it
    // up for longer by the end of the switch: then it may go at once.)
    QCOMPARE(m_ui.finishDelays.size(), 1);
    if (m_ui.progressUpMs < 500)
        QCOMPARE(m_ui.finishDelays.first(), 500);
    // Unforced, the progress appears only after half a second.
    if (!force)
        QVERIFY2(shownAfter >= 500, qPrintable(QString::number(shownAfter)));
}

// With the program's own answers, an open project autosaves (no player yet means a paused one).
void tst_Application::programShellLetsAutosaveSave()
{
    // The program's real shell answers instead of the fake.
    AppShellUi shell;
    ShellUi::setInstance(&shell);
    resetProjects();
    // No player before a project is open.
    QCOMPARE(shell.playerState(), ShellUi::PlayerState::NoPlayer);
    Document *doc = newProject(QStringLiteral("autosaved"), 1);
    QVERIFY(doc);
    m_app->setCurrentDocument(doc);
    QCOMPARE(m_app->currentDocument(), doc);
    // After the switch the player counts as paused and no export runs, so the autosave may save.
    QCOMPARE(shell.playerState(), ShellUi::PlayerState::Paused);
    QVERIFY(!shell.isExportRunning());
    const QString file = projectFile(m_app->currentDocument());
    QVERIFY2(writesSettled(), "the new project to reach the disk");
    QVERIFY(QFile::remove(file));
    d()->onAutosaveTimerTimeout();
    // The fake is set back before the last checks, since shell is a local.
    ShellUi::setInstance(&m_ui);
    QVERIFY2(writesSettled(), "the autosave to reach the disk");
    QVERIFY(QFileInfo::exists(file));
}

// A project that cannot be read: the open one stays, the dialog goes, autosave goes on and the
// user is told which project it was.
void tst_Application::failedLoadKeepsTheCurrentProject()
{
    resetProjects();
    Document *open = newProject(QStringLiteral("open"), 2);
    Document *unreadable = newProject(QStringLiteral("unreadable"), 1);
    QVERIFY(open && unreadable);
    m_app->setCurrentDocument(open);
    QCOMPARE(m_app->currentDocument(), open);
    const auto load = d()->loadContent;
    // Every load takes 700 ms, longer than the progress' half-second wait, and fails.
    d()->loadContent = [](Document *) {
        QThread::msleep(700);
        return false;
    };
    QSignalSpy changed(m_app, &Application::currentDocumentChanged);
    m_app->setCurrentDocument(unreadable);
    d()->loadContent = load;
    QCOMPARE(m_app->currentDocument(), open);
    // No change signal: the open project stays current.
    QCOMPARE(changed.count(), 0);
    // The progress came up once and is gone again.
    QCOMPARE(m_ui.progressTitles.size(), 1);
    QVERIFY(!m_ui.progressVisible);
    QCOMPARE(m_ui.errors.size(), 1);
    // The error names the project in quotes.
    QVERIFY(m_ui.errors.first().contains(QStringLiteral("\"unreadable\"")));
    // Autosave runs on and is not left suspended.
    QVERIFY(d()->autosaveTimer.isActive());
    QVERIFY(!d()->autosaveSuspended);
}

void tst_Application::failedLinkOpeningIsCounted()
{
    MessageCapture capture;
    // The failure is logged as exactly one metric line, in which the address does not appear.
    emit m_app->ui()->shellExecuteFailed(QStringLiteral("https://example.invalid"), 2);
    QCOMPARE(capture.infos, QStringList{QStringLiteral("\nerr0\t\t\r")});
}

// Each of the transitions and effects libraries has a saver that follows its favourites.
void tst_Application::favouritesOfBuiltInLibrariesAreSaved()
{
    // Only direct children count: two savers for three libraries.
    const QList<FavoritesSaver *> savers =
        m_app->findChildren<FavoritesSaver *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(savers.size(), 2);
    for (Enums::ClipType type : {Enums::TransitionClip, Enums::EffectClip}) {
        // Every saver is flushed first, so only the signal sent next can make one dirty.
        for (FavoritesSaver *saver : savers)
            saver->saveNow();
        emit m_app->libraryModel(type)->favoritesChanged();
        int dirty = 0;
        for (FavoritesSaver *saver : savers)
            dirty += saver->isDirty();
        // A change in one library marks exactly one saver.
        QCOMPARE(dirty, 1);
    }
    // Flushed at the end so no pending save leaks into later cases.
    for (FavoritesSaver *saver : savers)
        saver->saveNow();
}

void tst_Application::crashReportsNeedHttpsAndConsent_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("consent");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("keptForNextStart");
    // Without an address, or with plain http, the user is not asked and the report stays.
    QTest::newRow("no address") << "" << true << 0 << true;
    QTest::newRow("plain http") << "http://127.0.0.1:9/upload" << true << 0 << true;
    // Declining removes the report.
    QTest::newRow("declined") << "https://127.0.0.1:9/upload" << false << 1 << false;
    // Consent given, but nobody listens: the report stays for the next start.
    QTest::newRow("send fails") << "https://127.0.0.1:9/upload" << true << 1 << true;
}

void tst_Application::crashReportsNeedHttpsAndConsent()
{
    QFETCH(QString, url);
    QFETCH(bool, consent);
    QFETCH(int, questions);
    QFETCH(bool, keptForNextStart);
    // The folder and the report in it vanish with the case.
    QTemporaryDir folder;
    // A minimal report file; its name gives the subfolder "crash-100-7".
    writeFile(folder.filePath(QStringLiteral("crash-100-7.txt")),
              "report: 1\nsignal: 11 SIGSEGV\ntime: 100\nbacktrace:\nx\nend of report\n");
    m_settings->set_crashReportUrl(url);
    m_ui.consent = consent;
    // The call returns 0 in every row.
    QCOMPARE(m_app->offerCrashReports(folder.path(), QSslConfiguration::defaultConfiguration()), 0);
    QCOMPARE(m_ui.crashQuestions, questions);
    // Kept means still found by collectReports for the next start.
    QCOMPARE(CrashInstaller::collectReports(folder.path()).size(), keptForNextStart ? 1 : 0);
    // In every row the report has been moved into its own folder as report.txt.
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("crash-100-7/report.txt"))));
    // Cleared so later cases send no reports.
    m_settings->set_crashReportUrl(QString());
}

void tst_Application::tempVideosFollowTheProject()
{
    // VVE_FFMPEG can name an ffmpeg binary; otherwise it is looked up on the PATH.
    const QString ffmpeg = qEnvironmentVariable("VVE_FFMPEG", QStringLiteral("ffmpeg"));
    QTemporaryDir media;
    QStringList sources;
    // Both letter cases of the suffix.
    for (const QString &name : {QStringLiteral("a.MTS"), QStringLiteral("b.mts")}) {
        const QString path = media.filePath(name);
        // A one-second 64x64 test picture, written as an MPEG transport stream.
        const int rc = QProcess::execute(
            ffmpeg,
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc2=size=64x64:rate=10:duration=1"), QStringLiteral("-c:v"),
             QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
             QStringLiteral("-f"), QStringLiteral("mpegts"), path});
        // Without a working ffmpeg the case is skipped, not failed.
        if (rc != 0)
            QSKIP("ffmpeg could not make a transport stream");
        sources.append(path);
    }
    resetProjects();
    Document *first = newProject(QStringLiteral("first"), 1);
    Document *second = newProject(QStringLiteral("second"), 1);
    QVERIFY(first && second);
    // Loaded so the project's media library can take the items.
    QVERIFY(storage()->loadDocumentContent(first));
    QVector<MediaLibraryItem> items;
    for (const QString &source : sources) {
        MediaLibraryItem item;
        item.type = Enums::VideoClip;
        item.uuid = QUuid::createUuid().toString();
        item.fileInfo = QFileInfo(source);
        items.append(item);
    }
    first->mediaLibraryModel()->mergeItems(items);

    const QDir vtemp(VorApplication::appDataDir() + QStringLiteral("/vtemp"));
    // Each source gets an mp4 copy named by its item's uuid and over 4096 bytes, ".current" names
    // the project owning the folder, and no temporary files are left.
    m_app->onUpdateTempVideos(first);
    for (const MediaLibraryItem &item : items)
        QVERIFY(QFileInfo(vtemp.filePath(item.uuid + QStringLiteral(".mp4"))).size() > 4096);
    QFile owner(vtemp.filePath(QStringLiteral(".current")));
    QVERIFY(owner.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(owner.readAll()), first->uuid());
    owner.close();
    QVERIFY(vtemp.entryList({QStringLiteral("*.tmp*")}, QDir::Files).isEmpty());

    // Another project takes the folder: the first one's copies go, a foreign file stays.
    writeFile(vtemp.filePath(QStringLiteral("holiday.mp4")), "not ours");
    // The second project has no items: only the foreign file remains, and ".current" names the
    // second project.
    m_app->onUpdateTempVideos(second);
    QCOMPARE(vtemp.entryList({QStringLiteral("*.mp4")}, QDir::Files),
             QStringList{QStringLiteral("holiday.mp4")});
    QVERIFY(owner.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(owner.readAll()), second->uuid());
}

void tst_Application::previewCacheNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    // A braced uuid in either case with a lower-case ".dat" counts; no braces, another suffix,
    // another name, a non-hex digit or ".DAT" do not.
    QTest::newRow("lower") << "{6f1a3b9c-0d2e-4f5a-8b7c-9d0e1f2a3b4c}.dat" << true;
    QTest::newRow("upper") << "{6F1A3B9C-0D2E-4F5A-8B7C-9D0E1F2A3B4C}.dat" << true;
    QTest::newRow("no braces") << "6f1a3b9c-0d2e-4f5a-8b7c-9d0e1f2a3b4c.dat" << false;
    QTest::newRow("other suffix") << "{6f1a3b9c-0d2e-4f5a-8b7c-9d0e1f2a3b4c}.txt" << false;
    QTest::newRow("glob lookalike") << "notes.dat" << false;
    QTest::newRow("bad digits") << "{6f1a3b9c-0d2e-4f5a-8b7c-9d0e1f2a3b4z}.dat" << false;
    QTest::newRow("upper suffix") << "{6f1a3b9c-0d2e-4f5a-8b7c-9d0e1f2a3b4c}.DAT" << false;
}

void tst_Application::previewCacheNames()
{
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(Application::isPreviewCacheFileName(name), ours);
}

namespace {

// Sparse files: the clean-up reads sizes only, so gigabytes cost no disk.
QString fillCache(const QString &folder, qint64 mib)
{
    // The folder is made if needed.
    QDir().mkpath(folder);
    // QUuid::toString gives the braced form, so the file is named like a cache file.
    QFile f(folder + QLatin1Char('/') + QUuid::createUuid().toString() + QStringLiteral(".dat"));
    // resize sets the size without writing data.
    if (f.open(QIODevice::WriteOnly))
        f.resize(mib * 1048576);
    return folder;
}

QString makeCache(const QString &root, int index, qint64 mib)
{
    // Folders p0, p1, and so on under root.
    return fillCache(QStringLiteral("%1/p%2").arg(root).arg(index), mib);
}

qint64 folderMib(const QString &folder)
{
    // Files directly in the folder only, summed and rounded down to whole MiB.
    qint64 total = 0;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
        total += info.size();
    return total / 1048576;
}

} // namespace

void tst_Application::previewCacheCleanup_data()
{
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<int>("currentIndex"); // -1: none
    QTest::addColumn<QList<int>>("cleaned");
    QTest::addColumn<int>("metric"); // -1: none
    // 11 x 300 MiB: after four projects 2100 MiB would still exceed 2048 MiB, so five go.
    QTest::newRow("eleven old projects") << 20 << -1 << QList<int>{0, 1, 2, 3, 4} << 1500;
    // Five days old is too recent: nothing goes and no metric is logged.
    QTest::newRow("recent projects") << 5 << -1 << QList<int>{} << -1;
    // The current project's folder, index 0, is skipped, so indices 1 to 5 go instead.
    QTest::newRow("current skipped") << 20 << 0 << QList<int>{1, 2, 3, 4, 5} << 1500;
}

void tst_Application::previewCacheCleanup()
{
    QFETCH(int, daysOld);
    QFETCH(int, currentIndex);
    QFETCH(QList<int>, cleaned);
    QFETCH(int, metric);
    QTemporaryDir tmp;
    Application::PreviewCacheSnapshot snapshot;
    for (int i = 0; i < 11; ++i) {
        Application::PreviewCacheEntry entry;
        entry.folder = makeCache(tmp.path(), i, 300);
        // Each entry is a second newer than the one before, so lower indices are older and go
        // first.
        entry.modified = QDateTime::currentDateTime().addDays(-daysOld).addSecs(i);
        entry.current = i == currentIndex;
        snapshot.append(entry);
    }
    MessageCapture capture;
    Application::cleanupPreviewCache(snapshot);
    // A cleaned folder ends at 0 MiB, a kept one at 300.
    for (int i = 0; i < 11; ++i)
        QCOMPARE(folderMib(snapshot.at(i).folder), cleaned.contains(i) ? 0 : 300);
    const QStringList metricLines = capture.infos.filter(QStringLiteral("pr_cache_cln"));
    if (metric < 0) {
        QVERIFY(metricLines.isEmpty());
    } else {
        QCOMPARE(metricLines.size(), 1);
        // One metric line with the freed MiB, and an info line with the same number.
        QCOMPARE(metricLines.first(), QStringLiteral("\npr_cache_cln\t%1\t\r").arg(metric));
        QVERIFY(capture.infos.contains(
            QStringLiteral("preview cache storage cleanup: %1 Mb").arg(metric)));
    }
}

void tst_Application::previewCacheLeavesForeignFilesAndLinks()
{
    QTemporaryDir tmp;
    QTemporaryDir outside;
    Application::PreviewCacheSnapshot snapshot;
    Application::PreviewCacheEntry big;
    // A 3000 MiB cache, 30 days old, alone above the limit.
    big.folder = makeCache(tmp.path(), 0, 3000);
    big.modified = QDateTime::currentDateTime().addDays(-30);
    // Named unlike cache files, "notes.dat" without the braced uuid and "keep.txt" without the
    // suffix, so both stay.
    writeFile(big.folder + QStringLiteral("/notes.dat"), "keep");
    writeFile(big.folder + QStringLiteral("/keep.txt"), "keep");
    // A link named like a cache file, pointing outside: neither followed nor removed.
    const QString target = outside.filePath(QStringLiteral("precious"));
    writeFile(target, "precious");
    const QString link = big.folder + QStringLiteral("/{11111111-2222-3333-4444-555555555555}.dat");
    QVERIFY(QFile::link(target, link));
    snapshot.append(big);
    // A whole cache folder that is a link is not entered.
    Application::PreviewCacheEntry linked;
    const QString realFolder = makeCache(outside.path(), 1, 3000);
    linked.folder = tmp.filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(realFolder, linked.folder));
    // Older than big and placed first, so it would go first if it were entered.
    linked.modified = big.modified.addSecs(-10);
    snapshot.prepend(linked);

    Application::cleanupPreviewCache(snapshot);
    // The linked folder's target is untouched.
    QCOMPARE(folderMib(realFolder), 3000);
    QVERIFY(QFileInfo::exists(big.folder + QStringLiteral("/notes.dat")));
    QVERIFY(QFileInfo::exists(big.folder + QStringLiteral("/keep.txt")));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(target));
    // Three entries remain, the two foreign files and the link, so the big cache file itself went;
    // System is added so the link is listed in any case.
    QCOMPARE(QDir(big.folder).entryList(QDir::Files | QDir::System).size(), 3);
}

void tst_Application::previewCacheOfAProjectOpenedMeanwhileIsKept_data()
{
    QTest::addColumn<bool>("duringLoad");
    // The project is opened before the clean-up runs, or the clean-up runs from inside its load.
    QTest::newRow("opened before the clean-up") << false;
    QTest::newRow("clean-up while it loads") << true;
}

// The day's clean-up works from the projects as they were at start-up; a project the user opens
// after that keeps its files, the next old one goes in its place.
void tst_Application::previewCacheOfAProjectOpenedMeanwhileIsKept()
{
    QFETCH(bool, duringLoad);
    resetProjects();
    // "recent" becomes current; "opened" (40 days) and "other" (30 days) hold 1500 MiB each, 3000
    // MiB together.
    Document *recent = newProject(QStringLiteral("recent"), 1);
    Document *opened = newProject(QStringLiteral("opened"), 40);
    Document *other = newProject(QStringLiteral("other"), 30);
    QVERIFY(recent && opened && other);
    m_app->setCurrentDocument(recent);
    const QString openedCache = fillCache(storage()->getCommonPreviewCacheFolderPath(opened), 1500);
    const QString otherCache = fillCache(storage()->getCommonPreviewCacheFolderPath(other), 1500);
    // Taken while "recent" is current, so the snapshot marks neither old project as current.
    const Application::PreviewCacheSnapshot snapshot = m_app->previewCacheSnapshot();

    if (duringLoad) {
        const auto load = d()->loadContent;
        DocumentsStorage *docs = storage();
        // The snapshot is captured by value, and the clean-up runs inside the load, on the worker.
        d()->loadContent = [docs, snapshot](Document *doc) {
            Application::cleanupPreviewCache(snapshot);
            return docs->loadDocumentContent(doc);
        };
        m_app->setCurrentDocument(opened);
        d()->loadContent = load;
    } else {
        m_app->setCurrentDocument(opened);
        Application::cleanupPreviewCache(snapshot);
    }
    QCOMPARE(m_app->currentDocument(), opened);
    // The opened project's cache stays whole while the other's goes.
    QCOMPARE(folderMib(openedCache), 1500);
    QCOMPARE(folderMib(otherCache), 0);
}

int main(int argc, char **argv)
{
    const PrivateHome home;
    // Set before the application object is made, so everything it derives from these names sees
    // them.
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    // Installed before the application is made.
    TestSound::installFakeSpeakers();
    Application app(argc, argv);
    tst_Application test(&app);
    const int result = QTest::qExec(&test, argc, argv);
    // The audio backend is cleared after the tests, before the application goes.
    plat::audio::setBackend(nullptr);
    return result;
}

#include "tst_application.moc"
