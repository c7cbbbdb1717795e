/*
 * Runs one stage of the recovery journey inside a program process of its own and reports back
 * through a text file in an exchange folder. The constructor takes the stage and the exchange
 * folder from the first two arguments and key=value pairs from the rest. run prepares the
 * crash-report settings and a question watcher for the two consent stages, then hands steps to the
 * harness. steps dispatches to edit, reopen or answerCrashReport, which record checks through
 * check and waitFor and close each group of them with step, which also saves a screen picture.
 * writeResult stores the steps and values in one go, and readResult parses that same format back
 * for the journey.
 */
#include "recoverychild.h"

#include "application.h"
#include "document/document.h"
#include "journeyharness.h"
#include "journeysupport.h"
#include "project/documentsstorage.h"
#include "repositories/medialibrarymodel.h"
#include "ui/library/medialibraryview.h"
#include "ui/mainwindow.h"
#include "ui/simpletimeline/simpletimelinewidget.h"
#include "urlcatcher.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormessagebox.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace JourneyUi;

namespace {

// Set only while run is in progress. The pre-routine has to be a plain function, so its lambda
// captures nothing and reaches this child through the global.
RecoveryChild *g_child = nullptr;

// Long enough for any stage; a child nobody killed ends by itself.
const int kWaitForKillMs = 120000;

// Each stage has its own file: stage s in exchange folder e gives e/s.txt.
QString resultPath(const QString &exchange, const QString &stage)
{
    return exchange + QLatin1Char('/') + stage + QStringLiteral(".txt");
}

// A missing or unreadable file reads as an empty array, which isWholeProjectFile then rejects.
QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A project file the program can read back: one whole JSON object.
bool isWholeProjectFile(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError && json.isObject();
}

// No main video track yet counts as zero clips, rather than asking for the clips of an empty track
// name.
int graphicClipCount(Document *doc)
{
    const QString track = doc->mainVideoTrack(false);
    return track.isEmpty() ? 0 : doc->sortedClipsOfTrack(track).size();
}

} // namespace

// Parses the format writeResult produces. A "step name picture" line opens a step, and the lines
// after it, up to the next step, are its checks. "value key rest" lines fill values. Check lines
// before any step are dropped. An unreadable file leaves written false, so the journey can tell a
// stage that never finished.
RecoveryChild::Result RecoveryChild::readResult(const QString &exchange, const QString &stage)
{
    Result result;
    QFile file(resultPath(exchange, stage));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.written = true;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("step "))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            result.steps.append({parts.value(1), parts.value(2), {}});
        } else if (line.startsWith(QLatin1String("value "))) {
            // mid(6) drops "value "; for "value file /a b/c.json" the key is file and the value is
            // "/a b/c.json", since only the first space splits.
            const QString rest = line.mid(6);
            const int space = rest.indexOf(QLatin1Char(' '));
            result.values.insert(rest.left(space), rest.mid(space + 1));
        } else if (!line.isEmpty() && !result.steps.isEmpty()) {
            result.steps.last().checks << line;
        }
    }
    return result;
}

// Pairs split at their first '=', so "saved=a=b" maps saved to "a=b". An argument with no '=', or
// one that starts with it, is ignored.
RecoveryChild::RecoveryChild(JourneyHarness &harness, const QStringList &arguments)
    : m_harness(harness), m_stage(arguments.value(0)), m_exchange(arguments.value(1))
{
    for (const QString &argument : arguments.mid(2)) {
        const int equals = argument.indexOf(QLatin1Char('='));
        if (equals > 0)
            m_arguments.insert(argument.left(equals), argument.mid(equals + 1));
    }
}

// Only the two consent stages touch the crash-report settings. When those can't be prepared, the
// child exits with 3 before the program is started.
int RecoveryChild::run(char *program)
{
    const bool consent = m_stage == QLatin1String(kDecline) || m_stage == QLatin1String(kAccept);
    if (consent && !prepareCrashReportServer())
        return 3;
    g_child = this;
    // Pre-routines run when the application object is constructed, so the watcher's timer exists
    // before the program can show its start-up question.
    if (consent)
        qAddPreRoutine([] { g_child->watchForCrashReportQuestion(); });
    const int result = m_harness.runChild(program, [this] { return steps(); });
    g_child = nullptr;
    return result;
}

