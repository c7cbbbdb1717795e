/*
 * Tests of the plat::shell helpers: runProgram, the lookup from extension to MIME type, querying
 * and setting default applications through xdg-mime, and editing mimeapps.list in place. A symlink
 * named xdg-mime in fakebin points back at this test binary, and when started under that name main
 * runs FakeXdgMime instead of the tests. Environment variables set the fake's default answer, its
 * exit code and its log file. init resets PATH and the XDG variables before each test, so a test
 * reaches the fake only when it puts fakebin first on PATH. The mimeapps.list tests also check
 * that a failed rewrite leaves the user's file and folder as they were.
 */
#include "fakexdgmime.h"
#include "filesizelimit.h"
#include "platform/shell/shell.h"
#include "specialfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

namespace {

bool writeText(const QString &path, const QByteArray &text)
{
    // Creates the parent folders first; returns false when the file cannot be opened or is written
    // short.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray readText(const QString &path)
{
    QFile f(path);
    // Gives an empty array for a file that cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void runProgram_data();
    void runProgram();
    void argumentsReachProgramVerbatim();
    void mimeTypeForExtension_data();
    void mimeTypeForExtension();
    void queryAndSetThroughXdgMime();
    void xdgMimeFailure();
    void xdgMimeMissing();
    void removeDefaultApplication_data();
    void removeDefaultApplication();
    void removeDefaultApplicationKeepsFile_data();
    void removeDefaultApplicationKeepsFile();
    void realXdgMimeRoundTrip();

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

void TstShell::initTestCase()
{
    m_path = qgetenv("PATH");
    const QString bin = m_dir.filePath(QStringLiteral("fakebin"));
    QVERIFY(QDir().mkpath(bin));
    // Started through this link, the binary is recognised by FakeXdgMime::startedAs in main and
    // runs the fake instead of the tests.
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), bin + "/xdg-mime"));
}

void TstShell::init()
{
    // Restores the PATH saved in initTestCase, points config and the fake's log into the temporary
    // folder, and clears any exit code or old log left by a previous test.
    qputenv("PATH", m_path);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    qputenv("VVE_FAKE_XDG_LOG", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg.log"))));
    qunsetenv("VVE_FAKE_XDG_EXIT");
    QFile::remove(m_dir.filePath(QStringLiteral("xdg.log")));
}

void TstShell::runProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("success") << "echo" << QStringList{"hello"} << 10000 << int(plat::kOk)
                             << QByteArray("hello\n");
    // A non-zero exit gives kFail, a program that cannot be started gives its errno, and a program
    // still running at the timeout gives kTimeout; none of these return output.
    QTest::newRow("exit code") << "false" << QStringList{} << 10000 << int(plat::kFail)
                               << QByteArray();
    QTest::newRow("missing program") << "/nonexistent/program" << QStringList{} << 10000
                                     << int(plat::fromErrno(ENOENT)) << QByteArray();
    QTest::newRow("killed after time-out")
        << "sleep" << QStringList{"30"} << 100 << int(plat::kTimeout) << QByteArray();
}

void TstShell::runProgram()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, timeout);
    QFETCH(int, result);
    QFETCH(QByteArray, output);
    QByteArray got;
    QCOMPARE(plat::shell::runProgram(program, arguments, &got, timeout), result);
    QCOMPARE(got, output);
}

void TstShell::argumentsReachProgramVerbatim()
{
    QByteArray got;
    // printf with a fixed %s prints the argument as given, so any quoting or substitution by a
    // shell would change the output compared below.
    const QString hostile = QStringLiteral("$(touch pwned); `id` | rm -rf ~ & \"'");
    QCOMPARE(
        plat::shell::runProgram(QStringLiteral("printf"), {QStringLiteral("%s"), hostile}, &got),
        plat::kOk);
    QCOMPARE(QString::fromUtf8(got), hostile);
}

void TstShell::mimeTypeForExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("mimeType");
    // The leading dot is optional and case is ignored; an unknown or empty extension gives an
    // empty string.
    QTest::newRow("with dot") << ".mp4"
                              << "video/mp4";
    QTest::newRow("without dot") << "mkv"
                                 << "video/x-matroska";
    QTest::newRow("upper case") << ".MP3"
                                << "audio/mpeg";
    QTest::newRow("unknown") << ".nothing-claims-this"
                             << "";
    QTest::newRow("empty") << "."
                           << "";
}

