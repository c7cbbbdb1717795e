// The program's start as a user meets it: the real executable in a temporary home.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

const int kWaitMs = 60000;
const char kAppName[] = "Vornaxa Video Editor";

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

private:
    // The program's environment: its own home, configuration, data and runtime folders.
    QProcessEnvironment environment() const;
    QString logText() const;

    std::unique_ptr<QTemporaryDir> m_home;
};

void tst_Startup::initTestCase()
{
    qRegisterMetaType<QProcess::ExitStatus>();
    QVERIFY(QFile::exists(QStringLiteral(VVE_PROGRAM)));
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
    for (const QString &path : filesNamed(m_home->path(), QStringLiteral("log_*.txt"))) {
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
    // The second start built nothing: no settings, no translator, no splash.
    QVERIFY(filesNamed(m_home->path(), QStringLiteral("vorvideoeditor.ini")).isEmpty());
    const QString log = logText();
    QVERIFY(!log.contains(QLatin1String("Translations directory")));
    QVERIFY(!log.contains(QLatin1String("Init SSL libraries")));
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
    QTRY_VERIFY_WITH_TIMEOUT(
        logText().contains(QLatin1String("No update check address is configured")), kWaitMs);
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

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
