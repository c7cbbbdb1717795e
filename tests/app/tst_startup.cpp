// The program's start as a user meets it: the real executable in a temporary home.
#include "soundserverhome.h"
#include "xvfbsession.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <utility>
#include <utime.h>

namespace {

// A start of the program takes seconds, five times as long on a loaded machine.
const int kWaitMs = TestWaits::kLongCeilingMs;
const char kAppName[] = "Vornaxa Video Editor";

// The lines in this order, each after the previous one; empty when all are there, else the first
// missing one.
QString firstMissing(const QString &log, const QStringList &lines)
{
    int at = 0;
    for (const QString &line : lines) {
        const int found = log.indexOf(line, at);
        if (found < 0)
            return line;
        at = found + line.size();
    }
    return QString();
}

// Every file below the folder whose name matches.
QStringList filesNamed(const QString &folder, const QString &pattern)
{
    QStringList found;
    QDirIterator it(folder, {pattern}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noDisplayEndsWithHint();
    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void wholeStartUpAndNormalEnd();
    void previewCacheCheckFirstStartOfDay_data();
    void previewCacheCheckFirstStartOfDay();
    void capabilityRefusalEndsAfterSplash();
    void crashReportCarriesFilesAndWaitsForNextStart();
    void endRequestDuringStartUp_data();
    void endRequestDuringStartUp();
    void fullRunUnderXvfb();

private:
    QString configDir() const;
    // Starts the program in the temporary home, on the X display when one is given.
    void startProgram(QProcess &program, const QString &path, const QStringList &arguments = {},
                      const QString &display = QString());
    // Starts the program, waits until its start-up is done and ends it as logout does.
    void runUntilStarted(const QString &program, const QStringList &arguments = {});
    // The program's environment: its own home, configuration, data and runtime folders.
    QProcessEnvironment environment() const;
    QString logText() const;

    std::unique_ptr<QTemporaryDir> m_home;
};

void tst_Startup::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
    QVERIFY(QFile::exists(QStringLiteral(VVE_PROGRAM)));
    // The program runs in a home of its own, but on the desktop's sound server as a user's
    // would: without it, its silent-mode box comes up and stays open over the closing window.
    TestSound::keepServerReachable();
}

void tst_Startup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("runtime")));
    QFile::setPermissions(m_home->path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void tst_Startup::cleanup()
{
    m_home.reset();
}

QProcessEnvironment tst_Startup::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_home->path();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    return env;
}

QString tst_Startup::logText() const
{
    QString text;
    // Named by their start time; runs started within one second get "-1", "-2", ... after the
    // first one's name, which a plain sort would put before it.
    QStringList paths = filesNamed(m_home->path(), QStringLiteral("log_*.txt"));
    const auto runOrder = [](const QString &path) {
        const QString base = QFileInfo(path).completeBaseName();
        const int dash = base.indexOf(QLatin1Char('-'), base.lastIndexOf(QLatin1Char('_')));
        return std::make_pair(dash < 0 ? base : base.left(dash),
                              dash < 0 ? 0 : base.mid(dash + 1).toInt());
    };
    std::sort(paths.begin(), paths.end(), [&runOrder](const QString &a, const QString &b) {
        return runOrder(a) < runOrder(b);
    });
    for (const QString &path : qAsConst(paths)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

void tst_Startup::noDisplayEndsWithHint()
{
    QProcessEnvironment env = environment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VVE_PROGRAM), QStringList());
    QVERIFY(p.waitForFinished(kWaitMs));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.contains(QLatin1String("display")), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("xvfb-run")), qPrintable(err));
    QVERIFY(p.readAllStandardOutput().isEmpty());
    // It ended before anything was set up.
    QVERIFY(filesNamed(m_home->path(), QStringLiteral("*")).isEmpty());
}

void tst_Startup::secondStartHandsOver_data()
{
    QTest::addColumn<bool>("instanceAnswers");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("instance answers") << true << 0;
    QTest::newRow("instance hangs") << false << 1;
}