void TstShell::mimeTypeForExtension()
{
    QFETCH(QString, extension);
    QFETCH(QString, mimeType);
    QCOMPARE(plat::shell::mimeTypeForExtension(extension), mimeType);
}

void TstShell::queryAndSetThroughXdgMime()
{
    // fakebin goes ahead of the real PATH, so xdgMimeProgram finds the fake.
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("fakebin"))) + ':' + m_path);
    // The fake answers the query with this id.
    qputenv("VVE_FAKE_XDG_DEFAULT", "other-player.desktop");
    QVERIFY(plat::shell::xdgMimeProgram().startsWith(m_dir.path()));
    QString id;
    QCOMPARE(plat::shell::queryDefaultApplication(QStringLiteral("video/mp4"), &id), plat::kOk);
    QCOMPARE(id, QStringLiteral("other-player.desktop"));
    QCOMPARE(plat::shell::setDefaultApplication(QStringLiteral("vorvideoeditor.desktop"),
                                                QStringLiteral("video/mp4")),
             plat::kOk);
    // The log holds one line per run with its arguments joined by |, so exactly one query and then
    // one default run took place.
    QCOMPARE(readText(m_dir.filePath(QStringLiteral("xdg.log"))),
             QByteArray("query|default|video/mp4\ndefault|vorvideoeditor.desktop|video/mp4\n"));
    // An empty MIME type is rejected with kInvalidArg.
    QCOMPARE(plat::shell::queryDefaultApplication(QString(), &id), plat::kInvalidArg);
}

void TstShell::xdgMimeFailure()
{
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("fakebin"))) + ':' + m_path);
    // Makes the fake exit with status 4, which must come back as kFail with id cleared.
    qputenv("VVE_FAKE_XDG_EXIT", "4");
    QString id = QStringLiteral("stale");
    QCOMPARE(plat::shell::queryDefaultApplication(QStringLiteral("video/mp4"), &id), plat::kFail);
    QVERIFY(id.isEmpty());
}

void TstShell::xdgMimeMissing()
{
    // PATH holds only a folder that was never made, so no xdg-mime is found and the call fails
    // with ENOENT.
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("empty-bin"))));
    QVERIFY(plat::shell::xdgMimeProgram().isEmpty());
    QCOMPARE(plat::shell::setDefaultApplication(QStringLiteral("a.desktop"),
                                                QStringLiteral("video/mp4")),
             plat::fromErrno(ENOENT));
}

void TstShell::removeDefaultApplication_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Only the id under the exact MIME type key in [Default Applications] is removed, matched
    // without regard to case. The line goes when no id is left; otherwise it is written back with
    // a trailing semicolon, so a.desktop;VorVideoEditor.desktop;b.desktop becomes
    // a.desktop;b.desktop;.
    QTest::newRow("only entry") << QByteArray(
                                       "[Default Applications]\nvideo/mp4=vorvideoeditor.desktop;\n"
                                       "video/webm=other.desktop;\n")
                                << QByteArray(
                                       "[Default Applications]\nvideo/webm=other.desktop;\n");
    QTest::newRow("one of several, case ignored")
        << QByteArray("[Default Applications]\nvideo/mp4=a.desktop;VorVideoEditor.desktop;b.desktop"
                      "\n")
        << QByteArray("[Default Applications]\nvideo/mp4=a.desktop;b.desktop;\n");
    QTest::newRow("other sections untouched")
        << QByteArray("[Added Associations]\nvideo/mp4=vorvideoeditor.desktop;\n"
                      "[Default Applications]\nvideo/mp4=other.desktop;\n")
        << QByteArray("[Added Associations]\nvideo/mp4=vorvideoeditor.desktop;\n"
                      "[Default Applications]\nvideo/mp4=other.desktop;\n");
    QTest::newRow("similar MIME type untouched")
        << QByteArray("[Default Applications]\nvideo/mp4v=vorvideoeditor.desktop;\n")
        << QByteArray("[Default Applications]\nvideo/mp4v=vorvideoeditor.desktop;\n");
}

void TstShell::removeDefaultApplication()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString list = m_dir.filePath(QStringLiteral("config/mimeapps.list"));
    QVERIFY(writeText(list, before));
    QCOMPARE(plat::shell::removeDefaultApplication(QStringLiteral("vorvideoeditor.desktop"),
                                                   QStringLiteral("video/mp4")),
             plat::kOk);
    QCOMPARE(readText(list), after);
    // With the list gone, the call still succeeds and must not create the file.
    QVERIFY(QFile::remove(list));
    QCOMPARE(plat::shell::removeDefaultApplication(QStringLiteral("vorvideoeditor.desktop"),
                                                   QStringLiteral("video/mp4")),
             plat::kOk);
    QVERIFY(!QFile::exists(list));
}

