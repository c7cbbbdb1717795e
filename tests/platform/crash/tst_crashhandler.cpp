/*
 * Tests the crash handler by starting this same executable again as a child. The child installs
 * the handler into a report folder, fills the app, files and properties sections, and then crashes
 * in the way its how argument names. The parent reads the folder with reportFiles, parses the
 * report with parseReport, and checks its fields, its permissions and the child's exit status. The
 * remaining slots need no child: they cover properties replaced while a report is written, the
 * text format round trip, truncated reports, report file ordering and refused install folders.
 */
#include "platform/crash/crashhandler.h"
#include "platform/crash/crashreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

// Never set: keeps the compiler from seeing an endless recursion.
static volatile bool g_stopRecursion = false;

// Uses up the stack of the calling thread until it overflows.
static int recurse(int depth)
{
    // Each level holds at least a kilobyte of stack, so the overflow comes quickly. Reading
    // frame[0] after the recursive call keeps the array alive and stops the call from being turned
    // into a loop.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (g_stopRecursion)
        return 0;
    return recurse(depth + 1) + frame[0];
}

// Overflows the stack of a thread started as named; returns only when the crash did not happen.
static void overflowOnWorker(const char *how)
{
    // Each branch runs the recursion on a different kind of thread and waits for it. Only the
    // std::thread body is wrapped in prepared, so the QThread and pool rows expect a report
    // without any wrapping.
    if (std::strcmp(how, "overflow-qthread") == 0) {
        QThread *thread = QThread::create([] { recurse(0); });
        thread->start();
        thread->wait();
    } else if (std::strcmp(how, "overflow-pool") == 0) {
        QThreadPool pool;
        pool.start([] { recurse(0); });
        pool.waitForDone();
    } else if (std::strcmp(how, "overflow-thread") == 0) {
        std::thread(plat::crash::prepared([] { recurse(0); })).join();
    }
}

// The child side: install into the folder, describe the program, crash as asked.
static int runCrashChild(const char *dir, const char *how)
{
    // A failed install exits with 3, a normal exit that fails the parent's CrashExit check.
    if (plat::crash::install(QString::fromLocal8Bit(dir)) != plat::kOk)
        return 3;
    plat::crash::setSection(
        plat::crash::AppSection,
        plat::crash::formatApp({{QStringLiteral("application"), QStringLiteral("Video Editor")}}));
    plat::crash::setSection(plat::crash::FilesSection,
                            plat::crash::formatFiles({{QStringLiteral("Log file"),
                                                       QStringLiteral("/tmp/log one.txt")}}));
    // Replaced once: only the newest text may reach the report.
    plat::crash::setSection(
        plat::crash::PropertiesSection,
        plat::crash::formatProperties({{QStringLiteral("encoder"), QStringLiteral("old")}}));
    // The new value carries a tab and a newline that must come back unchanged. The second pair
    // makes the expected property count two.
    plat::crash::setSection(plat::crash::PropertiesSection,
                            plat::crash::formatProperties(
                                {{QStringLiteral("encoder"), QStringLiteral("writing\ttail\nx")},
                                 {QStringLiteral("m_id"), QStringLiteral("abc")}}));
    if (std::strcmp(how, "null") == 0) {
        volatile int *p = nullptr;
        *p = 1;
    } else if (std::strcmp(how, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(how, "second") == 0) {
        // Marking the handler as already running makes this crash count as a second one. The
        // parent then expects a normal exit with code 128 plus SIGSEGV and no report.
        plat::crash::markHandlerRunningForTest();
        plat::crash::crashForTest(SIGSEGV);
    } else if (std::strcmp(how, "wait") == 0) {
        // This thread is "writing a report" when a worker crashes: the worker must wait for it
        // instead of ending the process, so the exit code is this thread's.
        plat::crash::markHandlerRunningForTest();
        std::thread([] {
            volatile int *p = nullptr;
            *p = 1;
        }).detach();
        // Polls every 10 ms for up to 6000 rounds, about 60 seconds, which matches the parent's
        // wait. Exit 42 means exactly one crashed thread is waiting and 4 means any other count;
        // _exit skips destructors and atexit handlers.
        for (int i = 0; i < 6000 && plat::crash::waitingCrashesForTest() == 0; ++i)
            QThread::msleep(10);
        ::_exit(plat::crash::waitingCrashesForTest() == 1 ? 42 : 4);
    } else if (std::strncmp(how, "overflow-", 9) == 0) {
        overflowOnWorker(how);
        return 5;
    }
    plat::crash::crashForTest(std::atoi(how));
}

class tst_CrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void crashLeavesCompleteReport_data();
    void crashLeavesCompleteReport();
    void secondCrashEndsAtOnce();
    void crashOfAnotherThreadWaitsForReport();
    void propertiesStayWholeWhileUpdated();
    void reportTextRoundTrip_data();
    void reportTextRoundTrip();
    void truncatedReportIsIncomplete();
    void reportFilesAreListedOldestFirst();
    void installRefusesBadFolder();

private:
    // Starts this executable as a crash child for dir and how, stores its exit code, and returns
    // whether it exited or crashed.
    QProcess::ExitStatus runChild(const QString &dir, const QString &how, int *exitCode);
};

