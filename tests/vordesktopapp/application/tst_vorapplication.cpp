/*
 * Tests VorApplication through a TestApp subclass whose UI registry is the recording TestUi,
 * covering translation fallback, settings written at teardown, version and update checks, the
 * default-app question, autostart entries, splash placement and Exec quoting. Checks that need a
 * fresh process or a different system locale rerun this binary as a child with a flag, and main()
 * sends those runs to a child routine instead of QTest. Started under the name xdg-mime, the same
 * binary acts as FakeXdgMime. main() points HOME and the XDG folders at a temporary folder once,
 * and child processes inherit that setting through the environment.
 */
#include "fakexdgmime.h"
#include "messagecapture.h"
#include "platform/registry/autostart.h"
#include "translationfiles.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vortranslator.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/vorupdatechecker.h"
#include "vordesktopapp/widgets/vorsplash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstring>

namespace {

// These flags select a child mode in main(); argc must also match, 5 for the translator child and
// 3 for the teardown child.
const char kTranslatorChild[] = "--translator-child";
const char kTeardownChild[] = "--teardown-child";

// Registry stub: it records announced versions and default-app questions, counts retranslations
// and never makes a main window.
class TestUi : public VorUi
{
public:
    using VorUi::VorUi;
    QStringList announced;
    int retranslations = 0;

    VorWindow::ShadowRendererType shadowRendererType() const override
    {
        return VorWindow::ShadowRendererType::Custom_D2D_Compatible;
    }
    void showNewVersionAvailable(const QString &version, const QString &features,
                                 const QString &download) override
    {
        announced << version + QLatin1Char('|') + features + QLatin1Char('|') + download;
    }
    void translateUi() override { ++retranslations; }
    // It always answers yes and sets remember to false, and the question is kept in asked.
    bool askMakeDefaultApp(const QString &extension, const QString &applicationName,
                           bool *remember) override
    {
        asked << extension + QLatin1Char('|') + applicationName;
        *remember = false;
        return true;
    }
    QStringList asked;

protected:
    VorWindow *createMainWindow() override { return nullptr; }
};

// init() and the main window are skipped so tests run without a real UI; createUi makes a TestUi
// only while makeUi is set and counts each one.
class TestApp : public VorApplication
{
public:
    using VorApplication::VorApplication;
    bool makeUi = false;
    int uiMade = 0;
    bool init() override { return true; }
    bool isMainWindowNeeded() override { return false; }
    VorUi *createUi() override
    {
        if (!makeUi)
            return nullptr;
        ++uiMade;
        return new TestUi();
    }
};

// The static_cast is valid only because main() constructs a TestApp.
TestApp *testApp()
{
    return static_cast<TestApp *>(VorApplication::instance());
}

// The translations of a test: a folder inside its temporary one.
QString translationsFolder(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("translations"));
}

// Copies the named .qm files from the build's test folder into this test's translations folder, so
// each row sees only the files it lists.
bool useTranslationFiles(const QTemporaryDir &dir, const QStringList &names)
{
    return TranslationFiles::use(QStringLiteral(VVE_TEST_QM_DIR), translationsFolder(dir), names);
}

