/*
 * Tests of plat::shell::showInFolder, which either asks an org.freedesktop.FileManager1 service on
 * the session bus to show a file or, when none is registered, opens the file's folder.
 * QDesktopServices hands file URLs to UrlCatcher, so folder openings are recorded instead of
 * starting a program. FakeFileManager records the URIs it is asked to show. The tests check that
 * bad paths open nothing, that the folder URL or the encoded file URI is passed on unchanged for
 * names full of shell characters, and that no command in a name runs.
 */
#include "platform/shell/shell.h"
#include "urlcatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <cerrno>

// Stands in for the user's file manager on the session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Locked because ShowItems runs on the manager's own thread while the test reads from the main
    // thread.
    QStringList shown() const
    {
        QMutexLocker locker(&m_mutex);
        return m_shown;
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &)
    {
        QMutexLocker locker(&m_mutex);
        m_shown << uris;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
};

class TstShowInFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void badPaths_data();
    void badPaths();
    void withoutFileManagerOpensFolder();
    void fileManagerGetsTheFileUri();

private:
    QString makeFile(const QString &name);

    QTemporaryDir m_dir;
    UrlCatcher m_catcher;
    bool m_bus = false;
};

void TstShowInFolder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Every file URL that showInFolder opens now goes to m_catcher's open slot.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "open");
    m_bus = QDBusConnection::sessionBus().isConnected();
}

void TstShowInFolder::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TstShowInFolder::init()
{
    // Each test starts with no caught URLs.
    m_catcher.urls.clear();
}

QString TstShowInFolder::makeFile(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // An empty path signals failure, and callers verify it.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("x");
    return path;
}

void TstShowInFolder::badPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("result");
    QTest::newRow("empty") << QString() << int(plat::kInvalidArg);
    // An empty path gives kInvalidArg and a missing one ENOENT, and in both cases nothing is
    // opened.
    QTest::newRow("missing") << QStringLiteral("/nonexistent/vve/clip.mp4")
                             << int(plat::fromErrno(ENOENT));
}

void TstShowInFolder::badPaths()
{
    QFETCH(QString, path);
    QFETCH(int, result);
    QCOMPARE(int(plat::shell::showInFolder(path)), result);
    QVERIFY(m_catcher.urls.isEmpty());
}

void TstShowInFolder::withoutFileManagerOpensFolder()
{
    if (m_bus && QDBusConnection::sessionBus().interface()->isServiceRegistered(
                     QStringLiteral("org.freedesktop.FileManager1")))
        QSKIP("a file manager answers on this session bus");
    // The name holds spaces, a semicolon, quotes and a command substitution; the folder must open
    // without any of it being run.
    const QString path = makeFile(QStringLiteral("a b; $(touch pwned) 'c'.mp4"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(plat::shell::showInFolder(path), plat::kOk);
    // The containing folder is opened, not the file.
    QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("pwned"))));
}

void TstShowInFolder::fileManagerGetsTheFileUri()
{
    if (!m_bus)
        QSKIP("no session bus (run under dbus-run-session)");
    QDBusConnection host =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakefm"));
    QVERIFY(host.isConnected());
    // The blocking call comes from this thread, so the service answers from another one.
    QThread thread;
    auto *manager = new FakeFileManager;
    manager->moveToThread(&thread);
    // The manager is deleted on its own thread once that thread stops.
    connect(&thread, &QThread::finished, manager, &QObject::deleteLater);
    thread.start();
    QVERIFY(host.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), manager,
                                QDBusConnection::ExportAllSlots));
    QVERIFY(host.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    const QString path = makeFile(QStringLiteral("x\"; rm -rf y #.mp4"));
    QCOMPARE(plat::shell::showInFolder(path), plat::kOk);
    // By the time showInFolder returns, the manager holds the file's fully encoded URI, and the
    // folder fallback was not used.
    QCOMPARE(manager->shown(), QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
    QVERIFY(m_catcher.urls.isEmpty());

    // Torn down in the reverse order of setup: service and object first, then the connection, then
    // the thread.
    host.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    host.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fakefm"));
    thread.quit();
    thread.wait();
}

QTEST_MAIN(TstShowInFolder)
#include "tst_showinfolder.moc"