// Writes crashReportUrl from the url argument into the program's settings file and adds the
// certificates from the ca argument to the default TLS configuration. It fails when the folder
// can't be made, the settings can't be written, or the ca file yields no certificate.
bool RecoveryChild::prepareCrashReportServer()
{
    // The settings file of the program in this home, as the program names its folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    QSettings settings(folder + QStringLiteral("/vorvideoeditor.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("crashReportUrl"), m_arguments.value(QStringLiteral("url")));
    settings.sync();
    // The loopback fake's own certificate is trusted besides the system's.
    const QList<QSslCertificate> fake =
        QSslCertificate::fromPath(m_arguments.value(QStringLiteral("ca")));
    // Checked after sync, so a settings file that could not be written fails here just as an
    // unusable certificate file does.
    if (fake.isEmpty() || settings.status() != QSettings::NoError)
        return false;
    // Appending keeps the system's authorities. As the default configuration, it applies to
    // connections made after this point.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(ssl.caCertificates() + fake);
    QSslConfiguration::setDefaultConfiguration(ssl);
    return true;
}

// Polls every 20 ms for a visible message box that has a text label. The first one found is
// counted, its text is kept for answerCrashReport, it is pictured as the "asked" step, and it is
// answered SEND or DON'T SEND according to the stage.
void RecoveryChild::watchForCrashReportQuestion()
{
    // The question comes before the program's event loop runs the steps: it is answered from
    // its own loop.
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, qApp, [this, timer] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = dynamic_cast<VorMessageBox *>(top);
            if (!box || !box->isVisible() || !box->textLabel())
                continue;
            // Stopped while answering: the waits below spin the event loop, and a running timer
            // would let this lambda handle the same box again.
            timer->stop();
            ++m_questions;
            m_questionText = box->textLabel()->text();
            // Its picture once it has faded in. Without a window manager nothing keeps the box
            // above the main window that shows after it: it is raised as a window manager would.
            if (QTest::qWaitForWindowExposed(box, TestWaits::kCeilingMs) &&
                QTest::qWaitFor([box] { return box->windowOpacity() > 0.99; }, kWaitMs)) {
                box->raise();
                box->activateWindow();
                check(QStringLiteral("the question comes to the front"),
                      QTest::qWaitForWindowActive(box, TestWaits::kCeilingMs));
            }
            step(QStringLiteral("asked"));
            const bool send = m_stage == QLatin1String(kAccept);
            VorButton *answer =
                buttonWithText(box, send ? QStringLiteral("SEND") : QStringLiteral("DON'T SEND"));
            // When the expected button isn't found, the box is closed instead, so it does not stay
            // on screen.
            if (answer)
                click(answer);
            else
                box->close();
            // A second question would be seen too.
            timer->start();
            return;
        }
    });
    timer->start();
}

int RecoveryChild::steps()
{
    QWidget *window = mainWindow();
    if (window) {
        window->activateWindow();
        check(QStringLiteral("the window becomes active"),
              QTest::qWaitForWindowActive(window, TestWaits::kCeilingMs));
    }
    // Each stage method comes before "&& ok", so it still runs, and its checks are still recorded,
    // when no window was found. The same pattern is used below so that one failure never skips
    // later checks.
    bool ok = window != nullptr;
    if (m_stage == QLatin1String(kEdit))
        ok = edit() && ok;
    else if (m_stage == QLatin1String(kReopen))
        ok = reopen() && ok;
    else
        ok = answerCrashReport() && ok;
    // Boxes the harness saw that nobody expected fail the stage.
    for (const QString &box : m_harness.unexpectedBoxes())
        ok = check(QStringLiteral("no unexpected box, but: ") + box, false) && ok;
    // Checks made after the last step get a step of their own, with its own picture, so none is
    // lost from the result.
    if (!m_pending.isEmpty())
        step(QStringLiteral("checked"));
    writeResult();
    // Only the accept stage ends by itself. It returns 0 only when every check passed, including
    // checks whose result a caller ignored, as m_allOk tracks.
    if (m_stage == QLatin1String(kAccept))
        return ok && m_allOk ? 0 : 1;
    // The journey kills this process now.
    QTest::qWait(kWaitForKillMs);
    // Reached only if nobody killed the child within kWaitForKillMs.
    return 1;
}

