/*
 * Tests VorSettings against a fresh INI file in a per-case temporary folder. It covers plain keys
 * with defaults and change signals, cached members that reach the file only through writeSettings,
 * the first-run flag, and encrypted values whose key file lives under XDG_DATA_HOME. main points
 * the XDG folders at a temporary home before anything reads them. When started with the helper
 * flag, main runs runSettingsHelper instead, so the same binary serves as a second process. A
 * DiskWriter flush is awaited before the file is read back and before each case's folder goes.
 */
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"
#include "platform/files/diskwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace {

// Given as argv[1], this makes the binary act as the helper; main checks for it before it creates
// the test application.
const char kHelperFlag[] = "--settings-helper";

// The settings only need an application object of the library.
class SettingsTestApp : public VorApplication
{
public:
    using VorApplication::VorApplication;
    // Succeeds without doing anything, wants no main window and creates no UI, so only the
    // application object itself exists.
    bool init() override { return true; }
    bool isMainWindowNeeded() override { return false; }
    VorUi *createUi() override { return nullptr; }
};

// Child mode: "<flag> write <ini> <key> <value>" or "<flag> read <ini> <key>" (prints the value).
int runSettingsHelper(int argc, char **argv)
{
    // Flag, mode, INI path and key make five arguments with the program name, and write also needs
    // the value as a sixth; exit code 2 means a malformed call.
    if (argc < 5)
        return 2;
    SettingsTestApp app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    VorSettings settings(QString::fromLocal8Bit(argv[3]), QSettings::IniFormat);
    const QString key = QString::fromLocal8Bit(argv[4]);
    if (mode == QLatin1String("write") && argc == 6) {
        // The value is the raw bytes of argv[5]; sync pushes it to the file, and exit code 3
        // reports a QSettings error.
        settings.setEncryptedValue(key, QByteArray(argv[5]));
        settings.sync();
        return settings.status() == QSettings::NoError ? 0 : 3;
    }
    if (mode == QLatin1String("read")) {
        // stdout is wrapped in a QFile so the decrypted bytes go out unchanged with no newline; a
        // value that cannot be read prints nothing and still exits 0, which the stranger check
        // relies on.
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        out.write(settings.getEncryptedValue(key));
        return 0;
    }
    return 2;
}

QSignalSpy *spyForKey(QObject *object, const QString &key)
{
    const QMetaObject *mo = object->metaObject();
    const QByteArray name = key.toLatin1() + "Changed";
    // Starting at methodOffset skips the base classes' methods, so only signals declared by the
    // object's own class match, and the first one named key + "Changed" wins; the caller owns the
    // spy, and nullptr means no such signal exists.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.name() == name)
            return new QSignalSpy(object, QByteArray("2" + m.methodSignature()).constData());
    }
    return nullptr;
}

// A getter and setter pair for one key, so that the data-driven case can reach typed accessors
// through QVariant.
struct DirectKey
{
    std::function<QVariant(const VorSettings &)> get;
    std::function<void(VorSettings &, const QVariant &)> set;
};

// Each setter converts the QVariant to its own type; looking up a name not listed here gives a
// DirectKey whose functions are empty.
QMap<QString, DirectKey> directKeys()
{
    QMap<QString, DirectKey> keys;
    keys[QStringLiteral("lastScreen")] = {
        [](const VorSettings &s) { return QVariant(s.get_lastScreen()); },
        [](VorSettings &s, const QVariant &v) { s.set_lastScreen(v.toInt()); }};
    keys[QStringLiteral("updateCheckerShowedVersion")] = {
        [](const VorSettings &s) { return QVariant(s.get_updateCheckerShowedVersion()); },
        [](VorSettings &s, const QVariant &v) { s.set_updateCheckerShowedVersion(v.toString()); }};
    keys[QStringLiteral("checkIsNotDefault")] = {
        [](const VorSettings &s) { return QVariant(s.get_checkIsNotDefault()); },
        [](VorSettings &s, const QVariant &v) { s.set_checkIsNotDefault(v.toBool()); }};
    keys[QStringLiteral("lastOpenFilePath")] = {
        [](const VorSettings &s) { return QVariant(s.get_lastOpenFilePath()); },
        [](VorSettings &s, const QVariant &v) { s.set_lastOpenFilePath(v.toString()); }};
    keys[QStringLiteral("updateCheckUrl")] = {
        [](const VorSettings &s) { return QVariant(s.get_updateCheckUrl()); },
        [](VorSettings &s, const QVariant &v) { s.set_updateCheckUrl(v.toString()); }};
    keys[QStringLiteral("updateHashConstant")] = {
        [](const VorSettings &s) { return QVariant(s.get_updateHashConstant()); },
        [](VorSettings &s, const QVariant &v) { s.set_updateHashConstant(v.toString()); }};
    return keys;
}

} // namespace