void tst_Startup::secondStartHandsOver()
{
    QFETCH(bool, instanceAnswers);
    QFETCH(int, exitCode);
    // The running instance: the helper under the program's name.
    QProcess first;
    first.setProcessEnvironment(environment());
    first.start(QStringLiteral(VVE_SINGLEINSTANCE_HELPER),
                {QStringLiteral("primary"), QLatin1String(kAppName)});
    QVERIFY(first.waitForReadyRead(kWaitMs));
    QCOMPARE(first.readLine().trimmed(), QByteArray("ready"));
    if (!instanceAnswers)
        QCOMPARE(kill(pid_t(first.processId()), SIGSTOP), 0);

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(QStringLiteral(VVE_PROGRAM), QStringList());
    QSignalSpy finished(&second, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QVERIFY(finished.wait(kWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), exitCode);
    if (instanceAnswers) {
        while (!first.canReadLine())
            QVERIFY(first.waitForReadyRead(kWaitMs));
        QCOMPARE(first.readLine().trimmed(), QByteArray("message:"));
    } else {
        kill(pid_t(first.processId()), SIGCONT);
    }
    // The second start built nothing: no settings, no translator, no splash, no run metrics,
    // no project folder.
    QVERIFY(filesNamed(m_home->path(), QStringLiteral("vorvideoeditor.ini")).isEmpty());
    const QString log = logText();
    QVERIFY(!log.contains(QLatin1String("Translations directory")));
    QVERIFY(!log.contains(QLatin1String("Working geometry:")));
    QVERIFY(!log.contains(QLatin1String("Init SSL libraries")));
    QVERIFY(!log.contains(QLatin1String("Run from installer:")));
    QVERIFY(filesNamed(m_home->path(), QStringLiteral("document.json")).isEmpty());
    QVERIFY(filesNamed(m_home->path(), QStringLiteral("dxdiag.txt")).isEmpty());
    first.kill();
    first.waitForFinished(kWaitMs);
}

void tst_Startup::wholeStartUpAndNormalEnd()
{
    QProcess program;
    program.setProcessEnvironment(environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VVE_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted(kWaitMs));
    // The first update check comes 5 s after start-up, from the running event loop.
    QTRY_VERIFY2_WITH_TIMEOUT(
        logText().contains(QLatin1String("No update check address is configured")),
        "the update check's log line, 5 s after start-up", kWaitMs);
    // A second start is handed over to this one.
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(QStringLiteral(VVE_PROGRAM), QStringList());
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.exitCode(), 0);
    }
    QCOMPARE(kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(kWaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QString log = logText();
    const QStringList inOrder = {QStringLiteral("BuildVersion: \"2.4.5\""),
                                 QStringLiteral("Translations directory"),
                                 QStringLiteral("Working geometry:"),
                                 QStringLiteral("Init SSL libraries: begin"),
                                 QStringLiteral("Init SSL libraries: done, elapsed time:"),
                                 QStringLiteral("No update check address is configured"),
                                 QStringLiteral("App finished normally"),
                                 QStringLiteral("App is finished normally.")};
    int at = 0;
    for (const QString &line : inOrder) {
        const int found = log.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + line));
        at = found + line.size();
    }
    const QStringList ini = filesNamed(m_home->path(), QStringLiteral("vorvideoeditor.ini"));
    QCOMPARE(ini.size(), 1);
    QCOMPARE(QSettings(ini.first(), QSettings::IniFormat).value(QStringLiteral("FirstRun")),
             QVariant(QStringLiteral("false")));
}

void tst_Startup::startProgram(QProcess &program, const QString &path, const QStringList &arguments,
                               const QString &display)
{
    QProcessEnvironment env = environment();
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(path, arguments);
    QVERIFY(program.waitForStarted(kWaitMs));
}

