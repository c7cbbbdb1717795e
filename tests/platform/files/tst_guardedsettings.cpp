/*
 * Tests GuardedSettings, a QSettings whose saves are written by the shared DiskWriter. Saves that
 * meet a file size limit or a folder standing at the file's path must leave the last whole file,
 * set lastSaveFailed() once the outcome is taken in through the event loop, and emit saveFailed
 * once per run of failures. Other tests hold the writer to show that sync() returns at once and
 * that a second object reads the waiting values. The program also starts itself with
 * --save-and-quit to check that quitting writes what still waits.
 */
#include "../../common/filesizelimit.h"
#include "platform/files/diskwriter.h"
#include "platform/files/guardedsettings.h"

#include <QDir>
#include <QProcess>
#include <QRect>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using plat::files::DiskWriter;
using plat::files::GuardedSettings;

namespace {

// Values enough for a file past two 4 KB blocks.
void fill(QSettings &settings, const QString &tag, int count)
{
    // Keys spread over seven groups by i % 7, and every value carries the tag, so two fills with
    // different tags differ in each of the count values and a longer tag makes a longer file.
    for (int i = 0; i < count; ++i)
        settings.setValue(QStringLiteral("group%1/key%2").arg(i % 7).arg(i),
                          QStringLiteral("%1 value number %2 with some length").arg(tag).arg(i));
    // One value of each further kind, raw bytes, a QRect, a list, a bool and an invalid QVariant,
    // so every saved file holds these encodings too.
    settings.setValue(QStringLiteral("geometry"), QByteArray("\x01\x02\x03 binary", 10));
    settings.setValue(QStringLiteral("rect"), QRect(1, 2, 3, 4));
    settings.setValue(QStringLiteral("list"), QStringList{tag, QStringLiteral("b")});
    settings.setValue(QStringLiteral("flag"), true);
    settings.setValue(QStringLiteral("nothing"), QVariant());
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // Unlike the DiskWriter test's helper this gives an empty array for a file that cannot be
    // opened, so a missing file or a folder reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the settings handed over is on disk.
bool written()
{
    // Waits up to 60 s; false while writes still wait, as they do while the writer is held.
    return DiskWriter::instance()->flush(60000);
}

// The writer holds its writes back for as long as one of these lives, as a disk that does not
// answer would.
class HeldWriter
{
public:
    // Releases even when a QVERIFY returns early from the scope.
    HeldWriter() { DiskWriter::instance()->setHeld(true); }
    ~HeldWriter() { DiskWriter::instance()->setHeld(false); }
};

// Given as argv[1] with the settings path as argv[2]; main then runs saveAndQuit instead of the
// tests.
const char kQuitArgument[] = "--save-and-quit";

// The program's own end: a settings object that the application owns, a save still held back
// and a change not saved yet, then quit.
int saveAndQuit(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Owned by app, so it is destroyed with the application, after exec() returns.
    auto *settings =
        new GuardedSettings(QString::fromLocal8Bit(argv[2]), QSettings::IniFormat, &app);
    // Held to the end: neither value can reach the file through a flush, yet the parent test
    // expects both there.
    DiskWriter::instance()->setHeld(true);
    settings->setValue(QStringLiteral("saved"), QStringLiteral("before quit"));
    settings->sync();
    // Set after the last sync(), so only the program's end can save it.
    settings->setValue(QStringLiteral("changed"), QStringLiteral("at quit"));
    // Posted, so exec() starts the loop and then returns 0 at once.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

class tst_GuardedSettings : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsTheLastWholeFile_data();
    void fullDiskKeepsTheLastWholeFile();
    void savesAndReadsBackEveryType();
    void unwritablePathIsAFailure();
    void failureIsToldOncePerRun_data();
    void failureIsToldOncePerRun();
    void saveDoesNotWaitForTheDisk();
    void quitWritesWhatWaits();
};

void tst_GuardedSettings::fullDiskKeepsTheLastWholeFile_data()
{
    // Files under Qt's 16 KB write buffer are the ones its own save cuts.
    QTest::addColumn<int>("values");
    // -1 stands for half the old file's size, taken once that file exists; a 12000-byte file would
    // give a 6000-byte limit.
    QTest::addColumn<qint64>("room"); // -1: half of the old file
    // 250 values make a file between 8 KB and 16 KB, which the check after the first save holds
    // them to; 400 values make a larger one.
    QTest::newRow("small, 0 bytes") << 250 << qint64(0);
    QTest::newRow("small, 4 KB") << 250 << qint64(4096);
    QTest::newRow("small, half the file") << 250 << qint64(-1);
    QTest::newRow("large, 0 bytes") << 400 << qint64(0);
    QTest::newRow("large, 4 KB") << 400 << qint64(4096);
    QTest::newRow("large, half the file") << 400 << qint64(-1);
}

void tst_GuardedSettings::fullDiskKeepsTheLastWholeFile()
{
    QFETCH(int, values);
    QFETCH(qint64, room);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.ini"));
    {
        GuardedSettings settings(path, QSettings::IniFormat);
        fill(settings, QStringLiteral("old"), values);
        settings.sync();
    }
    QVERIFY2(written(), "the first save to reach the disk");
    const QByteArray old = bytesOf(path);
    // Every row needs a file over two 4 KB blocks, and 250-value rows one under 16 KB; the message
    // prints the size.
    QVERIFY2(old.size() > 4096 * 2 && (values > 300 || old.size() < 16 * 1024),
             qPrintable(QString::number(old.size())));

    {
        GuardedSettings settings(path, QSettings::IniFormat);
        // The longer tag makes the new file larger than the old, so 0 bytes, 4 KB and half the old
        // size are all too little room.
        fill(settings, QStringLiteral("new and longer"), values);
        {
            // The limit lives only for this block, so only the save inside it meets no room.
            FileSizeLimit limit(rlim_t(room < 0 ? old.size() / 2 : room));
            QVERIFY(limit.isValid());
            settings.sync();
            QVERIFY2(written(), "the save to end");
        }
        QCOMPARE(bytesOf(path), old);
        QVERIFY(settings.lastSaveFailed());
        // Hidden files are listed too, so no working copy of the failed save is left next to the
        // file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"program.ini"});
        // The values are still there and reach the file with the next save that has room.
        settings.setValue(QStringLiteral("one more"), 1);
        // The limit is gone now; this save carries the new values and "one more" together.
        settings.sync();
        QVERIFY2(written(), "the save with room to end");
        // QTRY turns the event loop until the outcome of the save is taken in.
        QTRY_VERIFY2(!settings.lastSaveFailed(), "the save with room to be taken in");
    }
    // Waits for anything the destroyed object left queued before a plain QSettings reads the file
    // back.
    QVERIFY2(written(), "the last save to reach the disk");
    QSettings read(path, QSettings::IniFormat);
    QCOMPARE(read.value(QStringLiteral("group0/key0")).toString(),
             QStringLiteral("new and longer value number 0 with some length"));
    QCOMPARE(read.value(QStringLiteral("one more")).toInt(), 1);
}

void tst_GuardedSettings::savesAndReadsBackEveryType()
{
    // A whole file is never taken for a cut one, whatever the types it holds.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.ini"));
    // Creates the file empty, so the object starts on an existing empty file.
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    GuardedSettings settings(path, QSettings::IniFormat);
    fill(settings, QStringLiteral("t"), 10);
    settings.setValue(QStringLiteral("double"), 0.1);
    settings.setValue(QStringLiteral("number"), 42);
    settings.sync();
    QVERIFY2(written(), "the save to reach the disk");
    // One pass of events before lastSaveFailed() is read, with no retry.
    QCoreApplication::processEvents();
    QVERIFY(!settings.lastSaveFailed());
    QSettings read(path, QSettings::IniFormat);
    QCOMPARE(read.value(QStringLiteral("rect")).toRect(), QRect(1, 2, 3, 4));
    QCOMPARE(read.value(QStringLiteral("number")).toInt(), 42);
}

void tst_GuardedSettings::unwritablePathIsAFailure()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("folder.ini"));
    // A folder at the settings path cannot be written as a file, whatever room the disk has.
    QVERIFY(QDir().mkpath(path));
    GuardedSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("k"), 1);
    settings.sync();
    QVERIFY2(written(), "the save to end");
    QTRY_VERIFY2(settings.lastSaveFailed(), "the failure to come back");
    // The failed save leaves the folder as it was.
    QVERIFY(QFileInfo(path).isDir());
}

