// Uploading a large file to the loopback fake of the services: the uploaders against a plain
// POST of the same file to the same server. The fake runs in a child process, so that
// "peak_growth_MB" (the growth of the peak resident memory during the case over the resident
// memory before it) counts the uploading side alone. Stored tokens spare the browser.
#include "platform/secrets/secretstore.h"
#include "servicefake.h"
#include "upload/dropboxupload.h"
#include "upload/googledriveuploader.h"
#include "upload/youtubeuploader.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// 200 MiB for the plain POST and the single-request uploaders, 100 MiB for the session upload.
constexpr qint64 kFileSize = 200ll * 1024 * 1024;
constexpr qint64 kSessionFileSize = 100ll * 1024 * 1024;

// An application that does no init work and makes no main window and no UI. It only holds the
// settings main sets.
class BenchApp : public VorApplication
{
public:
    using VorApplication::VorApplication;
    bool init() override { return true; }
    bool isMainWindowNeeded() override { return false; }
    VorUi *createUi() override { return nullptr; }
};

// Set once in main before any case runs.
QUrl g_server;
QString g_caBundle;
QString g_file;
QString g_sessionFile;

// kB of a line of /proc/self/status.
qint64 statusKb(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmHWM:   51200 kB" yields 51200. A missing line or an unreadable file gives
    // 0.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Starts a peak measurement: the kernel's high-water mark back to the current size.
qint64 startPeak()
{
    // On Linux, writing 5 to clear_refs resets VmHWM. Without it, the peak of an earlier case
    // would be counted again.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKb("VmRSS:");
}

void reportPeak(benchmark::State &state, qint64 rssBeforeKb, qint64 fileSize = kFileSize)
{
    // For example, VmHWM of 600,000 kB against 400,000 kB before gives 200,000 / 1024 ≈ 195.3 MB.
    state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - rssBeforeKb) / 1024.0;
    // Three iterations of 200 MiB report 600 MiB processed.
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_PlainPost(benchmark::State &state)
{
    ServiceNetworkAccess access;
    access.addCaBundle(g_caBundle);
    const qint64 before = startPeak();
    for (auto _ : state) {
        QFile file(g_file);
        // Opened afresh in each iteration, so every post streams the whole file.
        file.open(QIODevice::ReadOnly);
        QNetworkRequest request(g_server.resolved(QUrl(QStringLiteral("/plain"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("video/*"));
        QNetworkReply *reply = access.post(request, &file);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Only a ContentNotFoundError reply counts as done. Any other result, no error included,
        // skips the case.
        if (reply->error() != QNetworkReply::ContentNotFoundError)
            state.SkipWithError("plain post failed");
        delete reply;
    }
    reportPeak(state, before);
}

template <typename Uploader> void BM_ServiceUpload(benchmark::State &state)
{
    // Only the DropboxUpload case takes the 100 MiB file and reports that size.
    const bool session = std::is_same<Uploader, DropboxUpload>::value;
    const QString path = session ? g_sessionFile : g_file;
    const qint64 before = startPeak();
    for (auto _ : state) {
        Uploader uploader;
        // The hook declines every browser request, so the stored tokens alone must carry the
        // upload.
        uploader.setBrowserHook([](const QUrl &) { return false; });
        QEventLoop loop;
        bool ok = false;
        // Either signal ends the wait, but only finished sets ok.
        QObject::connect(&uploader, &BaseUploader::finished, &loop, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(&uploader, &BaseUploader::failed, &loop, &QEventLoop::quit);
        uploader.startUpload(path, QString());
        loop.exec();
        if (!ok)
            state.SkipWithError("upload failed");
    }
    reportPeak(state, before, session ? kSessionFileSize : kFileSize);
}

// Real time is used because the main thread spends the case waiting in the event loop, which CPU
// time would miss.
BENCHMARK(BM_PlainPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_TEMPLATE(BM_ServiceUpload, YoutubeUploader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_ServiceUpload, GoogleDriveUploader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// A 100 MB file through an upload session of 4 MiB chunks.
BENCHMARK_TEMPLATE(BM_ServiceUpload, DropboxUpload)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The fake's process: serves until it is killed.
int serve(int argc, char **argv, const QString &dir)
{
    QCoreApplication app(argc, argv);
    ServiceFake fake;
    if (!fake.start(dir))
        return 1;
    fake.server().maxStoredBody = 64 * 1024; // count the uploads, do not keep them
    // The port is flushed at once because the parent blocks until it reads this one line.
    std::printf("%d\n", int(fake.server().serverPort()));
    std::fflush(stdout);
    return app.exec();
}

void storeToken(QSettings *settings, const char *key, const QString &token)
{
    QByteArray blob;
    // The token is protected by the secret store and kept in the settings as hex text under key.
    plat::SecretStore().protect(token.toUtf8(), &blob);
    settings->setValue(QLatin1String(key), blob.toHex());
}

} // namespace

int main(int argc, char **argv)
{
    // The same executable, started with --serve and a folder, becomes the fake's process.
    if (argc == 3 && std::strcmp(argv[1], "--serve") == 0)
        return serve(argc, argv, QString::fromLocal8Bit(argv[2]));

    QTemporaryDir home;
    // HOME and the XDG folders point into the temporary folder before the application is built.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setApplicationName(QStringLiteral("UploadBench"));
    BenchApp app(argc, argv);
    auto *settings =
        new VorSettings(home.path() + QStringLiteral("/bench.ini"), QSettings::IniFormat, &app);
    app.setSettings(settings);

    QTemporaryDir dir;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child serves from dir, the same folder g_caBundle points into below.
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), dir.path()});
    // Waits up to 60 s for the child's port line. No line, or a port of 0 or below, ends the run
    // with 1.
    if (!server.waitForReadyRead(60000))
        return 1;
    const int port = server.readLine().trimmed().toInt();
    if (port <= 0)
        return 1;
    g_server = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
    g_caBundle = dir.filePath(QStringLiteral("cert.pem"));

    // The child's fake expects what a default fake expects.
    const ServiceFake expected;
    // Every service address points at the one loopback server.
    for (const char *key :
         {"googleAuthorizationAddress", "googleTokenAddress", "youtubeUploadAddress",
          "youtubeSiteAddress", "driveUploadAddress", "dropboxWebAddress", "dropboxApiAddress",
          "dropboxContentAddress", "dropboxSiteAddress"})
        settings->setValue(QStringLiteral("services/") + QLatin1String(key), g_server.toString());
    settings->setValue(QStringLiteral("services/googleClientId"), expected.googleClientId);
    settings->setValue(QStringLiteral("services/googleClientSecret"), expected.googleClientSecret);
    settings->setValue(QStringLiteral("services/dropboxAppKey"), expected.dropboxAppKey);
    settings->setValue(QStringLiteral("services/dropboxAppSecret"), expected.dropboxAppSecret);
    settings->setValue(QStringLiteral("services/extraCaBundle"), g_caBundle);
    // Two keys get the refresh token and todb gets the access token.
    storeToken(settings, "toyt", expected.refreshToken);
    storeToken(settings, "togd", expected.refreshToken);
    storeToken(settings, "todb", expected.accessToken);

    g_file = dir.filePath(QStringLiteral("big video.mp4"));
    g_sessionFile = dir.filePath(QStringLiteral("session video.mp4"));
    for (const auto &made :
         {qMakePair(g_file, kFileSize), qMakePair(g_sessionFile, kSessionFileSize)}) {
        QFile file(made.first);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        // 1 MiB blocks of 'v': 200 for the large file and 100 for the session file. Both sizes are
        // whole MiB, so the loop writes them exactly.
        const QByteArray block(1024 * 1024, 'v');
        for (qint64 written = 0; written < made.second; written += block.size())
            file.write(block);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fake serves until killed, so it is stopped and waited for here.
    server.kill();
    server.waitForFinished();
    return 0;
}
