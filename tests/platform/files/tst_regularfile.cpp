/*
 * Checks isRegularFile, isSpecialFile and readRegularFile with one kind of path per row: plain and
 * empty files, a link to a file, missing and dangling paths, a FIFO, a link to /dev/zero, a folder
 * and a Qt resource. readRegularFile must succeed exactly for regular files within the limit, set
 * an error text otherwise and leave the output empty on failure. Each call runs inside
 * SpecialFiles::returnsWithoutBlocking, which must report true for every row, the FIFO and
 * /dev/zero rows included.
 */
#include "platform/files/regularfile.h"
#include "specialfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace plat::files;

class TestRegularFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Only a regular file of at most the limit is read; nothing else blocks or fills memory.
    void reads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        // A path can be neither regular nor special, as a missing one is.
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("special");
        QTest::addColumn<bool>("read");
        QTest::newRow("regular file") << "file" << qint64(100) << true << false << true;
        // "hello world" is 11 bytes, so a limit of 11 still reads and 10 refuses.
        QTest::newRow("exactly the limit") << "file" << qint64(11) << true << false << true;
        QTest::newRow("over the limit") << "file" << qint64(10) << true << false << false;
        QTest::newRow("empty file") << "empty" << qint64(10) << true << false << true;
        // A link to a regular file counts as regular; a dangling one counts as neither.
        QTest::newRow("link to a file") << "link" << qint64(100) << true << false << true;
        QTest::newRow("missing") << "missing" << qint64(100) << false << false << false;
        QTest::newRow("dangling link") << "dangling" << qint64(100) << false << false << false;
        QTest::newRow("FIFO") << "fifo" << qint64(100) << false << true << false;
        QTest::newRow("link to /dev/zero") << "zero" << qint64(100) << false << true << false;
        QTest::newRow("folder") << "folder" << qint64(100) << false << true << false;
        // 1 << 20 bytes, one MiB, holds the whole resource; the next row refuses it at 10.
        QTest::newRow("resource") << "resource" << qint64(1 << 20) << true << false << true;
        QTest::newRow("resource over the limit")
            << "resource" << qint64(10) << true << false << false;
    }
    void reads()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, limit);
        QFETCH(bool, regular);
        QFETCH(bool, special);
        QFETCH(bool, read);
        const QByteArray content = "hello world";
        // Kind and limit in the name keep rows apart, since several rows share a kind.
        QString path = m_dir.filePath(QStringLiteral("%1-%2.json").arg(kind).arg(limit));
        // QFile::copy and QFile::link do not replace an existing file, so the path is cleared
        // first.
        QFile::remove(path);
        if (kind == "file" || kind == "link") {
            QFile f(m_dir.filePath("content"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
            if (kind == "file")
                QVERIFY(QFile::copy(f.fileName(), path));
            else
                QVERIFY(QFile::link(f.fileName(), path));
        } else if (kind == "empty") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(m_dir.filePath("nowhere"), path));
        } else if (kind == "fifo") {
            QVERIFY(SpecialFiles::make(SpecialFiles::Fifo, path));
        } else if (kind == "zero") {
            QVERIFY(SpecialFiles::make(SpecialFiles::DevZeroLink, path));
        } else if (kind == "folder") {
            QVERIFY(SpecialFiles::make(SpecialFiles::Folder, path));
        } else if (kind == "resource") {
            path = QStringLiteral(":/tst_regularfile/tst_regularfile.qrc");
        }

        QCOMPARE(isRegularFile(path), regular);
        QCOMPARE(isSpecialFile(path), special);
        // Starts non-empty, so a refused read must visibly empty it.
        QByteArray bytes = "stale";
        QString error;
        bool ok = false;
        QVERIFY(SpecialFiles::returnsWithoutBlocking(
            [&] { ok = readRegularFile(path, limit, &bytes, &error); }, {path}));
        QCOMPARE(ok, read);
        // An error text comes exactly with a refusal.
        QCOMPARE(error.isEmpty(), read);
        if (!read)
            QVERIFY(bytes.isEmpty());
        else if (kind == "file" || kind == "link")
            QCOMPARE(bytes, content);
        else if (kind == "resource")
            QCOMPARE(bytes.size(), int(QFileInfo(path).size()));
        else
            QVERIFY(bytes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
