/*
 * Tests AssocFilesHandler and RegHelper with the test binary also acting as a fake xdg-mime:
 * initTestCase links the executable as fakebin/xdg-mime, and main runs FakeXdgMime instead of the
 * tests when started under that name. Before each test, init resets PATH, XDG_CONFIG_HOME and the
 * fake's VVE_FAKE_XDG_* variables, deletes the log and points user-scope native QSettings at a
 * temporary store folder, so registry writes land in files. Each test then checks the expected log
 * messages, the lines the fake appends to xdg.log, and the resulting QSettings values or
 * mimeapps.list content.
 */
#include "fakexdgmime.h"
#include "vordesktopapp/platform/win/assocfileshandler.h"
#include "vordesktopapp/platform/win/reghelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

namespace {

// Returns the whole file, or an empty array when it can't be opened, so a log that was never
// written reads as empty.
QByteArray readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Program id given to every handler; it is also the value expected in the store and in the fake's
// log lines.
const char kProgId[] = "vorvideoeditor.desktop";

} // namespace

class TstAssocFilesHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void isDefault_data();
    void isDefault();
    void isDefaultWithoutXdgMime();
    void isDefaultQueryFails();
    void makeDefault();
    void makeDefaultStoreNotWritable();
    void regHelperSetValueFailure();
    void removeAssociations();
    void removeWithoutXdgMime();
    void errorText_data();
    void errorText();
    void winErrorString_data();
    void winErrorString();

private:
    // Log the fake xdg-mime appends to; init deletes it so each test sees only its own calls.
    QString xdgLog() const { return m_dir.filePath(QStringLiteral("xdg.log")); }
    // Folder that user-scope native QSettings files are redirected to by init, so the handler's
    // registry writes end up here.
    QString storeDir() const { return m_dir.filePath(QStringLiteral("store")); }

    // Lives for the whole run and holds fakebin, config, store and the log.
    QTemporaryDir m_dir;
    // PATH with fakebin first, so the fake xdg-mime is found before any system copy.
    QByteArray m_fakePath;
};

void TstAssocFilesHandler::initTestCase()
{
    // These names decide which default QSettings file makeDefault and regHelperSetValueFailure
    // open.
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_assocfileshandler"));
    const QString bin = m_dir.filePath(QStringLiteral("fakebin"));
    QVERIFY(QDir().mkpath(bin));
    // The link name is what FakeXdgMime::startedAs in main looks for to run as the fake tool.
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), bin + "/xdg-mime"));
    m_fakePath = QFile::encodeName(bin) + ":/usr/bin:/bin";
    // A failure here in initTestCase stops the whole run.
    QVERIFY(AssocFilesHandler::isBeforeWindows8());
}

void TstAssocFilesHandler::init()
{
    // Reset every time because isDefaultWithoutXdgMime and removeWithoutXdgMime point PATH at a
    // folder that doesn't exist.
    qputenv("PATH", m_fakePath);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    qputenv("VVE_FAKE_XDG_LOG", QFile::encodeName(xdgLog()));
    // Empty current default, as in the "none" row; the exit variable is cleared so only
    // isDefaultQueryFails makes the fake fail.
    qputenv("VVE_FAKE_XDG_DEFAULT", "");
    qunsetenv("VVE_FAKE_XDG_EXIT");
    QFile::remove(xdgLog());
    // Removes values left by an earlier test before setPath points the native user scope at this
    // folder.
    QDir(storeDir()).removeRecursively();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, storeDir());
}

void TstAssocFilesHandler::isDefault_data()
{
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<bool>("expected");
    QTest::newRow("same id") << QByteArray(kProgId) << true;
    // Shows the id comparison ignores case.
    QTest::newRow("case differs") << QByteArray("VorVideoEditor.Desktop") << true;
    QTest::newRow("another program") << QByteArray("other.desktop") << false;
    QTest::newRow("none") << QByteArray("") << false;
}

