/*
 * Drives the export dialog over the program's real Application and main window. The export
 * controller, mediaencoder, reads frames from a FakeSource or, in one test, from the real
 * composition. Each test makes a new current project with project(), opens a dialog with open()
 * and steps it through its pages by calling done with a result, answering message boxes and file
 * choosers through TopLevelDriver. init empties the export folder and resets the settings, the
 * source and the fake power-off, and cleanup cancels any running export and waits for its end. The
 * last tests grab the screen on an X server to check how the main window is dimmed behind the
 * dialog.
 */
#include "../../core/export/fakesource.h"
#include "application.h"
#include "core/export/exportpresets.h"
#include "core/export/mediaencoder.h"
#include "core/export/mediaprocessorsource.h"
#include "core/mediaprocessor.h"
#include "document/docclip.h"
#include "document/document.h"
#include "filesizelimit.h"
#include "guiwatchdog.h"
#include "messagecapture.h"
#include "notificationwindows.h"
#include "platform/shell/poweroff.h"
#include "platform/x11/x11compositor.h"
#include "programtestmain.h"
#include "project/documentsstorage.h"
#include "repositories/medialibraryitem.h"
#include "shared/settingsprovider.h"
#include "topleveldriver.h"
#include "ui.h"
#include "ui/exportdialog.h"
#include "ui/player/player.h"
#include "ui/progressdialog.h"
#include "ui/progressindicator.h"
#include "ui/widgets/dropindicator.h"
#include "ui/widgets/filenamelineedit.h"
#include "ui/widgets/folderlineedit.h"
#include "vordesktopapp/animators/voropacityeffectbase.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorcombobox.h"
#include "vordesktopapp/widgets/vorlabel.h"
#include "vordesktopapp/widgets/vorlineedit.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>

using ExportFixtures::FakeSource;

namespace {

// The main Ui, or null if VorUi's instance is not a Ui.
Ui *ui()
{
    return qobject_cast<Ui *>(VorUi::instance());
}

SettingsProvider *settings()
{
    return SettingsProvider::instance();
}

// Ticks per second of Time. The durations below use it: minutes * 600000000 is minutes * 60 *
// kSecond.
constexpr qint64 kSecond = 10000000;

// Answers the next message box with its button `press` and keeps its text.
struct BoxAnswer
{
    // The driver handles the next VorMessageBox shown. It copies the text and title before done
    // closes the box, so they can still be read once the box is gone. In these boxes, result 1 is
    // No and 2 is Yes.
    explicit BoxAnswer(int press)
        : driver([this, press](VorMessageBox *box) {
              text = box->textLabel()->text();
              title = box->windowTitle();
              box->done(press);
          })
    {}
    QString text;
    QString title;
    TopLevelDriver<VorMessageBox> driver;
};

const QString kExportedNotice =
    QStringLiteral("Your video was exported!<br>Click to view available options...");

} // namespace

// Stands in for the login manager: answers as told and notes what it saw.
class FakePowerOff : public plat::shell::PowerOff
{
public:
    // Counts the requests and notes the state of the project at that moment. error is filled only
    // when the answer is a failure and a string was passed.
    plat::Result request(QString *error) override
    {
        ++calls;
        Document *doc = Application::instance()->currentDocument();
        // True only with a current document that has no unsaved edits. This tells whether the save
        // came before the request.
        projectSavedFirst = doc && !doc->isModified();
        if (plat::failed(answer) && error)
            *error = QStringLiteral("refused");
        return answer;
    }
    plat::Result answer = plat::kOk;
    int calls = 0;
    bool projectSavedFirst = false;
};

// The export dialog over the program's application object, with the real export controller
// reading frames from a fake source.
class tst_ExportDialog : public QObject
{
    Q_OBJECT

public:
    explicit tst_ExportDialog(Application *app) : m_app(app) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storedSizeFollowsTheAspect_data();
    void storedSizeFollowsTheAspect();
    void formatChangeKeepsTheSizeOrTakesTheDefault_data();
    void formatChangeKeepsTheSizeOrTakesTheDefault();
    void storedExtensionNotOfferedShowsTheDefault();
    void badNameDisablesExport_data();
    void badNameDisablesExport();
    void fullProjectAtEveryOpening();
    void outputPath_data();
    void outputPath();
    void indicator_data();
    void indicator();
    void exportRunsToTheDonePage_data();
    void exportRunsToTheDonePage();
    void totalFollowsTheLimit_data();
    void totalFollowsTheLimit();
    void pauseResumeAndCloseQuestion();
    void pauseWhileTheLastExportStillEnds();
    void cancelKeepsAnExistingFile();
    void unconfirmedFreezeStartsAnyway();
    void refusedReplaceStaysOnParameters();
    void errorIsShownAndTheDialogCloses();
    void titleAfterLanguageChange();
    void windowAnswersThroughExportCancelAndNextExport();
    void missingPicturesReachTheDonePage();
    void refusedWriteResumesToTheDonePage();
    void garbledMediaReachesTheDonePage();
    void folderFieldOpensTheChooser();
    void countdownEndsInThePowerOff_data();
    void countdownEndsInThePowerOff();
    void cancelledCountdownShowsTheDonePage_data();
    void cancelledCountdownShowsTheDonePage();
    void youtubeAsksForTheTitle();
    void titleKeepsAtMost255_data();
    void titleKeepsAtMost255();
    void completionNotifiesOnlyWhenInactive_data();
    void completionNotifiesOnlyWhenInactive();
    void screenshots();
    void doneScreenshots();
    void windowDimmedBehind_data();
    void windowDimmedBehind();

private:
    // A new current project of that length and aspect.
    Document *project(qint64 ticks, double aspect = 16.0 / 9.0);
    std::unique_ptr<ExportDialog> open(const QString &name = QStringLiteral("Summer trip"));
    // Finds a named child of the given type. The result is null when there is no such child or it
    // has another type.
    template <typename T> static T *child(ExportDialog *dialog, const char *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    static QWidget *currentPage(ExportDialog *dialog)
    {
        return child<QStackedWidget>(dialog, "ExportPages")->currentWidget();
    }
    // From now on, each export asks this factory for its source, which then gets these options.
    void useSource(FakeSource::Options options = {})
    {
        mediaencoder::instance()->setSourceFactory(
            [options] { return std::make_unique<FakeSource>(options); });
    }
    // The smallest size offered for the format.
    static QSize smallest(ExportDialog *dialog)
    {
        // Scans the combo's data for the size of least height. When two sizes tie, the first one
        // found is kept.
        QSize best;
        for (const QVariant &data : child<VorComboBox>(dialog, "ResolutionCombo")->itemData())
            if (!best.isValid() || data.toSize().height() < best.height())
                best = data.toSize();
        return best;
    }
    // An export of a long project, paused, then reported completed: the done page (or the
    // countdown) without waiting for a whole export.
    std::unique_ptr<ExportDialog>
    completedExport(bool turnOff, const std::function<void(ExportDialog *)> &beforeCompletion = {});
    // The countdown's timer, looked up by name. It is null once the countdown has gone.
    QTimer *countdownTimer(ExportDialog *dialog)
    {
        return dialog->findChild<QTimer *>(QStringLiteral("ShutdownCountdown"));
    }
    // One second of the countdown, without the wait.
    static void tick(QTimer *timer) { QVERIFY(QMetaObject::invokeMethod(timer, "timeout")); }
    // Waits up to 60 s for the controller to stop, then pauses briefly so the events that follow
    // the end can run.
    void waitForExportEnd()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!mediaencoder::instance()->isRunning(), 60000);
        QTest::qWait(20);
    }

    Application *m_app;
    QTemporaryDir m_files;
    FakePowerOff m_powerOff;
    int m_quits = 0;
};

void tst_ExportDialog::initTestCase()
{
    // Created before init, with the app as its parent, so that SettingsProvider::instance()
    // answers from the start.
    new SettingsProvider(VorApplication::appConfigDir() + QStringLiteral("/vorvideoeditor.ini"),
                         QSettings::IniFormat, m_app);
    QVERIFY(m_app->init());
    QVERIFY(ui() && ui()->mainWindow());
    ui()->mainWindow()->show();
    // No test ever asks the real login manager, nor leaves the program.
    plat::shell::setPowerOff(&m_powerOff);
    // A quit only counts up m_quits, so the program keeps running for the next test.
    ExportDialog::setQuitHandler([this] { ++m_quits; });
}

void tst_ExportDialog::init()
{
    // Each row exports into an empty folder: a file left by an earlier row would ask to be
    // replaced.
    QDir folder(m_files.path());
    // Removes plain and hidden files. Folders, such as one a test makes, are kept.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
    // Puts back the export folder and the format that tests change.
    settings()->set_exportDirPath(m_files.path());
    settings()->set_exportExtension(QStringLiteral("mp4"));
    useSource();
    // Each row starts with a granted power-off and counters at zero.
    m_powerOff.answer = plat::kOk;
    m_powerOff.calls = 0;
    m_powerOff.projectSavedFirst = false;
    m_quits = 0;
    // Hides any notification left by an earlier row, so the notification check sees only its own.
    NotificationWindows::closeAll();
}

