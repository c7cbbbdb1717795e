// Preview composition at 960x540, frames per second (composition and read-back into the frame
// buffer, as the media processor does), on 2 threads and on all cores:
//  - one video clip (target >= 60 fps on 2 threads);
//  - one clip with a library effect (>= 30 fps);
//  - two clips with Dissolve (>= 30 fps);
//  - three tracks with picture-in-picture and a caption (>= 40 fps).
// And the resident size while a 10-minute project plays through (it must stay flat).
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dximagerender.h"
#include "core/dxcore/dxresource.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/videoplayinfo.h"
#include "core/videoprocessor.h"
#include "core/videoprocessorcontext.h"
#include "document/docclip.h"
#include "document/document.h"
#include "platform/process/processmemory.h"
#include "repositories/medialibraryitem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QResource>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <thread>

namespace {

// One second in Time units. Clips of 10 * S match the ten-second test video that makeVideo writes,
// and compose loops at 8 * S.
constexpr qint64 S = 10000000;
// One frame of the 30 fps test video: S / 30 = 333333.33, truncated. compose and longProject
// advance positions in these or related steps.
constexpr qint64 F = 333333;
// Key of the EffectProperties entry that picks the library effect applied by an effect clip
// (clipWithEffect) or a transition clip (dissolve).
const QString kShaderKey = QStringLiteral("{CAD03A6F-589E-4051-B38F-3E32BC0430C0}");

// Path of the generated test video. It stays empty when ffmpeg fails, and then every compose case
// reports "no video" and skips.
QString g_video;

// Prefers an ffmpeg found on PATH and falls back to the program fixed at build time through
// VVE_BENCH_FFMPEG.
QString ffmpegProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return found.isEmpty() ? QStringLiteral(VVE_BENCH_FFMPEG) : found;
}