void TstAssocFilesHandler::isDefault()
{
    QFETCH(QByteArray, current);
    QFETCH(bool, expected);
    qputenv("VVE_FAKE_XDG_DEFAULT", current);
    AssocFilesHandler handler(QStringLiteral(".mp4"), QStringLiteral("Editor"),
                              QString::fromLatin1(kProgId));
    // The message echoes the fake's default and the outcome, e.g. "... result: other.desktop
    // isDefault: false" for the "another program" row.
    QTest::ignoreMessage(
        QtInfoMsg,
        qPrintable(QStringLiteral("QueryCurrentDefault( .mp4 ) suceeded, result: "
                                  "%1 isDefault: %2")
                       .arg(QString::fromLatin1(current),
                            expected ? QStringLiteral("true") : QStringLiteral("false"))));
    QCOMPARE(handler.isDefault(), expected);
    // Exactly one query per isDefault call, with .mp4 mapped to video/mp4.
    QCOMPARE(readText(xdgLog()), QByteArray("query|default|video/mp4\n"));
}

void TstAssocFilesHandler::isDefaultWithoutXdgMime()
{
    // No xdg-mime can be found, so the handler logs the failure under the Windows call name and
    // answers false.
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("nothing"))));
    AssocFilesHandler handler(QStringLiteral(".mp4"), QStringLiteral("Editor"),
                              QString::fromLatin1(kProgId));
    QTest::ignoreMessage(QtWarningMsg, "CoCreateInstance(IApplicationAssociationRegistration) "
                                       "failed! HR: 0x80070002 No such file or directory");
    QVERIFY(!handler.isDefault());
}

void TstAssocFilesHandler::isDefaultQueryFails()
{
    // Makes the fake exit with status 3; a failed query must count as not default.
    qputenv("VVE_FAKE_XDG_EXIT", "3");
    AssocFilesHandler handler(QStringLiteral(".mp4"), QStringLiteral("Editor"),
                              QString::fromLatin1(kProgId));
    QTest::ignoreMessage(QtWarningMsg,
                         "QueryCurrentDefault( .mp4 ) failed! HR: 0x80004005 Unspecified error");
    QVERIFY(!handler.isDefault());
}

void TstAssocFilesHandler::makeDefault()
{
    AssocFilesHandler handler(QStringLiteral(".mkv"), QStringLiteral("Editor"),
                              QString::fromLatin1(kProgId));
    QTest::ignoreMessage(QtInfoMsg, "RegHelper::write() OK");
    handler.setDefault(true);
    QSettings store;
    // Confirms the default QSettings file lies under the redirected store, so the value read below
    // is the handler's write.
    QVERIFY(store.fileName().startsWith(storeDir()));
    // HKCU\Software\Classes\.mkv with its default value stored under the name "Default".
    QCOMPARE(store.value(QStringLiteral("Software/Classes/.mkv/Default")).toString(),
             QString::fromLatin1(kProgId));
    // After the store write, xdg-mime default is called with the program id and .mkv mapped to
    // video/x-matroska.
    QCOMPARE(readText(xdgLog()), QByteArray("default|vorvideoeditor.desktop|video/x-matroska\n"));
}

void TstAssocFilesHandler::makeDefaultStoreNotWritable()
{
    QFile blocker(storeDir()); // a file where the store's folder belongs
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AssocFilesHandler handler(QStringLiteral(".mp4"), QStringLiteral("Editor"),
                              QString::fromLatin1(kProgId));
    QTest::ignoreMessage(QtWarningMsg, "RegCreateKey(path: HKCU\\Software\\Classes\\.mp4\\) "
                                       "failed! 13: Permission denied");
    QTest::ignoreMessage(QtWarningMsg, "RegHelper::write() FAILED");
    handler.setDefault(true);
    // A failed store write stops before xdg-mime runs, so no log file is created.
    QVERIFY(!QFile::exists(xdgLog()));
    // Removes the blocking file left in the store's place.
    QFile::remove(storeDir());
}