QProcess::ExitStatus tst_CrashHandler::runChild(const QString &dir, const QString &how,
                                                int *exitCode)
{
    QProcess child;
    // main sees --crash-child followed by exactly two more arguments and runs runCrashChild
    // instead of the tests.
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--crash-child"), dir, how});
    child.start();
    // QVERIFY returns from the function it sits in, so it is wrapped in a void lambda. A timeout
    // is still recorded as a failure, yet runChild goes on to hand back the code and status.
    [&] { QVERIFY(child.waitForFinished(60000)); }();
    *exitCode = child.exitCode();
    return child.exitStatus();
}

void tst_CrashHandler::crashLeavesCompleteReport_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("name");
    QTest::newRow("null write") << "null" << int(SIGSEGV) << "SIGSEGV";
    QTest::newRow("abort") << "abort" << int(SIGABRT) << "SIGABRT";
    // These rows pass the signal number as text, which the child turns back into a number with
    // atoi for crashForTest.
    QTest::newRow("bus") << QString::number(SIGBUS) << int(SIGBUS) << "SIGBUS";
    QTest::newRow("fpe") << QString::number(SIGFPE) << int(SIGFPE) << "SIGFPE";
    QTest::newRow("ill") << QString::number(SIGILL) << int(SIGILL) << "SIGILL";
    // A worker's own stack is used up: the handler runs on that thread's alternate stack.
    QTest::newRow("stack overflow on a QThread") << "overflow-qthread" << int(SIGSEGV) << "SIGSEGV";
    QTest::newRow("stack overflow on a pool thread")
        << "overflow-pool" << int(SIGSEGV) << "SIGSEGV";
    QTest::newRow("stack overflow on a std::thread")
        << "overflow-thread" << int(SIGSEGV) << "SIGSEGV";
}

