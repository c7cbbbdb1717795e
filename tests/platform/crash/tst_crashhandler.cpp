#include "platform/crash/crashhandler.h"
#include "platform/crash/crashreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <cstring>

// The child side: install into the folder, describe the program, crash as asked.
static int runCrashChild(const char *dir, const char *how)
{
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
        plat::crash::markHandlerRunningForTest();
        plat::crash::crashForTest(SIGSEGV);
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
    void reportTextRoundTrip_data();
    void reportTextRoundTrip();
    void truncatedReportIsIncomplete();
    void reportFilesAreListedOldestFirst();
    void installRefusesBadFolder();

private:
    QProcess::ExitStatus runChild(const QString &dir, const QString &how, int *exitCode);
};

QProcess::ExitStatus tst_CrashHandler::runChild(const QString &dir, const QString &how,
                                                int *exitCode)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--crash-child"), dir, how});
    child.start();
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
    QTest::newRow("bus") << QString::number(SIGBUS) << int(SIGBUS) << "SIGBUS";
    QTest::newRow("fpe") << QString::number(SIGFPE) << int(SIGFPE) << "SIGFPE";
    QTest::newRow("ill") << QString::number(SIGILL) << int(SIGILL) << "SIGILL";
}

void tst_CrashHandler::crashLeavesCompleteReport()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QFETCH(QString, name);
    QTemporaryDir tmp;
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
    QCOMPARE(runChild(dir, QStringLiteral("second"), &exitCode), QProcess::NormalExit);
    QCOMPARE(exitCode, 128 + SIGSEGV);
    QVERIFY(plat::crash::reportFiles(dir).isEmpty());
}

void tst_CrashHandler::reportTextRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "encoder"
                           << "write video";
    QTest::newRow("empty") << "audiorender"
                           << "";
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
    const plat::crash::Report report =
        plat::crash::parseReport("report: 1\nsignal: 6 SIGABRT\nbacktrace:\nfra");
    QVERIFY(!report.complete);
    QCOMPARE(report.signal, 6);
}

void tst_CrashHandler::reportFilesAreListedOldestFirst()
{
    QTemporaryDir tmp;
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
