/*
 * Installs the build into a temporary prefix with cmake --install once, then checks what landed
 * there the way a desktop uses it: the application entry, the theme icons, the resource packs
 * beside the program, the MIME package and the default-application association. initTestCase first
 * points HOME and the XDG variables into the same temporary folder, so every later test, and the
 * desktop-file-validate and xdg-mime tools it starts, reads the installed copy and never the real
 * home. Every test depends on that install; if initTestCase fails, QtTest skips the rest. run
 * wraps each external tool, and readEntry parses the entry for the checks that compare its keys.
 */
#include "vordesktopapp/platform/win/assocfileshandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Copying the program and its resources is disk-bound: a loaded machine may need the room.
constexpr int kInstallMs = 300000;
// Limit for each tool run; run applies it to the start and the finish separately, so one run may
// take up to twice this.
constexpr int kToolMs = 60000;

const char kMimeType[] = "application/x-vornaxa-project";
const char kDesktopId[] = "vorvideoeditor.desktop";

// Outcome of one external run: finished is false when the process did not start or did not end in
// time, and exitCode stays -1 then or after a crash, so a check for 0 fails in all three cases.
struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

Run run(const QString &program, const QStringList &arguments, int timeoutMs = kToolMs)
{
    QProcess process;
    // Stderr is merged into stdout so a failing check can print everything the tool said in one
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    result.finished = process.waitForStarted(timeoutMs) && process.waitForFinished(timeoutMs);
    // Read even after a timeout, so whatever the tool printed before it stalled still reaches the
    // failure message.
    result.output = process.readAll();
    if (result.finished && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

// The values of one group of a desktop entry, keys without locale.
QMap<QString, QString> readEntry(const QString &path)
{
    // Stays empty when the file cannot be opened, so callers' comparisons fail on empty values
    // rather than stop.
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header resets the flag, so only keys under [Desktop Entry] are kept and a
            // later group cannot overwrite them.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines without a key, such as blank lines or ones starting with '='; a line
        // like Exec=a=b splits at the first '=' into Exec and a=b.
        if (inEntry && eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

} // namespace

class TstInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entryIsValid();
    void entryStartsInstalledProgram();
    void iconsInTheme_data();
    void iconsInTheme();
    void resourcesWhereProgramLooks();
    void packagesHaveMimeType();
    void associationNamesInstalledEntry();

private:
    // The install's data folder; its name comes from the build as a macro, so the test follows the
    // layout that was actually installed.
    QString share() const { return m_prefix + QStringLiteral("/" VVE_INSTALL_DATADIR); }
    QString entryPath() const
    {
        return share() + QStringLiteral("/applications/") + QLatin1String(kDesktopId);
    }
    QString program() const
    {
        return m_prefix + QStringLiteral("/" VVE_INSTALL_BINDIR "/vorvideoeditor");
    }

    // Owns the whole temporary tree, prefix, home and config, and removes it when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    QString m_prefix;
};

void TstInstall::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_prefix = m_dir.filePath(QStringLiteral("prefix"));
    // The user's own folders, as for an install into ~/.local: the settings store, the
    // associations and the data folder all lie in the temporary folder, never the real home.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    // The installed data folder is itself the user data folder, so the installed applications,
    // icons and MIME packages count as a user install for QMimeDatabase, the association layer and
    // xdg-mime.
    qputenv("XDG_DATA_HOME", QFile::encodeName(share()));
    // Fixed system folders keep lookups away from whatever the caller's session lists.
    qputenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    qunsetenv("XDG_CONFIG_DIRS");
    qunsetenv("XDG_CURRENT_DESKTOP");
    // cmake --install honours DESTDIR from the environment and would place the files under it
    // instead of the prefix.
    qunsetenv("DESTDIR");
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_install"));

    const Run install = run(QStringLiteral(VVE_CMAKE),
                            {QStringLiteral("--install"), QStringLiteral(VVE_BUILD_DIR),
                             QStringLiteral("--prefix"), m_prefix},
                            kInstallMs);
    QVERIFY2(install.finished, "cmake --install did not finish in time");
    // On failure the message is cmake's own merged output.
    QVERIFY2(install.exitCode == 0, install.output.constData());
}

void TstInstall::entryIsValid()
{
    QVERIFY2(QFileInfo::exists(entryPath()), qPrintable(entryPath()));
    const QString validate =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validate.isEmpty(), "desktop-file-validate missing (scripts/deps.txt)");
    const Run result = run(validate, {entryPath()});
    QVERIFY2(result.finished, "desktop-file-validate did not finish");
    // Errors fail the tool; warnings and hints only print: neither is wanted.
    QVERIFY2(result.exitCode == 0 && result.output.trimmed().isEmpty(), result.output.constData());
}