void tst_ExportDialog::cleanup()
{
    // An export still running at the end of a test, paused or not, is cancelled here.
    if (mediaencoder::instance()->isRunning())
        mediaencoder::instance()->cancel();
    waitForExportEnd();
}

Document *tst_ExportDialog::project(qint64 ticks, double aspect)
{
    Document *doc = m_app->documentsStorage()->createDocument(Enums::Simple);
    m_app->setCurrentDocument(doc);
    // The QTRY macros return from the function they are in when they fail. Wrapping them in a
    // lambda lets them run inside a function that returns a Document.
    [&] { QTRY_VERIFY2(m_app->currentDocument() == doc, "the new project to be current"); }();
    // A switch that took a while shows "Load project..." in the progress window the turn-off
    // countdown uses too, and leaves it up a moment after: the export starts once it is gone.
    [&] {
        QTRY_VERIFY2(!progressDialog() || !progressDialog()->isVisible(),
                     "the project's load progress to close");
    }();
    // Set once the project is loaded, which computes its lengths from its (empty) content.
    doc = m_app->currentDocument();
    doc->setAspectRatio(aspect);
    // Sets both the graphical and the total length, e.g. 180 * kSecond for a three-minute project.
    doc->setDurations(Time(ticks), Time(ticks));
    return doc;
}

std::unique_ptr<ExportDialog> tst_ExportDialog::open(const QString &name)
{
    // Parented to the main window. The unique_ptr owns the dialog and deletes it at the end of the
    // test.
    auto dialog = std::make_unique<ExportDialog>(name, ui()->mainWindow());
    dialog->show();
    return dialog;
}

void tst_ExportDialog::storedSizeFollowsTheAspect_data()
{
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QString>("key");
    // Each aspect has its own key, so a size stored for one aspect does not affect another.
    QTest::newRow("16:9") << 16.0 / 9.0 << "ExportSizeFor_16_9";
    QTest::newRow("4:3") << 4.0 / 3.0 << "ExportSizeFor_4_3";
    QTest::newRow("9:16") << 9.0 / 16.0 << "ExportSizeFor_9_16";
}

void tst_ExportDialog::storedSizeFollowsTheAspect()
{
    QFETCH(double, aspect);
    QFETCH(QString, key);
    project(kSecond, aspect);
    const QList<ExportSizePreset> presets = exportSizes(aspect, QStringLiteral("mp4"));
    // At least two presets are needed for a stored size and a chosen one.
    QVERIFY(presets.size() >= 2);
    // Read: a stored size among the presets is selected.
    const QSize stored = presets.last().size;
    // The last preset is stored under the aspect's key before opening, and the dialog must select
    // it.
    settings()->setValue(key, stored);
    auto dialog = open();
    QCOMPARE(child<VorComboBox>(dialog.get(), "ResolutionCombo")->currentData().toSize(), stored);
    // Written under the same key when the export starts.
    const QSize chosen = smallest(dialog.get());
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(chosen);
    // Starting the export writes the selected size under the same key.
    dialog->done(ExportDialog::Next);
    QCOMPARE(settings()->value(key).toSize(), chosen);
    // Lets the started export end before the second dialog opens.
    waitForExportEnd();

    // A stored size that is not offered selects the default preset.
    settings()->setValue(key, QSize(123, 45));
    auto again = open();
    QSize fallback;
    // The fallback is the preset flagged isDefault. If several were flagged, the last would be
    // taken.
    for (const ExportSizePreset &preset : presets)
        if (preset.isDefault)
            fallback = preset.size;
    QCOMPARE(child<VorComboBox>(again.get(), "ResolutionCombo")->currentData().toSize(), fallback);
}

void tst_ExportDialog::formatChangeKeepsTheSizeOrTakesTheDefault_data()
{
    QTest::addColumn<QSize>("size");
    // One row for each mp4 size of 16:9, named width x height.
    for (const ExportSizePreset &preset : exportSizes(16.0 / 9.0, QStringLiteral("mp4")))
        QTest::newRow(
            qPrintable(QStringLiteral("%1x%2").arg(preset.size.width()).arg(preset.size.height())))
            << preset.size;
}

void tst_ExportDialog::formatChangeKeepsTheSizeOrTakesTheDefault()
{
    QFETCH(QSize, size);
    project(kSecond);
    auto dialog = open();
    auto *resolution = child<VorComboBox>(dialog.get(), "ResolutionCombo");
    resolution->setCurrentData(size);
    // Switching to webm keeps the size if webm offers it, and otherwise takes webm's default
    // preset.
    child<VorComboBox>(dialog.get(), "FormatCombo")->setCurrentData(QStringLiteral("webm"));
    QSize expected;
    bool offered = false;
    for (const ExportSizePreset &preset : exportSizes(16.0 / 9.0, QStringLiteral("webm"))) {
        offered = offered || preset.size == size;
        if (preset.isDefault)
            expected = preset.size;
    }
    QCOMPARE(resolution->currentData().toSize(), offered ? size : expected);
}

void tst_ExportDialog::storedExtensionNotOfferedShowsTheDefault()
{
    project(kSecond);
    // avi is not among the offered formats, so mp4 shows instead.
    settings()->setValue(QStringLiteral("exportExtension"), QStringLiteral("avi"));
    auto dialog = open();
    QCOMPARE(child<VorComboBox>(dialog.get(), "FormatCombo")->currentData().toString(),
             QStringLiteral("mp4"));
}

void tst_ExportDialog::badNameDisablesExport_data()
{
    QTest::addColumn<QString>("name");
    // Each of these names must disable Next, including an empty one.
    QTest::newRow("empty") << "";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("question mark") << "what?";
    QTest::newRow("colon") << "a:b";
}

void tst_ExportDialog::badNameDisablesExport()
{
    QFETCH(QString, name);
    project(kSecond);
    auto dialog = open();
    auto *field = child<FileNameLineEdit>(dialog.get(), "FileNameEdit");
    field->setText(QStringLiteral("fine name"));
    QVERIFY(dialog->button(ExportDialog::Next)->isEnabled());
    field->setText(name);
    QVERIFY(!dialog->button(ExportDialog::Next)->isEnabled());
    // Neither Return in the field nor done(Next) starts an export while Next is disabled.
    QTest::keyClick(field, Qt::Key_Return);
    dialog->done(ExportDialog::Next);
    // A short wait lets whatever Return or done queued run before the page is checked.
    QTest::qWait(20);
    QCOMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("ParametersPage"));
    QVERIFY(!mediaencoder::instance()->isRunning());
}

void tst_ExportDialog::fullProjectAtEveryOpening()
{
    project(kSecond);
    {
        auto dialog = open();
        auto *duration = child<VorComboBox>(dialog.get(), "DurationCombo");
        QCOMPARE(duration->currentData().toInt(), 0);
        // A 10-minute choice in one dialog is not carried over to the next opening.
        duration->setCurrentData(10);
    }
    auto dialog = open();
    QCOMPARE(child<VorComboBox>(dialog.get(), "DurationCombo")->currentData().toInt(), 0);
    // 0 stands for the whole project, and 1 and 10 are limits in minutes.
    QCOMPARE(child<VorComboBox>(dialog.get(), "DurationCombo")->itemData(),
             (QList<QVariant>{0, 1, 10}));
}

void tst_ExportDialog::outputPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<QString>("file");
    // The format's suffix is matched case-insensitively, at the end of the name only, and written
    // in lower case. A suffix of another format stays, and the format's own is added after it.
    QTest::newRow("suffix in capitals") << "Clip.MP4"
                                        << "mp4" << false << "Clip.mp4";
    QTest::newRow("inner suffix stays") << "a.mp4b.mp4"
                                        << "mp4" << false << "a.mp4b.mp4";
    QTest::newRow("other suffix kept") << "Clip.mp4"
                                       << "webm" << false << "Clip.mp4.webm";
    // A trailing slash on the stored folder does not give a doubled separator.
    QTest::newRow("folder with a trailing slash") << "Clip"
                                                  << "mp3" << true << "Clip.mp3";
}

void tst_ExportDialog::outputPath()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(bool, trailingSlash);
    QFETCH(QString, file);
    project(kSecond);
    settings()->set_exportDirPath(m_files.path() + (trailingSlash ? "/" : ""));
    auto dialog = open();
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(name);
    child<VorComboBox>(dialog.get(), "FormatCombo")->setCurrentData(format);
    QCOMPARE(dialog->outputFilePath(), m_files.path() + QLatin1Char('/') + file);
}

