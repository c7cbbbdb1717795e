/*
 * Runs the desktop program in-process for scripted user journeys and records what happens. prepare
 * gives the run a private home with XDG folders, fixture media and a batch folder; runWith then
 * registers onApplicationMade so that, once the application object is built, a timer waits for the
 * main window inside the main event loop, runs the journeys there and quits. While journeys run, a
 * second timer closes message boxes nobody answered, and URL openings are recorded instead of
 * reaching the desktop. When a reopen is expected, runWith starts the program again as a child
 * sharing the same home; runReopenCheck checks the restored project, library and window size and
 * writes lines and a screenshot to the files readReopenResult adds to the recorder's index.
 */
#include "journeyharness.h"

#include "application.h"
#include "document/document.h"
#include "fakespeakers.h"
#include "programentry.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "soundserverhome.h"
#include "testfixtures.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorsplash.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// The single live harness, set by the constructor and cleared by the destructor; onApplicationMade
// is a plain function with no object, so it reaches the harness through this.
JourneyHarness *g_harness = nullptr;

// prepare sets this variable, so a child process started later inherits it and reuses the same
// home.
const char kHomeVariable[] = "VVE_JOURNEY_HOME";
const char kReopenResult[] = "01-shutdown/reopen-result.txt";
const char kReopenPicture[] = "01-shutdown/02-next-start.png";
// Copies of the fixtures in the batch dropped at once: enough for the import's progress.
const int kBatchCopies = 24;

// Fixtures as a user's folder holds them: one photo with its suffix in capitals.
const QList<QPair<const char *, const char *>> &mediaFiles()
{
    // First is the fixture's name, second the name it gets in the media folder, so photo.png is
    // copied as photo.PNG.
    static const QList<QPair<const char *, const char *>> files = {
        {"clip_h264_aac.mp4", "clip_h264_aac.mp4"},
        {"photo.png", "photo.PNG"},
        {"photo.jpg", "photo.jpg"},
        {"tone.wav", "tone.wav"},
        {"tone_stereo.mp3", "tone_stereo.mp3"},
        {"framecount.mp4", "framecount.mp4"},
        {"clip_vp8_vorbis.webm", "clip_vp8_vorbis.webm"}};
    return files;
}

bool makePrivateFolder(const QString &path)
{
    // Owner read, write and search only, the 0700 mode a runtime folder is expected to have.
    return QDir().mkpath(path) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

bool mainWindowReady()
{
    VorUi *ui = VorUi::instance();
    QWidget *window = ui ? ui->mainWindow() : nullptr;
    if (!window || !window->isVisible())
        return false;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (dynamic_cast<VorSplash *>(top) && top->isVisible())
            return false;
    }
    // Inside the program's own event loop, not in a start-up step that pumps events.
    return QThread::currentThread()->loopLevel() == 1;
}

// Everything the program would hand to the desktop: a browser, a file manager.
class DesktopRecorder : public QObject
{
    Q_OBJECT

public:
    // The list is not owned and must outlive every URL handled here.
    explicit DesktopRecorder(QStringList *opened) : m_opened(opened) {}

public slots:
    // Reached through QDesktopServices by slot name, so it must stay a slot named open.
    void open(const QUrl &url) { *m_opened << url.toString(); }

private:
    QStringList *m_opened;
};

} // namespace

JourneyHarness::JourneyHarness(const QString &folder, const QString &set) : m_recorder(folder, set)
{
    g_harness = this;
}

JourneyHarness::~JourneyHarness()
{
    g_harness = nullptr;
}

JourneyHarness *JourneyHarness::instance()
{
    return g_harness;
}

bool JourneyHarness::prepare()
{
    m_homePath = qEnvironmentVariable(kHomeVariable);
    if (m_homePath.isEmpty()) {
        // No home was handed down, so a fresh temporary folder is made and kept for the harness's
        // lifetime.
        m_home = std::make_unique<QTemporaryDir>();
        if (!m_home->isValid())
            return false;
        m_homePath = m_home->path();
        qputenv(kHomeVariable, QFile::encodeName(m_homePath));
    }
    // The sound server stays reachable from the private home for the sets that play to it.
    TestSound::keepServerReachable();
    const QByteArray home = QFile::encodeName(m_homePath);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    if (!makePrivateFolder(m_homePath + QStringLiteral("/runtime")))
        return false;
    // A reused home already holds the media, so only a fresh home gets the fixtures copied below.
    if (!m_home)
        return true;

    // The media a user would have in a folder of theirs, and a larger batch beside it.
    if (!QDir().mkpath(mediaFolder()) || !QDir().mkpath(m_homePath + QStringLiteral("/Batch")))
        return false;
    // Any missing fixture or failed copy fails the whole preparation, since the journeys rely on
    // every file being there.
    for (const auto &file : mediaFiles()) {
        const QString source = TestFixtures::path(QString::fromLatin1(file.first));
        if (source.isEmpty() || !QFile::copy(source, mediaFolder() + QLatin1Char('/') +
                                                         QString::fromLatin1(file.second)))
            return false;
    }
    for (int i = 0; i < kBatchCopies; ++i) {
        for (const char *name : {"photo.jpg", "clip_h264_aac.mp4"}) {
            const QFileInfo info(QString::fromLatin1(name));
            // For i = 0 and photo.jpg this gives <home>/Batch/photo-01.jpg; the 24 rounds give 48
            // files, numbered 01 to 24 for each kind.
            const QString target = QStringLiteral("%1/Batch/%2-%3.%4")
                                       .arg(m_homePath, info.completeBaseName())
                                       .arg(i + 1, 2, 10, QLatin1Char('0'))
                                       .arg(info.suffix());
            if (!QFile::copy(TestFixtures::path(QString::fromLatin1(name)), target))
                return false;
        }
    }
    return true;
}

