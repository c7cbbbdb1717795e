// The thumbnail cache on the GUI thread:
//  - a storyboard tile's request answered from memory (target under 0.2 ms);
//  - the same request answered from the project's disk cache, as after a restart: one JPEG read,
//    scaled and cut (target under 5 ms; the cache warns at 30 ms);
//  - a frame of 200 storyboard tiles of 168 px that all hit memory: each tile's picture, its
//    duration badge and its title drawn into the frame (target within one 16 ms frame).
#include "../tests/common/programuitestapp.h"
#include "instantthumbproducer.h"
#include "ui/thumbs/clippainter.h"
#include "ui/thumbs/thumbcache.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Path of the empty media file made in main. Every request names it.
QString g_media;
// Size of the picture each storyboard tile asks for.
const QSize kTile(168, 94);

QImage videoFrame()
{
    // A 480 px frame with detail, as the generator delivers it.
    QImage frame(854, 480, QImage::Format_RGB32);
    QPainter p(&frame);
    QLinearGradient g(0, 0, 854, 480);
    g.setColorAt(0, QColor(30, 80, 160));
    g.setColorAt(1, QColor(230, 160, 60));
    p.fillRect(frame.rect(), g);
    // Forty 40x30 blocks: x up to 799 and y up to 439 keep each block inside the 854x480 frame,
    // and hues i * 9 run from 0 to 351.
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect((i * 97) % 800, (i * 53) % 440, 40, 30), QColor::fromHsv(i * 9, 200, 220));
    return frame;
}

std::unique_ptr<ThumbCache> makeCache(InstantThumbProducer *producer, const QString &folder)
{
    // The lambdas hold the producer pointer and a copy of the folder path, so the producer must
    // outlive the cache.
    std::unique_ptr<ThumbCache> cache(new ThumbCache(nullptr));
    cache->setProducerSource([producer] { return producer; });
    cache->setFolderSource([folder] { return folder; });
    cache->retranslate();
    cache->applyStyle();
    return cache;
}

QPixmap ask(ThumbCache *cache, const QString &uuid, ThumbCache::ResultCode *code)
{
    // Every case asks with the same arguments, so one uuid always names the same thumbnail, in
    // memory or on disk.
    return cache->mediaThumbForClipWidget(uuid, g_media, Enums::VideoClip, kTile, 1.0, 20000000,
                                          false, false, 0, nullptr, code);
}

void BM_MemoryHit(benchmark::State &state)
{
    QTemporaryDir folder;
    InstantThumbProducer producer;
    producer.m_frame = videoFrame();
    auto cache = makeCache(&producer, folder.path());
    const QString uuid = QUuid::createUuid().toString();
    ThumbCache::ResultCode code;
    // The first request starts the thumbnail, and flush hands over what the producer made. The
    // second request, checked below, must therefore come back Ok from memory.
    ask(cache.get(), uuid, &code);
    producer.flush();
    ask(cache.get(), uuid, &code);
    if (code != ThumbCache::Ok)
        state.SkipWithError("not answered from memory");
    for (auto _ : state) {
        benchmark::DoNotOptimize(ask(cache.get(), uuid, &code));
    }
}
BENCHMARK(BM_MemoryHit)->Unit(benchmark::kMicrosecond);

void BM_DiskHit(benchmark::State &state)
{
    QTemporaryDir folder;
    InstantThumbProducer producer;
    producer.m_frame = videoFrame();
    const QString uuid = QUuid::createUuid().toString();
    {
        // The writer cache stores into folder and is destroyed at the end of this scope. It must
        // leave exactly the one file the check below demands.
        auto writer = makeCache(&producer, folder.path());
        ThumbCache::ResultCode code;
        ask(writer.get(), uuid, &code);
        producer.flush();
    }
    if (QDir(folder.path()).entryList(QDir::Files).size() != 1)
        state.SkipWithError("no disk-cache file");
    // Unlike the writer's producer, this one is never given a frame.
    InstantThumbProducer none;
    for (auto _ : state) {
        // A fresh cache holds nothing in memory, as after a restart. Making and dropping it are
        // kept out of the timing.
        state.PauseTiming();
        auto cache = makeCache(&none, folder.path());
        state.ResumeTiming();
        ThumbCache::ResultCode code;
        benchmark::DoNotOptimize(ask(cache.get(), uuid, &code));
        if (code != ThumbCache::Ok)
            state.SkipWithError("not answered from disk");
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DiskHit)->Unit(benchmark::kMillisecond);

void BM_Paint200Tiles(benchmark::State &state)
{
    QTemporaryDir folder;
    InstantThumbProducer producer;
    producer.m_frame = videoFrame();
    auto cache = makeCache(&producer, folder.path());
    QStringList uuids;
    ThumbCache::ResultCode code;
    for (int i = 0; i < 200; ++i) {
        uuids << QUuid::createUuid().toString();
        ask(cache.get(), uuids.last(), &code);
    }
    producer.flush();
    ClipPainter painter;
    painter.applyStyle();
    painter.retranslate();
    // 20 columns by 10 rows of 172x98 cells make 3,440x980 px for the 200 tiles.
    QImage frame(QSize(20 * (kTile.width() + 4), 10 * (kTile.height() + 4)),
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        p.fillRect(frame.rect(), QColor(0x1D, 0x1D, 0x1D));
        int misses = 0;
        for (int i = 0; i < uuids.size(); ++i) {
            // For example, tile 25 sits in row 1, column 5, at (860, 98).
            const QPoint at((i % 20) * (kTile.width() + 4), (i / 20) * (kTile.height() + 4));
            p.drawPixmap(at, ask(cache.get(), uuids.at(i), &code));
            misses += code != ThumbCache::Ok;
            // Durations run from 3 s to 202 s, so each tile's badge shows a different time.
            p.drawPixmap(at + QPoint(4, 4), painter.durationPixmap(Time::fromMsec(3000 + i * 1000)));
            p.drawPixmap(at + QPoint(4, 70), painter.titlePixmap(QStringLiteral("Clip %1").arg(i),
                                                                 QSize(160, 20)));
        }
        p.end();
        // A single tile not answered from memory invalidates the case.
        if (misses)
            state.SkipWithError("a tile missed memory");
    }
}
BENCHMARK(BM_Paint200Tiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    ProgramUiTestApp::enterHome(home, QStringLiteral("bench_thumbcache"));
    ProgramUiTestApp app(argc, argv);
    app.ui();
    QTemporaryDir media;
    // clip.mp4 is an empty file that exists for the whole run. Its temporary folder goes only when
    // main returns.
    g_media = media.filePath(QStringLiteral("clip.mp4"));
    QFile file(g_media);
    file.open(QIODevice::WriteOnly);
    file.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