// Child: "<flag> <ini> <saved locale or -> <translations folder>": prints the installed locale,
// the remembered locale, the text of a translated message, the warnings of the start and its
// lines about falling back.
int runTranslatorChild(char **argv)
{
    // The folder is set before initTranslator so only the copied files are searched; "-" as the
    // saved locale leaves the settings without a locale.
    VorTranslator::setTranslationsFolder(QString::fromLocal8Bit(argv[4]));
    VorSettings settings(QString::fromLocal8Bit(argv[2]), QSettings::IniFormat);
    if (std::strcmp(argv[3], "-") != 0)
        settings.set_localeName(QString::fromLocal8Bit(argv[3]));
    auto *app = VorApplication::instance();
    app->setSettings(&settings);
    QStringList warnings;
    QStringList fallbacks;
    {
        // Only messages logged during initTranslator are captured; infos are kept only when they
        // are fallback lines starting "No translation".
        MessageCapture capture;
        app->initTranslator(QStringLiteral("vorvideoeditor"));
        warnings = capture.warnings + capture.criticals;
        for (const QString &info : qAsConst(capture.infos)) {
            if (info.startsWith(QLatin1String("No translation")))
                fallbacks << info;
        }
    }
    // Fields are joined by '|', giving five parts even when the warning and fallback lists are
    // empty.
    const QString line =
        app->translator()->currentLocale() + QLatin1Char('|') + settings.localeName() +
        QLatin1Char('|') + QCoreApplication::translate("tst", "Hello") + QLatin1Char('|') +
        warnings.join(QLatin1Char(';')) + QLatin1Char('|') + fallbacks.join(QLatin1Char(';'));
    std::printf("%s\n", line.toUtf8().constData());
    return 0;
}

// Child: "<flag> <ini>": changes a cached key and ends; the application's end must write it.
int runTeardownChild(char **argv)
{
    // The settings are parented to qApp and not deleted here, so the application's end has to
    // write the changed key to the ini file.
    auto *settings = new VorSettings(QString::fromLocal8Bit(argv[2]), QSettings::IniFormat, qApp);
    VorApplication::instance()->setSettings(settings);
    settings->set_updateCheckerEnabled(false);
    return 0;
}

struct ChildResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Reruns this binary with the given arguments; extraEnv entries "NAME=value" are split at the
// first '=' and override the inherited environment.
ChildResult runChild(const QStringList &arguments, const QStringList &extraEnv = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &pair : extraEnv)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), arguments);
    ChildResult r;
    // After a 60 s timeout, or on a crash below, exitCode stays -1 so the caller's comparison with
    // 0 fails.
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

class TstVorApplication : public QObject
{
    Q_OBJECT

private slots:
    void translatorFallbackChain_data();
    void translatorFallbackChain();
    void languageSwitchIsRememberedAndRetranslates();
    void teardownWritesSettingsAndSaysSo();
    void buildVersionAndRegistryVersion();
    void updateCheckRunsOncePerRun();
    void newVersionIsAnnouncedOncePerVersion();
    void reenablingChecksAgain();
    void registryIsMadeOnceAndOwned();
    void newVersionReachesRegistry();
    void defaultAppQuestion();
    void mainThreadOnlyOnConstructingThread();
    void uiIsNeverMadeOnWorkerThread();
    void autostartEntry();
    void splashOnSavedOrDefaultScreen_data();
    void splashOnSavedOrDefaultScreen();
    void execQuoting_data();
    void execQuoting();

private:
    // One temporary folder serves every test function; each test uses its own file name inside it.
    QTemporaryDir m_dir;
};