void TstInstall::entryStartsInstalledProgram()
{
    const QMap<QString, QString> entry = readEntry(entryPath());
    // Only the first space-separated word must be the installed program's absolute path; anything
    // after it is ignored.
    const QStringList exec = entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '));
    QCOMPARE(exec.value(0), program());
    QCOMPARE(entry.value(QStringLiteral("TryExec")), program());
    const QFileInfo installed(program());
    QVERIFY2(installed.isFile() && installed.isExecutable(), qPrintable(program()));
    QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("vorvideoeditor"));
    // MimeType is a ';'-separated list that ends in ';', so the split yields an empty last item,
    // which contains simply never matches.
    QVERIFY(entry.value(QStringLiteral("MimeType"))
                .split(QLatin1Char(';'))
                .contains(QLatin1String(kMimeType)));
}

void TstInstall::iconsInTheme_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    // Seven bitmap sizes for both icons plus the two scalable ones give sixteen rows; size 0 marks
    // an SVG.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("icons/hicolor/%1x%1/").arg(size);
        QTest::addRow("program %d", size)
            << folder + QStringLiteral("apps/vorvideoeditor.png") << size;
        QTest::addRow("project %d", size)
            << folder + QStringLiteral("mimetypes/application-x-vornaxa-project.png") << size;
    }
    QTest::newRow("program svg") << QStringLiteral("icons/hicolor/scalable/apps/vorvideoeditor.svg")
                                 << 0;
    QTest::newRow("project svg")
        << QStringLiteral("icons/hicolor/scalable/mimetypes/application-x-vornaxa-project.svg")
        << 0;
}

void TstInstall::iconsInTheme()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    const QString file = share() + QLatin1Char('/') + path;
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    // Scalable icons are only checked for presence, since they have no fixed pixel size.
    if (size == 0)
        return;
    const QImage image(file);
    // A 16-pixel icon must load as 16×16, and its centre pixel (8, 8) is then read below.
    QCOMPARE(image.size(), QSize(size, size));
    // Drawn, not blank: the centre of every icon is opaque.
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

void TstInstall::resourcesWhereProgramLooks()
{
    // The resources' path is given relative to the program's folder; cleanPath folds any ".." so
    // the message shows the real location.
    const QString data =
        QFileInfo(program()).absolutePath() + QStringLiteral("/" VVE_DATA_FROM_PROGRAM);
    for (const char *name : {"fonts.rcc", "textures.rcc"}) {
        const QString file = QDir::cleanPath(data + QLatin1Char('/') + QLatin1String(name));
        // A missing file reports size 0, so this one check covers both an absent and an empty
        // pack.
        QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));
    }
}

void TstInstall::packagesHaveMimeType()
{
    QVERIFY(QFileInfo::exists(share() + QStringLiteral("/mime/packages/vorvideoeditor.xml")));
    // The database of a user install is what the program's association layer reads.
    QCOMPARE(QMimeDatabase()
                 .mimeTypeForFile(QStringLiteral("holiday.qpk"), QMimeDatabase::MatchExtension)
                 .name(),
             QString::fromLatin1(kMimeType));
}

// What the settings' "default application" switch does: the association layer hands xdg-mime
// the program's desktop id for the project packages' type, and xdg-mime, which accepts only an
// entry that exists and whose program is there, answers with that id.
void TstInstall::associationNamesInstalledEntry()
{
    // The desktop id passed here is the one installed under applications, so the association
    // refers to the entry the earlier tests checked.
    AssocFilesHandler handler(QStringLiteral("qpk"), QStringLiteral("Vornaxa Video Editor"),
                              QLatin1String(kDesktopId));
    handler.setDefault(true);
    QVERIFY(handler.isDefault());
    // XDG_CONFIG_HOME points into the temporary folder, so the user's association list is read
    // from there.
    QFile list(m_dir.filePath(QStringLiteral("config/mimeapps.list")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    // Looks for the line pairing the type with the id,
    // application/x-vornaxa-project=vorvideoeditor.desktop.
    QVERIFY(list.readAll().contains(QByteArray(kMimeType) + '=' + kDesktopId));

    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    QVERIFY2(!xdgMime.isEmpty(), "xdg-mime missing (scripts/deps.txt)");
    const Run query = run(
        xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QLatin1String(kMimeType)});
    QVERIFY2(query.finished && query.exitCode == 0, query.output.constData());
    // Trimmed because the answer ends with a newline.
    QCOMPARE(query.output.trimmed(), QByteArray(kDesktopId));
}

QTEST_MAIN(TstInstall)
#include "tst_install.moc"
