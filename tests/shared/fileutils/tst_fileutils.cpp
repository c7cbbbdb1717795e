/*
 * Tests FileUtils' size formatting, folder creation, recursive copy and recursive removal on real
 * files in temporary folders. Small helpers write files along with their parent folders and read
 * them back with a marker for failure. listTree lists a tree as sorted relative paths, so whole
 * folders can be compared at once. The copy and removal tests build trees with hidden files, empty
 * folders and symbolic links, some pointing outside the tree or back into it. They check the
 * result and that nothing outside was touched, while MessageCapture collects the warnings so their
 * count and text can be checked.
 */
#include "messagecapture.h"
#include "shared/fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Creates the parent folders first; returns true only if the file opened and every byte was
// written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A failed open yields the text <missing> rather than an empty array, so a missing file never
    // matches expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry below root, relative, sorted; links marked with "->" and their target text.
QStringList listTree(const QString &root)
{
    QStringList result;
    const QDir base(root);
    // Folders still to list; taking from the front makes the walk breadth-first.
    QList<QString> pending{root};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeFirst());
        // Hidden and system entries are included so the tests also see dot files; . and .. are
        // left out.
        const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const QString relative = base.relativeFilePath(entry.filePath());
            // Links are tested before isDir, which follows links, so a linked folder is listed
            // with its target and never descended into.
            if (entry.isSymLink()) {
                result << relative + " -> " + entry.symLinkTarget();
            } else if (entry.isDir()) {
                result << relative + "/";
                pending << entry.filePath();
            } else {
                result << relative;
            }
        }
    }
    // Sorting at the end makes the result independent of walk order.
    result.sort();
    return result;
}

} // namespace

class TstFileUtils : public QObject
{
    Q_OBJECT

private slots:
    void humanReadableSize_data();
    void humanReadableSize();
    void ensureFolder();
    void copyFolder();
    void copyFolderRelativeTarget();
    void copyFolderMissingSource();
    void copyFolderTwiceFails();
    void copyFolderKeepsLinks();
    void removeFolder();
    void removeFolderMissing();
    void removeFolderDoesNotFollowLinks();
    void removeFolderThatIsALink();
};

void TstFileUtils::humanReadableSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // The rows expect one decimal, a switch to the next unit at exactly 1024, and TB as the
    // largest unit.
    QTest::newRow("zero") << qint64(0) << "0.0B";
    QTest::newRow("512") << qint64(512) << "512.0B";
    QTest::newRow("1023") << qint64(1023) << "1023.0B";
    QTest::newRow("1024") << qint64(1024) << "1.0KB";
    QTest::newRow("1536") << qint64(1536) << "1.5KB";
    // 1048575 bytes are 1023.999 KB, shown rounded as 1024.0KB but still in KB because the value
    // is below 1024 × 1024.
    QTest::newRow("just below 1 MB") << qint64(1048575) << "1024.0KB";
    QTest::newRow("1 MB") << qint64(1048576) << "1.0MB";
    QTest::newRow("2.5 GB") << qint64(2684354560) << "2.5GB";
    QTest::newRow("1 TB") << (qint64(1) << 40) << "1.0TB";
    // 2^50 bytes are 1024 TB; with no larger unit the value is not divided again.
    QTest::newRow("1024 TB stays TB") << (qint64(1) << 50) << "1024.0TB";
    // -1 read as an unsigned 64-bit value is 2^64 − 1, and (2^64 − 1) / 2^40 rounds to 2^24 =
    // 16777216.
    QTest::newRow("negative read unsigned") << qint64(-1) << "16777216.0TB";
}

void TstFileUtils::humanReadableSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileUtils::humanReadableSize(bytes), text);
}

void TstFileUtils::ensureFolder()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString deep = tmp.filePath("a/b/c");
    // Builds all three missing levels at once; a second call on the existing folder also succeeds.
    QVERIFY(FileUtils::ensureFolder(deep));
    QVERIFY(QFileInfo(deep).isDir());
    QVERIFY(FileUtils::ensureFolder(deep));
    QVERIFY(writeFile(tmp.filePath("file"), "x"));
    // An existing file at the path, or a file where a parent folder should be, makes it fail.
    QVERIFY(!FileUtils::ensureFolder(tmp.filePath("file")));
    QVERIFY(!FileUtils::ensureFolder(tmp.filePath("file/sub")));
}

