/*
 * Checks that an AtomicFile save either replaces the target whole or leaves the old bytes and no
 * other directory entry, both through writeAll and through open, write and commit. A FileSizeLimit
 * held in a block caps the bytes a write may store, which makes saves fail part way as on a full
 * disk. Each block closes before the results are read back.
 */
#include "filesizelimit.h"
#include "platform/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using plat::files::AtomicFile;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // Returns a marker instead of empty bytes, so an unreadable file cannot match an expected
    // empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Repeats a to z: size 28 gives the whole alphabet followed by ab.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    // A disk that fills up during the save: the old file stays whole and nothing else is left.
    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<bool>("durable");
        // 10 KB stays in a buffered writer until its final flush.
        QTest::newRow("0 bytes free") << 10000 << 0 << false << true;
        QTest::newRow("4 KB free") << 10000 << 4096 << false << true;
        QTest::newRow("half the file free") << 10000 << 5000 << false << true;
        QTest::newRow("one byte short") << 10000 << 9999 << false << true;
        QTest::newRow("large file, half free") << 3000000 << 1500000 << false << true;
        QTest::newRow("streamed, 4 KB free") << 10000 << 4096 << true << true;
        QTest::newRow("streamed, half free") << 300000 << 150000 << true << true;
        // A cache file skips the syncs, not the checks.
        QTest::newRow("cache file, 4 KB free") << 10000 << 4096 << true << false;
        QTest::newRow("cache file, one byte short") << 10000 << 9999 << true << false;
    }
    void fullDiskKeepsOldFile()
    {
        QFETCH(int, size);
        QFETCH(int, room);
        QFETCH(bool, streamed);
        QFETCH(bool, durable);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("saved.json");
        // The old file is small and written before the cap is set, so only the new save meets the
        // limit.
        const QByteArray old = "{\"old\": true}\n";
        QVERIFY(writeFile(path, old));

        bool ok = true;
        QString error;
        {
            // The cap lives only inside this block, so the checks below read and list files
            // without it.
            FileSizeLimit limit{rlim_t(room)};
            QVERIFY(limit.isValid());
            if (streamed) {
                AtomicFile file(path);
                file.setDurable(durable);
                ok = file.open();
                const QByteArray bytes = pattern(size);
                // Streams 1000-byte chunks, with the last one shorter: 10000 bytes take ten
                // writes, and the loop stops at the first failed write.
                for (int at = 0; ok && at < size; at += 1000)
                    ok = file.write(bytes.constData() + at, std::min(1000, size - at));
                ok = ok && file.commit();
                error = file.errorString();
            } else {
                ok = AtomicFile::writeAll(path, pattern(size), &error);
            }
        }
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(fileBytes(path), old);
        // Hidden is included so that a leftover dot-named file would also show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.json"});
    }

    void completeSave_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("room");
        QTest::newRow("new file") << false << 10000 << -1;
        QTest::newRow("replaces a file") << true << 10000 << -1;
        QTest::newRow("empty content") << true << 0 << -1;
        // A save that needs exactly the room allowed must still succeed.
        QTest::newRow("exactly the room left") << true << 10000 << 10000;
    }
    void completeSave()
    {
        QFETCH(bool, existing);
        QFETCH(int, size);
        QFETCH(int, room);
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.json");
        if (existing)
            QVERIFY(writeFile(path, "old content"));
        const QByteArray bytes = pattern(size);
        bool ok = false;
        QString error;
        {
            // A room of -1 means no cap.
            FileSizeLimit limit{room < 0 ? RLIM_INFINITY : rlim_t(room)};
            ok = AtomicFile::writeAll(path, bytes, &error);
        }
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(fileBytes(path), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saved.json"});
    }

    // Saving through the link must write the target, leave the link a link, and keep the target's
    // 0600 mode.
    void keepsPermissionsAndLinks()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("real.json");
        const QString link = dir.filePath("link.json");
        QVERIFY(writeFile(target, "old"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(target, link));
        QVERIFY(AtomicFile::writeAll(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(fileBytes(target), QByteArray("new"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // The 07777 mask keeps the permission and special bits and drops the file type bits.
        QCOMPARE(int(st.st_mode & 07777), 0600);
    }

    void abandonedOrFailedFileChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("destroyed uncommitted") << "destroy";
        QTest::newRow("write after a failure") << "fail";
        QTest::newRow("folder missing") << "nofolder";
    }
    void abandonedOrFailedFileChangesNothing()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        QString path = dir.filePath("saved.json");
        QVERIFY(writeFile(path, "old"));
        // The target's folder does not exist, so open fails and each later call must fail too.
        if (how == "nofolder") {
            AtomicFile file(dir.filePath("missing/saved.json"));
            QVERIFY(!file.open());
            QVERIFY(!file.errorString().isEmpty());
            QVERIFY(!file.write("x"));
            QVERIFY(!file.commit());
        } else {
            AtomicFile file(path);
            QVERIFY(file.open());
            if (how == "fail") {
                {
                    // A zero cap makes the first write fail; once the cap is gone, later writes
                    // and commit must still fail.
                    FileSizeLimit limit{0};
                    QVERIFY(!file.write("abc"));
                }
                QVERIFY(!file.write("def"));
                QVERIFY(!file.commit());
            } else {
                QVERIFY(file.write("new"));
                if (how == "cancel")
                    file.cancel();
            }
        }
        QCOMPARE(fileBytes(path), QByteArray("old"));
        // AllEntries with NoDotAndDotDot also catches a leftover folder, not just leftover files.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"saved.json"});
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
