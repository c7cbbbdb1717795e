// Export of a project of one 1080p clip to MP4 at the default quality:
//  - the time from cancelling an export three seconds in to the end of its thread, per format;
//  - frames per second of the export beside the ffmpeg program encoding the same source with
//    libx264 at the same preset and bitrate (target ratio >= 0.8);
//  - peak resident memory of a 20-second and a 2-minute export, each in a process of its own
//    (target: within 10 % of each other);
//  - wall and processor time of the export of a 30-second clip in a process of its own, in
//    rounds alternating with the ffmpeg program on the same clip (libx264 veryfast, High, the
//    export's bitrate), min/median/max of each. Run the program under `taskset` to compare both
//    on fewer cores: the children keep its affinity.
// The project is composed by the export's own media processor and mixer, as in the program.
#include "../tests/core/playback/playbacktestdoc.h"
#include "benchffmpeg.h"
#include "core/core.h"
#include "core/export/exportpresets.h"
#include "core/export/mediaencoder.h"
#include "core/time.h"
#include "document/document.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kFps = 30;
constexpr qint64 kTicks = 10000000;
const QSize kSize(1920, 1080);

using BenchFfmpeg::run;

// The ffmpeg program's encoding of the same source as the export's: libx264 at the same preset,
// profile and bitrate, AAC sound.
QStringList x264Args(const QString &input, int bitrate, const QString &output)
{
    return {QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-y"),
            QStringLiteral("-i"),
            input,
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("veryfast"),
            QStringLiteral("-profile:v"),
            QStringLiteral("high"),
            QStringLiteral("-b:v"),
            QString::number(bitrate),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"),
            QStringLiteral("aac"),
            QStringLiteral("-b:a"),
            QStringLiteral("192k"),
            output};
}

bool makeClip(const QString &path, int seconds)
{
    const QString d = QString::number(seconds);
    return run({"-v",
                "error",
                "-y",
                "-f",
                "lavfi",
                "-i",
                "testsrc2=size=1920x1080:rate=30:duration=" + d,
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=440:sample_rate=48000:duration=" + d,
                "-c:v",
                "libx264",
                "-preset",
                "ultrafast",
                "-g",
                "60",
                "-pix_fmt",
                "yuv420p",
                "-c:a",
                "aac",
                "-shortest",
                path});
}

int defaultQuality()
{
    for (const ExportQualityPreset &q : exportQualities())
        if (q.isDefault)
            return q.quality;
    return 2;
}