// Imports a photo and a video and places the photo. It then opens the project folder from the
// maintenance menu and expects that to have saved the project with the photo, then places the
// video without saving. The project id, the file path and both clip ids go into values for the
// reopen stage.
bool RecoveryChild::edit()
{
    JourneyUi::Screen screen;
    if (!check(QStringLiteral("the main window, its project, library and storyboard"),
               screen.find().isEmpty()))
        return false;
    const QString media = m_arguments.value(QStringLiteral("media"));
    screen.model->importFiles(
        {media + QStringLiteral("/photo.jpg"), media + QStringLiteral("/clip_h264_aac.mp4")});
    if (!waitFor(QStringLiteral("a photo and a video are imported"),
                 [&] { return !screen.model->isImporting() && mediaCount(screen.model) == 2; }))
        return false;
    Document *doc = screen.doc;
    doubleClickTile(screen.view, QStringLiteral("photo.jpg"));
    if (!waitFor(QStringLiteral("a double click places the photo on the storyboard"),
                 [doc] { return graphicClipCount(doc) == 1; }))
        return false;
    // The only clip at this point, since the wait just saw the count reach 1.
    const QString saved = doc->sortedClipsOfTrack(doc->mainVideoTrack(false)).first();
    step(QStringLiteral("edited"));

    typeMaintenanceCode(screen.window);
    // A null button makes the wait below fail rather than crash, because its condition tests menu
    // first.
    VorPopupMenuButton *menu = maintenanceButton(screen.window);
    if (!waitFor(QStringLiteral("the typed code shows \"Maintenance mode\""),
                 [menu] { return menu && menu->isVisible(); }))
        return false;
    click(menu);
    const QString item = QStringLiteral("Open 'Current document' folder...");
    if (!waitFor(QStringLiteral("its menu offers \"%1\"").arg(item),
                 [&item] { return menuEntry(item) != nullptr; }))
        return false;
    step(QStringLiteral("maintenance-menu"));

    // The file manager is the harness's recording fake: no session bus answers here.
    UrlCatcher files;
    // UrlCatcher's open slot records the URLs it is given. The handler is removed again right
    // after the wait, so later file opens go back to the default handling.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &files, "open");
    DocumentsStorage *storage = Application::instance()->documentsStorage();
    const QString projectFile = storage->documentFilePath(doc);
    // Checked before the click, so the check after it shows that the save came with opening the
    // folder.
    check(QStringLiteral("the project file does not hold the edit yet"),
          !fileText(projectFile).contains(saved.toUtf8()));
    click(menuEntry(item));
    bool ok = waitFor(QStringLiteral("the project's folder goes to the file manager"),
                      [&files] { return !files.urls.isEmpty(); });
    QDesktopServices::setUrlHandler(QStringLiteral("file"), nullptr, nullptr);
    // files.urls.first() is only evaluated when the wait saw at least one URL. Canonical paths
    // make both sides comparable despite symbolic links.
    ok = check(QStringLiteral("the folder shown is the project's"),
               ok && QDir(files.urls.first().toLocalFile()).canonicalPath() ==
                         QFileInfo(projectFile).dir().canonicalPath()) &&
         ok;
    const QByteArray savedText = fileText(projectFile);
    ok = check(QStringLiteral("the project was saved first, with the placed photo"),
               isWholeProjectFile(savedText) && savedText.contains(saved.toUtf8())) &&
         ok;
    step(QStringLiteral("saved"));

    doubleClickTile(screen.view, QStringLiteral("clip_h264_aac.mp4"));
    if (!waitFor(QStringLiteral("the video is placed after it, not saved"),
                 [doc] { return graphicClipCount(doc) == 2; }))
        return false;
    QString later;
    // With exactly two clips, the one that is not saved is the video just placed.
    for (const QString &clip : doc->sortedClipsOfTrack(doc->mainVideoTrack(false))) {
        if (clip != saved)
            later = clip;
    }
    ok = check(QStringLiteral("the project file still lacks the video"),
               !fileText(projectFile).contains(later.toUtf8())) &&
         ok;
    step(QStringLiteral("edited-again"));
    m_result.values.insert(QStringLiteral("project"), doc->uuid());
    m_result.values.insert(QStringLiteral("file"), projectFile);
    m_result.values.insert(QStringLiteral("saved"), saved);
    m_result.values.insert(QStringLiteral("later"), later);
    return ok;
}

// Runs after the edit stage's process was killed. The arguments carry that stage's values back,
// and the checks expect the project as last saved: the photo present, the video absent.
bool RecoveryChild::reopen()
{
    JourneyUi::Screen screen;
    if (!check(QStringLiteral("the main window, its project, library and storyboard"),
               screen.find().isEmpty()))
        return false;
    Document *doc = screen.doc;
    const QString saved = m_arguments.value(QStringLiteral("saved"));
    const QString later = m_arguments.value(QStringLiteral("later"));
    bool ok = check(QStringLiteral("the killed run's project is current again"),
                    doc->uuid() == m_arguments.value(QStringLiteral("project")));
    ok = waitFor(QStringLiteral("its library has the photo and the video"),
                 [&screen] { return mediaCount(screen.model) == 2; }) &&
         ok;
    ok = check(QStringLiteral("the saved photo is on the storyboard"),
               doc->clip(saved) && screen.storyboard->clipWidget(saved)) &&
         ok;
    ok = check(QStringLiteral("the video placed after the save is not"),
               !doc->clip(later) && !screen.storyboard->clipWidget(later) &&
                   graphicClipCount(doc) == 1) &&
         ok;
    step(QStringLiteral("reopened"));
    return ok;
}