void TstFileUtils::copyFolder()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath("source");
    QVERIFY(writeFile(source + "/top.txt", "top"));
    QVERIFY(writeFile(source + "/imagecache/thumb.png", "png"));
    // A file two folders deep whose 70000 bytes are compared in full after the copy.
    QVERIFY(writeFile(source + "/a/b/deep.bin", QByteArray(70000, '\x7f')));
    QVERIFY(QDir().mkpath(source + "/empty"));
    // The expected listing lacks this hidden file even though listTree shows hidden entries, so
    // copyFolder is expected to skip it.
    QVERIFY(writeFile(source + "/.hidden", "not listed"));

    MessageCapture capture;
    // The parent folder target/ does not exist yet, so the copy must create the whole target path.
    QVERIFY(FileUtils::copyFolder(source, tmp.filePath("target/nested")));
    QVERIFY(capture.warnings.isEmpty());
    const QString target = tmp.filePath("target/nested");
    // Empty folders are copied as folders.
    QCOMPARE(listTree(target), (QStringList{"a/", "a/b/", "a/b/deep.bin", "empty/", "imagecache/",
                                            "imagecache/thumb.png", "top.txt"}));
    QCOMPARE(readFile(target + "/a/b/deep.bin"), QByteArray(70000, '\x7f'));
    QCOMPARE(readFile(target + "/top.txt"), QByteArray("top"));
}

void TstFileUtils::copyFolderRelativeTarget()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath("project");
    QVERIFY(writeFile(source + "/document.json", "{}"));
    QVERIFY(writeFile(source + "/imagecache/thumb.png", "png"));
    // Relative to the source folder for the folders and the files alike.
    const QString elsewhere = tmp.filePath("cwd/inner");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString previous = QDir::currentPath();
    // With the working folder moved elsewhere, "../copy" must resolve against the source folder,
    // giving tmp/copy rather than tmp/cwd/copy.
    QVERIFY(QDir::setCurrent(elsewhere));
    const bool copied = FileUtils::copyFolder(source, "../copy");
    // The working folder is restored before any check, because a failing QVERIFY returns at once
    // and would leave it changed for later tests.
    QDir::setCurrent(previous);
    QVERIFY(copied);
    QVERIFY(!QFileInfo::exists(tmp.filePath("cwd/copy")));
    QCOMPARE(readFile(tmp.filePath("copy/document.json")), QByteArray("{}"));
    QCOMPARE(readFile(tmp.filePath("copy/imagecache/thumb.png")), QByteArray("png"));
}

void TstFileUtils::copyFolderMissingSource()
{
    QTemporaryDir tmp;
    MessageCapture capture;
    QVERIFY(!FileUtils::copyFolder(tmp.filePath("missing"), tmp.filePath("target")));
    // A missing source yields false with exactly one warning and creates no target.
    QVERIFY(!QFileInfo::exists(tmp.filePath("target")));
    QCOMPARE(capture.warnings.size(), 1);
    QVERIFY(capture.warnings.first().startsWith("Source dir not found:"));
}

void TstFileUtils::copyFolderTwiceFails()
{
    QTemporaryDir tmp;
    const QString source = tmp.filePath("source");
    QVERIFY(writeFile(source + "/one.txt", "new"));
    QVERIFY(writeFile(source + "/sub/two.txt", "new"));
    QVERIFY(FileUtils::copyFolder(source, tmp.filePath("target")));
    // Editing the copy shows whether a second copy overwrites it.
    QVERIFY(writeFile(tmp.filePath("target/one.txt"), "edited"));

    MessageCapture capture;
    // Both files already exist in the target, yet only one warning is expected. So the copy is
    // expected to stop at the first file it cannot copy, and the edited file must stay as it was.
    QVERIFY(!FileUtils::copyFolder(source, tmp.filePath("target")));
    QCOMPARE(capture.warnings.size(), 1);
    QVERIFY(capture.warnings.first().startsWith("QFile::copy("));
    QVERIFY(capture.warnings.first().endsWith(") FAILED!"));
    QCOMPARE(readFile(tmp.filePath("target/one.txt")), QByteArray("edited"));
}

