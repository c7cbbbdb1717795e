// Video reader against the ffmpeg program on a 1080p H.264 file made at set-up:
//  - sequential decode to BGRA, frames per second of both (target ratio >= 0.8);
//  - seek-to-frame latency at random positions (2-second GOPs) beside the floor any reader has,
//    decoding from the key frame before the target (target median within 1.2x of it);
//  - opening a reader for playback or export, and its first frame after that (median).
#include "benchffmpeg.h"
#include "core/mfreadervideo.h"
#include "platform/media/bgratoyuv.h"
#include "platform/media/sourcereader.h"
#include "platform/media/yuvfit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSeconds = 10;
constexpr int kFps = 30;

using BenchFfmpeg::run;

// The 1080p file, made once per run in a temporary folder.
struct Fixture
{
    QTemporaryDir dir;
    QString path;
    bool ok = false;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("bench_1080p.mp4"));
        ok = dir.isValid() &&
             run({"-v",
                  "error",
                  "-y",
                  "-f",
                  "lavfi",
                  "-i",
                  QString("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(kFps).arg(kSeconds),
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-pix_fmt",
                  "yuv420p",
                  "-g",
                  QString::number(2 * kFps),
                  "-keyint_min",
                  QString::number(2 * kFps),
                  "-sc_threshold",
                  "0",
                  path});
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_SequentialDecodeBgra(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("cannot make the 1080p file with ffmpeg");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        // The ffmpeg program decoding the same file to BGRA into null.
        QElapsedTimer t;
        t.start();
        if (!run({"-v", "error", "-threads", "0", "-i", f.path, "-pix_fmt", "bgra", "-f", "null",
                  "-"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        theirs = kSeconds * kFps / (t.nsecsElapsed() / 1e9);

        t.restart();
        mfreadervideo reader;
        if (plat::failed(reader.open(f.path, false, false, -1))) {
            state.SkipWithError("reader failed");
            return;
        }
        reader.seek(0);
        int frames = 0;
        for (;;) {
            mfreadervideo::Sample s;
            if (plat::failed(reader.readSample(&s)))
                break;
            if (s) {
                benchmark::DoNotOptimize(s->image().constBits());
                ++frames;
            }
        }
        ours = frames / (t.nsecsElapsed() / 1e9);
    }
    state.counters["reader_fps"] = ours;
    state.counters["ffmpeg_fps"] = theirs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_SequentialDecodeBgra)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Random targets; each is fetched by a reader whose window is elsewhere, so it seeks.
void BM_SeekToFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("cannot make the 1080p file with ffmpeg");
        return;
    }
    QRandomGenerator rng(1234);
    std::vector<qint64> targets;
    for (int i = 0; i < 24; ++i)
        targets.push_back(qint64(rng.bounded(kSeconds * kFps - 1)) * 10000000 / kFps + 1000);

    std::vector<double> latency, floorMs;
    for (auto _ : state) {
        mfreadervideo reader;
        if (plat::failed(reader.open(f.path, false, false, -1))) {
            state.SkipWithError("reader failed");
            return;
        }
        plat::media::SourceReader raw;
        raw.open(f.path);
        raw.selectStream(raw.firstStream(plat::media::MediaKind::Video));
        for (qint64 target : targets) {
            // Away from the target first, so that the fetch has to seek.
            mfreadervideo::Sample away;
            reader.getVideoFrame3(target >= 50000000 ? 0 : 95000000, &away);
            QElapsedTimer t;
            t.start();
            mfreadervideo::Sample s;
            reader.getVideoFrame3(target, &s);
            if (s)
                benchmark::DoNotOptimize(s->image().constBits());
            latency.push_back(t.nsecsElapsed() / 1e6);

            // The floor: from the key frame before the target, decode up to the target frame
            // and convert it.
            t.restart();
            raw.setPosition(target);
            plat::media::VideoSamplePtr last;
            for (;;) {
                plat::media::VideoSamplePtr v;
                quint32 flags = 0;
                if (plat::failed(raw.readVideo(&v, &flags)) || !v)
                    break;
                if (v->time() > target)
                    break;
                last = v;
                if (v->time() + v->duration() > target)
                    break;
            }
            if (last)
                benchmark::DoNotOptimize(last->image().constBits());
            floorMs.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double m = median(latency), fl = median(floorMs);
    state.counters["median_ms"] = m;
    state.counters["floor_median_ms"] = fl;
    state.counters["ratio"] = fl > 0 ? m / fl : 0;
}
BENCHMARK(BM_SeekToFrame)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reader as playback and export open it (frame threads, full size), then the frame at the
// start of a clip, converted.
void BM_OpenReader(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("cannot make the 1080p file with ffmpeg");
        return;
    }
    std::vector<double> openMs, firstMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        mfreadervideo reader;
        if (plat::failed(reader.open(f.path, false, false, -1))) {
            state.SkipWithError("reader failed");
            return;
        }
        openMs.push_back(t.nsecsElapsed() / 1e6);
        mfreadervideo::Sample s;
        if (plat::failed(reader.getVideoFrame3(0, &s)) || !s) {
            state.SkipWithError("no first frame");
            return;
        }
        benchmark::DoNotOptimize(s->image().constBits());
        firstMs.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        s.reset();
        reader.close();
        state.ResumeTiming();
    }
    state.counters["open_median_ms"] = median(openMs);
    state.counters["first_frame_median_ms"] = median(firstMs);
}
BENCHMARK(BM_OpenReader)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 4:2:0 conversions' form the case asks for: the plain one (argument 0) or AVX2 (1); false,
// with the case skipped, when this machine has no AVX2.
bool chooseYuvForm(benchmark::State &state)
{
    const bool lanes = state.range(0) == 1;
    if (lanes && !plat::media::yuvLanesAvailable()) {
        state.SkipWithError("no AVX2 on this machine");
        return false;
    }
    plat::media::setYuvLanesEnabled(lanes);
    return true;
}

// Every exported picture's conversion to 4:2:0, at 1080p: the eight-pixel form (argument 1)
// against the plain one (0).
void BM_BgraToYuv420(benchmark::State &state)
{
    const int width = 1920, height = 1080;
    std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
    QRandomGenerator random(7);
    for (std::uint8_t &b : bgra)
        b = std::uint8_t(random.bounded(256));
    std::vector<std::uint8_t> planes(std::size_t(width) * height * 3 / 2);
    plat::media::YuvPlanes out;
    out.data[0] = planes.data();
    out.data[1] = out.data[0] + width * height;
    out.data[2] = out.data[1] + width * height / 4;
    out.stride[0] = width;
    out.stride[1] = out.stride[2] = width / 2;
    if (!chooseYuvForm(state))
        return;
    for (auto _ : state) {
        plat::media::bgraToYuv420(bgra.data(), width * 4, width, height, out, true);
        benchmark::DoNotOptimize(planes.data());
    }
    plat::media::setYuvLanesEnabled(true);
}
BENCHMARK(BM_BgraToYuv420)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A decoded 1080p frame drawn into the encoder's picture with the overscan margin, from BT.601
// limited to BT.709 full (the dearest colour step), on one thread: the plain form (first argument
// 0) against the AVX2 one (1).
void BM_FitYuv420(benchmark::State &state)
{
    const int width = 1920, height = 1080;
    std::vector<std::uint8_t> source(plat::media::i420Size(width, height));
    QRandomGenerator random(7);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = std::uint8_t(16 + (i % 200) + random.bounded(20));
    const plat::media::YuvPlanes in = plat::media::i420Planes(source.data(), width, height);
    plat::media::YuvSource src{};
    for (int p = 0; p < 3; ++p) {
        src.data[p] = in.data[p];
        src.stride[p] = in.stride[p];
    }
    src.width = width;
    src.height = height;
    src.colour = {plat::media::YuvMatrix::Bt601, false};
    std::vector<std::uint8_t> picture(plat::media::i420Size(width, height));
    const plat::media::YuvPlanes out = plat::media::i420Planes(picture.data(), width, height);
    if (!chooseYuvForm(state))
        return;
    const plat::media::YuvColour to{plat::media::YuvMatrix::Bt709, true};
    const plat::media::YuvFitRect place{-0.0025, -0.0025, 1.005, 1.005};
    // The second argument: the whole frame at once (0), or in the 32 bands the export's eight
    // workers take, each band setting the fit up again (1) or all of them running one (2).
    const int bands = state.range(1) == 0 ? 1 : 32;
    const auto bandRows = [&](int b) { return height / 2 * b / bands * 2; };
    for (auto _ : state) {
        if (state.range(1) == 2) {
            const plat::media::YuvFit fit(src, width, height, to, place);
            for (int b = 0; b < bands; ++b)
                fit.run(src, out, bandRows(b), bandRows(b + 1));
        } else {
            for (int b = 0; b < bands; ++b)
                plat::media::fitYuv420(src, out, width, height, to, place, bandRows(b),
                                       bandRows(b + 1));
        }
        benchmark::DoNotOptimize(picture.data());
    }
    plat::media::setYuvLanesEnabled(true);
}
BENCHMARK(BM_FitYuv420)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