void tst_ExportDialog::indicator_data()
{
    QTest::addColumn<quint64>("total");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("estimateMs");
    QTest::addColumn<QStringList>("lines");
    // 50 of 100 shows 50%, and 61000 ms shows as 01:01.
    QTest::newRow("half, a minute left") << quint64(100) << qint64(50) << qint64(61000)
                                         << QStringList{"50%", "Estimated time", "01:01"};
    // 125 of 1000 is 12.5%, rounded to 13%. 3723000 ms is 1 h 2 min 3 s, shown with hours as
    // 1:02:03.
    QTest::newRow("rounded half up") << quint64(1000) << qint64(125) << qint64(3723000)
                                     << QStringList{"13%", "Estimated time", "1:02:03"};
    // A day is too long for an estimate, so the waiting text shows instead.
    QTest::newRow("a day or more is no estimate")
        << quint64(100) << qint64(10) << qint64(24LL * 3600 * 1000)
        << QStringList{"10%", "Estimated time", "Claculating..."};
    // A negative estimate means there is none yet.
    QTest::newRow("no estimate yet") << quint64(100) << qint64(100) << qint64(-1)
                                     << QStringList{"100%", "Estimated time", "Claculating..."};
    // A total of 0 gives 0% whatever is done, and the estimate still shows.
    QTest::newRow("total of 0 stays at 0") << quint64(0) << qint64(500) << qint64(1000)
                                           << QStringList{"0%", "Estimated time", "00:01"};
    // 25 of 10 is capped at 100%.
    QTest::newRow("past the end is 100")
        << quint64(10) << qint64(25) << qint64(0) << QStringList{"100%", "Estimated time", "00:00"};
}

void tst_ExportDialog::indicator()
{
    QFETCH(quint64, total);
    QFETCH(qint64, done);
    QFETCH(qint64, estimateMs);
    QFETCH(QStringList, lines);
    ProgressIndicator indicator;
    indicator.setTexts(QStringLiteral("Estimated time"), QStringLiteral("Claculating..."),
                       QStringLiteral("Paused"), QStringLiteral("Cancelling..."));
    indicator.setTotal(total);
    indicator.setCurrentTime(done);
    indicator.setEstimate(estimateMs);
    QCOMPARE(indicator.shownLines(), lines);
    // Paused replaces all the lines, and cancelling takes precedence over paused.
    indicator.setPaused(true);
    QCOMPARE(indicator.shownLines(), QStringList{"Paused"});
    indicator.setCancelling(true);
    QCOMPARE(indicator.shownLines(), QStringList{"Cancelling..."});
}

void tst_ExportDialog::exportRunsToTheDonePage_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("projectTicks");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<double>("seconds");
    QTest::newRow("mp4") << "mp4" << kSecond << 0 << 1.0;
    QTest::newRow("webm") << "webm" << kSecond << 0 << 1.0;
    QTest::newRow("mp3") << "mp3" << kSecond << 0 << 1.0;
    // A one-minute limit on a 70-second project cuts the file to 60 s.
    QTest::newRow("first minute of a longer project") << "mp3" << 70 * kSecond << 1 << 60.0;
}

void tst_ExportDialog::exportRunsToTheDonePage()
{
    QFETCH(QString, format);
    QFETCH(qint64, projectTicks);
    QFETCH(int, minutes);
    QFETCH(double, seconds);
    project(projectTicks);
    // Opened with no name. The name is then typed into the field.
    auto dialog = open(QString());
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("done run"));
    child<VorComboBox>(dialog.get(), "FormatCombo")->setCurrentData(format);
    const QSize size = smallest(dialog.get());
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(size);
    // Quality 0, which is what the export stores as ExportProfile.
    child<VorComboBox>(dialog.get(), "QualityCombo")->setCurrentData(0);
    child<VorComboBox>(dialog.get(), "DurationCombo")->setCurrentData(minutes);
    const QString target = m_files.filePath(QStringLiteral("done run.") + format);
    // With no file of that name, no replace question comes.
    QFile::remove(target);
    dialog->done(ExportDialog::Next);
    // The progress page shows at once after Next.
    QCOMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("ProgressPage"));
    QCOMPARE(settings()->value(QStringLiteral("ExportProfile")).toInt(), 0);
    QCOMPARE(settings()->get_exportDirPath(), m_files.path());
    QCOMPARE(settings()->get_exportExtension(), format);
    QCOMPARE(mediaencoder::instance()->size(), size);
    // One minute is 600000000 ticks, i.e. 60 * kSecond, and 0 means no limit.
    QCOMPARE(mediaencoder::instance()->durationLimit(), minutes * 600000000LL);
    // Up to two minutes for the whole encode to reach the done page.
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"),
                              120000);
    QCOMPARE(dialog->exportedFilePath(), target);
    // The done page shows the sharing buttons and the folder button, and hides Next.
    for (int r : {ExportDialog::Gdrive, ExportDialog::Youtube, ExportDialog::Dropbox,
                  ExportDialog::OpenFolder})
        QVERIFY(dialog->button(r)->isVisible());
    QVERIFY(!dialog->button(ExportDialog::Next)->isVisible());

    // The written file is probed. Its length must be within 0.2 s of the expected one, mp3 must
    // have no video stream, and every format needs audio.
    const ExportFixtures::Probe probe = ExportFixtures::probe(target);
    QVERIFY2(qAbs(probe.duration - seconds) < 0.2, qPrintable(QString::number(probe.duration)));
    const QJsonObject video = probe.stream(QStringLiteral("video"));
    if (format == QLatin1String("mp3")) {
        QVERIFY(video.isEmpty());
    } else {
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), size.width());
        QCOMPARE(video.value(QStringLiteral("height")).toInt(), size.height());
    }
    QVERIFY(!probe.stream(QStringLiteral("audio")).isEmpty());
}

void tst_ExportDialog::totalFollowsTheLimit_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<qint64>("total");
    // The total is the shorter of the limit and the project: 10 minutes of a 3-minute project is
    // still 180 s.
    QTest::newRow("first 10 minutes of 3") << 10 << qint64(180 * kSecond);
    QTest::newRow("first minute of 3") << 1 << qint64(60 * kSecond);
    QTest::newRow("full project") << 0 << qint64(180 * kSecond);
}

void tst_ExportDialog::totalFollowsTheLimit()
{
    QFETCH(int, minutes);
    QFETCH(qint64, total);
    project(180 * kSecond);
    auto dialog = open();
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    child<VorComboBox>(dialog.get(), "DurationCombo")->setCurrentData(minutes);
    dialog->done(ExportDialog::Next);
    QCOMPARE(child<ProgressIndicator>(dialog.get(), "ProgressIndicator")->total(), quint64(total));
    QCOMPARE(mediaencoder::instance()->durationLimit(), minutes * 600000000LL);
}