void TstVorApplication::translatorFallbackChain_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fallback"); // the one info line, when the start falls back

    // Rows give the .qm files present, the saved locale ("-" for none), the system locale, the
    // locale expected to be installed, the text of "Hello", and the expected fallback line.
    const QStringList all = {QStringLiteral("vorvideoeditor_de.qm"),
                             QStringLiteral("vorvideoeditor_en.qm"),
                             QStringLiteral("vorvideoeditor_pt_BR.qm")};
    QTest::newRow("saved locale") << all << "de_DE"
                                  << "pt_BR.UTF-8"
                                  << "de_DE"
                                  << "Hallo"
                                  << "";
    // An unknown saved locale falls through to the system locale without any fallback line.
    QTest::newRow("system locale") << all << "xx_YY"
                                   << "pt_BR.UTF-8"
                                   << "pt_BR"
                                   << "Olá"
                                   << "";
    // pt_PT has no file, so the same language's pt_BR is used, with one info line.
    QTest::newRow("system language") << QStringList{QStringLiteral("vorvideoeditor_pt_BR.qm"),
                                                    QStringLiteral("vorvideoeditor_en.qm")}
                                     << "-"
                                     << "pt_PT.UTF-8"
                                     << "pt_BR"
                                     << "Olá"
                                     << "No translation for locale \"pt_PT\" - using \"pt_BR\"";
    QTest::newRow("english at last") << all << "xx_YY"
                                     << "fr_FR.UTF-8"
                                     << "en"
                                     << "Hello (en)"
                                     << "No translation for locale \"xx_YY\" - using \"en\"";
    // With no English file, "en" is still installed, and "Hello" stays untranslated.
    QTest::newRow("english without a file")
        << QStringList{QStringLiteral("vorvideoeditor_de.qm")} << "xx_YY"
        << "fr_FR.UTF-8"
        << "en"
        << "Hello"
        << "No translation for locale \"xx_YY\" - using \"en\"";
    QTest::newRow("C locale") << QStringList{QStringLiteral("vorvideoeditor_de.qm")} << "-"
                              << "C"
                              << "en"
                              << "Hello"
                              << "No translation for locale \"C\" - using \"en\"";
    QTest::newRow("C locale, English file") << all << "-"
                                            << "C"
                                            << "en"
                                            << "Hello (en)"
                                            << "No translation for locale \"C\" - using \"en\"";
}

void TstVorApplication::translatorFallbackChain()
{
    QFETCH(QStringList, files);
    QFETCH(QString, saved);
    QFETCH(QString, systemLocale);
    QFETCH(QString, installed);
    QFETCH(QString, text);
    QFETCH(QString, fallback);
    QVERIFY(useTranslationFiles(m_dir, files));
    const QString ini = m_dir.filePath(QStringLiteral("translator.ini"));
    // The ini file is shared by all rows, so it is removed so no locale remembered by an earlier
    // row leaks in.
    QFile::remove(ini);
    const ChildResult r =
        runChild({QLatin1String(kTranslatorChild), ini, saved, translationsFolder(m_dir)},
                 {QStringLiteral("LC_ALL=") + systemLocale, QStringLiteral("LANG=") + systemLocale,
                  QStringLiteral("LANGUAGE=")});
    QCOMPARE(r.exitCode, 0);
    const QStringList parts = r.out.split(QLatin1Char('|'));
    QCOMPARE(parts.size(), 5);
    QCOMPARE(parts.at(0), installed);
    // A successful switch is remembered.
    QCOMPARE(parts.at(1), installed);
    QCOMPARE(parts.at(2), text);
    // Falling back is no fault: no warning, and one info line only when the start falls back.
    QCOMPARE(parts.at(3), QString());
    QCOMPARE(parts.at(4), fallback);
}

// The first start at "en" logs no retranslation; a later switch to de_DE is saved to the settings
// and logs the retranslation line.
void TstVorApplication::languageSwitchIsRememberedAndRetranslates()
{
    QVERIFY(useTranslationFiles(
        m_dir, {QStringLiteral("vorvideoeditor_de.qm"), QStringLiteral("vorvideoeditor_en.qm")}));
    VorSettings settings(m_dir.filePath(QStringLiteral("switch.ini")), QSettings::IniFormat);
    settings.set_localeName(QStringLiteral("en"));
    auto *app = VorApplication::instance();
    app->setSettings(&settings);
    MessageCapture first;
    app->initTranslator(QStringLiteral("vorvideoeditor"));
    QCOMPARE(app->translator()->currentLocale(), QStringLiteral("en"));
    QVERIFY(!first.debugs.join(QLatin1Char('\n')).contains(QLatin1String("Retranslate")));

    MessageCapture later;
    QVERIFY(app->translator()->translate(QStringLiteral("de_DE"), false));
    QCOMPARE(settings.localeName(), QStringLiteral("de_DE"));
    QVERIFY(later.debugs.join(QLatin1Char('\n'))
                .contains(QLatin1String("Retranslate VorApplication (call ui->translateUi())")));
    // Settings live on this stack frame and the translator would outlive the test, so both are
    // detached or deleted here.
    app->setSettings(nullptr);
    delete app->translator();
}