// A safety net for a loaded machine; the writes take milliseconds.
constexpr int kWriteCeilingMs = 30000;

class TstVorSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void directKey_data();
    void directKey();
    void directKeyWrongType();
    void missingLocaleNameKeepsSystemLocale();
    void cachedSetterChangesOnlyMember();
    void readSettingsSignalsRealChanges();
    void firstRun();
    void protectedValueRoundTrip();
    void protectedValueInvalidKeyOrEmpty();
    void protectedValueDamaged();
    void protectedValueOtherKeyFile();
    void protectedValueNeverLogged();
    void protectedValueAcrossProcesses();
    void applicationFoldersAreCreated();

private:
    // init makes a new folder for every case, so each case starts with no file at this path.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("vorvideoeditor.ini")); }
    // The file as another program would read it: once what was saved has reached the disk.
    QString rawFile() const
    {
        // A timed-out flush only warns, so the caller's check on the content reports the failure.
        if (!plat::files::DiskWriter::instance()->flush(kWriteCeilingMs))
            qWarning("the settings were not written within %d ms", kWriteCeilingMs);
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // init replaces this for each case, and the replaced QTemporaryDir deletes its old folder and
    // file.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstVorSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// What a case saved lands before its folder goes, or the writer would find no folder to write in.
void TstVorSettings::cleanup()
{
    QVERIFY2(plat::files::DiskWriter::instance()->flush(kWriteCeilingMs),
             "the settings written before the folder is removed");
}

void TstVorSettings::directKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("newValue");
    QTest::addColumn<QString>("fileLine");
    // The default of lastOpenFilePath is the first desktop location, or an empty string if there
    // is none.
    const QString desktop =
        QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
    QTest::newRow("lastScreen") << "lastScreen" << QVariant(0) << QVariant(3) << "lastScreen=3";
    // Rows where the new value equals the default still expect one signal and a line in the file,
    // because a key missing from the file is always written.
    QTest::newRow("lastScreen default")
        << "lastScreen" << QVariant(0) << QVariant(0) << "lastScreen=0";
    QTest::newRow("updateCheckerShowedVersion")
        << "updateCheckerShowedVersion" << QVariant(QString()) << QVariant("2.5.0")
        << "updateCheckerShowedVersion=2.5.0";
    QTest::newRow("checkIsNotDefault equal to default")
        << "checkIsNotDefault" << QVariant(true) << QVariant(true) << "checkIsNotDefault=true";
    QTest::newRow("checkIsNotDefault")
        << "checkIsNotDefault" << QVariant(true) << QVariant(false) << "checkIsNotDefault=false";
    QTest::newRow("lastOpenFilePath") << "lastOpenFilePath" << QVariant(desktop)
                                      << QVariant("/tmp/clips") << "lastOpenFilePath=/tmp/clips";
    QTest::newRow("updateCheckUrl")
        << "updateCheckUrl" << QVariant(QString()) << QVariant("http://127.0.0.1/check.php")
        << "updateCheckUrl=http://127.0.0.1/check.php";
    QTest::newRow("updateHashConstant")
        << "updateHashConstant" << QVariant(VorSettings::defaultUpdateHashConstant())
        << QVariant("abcdefghijk1m") << "updateHashConstant=abcdefghijk1m";
}

// Default on an empty file, a real change writes and signals once, an equal value does
// nothing, and the value survives a new settings object on the same INI file.
void TstVorSettings::directKey()
{
    QFETCH(QString, key);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, newValue);
    QFETCH(QString, fileLine);
    // The fetched key must be listed in directKeys, or get and set below are empty functions.
    const DirectKey access = directKeys().value(key);
    {
        VorSettings settings(iniPath(), QSettings::IniFormat);
        // The spy exists before the first set, so it counts every emission; it is owned here and
        // dies with the scope.
        std::unique_ptr<QSignalSpy> spy(spyForKey(&settings, key));
        QVERIFY(spy);
        QCOMPARE(access.get(settings), defaultValue);
        QVERIFY(!settings.contains(key));

        access.set(settings, newValue); // missing from the file: always written
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->at(0).at(0), newValue);
        QCOMPARE(access.get(settings), newValue);

        // Setting the same value again neither writes nor signals, so the count stays at 1.
        access.set(settings, newValue);
        QCOMPARE(spy->count(), 1);
    }
    // The settings object is gone and rawFile waits for the write, so the line must be in the
    // file; on failure the whole file is printed.
    QVERIFY2(rawFile().contains(fileLine), qPrintable(rawFile()));
    VorSettings again(iniPath(), QSettings::IniFormat);
    std::unique_ptr<QSignalSpy> spy(spyForKey(&again, key));
    QCOMPARE(access.get(again), newValue);
    access.set(again, newValue); // read back from text, still equal
    QCOMPARE(spy->count(), 0);
}