void tst_ExportDialog::pauseResumeAndCloseQuestion()
{
    project(180 * kSecond);
    auto dialog = open(QStringLiteral("pause"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    dialog->done(ExportDialog::Next);
    VorButton *next = dialog->button(ExportDialog::Next);
    VorButton *cancel = dialog->button(ExportDialog::Cancel);
    auto *indicator = child<ProgressIndicator>(dialog.get(), "ProgressIndicator");
    // Next becomes Pause once the export reports progress.
    QTRY_VERIFY(next->isEnabled());
    QCOMPARE(next->text(), QStringLiteral("Pause"));

    // Pause: both wait for the controller's report.
    dialog->done(ExportDialog::Next);
    QVERIFY(!next->isEnabled() && !cancel->isEnabled());
    QTRY_COMPARE(next->text(), QStringLiteral("Resume"));
    QVERIFY(next->isEnabled() && cancel->isEnabled());
    QCOMPARE(indicator->shownLines(), QStringList{"Paused"});

    // Resume: both wait for the next progress.
    dialog->done(ExportDialog::Next);
    QVERIFY(!next->isEnabled() && !cancel->isEnabled());
    QTRY_COMPARE(next->text(), QStringLiteral("Pause"));
    QVERIFY(next->isEnabled());
    QVERIFY(!indicator->isPaused());

    // Closing asks; "No" resumes a running export.
    {
        // No to the close question.
        BoxAnswer no(1);
        dialog->close();
        QVERIFY(no.driver.done());
        QCOMPARE(no.title, QStringLiteral("Cancel export?"));
        QCOMPARE(no.text, QStringLiteral("Do you really want to cancel encoding process?"));
    }
    // No keeps the dialog open and lets the export run on.
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE(next->text(), QStringLiteral("Pause"));
    QVERIFY(!mediaencoder::instance()->isPaused());

    // ... and leaves a paused one paused.
    dialog->done(ExportDialog::Next);
    QTRY_COMPARE(next->text(), QStringLiteral("Resume"));
    {
        BoxAnswer no(1);
        // Cancel asks the same question as closing does.
        dialog->done(ExportDialog::Cancel);
        QVERIFY(no.driver.done());
    }
    // No on a paused export leaves it paused.
    QVERIFY(mediaencoder::instance()->isPaused());
    QCOMPARE(next->text(), QStringLiteral("Resume"));

    // "Yes" cancels, and the dialog closes with Cancel.
    {
        BoxAnswer yes(2);
        dialog->close();
        QVERIFY(yes.driver.done());
    }
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(!mediaencoder::instance()->isRunning());
    // A completion report that comes after the confirmed cancel shows no done page.
    emit mediaencoder::instance()->completed();
    // Gives the late report time to reach the dialog.
    QTest::qWait(20);
    QCOMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("ProgressPage"));
}

void tst_ExportDialog::cancelKeepsAnExistingFile()
{
    project(180 * kSecond);
    const QString target = m_files.filePath(QStringLiteral("kept.mp4"));
    {
        // A file of the user's under the target name, which a cancelled export must leave as it
        // is.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    auto dialog = open(QStringLiteral("kept"));
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("kept"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    // Yes to the replace question, whose text names the file.
    BoxAnswer replace(2);
    dialog->done(ExportDialog::Next);
    QVERIFY(replace.driver.done());
    QVERIFY(replace.text.contains(QStringLiteral("kept.mp4")));
    QTRY_VERIFY(dialog->button(ExportDialog::Cancel)->isEnabled());
    // Yes to the cancel question, which comes when Cancel is pressed.
    BoxAnswer yes(2);
    dialog->done(ExportDialog::Cancel);
    QTRY_VERIFY(!dialog->isVisible());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The cancelled export left the earlier file intact.
    QCOMPARE(file.readAll(), QByteArray("the user's own file"));
    // Nothing of the cancelled export stays beside it, once its thread has dropped it.
    QTRY_COMPARE_WITH_TIMEOUT(
        QDir(m_files.path()).entryList({QStringLiteral("kept*")}, QDir::Files),
        QStringList{"kept.mp4"}, 30000);
}

// A preview that never confirms its freeze (here one without a project, whose thread makes no
// pass) holds the export back for its polls only: the export then starts all the same, with
// the line that says so.
void tst_ExportDialog::unconfirmedFreezeStartsAnyway()
{
    Document *doc = project(3 * kSecond);
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    Player *player = ui ? ui->player() : nullptr;
    QVERIFY(player && player->mediaProcessor());
    // Without a document the preview cannot confirm its freeze. The document is given back at the
    // end of the test.
    player->mediaProcessor()->setDocument(nullptr);
    auto dialog = open(QStringLiteral("unconfirmed"));
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("unconfirmed"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    QFile::remove(m_files.filePath(QStringLiteral("unconfirmed.mp4")));
    // Collects warnings from here on, including the one logged when the freeze is not confirmed.
    MessageCapture capture;
    dialog->done(ExportDialog::Next);
    // Up to 60 s for the polls to give up.
    QTRY_VERIFY_WITH_TIMEOUT(
        capture.warnings.contains(QStringLiteral("Can't freeze mediaprocessor for encoding!!!")),
        60000);
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"),
                              120000);
    player->mediaProcessor()->setDocument(doc);
}

void tst_ExportDialog::refusedReplaceStaysOnParameters()
{
    project(kSecond);
    const QString target = m_files.filePath(QStringLiteral("mine.mp4"));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    auto dialog = open();
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("mine"));
    // No to the replace question: the dialog stays on the parameters page, and no export starts.
    BoxAnswer no(1);
    dialog->done(ExportDialog::Next);
    QVERIFY(no.driver.done());
    QCOMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("ParametersPage"));
    QVERIFY(!mediaencoder::instance()->isRunning());
}

void tst_ExportDialog::errorIsShownAndTheDialogCloses()
{
    project(kSecond);
    FakeSource::Options options;
    // The source fails to create its context, which the dialog shows as an error box.
    options.contextFails = true;
    useSource(options);
    auto dialog = open(QStringLiteral("broken"));
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("broken"));
    // The error box is closed with result 1, after which the dialog closes itself.
    BoxAnswer ok(1);
    dialog->done(ExportDialog::Next);
    QTRY_VERIFY_WITH_TIMEOUT(ok.driver.done(), TestWaits::kCeilingMs);
    QCOMPARE(ok.text, QStringLiteral("Can't create video processor context for encoding."));
    QTRY_VERIFY(!dialog->isVisible());
    // Nothing is written when the context fails.
    QVERIFY(!QFileInfo::exists(m_files.filePath(QStringLiteral("broken.mp4"))));
}

void tst_ExportDialog::titleAfterLanguageChange()
{
    project(180 * kSecond);
    auto dialog = open();
    // On the parameters page a language change keeps the plain title.
    dialog->translateUi();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Export video"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    dialog->done(ExportDialog::Next);
    // The progress page has no title. A language change then sets the plain title again.
    QCOMPARE(dialog->windowTitle(), QString());
    dialog->translateUi();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Export video"));
}