QString JourneyHarness::mediaFolder() const
{
    return m_homePath + QStringLiteral("/Media");
}

QStringList JourneyHarness::batchFiles() const
{
    QStringList files;
    const QDir batch(m_homePath + QStringLiteral("/Batch"));
    // Sorted by name, so callers get the same order on every run.
    for (const QString &name : batch.entryList(QDir::Files, QDir::Name))
        files << batch.filePath(name);
    return files;
}

QString JourneyHarness::logText() const
{
    QStringList paths;
    // Searches the whole home, hidden entries included, for the program's log files.
    QDirIterator it(m_homePath, {QStringLiteral("log_*.txt")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // Sorting the full paths fixes the order in which the files are joined.
    std::sort(paths.begin(), paths.end());
    QString text;
    for (const QString &path : qAsConst(paths)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

void JourneyHarness::expectReopen(const QString &projectUuid, const QSize &windowSize,
                                  int mediaCount)
{
    // Order matters: runReopenCheck reads the uuid at index 0, width at 1, height at 2 and media
    // count at 3, and runWith passes this list after the reopen argument.
    m_reopenExpected =
        QStringList{projectUuid, QString::number(windowSize.width()),
                    QString::number(windowSize.height()), QString::number(mediaCount)};
}

void JourneyHarness::onApplicationMade()
{
    // Registered with qAddPreRoutine, so Qt calls it while the application object is being
    // constructed; with no harness alive it does nothing.
    if (g_harness)
        g_harness->watchStartUp();
}

void JourneyHarness::watchStartUp()
{
    // Made inside the application object's constructor; they go with it.
    m_startUpTimer = new QTimer(qApp);
    // Polls every 20 ms until the main window is ready, watching for the splash meanwhile.
    m_startUpTimer->setInterval(20);
    connect(m_startUpTimer, &QTimer::timeout, qApp, [this] {
        if (!m_splashCaptured && m_recorder.hasJourney()) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                // Seen twice: painted once at least.
                if (dynamic_cast<VorSplash *>(top) && top->isVisible() &&
                    ++m_splashSightings == 3) {
                    m_recorder.step(QStringLiteral("splash"));
                    m_splashCaptured = true;
                }
            }
        }
        if (!mainWindowReady())
            return;
        // Stopped before the journeys run: they pump events, and a still-running timer would enter
        // this lambda again.
        m_startUpTimer->stop();
        m_boxTimer = new QTimer(qApp);
        // Every 250 ms; watchBoxes waits for eight sightings, so an unanswered box is closed after
        // about two seconds.
        m_boxTimer->setInterval(250);
        connect(m_boxTimer, &QTimer::timeout, qApp, [this] { watchBoxes(); });
        m_boxTimer->start();
        auto *desktop = new DesktopRecorder(&m_openedAddresses);
        desktop->setParent(qApp);
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), desktop, "open");
        // The journeys run synchronously inside this timer slot, within the program's event loop,
        // and their result decides the harness's exit code.
        m_journeysResult = m_journeys();
        m_boxTimer->stop();
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // Whatever the journeys left open, the program ends as a user ends it.
        if (VorUi::instance() && VorUi::instance()->mainWindow() &&
            VorUi::instance()->mainWindow()->isVisible())
            VorUi::instance()->mainWindow()->close();
        // Ends the program's event loop, so control returns through runProgram to runProgramOnce.
        QCoreApplication::quit();
    });
    m_startUpTimer->start();
}

void JourneyHarness::watchBoxes()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = dynamic_cast<VorMessageBox *>(top);
        auto *qtBox = qobject_cast<QMessageBox *>(top);
        if ((!box && !qtBox) || !top->isVisible()) {
            // Dropping widgets that are no longer visible boxes restarts the count if a box at the
            // same address is shown again.
            m_boxSightings.remove(top);
            continue;
        }
        // A step that expects a box answers it at once; one still there after two seconds
        // was not expected.
        if (++m_boxSightings[top] < 8)
            continue;
        m_boxSightings.remove(top);
        const QString text =
            box ? (box->textLabel() ? box->textLabel()->text() : box->windowTitle())
                : qtBox->text();
        // Kept in m_unexpectedBoxes and closed, so the run goes on instead of waiting on the box.
        m_unexpectedBoxes << text;
        qWarning("Unexpected box closed by the journey harness: %s", qPrintable(text));
        top->close();
    }
}