// The watcher recorded how often the question came and what it said. This waits for at least one
// question, then checks the text it kept.
bool RecoveryChild::answerCrashReport()
{
    bool ok = waitFor(QStringLiteral("the start asks whether to send the crash report"),
                      [this] { return m_questions > 0; });
    const QString text = m_questionText;
    ok = check(QStringLiteral("asked once"), m_questions == 1) && ok;
    ok = check(QStringLiteral("the question says the program closed unexpectedly"),
               text.contains(QStringLiteral("The program closed unexpectedly last time"))) &&
         ok;
    ok = check(QStringLiteral("it names the signal"), text.contains(QStringLiteral("SIGSEGV"))) &&
         ok;
    for (const char *file : {"report.txt", "vorvideoeditor.ini", "document.json", "log_"}) {
        ok = check(QStringLiteral("it lists %1").arg(QString::fromLatin1(file)),
                   text.contains(QString::fromLatin1(file))) &&
             ok;
    }
    // A file attached twice would be listed a second time as a numbered copy.
    const QRegularExpression numberedCopy(QStringLiteral("\\.(txt|json|ini)\\.\\d+(<br>|$)"));
    ok = check(QStringLiteral("each file is listed once"), !numberedCopy.match(text).hasMatch()) &&
         ok;
    // A visible message box of any kind keeps this from passing, including a box nobody expected
    // that is still open.
    ok = waitFor(QStringLiteral("the question is answered and gone"),
                 [] {
                     for (QWidget *top : QApplication::topLevelWidgets()) {
                         if (dynamic_cast<VorMessageBox *>(top) && top->isVisible())
                             return false;
                     }
                     return true;
                 }) &&
         ok;
    step(m_stage == QLatin1String(kAccept) ? QStringLiteral("sent") : QStringLiteral("declined"));
    return ok;
}

// Queues the marked line until the next step. m_allOk keeps any failure, even where the caller
// ignores the returned value.
bool RecoveryChild::check(const QString &what, bool ok)
{
    m_pending << (ok ? QStringLiteral("✔ ") : QStringLiteral("✘ ")) + what;
    m_allOk = m_allOk && ok;
    return ok;
}

// Polls every 20 ms for at most kWaitMs and records one check with the outcome, not one per poll.
bool RecoveryChild::waitFor(const QString &what, const std::function<bool()> &condition)
{
    QElapsedTimer clock;
    clock.start();
    bool reached = false;
    while (!(reached = condition()) && clock.elapsed() < kWaitMs)
        QTest::qWait(20);
    return check(what, reached);
}

// The picture is numbered by the steps taken so far plus one, with two digits: the third step
// "edited" gives child-<stage>-03-edited.png under kJourney. A null picture or a failed save
// records an empty picture name.
void RecoveryChild::step(const QString &name)
{
    const QString picture = QStringLiteral("%1/child-%2-%3-%4.png")
                                .arg(QLatin1String(kJourney), m_stage)
                                .arg(m_result.steps.size() + 1, 2, 10, QLatin1Char('0'))
                                .arg(name);
    const QPixmap shot = screenPicture();
    const bool saved =
        !shot.isNull() && shot.save(m_harness.recorder().folder() + QLatin1Char('/') + picture);
    m_result.steps.append({name, saved ? picture : QString(), m_pending});
    m_pending.clear();
}

void RecoveryChild::writeResult() const
{
    QStringList lines;
    for (const Result::Step &step : m_result.steps) {
        lines << QStringLiteral("step %1 %2").arg(step.name, step.picture);
        lines << step.checks;
    }
    for (auto value = m_result.values.cbegin(); value != m_result.values.cend(); ++value)
        lines << QStringLiteral("value %1 %2").arg(value.key(), value.value());
    // Whole or not at all: the journey reads it as soon as it is there.
    QSaveFile file(resultPath(m_exchange, m_stage));
    // If the file can't be opened, nothing appears, and readResult then reports written false.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(lines.join(QLatin1Char('\n')).toUtf8());
        file.commit();
    }
}