// Encodes ten seconds of a 960x540, 30 fps test pattern as H.264 with a keyframe every 30 frames.
// Returns true only if the process finished and exited with 0.
bool makeVideo(const QString &path)
{
    QProcess p;
    p.start(ffmpegProgram(),
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=960x540:rate=30:duration=10",
             "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "30", path});
    // waitForFinished(-1) never times out, so main blocks until the encode is done, before any
    // benchmark is registered.
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// Owns a Document built up track by track and clip by clip, and deletes it on destruction. compose
// creates the project before its context, so the document outlives the context that points at it.
class Project
{
public:
    Project() : doc(new Document()) {}
    ~Project() { delete doc; }

    // Uuids come from a running count: the first track is {track-0}, the second {track-1}, and the
    // same count is passed as the track's index.
    QString track(Enums::TrackType type, bool muted = false)
    {
        const QString uuid = QStringLiteral("{track-%1}").arg(m_tracks);
        QHash<QString, QVariant> props;
        // Only a muted track gets the Muted property. pipAndCaption uses this for the overlay
        // track.
        if (muted)
            props.insert(QStringLiteral("Muted"), true);
        doc->loadTrack(type, uuid, m_tracks++, props);
        return uuid;
    }

    // A clip with a file is described as ten seconds of 960x540, matching makeVideo. Effect,
    // transition and text clips pass no file and get neither property.
    QSharedPointer<DocClip> clip(const QString &track, Enums::ClipType type, const QString &uuid,
                                 qint64 position, qint64 duration, const QString &file = {})
    {
        MediaLibraryItem item;
        item.type = type;
        item.uuid = uuid + QStringLiteral("-item");
        if (!file.isEmpty()) {
            item.fileInfo = QFileInfo(file);
            item.properties.insert(QStringLiteral("Duration"), QVariant::fromValue(Time(10 * S)));
            item.properties.insert(QStringLiteral("ImageSize"), QSize(960, 540));
        }
        auto c = QSharedPointer<DocClip>::create(type, track, item, Time(position), Time(duration),
                                                 uuid);
        doc->loadClip(c, track);
        // Durations are recomputed after every clip, so the document length always covers the
        // clips added so far.
        doc->updateDurations();
        return c;
    }

    Document *doc;

private:
    int m_tracks = 0;
};

std::unique_ptr<Project> oneClip()
{
    auto p = std::make_unique<Project>();
    p->clip(p->track(Enums::VideoTrack), Enums::VideoClip, "v", 0, 10 * S, g_video);
    return p;
}

// The effect clip "e" sits on a second video track over the same ten seconds. The video clip names
// it in VideoEffects to apply it.
std::unique_ptr<Project> clipWithEffect()
{
    auto p = std::make_unique<Project>();
    const QString video = p->track(Enums::VideoTrack);
    const QString fx = p->track(Enums::VideoTrack);
    auto v = p->clip(video, Enums::VideoClip, "v", 0, 10 * S, g_video);
    auto e = p->clip(fx, Enums::EffectClip, "e", 0, 10 * S);
    // "Sepia"
    e->setProperty(
        "EffectProperties",
        QVariantHash{{kShaderKey, QStringLiteral("{3BBF7A8E-A555-4BC9-9F92-AF9736C83F31}")}});
    v->setProperty("VideoEffects", QStringList{"e"});
    return p;
}

// Both clips span 0 to 10 s on one track. Each names the other and transition clip "t" through its
// Right or Left transition, and "t" records the order in TransitionPath "a_b".
std::unique_ptr<Project> dissolve()
{
    auto p = std::make_unique<Project>();
    const QString video = p->track(Enums::VideoTrack);
    const QString transitions = p->track(Enums::TransitionsTrack);
    auto a = p->clip(video, Enums::VideoClip, "a", 0, 10 * S, g_video);
    auto b = p->clip(video, Enums::VideoClip, "b", 0, 10 * S, g_video);
    TransitionInfo right{Time(10 * S), "b", "t"};
    TransitionInfo left{Time(10 * S), "a", "t"};
    a->setProperty("RightTransition", QVariant::fromValue(right));
    b->setProperty("LeftTransition", QVariant::fromValue(left));
    auto t = p->clip(transitions, Enums::TransitionClip, "t", 0, 10 * S);
    t->setProperty(
        "EffectProperties",
        QVariantHash{{kShaderKey, QStringLiteral("{D7D80A6A-CD3E-4390-B9F2-D2BD30C5061E}")}});
    t->setProperty("TransitionPath", QStringLiteral("a_b"));
    return p;
}

// Main clip m, overlay o on a muted track, and caption c on a text track. o and c are attached to
// m through LinkedClips and TextEffects.
std::unique_ptr<Project> pipAndCaption()
{
    auto p = std::make_unique<Project>();
    const QString video = p->track(Enums::VideoTrack);
    const QString overlay = p->track(Enums::VideoTrack, true);
    const QString text = p->track(Enums::TextTrack);
    auto m = p->clip(video, Enums::VideoClip, "m", 0, 10 * S, g_video);
    auto o = p->clip(overlay, Enums::VideoClip, "o", 0, 10 * S, g_video);
    o->setProperty("PiP", true);
    // PiP geometry as fractions of the frame: a half-size rounded rectangle placed at 0.7, 0.3.
    ClipProperties::PiPGeometryStruct g;
    g.x = 0.7;
    g.y = 0.3;
    g.width = 0.5;
    g.height = 0.5;
    g.shape = Enums::PiPShapeType::RoundRect;
    o->setProperty("PiPGeometry", QVariant::fromValue(g));
    auto t = p->clip(text, Enums::TextClip, "c", 0, 10 * S);
    t->setProperty("Html", QStringLiteral("<p>Preview caption</p>"));
    t->setProperty("TextPreset", QStringLiteral("{443A2A1F-F836-4EE8-BF3D-85B0A264E1D8}"));
    t->setProperty("TextDuration", QVariant::fromValue(qint64(10 * S)));
    m->setProperty("LinkedClips", QStringList{"o"});
    m->setProperty("TextEffects", QStringList{"c"});
    return p;
}

// Composes frame after frame (looping over the first 8 s) and reads each back.
void compose(benchmark::State &state, int threads, std::unique_ptr<Project> (*make)())
{
    if (g_video.isEmpty()) {
        state.SkipWithError("no video");
        return;
    }
    auto project = make();
    VideoProcessorContext context;
    // registerAll runs each case once with 2 device threads and once with one per hardware thread.
    context.deviceThreads = threads;
    if (plat::failed(context.init(QSize(960, 540), VideoProcessorContext::Play))) {
        state.SkipWithError("context");
        return;
    }
    context.document = project->doc;
    dximagerender readBack(context.device.get());
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    qint64 position = 0;
    int failures = 0;
    for (auto _ : state) {
        VideoPlayInfo info;
        info.position = position;
        info.buildForVideo(project->doc, nullptr, false);
        dxresource *frame = nullptr;
        // A failed composition is counted in the failures counter rather than ending the run. Any
        // frame that came back is still read back and released.
        if (videoprocessor::composeFrame(info, &context, &frame) != plat::kOk)
            ++failures;
        if (frame) {
            readBack.toImagePooled(context.engine->resourceManager(), frame->srv(), &image, true);
            frame->release();
        }
        position += F;
        // Wraps before the clips end at 10 s. 240 steps of F reach 79999920, still under 8 * S,
        // and the 241st reaches 80333253 and resets, so each loop covers 241 frames.
        if (position >= 8 * S)
            position = 0;
    }
    // kIsRate divides the iteration count by the elapsed time, which gives frames per second.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = failures;
}

// Plays a 10-minute project (sixty 10-second clips) through, one frame per second of it, and
// reports the resident size after the first minute and at the end.
void longProject(benchmark::State &state)
{
    // Sixty clips back to back: clip i spans i * 10 s to (i + 1) * 10 s, so the track ends at 600
    // s.
    Project project;
    const QString video = project.track(Enums::VideoTrack);
    for (int i = 0; i < 60; ++i)
        project.clip(video, Enums::VideoClip, QStringLiteral("v%1").arg(i), i * 10 * S, 10 * S,
                     g_video);
    VideoProcessorContext context;
    context.deviceThreads = 2;
    context.init(QSize(960, 540), VideoProcessorContext::Play);
    context.document = project.doc;
    dximagerender readBack(context.device.get());
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    qint64 afterMinute = 0;
    qint64 atEnd = 0;
    for (auto _ : state) {
        for (qint64 t = 0; t < 600 * S; t += S / 2) {
            VideoPlayInfo info;
            info.position = t;
            info.buildForVideo(project.doc, nullptr, false);
            dxresource *frame = nullptr;
            videoprocessor::composeFrame(info, &context, &frame);
            if (frame) {
                readBack.toImagePooled(context.engine->resourceManager(), frame->srv(), &image,
                                       true);
                frame->release();
            }
            // 60 * S is a multiple of S / 2, so t hits it exactly and the one-minute sample is
            // taken once per pass.
            if (t == 60 * S)
                plat::process::memoryUsage(nullptr, &afterMinute);
        }
        // Sampled after the whole pass. With Iterations(1) this happens once.
        plat::process::memoryUsage(nullptr, &atEnd);
    }
    // Bytes to MiB. A flat run shows about the same value in both counters.
    state.counters["rss_after_1min_MiB"] = double(afterMinute) / (1024 * 1024);
    state.counters["rss_at_10min_MiB"] = double(atEnd) / (1024 * 1024);
}

void registerAll()
{
    // hardware_concurrency may return 0, so at least one thread is assumed.
    const int all = int(std::max(1u, std::thread::hardware_concurrency()));
    struct Case
    {
        const char *name;
        std::unique_ptr<Project> (*make)();
    } cases[] = {{"one video clip", oneClip},
                 {"clip with library effect", clipWithEffect},
                 {"two clips with Dissolve", dissolve},
                 {"three tracks, picture-in-picture and caption", pipAndCaption}};
    for (const Case &c : cases) {
        // On a two-thread machine both runs use 2 threads and are registered under the same name.
        for (int threads : {2, all}) {
            const std::string name = std::string("compose 960x540/") + c.name + "/" +
                                     std::to_string(threads) + " threads";
            // The function pointer is copied into the lambda because the cases array is local and
            // is gone by the time the benchmark runs.
            auto make = c.make;
            benchmark::RegisterBenchmark(
                name.c_str(), [threads, make](benchmark::State &s) { compose(s, threads, make); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(2.0);
        }
    }
    benchmark::RegisterBenchmark("play 10-minute project/resident size", longProject)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is constructed, so the bench needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Registered by name so the TransitionInfo values stored as QVariant in dissolve can be used
    // through the meta-type system.
    qRegisterMetaType<TransitionInfo>("TransitionInfo");
    // Fonts and textures are registered before any case composes the caption or effects.
    QResource::registerResource(QStringLiteral(VVE_TEXT_RESOURCE_DIR "/fonts.rcc"),
                                QStringLiteral("/customFonts"));
    QResource::registerResource(QStringLiteral(VVE_TEXT_RESOURCE_DIR "/textures.rcc"),
                                QStringLiteral("/"));
    // Library effects are set up before any case uses their ids.
    setUpLibraryEffects();
    // The temporary directory lives until main returns, so the video lasts through every run and
    // is removed afterwards.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bench_960x540.mp4");
    if (makeVideo(path))
        g_video = path;
    // Registered at run time because the names and thread counts depend on hardware_concurrency.
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
