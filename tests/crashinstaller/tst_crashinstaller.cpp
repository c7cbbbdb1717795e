/*
 * Runs as both the test suite and its own crashing child. main runs runCrashChild when given
 * --crash-child, and runs the QTest suite otherwise. makeReport starts that child with
 * XDG_DATA_HOME aimed at a fresh folder, waits for it to die by a signal, and returns the
 * crashreports folder below the organization and application names set in main. Each test reads
 * that folder with CrashInstaller::collectReports, parses the report.txt it lists with
 * plat::crash::parseReport, and checks the copied files, the properties, decline handling, URL
 * rules and an upload to a loopback HTTPS server. initTestCase must run first, because it writes
 * the shared files every child is pointed at.
 */
#include "crashinstaller/crashinstaller.h"
#include "httpsserver.h"
#include "crashinstaller/crashreportsender.h"
#include "platform/crash/crashreport.h"
#include "vordesktopapp/cpuinfo/vorcpuinfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>

namespace {

// Opening with WriteOnly truncates any earlier content. A failed open is ignored, so a missing
// file only shows up later as a failed check.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

// The start of a run's first log file, as the logger writes its session banner.
const QByteArray kRunStart = "\r\n\r\n" + QByteArray(60, '-') + "\r\nApplication started\r\n";

// Child: a run that sets up the installer as the program does and then crashes. logs are the
// files of the log folder as the logger lists them.
int runCrashChild(const QString &dir, bool withProject, const QStringList &logs)
{
    CrashInstaller installer(QStringLiteral("2.4.5"));
    // Exit code 3 is a normal exit, so makeReport sees no CrashExit and returns an empty folder,
    // which fails the calling test.
    if (!installer.isInstalled())
        return 3;
    installer.setConfigFile(dir + QStringLiteral("/vorvideoeditor.ini"));
    installer.setDxDiagFile(dir + QStringLiteral("/dxdiag.txt"));
    // The hash is passed by address and stays alive up to the crash, since the crash happens in
    // this same frame. Its one entry is the first property the report is expected to carry.
    QHash<QString, QString> properties;
    properties.insert(QStringLiteral("encoder"), QStringLiteral("write audio"));
    installer.setPropertiesSource(&properties);
    // As the logger lists its folder's text files: the system report lives there too.
    installer.setLogFiles(QStringList{dir + QStringLiteral("/dxdiag.txt")} + logs);
    // Without a project, the report is expected to lack document.json and its Current project File
    // entry.
    if (withProject)
        installer.setProjectFile(dir + QStringLiteral("/document.json"));
    // volatile keeps the store through the null pointer from being dropped. The child therefore
    // dies by SIGSEGV, which the tests expect both as QProcess::CrashExit and as the start of the
    // report summary.
    volatile int *p = nullptr;
    *p = 42;
    return 0;
}

} // namespace

// Slots run in declaration order and share the temporary home, the files folder and the child
// counter. Each slot starts its own child with its own data folder, so no slot sees another slot's
// report.
class tst_CrashInstaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void crashReportCarriesFilesAndProperties_data();
    void crashReportCarriesFilesAndProperties();
    void declinedReportIsKeptAndNotAskedAgain();
    void reportIsSentOnlyOverHttps_data();
    void reportIsSentOnlyOverHttps();
    void sentReportGoesToLoopbackHttpsServer();
    void reportCarriesTheLastTwoRunsLogs_data();
    void reportCarriesTheLastTwoRunsLogs();

private:
    QString makeReport(bool withProject, const QStringList &logs = {});

    // Every files, data and log folder lives below this one, and all of them are removed when the
    // test object is destroyed.
    QTemporaryDir m_home;
    // Folder holding the configuration file, system report, default log and project that every
    // child is given.
    QString m_files;
    // Counts the children started. makeReport increments it before use, so the first child writes
    // under data1 and the second under data2.
    int m_run = 0;
};

// The default log starts with kRunStart, so it counts as the first file of a run, which the report
// is expected to attach.
void tst_CrashInstaller::initTestCase()
{
    QVERIFY(m_home.isValid());
    m_files = m_home.filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(m_files));
    writeFile(m_files + QStringLiteral("/vorvideoeditor.ini"), "[General]\n");
    writeFile(m_files + QStringLiteral("/dxdiag.txt"), "report");
    writeFile(m_files + QStringLiteral("/log_2026-03-01_10_00_00.txt"), kRunStart + "log line\r\n");
    writeFile(m_files + QStringLiteral("/document.json"), "{}");
}