QString tst_Startup::configDir() const
{
    return m_home->path() + QStringLiteral("/config/Vornaxa/") + QLatin1String(kAppName);
}

void tst_Startup::runUntilStarted(const QString &programPath, const QStringList &arguments)
{
    QProcess program;
    const int before = logText().count(QLatin1String("Start-up done in"));
    startProgram(program, programPath, arguments);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2_WITH_TIMEOUT(logText().count(QLatin1String("Start-up done in")) > before,
                              "the start-up's end in the log", kWaitMs);
    // The clean-up task may still be running: ending the program joins it.
    QCOMPARE(kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(kWaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void tst_Startup::previewCacheCheckFirstStartOfDay_data()
{
    QTest::addColumn<int>("daysSinceChange"); // -1: no configuration folder yet
    QTest::addColumn<int>("checks");
    QTest::newRow("first start ever") << -1 << 0;
    QTest::newRow("configured yesterday") << 1 << 1;
    QTest::newRow("configured today") << 0 << 0;
}

// The check runs once, at the first start of a day; that start's settings move the folder's date
// to today, so a second start the same day does not run it.
void tst_Startup::previewCacheCheckFirstStartOfDay()
{
    QFETCH(int, daysSinceChange);
    QFETCH(int, checks);
    if (daysSinceChange >= 0) {
        QVERIFY(QDir().mkpath(configDir()));
        const QDateTime when(QDate::currentDate().addDays(-daysSinceChange), QTime(0, 0, 1));
        const struct utimbuf times = {time_t(when.toSecsSinceEpoch()),
                                      time_t(when.toSecsSinceEpoch())};
        QCOMPARE(::utime(QFile::encodeName(configDir()).constData(), &times), 0);
    }
    runUntilStarted(QStringLiteral(VVE_PROGRAM));
    QString log = logText();
    QCOMPARE(log.count(QLatin1String("run preview cache storage check...")), checks);
    QCOMPARE(log.count(QLatin1String("preview cache storage check done")), checks);
    QVERIFY(QFileInfo(configDir()).lastModified().date() == QDate::currentDate());

    runUntilStarted(QStringLiteral(VVE_PROGRAM));
    log = logText();
    QCOMPARE(log.count(QLatin1String("Start-up done in")), 2);
    QCOMPARE(log.count(QLatin1String("run preview cache storage check...")), checks);
}

// A crash leaves a report that names the run's log, settings, system report and project; the
// next start finds it and, with no https address to send it to, keeps it on disk.
void tst_Startup::crashReportCarriesFilesAndWaitsForNextStart()
{
    QProcess program;
    startProgram(program, QStringLiteral(VVE_PROGRAM));
    QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(QLatin1String("Start-up done in")),
                              "the start-up's end in the log", kWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(QLatin1String("Dxdiag tool completed")),
                              "the system report's end in the log", kWaitMs);
    QCOMPARE(kill(pid_t(program.processId()), SIGSEGV), 0);
    QVERIFY(program.waitForFinished(kWaitMs));
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);

    const QStringList reports = filesNamed(m_home->path(), QStringLiteral("crash-*.txt"));
    QCOMPARE(reports.size(), 1);
    QFile file(reports.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    for (const char *expected :
         {"Log file", "log_", "Configuration File", "vorvideoeditor.ini", "DirectX diagnostic File",
          "dxdiag.txt", "Current project File", "m_id"}) {
        QVERIFY2(report.contains(QLatin1String(expected)), expected);
    }

    startProgram(program, QStringLiteral(VVE_PROGRAM));
    QTRY_VERIFY2_WITH_TIMEOUT(
        logText().contains(QLatin1String("Crash reports kept on disk, no https address")),
        "the next start's word on the crash report", kWaitMs);
    QCOMPARE(kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(kWaitMs));
    QCOMPARE(program.exitCode(), 0);
    const QString missing = firstMissing(logText(), {QStringLiteral("Start-up done in"),
                                                     QStringLiteral("Start-up done in"),
                                                     QStringLiteral("Crash report found:"),
                                                     QStringLiteral("Crash reports kept on disk")});
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing or out of order: ") + missing));
}

void tst_Startup::endRequestDuringStartUp_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("splash up") << QStringLiteral("Working geometry:");
    QTest::newRow("SSL warm-up") << QStringLiteral("Init SSL libraries: begin");
    QTest::newRow("session restore") << QStringLiteral("Entering 'Restore last session'");
}

// A logout while the splash is up ends the run normally, with its project saved, instead of
// being lost before the event loop runs.
void tst_Startup::endRequestDuringStartUp()
{
    QFETCH(QString, when);
    QProcess program;
    startProgram(program, QStringLiteral(VVE_PROGRAM));
    QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(when), qPrintable(when), kWaitMs);
    QCOMPARE(kill(pid_t(program.processId()), SIGTERM), 0);
    const bool ended = program.waitForFinished(kWaitMs);
    if (!ended)
        program.kill();
    QVERIFY(ended);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString log = logText();
    const QString missing = firstMissing(log, {when, QStringLiteral("Start-up done in"),
                                               QStringLiteral("App finished normally"),
                                               QStringLiteral("App is finished normally.")});
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing or out of order: ") + missing));
}