// The next export waits for the cancelled one's thread to end before it begins; a Pause meanwhile
// is answered at once and holds the export when it begins, and Resume lets it run.
void tst_ExportDialog::pauseWhileTheLastExportStillEnds()
{
    project(180 * kSecond);
    FakeSource::Options options;
    std::atomic<bool> slowShutdown{true};
    // The first shutdown sleeps 3 s on the export's thread. exchange clears the flag, so only that
    // first shutdown is slow.
    options.observe = [&slowShutdown](const char *call) {
        if (qstrcmp(call, "shutdown") == 0 && slowShutdown.exchange(false))
            QThread::msleep(3000);
    };
    useSource(options);
    {
        auto dialog = open(QStringLiteral("first"));
        child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
        dialog->done(ExportDialog::Next);
        QTRY_VERIFY2(dialog->button(ExportDialog::Cancel)->isEnabled(), "the first export to run");
        BoxAnswer yes(2);
        // Yes cancels the first export, whose slow shutdown is still running when the second
        // dialog starts.
        dialog->done(ExportDialog::Cancel);
        QTRY_VERIFY2(!dialog->isVisible(), "the cancelled dialog to close");
    }
    auto dialog = open(QStringLiteral("second"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    dialog->done(ExportDialog::Next);
    VorButton *next = dialog->button(ExportDialog::Next);
    VorButton *cancel = dialog->button(ExportDialog::Cancel);
    QTRY_VERIFY2(next->isEnabled(), "the second export to be under way");

    // Pause while the second export waits for the first one's thread. The dialog shows Resume, and
    // the encoder counts as paused.
    dialog->done(ExportDialog::Next);
    QTRY_COMPARE(next->text(), QStringLiteral("Resume"));
    QVERIFY(next->isEnabled() && cancel->isEnabled());
    QVERIFY(mediaencoder::instance()->isPaused());

    // Resume: the export runs once the old thread has ended, and its progress enables Next again.
    dialog->done(ExportDialog::Next);
    QTRY_COMPARE(next->text(), QStringLiteral("Pause"));
    QTRY_VERIFY2(next->isEnabled(), "the resumed export's progress");
    QVERIFY(!mediaencoder::instance()->isPaused());
    // Cancelled directly, with no question; the dialog closes on its own.
    mediaencoder::instance()->cancel();
    QTRY_VERIFY2(!dialog->isVisible(), "the dialog to close");
}

// The window keeps answering while an export starts (the preview never confirms its freeze),
// while it is cancelled and while the next one starts (the cancelled one still ends).
void tst_ExportDialog::windowAnswersThroughExportCancelAndNextExport()
{
    Document *doc = project(180 * kSecond);
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    Player *player = ui ? ui->player() : nullptr;
    QVERIFY(player && player->mediaProcessor());
    // Taken from the preview so the export's start has to wait through the polls for its freeze.
    player->mediaProcessor()->setDocument(nullptr);
    // A cancelled export takes a while to let go of its renderer.
    FakeSource::Options options;
    // Every shutdown sleeps 1.5 s on the export's thread.
    options.observe = [](const char *call) {
        if (qstrcmp(call, "shutdown") == 0)
            QThread::msleep(1500);
    };
    useSource(options);
    // Ticks every 5 ms from here on, but only gaps within a named phase count.
    GuiWatchdog watchdog;
    {
        auto dialog = open(QStringLiteral("watched"));
        child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("watched"));
        child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
        // Each phase is named before the step it covers, so the longest gap is reported with the
        // step that caused it.
        watchdog.setPhase(QStringLiteral("Export"));
        dialog->done(ExportDialog::Next);
        QTRY_VERIFY2_WITH_TIMEOUT(dialog->button(ExportDialog::Cancel)->isEnabled(),
                                  "the export to run", 60000);
        watchdog.setPhase(QStringLiteral("Cancel"));
        BoxAnswer yes(2);
        dialog->done(ExportDialog::Cancel);
        QTRY_VERIFY2_WITH_TIMEOUT(!dialog->isVisible(), "the cancelled dialog to close", 60000);
    }
    {
        auto dialog = open(QStringLiteral("watched again"));
        child<FileNameLineEdit>(dialog.get(), "FileNameEdit")
            ->setText(QStringLiteral("watched again"));
        child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
        watchdog.setPhase(QStringLiteral("next Export"));
        dialog->done(ExportDialog::Next);
        QTRY_VERIFY2_WITH_TIMEOUT(dialog->button(ExportDialog::Cancel)->isEnabled(),
                                  "the next export to run", 60000);
        // The empty phase stops the watching, so the last cancel and close are not measured.
        watchdog.setPhase(QString());
        mediaencoder::instance()->cancel();
        QTRY_VERIFY2_WITH_TIMEOUT(!dialog->isVisible(), "the dialog to close", 60000);
    }
    player->mediaProcessor()->setDocument(doc);
    // Waiting is what the window must not do (for the old export to end, for the preview to
    // freeze, for the disk), and its own work on the way stays short.
    const QString gap = QStringLiteral("the window did not answer for %1 ms at %2 (%3 ms of them "
                                       "on a core, %4 ms asleep); the longest sleep: %5 ms at %6; "
                                       "its cores stood still for %7 ms in all")
                            .arg(watchdog.longestBlockMs())
                            .arg(watchdog.longestBlockPhase())
                            .arg(watchdog.longestBlockRunningMs())
                            .arg(watchdog.longestBlockAsleepMs())
                            .arg(watchdog.longestAsleepMs())
                            .arg(watchdog.longestAsleepPhase())
                            .arg(watchdog.coreStallsMs());
    // Both the longest sleep within one gap and the longest gap must stay at or under 100 ms.
    QVERIFY2(watchdog.longestAsleepMs() <= 100, qPrintable(gap));
    QVERIFY2(watchdog.longestBlockMs() <= 100, qPrintable(gap));
}

// An export that completed without some pictures says so on the done page, naming the files.
void tst_ExportDialog::missingPicturesReachTheDonePage()
{
    project(kSecond);
    FakeSource::Options options;
    const QString gone = m_files.filePath(QStringLiteral("gone clip.mp4"));
    // The source reports this path as unreadable; no such file is created.
    options.unreadable = QStringList{gone};
    useSource(options);
    auto dialog = open(QStringLiteral("missing"));
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("missing"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    dialog->done(ExportDialog::Next);
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"),
                              120000);
    const QString text = child<QLabel>(dialog.get(), "DoneMessage")->text();
    QVERIFY2(text.contains(QStringLiteral("Some pictures could not be read")), qPrintable(text));
    // The path appears with native separators.
    QVERIFY2(text.contains(QDir::toNativeSeparators(gone)), qPrintable(text));
    // The done message is not the plain success text.
    QVERIFY2(!text.startsWith(QStringLiteral("Congratulations")), qPrintable(text));
    // A language change keeps it.
    dialog->translateUi();
    QCOMPARE(child<QLabel>(dialog.get(), "DoneMessage")->text(), text);
}

// The folder field takes no typing: a click on it chooses the folder, and its button shows.
// A write the disk refuses (a file size limit of the process stands in for a full disk): the
// box names the error, "No" to the close question it leads to keeps the export paused, and once
// there is room again Resume writes the rest and the done page comes, with a whole file.
void tst_ExportDialog::refusedWriteResumesToTheDonePage()
{
    project(20 * kSecond);
    auto dialog = open(QStringLiteral("limited"));
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("limited"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    // The whole 20 s project, so the file grows past the limit before the end.
    child<VorComboBox>(dialog.get(), "DurationCombo")->setCurrentData(0);
    const QString target = m_files.filePath(QStringLiteral("limited.mp4"));
    VorButton *next = dialog->button(ExportDialog::Next);

    // The error's box, then the question its close asks: "No".
    QString errorText;
    std::unique_ptr<BoxAnswer> question;
    // When the error box shows, a second driver is set up for the close question that follows, and
    // the box is closed with result 1.
    TopLevelDriver<VorMessageBox> errorBox([&](VorMessageBox *box) {
        errorText = box->textLabel()->text();
        question = std::make_unique<BoxAnswer>(1);
        box->done(1);
    });
    {
        // While this object lives, the process may write files of at most 40000 bytes. Leaving the
        // scope gives room again.
        FileSizeLimit limit(40000);
        QVERIFY(limit.isValid());
        dialog->done(ExportDialog::Next);
        QTRY_VERIFY2_WITH_TIMEOUT(errorBox.done(), "the box of the refused write", 120000);
        QTRY_VERIFY2(question && question->driver.done(), "the close question after the box");
        QCOMPARE(question->title, QStringLiteral("Cancel export?"));
        QVERIFY2(errorText.startsWith(QStringLiteral("Can't write ")), qPrintable(errorText));
        // Still there, paused, with the working file kept.
        QVERIFY(dialog->isVisible());
        QCOMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("ProgressPage"));
        QVERIFY(mediaencoder::instance()->isRunning());
        QVERIFY(mediaencoder::instance()->isPaused());
        QTRY_COMPARE(next->text(), QStringLiteral("Resume"));
        QTRY_VERIFY2(next->isEnabled(), "Resume to be offered");
        // There is no file under the final name while the export is paused.
        QVERIFY(!QFileInfo::exists(target));
    }

    // Room again: Resume writes the refused part and the rest.
    dialog->done(ExportDialog::Next);
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"),
                              120000);
    QCOMPARE(dialog->exportedFilePath(), target);
    const QString text = child<QLabel>(dialog.get(), "DoneMessage")->text();
    QVERIFY2(text.startsWith(QStringLiteral("Congratulations")), qPrintable(text));
    const ExportFixtures::Probe probe = ExportFixtures::probe(target);
    // The resumed export wrote the whole 20 s.
    QVERIFY2(qAbs(probe.duration - 20.0) < 0.2, qPrintable(QString::number(probe.duration)));
    // Only the final file is left in the folder.
    QCOMPARE(QDir(m_files.path()).entryList({QStringLiteral("limited*")}, QDir::Files),
             QStringList{"limited.mp4"});
}