// Runs a crashing child with its own data folder; returns that folder's report folder.
QString tst_CrashInstaller::makeReport(bool withProject, const QStringList &logs)
{
    // Incrementing first numbers the data folders from one and gives each child an empty report
    // folder.
    const QString dataHome = m_home.filePath(QStringLiteral("data%1").arg(++m_run));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Where QStandardPaths honours XDG_DATA_HOME, the child's data location, and with it its
    // report folder, lands inside dataHome.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    child.setProcessEnvironment(env);
    // The child is this same executable; main recognises --crash-child before running any test.
    child.setProgram(QCoreApplication::applicationFilePath());
    const QStringList arguments = {QStringLiteral("--crash-child"), m_files,
                                   withProject ? QStringLiteral("1") : QStringLiteral("0")};
    // Arguments after the project flag are log paths. With none given, the single default log from
    // initTestCase is passed.
    child.setArguments(arguments +
                       (logs.isEmpty()
                            ? QStringList{m_files + QStringLiteral("/log_2026-03-01_10_00_00.txt")}
                            : logs));
    child.start();
    // Waits up to 60 seconds. A timeout or a normal exit, such as the child's code 3, yields an
    // empty string.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::CrashExit)
        return QString();
    // The path is built from the same organization and application names that main sets in both
    // processes, so it points where the child's installer writes.
    return dataHome + QStringLiteral("/") + QCoreApplication::organizationName() +
           QStringLiteral("/") + QCoreApplication::applicationName() +
           QStringLiteral("/crashreports");
}

// copied lists the files expected after report.txt, in name order. That order differs from the
// order of descriptions in the parsed report.
void tst_CrashInstaller::crashReportCarriesFilesAndProperties_data()
{
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<QStringList>("copied");
    QTest::newRow("with project") << true
                                  << QStringList{"document.json", "dxdiag.txt",
                                                 "log_2026-03-01_10_00_00.txt",
                                                 "vorvideoeditor.ini"};
    QTest::newRow("before the first switch")
        << false << QStringList{"dxdiag.txt", "log_2026-03-01_10_00_00.txt", "vorvideoeditor.ini"};
}

void tst_CrashInstaller::crashReportCarriesFilesAndProperties()
{
    QFETCH(bool, withProject);
    QFETCH(QStringList, copied);
    const QString folder = makeReport(withProject);
    QVERIFY(!folder.isEmpty());

    const QVector<CrashInstaller::PendingReport> reports = CrashInstaller::collectReports(folder);
    QCOMPARE(reports.size(), 1);
    const CrashInstaller::PendingReport &pending = reports.first();
    // The summary must open with the signal name and number and close with the version handed to
    // the CrashInstaller constructor in the child.
    QVERIFY(pending.summary.startsWith(QStringLiteral("SIGSEGV (11)")));
    QVERIFY(pending.summary.endsWith(QStringLiteral("version 2.4.5")));
    QStringList names;
    for (const QString &path : pending.files)
        names.append(QFileInfo(path).fileName());
    // report.txt comes first in files; the rest are the copies, compared in name order.
    QCOMPARE(names.takeFirst(), QStringLiteral("report.txt"));
    QCOMPARE(names, copied);

    QFile file(pending.files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const plat::crash::Report report = plat::crash::parseReport(file.readAll());
    QVERIFY(report.complete);
    // Descriptions come in log, configuration, system report, project order, unlike the name order
    // of the copied files.
    QCOMPARE(report.files.first().description, QStringLiteral("Log file"));
    QCOMPARE(report.files.at(1).description, QStringLiteral("Configuration File"));
    QCOMPARE(report.files.at(2).description, QStringLiteral("DirectX diagnostic File"));
    if (withProject)
        QCOMPARE(report.files.at(3).description, QStringLiteral("Current project File"));
    // Two properties are expected: the encoder entry set by the child, and m_id appended last.
    QCOMPARE(report.properties.size(), 2);
    QCOMPARE(report.properties.first(),
             qMakePair(QStringLiteral("encoder"), QStringLiteral("write audio")));
    // m_id is expected to be the hex MD5 of the device id followed by a fixed suffix, taken as
    // UTF-8.
    const QString expectedId = QString::fromLatin1(
        QCryptographicHash::hash((CpuInfo::deviceId() + QStringLiteral("marigold5dune")).toUtf8(),
                                 QCryptographicHash::Md5)
            .toHex());
    QCOMPARE(report.properties.last(), qMakePair(QStringLiteral("m_id"), expectedId));

    // Collecting again finds the same folder, not a second copy.
    QCOMPARE(CrashInstaller::collectReports(folder).size(), 1);
}

// Declining leaves the report on disk but keeps a later collectReports from listing it again.
void tst_CrashInstaller::declinedReportIsKeptAndNotAskedAgain()
{
    const QString folder = makeReport(true);
    QVERIFY(!folder.isEmpty());
    const auto reports = CrashInstaller::collectReports(folder);
    QCOMPARE(reports.size(), 1);
    int asked = 0;
    int sent = 0;
    // Each callback uses the comma operator to count its call and then return the value after the
    // comma. The ask callback always declines, so send must never be reached; the result counts
    // sends, zero here.
    const int count = CrashInstaller::offerReports(
        reports, [&](const CrashInstaller::PendingReport &) { return ++asked, false; },
        [&](const CrashInstaller::PendingReport &) { return ++sent, true; });
    QCOMPARE(count, 0);
    QCOMPARE(asked, 1);
    QCOMPARE(sent, 0);
    QVERIFY(QFileInfo::exists(reports.first().files.first()));
    // The report file still exists after the decline, yet collecting the same folder again finds
    // nothing to offer.
    QVERIFY(CrashInstaller::collectReports(folder).isEmpty());
}

// Only the first row has both the https scheme and a host. Every other row is refused, including
// https with an empty host.
void tst_CrashInstaller::reportIsSentOnlyOverHttps_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://reports.example.org/upload" << true;
    QTest::newRow("http") << "http://reports.example.org/upload" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no host") << "https:///upload" << false;
    QTest::newRow("ftp") << "ftp://reports.example.org/" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
}

