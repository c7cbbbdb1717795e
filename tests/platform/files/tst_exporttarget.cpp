/*
 * Tests ExportTarget, which reserves a working file in the target's folder and on commit() gives
 * it the target's name. The longNames rows hand it names near 255 UTF-8 bytes, in one-, two- and
 * four-byte letters, and expect reserve() to refuse longer ones with nothing created. For the
 * second test the program defines its own fsync and rename, which log each call under a mutex and
 * pass it to the C library's, so the test can see that commit() syncs the working file before the
 * rename and the folder after it.
 */
#include "platform/files/exporttarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

using plat::files::ExportTarget;

namespace {

// What reached the file system, in order: "fsync <path>" and "rename <from> <to>".
QMutex g_callsMutex;
// Written by the hooks and read by the test; every access holds g_callsMutex, as a hook runs on
// whatever thread makes the call.
QStringList g_calls;

void record(const QString &call)
{
    QMutexLocker lock(&g_callsMutex);
    g_calls << call;
}

// The fsync hook only has a descriptor, so the /proc/self/fd link gives back its path, resolved by
// the kernel; that is why the test compares canonical paths. readlink adds no terminating zero, so
// n sets the length, and a failure gives an empty string.
QString fdPath(int fd)
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The file-system hook: these take the place of the C library's calls for the whole test
// program, note them and hand them on.
extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    // Looked up once, on the first call: RTLD_NEXT finds the next definition after this program's,
    // the C library's, to hand the call on to.
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    record(QStringLiteral("fsync ") + fdPath(fd));
    return real(fd);
}

// noexcept matches how the C library header declares rename; fsync is declared there without it,
// hence the difference.
extern "C" int rename(const char *from, const char *to) noexcept
{
    using Real = int (*)(const char *, const char *);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "rename"));
    // The names go in as passed, not resolved, so the test matches a rename only by its "rename "
    // prefix.
    record(QStringLiteral("rename ") + QFile::decodeName(from) + QLatin1Char(' ') +
           QFile::decodeName(to));
    return real(from, to);
}

class TestExportTarget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Whatever name the folder takes as the target's, the working name fits too; a longer one
    // is refused with its reason.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        const QString ascii(300, QLatin1Char('a'));
        const QString umlauts(300, QChar(0xfc)); // two bytes each
        const QString clefs = QString::fromUtf8("\xf0\x9d\x84\x9e").repeated(80); // four bytes each
        // 229 letters plus ".mp4" make 233 bytes; each tag states its row's byte count, up to 255
        // and then one over.
        QTest::newRow("233 bytes") << ascii.left(229) + ".mp4" << true;
        QTest::newRow("250 bytes") << ascii.left(246) + ".mp4" << true;
        QTest::newRow("255 bytes") << ascii.left(251) + ".mp4" << true;
        // 125 two-byte letters are 250 bytes, plus five for "x.mp4": 255.
        QTest::newRow("255 bytes, two-byte letters") << umlauts.left(125) + "x.mp4" << true;
        // Each four-byte letter is two UTF-16 units, so left(2 * 62) takes 62 letters, 248 bytes,
        // plus six for "ab.mp4": 254.
        QTest::newRow("254 bytes, four-byte letters") << clefs.left(2 * 62) + "ab.mp4" << true;
        QTest::newRow("256 bytes") << ascii.left(252) + ".mp4" << false;
        // 126 two-byte letters are 252 bytes, plus four for ".mp4": 256.
        QTest::newRow("256 bytes, two-byte letters") << umlauts.left(126) + ".mp4" << false;
    }
    void longNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        // Each row gets a folder named after its tag, so the listings below see only that row's
        // files.
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(name);
        ExportTarget output(target);
        // reserve() creates the working file itself, as the exists() check below shows.
        QCOMPARE(output.reserve(), fits);
        QCOMPARE(output.nameTooLong(), !fits);
        if (!fits) {
            QVERIFY(output.workingPath().isEmpty());
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
            return;
        }
        const QFileInfo working(output.workingPath());
        QVERIFY(working.exists());
        QCOMPARE(working.absolutePath(), QFileInfo(target).absolutePath());
        QCOMPARE(working.suffix(), QStringLiteral("mp4"));
        // Whatever the target's length, the working name stays within 255 bytes, and isValidUtf16
        // fails if a four-byte letter was cut in half.
        QVERIFY(QFile::encodeName(working.fileName()).size() <= 255);
        QVERIFY(working.fileName().isValidUtf16());
        QVERIFY(writeFile(output.workingPath(), "whole"));
        QVERIFY(output.commit());
        QCOMPARE(fileBytes(target), QByteArray("whole"));
        // After commit only the target's name is left in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{name});
    }

    // The working file is on the disk before it takes the target's name, and the new name is
    // lasting once the folder is synced after the rename.
    void syncedAroundTheRename()
    {
        const QString folder = m_dir.filePath(QStringLiteral("synced"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(QStringLiteral("video.mp4"));
        // The target already exists, so commit has to replace a file, not only create one.
        QVERIFY(writeFile(target, "older"));
        ExportTarget output(target);
        QVERIFY(output.reserve());
        // Resolved while the working file still exists, in the same form as the paths the fsync
        // hook logs.
        const QString working = QFileInfo(output.workingPath()).canonicalFilePath();
        QVERIFY(writeFile(output.workingPath(), "newer"));
        {
            QMutexLocker lock(&g_callsMutex);
            // Cleared after reserve() and the write, so only the calls made by commit() are
            // checked.
            g_calls.clear();
        }
        QVERIFY(output.commit());
        QStringList calls;
        {
            QMutexLocker lock(&g_callsMutex);
            calls = g_calls;
        }
        // The folder's sync is logged under its resolved path, hence the canonical forms.
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        const QString canonicalTarget = QDir(canonicalFolder).filePath(QStringLiteral("video.mp4"));
        // The checks need some working-file sync before the first rename and some folder sync
        // after it; indexOf takes the earliest of the first and lastIndexOf the latest of the
        // second.
        const int syncedFile = calls.indexOf(QStringLiteral("fsync ") + working);
        int renamed = -1;
        for (int i = 0; i < calls.size() && renamed < 0; ++i)
            if (calls[i].startsWith(QStringLiteral("rename ")))
                renamed = i;
        const int syncedFolder = calls.lastIndexOf(QStringLiteral("fsync ") + canonicalFolder);
        const QString seen = calls.join(QStringLiteral("; "));
        QVERIFY2(renamed >= 0, qPrintable(seen));
        QVERIFY2(syncedFile >= 0 && syncedFile < renamed,
                 qPrintable(QStringLiteral("no sync of the working file before the rename: ") +
                            seen));
        QVERIFY2(syncedFolder > renamed,
                 qPrintable(QStringLiteral("no sync of the folder after the rename: ") + seen));
        QCOMPARE(fileBytes(canonicalTarget), QByteArray("newer"));
    }
};

QTEST_GUILESS_MAIN(TestExportTarget)
#include "tst_exporttarget.moc"