// A project of the one clip and its export at the default quality.
struct ClipExport
{
    PlaybackDoc project;
    mediaencoder encoder;
    ClipExport(const QString &clip, const QString &output, int seconds)
    {
        project.addClip(project.addTrack(Enums::VideoTrack), Enums::VideoClip, "clip", 0,
                        seconds * kTicks, clip, seconds * kTicks, {}, kSize, true);
        encoder.setDocument(project.doc);
        encoder.setOutputPath(output);
        encoder.setSize(kSize);
        encoder.setQuality(defaultQuality());
    }
    // Handles events while the export runs and `more` holds; wakes at least every 5 ms to see
    // the end, never spins.
    template <typename More> void runWhile(More more)
    {
        QTimer wake;
        wake.start(5);
        while (encoder.isRunning() && more())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

// Exports the clip; true when it completed.
bool exportClip(const QString &clip, const QString &output, int seconds)
{
    ClipExport run(clip, output, seconds);
    bool completed = false;
    QObject::connect(&run.encoder, &mediaencoder::completed, [&] { completed = true; });
    run.encoder.start();
    run.runWhile([] { return true; });
    QCoreApplication::processEvents();
    return completed;
}

// Cancels the export once three seconds of it are written; the time the cancel took (it returns
// when the export thread has ended), or -1.
double cancelAfterThreeSeconds(const QString &clip, const QString &output, int seconds)
{
    ClipExport run(clip, output, seconds);
    std::atomic<bool> far{false};
    QObject::connect(&run.encoder, &mediaencoder::currentTime,
                     [&](qlonglong t) { far = far || t >= 3 * kTicks; });
    run.encoder.start();
    run.runWhile([&] { return !far; });
    if (!run.encoder.isRunning())
        return -1;
    QElapsedTimer t;
    t.start();
    run.encoder.cancel();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();
    return ms;
}

struct Fixture
{
    QTemporaryDir dir;
    QString clip;
    bool ok = false;
    Fixture()
    {
        clip = dir.filePath(QStringLiteral("clip20.mp4"));
        ok = dir.isValid() && makeClip(clip, 20);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ExportMp4Fps(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("fixture");
        return;
    }
    core::instance();
    const int frames = 20 * kFps;
    const int bitrate =
        mediaencoder::videoBitrate(kSize, kFps, mediaencoder::qualityFactor(defaultQuality()));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!exportClip(f.clip, f.dir.filePath(QStringLiteral("ours.mp4")), 20)) {
            state.SkipWithError("export");
            return;
        }
        ours = frames * 1000.0 / double(t.elapsed());
        t.restart();
        if (!run(x264Args(f.clip, bitrate, f.dir.filePath(QStringLiteral("theirs.mp4"))))) {
            state.SkipWithError("ffmpeg");
            return;
        }
        theirs = frames * 1000.0 / double(t.elapsed());
    }
    state.counters["export_fps"] = ours;
    state.counters["ffmpeg_fps"] = theirs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_ExportMp4Fps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CancelExport(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("fixture");
        return;
    }
    core::instance();
    static const char *const kNames[] = {"cancel.mp4", "cancel.webm", "cancel.mp3"};
    const QString output = f.dir.filePath(QLatin1String(kNames[state.range(0)]));
    for (auto _ : state) {
        const double ms = cancelAfterThreeSeconds(f.clip, output, 20);
        if (ms < 0) {
            state.SkipWithError("export");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_CancelExport)
    ->ArgName("mp4_webm_mp3")
    ->DenseRange(0, 2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Peak resident memory of an export in a child process of its own.
double childPeakKb(const QString &clip, const QString &output, int seconds)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--rss-export"), clip, output, QString::number(seconds)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return 0;
    return p.readAllStandardOutput().trimmed().toDouble();
}

void BM_ExportPeakMemory(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString clip120 = f.dir.filePath(QStringLiteral("clip120.mp4"));
    if (!f.ok || !makeClip(clip120, 120)) {
        state.SkipWithError("fixture");
        return;
    }
    double short20 = 0, long120 = 0;
    for (auto _ : state) {
        short20 = childPeakKb(f.clip, f.dir.filePath(QStringLiteral("m20.mp4")), 20);
        long120 = childPeakKb(clip120, f.dir.filePath(QStringLiteral("m120.mp4")), 120);
    }
    state.counters["peak_20s_mb"] = short20 / 1024.0;
    state.counters["peak_2min_mb"] = long120 / 1024.0;
    state.counters["ratio"] = short20 > 0 ? long120 / short20 : 0;
}
BENCHMARK(BM_ExportPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

using BenchFfmpeg::ChildTimes;
using BenchFfmpeg::spawnTimed;

void setSpread(benchmark::State &state, const std::string &name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_med"] = values[values.size() / 2];
    state.counters[name + "_max"] = values.back();
}

void BM_ExportMp4AgainstFfmpeg(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString clip30 = f.dir.filePath(QStringLiteral("clip30.mp4"));
    if (!f.ok || (!QFile::exists(clip30) && !makeClip(clip30, 30))) {
        state.SkipWithError("fixture");
        return;
    }
    const int bitrate =
        mediaencoder::videoBitrate(kSize, kFps, mediaencoder::qualityFactor(defaultQuality()));
    const QStringList ffmpegArgs =
        x264Args(clip30, bitrate, f.dir.filePath(QStringLiteral("theirs30.mp4")));
    const QStringList ourArgs{QStringLiteral("--rss-export"), clip30,
                              f.dir.filePath(QStringLiteral("ours30.mp4")), QStringLiteral("30")};
    constexpr int kRounds = 3;
    std::vector<double> ourWall, ourCpu, theirWall, theirCpu;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const ChildTimes ours = spawnTimed(QCoreApplication::applicationFilePath(), ourArgs);
            const ChildTimes theirs = spawnTimed(BenchFfmpeg::program(), ffmpegArgs);
            if (ours.wall < 0 || theirs.wall < 0) {
                state.SkipWithError(ours.wall < 0 ? "export" : "ffmpeg");
                return;
            }
            ourWall.push_back(ours.wall);
            ourCpu.push_back(ours.cpu);
            theirWall.push_back(theirs.wall);
            theirCpu.push_back(theirs.cpu);
        }
    }
    setSpread(state, "export_wall_s", ourWall);
    setSpread(state, "ffmpeg_wall_s", theirWall);
    setSpread(state, "export_cpu_s", ourCpu);
    setSpread(state, "ffmpeg_cpu_s", theirCpu);
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["wall_ratio_med"] = median(ourWall) / median(theirWall);
    state.counters["cpu_ratio_med"] = median(ourCpu) / median(theirCpu);
}
BENCHMARK(BM_ExportMp4AgainstFfmpeg)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // the media processor keeps pixmaps
    if (argc == 5 && qstrcmp(argv[1], "--rss-export") == 0) {
        core::instance();
        if (!exportClip(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QByteArray(argv[4]).toInt()))
            return 1;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld\n", usage.ru_maxrss);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