// A clip's file overwritten with garbage while the project exports, through the real
// composition: the done page names the file whose pictures are missing instead of the plain
// success.
void tst_ExportDialog::garbledMediaReachesTheDonePage()
{
    Document *doc = project(kSecond);
    const QString media = m_files.filePath(QStringLiteral("garbled source.mp4"));
    QVERIFY(QFile::copy(TestFixtures::path("clip_h264_aac.mp4"), media));
    // The first video track, or a new one when the project has none.
    QString track = doc->tracksOfType(Enums::VideoTrack).value(0);
    if (track.isEmpty()) {
        track = QStringLiteral("{garbled-track}");
        doc->loadTrack(Enums::VideoTrack, track, 0, {});
    }
    MediaLibraryItem item;
    item.type = Enums::VideoClip;
    item.uuid = QStringLiteral("{garbled-item}");
    item.fileInfo = QFileInfo(media);
    // A 2 s clip of the copied test file. Its duration, picture size and audio are set by hand
    // rather than read from the file.
    item.properties.insert(QStringLiteral("Duration"), QVariant::fromValue(Time(2 * kSecond)));
    item.properties.insert(QStringLiteral("ImageSize"), QSize(320, 240));
    item.properties.insert(QStringLiteral("HasAudioSubtrack"), true);
    doc->loadClip(QSharedPointer<DocClip>::create(Enums::VideoClip, track, item, Time(0),
                                                  Time(2 * kSecond), QStringLiteral("{garbled}")),
                  track);
    doc->updateDurations();
    // The project's length now follows the clip: 2 s.
    QCOMPARE(doc->graphicalDuration().ticks(), 2 * kSecond);
    // The real composition, which reads the clip's file.
    mediaencoder::instance()->setSourceFactory(
        [] { return std::make_unique<MediaProcessorSource>(); });

    // Once the export is inside the clip, its file turns to garbage of the same size.
    QObject context;
    std::atomic<bool> garbled{false};
    // With a direct connection the lambda runs on the thread that emits currentTime, and that
    // thread goes on only once the file has been overwritten.
    connect(
        mediaencoder::instance(), &mediaencoder::currentTime, &context,
        [&](qlonglong ticks) {
            // From half a second on, and once only: exchange sets the flag and returns its old
            // value.
            if (ticks < kSecond / 2 || garbled.exchange(true))
                return;
            QFile file(media);
            // Random bytes of the same size overwrite the file in place.
            QByteArray garbage(int(file.size()), '\0');
            for (char &c : garbage)
                c = char(QRandomGenerator::global()->generate());
            if (file.open(QIODevice::ReadWrite))
                file.write(garbage);
        },
        Qt::DirectConnection);

    auto dialog = open(QStringLiteral("garbled"));
    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("garbled"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    dialog->done(ExportDialog::Next);
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"),
                              120000);
    QVERIFY(garbled);
    const QString text = child<QLabel>(dialog.get(), "DoneMessage")->text();
    QVERIFY2(text.startsWith(
                 QStringLiteral("Your new video was created, but not as the project shows it.")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Some pictures could not be read")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(media)), qPrintable(text));
    // The file is still written despite the unreadable pictures.
    QVERIFY(QFileInfo::exists(m_files.filePath(QStringLiteral("garbled.mp4"))));
}

void tst_ExportDialog::folderFieldOpensTheChooser()
{
    project(kSecond);
    const QString chosen = QFileInfo(m_files.filePath(QStringLiteral("chosen"))).absoluteFilePath();
    QVERIFY(QDir().mkpath(chosen));
    auto dialog = open(QStringLiteral("folder"));
    auto *field = child<FolderLineEdit>(dialog.get(), "FolderEdit");
    // The folder button shows, and its icon resource loads.
    QVERIFY(field->folderButton()->isVisible());
    QVERIFY(!QIcon(QStringLiteral(":/svg/folder-filled.svg")).pixmap(16, 16).isNull());
    const QString name = child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->text();
    TopLevelDriver<QFileDialog> driver([&](QFileDialog *chooser) {
        // Typing the path in the chooser's own name field and accepting it picks the folder.
        chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(chosen);
        QMetaObject::invokeMethod(chooser, "accept");
    });
    // A click on the field itself, not on its button, opens the chooser.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(10, field->height() / 2));
    QTRY_VERIFY2_WITH_TIMEOUT(driver.done(), "the folder chooser", 30000);
    QCOMPARE(QDir::cleanPath(field->path()), chosen);
    // Choosing a folder leaves the file name as it was.
    QCOMPARE(child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->text(), name);
}

std::unique_ptr<ExportDialog>
tst_ExportDialog::completedExport(bool turnOff,
                                  const std::function<void(ExportDialog *)> &beforeCompletion)
{
    // Three minutes, so the export is far from done when it is paused.
    project(180 * kSecond);
    auto dialog = open(QStringLiteral("Summer trip"));
    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    dialog->done(ExportDialog::Next);
    // Turning off after the export makes the completion show the countdown instead of the done
    // page.
    child<VorButton>(dialog.get(), "TurnOffButton")->setChecked(turnOff);
    VorButton *next = dialog->button(ExportDialog::Next);
    // Lambdas for the QTRY macros, for the same reason as in project().
    [&] { QTRY_VERIFY(next->isEnabled()); }();
    dialog->done(ExportDialog::Next);
    [&] { QTRY_COMPARE(next->text(), QStringLiteral("Resume")); }();
    if (beforeCompletion)
        beforeCompletion(dialog.get());
    // The completion is reported while the export is paused, without encoding the rest.
    emit mediaencoder::instance()->completed();
    return dialog;
}

void tst_ExportDialog::countdownEndsInThePowerOff_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("quits");
    // Only a granted request quits the program.
    QTest::newRow("granted") << int(plat::kOk) << true;
    QTest::newRow("refused") << int(plat::kAccessDenied) << false;
    QTest::newRow("no login manager") << int(plat::kFail) << false;
}

void tst_ExportDialog::countdownEndsInThePowerOff()
{
    QFETCH(int, answer);
    QFETCH(bool, quits);
    m_powerOff.answer = answer;
    auto dialog = completedExport(true);
    ProgressDialog *progress = progressDialog();
    QTRY_VERIFY(progress->isVisible());
    // A 15-second countdown, shown in the progress window's title.
    QCOMPARE(progress->windowTitle(), QStringLiteral("Shutdown in 15 sec"));
    QCOMPARE(progress->maximum(), 15);
    QCOMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("ProgressPage"));
    // The window's width during the countdown, compared after a refusal.
    const int widthDuring = progress->minimumWidth();
    QTimer *timer = countdownTimer(dialog.get());
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isActive());
    // The seconds are driven by hand from here.
    timer->stop();
    // Each tick counts one second down. After 15 ticks the title reads 0 sec and the bar is full,
    // and still no request has been made.
    for (int second = 1; second <= 15; ++second) {
        tick(timer);
        QCOMPARE(progress->windowTitle(), QStringLiteral("Shutdown in %1 sec").arg(15 - second));
    }
    QCOMPARE(progress->value(), 15);
    QCOMPARE(m_powerOff.calls, 0);

    // The project has unsaved edits when the last second ends.
    m_app->currentDocument()->setModified(true);
    std::unique_ptr<BoxAnswer> told;
    // Only a refusal leads to a box, which is answered with result 1.
    if (!quits)
        told = std::make_unique<BoxAnswer>(1);
    // The 16th tick saves the project and then asks to turn off.
    tick(timer);
    QCOMPARE(m_powerOff.calls, 1);
    QVERIFY(m_powerOff.projectSavedFirst);
    QCOMPARE(m_quits, quits ? 1 : 0);
    QTRY_VERIFY(!progress->isVisible());
    VorButton *turnOff = child<VorButton>(dialog.get(), "TurnOffButton");
    // After a granted turn-off, the button stays checked and the program quits.
    if (quits) {
        QVERIFY(turnOff->isChecked());
        return;
    }
    // Refused: the user is told, and the done page stays.
    QVERIFY(told->driver.done());
    QCOMPARE(told->text, QStringLiteral("The computer could not be turned off."));
    QCOMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"));
    QVERIFY(!turnOff->isChecked());
    // After a refusal the progress window is 32 pixels narrower than during the countdown.
    QCOMPARE(progress->minimumWidth(), widthDuring - 32);
    // The countdown's timer goes away.
    QTRY_VERIFY(!countdownTimer(dialog.get()));
}

void tst_ExportDialog::cancelledCountdownShowsTheDonePage_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("at once") << 0;
    QTest::newRow("after 7 s") << 7;
    // At 0 sec the window is closed after the 15th tick, one tick before the request would be
    // made.
    QTest::newRow("at 0 sec") << 15;
}

void tst_ExportDialog::cancelledCountdownShowsTheDonePage()
{
    QFETCH(int, seconds);
    auto dialog = completedExport(true);
    ProgressDialog *progress = progressDialog();
    QTRY_VERIFY(progress->isVisible());
    // The width the progress window will have once the countdown ends, which is 32 less than now.
    const int widthBefore = progress->minimumWidth() - 32;
    QTimer *timer = countdownTimer(dialog.get());
    QVERIFY(timer);
    timer->stop();
    for (int second = 0; second < seconds; ++second)
        tick(timer);
    QCOMPARE(progress->windowTitle(), QStringLiteral("Shutdown in %1 sec").arg(15 - seconds));
    // Closing the progress window cancels the countdown: the done page shows, with no request and
    // no quit.
    progress->done(0);
    QTRY_COMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"));
    QTRY_VERIFY(!progress->isVisible());
    QCOMPARE(m_powerOff.calls, 0);
    QCOMPARE(m_quits, 0);
    QVERIFY(!child<VorButton>(dialog.get(), "TurnOffButton")->isChecked());
    QCOMPARE(progress->minimumWidth(), widthBefore);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Your new video was created!"));
    QTRY_VERIFY(!countdownTimer(dialog.get()));
}

void tst_ExportDialog::youtubeAsksForTheTitle()
{
    auto dialog = completedExport(false);
    QTRY_COMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Your new video was created!"));
    auto *title = child<VorLineEdit>(dialog.get(), "TitleEdit");
    // True when the visible result buttons, checked from Cancel to OpenFolder, are exactly the
    // given ones in that order.
    const auto shown = [&](std::initializer_list<ExportDialog::Result> results) {
        QList<int> visible;
        for (int r = ExportDialog::Cancel; r <= ExportDialog::OpenFolder; ++r)
            if (dialog->button(r)->isVisible())
                visible << r;
        return visible == QList<int>(results.begin(), results.end());
    };
    QVERIFY(!title->isVisible());
    QVERIFY(shown({ExportDialog::Gdrive, ExportDialog::Youtube, ExportDialog::Dropbox,
                   ExportDialog::OpenFolder}));

    child<FileNameLineEdit>(dialog.get(), "FileNameEdit")->setText(QStringLiteral("Beach day"));
    // The first press shows the title field, filled with the file name and selected, together with
    // Back and Upload.
    dialog->done(ExportDialog::Youtube);
    QVERIFY(dialog->isVisible());
    QVERIFY(title->isVisible());
    QCOMPARE(title->text(), QStringLiteral("Beach day"));
    QCOMPARE(title->selectedText(), QStringLiteral("Beach day"));
    QVERIFY(shown({ExportDialog::Back, ExportDialog::Youtube}));
    QCOMPARE(dialog->button(ExportDialog::Youtube)->text(), QStringLiteral("Upload"));

    // Back, then Youtube again: the field is filled anew.
    title->setText(QStringLiteral("typed and dropped"));
    // Back hides the field and drops the typed title, so the next press fills in the name again.
    dialog->done(ExportDialog::Back);
    QVERIFY(!title->isVisible());
    QVERIFY(shown({ExportDialog::Gdrive, ExportDialog::Youtube, ExportDialog::Dropbox,
                   ExportDialog::OpenFolder}));
    QCOMPARE(dialog->button(ExportDialog::Youtube)->text(), QStringLiteral("Youtube"));
    dialog->done(ExportDialog::Youtube);
    QCOMPARE(title->text(), QStringLiteral("Beach day"));

    // The second press closes with the typed title.
    title->setText(QStringLiteral("A day at the <b>beach</b>"));
    // The title is kept as typed, markup included.
    dialog->done(ExportDialog::Youtube);
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(dialog->videoTitle(), QStringLiteral("A day at the <b>beach</b>"));
}