void TstAssocFilesHandler::regHelperSetValueFailure()
{
    // A folder where the store's file belongs: the value cannot be written.
    QVERIFY(QDir().mkpath(QSettings().fileName()));
    // cbData 46 is 22 characters of the program id plus a terminator, at two bytes each.
    QTest::ignoreMessage(QtWarningMsg,
                         "RegSetValueEx(path: HKCU\\Software\\Classes\\.mp4\\, key: <default>, "
                         "type: REG_SZ, value: vorvideoeditor.desktop, cbData: 46) failed! 13: "
                         "Permission denied");
    // An empty value name is written, and reported, as <default>.
    QVERIFY(!RegHelper::write(QStringLiteral("Software\\Classes\\.mp4\\"), QString(),
                              QString::fromLatin1(kProgId)));
}

void TstAssocFilesHandler::removeAssociations()
{
    // Lies under the XDG_CONFIG_HOME that init sets.
    const QString list = m_dir.filePath(QStringLiteral("config/mimeapps.list"));
    QVERIFY(QDir().mkpath(QFileInfo(list).path()));
    QFile f(list);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Default Applications]\nvideo/mp4=vorvideoeditor.desktop;other.desktop;\n");
    f.close();
    AssocFilesHandler handler(QStringLiteral(".mp4"), QStringLiteral("Editor"),
                              QString::fromLatin1(kProgId));
    QTest::ignoreMessage(QtInfoMsg, "ClearUserAssociations() suceeded.");
    // Only this program's entry is dropped; other.desktop stays on the line.
    handler.setDefault(false);
    QCOMPARE(readText(list), QByteArray("[Default Applications]\nvideo/mp4=other.desktop;\n"));
}

void TstAssocFilesHandler::removeWithoutXdgMime()
{
    const QString list = m_dir.filePath(QStringLiteral("config/mimeapps.list"));
    QVERIFY(QDir().mkpath(QFileInfo(list).path()));
    const QByteArray content("[Default Applications]\nvideo/mp4=vorvideoeditor.desktop;\n");
    QFile f(list);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // Without xdg-mime the list must stay byte for byte as written.
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("nothing"))));
    AssocFilesHandler handler(QStringLiteral(".mp4"), QStringLiteral("Editor"),
                              QString::fromLatin1(kProgId));
    QTest::ignoreMessage(QtWarningMsg, "CoCreateInstance(IApplicationAssociationRegistration) "
                                       "failed! HR: 0x80070002 No such file or directory");
    handler.setDefault(false);
    QCOMPARE(readText(list), content);
}

void TstAssocFilesHandler::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("known") << int(EACCES) << "Permission denied";
    // Codes without a table entry give "Unknown Error" followed by the number.
    QTest::newRow("outside the table") << 9999 << "Unknown Error 9999";
}

void TstAssocFilesHandler::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(RegHelper::errorText(code), text);
}

void TstAssocFilesHandler::winErrorString_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Zero gives an empty string; other codes give the text followed by the code in parentheses.
    QTest::newRow("cleared") << 0 << "";
    QTest::newRow("no such file") << int(ENOENT) << "No such file or directory (2)";
    QTest::newRow("access") << int(EACCES) << "Permission denied (13)";
}

void TstAssocFilesHandler::winErrorString()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // winErrorString takes no argument and reads errno, so the code is set here.
    errno = code;
    const QString got = ::winErrorString();
    QCOMPARE(got, text);
}

int main(int argc, char **argv)
{
    // Checked first, so a run as the fake never starts QTest and returns the fake's own exit
    // status.
    if (FakeXdgMime::startedAs(argv[0]))
        return FakeXdgMime::run(argc, argv);
    QCoreApplication app(argc, argv);
    TstAssocFilesHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_assocfileshandler.moc"