// A full disk or a special file in place of the list: the call fails at once and the list the
// user had stays as it was.
void TstShell::removeDefaultApplicationKeepsFile_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("room");
    QTest::newRow("0 bytes free") << "disk" << 0;
    QTest::newRow("4 KB free") << "disk" << 4096;
    QTest::newRow("half the file free") << "disk" << -1;
    QTest::newRow("FIFO") << "fifo" << 0;
    QTest::newRow("link to /dev/zero") << "zero" << 0;
}

void TstShell::removeDefaultApplicationKeepsFile()
{
    QFETCH(QString, trouble);
    QFETCH(int, room);
    const QString list = m_dir.filePath(QStringLiteral("config/mimeapps.list"));
    QFile::remove(list);
    QByteArray before("[Default Applications]\nvideo/mp4=vorvideoeditor.desktop;\n");
    // The 300 extra lines make the list about 11,000 bytes, so even the 4096-byte row cannot hold
    // a full rewrite, and the -1 row allows about half of it.
    for (int i = 0; i < 300; ++i)
        before += "application/x-type" + QByteArray::number(i) + "=other.desktop;\n";
    plat::Result result = plat::kOk;
    auto remove = [&] {
        result = plat::shell::removeDefaultApplication(QStringLiteral("vorvideoeditor.desktop"),
                                                       QStringLiteral("video/mp4"));
    };
    if (trouble == "disk") {
        QVERIFY(writeText(list, before));
        // The limit ends with this block, after remove has run and before the file is read back.
        FileSizeLimit limit{rlim_t(room < 0 ? before.size() / 2 : room)};
        QVERIFY(limit.isValid());
        remove();
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(list).path()));
        QVERIFY(SpecialFiles::make(
            trouble == "fifo" ? SpecialFiles::Fifo : SpecialFiles::DevZeroLink, list));
        // For the FIFO and the /dev/zero link, the call must return rather than block on the
        // special file.
        QVERIFY(SpecialFiles::returnsWithoutBlocking(remove, {list}));
    }
    QVERIFY(result != plat::kOk);
    // Only a regular file can be compared; for the special files, the listing below checks that
    // nothing else was made.
    if (trouble == "disk")
        QCOMPARE(readText(list), before);
    // No temporary or backup file may be left beside the list after the failure.
    QCOMPARE(QDir(QFileInfo(list).path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"mimeapps.list"});
    QFile::remove(list);
}

void TstShell::realXdgMimeRoundTrip()
{
    if (plat::shell::xdgMimeProgram().isEmpty())
        QSKIP("xdg-mime is not installed");
    QTemporaryDir home;
    // Config and data homes go to a fresh folder and XDG_CURRENT_DESKTOP is unset, so the real
    // xdg-mime works on a throwaway home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qunsetenv("XDG_CURRENT_DESKTOP");
    // A desktop file for the id, listing video/mp4, is placed under the new data home.
    QVERIFY(writeText(home.filePath(QStringLiteral("data/applications/vorvideoeditor.desktop")),
                      "[Desktop Entry]\nType=Application\nName=Editor\nExec=true %f\n"
                      "MimeType=video/mp4;\n"));
    const plat::Result set = plat::shell::setDefaultApplication(
        QStringLiteral("vorvideoeditor.desktop"), QStringLiteral("video/mp4"));
    QString id;
    const plat::Result query =
        plat::shell::queryDefaultApplication(QStringLiteral("video/mp4"), &id);
    // The environment is restored before the checks, because a failing QCOMPARE returns at once.
    qputenv("XDG_DATA_HOME", savedData);
    qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
    QCOMPARE(set, plat::kOk);
    QCOMPARE(query, plat::kOk);
    QCOMPARE(id, QStringLiteral("vorvideoeditor.desktop"));
}

int main(int argc, char **argv)
{
    // This is decided before QCoreApplication is made, so the fake xdg-mime never runs the tests.
    if (FakeXdgMime::startedAs(argv[0]))
        return FakeXdgMime::run(argc, argv);
    QCoreApplication app(argc, argv);
    TstShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell.moc"