void tst_ExportDialog::titleKeepsAtMost255_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kept");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("254") << 254 << 254;
    QTest::newRow("255") << 255 << 255;
    // Text beyond 255 characters is cut to 255.
    QTest::newRow("256") << 256 << 255;
    QTest::newRow("1000") << 1000 << 255;
}

void tst_ExportDialog::titleKeepsAtMost255()
{
    QFETCH(int, length);
    QFETCH(int, kept);
    project(kSecond);
    auto dialog = open();
    auto *title = child<VorLineEdit>(dialog.get(), "TitleEdit");
    QVERIFY(title);
    title->setText(QString(length, QLatin1Char('t')));
    QCOMPARE(title->text().size(), kept);
    // Typing on at the limit adds nothing.
    title->end(false);
    QTest::keyClicks(title, QStringLiteral("xyz"));
    // Typing adds up to the limit: 254 + 3 gives 255, and 0 + 3 gives 3.
    QCOMPARE(title->text().size(), std::min(kept + 3, 255));
    // videoTitle returns the field's text.
    QCOMPARE(dialog->videoTitle(), title->text());
}

void tst_ExportDialog::completionNotifiesOnlyWhenInactive_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("another program active") << false;
    QTest::newRow("the program active") << true;
}

void tst_ExportDialog::completionNotifiesOnlyWhenInactive()
{
    QFETCH(bool, active);
    // The dialog is made active or inactive before the completion report, which decides whether a
    // notification shows.
    auto dialog = completedExport(false, [active](ExportDialog *shown) {
        if (active) {
            shown->activateWindow();
            QApplication::setActiveWindow(shown);
        } else {
            QApplication::setActiveWindow(nullptr);
        }
    });
    QTRY_COMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"));
    // A short wait for a notification window to appear.
    QTest::qWait(20);
    // The notification shows only when the program is not the active one.
    QCOMPARE(NotificationWindows::texts().contains(kExportedNotice), !active);
}

void tst_ExportDialog::screenshots()
{
    // The shots go to a folder fixed at build time, with the rounded device pixel ratio in their
    // names.
    const QString folder = QStringLiteral(VVE_SCREENSHOT_DIR);
    const QString ratio = QString::number(qRound(qApp->devicePixelRatio()));
    const auto shoot = [&](QWidget *widget, const QString &name) {
        // A short wait lets the widget repaint before the grab.
        QTest::qWait(100);
        const QString path = folder + QStringLiteral("/exportdialog_%1_%2x.png").arg(name, ratio);
        QVERIFY(widget->grab().save(path));
    };
    project(180 * kSecond);
    auto dialog = open(QStringLiteral("Summer trip"));
    shoot(dialog.get(), QStringLiteral("parameters"));

    child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
    dialog->done(ExportDialog::Next);
    auto *indicator = child<ProgressIndicator>(dialog.get(), "ProgressIndicator");
    QTRY_VERIFY(dialog->button(ExportDialog::Next)->isEnabled());
    dialog->done(ExportDialog::Next);
    QTRY_COMPARE(dialog->button(ExportDialog::Next)->text(), QStringLiteral("Resume"));
    shoot(dialog.get(), QStringLiteral("paused"));
    dialog->done(ExportDialog::Next);
    QTRY_COMPARE(dialog->button(ExportDialog::Next)->text(), QStringLiteral("Pause"));
    // The progress shot waits for more than 0.5% to be done.
    QTRY_VERIFY(indicator->progress() > 0.005);
    shoot(dialog.get(), QStringLiteral("progress"));

    // The export was only paused: after the error the close asks, and "Yes" cancels.
    std::unique_ptr<BoxAnswer> question;
    // The error box is grabbed and then closed with result 1. A new driver answers Yes to the
    // close question it leads to.
    TopLevelDriver<VorMessageBox> driver([&](VorMessageBox *box) {
        QTest::qWait(100);
        box->grab().save(folder + QStringLiteral("/exportdialog_error_%1x.png").arg(ratio));
        question = std::make_unique<BoxAnswer>(2);
        box->done(1);
    });
    // An error emitted by hand, as a refused write reports it.
    emit mediaencoder::instance()->error(QStringLiteral("Can't write video frame."));
    QTRY_VERIFY(driver.done());
    QTRY_VERIFY(question && question->driver.done());
    QCOMPARE(question->title, QStringLiteral("Cancel export?"));
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/exportdialog_error_%1x.png").arg(ratio)));
}

void tst_ExportDialog::doneScreenshots()
{
    const QString folder = QStringLiteral(VVE_SCREENSHOT_DIR);
    const QString ratio = QString::number(qRound(qApp->devicePixelRatio()));
    const auto shoot = [&](QWidget *widget, const QString &name) {
        QTest::qWait(400);
        const QString path = folder + QStringLiteral("/exportdialog_%1_%2x.png").arg(name, ratio);
        QVERIFY(widget->grab().save(path));
    };
    {
        auto dialog = completedExport(true);
        QTRY_VERIFY(progressDialog()->isVisible());
        QTimer *timer = countdownTimer(dialog.get());
        QVERIFY(timer);
        timer->stop();
        // Three seconds counted down, so the countdown shot shows 12 sec.
        for (int second = 0; second < 3; ++second)
            tick(timer);
        shoot(progressDialog(), QStringLiteral("countdown"));
        // Closing the countdown leads to the done page. The second export's completion then shows
        // the done page directly.
        progressDialog()->done(0);
        QTRY_COMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"));
    }
    auto dialog = completedExport(false);
    QTRY_COMPARE(currentPage(dialog.get())->objectName(), QStringLiteral("DonePage"));
    shoot(dialog.get(), QStringLiteral("done"));
    // The first Youtube press shows the title page.
    dialog->done(ExportDialog::Youtube);
    shoot(dialog.get(), QStringLiteral("title"));
}

namespace {

// A compositing manager of the X server's own, for as long as the object lives.
class Compositor
{
public:
    // Kills the compositing manager this object started, waiting up to 30 s for it to end.
    ~Compositor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    // Starts the compositing manager and waits up to 30 s for it to take the compositor selection.
    // On failure it writes the reason to why, which must not be null, and returns false.
    bool start(QString *why)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        if (program.isEmpty()) {
            *why = QStringLiteral("xcompmgr is not installed (scripts/deps.txt)");
            return false;
        }
        m_process.start(program, QStringList());
        if (!m_process.waitForStarted(30000)) {
            *why = QStringLiteral("xcompmgr did not start");
            return false;
        }
        if (!QTest::qWaitFor([] { return plat::x11::isCompositorRunning(); }, 30000)) {
            *why = QStringLiteral("xcompmgr did not take the compositor selection within 30 s");
            return false;
        }
        return true;
    }

private:
    QProcess m_process;
};