void tst_CrashInstaller::reportIsSentOnlyOverHttps()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    // Besides the static check, send must refuse a refused URL and fill error, even for an empty
    // report with a 1000 ms timeout.
    QCOMPARE(CrashReportSender::isAllowedUrl(QUrl(url)), allowed);
    if (!allowed) {
        CrashReportSender sender;
        CrashInstaller::PendingReport report;
        QString error;
        QVERIFY(!sender.send(report, QUrl(url), 1000, &error));
        QVERIFY(!error.isEmpty());
    }
}

void tst_CrashInstaller::sentReportGoesToLoopbackHttpsServer()
{
    // Skipped rather than failed when Qt lacks TLS or the local server cannot start.
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS support in this Qt");
    QTemporaryDir certDir;
    HttpsServer server;
    QString error;
    if (!server.start(certDir.path(), &error))
        QSKIP(qPrintable(error));
    server.setHandler([](const HttpRequest &) { return HttpResponse::text("ok", "text/plain"); });

    const QString folder = makeReport(true);
    QVERIFY(!folder.isEmpty());
    const auto reports = CrashInstaller::collectReports(folder);
    QCOMPARE(reports.size(), 1);

    CrashReportSender sender;
    // Replacing the CA list with the server's own certificate lets the sender accept the loopback
    // server's certificate.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates({server.certificate()});
    sender.setSslConfiguration(ssl);
    // The port comes from the running server; the host is the IPv4 loopback address.
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/upload").arg(server.serverPort()));
    // Every report is accepted and sent with a 30 second timeout. The result counts the sends that
    // returned true.
    const int sent = CrashInstaller::offerReports(
        reports, [](const CrashInstaller::PendingReport &) { return true; },
        [&](const CrashInstaller::PendingReport &r) { return sender.send(r, url, 30000); });
    QCOMPARE(sent, 1);
    QCOMPARE(server.requests.size(), 1);
    const HttpRequest &request = server.requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/upload"));
    // The body must hold a form part named report with filename report.txt, plus the default log's
    // text and the m_id property.
    QVERIFY(request.body.contains("name=\"report\"; filename=\"report.txt\""));
    QVERIFY(request.body.contains("log line"));
    QVERIFY(request.body.contains("m_id"));
    // After a successful send the report folder is removed, unlike the declined case, where the
    // file stays.
    QVERIFY(!QFileInfo::exists(reports.first().folder));
}