void tst_GuardedSettings::failureIsToldOncePerRun_data()
{
    QTest::addColumn<bool>("limit"); // else a folder stands where the file goes
    QTest::newRow("no room on the disk") << true;
    QTest::newRow("a folder in the way") << false;
}

void tst_GuardedSettings::failureIsToldOncePerRun()
{
    QFETCH(bool, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.ini"));
    GuardedSettings settings(path, QSettings::IniFormat);
    QSignalSpy failed(&settings, &GuardedSettings::saveFailed);
    // Made on the first broken save and kept until mendDisk(), so one 1024-byte limit covers all
    // failing rounds.
    std::unique_ptr<FileSizeLimit> room;
    auto breakDisk = [&] {
        if (limit) {
            if (!room)
                room = std::make_unique<FileSizeLimit>(rlim_t(1024));
            return room->isValid();
        }
        // A file from an earlier good save is removed before the folder takes its path; on later
        // rounds the folder is already there.
        return (QFileInfo(path).isDir() || QFile::remove(path)) && QDir().mkpath(path);
    };
    auto mendDisk = [&] {
        room.reset();
        // With the limit, dropping it is enough; otherwise the folder goes so a file can be
        // written again.
        return limit || QDir(path).removeRecursively();
    };
    int round = 0;
    // Saves the next values; the disk write fails or not as the disk is when it is written.
    auto save = [&](bool broken) {
        {
            HeldWriter held;
            fill(settings, QStringLiteral("round %1").arg(++round), 250);
            settings.sync();
            if (broken && !breakDisk())
                return false;
        }
        return written();
    };

    QVERIFY2(save(false), "the first save");
    QTRY_VERIFY2(!settings.lastSaveFailed() && !bytesOf(path).isEmpty(), "the first file");
    const QByteArray whole = bytesOf(path);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(save(true), qPrintable(QStringLiteral("failed save %1").arg(i)));
    QTRY_VERIFY2(settings.lastSaveFailed(), "the failures to come back");
    QVERIFY(mendDisk());
    // Three failures in a row, one saveFailed.
    QCOMPARE(failed.count(), 1);
    // With the limit the first save's file stays whole; in the folder case that file was removed
    // and mendDisk() removed the folder, so nothing is left to read.
    QCOMPARE(bytesOf(path), limit ? whole : QByteArray());

    QVERIFY2(save(false), "the save with room");
    QTRY_VERIFY2(!settings.lastSaveFailed(), "the save with room to come back");
    // A save that succeeds emits nothing, but it ends the run of failures, so the next failure is
    // reported again.
    QCOMPARE(failed.count(), 1);
    QVERIFY2(save(true), "the next failed save");
    QTRY_COMPARE(failed.count(), 2);
    QVERIFY(mendDisk());
}

void tst_GuardedSettings::saveDoesNotWaitForTheDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.ini"));
    GuardedSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("key"), QStringLiteral("old"));
    settings.sync();
    QVERIFY2(written(), "the first save to reach the disk");
    const QByteArray old = bytesOf(path);
    {
        // A disk that does not answer: every save below returns, and the loop goes on.
        HeldWriter held;
        for (int i = 0; i < 5; ++i) {
            settings.setValue(QStringLiteral("key"), QStringLiteral("new %1").arg(i));
            settings.sync();
            bool turned = false;
            // A zero-time timer fires only when control is back in the event loop, so turned shows
            // that sync() returned and the loop ran.
            QTimer::singleShot(0, this, [&turned] { turned = true; });
            QTRY_VERIFY2(turned, "the event loop to turn while the disk does not answer");
        }
        // Another object of the same file reads what the first one set.
        GuardedSettings other(path, QSettings::IniFormat);
        QCOMPARE(other.value(QStringLiteral("key")).toString(), QStringLiteral("new 4"));
        QCOMPARE(bytesOf(path), old);
        // flush(0) does not wait and is false, since the held write still waits.
        QVERIFY(!DiskWriter::instance()->flush(0));
    }
    QVERIFY2(written(), "the held save to reach the disk");
    QSettings read(path, QSettings::IniFormat);
    QCOMPARE(read.value(QStringLiteral("key")).toString(), QStringLiteral("new 4"));
}

void tst_GuardedSettings::quitWritesWhatWaits()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.ini"));
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs this same program with the quit argument, which main turns into saveAndQuit; its output
    // goes to this process's channels.
    program.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kQuitArgument), path});
    QVERIFY2(program.waitForFinished(60000), "the program to quit");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QSettings read(path, QSettings::IniFormat);
    QCOMPARE(read.value(QStringLiteral("saved")).toString(), QStringLiteral("before quit"));
    QCOMPARE(read.value(QStringLiteral("changed")).toString(), QStringLiteral("at quit"));
}

int main(int argc, char **argv)
{
    // Checked before any application object exists, since saveAndQuit makes its own
    // QCoreApplication and only one may live.
    if (argc == 3 && qstrcmp(argv[1], kQuitArgument) == 0)
        return saveAndQuit(argc, argv);
    QCoreApplication app(argc, argv);
    tst_GuardedSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_guardedsettings.moc"