// Grabs the given rectangle of the primary screen, in logical coordinates, as RGB32 so that
// pictures can be compared with ==. At a higher device pixel ratio the picture has more pixels
// than the rectangle.
QImage screenArea(const QRect &logical)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, logical.x(), logical.y(), logical.width(), logical.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The screen once what is on it has stopped changing: two pictures in a row alike (and, where
// asked, the picture meets a further condition).
QImage settledScreenArea(const QRect &logical, bool *settled,
                         const std::function<bool(const QImage &)> &shows = {})
{
    // Each round waits 150 ms and grabs again. It ends once two grabs in a row are equal and
    // shows, if given, accepts the picture, or after 30 s with settled set to false.
    QImage last = screenArea(logical);
    *settled = QTest::qWaitFor(
        [&] {
            QTest::qWait(150);
            QImage next = screenArea(logical);
            const bool same = next == last;
            last = next;
            return same && (!shows || shows(last));
        },
        30000);
    return last;
}

// The window on the screen once it shows all the window draws: the screen alike twice in a row
// and alike the window's own picture. Two screen pictures alike alone prove little on a loaded
// machine, where the program or the compositing manager may not get to draw for longer than the
// pause between them, and the window would be taken half drawn.
QImage shownWindow(QWidget *window, const QRect &logical, bool *settled)
{
    return settledScreenArea(logical, settled, [window](const QImage &shown) {
        // The screen must also equal the window's own grab, converted the same way.
        return shown == window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    });
}

// Pixels of the window outside the dialogs that are not the dimmed picture of what they showed
// before: black boxes, or places left undimmed.
int wronglyDimmed(const QImage &before, const QImage &after, const QRegion &skipped, QImage *marked)
{
    *marked = after.copy();
    // Counts the pixels outside skipped whose channels differ by more than 10 from the before
    // pixel dimmed. Each such pixel is marked magenta on a copy of after.
    int wrong = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (skipped.contains(QPoint(x, y)))
                continue;
            const QRgb was = before.pixel(x, y);
            const QRgb is = after.pixel(x, y);
            // Black at alpha 128 over the picture.
            const auto dimmed = [](int c) { return c * 127 / 255; };
            const int off = qMax(
                qMax(qAbs(qRed(is) - dimmed(qRed(was))), qAbs(qGreen(is) - dimmed(qGreen(was)))),
                qAbs(qBlue(is) - dimmed(qBlue(was))));
            // A tolerance of 10 per channel.
            if (off > 10) {
                ++wrong;
                marked->setPixel(x, y, qRgb(255, 0, 255));
            }
        }
    }
    return wrong;
}

} // namespace

void tst_ExportDialog::windowDimmedBehind_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("compositor");
    // Every page, with and without a compositing manager, which makes eight rows.
    for (const bool compositor : {false, true}) {
        const char *tag = compositor ? "compositor" : "no compositor";
        for (const char *page : {"parameters", "progress", "done", "countdown"})
            QTest::addRow("%s, %s", page, tag) << QString::fromLatin1(page) << compositor;
    }
}

// The main window behind the export dialog on a real X server, with and without a compositing
// manager: everything outside the dialogs shows dimmed, nothing black, on every page.
void tst_ExportDialog::windowDimmedBehind()
{
    // Skipped on any platform but xcb, where a screen grab shows what the X server shows.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (the _xvfb run)");
    QFETCH(QString, page);
    QFETCH(bool, compositor);
    Compositor manager;
    QString why;
    // A row without a compositor requires that none is running already, since one would turn it
    // into the compositor case.
    if (compositor)
        QVERIFY2(manager.start(&why), qPrintable(why));
    else
        QVERIFY2(!plat::x11::isCompositorRunning(), "a compositing manager runs already");

    VorWindow *window = ui()->mainWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed 20 px inside the available area, at most 1200x760 in size.
    window->setGeometry(QRect(available.topLeft() + QPoint(20, 20),
                              QSize(1200, 760).boundedTo(available.size() - QSize(40, 40))));
    window->show();
    window->raise();
    QVERIFY2(QTest::qWaitForWindowExposed(window, 30000), "the main window was not shown");
    project(180 * kSecond);
    const QRect area = window->geometry();
    bool settled = false;
    // before holds the undimmed window, as it draws itself.
    const QImage before = shownWindow(window, area, &settled);
    QVERIFY2(settled, "the screen did not show the main window as it draws itself, unchanged, "
                      "within 30 s before the dialog");

    // The export runs, paused, on the same project: the window shows nothing new meanwhile.
    std::unique_ptr<ExportDialog> dialog = open();
    const bool countdown = page == QLatin1String("countdown");
    // Every page but parameters starts an export and pauses it, so nothing on the screen moves.
    if (page != QLatin1String("parameters")) {
        child<VorComboBox>(dialog.get(), "ResolutionCombo")->setCurrentData(smallest(dialog.get()));
        dialog->done(ExportDialog::Next);
        // Turn-off is checked only for the countdown row, whose completion then shows the
        // countdown.
        child<VorButton>(dialog.get(), "TurnOffButton")->setChecked(countdown);
        VorButton *next = dialog->button(ExportDialog::Next);
        QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 30000);
        dialog->done(ExportDialog::Next);
        QTRY_COMPARE_WITH_TIMEOUT(next->text(), QStringLiteral("Resume"), 30000);
    }
    if (page == QLatin1String("done") || countdown) {
        emit mediaencoder::instance()->completed();
        if (countdown) {
            QTRY_VERIFY_WITH_TIMEOUT(progressDialog()->isVisible(), 30000);
            // The countdown is stopped so that no tick changes the screen.
            countdownTimer(dialog.get())->stop();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(currentPage(dialog.get())->objectName(),
                                      QStringLiteral("DonePage"), 30000);
        }
    }
    // The dim is a DropIndicator in the main window, faded in by an opacity effect. The check
    // waits for it to be fully opaque.
    auto *dim = window->findChild<DropIndicator *>();
    QVERIFY(dim);
    QTRY_VERIFY2_WITH_TIMEOUT(
        dim->isVisible() && dynamic_cast<VorOpacityEffectBase *>(dim->graphicsEffect()) &&
            dynamic_cast<VorOpacityEffectBase *>(dim->graphicsEffect())->opacity() > 0.999,
        "the main window was not dimmed within 30 s", 30000);
    // What the window shows changes under the dim: every part is drawn anew and, without a
    // compositing manager, a new part turns up (as a thumbnail does when it is ready). The dim
    // stays one even, opaque picture of the window as it was.
    std::unique_ptr<QWidget> newPart;
    // Without a compositor, a white part is added under the dim and must not show through it.
    if (!compositor) {
        newPart = std::make_unique<QWidget>(window);
        newPart->setAutoFillBackground(true);
        QPalette white = newPart->palette();
        white.setColor(QPalette::Window, Qt::white);
        newPart->setPalette(white);
        // Placed in the lower right quarter of the window.
        newPart->setGeometry(QRect(area.width() * 3 / 4, area.height() * 3 / 4, 120, 80));
        newPart->stackUnder(dim);
        newPart->show();
    }
    // Every part repaints under the dim.
    for (QWidget *part : window->findChildren<QWidget *>())
        part->update();
    // The whole screen is kept as the picture; the window's part of it is checked.
    const QImage shot = settledScreenArea(available, &settled);
    QVERIFY2(settled, "the dimmed window kept changing for 30 s");
    // scale turns logical coordinates into the shot's pixels, and the window's area is cut out of
    // the whole-screen shot.
    const qreal scale = shot.width() / qreal(available.width());
    const QImage after = shot.copy(
        QRectF(QPointF(area.topLeft() - available.topLeft()) * scale, QSizeF(area.size()) * scale)
            .toAlignedRect());

    // The dialogs themselves, with room for their shadows, are not the window.
    const qreal ratio = after.width() / qreal(area.width());
    QRegion skipped;
    // Each other visible VorWindow, the dialog and the countdown window, is grown by 40 px on each
    // side for its shadow. It is then moved into the window's coordinates and scaled to the
    // picture.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible() || !qobject_cast<VorWindow *>(top))
            continue;
        const QRectF r =
            top->frameGeometry().adjusted(-40, -40, 40, 40).translated(-area.topLeft());
        skipped += QRectF(r.topLeft() * ratio, r.size() * ratio).toAlignedRect();
    }
    QImage marked;
    const int wrong = wronglyDimmed(before, after, skipped, &marked);
    const QString name =
        QStringLiteral(VVE_SCREENSHOT_DIR "/exportdialog_dimmed_%1_%2_%3x.png")
            .arg(page, compositor ? QStringLiteral("compositor") : QStringLiteral("nocompositor"),
                 QString::number(qRound(ratio)));
    // The shot is saved in every row, and the marked copy only when there are wrong pixels.
    QVERIFY(shot.save(name));
    if (wrong > 0)
        marked.save(QString(name).replace(QLatin1String(".png"), QLatin1String("_wrong.png")));
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels of the window not dimmed as they "
                                                   "should be (marked in %2)")
                                        .arg(wrong)
                                        .arg(name)));
    // The countdown row closes its window, and the parameters row cancels its dialog.
    if (countdown)
        progressDialog()->done(0);
    if (page == QLatin1String("parameters"))
        dialog->done(ExportDialog::Cancel);
    // Otherwise the paused export ends in cleanup() and the dialog goes with its pointer.
}

int main(int argc, char **argv)
{
    // PrivateHome lives for the whole run.
    const PrivateHome home;
    // Without a session bus address, the program reaches no desktop session bus during the run.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("Vve Export Dialog Test"));
    // Installed before Application is made.
    TestSound::installFakeSpeakers();
    Application app(argc, argv);
    tst_ExportDialog test(&app);
    const int result = QTest::qExec(&test, argc, argv);
    // Clears the audio backend after the tests, while app still exists.
    plat::audio::setBackend(nullptr);
    return result;
}

#include "tst_exportdialog.moc"
