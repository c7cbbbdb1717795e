/*
 * Checks the shared DiskWriter: snapshots handed to write() for one path fold into a single write
 * that keeps the queue place of the first, pendingContent() shows the newest snapshot before the
 * disk does, and a failed write leaves the old file and no stray file. HeldWriter pauses the
 * writer so several snapshots can be handed over before any is written. flush() then lets them
 * drain, and a QSignalSpy on written() records the path, write number, success and error text of
 * each write in order.
 */
#include "filesizelimit.h"
#include "platform/files/diskwriter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using plat::files::DiskWriter;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The writer holds its writes back for as long as one of these lives, as a disk that does not
// answer would.
class HeldWriter
{
public:
    // Both ends act on the one instance(), so every write of the program waits while one lives;
    // the destructor releases even when a QVERIFY returns early from the scope.
    HeldWriter() { DiskWriter::instance()->setHeld(true); }
    ~HeldWriter() { DiskWriter::instance()->setHeld(false); }
};

} // namespace

class tst_DiskWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesInOrderAndTheLatestWins_data();
    void writesInOrderAndTheLatestWins();
    void failedWriteKeepsTheFileAndSaysSo();
};

void tst_DiskWriter::writesInOrderAndTheLatestWins_data()
{
    // "file:content" in the order handed over; then the files in the order written, and what
    // each holds in the end.
    QTest::addColumn<QStringList>("handedOver");
    QTest::addColumn<QStringList>("writtenOrder");
    // contents is checked file by file, so its order need not match writtenOrder, as in the second
    // row.
    QTest::addColumn<QStringList>("contents");
    QTest::newRow("one file, three snapshots")
        << QStringList{"a:1", "a:2", "a:3"} << QStringList{"a"} << QStringList{"a:3"};
    QTest::newRow("two files keep their order")
        << QStringList{"b:1", "a:1"} << QStringList{"b", "a"} << QStringList{"a:1", "b:1"};
    // a:2 replaces a:1's bytes, yet a is still written before b, and only two writes happen.
    QTest::newRow("a newer snapshot keeps its file's place")
        << QStringList{"a:1", "b:1", "a:2"} << QStringList{"a", "b"} << QStringList{"a:2", "b:1"};
    QTest::newRow("three files, two of them twice")
        << QStringList{"a:1", "b:1", "c:1", "b:2", "a:3"} << QStringList{"a", "b", "c"}
        << QStringList{"a:3", "b:2", "c:1"};
}

void tst_DiskWriter::writesInOrderAndTheLatestWins()
{
    QFETCH(QStringList, handedOver);
    QFETCH(QStringList, writtenOrder);
    QFETCH(QStringList, contents);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DiskWriter *writer = DiskWriter::instance();
    // Started before any write, so it sees every written() of this row; an entry holds path, write
    // number, success and error text at indices 0 to 3.
    QSignalSpy written(writer, &DiskWriter::written);
    {
        HeldWriter held;
        for (const QString &entry : qAsConst(handedOver)) {
            const QStringList parts = entry.split(':');
            const QString path = dir.filePath(parts.at(0));
            // Only queued here: the writer is held, so the file stays absent until the HeldWriter
            // ends.
            writer->write(path, parts.at(1).toUtf8());
            // A read meanwhile sees the latest snapshot, and the disk nothing yet.
            QByteArray pending;
            QVERIFY(writer->pendingContent(path, &pending));
            QCOMPARE(pending, parts.at(1).toUtf8());
            QCOMPARE(bytesOf(path), QByteArray("<none>"));
        }
    }
    QVERIFY2(writer->flush(60000), "the writes to end");
    QStringList order;
    for (const QList<QVariant> &result : qAsConst(written)) {
        QVERIFY2(result.at(2).toBool(), qPrintable(result.at(3).toString()));
        // Only the name is compared, as the spy reports full paths inside the temporary folder.
        order << QFileInfo(result.at(0).toString()).fileName();
    }
    QCOMPARE(order, writtenOrder);
    for (const QString &entry : qAsConst(contents)) {
        const QStringList parts = entry.split(':');
        const QString path = dir.filePath(parts.at(0));
        QCOMPARE(bytesOf(path), parts.at(1).toUtf8());
        QVERIFY(!writer->pendingContent(path));
    }
}

void tst_DiskWriter::failedWriteKeepsTheFileAndSaysSo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("file"));
    DiskWriter *writer = DiskWriter::instance();
    // Gives the file known bytes for the failed write to leave alone.
    writer->write(path, "old");
    QVERIFY2(writer->flush(60000), "the first write to end");
    // Started after the first flush, so it records only the writes below.
    QSignalSpy written(writer, &DiskWriter::written);
    quint64 number = 0;
    {
        // A disk with room for 4 bytes.
        FileSizeLimit limit(4);
        QVERIFY(limit.isValid());
        // Twenty bytes against a limit of 4, so this write must fail; its number is matched to the
        // signal below.
        number = writer->write(path, "longer than the room");
        QVERIFY2(writer->flush(60000), "the second write to end");
    }
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.at(0).at(1).toULongLong(), number);
    QVERIFY(!written.at(0).at(2).toBool());
    QVERIFY(!written.at(0).at(3).toString().isEmpty());
    QCOMPARE(bytesOf(path), QByteArray("old"));
    // QDir::Hidden lists dot files too, so a working copy left beside the file would show here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file"});
    QVERIFY(!writer->pendingContent(path));
    QVERIFY(writer->lastWriteFailed(path));

    // A newer snapshot that waits is what the file becomes, so the failure no longer tells.
    {
        HeldWriter held;
        writer->write(path, "new");
        // While the newer snapshot waits, the failure no longer reads true, before any disk write
        // happens.
        QVERIFY(!writer->lastWriteFailed(path));
    }
    QVERIFY2(writer->flush(60000), "the third write to end");
    QVERIFY(!writer->lastWriteFailed(path));
    QCOMPARE(bytesOf(path), QByteArray("new"));
}

QTEST_GUILESS_MAIN(tst_DiskWriter)
#include "tst_diskwriter.moc"