void tst_CrashInstaller::reportCarriesTheLastTwoRunsLogs_data()
{
    // "+" marks the file a run began with; the others were opened when the log grew too large.
    // The logs come in the logger's order, by name; they are attached oldest first.
    QTest::addColumn<QStringList>("logs");
    // In the rotated row, the logger's name order puts the -1 file before its base name, since '-'
    // sorts before '.', yet it is expected after it. The first run's two files are expected to be
    // left out, since only the last two runs are attached.
    QTest::addColumn<QStringList>("attached");
    QTest::newRow("first run") << QStringList{"+log_2026-03-05_08_00_00.txt"}
                               << QStringList{"log_2026-03-05_08_00_00.txt"};
    QTest::newRow("three runs") << QStringList{"+log_2026-03-03_08_00_00.txt",
                                               "+log_2026-03-04_08_00_00.txt",
                                               "+log_2026-03-05_08_00_00.txt"}
                                << QStringList{"log_2026-03-04_08_00_00.txt",
                                               "log_2026-03-05_08_00_00.txt"};
    QTest::newRow("runs with rotated files")
        << QStringList{"+log_2026-03-03_08_00_00.txt", "log_2026-03-03_09_00_00.txt",
                       "+log_2026-03-04_08_00_00.txt", "log_2026-03-04_09_00_00-1.txt",
                       "log_2026-03-04_09_00_00.txt",  "+log_2026-03-05_08_00_00.txt",
                       "log_2026-03-05_09_00_00.txt"}
        << QStringList{"log_2026-03-04_08_00_00.txt", "log_2026-03-04_09_00_00.txt",
                       "log_2026-03-04_09_00_00-1.txt", "log_2026-03-05_08_00_00.txt",
                       "log_2026-03-05_09_00_00.txt"};
}

void tst_CrashInstaller::reportCarriesTheLastTwoRunsLogs()
{
    QFETCH(QStringList, logs);
    QFETCH(QStringList, attached);
    // Named with the number the next child will take, so each data row gets its own log folder.
    const QString logDir = m_home.filePath(QStringLiteral("logs%1").arg(m_run + 1));
    QVERIFY(QDir().mkpath(logDir));
    QStringList paths;
    for (const QString &log : qAsConst(logs)) {
        // A leading '+' is stripped from the name and makes the file begin with kRunStart. Every
        // file's single log line carries the name it was listed under.
        const bool runStart = log.startsWith(QLatin1Char('+'));
        paths.append(logDir + QLatin1Char('/') + log.mid(runStart ? 1 : 0));
        writeFile(paths.last(), (runStart ? kRunStart : QByteArray()) +
                                    "10:00:00.000: (I)  4312: app : " + log.toUtf8() + "\r\n");
    }
    // Built without a project, with these paths in place of the default log.
    const QString folder = makeReport(false, paths);
    QVERIFY(!folder.isEmpty());
    const QVector<CrashInstaller::PendingReport> reports = CrashInstaller::collectReports(folder);
    QCOMPARE(reports.size(), 1);
    QFile file(reports.first().files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const plat::crash::Report report = plat::crash::parseReport(file.readAll());
    QStringList logged;
    // Keeps the Log file entries in report order, which must match attached.
    for (const plat::crash::ReportFile &entry : report.files) {
        if (entry.description == QLatin1String("Log file"))
            logged.append(QFileInfo(entry.path).fileName());
    }
    QCOMPARE(logged, attached);
    QStringList copied;
    for (const QString &path : reports.first().files) {
        if (QFileInfo(path).fileName().startsWith(QLatin1String("log_")))
            copied.append(QFileInfo(path).fileName());
    }
    // The copies among the pending files come in plain name order, so they are compared with
    // attached sorted, where the -1 file comes first.
    QStringList byName = attached;
    byName.sort();
    QCOMPARE(copied, byName);
}

// Both processes set these names before creating the application, so the child's report folder
// matches the path makeReport builds.
int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    // The child needs at least the flag, the files folder and the project flag; every later
    // argument is a log path.
    if (argc >= 4 && std::strcmp(argv[1], "--crash-child") == 0) {
        QCoreApplication app(argc, argv);
        QStringList logs;
        for (int i = 4; i < argc; ++i)
            logs.append(QString::fromLocal8Bit(argv[i]));
        return runCrashChild(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[3], "1") == 0, logs);
    }
    QCoreApplication app(argc, argv);
    tst_CrashInstaller test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashinstaller.moc"