int JourneyHarness::runProgramOnce(char *program)
{
    // Must be registered before runProgram builds the application object, or the start-up watch
    // would never begin.
    qAddPreRoutine(&JourneyHarness::onApplicationMade);
    if (m_soundSink.isEmpty())
        m_speakers = TestSound::installFakeSpeakers();
    // A one-entry, null-terminated argv: the program starts with no arguments of its own.
    char *arguments[] = {program, nullptr};
    const int result = runProgram(1, arguments);
    // The audio backend is cleared before the fake speakers are released.
    plat::audio::setBackend(nullptr);
    m_speakers.reset();
    return result;
}

int JourneyHarness::runWith(const std::function<int()> &journeys, char *program,
                            const QString &reopenArgument)
{
    m_journeys = journeys;
    const int programResult = runProgramOnce(program);
    // A negative journeys result counts as failure, and no second start is tried.
    if (m_journeysResult < 0)
        return 1;
    if (reopenArgument.isEmpty() || m_reopenExpected.isEmpty())
        return m_journeysResult ? m_journeysResult : programResult;

    QProcess next;
    next.setProcessChannelMode(QProcess::ForwardedChannels);
    // The child inherits this process's environment, including VVE_JOURNEY_HOME, so it starts in
    // the same home and finds what the first run saved.
    next.start(QString::fromLocal8Bit(program), QStringList{reopenArgument} + m_reopenExpected);
    // Two minutes; a child that has not ended by then is reported as exit code -1 and counted as
    // 1.
    const bool ended = next.waitForFinished(120000);
    readReopenResult(ended && next.exitStatus() == QProcess::NormalExit ? next.exitCode() : -1);
    const int nextResult = ended && next.exitStatus() == QProcess::NormalExit ? next.exitCode() : 1;
    // The first non-zero of journeys, first program and second start is returned; for example 0, 0
    // and 1 give 1.
    return m_journeysResult ? m_journeysResult : programResult ? programResult : nextResult;
}

void JourneyHarness::readReopenResult(int exitCode)
{
    QStringList checks;
    QFile result(m_recorder.folder() + QLatin1Char('/') + QLatin1String(kReopenResult));
    if (result.open(QIODevice::ReadOnly))
        checks = QString::fromUtf8(result.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    checks << (exitCode == 0 ? QStringLiteral("✔ the next start ended with 0")
                             : QStringLiteral("✘ the next start ended with %1").arg(exitCode));
    m_recorder.addStep(QStringLiteral("next-start"), QLatin1String(kReopenPicture), checks,
                       exitCode == 0 ? QString() : QStringLiteral("the next start failed"));
    m_recorder.writeIndex();
}

int JourneyHarness::runReopenCheck(char *program, const QStringList &expected)
{
    bool allOk = false;
    // allOk is captured by reference; the lambda runs inside runProgramOnce below, before allOk is
    // read, so the reference stays valid.
    m_journeys = [this, expected, &allOk] {
        QStringList lines;
        const auto check = [&lines](const QString &what, bool ok) {
            lines << (ok ? QStringLiteral("✔ ") : QStringLiteral("✘ ")) + what;
            return ok;
        };
        QWidget *window = VorUi::instance()->mainWindow();
        window->activateWindow();
        check(QStringLiteral("the window becomes active"),
              QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs));
        Document *doc = Application::instance()->currentDocument();
        const QSize size(expected.value(1).toInt(), expected.value(2).toInt());
        bool ok = check(QStringLiteral("the project closed last is current again"),
                        doc && doc->uuid() == expected.value(0));
        const int count = expected.value(3).toInt();
        const auto mediaCount = [doc] {
            // -1 when there is no document, so a missing document fails the media check.
            return doc ? doc->mediaLibraryModel()->itemCountInFolder(MediaFolderUuid) : -1;
        };
        // The library may still be loading its items.
        if (!QTest::qWaitFor([&] { return mediaCount() == count; }, 30000))
            qWarning("The library did not come back whole");
        // check runs before && ok, so every line is written even when an earlier check failed.
        ok = check(QStringLiteral("its %1 media files are in the library (%2)")
                       .arg(count)
                       .arg(mediaCount()),
                   mediaCount() == count) &&
             ok;
        ok = check(QStringLiteral("the window has its size again (%1×%2, now %3×%4)")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(window->width())
                       .arg(window->height()),
                   window->size() == size) &&
             ok;
        // Grabs the whole primary screen, not just the window, for the step's picture.
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            m_recorder.folder() + QLatin1Char('/') + QLatin1String(kReopenPicture));
        QFile result(m_recorder.folder() + QLatin1Char('/') + QLatin1String(kReopenResult));
        // These lines are what readReopenResult reads in the first process.
        if (result.open(QIODevice::WriteOnly | QIODevice::Truncate))
            result.write(lines.join(QLatin1Char('\n')).toUtf8());
        allOk = ok;
        return ok ? 0 : 1;
    };
    const int programResult = runProgramOnce(program);
    // Success needs the journeys' 0 and every check passing, and then returns the program's own
    // exit code.
    return m_journeysResult == 0 && allOk ? programResult : 1;
}

#include "journeyharness.moc"