void TstVorSettings::directKeyWrongType()
{
    {
        QSettings raw(iniPath(), QSettings::IniFormat);
        // A string is stored where lastScreen's int belongs; the getter then falls back to 0, the
        // same as the default row.
        raw.setValue(QStringLiteral("lastScreen"), QStringLiteral("left"));
    }
    VorSettings settings(iniPath(), QSettings::IniFormat);
    QCOMPARE(settings.get_lastScreen(), 0);
}

void TstVorSettings::missingLocaleNameKeepsSystemLocale()
{
    VorSettings settings(iniPath(), QSettings::IniFormat);
    QSignalSpy spy(&settings, &VorSettings::localeNameChanged);
    // With no localeName in the file, readSettings keeps the default and emits nothing.
    settings.readSettings();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(settings.localeName(), VorSettings::defaultLocaleName());
    QVERIFY(!settings.contains(QStringLiteral("localeName")));
    // writeSettings writes every cached member, even those still at their defaults, so all three
    // lines appear.
    settings.writeSettings();
    settings.sync();
    QVERIFY(rawFile().contains(QStringLiteral("localeName=") + VorSettings::defaultLocaleName()));
    QVERIFY(rawFile().contains(QStringLiteral("updateCheckerEnabled=true")));
    QVERIFY(rawFile().contains(QStringLiteral("registerAsDefaultApp=true")));
}