void TstFileUtils::copyFolderKeepsLinks()
{
    QTemporaryDir tmp;
    const QString outside = tmp.filePath("outside");
    QVERIFY(writeFile(outside + "/secret.txt", "secret"));
    const QString source = tmp.filePath("source");
    QVERIFY(writeFile(source + "/own.txt", "own"));
    // Links to a folder and to a file outside the source tree.
    QVERIFY(QFile::link(outside, source + "/linkdir"));
    QVERIFY(QFile::link(outside + "/secret.txt", source + "/linkfile"));
    // A link back to its own folder would make a following copy endless.
    QVERIFY(QDir().mkpath(source + "/sub"));
    // ::symlink stores the relative text ".." exactly as given.
    QVERIFY(::symlink("..", QFile::encodeName(source + "/sub/loop").constData()) == 0);

    QVERIFY(FileUtils::copyFolder(source, tmp.filePath("target")));
    const QString target = tmp.filePath("target");
    QVERIFY(QFileInfo(target + "/linkdir").isSymLink());
    QVERIFY(QFileInfo(target + "/linkfile").isSymLink());
    QVERIFY(QFileInfo(target + "/sub/loop").isSymLink());
    // An absolute link keeps pointing at the same outside folder.
    QCOMPARE(QFileInfo(target + "/linkdir").symLinkTarget(), QFileInfo(outside).absoluteFilePath());
    // The relative link keeps its own text, so it points into the copy.
    QCOMPARE(QFileInfo(target + "/sub/loop").symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QCOMPARE(readFile(target + "/own.txt"), QByteArray("own"));
    // Nothing was written through the links into the outside folder.
    QCOMPARE(listTree(outside), QStringList{"secret.txt"});
}

void TstFileUtils::removeFolder()
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("project");
    QVERIFY(writeFile(folder + "/document.json", "{}"));
    QVERIFY(writeFile(folder + "/.hidden", "h"));
    QVERIFY(writeFile(folder + "/imagecache/.cache/x", "x"));
    QVERIFY(QDir().mkpath(folder + "/empty"));
    // A link whose target does not exist must be removed too.
    QVERIFY(::symlink("missing-target", QFile::encodeName(folder + "/dangling").constData()) == 0);
    QVERIFY(FileUtils::removeFolder(folder));
    QVERIFY(!QFileInfo::exists(folder));
    // exists() follows links and reports a dangling one as absent, so isSymLink checks that no
    // link is left either.
    QVERIFY(!QFileInfo(folder).isSymLink());
    // Only the folder goes; its parent stays.
    QVERIFY(QFileInfo(tmp.path()).isDir());
}

void TstFileUtils::removeFolderMissing()
{
    QTemporaryDir tmp;
    // A folder that is already absent counts as removed.
    QVERIFY(FileUtils::removeFolder(tmp.filePath("never-there")));
}

void TstFileUtils::removeFolderDoesNotFollowLinks()
{
    QTemporaryDir tmp;
    const QString outside = tmp.filePath("outside");
    QVERIFY(writeFile(outside + "/keep.txt", "keep"));
    QVERIFY(writeFile(outside + "/deeper/keep2.txt", "keep2"));
    const QString folder = tmp.filePath("project");
    QVERIFY(writeFile(folder + "/mine.txt", "mine"));
    QVERIFY(QDir().mkpath(folder + "/sub"));
    // Two folder links at different depths plus a file link, all pointing into outside.
    QVERIFY(QFile::link(outside, folder + "/linkdir"));
    QVERIFY(QFile::link(outside, folder + "/sub/linkdir2"));
    QVERIFY(QFile::link(outside + "/keep.txt", folder + "/linkfile"));

    QVERIFY(FileUtils::removeFolder(folder));
    QVERIFY(!QFileInfo::exists(folder));
    // The outside tree, including its nested folder, survives unchanged.
    QCOMPARE(listTree(outside), (QStringList{"deeper/", "deeper/keep2.txt", "keep.txt"}));
    QCOMPARE(readFile(outside + "/keep.txt"), QByteArray("keep"));
}

void TstFileUtils::removeFolderThatIsALink()
{
    QTemporaryDir tmp;
    const QString outside = tmp.filePath("outside");
    QVERIFY(writeFile(outside + "/keep.txt", "keep"));
    const QString link = tmp.filePath("project");
    QVERIFY(QFile::link(outside, link));
    // Given a link as the folder, only the link is removed; the folder it points to keeps its
    // file.
    QVERIFY(FileUtils::removeFolder(link));
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(listTree(outside), QStringList{"keep.txt"});
}

QTEST_GUILESS_MAIN(TstFileUtils)
#include "tst_fileutils.moc"
