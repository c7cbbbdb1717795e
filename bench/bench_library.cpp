// The media library at scale and the thumbnail of a large video:
//  - merging 10,000 items into a library model, and filtering them by text through the proxy
//    (target under 100 ms each, linear: the 20,000-item runs should take about twice as long);
//  - the thumbnail of a 1080p H.264 video on one worker thread with each decoding engine, beside
//    the ffmpeg program decoding the same frame of the same file ("ffmpeg -ss T -i file
//    -frames:v 1 -f null -", its process start included): target at most 1.0x ffmpeg's time and
//    under 60 ms on a quiet machine;
//  - a page of 50 thumbnails of 5 files requested at once, total time.
#include "benchffmpeg.h"
#include "core/core.h"
#include "core/thumbgenerator.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

QVector<MediaLibraryItem> makeItems(int count)
{
    QVector<MediaLibraryItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        MediaLibraryItem item = MediaLibraryItem::create();
        item.type = i % 3 == 0 ? Enums::PhotoClip : Enums::VideoClip;
        item.title = QStringLiteral("holiday clip %1").arg(i);
        item.fileInfo =
            QFileInfo(QStringLiteral("/home/user/videos/%1/clip_%2.mp4").arg(i % 50).arg(i));
        item.folders = QStringList{MediaFolderUuid};
        items.append(item);
    }
    return items;
}

void BM_MergeItems(benchmark::State &state)
{
    const QVector<MediaLibraryItem> items = makeItems(int(state.range(0)));
    for (auto _ : state) {
        MediaLibraryModel model;
        model.mergeItems(items);
        model.mergeItems(items.mid(0, items.size() / 2)); // half of them again: replaced in place
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeItems)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FilterByText(benchmark::State &state)
{
    MediaLibraryModel model;
    model.mergeItems(makeItems(int(state.range(0))));
    MediaLibraryProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFolderUuid(MediaFolderUuid);
    int i = 0;
    for (auto _ : state) {
        // A text found in no title, so every path is searched too (the slow way through).
        proxy.setFilterString(i++ % 2 ? QStringLiteral("CLIP_77") : QStringLiteral("VIDEOS/7/"));
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilterByText)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

QString g_video;
QStringList g_pageFiles;
constexpr qint64 kThumbTime = 40000000; // 4 s, in 100-ns ticks

// Processor time of this process (every thread) or of its finished children, in ms: on a busy
// machine it tells the work done apart from the waiting for a processor.
double cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Page faults of this process so far: fresh memory costs one per page, and a lot each on a
// virtual machine.
double pageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt + u.ru_majflt);
}

// Requests the thumbnails at once and waits for all answers; false when one failed.
bool thumbnails(ThumbGenerator &generator, const QVector<QPair<QString, qint64>> &asks, int *n)
{
    int answered = 0;
    bool ok = true;
    QEventLoop loop;
    QMetaObject::Connection a = QObject::connect(
        &generator, &ThumbGenerator::imageReady, &loop,
        [&](const QString &uuid) {
            generator.forget(uuid);
            if (++answered == asks.size())
                loop.quit();
        },
        Qt::QueuedConnection);
    QMetaObject::Connection b = QObject::connect(
        &generator, &ThumbGenerator::failed, &loop,
        [&](const QString &uuid) {
            ok = false;
            generator.forget(uuid);
            if (++answered == asks.size())
                loop.quit();
        },
        Qt::QueuedConnection);
    for (const auto &ask : asks)
        generator.requestVideoThumb(ask.first, ask.second, QString::number((*n)++), QSize(),
                                    Qt::KeepAspectRatio);
    loop.exec();
    QObject::disconnect(a);
    QObject::disconnect(b);
    return ok;
}

// One thumbnail, then the ffmpeg program on the same frame, alternating (the program is spawned,
// so that its start costs the thumbnail after it nothing).
void BM_VideoThumb1080p(benchmark::State &state)
{
    gfx::Ref<gfx::Device> device;
    core::createDevice(&device);
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    ThumbGenerator generator(device.get(), &pool);
    // The decoding engine of the settings: 9 or 11.
    generator.setDecoderDevice(int(state.range(0)));
    const QString seconds = QString::number(kThumbTime / 10000000.0);
    int n = 0;
    double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0, faults = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double cpu = cpuMs(RUSAGE_SELF);
        const double faultsBefore = pageFaults();
        if (!thumbnails(generator, {{g_video, kThumbTime}}, &n)) {
            state.SkipWithError("no thumbnail");
            return;
        }
        ours += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        pool.waitForDone();                  // the job's reader is closed before the next one
        oursCpu += cpuMs(RUSAGE_SELF) - cpu; // the reader's closing included
        faults += pageFaults() - faultsBefore;
        t.restart();
        cpu = cpuMs(RUSAGE_CHILDREN);
        if (!BenchFfmpeg::spawn({"-v", "error", "-ss", seconds, "-i", g_video, "-frames:v", "1",
                                 "-f", "null", "-"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        theirs += t.nsecsElapsed() / 1e6;
        theirsCpu += cpuMs(RUSAGE_CHILDREN) - cpu;
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["thumb_ms"] = ours / runs;
    state.counters["ffmpeg_ms"] = theirs / runs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["thumb_cpu_ms"] = oursCpu / runs;
    state.counters["ffmpeg_cpu_ms"] = theirsCpu / runs;
    state.counters["thumb_page_faults"] = faults / runs;
}
BENCHMARK(BM_VideoThumb1080p)
    ->Arg(9)
    ->Arg(11)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A page of the library: 10 thumbnails of each of 5 files, on the generator's own workers.
void BM_ThumbPage(benchmark::State &state)
{
    gfx::Ref<gfx::Device> device;
    core::createDevice(&device);
    ThumbGenerator generator(device.get(), nullptr);
    generator.setDecoderDevice(int(state.range(0)));
    QVector<QPair<QString, qint64>> asks;
    for (const QString &file : qAsConst(g_pageFiles))
        for (int i = 0; i < 10; ++i)
            asks.append({file, 2000000 + i * 7000000LL}); // 0.2 s to 6.5 s
    int n = 0;
    double wall = 0, cpu = 0, faults = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double before = cpuMs(RUSAGE_SELF);
        const double faultsBefore = pageFaults();
        if (!thumbnails(generator, asks, &n)) {
            state.SkipWithError("no thumbnail");
            return;
        }
        wall += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        generator.threadPool()->waitForDone(); // every page starts with closed readers
        cpu += cpuMs(RUSAGE_SELF) - before;
        faults += pageFaults() - faultsBefore;
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["page_ms"] = wall / runs;
    state.counters["page_cpu_ms"] = cpu / runs;
    state.counters["page_faults"] = faults / runs;
}
BENCHMARK(BM_ThumbPage)
    ->Arg(9)
    ->Arg(11)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_video = dir.filePath(QStringLiteral("1080p.mp4"));
    QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        ffmpeg = QStringLiteral(VVE_BENCH_FFMPEG);
    QProcess::execute(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                               "testsrc2=size=1920x1080:rate=30:duration=8", "-c:v", "libx264",
                               "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p", g_video});
    // The page's five files: the same pictures under five names, each read on its own.
    for (int i = 0; i < 5; ++i) {
        const QString copy = dir.filePath(QStringLiteral("page%1.mp4").arg(i));
        QFile::copy(g_video, copy);
        g_pageFiles.append(copy);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
