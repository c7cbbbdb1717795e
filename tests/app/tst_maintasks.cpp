/*
 * Exercises the start-up helpers of MainTasks, CommandLineParser and LowMemoryReserve inside the
 * test process, reading back the files they write and the messages a MessageCapture collects. The
 * system-report tests age a dxdiag.txt through its modification time and then call runDxDiag;
 * whether the old bytes survive shows if a new report was written. The failing cases cap the file
 * size or plant a FIFO that blocks, expect status 1 in the log, and check that no other file is
 * left behind. The low-memory test swaps the global new-handler and must restore the earlier one
 * before it returns.
 */
#include "commandlineparser.h"
#include "filesizelimit.h"
#include "lowmemoryreserve.h"
#include "maintasks.h"
#include "messagecapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Counts calls to previousHandler; the low-memory test expects zero, because releasing the reserve
// puts this handler back without calling it.
int g_previousHandlerCalls = 0;
void previousHandler()
{
    ++g_previousHandlerCalls;
}

} // namespace

class tst_MainTasks : public QObject
{
    Q_OBJECT

private slots:
    void dxDiagAge_data();
    void dxDiagAge();
    void dxDiagWritesReport();
    void dxDiagOnFullDiskKeepsOldReport_data();
    void dxDiagOnFullDiskKeepsOldReport();
    void dxDiagThatHangsIsDropped();
    void previewCacheCheckOncePerDay_data();
    void previewCacheCheckOncePerDay();
    void runFromInstaller_data();
    void runFromInstaller();
    void lowMemoryReleasesReserveOnce();
};

void tst_MainTasks::dxDiagAge_data()
{
    QTest::addColumn<int>("daysOld"); // -1: no file
    QTest::addColumn<bool>("due");
    QTest::newRow("missing") << -1 << true;
    QTest::newRow("fresh") << 0 << false;
    // 29 and 30 days straddle the point where a report falls due.
    QTest::newRow("29 days") << 29 << false;
    QTest::newRow("30 days") << 30 << true;
    QTest::newRow("a year") << 365 << true;
}

void tst_MainTasks::dxDiagAge()
{
    QFETCH(int, daysOld);
    QFETCH(bool, due);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("dxdiag.txt"));
    const QDateTime now = QDateTime::currentDateTime();
    if (daysOld >= 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.flush();
        // The extra minute puts the file just past the whole-day mark, clear of the exact
        // boundary.
        QVERIFY(
            f.setFileTime(now.addDays(-daysOld).addSecs(-60), QFileDevice::FileModificationTime));
    }
    QCOMPARE(MainTasks::isDxDiagDue(path, now), due);

    // Runs whether or not a report is due, so the file's content shows what happened: a missing
    // file gets a new report, a fresh one keeps "old".
    MainTasks::runDxDiag(plat::sysinfo::ReportSources(), path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    QCOMPARE(content == "old", !due);
}

void tst_MainTasks::dxDiagWritesReport()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("dxdiag.txt"));
    plat::sysinfo::ReportSources sources;
    // This display value must come back in the report as the line "X display: :99".
    sources.display = QStringLiteral(":99");
    MessageCapture capture;
    MainTasks::runDxDiag(sources, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    QVERIFY(report.contains(QStringLiteral("System Information")));
    QVERIFY(report.contains(QStringLiteral("X display: :99")));
    QVERIFY(
        !capture.infos.filter(QStringLiteral("Dxdiag tool completed with status :0")).isEmpty());
}

void tst_MainTasks::dxDiagOnFullDiskKeepsOldReport_data()
{
    QTest::addColumn<int>("room"); // -1: half of the new report
    QTest::newRow("0 bytes free") << 0;
    QTest::newRow("half the new report free") << -1;
}

// A report due again on a full disk fails and logs so; the previous report stays whole.
void tst_MainTasks::dxDiagOnFullDiskKeepsOldReport()
{
    QFETCH(int, room);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("dxdiag.txt"));
    // Large enough that any partial overwrite would change its bytes.
    const QByteArray old(3000, 'o');
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(old);
    f.flush();
    // At 40 days old the report is due again, so runDxDiag tries to replace it.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-40),
                          QFileDevice::FileModificationTime));
    f.close();
    MessageCapture capture;
    // Measures a full report in a separate file and halves it, so the limit lets the write start
    // but not finish; for example, an 8000-byte probe gives a 4000-byte limit.
    if (room < 0) {
        const QString probe = tmp.filePath(QStringLiteral("probe.txt"));
        MainTasks::runDxDiag(plat::sysinfo::ReportSources(), probe);
        room = int(QFileInfo(probe).size() / 2);
        QVERIFY(room > 0);
        QVERIFY(QFile::remove(probe));
    }
    {
        // The block scope lifts the limit before the old report is read back.
        FileSizeLimit limit{rlim_t(room)};
        QVERIFY(limit.isValid());
        MainTasks::runDxDiag(plat::sysinfo::ReportSources(), path);
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    QVERIFY(
        !capture.infos.filter(QStringLiteral("Dxdiag tool completed with status :1")).isEmpty());
    // Hidden files are listed too, so a leftover temporary file would fail this comparison.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dxdiag.txt"});
}

void tst_MainTasks::previewCacheCheckOncePerDay_data()
{
    QTest::addColumn<int>("daysSinceChange");
    QTest::addColumn<bool>("due");
    QTest::newRow("changed today") << 0 << false;
    QTest::newRow("changed yesterday") << 1 << true;
    QTest::newRow("changed last month") << 31 << true;
}

