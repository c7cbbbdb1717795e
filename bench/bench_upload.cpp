// Uploading a large file to the loopback fake of the services: the YouTube uploader against a
// plain POST of the same file to the same server. "peak_growth_MB" is the growth of the peak
// resident memory during the case over the resident memory before it.
#include "servicefake.h"
#include "upload/googledriveuploader.h"
#include "upload/youtubeuploader.h"
#include "vordesktopapp/vorapplication.h"
#include "vordesktopapp/vorsettings.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr qint64 kFileSize = 200ll * 1024 * 1024;

class BenchApp : public VorApplication
{
public:
    using VorApplication::VorApplication;
    bool init() override { return true; }
    bool isMainWindowNeeded() override { return false; }
    VorUi *createUi() override { return nullptr; }
};

QTemporaryDir *g_dir = nullptr;
ServiceFake *g_fake = nullptr;
QString g_file;

// kB of a line of /proc/self/status.
qint64 statusKb(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Starts a peak measurement: the kernel's high-water mark back to the current size.
qint64 startPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKb("VmRSS:");
}

void reportPeak(benchmark::State &state, qint64 rssBeforeKb)
{
    state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - rssBeforeKb) / 1024.0;
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_PlainPost(benchmark::State &state)
{
    ServiceNetworkAccess access;
    access.addCaBundle(g_fake->server().caBundlePath());
    const qint64 before = startPeak();
    for (auto _ : state) {
        QFile file(g_file);
        file.open(QIODevice::ReadOnly);
        QNetworkRequest request(
            g_fake->server().baseUrl().resolved(QUrl(QStringLiteral("/plain"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("video/*"));
        QNetworkReply *reply = access.post(request, &file);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply->error() != QNetworkReply::ContentNotFoundError)
            state.SkipWithError("plain post failed");
        delete reply;
    }
    reportPeak(state, before);
}

template <typename Uploader> void BM_ServiceUpload(benchmark::State &state)
{
    const qint64 before = startPeak();
    for (auto _ : state) {
        Uploader uploader;
        uploader.setBrowserHook(g_fake->browser());
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&uploader, &BaseUploader::finished, &loop, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(&uploader, &BaseUploader::failed, &loop, &QEventLoop::quit);
        uploader.startUpload(g_file, QString());
        loop.exec();
        if (!ok)
            state.SkipWithError("upload failed");
    }
    reportPeak(state, before);
}

BENCHMARK(BM_PlainPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_TEMPLATE(BM_ServiceUpload, YoutubeUploader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_ServiceUpload, GoogleDriveUploader)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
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
    g_dir = &dir;
    ServiceFake fake;
    g_fake = &fake;
    if (!fake.start(dir.path()))
        return 1;
    fake.server().maxStoredBody = 64 * 1024; // count the uploads, do not keep them
    fake.configure(settings);

    g_file = dir.filePath(QStringLiteral("big video.mp4"));
    {
        QFile file(g_file);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray block(1024 * 1024, 'v');
        for (qint64 written = 0; written < kFileSize; written += block.size())
            file.write(block);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