// The child's stderr must hold the normal-end message, and the ini must hold the changed key plus
// FirstRun set to false.
void TstVorApplication::teardownWritesSettingsAndSaysSo()
{
    const QString ini = m_dir.filePath(QStringLiteral("teardown.ini"));
    const ChildResult r = runChild({QLatin1String(kTeardownChild), ini});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(QLatin1String("App is finished normally.")), qPrintable(r.err));
    QSettings written(ini, QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("updateCheckerEnabled")).toBool(), false);
    QCOMPARE(written.value(QStringLiteral("FirstRun")).toBool(), false);
}

// A CurrentVersion stored in the default QSettings replaces the application version, while
// buildVersion() keeps the given build string.
void TstVorApplication::buildVersionAndRegistryVersion()
{
    auto *app = VorApplication::instance();
    QSettings store;
    store.remove(QStringLiteral("CurrentVersion"));
    app->setBuildVersion(QStringLiteral("2.4.5"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.4.5"));
    // sync() writes the value out before setBuildVersion reads it back.
    store.setValue(QStringLiteral("CurrentVersion"), QStringLiteral("2.5.0"));
    store.sync();
    app->setBuildVersion(QStringLiteral("2.4.5"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.5.0"));
    QCOMPARE(app->buildVersion(), QStringLiteral("2.4.5"));
    store.remove(QStringLiteral("CurrentVersion"));
}

// A check runs only when enabled and at most once per run: the disabled call does nothing, the
// enabled one finishes on the next loop turn, and a third call does nothing.
void TstVorApplication::updateCheckRunsOncePerRun()
{
    auto *app = VorApplication::instance();
    VorSettings settings(m_dir.filePath(QStringLiteral("update.ini")), QSettings::IniFormat);
    settings.set_updateHashConstant(QStringLiteral("abcdefghijkl1"));
    app->setSettings(&settings);
    // No address: each check ends at once with finished().
    app->initUpdateChecker(QStringLiteral("9"), QString(), QStringLiteral("https://c"),
                           QStringLiteral("https://d"));
    VorUpdateChecker *checker = app->updateChecker();
    QVERIFY(checker);
    QCOMPARE(checker->hashConstant(), QStringLiteral("abcdefghijkl1"));
    QSignalSpy finished(checker, &VorUpdateChecker::finished);
    settings.set_updateCheckerEnabled(false);
    app->startUpdateCheck();
    QTest::qWait(50);
    QCOMPARE(finished.count(), 0);
    // Signals are blocked so that turning the setting on does not itself start a check, which
    // reenablingChecksAgain shows it does.
    settings.blockSignals(true);
    settings.set_updateCheckerEnabled(true);
    settings.blockSignals(false);
    app->startUpdateCheck();
    QCOMPARE(finished.count(), 0); // on the next turn of the event loop
    QTRY_COMPARE(finished.count(), 1);
    app->startUpdateCheck();
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    delete checker;
    app->setSettings(nullptr);
}

// The first announcement of a version is saved as the shown version; the same version again is
// only logged as already shown.
void TstVorApplication::newVersionIsAnnouncedOncePerVersion()
{
    auto *app = VorApplication::instance();
    VorSettings settings(m_dir.filePath(QStringLiteral("announce.ini")), QSettings::IniFormat);
    app->setSettings(&settings);
    app->initUpdateChecker(QStringLiteral("9"), QString(), QString(), QString());
    VorUpdateChecker *checker = app->updateChecker();
    {
        MessageCapture capture;
        emit checker->newVersionAvalible(QStringLiteral("3.0"), QString(), QString());
        QCOMPARE(settings.get_updateCheckerShowedVersion(), QStringLiteral("3.0"));
        QVERIFY(capture.infos.contains(QStringLiteral("Ask about new version")));
    }
    {
        MessageCapture capture;
        emit checker->newVersionAvalible(QStringLiteral("3.0"), QString(), QString());
        QVERIFY(capture.infos.join(QLatin1Char('\n')).contains(QLatin1String("was already shown")));
        QVERIFY(!capture.infos.contains(QStringLiteral("Ask about new version")));
    }
    delete checker;
    app->setSettings(nullptr);
}

// Turning the checker off and on clears the shown version and starts a new check, even though this
// run's one check has already been used.
void TstVorApplication::reenablingChecksAgain()
{
    auto *app = VorApplication::instance();
    VorSettings settings(m_dir.filePath(QStringLiteral("reenable.ini")), QSettings::IniFormat);
    app->setSettings(&settings);
    app->initUpdateChecker(QStringLiteral("9"), QString(), QString(), QString());
    VorUpdateChecker *checker = app->updateChecker();
    // This run's one check.
    app->startUpdateCheck();
    QTest::qWait(50);
    QSignalSpy finished(checker, &VorUpdateChecker::finished);
    app->startUpdateCheck();
    QTest::qWait(50);
    QCOMPARE(finished.count(), 0);
    settings.set_updateCheckerShowedVersion(QStringLiteral("3.0"));

    settings.set_updateCheckerEnabled(false);
    settings.set_updateCheckerEnabled(true);
    QCOMPARE(settings.get_updateCheckerShowedVersion(), QString());
    QTRY_COMPARE(finished.count(), 1);
    delete checker;
    app->setSettings(nullptr);
}

// ui() makes the registry lazily, once, as a child of the application; after it is deleted the
// next ui() makes a new one, so uiMade reaches 2.
void TstVorApplication::registryIsMadeOnceAndOwned()
{
    TestApp *app = testApp();
    app->makeUi = true;
    app->uiMade = 0;
    // Retranslation does not make a registry.
    app->translateUi();
    QCOMPARE(app->uiMade, 0);
    VorUi *first = app->ui();
    QVERIFY(first);
    QCOMPARE(first->parent(), app);
    QCOMPARE(app->ui(), first);
    QCOMPARE(app->uiMade, 1);
    app->translateUi();
    QCOMPARE(static_cast<TestUi *>(first)->retranslations, 1);
    delete first;
    VorUi *second = app->ui();
    QVERIFY(second);
    QCOMPARE(app->uiMade, 2);
    delete second;
    app->makeUi = false;
}

// The same version is announced to the registry only once; a new version is announced again, so
// the list grows to two entries.
void TstVorApplication::newVersionReachesRegistry()
{
    TestApp *app = testApp();
    app->makeUi = true;
    VorSettings settings(m_dir.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    app->setSettings(&settings);
    app->initUpdateChecker(QStringLiteral("9"), QString(), QStringLiteral("https://c"),
                           QStringLiteral("https://d"));
    VorUpdateChecker *checker = app->updateChecker();
    auto *registry = static_cast<TestUi *>(app->ui());
    emit checker->newVersionAvalible(QStringLiteral("4.1"), QStringLiteral("https://c"),
                                     QStringLiteral("https://d"));
    emit checker->newVersionAvalible(QStringLiteral("4.1"), QStringLiteral("https://c"),
                                     QStringLiteral("https://d"));
    QCOMPARE(registry->announced, QStringList{QStringLiteral("4.1|https://c|https://d")});
    emit checker->newVersionAvalible(QStringLiteral("4.2"), QString(), QString());
    QCOMPARE(registry->announced.size(), 2);
    delete checker;
    delete registry;
    app->setSettings(nullptr);
    app->makeUi = false;
}

void TstVorApplication::defaultAppQuestion()
{
    // A fake xdg-mime first on PATH: another program is the default for mp4.
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile::remove(bin + QStringLiteral("/xdg-mime"));
    QVERIFY(
        QFile::link(QCoreApplication::applicationFilePath(), bin + QStringLiteral("/xdg-mime")));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
    const QString log = m_dir.filePath(QStringLiteral("xdg.log"));
    qputenv("VVE_FAKE_XDG_LOG", QFile::encodeName(log));
    qputenv("VVE_FAKE_XDG_DEFAULT", "other.desktop");

    TestApp *app = testApp();
    app->makeUi = true;
    VorSettings settings(m_dir.filePath(QStringLiteral("assoc.ini")), QSettings::IniFormat);
    app->setSettings(&settings);
    // First runs are excluded here so that the default-app question path is the one under test.
    app->setFirstRun(false);
    auto *registry = static_cast<TestUi *>(app->ui());
    app->initAssocFiles(QStringLiteral(".mp4"), QStringLiteral("Editor"),
                        QStringLiteral("editor.desktop"), QStringLiteral("https://help"));
    QCOMPARE(settings.registerAsDefaultApp(), false);
    QVERIFY(registry->asked.isEmpty()); // asked later, not during start-up
    // The question comes from a later event, so the test waits for it instead of checking right
    // after initAssocFiles.
    QTRY_COMPARE_WITH_TIMEOUT(registry->asked.size(), 1, TestWaits::kCeilingMs);
    QCOMPARE(registry->asked.first(), QStringLiteral(".mp4|Editor"));
    // The answer "do not ask again" is kept; the yes made the program the default.
    QCOMPARE(settings.get_checkIsNotDefault(), false);
    QFile calls(log);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QVERIFY(calls.readAll().contains("default|editor.desktop|video/mp4"));

    // PATH is restored so that later tests and child processes find the real programs.
    qputenv("PATH", oldPath);
    delete registry;
    app->setSettings(nullptr);
    app->makeUi = false;
}

void TstVorApplication::mainThreadOnlyOnConstructingThread()
{
    auto *app = VorApplication::instance();
    QVERIFY(app->isMainThread());
    bool onWorker = true;
    QThread *worker = QThread::create([&] { onWorker = app->isMainThread(); });
    worker->start();
    QVERIFY(worker->wait(20000));
    delete worker;
    QVERIFY(!onWorker);
}

// The pointer starts non-null so that a null afterwards proves ui() was called on the worker and
// returned nothing.
void TstVorApplication::uiIsNeverMadeOnWorkerThread()
{
    auto *app = VorApplication::instance();
    MessageCapture capture;
    VorUi *seen = reinterpret_cast<VorUi *>(1);
    QThread *worker = QThread::create([&] { seen = app->ui(); });
    worker->start();
    QVERIFY(worker->wait(20000));
    delete worker;
    QVERIFY(!seen);
}

// The entry lives under XDG_CONFIG_HOME/autostart, which main() points to the temporary home, and
// its Exec line quotes the binary's path.
void TstVorApplication::autostartEntry()
{
    auto *app = VorApplication::instance();
    const QString entry = plat::registry::autostartEntryPath(QCoreApplication::applicationName());
    QVERIFY(
        entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + QLatin1String("/autostart/")));
    app->setAutoStart(false);
    QVERIFY(!app->isAutoStart());
    app->setAutoStart(true);
    QVERIFY(app->isAutoStart());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]\n")));
    QVERIFY(text.contains(QLatin1String("\nExec=\"") + QCoreApplication::applicationFilePath() +
                          QLatin1String("\"\n")));
    file.close();
    // The user switched it off in the session settings.
    QVERIFY(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    QVERIFY(!app->isAutoStart());
    app->setAutoStart(false);
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!app->isAutoStart());
}

// Screen 0 is expected to exist; a screen number beyond the available ones or a negative one falls
// back to the default screen with a warning.
void TstVorApplication::splashOnSavedOrDefaultScreen_data()
{
    QTest::addColumn<int>("savedScreen");
    QTest::addColumn<bool>("known");
    QTest::newRow("saved screen") << 0 << true;
    QTest::newRow("screen gone") << 3 << false;
    QTest::newRow("negative") << -2 << false;
}

void TstVorApplication::splashOnSavedOrDefaultScreen()
{
    QFETCH(int, savedScreen);
    QFETCH(bool, known);
    auto *app = VorApplication::instance();
    VorSettings settings(m_dir.filePath(QStringLiteral("splash.ini")), QSettings::IniFormat);
    settings.set_lastScreen(savedScreen);
    app->setSettings(&settings);
    MessageCapture capture;
    // The long 60000 value keeps the splash up during the checks; the font size 20 given here is
    // checked below as the pixel size.
    VorSplash *splash = app->showSplash(QStringLiteral(":/splash.svg"), 60000, 400, 3, 3,
                                        QStringLiteral("Open Sans"), 20, QPoint(283, 137),
                                        QPoint(24, 15), QColor(), QColor());
    QVERIFY(splash);
    QCOMPARE(app->splash(), splash);
    QVERIFY(app->isSplashVisible());
    QCOMPARE(splash->font().pixelSize(), 20);
    QVERIFY(!splash->pixmap().isNull());
    QCOMPARE(splash->versionText(), QStringLiteral("v") + QCoreApplication::applicationVersion());
    const QString warnings = capture.warnings.join(QLatin1Char('\n'));
    const QString infos = capture.infos.join(QLatin1Char('\n'));
    QCOMPARE(warnings.contains(QLatin1String("No screen found for previous saved main window pos. "
                                             "Use default screen. Old screen number is")),
             !known);
    QCOMPARE(infos.contains(QLatin1String("Previously saved screen number:")), known);
    QVERIFY(infos.contains(QLatin1String("Working geometry:")));
    // Centred on the screen's geometry.
    QCOMPARE(splash->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());

    // Deleting the splash emits splashDestroyed once and clears the application's pointer and
    // visible state.
    QSignalSpy destroyed(app, &VorApplication::splashDestroyed);
    delete splash;
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(!app->splash());
    QVERIFY(!app->isSplashVisible());
    app->setSettings(nullptr);
}

// Each path is wrapped in double quotes; the specials row expects backslash escapes before the
// quote, backquote, dollar and backslash characters, and a percent sign is doubled so it is not
// read as an Exec field code.
void TstVorApplication::execQuoting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "/usr/bin/editor"
                           << "\"/usr/bin/editor\"";
    QTest::newRow("space") << "/opt/my editor/run"
                           << "\"/opt/my editor/run\"";
    QTest::newRow("specials") << "/a\"b`c$d\\e"
                              << "\"/a\\\\\"b\\\\`c\\\\$d\\\\\\e\"";
    QTest::newRow("percent") << "/a%f"
                             << "\"/a%%f\"";
}

void TstVorApplication::execQuoting()
{
    QFETCH(QString, path);
    QFETCH(QString, quoted);
    QCOMPARE(plat::registry::desktopExecQuoted(path), quoted);
}

int main(int argc, char **argv)
{
    // Checked before anything else so that the fake runs without a QApplication or a changed home.
    if (FakeXdgMime::startedAs(argv[0]))
        return FakeXdgMime::run(argc, argv);
    QTemporaryDir home;
    // Only the top process sets the home variables; children inherit VVE_APP_TEST_HOME and keep
    // the parent's folder, so they read the same settings and autostart paths.
    if (qEnvironmentVariableIsEmpty("VVE_APP_TEST_HOME")) {
        qputenv("VVE_APP_TEST_HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    TestApp app(argc, argv);
    app.setApplicationName(QStringLiteral("tst_vorapplication"));
    app.setOrganizationName(QStringLiteral("vvetest"));
    // Child modes run after the application object exists, since they use
    // VorApplication::instance(), and they return before QTest runs.
    if (argc == 5 && std::strcmp(argv[1], kTranslatorChild) == 0)
        return runTranslatorChild(argv);
    if (argc == 3 && std::strcmp(argv[1], kTeardownChild) == 0)
        return runTeardownChild(argv);
    TstVorApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vorapplication.moc"