void tst_CrashHandler::crashLeavesCompleteReport()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QFETCH(QString, name);
    QTemporaryDir tmp;
    // The reports subfolder does not exist yet, so install has to create it for the single report
    // to appear.
    const QString dir = tmp.filePath(QStringLiteral("reports"));

    int exitCode = 0;
    QCOMPARE(runChild(dir, how, &exitCode), QProcess::CrashExit);

    const QStringList reports = plat::crash::reportFiles(dir);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(QFileInfo(reports.first()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions());
    QFile file(reports.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const plat::crash::Report report = plat::crash::parseReport(file.readAll());
    QVERIFY(report.complete);
    QCOMPARE(report.signal, signal);
    QCOMPARE(report.signalName, name);
    QVERIFY(report.pid > 0);
    QVERIFY(report.time > 0);
    QCOMPARE(report.app.size(), 1);
    QCOMPARE(report.app.first().second, QStringLiteral("Video Editor"));
    QCOMPARE(report.files.size(), 1);
    QCOMPARE(report.files.first().description, QStringLiteral("Log file"));
    QCOMPARE(report.files.first().path, QStringLiteral("/tmp/log one.txt"));
    // Exactly two properties, both from the second setSection call, show that the replaced text
    // holding encoder old left no trace.
    QCOMPARE(report.properties.size(), 2);
    QCOMPARE(report.properties.at(0).second, QStringLiteral("writing\ttail\nx"));
    QCOMPARE(report.properties.at(1).first, QStringLiteral("m_id"));
    QVERIFY(!report.backtrace.isEmpty());
}

void tst_CrashHandler::secondCrashEndsAtOnce()
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("reports"));
    int exitCode = 0;
    // The child ends itself with exit code 128 plus SIGSEGV (139 where SIGSEGV is 11) instead of
    // dying by the signal, and it writes no report.
    QCOMPARE(runChild(dir, QStringLiteral("second"), &exitCode), QProcess::NormalExit);
    QCOMPARE(exitCode, 128 + SIGSEGV);
    QVERIFY(plat::crash::reportFiles(dir).isEmpty());
}

void tst_CrashHandler::crashOfAnotherThreadWaitsForReport()
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("reports"));
    int exitCode = 0;
    // Exit code 42 comes only from the child's own thread after it saw exactly one crash waiting,
    // so the crashing worker did not end the process first.
    QCOMPARE(runChild(dir, QStringLiteral("wait"), &exitCode), QProcess::NormalExit);
    QCOMPARE(exitCode, 42);
}

// A writer thread keeps replacing the properties section while this thread writes 1500 reports,
// and each report must hold one whole text. Text k has k % 48 + 1 pairs whose values are 600
// copies of the letter 'a' + k % 26 followed by k. For example, text 50 has three pairs, each
// being 'y' repeated 600 times and then 50.
void tst_CrashHandler::propertiesStayWholeWhileUpdated()
{
    // Texts of different lengths, each naming its number in every value.
    constexpr int kTexts = 64;
    QVector<QByteArray> texts;
    for (int k = 0; k < kTexts; ++k) {
        QVector<QPair<QString, QString>> pairs;
        for (int i = 0; i <= k % 48; ++i) {
            pairs.append({QStringLiteral("p%1").arg(i),
                          QString(600, QChar('a' + k % 26)) + QString::number(k)});
        }
        texts.append(plat::crash::formatProperties(pairs));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> updates{0};
    std::thread writer([&] {
        for (int k = 0; !stop.load(); ++k) {
            plat::crash::setSection(plat::crash::PropertiesSection, texts.at(k % kTexts));
            updates.fetch_add(1);
        }
    });
    while (updates.load() == 0)
        std::this_thread::yield();
    QTemporaryDir tmp;
    QString failure;
    for (int i = 0; i < 1500 && failure.isEmpty(); ++i) {
        const QString path = tmp.filePath(QString::number(i));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            failure = QStringLiteral("cannot write %1").arg(path);
            break;
        }
        plat::crash::writeReportForTest(out.handle());
        out.close();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const plat::crash::Report report = plat::crash::parseReport(in.readAll());
        if (!report.complete || report.properties.isEmpty()) {
            failure = QStringLiteral("report %1 incomplete or without properties").arg(i);
            break;
        }
        const QString value = report.properties.first().second;
        // Dropping the 600 letters leaves the number k of the text this value came from.
        const int k = value.mid(600).toInt();
        if (report.properties.size() != k % 48 + 1)
            failure = QStringLiteral("report %1: %2 properties of text %3")
                          .arg(i)
                          .arg(report.properties.size())
                          .arg(k);
        // A value that differs from the first means the report took parts of two texts.
        for (const auto &pair : report.properties) {
            if (pair.second != value)
                failure = QStringLiteral("report %1 mixes two texts").arg(i);
        }
    }
    // The writer is stopped and joined before QVERIFY2, which returns on failure. A std::thread
    // that is still joinable when destroyed calls std::terminate, and the lambda refers to stop
    // and texts on this stack.
    stop = true;
    writer.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_CrashHandler::reportTextRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "encoder"
                           << "write video";
    QTest::newRow("empty") << "audiorender"
                           << "";
    // Line breaks, a carriage return, a tab and literal backslash sequences must all come back
    // exactly as written, including text that already looks like an escape.
    QTest::newRow("breaks") << "a\nb"
                            << "c\r\nd\te";
    QTest::newRow("backslashes") << "x\\n"
                                 << "\\\\t";
    QTest::newRow("unicode") << QString::fromUtf8("名前") << QString::fromUtf8("värde");
}

