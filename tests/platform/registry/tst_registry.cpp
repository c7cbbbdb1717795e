/*
 * Tests of the plat::registry helpers, run against a QSettings user store that initTestCase
 * redirects into a temporary folder so that writes stay out of the real user settings. storeKey
 * turns a backslash-separated path and a value name into a slash-separated settings key.
 * writeString writes through openUserStore and reports, with an errno-based Result, which
 * WriteStep failed. errorText maps error numbers to text. The failure tests point the store path
 * at something unusable, then set it back to the temporary folder before comparing, so a failed
 * check cannot leave later tests on the broken path.
 */
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

class TstRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storeKey_data();
    void storeKey();
    void writeStringRoundTrip();
    void writeStringUnwritableStore();
    void writeStringUnwritableFile();
    void errorText_data();
    void errorText();

private:
    QTemporaryDir m_dir;
};

void TstRegistry::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_registry"));
    // Every later openUserStore call resolves under this path, which writeStringRoundTrip confirms
    // through the store's fileName.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void TstRegistry::storeKey_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    // Backslashes become slashes, empty segments from leading, trailing or doubled separators are
    // dropped, and an empty name becomes Default; a path with a trailing backslash and an empty
    // name therefore gives Software/Classes/.mp4/Default.
    QTest::newRow("default value") << "Software\\Classes\\.mp4\\"
                                   << ""
                                   << "Software/Classes/.mp4/Default";
    QTest::newRow("named value") << "Software\\Vornaxa"
                                 << "CurrentVersion"
                                 << "Software/Vornaxa/CurrentVersion";
    QTest::newRow("doubled separators") << "\\Software\\\\Run\\"
                                        << "App"
                                        << "Software/Run/App";
}

void TstRegistry::storeKey()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(plat::registry::storeKey(path, name), key);
}

void TstRegistry::writeStringRoundTrip()
{
    plat::registry::WriteStep step = plat::registry::WriteStep::Close;
    QCOMPARE(plat::registry::writeString(QStringLiteral("Software\\Classes\\.mp4\\"), QString(),
                                         QStringLiteral("Vornaxa.Video"), &step),
             plat::kOk);
    const auto store = plat::registry::openUserStore();
    QVERIFY(store->fileName().startsWith(m_dir.path()));
    QVERIFY(QFile::exists(store->fileName()));
    // The empty name passed to writeString above is read back under the Default key.
    QCOMPARE(store->value(QStringLiteral("Software/Classes/.mp4/Default")).toString(),
             QStringLiteral("Vornaxa.Video"));
}

void TstRegistry::writeStringUnwritableStore()
{
    // A file where the store's folder belongs: the store cannot be opened for writing.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // With the user-scope path set to a regular file, no folder can be made beneath it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker);
    // The step starts at Close, so an Open or SetValue seen afterwards can only have come from
    // writeString.
    plat::registry::WriteStep step = plat::registry::WriteStep::Close;
    const plat::Result r = plat::registry::writeString(
        QStringLiteral("Software\\X"), QStringLiteral("v"), QStringLiteral("1"), &step);
    // The path is restored before the checks, because a failing QCOMPARE returns from the slot at
    // once.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QCOMPARE(r, plat::fromErrno(EACCES));
    // Open is expected: the failure is reported before any value is written.
    QCOMPARE(step, plat::registry::WriteStep::Open);
}

void TstRegistry::writeStringUnwritableFile()
{
    const QString root = m_dir.filePath(QStringLiteral("dirstore"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root);
    // A folder where the store's file belongs: the key opens, the value cannot be written.
    QVERIFY(QDir().mkpath(plat::registry::openUserStore()->fileName()));
    plat::registry::WriteStep step = plat::registry::WriteStep::Close;
    const plat::Result r = plat::registry::writeString(
        QStringLiteral("Software\\X"), QStringLiteral("v"), QStringLiteral("1"), &step);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QCOMPARE(r, plat::fromErrno(EACCES));
    // Here the key opens but the write fails, so the step has moved on to SetValue while the
    // Result still carries EACCES.
    QCOMPARE(step, plat::registry::WriteStep::SetValue);
}

void TstRegistry::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("ENOENT") << ENOENT << "No such file or directory";
    QTest::newRow("EACCES") << EACCES << "Permission denied";
    // Codes with no known text, negatives included, fall back to "Unknown Error " followed by the
    // number.
    QTest::newRow("unknown") << 9999 << "Unknown Error 9999";
    QTest::newRow("negative") << -1 << "Unknown Error -1";
}

void TstRegistry::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(plat::registry::errorText(code), text);
}

QTEST_GUILESS_MAIN(TstRegistry)

#include "tst_registry.moc"
