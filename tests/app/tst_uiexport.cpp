/*
 * Drives the main window's export command end to end against a real Application. A driver closes
 * the export dialog with a chosen result code, and each row checks what follows: whether an
 * uploader is made and with which service, file and title, whether the file's folder is opened
 * through the desktop URL handler, and which info or warning line is logged. initTestCase must run
 * first. It sets up settings, initializes the app, shows the main window, routes file URLs to a
 * catcher, writes the fixture files and installs a recording uploader factory. init clears the
 * shared catch lists and deletes any leftover upload controller before every case.
 */
#include "application.h"
#include "document/document.h"
#include "programtestmain.h"
#include "messagecapture.h"
#include "project/documentsstorage.h"
#include "shared/settingsprovider.h"
#include "topleveldriver.h"
#include "ui.h"
#include "ui/exportdialog.h"
#include "ui/uploadcontroller.h"
#include "upload/baseuploader.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorapplication.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// qobject_cast gives null when VorUi::instance() is null or of another class; initTestCase
// verifies it is not null before anything else uses it.
Ui *ui()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

// What the upload controller asked of the uploader it made.
struct UploadRequest
{
    // The name the controller handed to the uploader factory; exportRoad compares it with the
    // row's service column.
    QString service;
    // The file name and title exactly as passed to startUpload, so rows can check the path and
    // whether the typed title was forwarded.
    QString filePath;
    QString title;
};

// Takes the upload and never ends it: nothing leaves the test.
class RecordingUploader : public BaseUploader
{
public:
    // requests is not owned: it points at the fixture's m_uploads, which lives for the whole run
    // and so outlives every uploader the factory makes.
    RecordingUploader(const QString &service, QList<UploadRequest> *requests)
        : m_service(service), m_requests(requests)
    {}
    // Only records the call and emits nothing, so the upload stays pending and its controller
    // stays alive until init deletes it.
    void startUpload(const QString &fileName, const QString &title) override
    {
        m_requests->append({m_service, fileName, title});
    }
    // Reports cancellation at once, so a controller that aborts still gets its canceled signal
    // without any transfer having started.
    void abort() override { emit canceled(); }

private:
    QString m_service;
    QList<UploadRequest> *m_requests;
};

} // namespace

// The export road of the main window's Export button: the dialog's result decides whether the
// exported file is uploaded or shown in its folder.
class tst_UiExport : public QObject
{
    Q_OBJECT

public:
    // app is not owned; main keeps it alive until qExec returns.
    explicit tst_UiExport(Application *app) : m_app(app) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void withoutProjectNothingRuns();
    void exportRoad_data();
    void exportRoad();

private:
    Application *m_app;
    // Holds the fixture files and is removed with the test object; "gone.mp4" is never created
    // there, so it stays missing.
    QTemporaryDir m_files;
    UrlCatcher m_urls;
    QList<UploadRequest> m_uploads;
};

