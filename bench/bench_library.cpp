// The media library at scale and the thumbnail of a large video:
//  - merging 10,000 items into a library model, and filtering them by text through the proxy
//    (target under 100 ms each, linear: the 20,000-item runs should take about twice as long);
//  - the thumbnail of a 1080p H.264 video on one worker thread (target within 50 ms).
#include "core/core.h"
#include "core/thumbgenerator.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/medialibraryproxymodel.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <benchmark/benchmark.h>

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

void BM_VideoThumb1080p(benchmark::State &state)
{
    gfx::Ref<gfx::Device> device;
    core::createDevice(&device);
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    ThumbGenerator generator(device.get(), &pool);
    // 9: frames decoded at full size; 11: the reader scales them to fit 600 x 600 first.
    generator.setDecoderDevice(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        const QString uuid = QString::number(n++);
        QEventLoop loop;
        QObject::connect(&generator, &ThumbGenerator::imageReady, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        QObject::connect(&generator, &ThumbGenerator::failed, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        generator.requestVideoThumb(g_video, 40000000, uuid, QSize(), Qt::KeepAspectRatio);
        loop.exec();
        if (!generator.hasImage(uuid))
            state.SkipWithError("no thumbnail");
        generator.forget(uuid);
    }
}
BENCHMARK(BM_VideoThumb1080p)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