void TstVorSettings::cachedSetterChangesOnlyMember()
{
    VorSettings settings(iniPath(), QSettings::IniFormat);
    QSignalSpy spy(&settings, &VorSettings::updateCheckerEnabledChanged);
    // Cached setters compare with the member, not with the file; the value is equal here, so no
    // signal is sent.
    settings.set_updateCheckerEnabled(true); // equal to the member
    QCOMPARE(spy.count(), 0);
    settings.set_updateCheckerEnabled(false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    // The member changed and signalled, but the file is untouched until writeSettings.
    QVERIFY(!settings.contains(QStringLiteral("updateCheckerEnabled")));
    settings.set_updateCheckerEnabled(false);
    QCOMPARE(spy.count(), 1);
    settings.writeSettings();
    // writeSettings stores the member without signalling a second time.
    QCOMPARE(settings.value(QStringLiteral("updateCheckerEnabled")).toBool(), false);
    QCOMPARE(spy.count(), 1);
}

void TstVorSettings::readSettingsSignalsRealChanges()
{
    {
        QSettings raw(iniPath(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("localeName"), QStringLiteral("pt_BR"));
        raw.setValue(QStringLiteral("updateCheckerEnabled"), false);
        // registerAsDefaultApp is stored as true, equal to its default, so reading it must not
        // signal; the other two differ from their defaults and must.
        raw.setValue(QStringLiteral("registerAsDefaultApp"), true);
    }
    VorSettings settings(iniPath(), QSettings::IniFormat);
    QSignalSpy locale(&settings, &VorSettings::localeNameChanged);
    QSignalSpy updater(&settings, &VorSettings::updateCheckerEnabledChanged);
    QSignalSpy registerSpy(&settings, &VorSettings::registerAsDefaultAppChanged);
    settings.readSettings();
    QCOMPARE(locale.count(), 1);
    QCOMPARE(locale.at(0).at(0).toString(), QStringLiteral("pt_BR"));
    QCOMPARE(updater.count(), 1);
    QCOMPARE(registerSpy.count(), 0);
    QCOMPARE(settings.localeName(), QStringLiteral("pt_BR"));
    QCOMPARE(settings.updateCheckerEnabled(), false);
    // A second read finds the members already equal to the file, so no new signals follow.
    settings.readSettings();
    QCOMPARE(locale.count(), 1);
    QCOMPARE(updater.count(), 1);
}

void TstVorSettings::firstRun()
{
    // The cast succeeds because main builds a SettingsTestApp, which is a VorApplication.
    auto *app = qobject_cast<VorApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    {
        VorSettings settings(iniPath(), QSettings::IniFormat);
        // Settings on an empty file report a first run, and by the time the object is destroyed
        // the file holds FirstRun=false.
        QVERIFY(app->isFirstRun());
    }
    QVERIFY(rawFile().contains(QStringLiteral("FirstRun=false")));
    {
        VorSettings settings(iniPath(), QSettings::IniFormat);
        QVERIFY(!app->isFirstRun());
    }
    // A run that ended in a crash never wrote the flag: the next start is a first run again.
    QFile::remove(iniPath());
    {
        QSettings raw(iniPath(), QSettings::IniFormat);
        // A stored true, as left by a run that stopped before writing false, is read as a first
        // run.
        raw.setValue(QStringLiteral("FirstRun"), true);
    }
    VorSettings settings(iniPath(), QSettings::IniFormat);
    QVERIFY(app->isFirstRun());
}

void TstVorSettings::protectedValueRoundTrip()
{
    {
        VorSettings settings(iniPath(), QSettings::IniFormat);
        // The value is stored encrypted; the check below searches the file for a piece of the
        // plain text.
        settings.setEncryptedValue(QStringLiteral("token"), "hunter2-secret");
    }
    QVERIFY(!rawFile().contains(QStringLiteral("hunter2")));
    VorSettings settings(iniPath(), QSettings::IniFormat);
    QCOMPARE(settings.getEncryptedValue(QStringLiteral("token")), QByteArray("hunter2-secret"));

    // The key file is secret.key in the app data location, which main placed under the temporary
    // XDG_DATA_HOME.
    const QString keyFile =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/secret.key";
    QVERIFY(keyFile.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    // Permission bits 0600: the owner may read and write, while group and others get nothing.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

void TstVorSettings::protectedValueInvalidKeyOrEmpty()
{
    VorSettings settings(iniPath(), QSettings::IniFormat);
    // A key that was never written logs this warning and returns an empty array; ignoreMessage
    // fails the case if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "Try to get encrypted value for invalid key = \"nothing\"");
    QCOMPARE(settings.getEncryptedValue(QStringLiteral("nothing")), QByteArray());
    // An empty value is still stored under its key and decrypts back to empty.
    settings.setEncryptedValue(QStringLiteral("empty"), QByteArray());
    QVERIFY(settings.contains(QStringLiteral("empty")));
    QCOMPARE(settings.getEncryptedValue(QStringLiteral("empty")), QByteArray());
}

void TstVorSettings::protectedValueDamaged()
{
    VorSettings settings(iniPath(), QSettings::IniFormat);
    settings.setEncryptedValue(QStringLiteral("token"), "abcdefgh");
    QByteArray blob = settings.value(QStringLiteral("token")).toByteArray();
    // XOR with 0x40 flips one bit in the last byte of the stored blob, enough to make decryption
    // fail.
    blob[blob.size() - 1] = char(blob.at(blob.size() - 1) ^ 0x40);
    settings.setValue(QStringLiteral("token"), blob);
    QTest::ignoreMessage(QtWarningMsg, "Failed decrypt data, error:  74");
    // A failed decryption returns an empty array, not the damaged bytes.
    QCOMPARE(settings.getEncryptedValue(QStringLiteral("token")), QByteArray());
    // Plain text where a blob belongs is not taken as the value either.
    settings.setValue(QStringLiteral("token"), QByteArray("plain words here, not a blob"));
    QTest::ignoreMessage(QtWarningMsg, "Failed decrypt data, error:  74");
    QCOMPARE(settings.getEncryptedValue(QStringLiteral("token")), QByteArray());
}

void TstVorSettings::protectedValueOtherKeyFile()
{
    VorSettings settings(iniPath(), QSettings::IniFormat);
    settings.setEncryptedValue(QStringLiteral("token"), "abcdefgh");
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    QTemporaryDir otherHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(otherHome.path()));
    // With XDG_DATA_HOME moved, this write uses a second key file in the other folder, and the
    // earlier token cannot be decrypted with that key.
    settings.setEncryptedValue(QStringLiteral("other"), "makes a second key");
    QTest::ignoreMessage(QtWarningMsg, "Failed decrypt data, error:  74");
    const QByteArray read = settings.getEncryptedValue(QStringLiteral("token"));
    // The variable is restored before the checks, so the first key is found again and the token
    // reads back.
    qputenv("XDG_DATA_HOME", savedHome);
    QCOMPARE(read, QByteArray());
    QCOMPARE(settings.getEncryptedValue(QStringLiteral("token")), QByteArray("abcdefgh"));
}

namespace {
// Holds the text of every message logged while captureMessage is installed.
QStringList g_capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_capturedMessages << text;
}
} // namespace

void TstVorSettings::protectedValueNeverLogged()
{
    // Turns on debug output of the vor.settings category so that the success messages are emitted
    // and can be counted.
    QLoggingCategory::setFilterRules(QStringLiteral("vor.settings.debug=true"));
    g_capturedMessages.clear();
    // The previous handler is put back before the checks, so their failures are reported normally.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    {
        VorSettings settings(iniPath(), QSettings::IniFormat);
        settings.setEncryptedValue(QStringLiteral("token"), "correct horse battery");
        settings.getEncryptedValue(QStringLiteral("token"));
    }
    qInstallMessageHandler(previous);
    QVERIFY(g_capturedMessages.filter(QStringLiteral("Crypt data OK")).size() == 1);
    QVERIFY(g_capturedMessages.filter(QStringLiteral("Decrypt data OK")).size() == 1);
    // No captured message may contain a word of the stored value.
    QVERIFY(g_capturedMessages.filter(QStringLiteral("horse")).isEmpty());
}

void TstVorSettings::protectedValueAcrossProcesses()
{
    QProcess writer;
    // The test binary runs itself with the helper flag; the child inherits VVE_SETTINGS_TEST_HOME
    // and the XDG variables, so its main leaves them alone and it shares this process's key file.
    writer.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kHelperFlag), QStringLiteral("write"), iniPath(),
                  QStringLiteral("token"), QStringLiteral("from the other process")});
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitCode(), 0);
    {
        VorSettings settings(iniPath(), QSettings::IniFormat);
        QCOMPARE(settings.getEncryptedValue(QStringLiteral("token")),
                 QByteArray("from the other process"));
        // Written here and read by a second child in read mode, so the data is checked in both
        // directions.
        settings.setEncryptedValue(QStringLiteral("back"), "and back again");
    }
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kHelperFlag), QStringLiteral("read"), iniPath(),
                  QStringLiteral("back")});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(reader.readAllStandardOutput(), QByteArray("and back again"));

    // The same process with another user's key file cannot read it.
    QTemporaryDir otherHome;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the data home changes, so the stranger opens the same INI file but not the key file
    // that encrypted it.
    env.insert(QStringLiteral("XDG_DATA_HOME"), otherHome.path());
    QProcess stranger;
    stranger.setProcessEnvironment(env);
    stranger.start(QCoreApplication::applicationFilePath(),
                   {QString::fromLatin1(kHelperFlag), QStringLiteral("read"), iniPath(),
                    QStringLiteral("back")});
    QVERIFY(stranger.waitForFinished(30000));
    QCOMPARE(stranger.exitCode(), 0);
    // Exit code 0 with empty output: the helper prints nothing when the value cannot be decrypted.
    QCOMPARE(stranger.readAllStandardOutput(), QByteArray());
}

void TstVorSettings::applicationFoldersAreCreated()
{
    // Both folders must sit under the temporary XDG homes from main and must already exist.
    const QString data = VorApplication::appDataDir();
    const QString config = VorApplication::appConfigDir();
    QVERIFY(data.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(config.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QVERIFY(QFileInfo(data).isDir());
    QVERIFY(QFileInfo(config).isDir());
}

int main(int argc, char **argv)
{
    // Standard locations (the key file among them) live in a temporary folder.
    QTemporaryDir home;
    // Only the first process sets the variables; helper children find VVE_SETTINGS_TEST_HOME set
    // and keep the parent's folders.
    if (qEnvironmentVariableIsEmpty("VVE_SETTINGS_TEST_HOME")) {
        qputenv("VVE_SETTINGS_TEST_HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    }
    // Checked before the test application exists, so a helper run never starts the tests.
    if (argc > 1 && qstrcmp(argv[1], kHelperFlag) == 0)
        return runSettingsHelper(argc, argv);
    SettingsTestApp app(argc, argv);
    // Standard locations such as AppDataLocation include the application name, so this name shapes
    // the path of secret.key.
    app.setApplicationName(QStringLiteral("tst_vorsettings"));
    TstVorSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vorsettings.moc"