// Without a graphics device the program says so after its splash and ends with 1, before it
// queues run metrics or starts the system report.
void tst_Startup::capabilityRefusalEndsAfterSplash()
{
    XvfbSession x;
    if (!x.start())
        QSKIP("Xvfb is not available");
    QProcess program;
    startProgram(program, QStringLiteral(VVE_PROGRAM_NODEVICE), {}, x.display());
    const QString refusal =
        QStringLiteral("Hardware based DirectX 11 is not supported on this PC.");
    QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(refusal), qPrintable(refusal), kWaitMs);
    // The user answers the box, if one is up, as with the window's close button.
    QElapsedTimer waited;
    waited.start();
    while (!program.waitForFinished(200) && waited.elapsed() < kWaitMs) {
        for (const char *title : {"Vornaxa", ""}) {
            if (const quint32 window = x.findWindow(QLatin1String(title)))
                x.closeWindow(window);
        }
    }
    QCOMPARE(program.state(), QProcess::NotRunning);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);

    const QString log = logText();
    const QString missing = firstMissing(log, {QStringLiteral("Working geometry:"),
                                               QStringLiteral("Entering 'Init app'"), refusal,
                                               QStringLiteral("App finished normally"),
                                               QStringLiteral("App is finished normally.")});
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing or out of order: ") + missing));
    QVERIFY(!log.contains(QLatin1String("Run from installer:")));
    QVERIFY(!log.contains(QLatin1String("Dxdiag tool")));
    QVERIFY(filesNamed(m_home->path(), QStringLiteral("dxdiag.txt")).isEmpty());
    QVERIFY(!log.contains(QLatin1String("Start-up done in")));
}