void tst_CrashHandler::reportTextRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    // A hand-built report: the header lines, then both formatted sections using the same name and
    // value, then a one-line backtrace and the end of report line that makes it complete.
    const QByteArray text =
        "report: 1\nsignal: 11 SIGSEGV\n" + plat::crash::formatProperties({{name, value}}) +
        plat::crash::formatFiles({{name, value}}) + "backtrace:\nframe\nend of report\n";
    const plat::crash::Report report = plat::crash::parseReport(text);
    QVERIFY(report.complete);
    QCOMPARE(report.properties.size(), 1);
    QCOMPARE(report.properties.first().first, name);
    QCOMPARE(report.properties.first().second, value);
    QCOMPARE(report.files.size(), 1);
    QCOMPARE(report.files.first().path, value);
    QCOMPARE(report.backtrace, QStringList{QStringLiteral("frame")});
}

void tst_CrashHandler::truncatedReportIsIncomplete()
{
    // The text stops inside the backtrace with no end of report line, so complete is false while
    // the signal parsed before the cut is kept.
    const plat::crash::Report report =
        plat::crash::parseReport("report: 1\nsignal: 6 SIGABRT\nbacktrace:\nfra");
    QVERIFY(!report.complete);
    QCOMPARE(report.signal, 6);
}

void tst_CrashHandler::reportFilesAreListedOldestFirst()
{
    QTemporaryDir tmp;
    // Only crash-<number>-<number>.txt names count, and they are sorted by both numbers as
    // numbers: 900 comes before 1000 although it sorts after it as text, and 1000-1 comes before
    // 1000-2. notes.txt, crash-1-x.txt, the .bak file and the crash-2-2.txt symbolic link made
    // below are left out.
    const QStringList names = {
        QStringLiteral("crash-900-5.txt"),  QStringLiteral("crash-1000-2.txt"),
        QStringLiteral("crash-1000-1.txt"), QStringLiteral("notes.txt"),
        QStringLiteral("crash-1-x.txt"),    QStringLiteral("crash-5-5.txt.bak")};
    for (const QString &name : names) {
        QFile f(tmp.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(tmp.filePath(QStringLiteral("notes.txt")),
                        tmp.filePath(QStringLiteral("crash-2-2.txt"))));
    QStringList got;
    for (const QString &path : plat::crash::reportFiles(tmp.path()))
        got.append(QFileInfo(path).fileName());
    QCOMPARE(got,
             (QStringList{QStringLiteral("crash-900-5.txt"), QStringLiteral("crash-1000-1.txt"),
                          QStringLiteral("crash-1000-2.txt")}));
}

void tst_CrashHandler::installRefusesBadFolder()
{
    QCOMPARE(plat::crash::install(QString()), plat::kInvalidArg);
    QTemporaryDir tmp;
    QFile blocker(tmp.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // No folder can be made under a plain file, so install fails and the handler stays
    // uninstalled.
    QVERIFY(plat::failed(plat::crash::install(tmp.filePath(QStringLiteral("file/sub")))));
    QVERIFY(!plat::crash::isInstalled());
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--crash-child") == 0)
        return runCrashChild(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    tst_CrashHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashhandler.moc"