void tst_UiExport::initTestCase()
{
    // Made before init() and parented to the application, which owns and deletes it.
    new SettingsProvider(VorApplication::appConfigDir() + QStringLiteral("/vorvideoeditor.ini"),
                         QSettings::IniFormat, m_app);
    QVERIFY(m_app->init());
    QVERIFY(ui());
    QVERIFY(ui()->mainWindow());
    // The dialog waits for a hidden parent.
    ui()->mainWindow()->show();
    // From here on, every QDesktopServices::openUrl with a file URL calls m_urls's open slot
    // instead of starting a file manager.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    // Only their existence and suffix matter to the rows. "trip.MP4x" has a suffix that merely
    // starts like a known one.
    for (const char *name : {"trip.mp4", "trip.webm", "trip.mp3", "notes.txt", "trip.MP4x"}) {
        QFile file(m_files.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("video");
    }
    // A folder whose name looks like a video, for the row that expects folders never to be shown
    // or uploaded.
    QVERIFY(QDir(m_files.path()).mkdir(QStringLiteral("folder.mp4")));
    // The lambda captures this, which is why cleanupTestCase resets the factory before the test
    // object goes away.
    UploadController::setUploaderFactory([this](const QString &service) -> BaseUploader * {
        return new RecordingUploader(service, &m_uploads);
    });
}

void tst_UiExport::cleanupTestCase()
{
    // Undoes both process-wide hooks so nothing can call into the destroyed test object later.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    UploadController::setUploaderFactory({});
}

void tst_UiExport::init()
{
    m_urls.urls.clear();
    m_uploads.clear();
    // A recording upload never finishes, so a previous row's controller would still be a child of
    // the Ui; deleting a null pointer is a no-op.
    delete ui()->findChild<UploadController *>();
}

void tst_UiExport::withoutProjectNothingRuns()
{
    // Relies on running before exportRoad creates a document: QtTest runs private slots in
    // declaration order.
    QVERIFY(!m_app->currentDocument());
    bool shown = false;
    // If a dialog wrongly appears, the driver cancels it so the test cannot hang; shown records
    // that it happened.
    TopLevelDriver<ExportDialog> driver([&](ExportDialog *dialog) {
        shown = true;
        dialog->done(ExportDialog::Cancel);
    });
    MessageCapture capture;
    ui()->exportCurrentDocument();
    // Gives queued work 50 ms to show a dialog or log a line before the absence checks.
    QTest::qWait(50);
    QVERIFY(!shown);
    QVERIFY(capture.infos.isEmpty());
    QVERIFY(!m_app->isAutosaveSuspended());
}

void tst_UiExport::exportRoad_data()
{
    // result is the code the dialog closes with; an empty service means no upload is expected, and
    // an empty line means no checked log line at all.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("uploadTitle");
    QTest::addColumn<bool>("folderOpened");
    QTest::addColumn<QString>("line");
    const QString file = QStringLiteral("trip.mp4");
    // Codes 3, 4 and 5 upload and 6 opens the folder. Only the code-4 row expects the typed title
    // to reach the uploader.
    QTest::newRow("cancel") << 0 << file << ""
                            << "" << false << "Export cancelled by user";
    QTest::newRow("youtube passes the typed title")
        << 4 << file << "Youtube"
        << "Typed title" << false << "Export finished using \"Upload Youtube\"";
    QTest::newRow("google drive without title")
        << 3 << file << "GoogleDrive"
        << "" << false << "Export finished using \"Upload Google Drive\"";
    QTest::newRow("dropbox without title")
        << 5 << file << "DropBox"
        << "" << false << "Export finished using \"Upload DropBox\"";
    QTest::newRow("open folder") << 6 << file << ""
                                 << "" << true << "Export finished using \"Open folder\"";
    // The missing-file, folder and wrong-suffix rows expect neither action nor result line, even
    // with an upload or show code.
    QTest::newRow("missing file is not uploaded") << 4 << "gone.mp4"
                                                  << ""
                                                  << "" << false << "";
    QTest::newRow("missing file is not shown") << 6 << "gone.mp4"
                                               << ""
                                               << "" << false << "";
    // "." resolves to the temporary folder itself.
    QTest::newRow("a folder is no exported file") << 6 << "."
                                                  << ""
                                                  << "" << false << "";
    QTest::newRow("a folder named like a video is not shown") << 6 << "folder.mp4"
                                                              << ""
                                                              << "" << false << "";
    QTest::newRow("webm is uploaded") << 5 << "trip.webm"
                                      << "DropBox"
                                      << "" << false << "Export finished using \"Upload DropBox\"";
    QTest::newRow("mp3 is shown") << 6 << "trip.mp3"
                                  << ""
                                  << "" << true << "Export finished using \"Open folder\"";
    QTest::newRow("a text file is not uploaded") << 3 << "notes.txt"
                                                 << ""
                                                 << "" << false << "";
    QTest::newRow("another suffix is not shown") << 6 << "trip.MP4x"
                                                 << ""
                                                 << "" << false << "";
    QTest::newRow("no path at all") << 3 << ""
                                    << ""
                                    << "" << false << "";
    // Codes outside the handled set expect a warning that names the code, 1 and 9 alike.
    QTest::newRow("next is outside the table")
        << 1 << file << ""
        << "" << false << "Export finished, check export dialog result code 1";
    QTest::newRow("unknown result")
        << 9 << file << ""
        << "" << false << "Export finished, check export dialog result code 9";
}

void tst_UiExport::exportRoad()
{
    QFETCH(int, result);
    QFETCH(QString, file);
    QFETCH(QString, service);
    QFETCH(QString, uploadTitle);
    QFETCH(bool, folderOpened);
    QFETCH(QString, line);
    // A fresh document per row; QTRY_COMPARE polls the event loop until it is reported as current,
    // up to its timeout.
    Document *doc = m_app->documentsStorage()->createDocument(Enums::Simple);
    QVERIFY(doc);
    m_app->setCurrentDocument(doc);
    QTRY_COMPARE(m_app->currentDocument(), doc);
    doc->setTitle(QStringLiteral("Summer trip"));
    // An empty file column gives a null path, so the dialog gets no file at all.
    const QString path = file.isEmpty() ? QString() : m_files.filePath(file);

    QString shownTitle;
    bool suspendedWhileShown = false;
    QWidget *parent = nullptr;
    // Runs while the dialog is shown and records what the dialog saw at that moment, then fills in
    // the path and a typed title.
    TopLevelDriver<ExportDialog> driver([&](ExportDialog *dialog) {
        shownTitle = dialog->documentTitle();
        parent = dialog->parentWidget();
        suspendedWhileShown = m_app->isAutosaveSuspended();
        dialog->setExportedFilePath(path);
        dialog->setVideoTitle(QStringLiteral("Typed title"));
        // Closes with the result whatever the page would make of it.
        dialog->VorDialog::done(result);
    });
    MessageCapture capture;
    ui()->exportCurrentDocument();
    QVERIFY(driver.done());
    QCOMPARE(shownTitle, QStringLiteral("Summer trip"));
    QCOMPARE(parent, ui()->mainWindow());
    // Autosave must be suspended only while the dialog is open and resumed after it closes.
    QVERIFY(suspendedWhileShown);
    QVERIFY(!m_app->isAutosaveSuspended());
    // The dialog must be gone after closing, under neither the Ui nor the main window.
    QVERIFY(ui()->findChildren<ExportDialog *>().isEmpty());
    QVERIFY(ui()->mainWindow()->findChildren<ExportDialog *>().isEmpty());

    UploadController *upload = ui()->findChild<UploadController *>();
    // A controller exists exactly when the row names a service, and the factory was then called
    // exactly once.
    QCOMPARE(upload != nullptr, !service.isEmpty());
    QCOMPARE(m_uploads.size(), service.isEmpty() ? 0 : 1);
    if (!service.isEmpty()) {
        QCOMPARE(m_uploads.first().service, service);
        QCOMPARE(m_uploads.first().title, uploadTitle);
        QCOMPARE(m_uploads.first().filePath, path);
    }
    QCOMPARE(m_urls.urls.isEmpty(), !folderOpened);
    if (folderOpened)
        QCOMPARE(m_urls.urls.first(), QUrl::fromLocalFile(m_files.path()));

    // Logged on every row, including rows that do nothing further.
    QVERIFY(capture.infos.contains(QStringLiteral("Begin export")));
    const QStringList said = capture.infos + capture.warnings;
    QCOMPARE(said.contains(line), !line.isEmpty());
    const bool warned = line.startsWith(QLatin1String("Export finished, check"));
    // Lines starting with "Export finished, check" must be warnings; all other expected lines must
    // be infos only.
    QCOMPARE(capture.warnings.contains(line), warned);
}

int main(int argc, char **argv)
{
    const PrivateHome home;
    // No file manager to ask: a shown file opens its folder through the desktop handler.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Set before the Application exists, since Qt builds its standard paths and settings locations
    // from these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("Vve Ui Export Test"));
    // The shown window's player opens a sound device; a slow run must not meet the box that a
    // missing one raises.
    TestSound::installFakeSpeakers();
    Application app(argc, argv);
    tst_UiExport test(&app);
    // The return value is the number of failed checks and becomes the exit code.
    const int result = QTest::qExec(&test, argc, argv);
    // Cleared while app and test are still alive; their destructors run only after main returns.
    plat::audio::setBackend(nullptr);
    return result;
}

#include "tst_uiexport.moc"