void tst_MainTasks::previewCacheCheckOncePerDay()
{
    QFETCH(int, daysSinceChange);
    QFETCH(bool, due);
    QTemporaryDir config;
    const QDate today = QDate::currentDate();
    // Noon keeps the time away from the day's edges in any time zone offset.
    const qint64 when = QDateTime(today.addDays(-daysSinceChange), QTime(12, 0)).toSecsSinceEpoch();
    const struct utimbuf times = {time_t(when), time_t(when)};
    QCOMPARE(::utime(QFile::encodeName(config.path()).constData(), &times), 0);
    QCOMPARE(MainTasks::isPreviewCacheCheckDue(config.path(), today), due);

    MessageCapture capture;
    // The log lines appear only when the flag passed to checkPreviewCache is true, so they follow
    // the due result.
    MainTasks::checkPreviewCache({}, MainTasks::isPreviewCacheCheckDue(config.path()));
    QCOMPARE(capture.infos.contains(QStringLiteral("run preview cache storage check...")), due);
    QCOMPARE(capture.infos.contains(QStringLiteral("preview cache storage check done")), due);
}

// A report whose source never answers (a read that blocks) is given up after the bound; the
// earlier report stays and nothing half-written is left.
void tst_MainTasks::dxDiagThatHangsIsDropped()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("dxdiag.txt"));
    // Builds a fake proc tree, which the report reads through sources.procRoot.
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("proc/sys/kernel")));
    const QByteArray fifo =
        QFile::encodeName(tmp.filePath(QStringLiteral("proc/sys/kernel/ostype")));
    // A FIFO with no writer blocks any reader, standing in for a source that never answers.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.flush();
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-40),
                            QFileDevice::FileModificationTime));
    old.close();

    plat::sysinfo::ReportSources sources;
    sources.procRoot = tmp.filePath(QStringLiteral("proc"));
    MessageCapture capture;
    // The third argument bounds the wait; the run must give up and log status 1 rather than hang.
    MainTasks::runDxDiag(sources, path, 200);
    QVERIFY2(
        !capture.infos.filter(QStringLiteral("Dxdiag tool completed with status :1")).isEmpty(),
        qPrintable(capture.infos.join('\n')));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    old.close();
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"dxdiag.txt"});
    // Let the blocked reader finish before the folder goes.
    const int writer = ::open(fifo.constData(), O_WRONLY);
    QVERIFY(writer >= 0);
    ::close(writer);
}

void tst_MainTasks::runFromInstaller_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fromInstaller");
    QTest::newRow("none") << QStringList{"vve"} << false;
    QTest::newRow("--inst") << QStringList{"vve", "--inst"} << true;
    QTest::newRow("-inst") << QStringList{"vve", "-inst"} << true;
    QTest::newRow("-inst after others") << QStringList{"vve", "a.vpr", "-x", "-inst"} << true;
    QTest::newRow("--inst first of several") << QStringList{"vve", "--inst", "b"} << true;
    // Matching is case-sensitive and whole-argument only, so these rows and the next two give
    // false.
    QTest::newRow("capitals") << QStringList{"vve", "-INST", "--Inst"} << false;
    QTest::newRow("with a value") << QStringList{"vve", "--inst=1"} << false;
    QTest::newRow("inside a word") << QStringList{"vve", "x--inst", "-inst2"} << false;
}

void tst_MainTasks::runFromInstaller()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, fromInstaller);
    MessageCapture capture;
    QCOMPARE(CommandLineParser::parseRunFromInstaller(arguments), fromInstaller);
    // Exactly one info line is expected per parse, whatever the result.
    QCOMPARE(capture.infos,
             QStringList{QStringLiteral("Run from installer: ") +
                         (fromInstaller ? QStringLiteral("true") : QStringLiteral("false"))});
}

// One call frees all ten blocks, the last first, puts the earlier handler back and posts the
// save to the event loop once; nothing is freed twice.
void tst_MainTasks::lowMemoryReleasesReserveOnce()
{
    int released = 0;
    LowMemoryReserve::allocate();
    QCOMPARE(LowMemoryReserve::heldBlocks(), LowMemoryReserve::kBlockCount);
    LowMemoryReserve::setReleasedAction([&released] { ++released; });
    // Keeps the handler that was installed before the test and installs previousHandler, so the
    // test can check that it is restored after release.
    const std::new_handler before = std::set_new_handler(previousHandler);
    LowMemoryReserve::installHandler();
    QVERIFY(std::get_new_handler() == &custom_memory_alloc_handler);

    QStringList expected;
    // One warning per block, from level 9 down to 0, because the last block is freed first.
    for (int level = 9; level >= 0; --level)
        expected << QStringLiteral("Low memory condition, level %1").arg(level);
    {
        MessageCapture capture;
        custom_memory_alloc_handler();
        QCOMPARE(capture.warnings, expected);
        // A thread that failed at the same moment finds nothing left to free.
        custom_memory_alloc_handler();
        QCOMPARE(capture.warnings, expected);
    }
    QCOMPARE(LowMemoryReserve::heldBlocks(), 0);
    QVERIFY(std::get_new_handler() == &previousHandler);
    // The released action is posted to the event loop, so it runs only at processEvents.
    QCOMPARE(released, 0); // posted, not run on the failing thread
    QCoreApplication::processEvents();
    QCOMPARE(released, 1);
    QCOMPARE(g_previousHandlerCalls, 0);
    // Restores the global handler and clears the action so later code sees the state from before
    // the test.
    std::set_new_handler(before);
    LowMemoryReserve::setReleasedAction(nullptr);
}

QTEST_GUILESS_MAIN(tst_MainTasks)
#include "tst_maintasks.moc"