// The whole road as a user meets it on a display: splash with its busy bar, the window titled
// with the product and version, closing it ends the program normally.
void tst_Startup::fullRunUnderXvfb()
{
    XvfbSession x;
    if (!x.start())
        QSKIP("Xvfb is not available");
    QProcess program;
    startProgram(program, QStringLiteral(VVE_PROGRAM), {QStringLiteral("--inst")}, x.display());

    const QString shots = QStringLiteral(VVE_SCREENSHOT_DIR);
    QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(QLatin1String("Init SSL libraries: begin")),
                              "the splash's step \"Init SSL libraries\" in the log", kWaitMs);
    // The busy bar's dots run in cycles with a pause: the screen is read until it shows them.
    const QString splashShot = shots + QStringLiteral("/startup_splash.png");
    QRect dots;
    QRect bar;
    while (dots.isNull() && !logText().contains(QLatin1String("Main window shown"))) {
        const QImage shot = x.grab();
        QVERIFY(!shot.isNull());
        QRect splash;
        dots = QRect();
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                if (qGray(pixel) > 0)
                    splash |= QRect(x, y, 1, 1);
                if (qAbs(qRed(pixel) - 0xFD) <= 2 && qAbs(qGreen(pixel) - 0xD4) <= 2 &&
                    qBlue(pixel) <= 2)
                    dots |= QRect(x, y, 1, 1);
            }
        }
        bar = QRect(splash.topLeft() + QPoint(283, 273), QSize(345, 9));
        if (!dots.isNull())
            QVERIFY(shot.save(splashShot));
    }
    QVERIFY2(!dots.isNull(), "no busy bar while the splash was up");
    QVERIFY2(bar.adjusted(-1, -1, 1, 1).contains(dots),
             qPrintable(QStringLiteral("dots at %1,%2 %3x%4")
                            .arg(dots.x())
                            .arg(dots.y())
                            .arg(dots.width())
                            .arg(dots.height())));

    const QString title = QStringLiteral("Vornaxa Video Editor 2.4.5");
    QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(QLatin1String("Main window shown")),
                              "the main window's showing in the log", kWaitMs);
    quint32 window = 0;
    QTRY_VERIFY2_WITH_TIMEOUT((window = x.findWindow(title)) != 0,
                              "a viewable window titled \"Vornaxa Video Editor 2.4.5\"", kWaitMs);
    // The picture once the window has painted its first frame: it covers a good part of the
    // server's black root. (A text cursor blinks in it: the screen never stands still.)
    QImage shot;
    const auto painted = [&] {
        shot = x.grab();
        if (shot.isNull())
            return false;
        qint64 lit = 0;
        for (int y = 0; y < shot.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x)
                lit += (line[x] & 0xFFFFFF) != 0 ? 1 : 0;
        }
        return lit > qint64(shot.width()) * shot.height() / 4;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(painted(), "the main window painted and still on the screen",
                              kWaitMs);
    QVERIFY(shot.save(shots + QStringLiteral("/startup_window.png")));

    QVERIFY(x.closeWindow(window));
    QVERIFY(program.waitForFinished(kWaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QString log = logText();
    const QString missing = firstMissing(
        log,
        {QStringLiteral("BuildVersion: \"2.4.5\""), QStringLiteral("Translations directory"),
         QStringLiteral("Working geometry:"), QStringLiteral("Init SSL libraries: begin"),
         QStringLiteral("Entering 'Init app'"), QStringLiteral("Leaving 'Init app'"),
         QStringLiteral("Run from installer: true"),
         QStringLiteral("Entering 'Restore last session'"), QStringLiteral("New doc created:"),
         QStringLiteral("New document loaded."), QStringLiteral("Leaving 'Restore last session'"),
         QStringLiteral("Start-up done in"), QStringLiteral("Main window shown"),
         QStringLiteral("Entering 'Save document"), QStringLiteral("App finished normally"),
         QStringLiteral("App is finished normally.")});
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing or out of order: ") + missing));
    QVERIFY(log.contains(QLatin1String("Dxdiag tool completed with status :0")));
    QCOMPARE(filesNamed(m_home->path(), QStringLiteral("dxdiag.txt")).size(), 1);
    const QStringList ini = filesNamed(m_home->path(), QStringLiteral("vorvideoeditor.ini"));
    QCOMPARE(ini.size(), 1);
    QSettings settings(ini.first(), QSettings::IniFormat);
    QVERIFY(!settings.value(QStringLiteral("lastOpenedDocUuid")).toString().isEmpty());
    QCOMPARE(settings.value(QStringLiteral("first_run")).toString(), QStringLiteral("false"));
    // The figures of this run, for the record.
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Start-up done in")) ||
            line.contains(QLatin1String("Main window shown")))
            qInfo().noquote() << line.trimmed();
    }
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
