// The preview page playing a generated clip at Normal preview quality in real time, on a sound
// device that consumes at the speed of the wall clock. Counters per played clip:
//  - newFramePct: the share of the page's clock ticks after which a new frame reached the screen
//    (target >= 95 %);
//  - paintMeanMs, paintP99Ms, paintMaxMs: the GUI thread's paint of the video widget (target:
//    within 5 ms);
//  - paintCpuP99Ms: the 99th percentile of the GUI thread's own CPU time in those paints (a paint
//    whose wall time is far above it waited, for a core of the busy machine or for a lock);
//  - ticks, paints: how many of each were seen; scaledPaints: paints whose frame had not been
//    drawn ahead for the widget (it scaled the frame, or copied its own scaling of it);
//  - waitPct: ticks before the clock started (the processor starts it once two thirds of the
//    frame cache are full);
//  - sameFramePct: ticks whose clock reading fell into the same frame as the tick before (the
//    timer is 33 ms on 33.3 ms frames, so at least 1 %; more when ticks or clock readings jitter);
//  - lateFramePct: ticks whose due frame had moved on but whose paint showed no new frame (the
//    frame was not composed in time);
//  - tickJitterMs: the standard deviation of the clock's advance between two ticks while it runs,
//    and timerJitterMs that of the wall time between them, whose mean is tickMs.
// BM_PlayToMovingPicture: the time from Play to a moving picture (the clock two frames on, and a
// frame two frames on reached the screen), on a project just shown (its first picture there) and
// on one the page sat on idle for a while, quiet and with busy threads at twice the cores beside
// it. Counters: meanMs, minMs and maxMs over the presses.
// The play length is 30 s; VVE_BENCH_PLAY_SECONDS sets another. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise (e.g. xcb under xvfb-run).
#include "application.h"
#include "core/audiorender.h"
#include "core/core.h"
#include "core/mediaprocessor.h"
#include "core/videorender.h"
#include "document/docclip.h"
#include "document/document.h"
#include "guipaint.h"
#include "platform/audio/fakebackend.h"
#include "repositories/medialibraryitem.h"
#include "shared/settingsprovider.h"
#include "ui/player/player.h"
#include "ui/player/rendercontainer.h"
#include "vordesktopapp/vorapplication.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {

constexpr qint64 S = 10000000;

QString g_dir;
std::shared_ptr<plat::audio::FakeBackend> g_sound;

QString ffmpegProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return found.isEmpty() ? QStringLiteral(VVE_BENCH_FFMPEG) : found;
}

int playSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("VVE_BENCH_PLAY_SECONDS");
    return seconds > 0 ? seconds : 30;
}

// A clip of the test picture with a moving pattern, long enough to play through, with sound.
QString fixture(int height)
{
    const int width = height * 16 / 9;
    const QString path = g_dir + QStringLiteral("/play_%1p.mp4").arg(height);
    if (QFileInfo::exists(path))
        return path;
    QProcess p;
    const QString video = QStringLiteral("testsrc2=size=%1x%2:rate=30:duration=%3")
                              .arg(width)
                              .arg(height)
                              .arg(playSeconds() + 2);
    const QString audio =
        QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(playSeconds() + 2);
    p.start(ffmpegProgram(), {"-v", "error", "-y", "-f", "lavfi", "-i", video, "-f", "lavfi", "-i",
                              audio, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                              "yuv420p", "-g", "30", "-c:a", "aac", "-shortest", path});
    return p.waitForFinished(-1) && p.exitCode() == 0 ? path : QString();
}

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The 99th percentile of a sample in ms.
double p99Ms(std::vector<qint64> ns)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    return double(ns[std::min(ns.size() - 1, ns.size() * 99 / 100)]) / 1e6;
}

// The standard deviation of a sample.
double deviation(const std::vector<double> &values)
{
    if (values.size() < 2)
        return 0;
    double sum = 0, squares = 0;
    for (double v : values)
        sum += v;
    const double average = sum / double(values.size());
    for (double v : values)
        squares += (v - average) * (v - average);
    return std::sqrt(squares / double(values.size() - 1));
}

// Times every paint event that reaches the watched widget, around its whole delivery.
class BenchApp : public Application
{
public:
    using Application::Application;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (receiver != watched || event->type() != QEvent::Paint)
            return Application::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = threadCpuNs();
        const bool result = Application::notify(receiver, event);
        paintsNs.push_back(timer.nsecsElapsed());
        paintsCpuNs.push_back(threadCpuNs() - cpu);
        if (processor && processor->lockCurrentFrame().display().isNull())
            ++scaledPaints;
        return result;
    }

    QObject *watched = nullptr;
    mediaprocessor *processor = nullptr;
    std::vector<qint64> paintsNs;
    std::vector<qint64> paintsCpuNs;
    qint64 scaledPaints = 0;
};

BenchApp *benchApp()
{
    return static_cast<BenchApp *>(QCoreApplication::instance());
}

// One video clip with sound over the whole document.
void loadClip(Document *doc, const QString &file, int height)
{
    const qint64 length = qint64(playSeconds() + 2) * S;
    const QString track = QStringLiteral("{track-0}");
    doc->loadTrack(Enums::VideoTrack, track, 0, {});
    MediaLibraryItem item;
    item.type = Enums::VideoClip;
    item.uuid = QStringLiteral("v-item");
    item.fileInfo = QFileInfo(file);
    item.properties.insert(QStringLiteral("Duration"), QVariant::fromValue(Time(length)));
    item.properties.insert(QStringLiteral("ImageSize"), QSize(height * 16 / 9, height));
    item.properties.insert(QStringLiteral("HasAudioSubtrack"), true);
    doc->loadClip(QSharedPointer<DocClip>::create(Enums::VideoClip, track, item, Time(0),
                                                  Time(length), QStringLiteral("v")),
                  track);
    doc->updateDurations();
}

// Drives the fake sound device at the wall clock's pace for as long as it lives.
class DeviceAtWallPace
{
public:
    explicit DeviceAtWallPace(audiorender *output)
    {
        m_wall.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(4);
        QObject::connect(&m_timer, &QTimer::timeout, [this, output] {
            const qint64 now = m_wall.nsecsElapsed() / 100;
            g_sound->advance(now - m_consumed);
            m_consumed = now;
            if (output)
                output->wake();
        });
        m_timer.start();
    }

private:
    QElapsedTimer m_wall;
    QTimer m_timer;
    qint64 m_consumed = 0;
};

// Threads that only spin, twice as many as the machine has cores, for as long as it lives.
class BusyThreads
{
public:
    BusyThreads()
    {
        const unsigned count = 2 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) {
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
        }
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }
    BusyThreads(const BusyThreads &) = delete;
    BusyThreads &operator=(const BusyThreads &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Processes events until `done` holds or `ms` passed; whether it held.
template <class Pred> bool processUntil(Pred done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

void BM_PlayToMovingPicture(benchmark::State &state)
{
    const bool idle = state.range(0) != 0;
    const bool busy = state.range(1) != 0;
    constexpr int kHeight = 360;
    constexpr int kIdleMs = 3000;
    constexpr int kCeilingMs = 30000;
    const QString file = fixture(kHeight);
    if (file.isEmpty()) {
        state.SkipWithError("no fixture");
        return;
    }
    Document doc;
    loadClip(&doc, file, kHeight);
    std::unique_ptr<BusyThreads> load;
    if (busy)
        load = std::make_unique<BusyThreads>();
    std::vector<double> presses;
    for (auto _ : state) {
        // Before the page: its video thread counts into it until the page has gone.
        std::atomic<int> pictures{0};
        Player player;
        player.resize(1280, 800);
        player.show();
        mediaprocessor *processor = player.mediaProcessor();
        DeviceAtWallPace device(dynamic_cast<audiorender *>(processor->clock()));
        QObject::connect(processor, &mediaprocessor::hasNewFrame, [&pictures] { ++pictures; });
        player.onAppDocumentChanged(&doc);
        // The first picture on the page, as a user sees it when the project opens.
        if (!processUntil([&] { return pictures.load() > 0; }, kCeilingMs)) {
            state.SkipWithError("no first picture");
            return;
        }
        if (idle)
            processUntil([] { return false; }, kIdleMs);
        const qint64 frame = 333333;
        QElapsedTimer press;
        press.start();
        player.setState(Player::Playing);
        const bool moved = processUntil(
            [&] {
                return processor->clock()->time() >= 2 * frame &&
                       processor->lastPresentedTimestamp() >= 2 * frame;
            },
            kCeilingMs);
        const double ms = double(press.nsecsElapsed()) / 1e6;
        player.setState(Player::Paused);
        if (!moved) {
            state.SkipWithError("the picture did not move");
            return;
        }
        state.SetIterationTime(ms / 1000);
        presses.push_back(ms);
    }
    if (presses.empty())
        return;
    state.counters["meanMs"] =
        std::accumulate(presses.begin(), presses.end(), 0.0) / double(presses.size());
    state.counters["minMs"] = *std::min_element(presses.begin(), presses.end());
    state.counters["maxMs"] = *std::max_element(presses.begin(), presses.end());
}

BENCHMARK(BM_PlayToMovingPicture)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"idle", "busy"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_PlayerPlayback(benchmark::State &state)
{
    const int height = int(state.range(0));
    const QString file = fixture(height);
    if (file.isEmpty()) {
        state.SkipWithError("no fixture");
        return;
    }
    Document doc;
    loadClip(&doc, file, height);

    double newFramePct = 0, mean = 0, p99 = 0, worst = 0, samePct = 0, latePct = 0, waitPct = 0,
           jitter = 0, timerJitter = 0, tickMs = 0, cpuP99 = 0;
    qint64 ticks = 0, paints = 0, scaledPaints = 0;
    for (auto _ : state) {
        Player player;
        player.resize(1280, 800);
        player.show();
        QTimer *clockTimer = player.findChild<QTimer *>(QStringLiteral("PlayerClockTimer"));
        auto *output = dynamic_cast<audiorender *>(player.mediaProcessor()->clock());
        videorender *video = player.findChild<RenderContainer *>()->videoRender();
        player.onAppDocumentChanged(&doc);
        // The first picture and a cache ahead of it, as a user sees it before pressing play.
        QElapsedTimer wait;
        wait.start();
        while (player.mediaProcessor()->cachedFrameCount() < 8 && wait.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        // The device plays at the wall clock's pace.
        QElapsedTimer wall;
        QTimer device;
        device.setTimerType(Qt::PreciseTimer);
        device.setInterval(4);
        qint64 consumed = 0;
        QObject::connect(&device, &QTimer::timeout, [&] {
            const qint64 now = wall.nsecsElapsed() / 100;
            g_sound->advance(now - consumed);
            consumed = now;
            if (output)
                output->wake();
        });
        qint64 lastStamp = player.mediaProcessor()->lastPresentedTimestamp();
        qint64 tickCount = 0, newFrames = 0, sameFrame = 0, lateFrame = 0, waiting = 0;
        const qint64 frame = 333333;
        qint64 lastClock = -1, dueBefore = -1;
        bool lastRunning = false;
        std::vector<double> advances, intervals;
        qint64 lastTickNs = -1;
        // After the page's own handling of a tick: whether the paint of the previous tick put a
        // new frame on screen, and if not, why: the previous tick's clock reading lay in the
        // same frame as the one before it, or its frame was not ready.
        QObject::connect(clockTimer, &QTimer::timeout, [&] {
            const qint64 stamp = player.mediaProcessor()->lastPresentedTimestamp();
            const qint64 clock = player.mediaProcessor()->clock()->time();
            const bool running = player.mediaProcessor()->clock()->isRunning();
            if (tickCount > 0 && stamp != lastStamp)
                ++newFrames;
            else if (tickCount > 0 && !lastRunning)
                ++waiting;
            else if (tickCount > 0 && dueBefore >= 0 && lastClock / frame == dueBefore)
                ++sameFrame;
            else if (tickCount > 0)
                ++lateFrame;
            if (lastClock >= 0) {
                dueBefore = lastClock / frame;
                if (lastRunning)
                    advances.push_back(double(clock - lastClock) / 1e4);
            }
            lastRunning = running;
            const qint64 tickNs = wall.nsecsElapsed();
            if (lastTickNs >= 0)
                intervals.push_back(double(tickNs - lastTickNs) / 1e6);
            lastTickNs = tickNs;
            lastStamp = stamp;
            lastClock = clock;
            ++tickCount;
        });
        benchApp()->paintsNs.clear();
        benchApp()->paintsCpuNs.clear();
        benchApp()->scaledPaints = 0;
        benchApp()->processor = player.mediaProcessor();
        benchApp()->watched = video;
        wall.start();
        device.start();
        player.setState(Player::Playing);
        const qint64 endMs = qint64(playSeconds()) * 1000;
        while (wall.elapsed() < endMs && player.state() == Player::Playing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        player.setState(Player::Paused);
        device.stop();
        benchApp()->watched = nullptr;
        benchApp()->processor = nullptr;
        scaledPaints = benchApp()->scaledPaints;

        std::vector<qint64> paintsNs = benchApp()->paintsNs;
        std::sort(paintsNs.begin(), paintsNs.end());
        ticks = tickCount;
        paints = qint64(paintsNs.size());
        newFramePct = tickCount > 1 ? 100.0 * double(newFrames) / double(tickCount - 1) : 0;
        samePct = tickCount > 1 ? 100.0 * double(sameFrame) / double(tickCount - 1) : 0;
        latePct = tickCount > 1 ? 100.0 * double(lateFrame) / double(tickCount - 1) : 0;
        waitPct = tickCount > 1 ? 100.0 * double(waiting) / double(tickCount - 1) : 0;
        jitter = deviation(advances);
        timerJitter = deviation(intervals);
        if (!intervals.empty())
            tickMs =
                std::accumulate(intervals.begin(), intervals.end(), 0.0) / double(intervals.size());
        if (!paintsNs.empty()) {
            double sum = 0;
            for (qint64 ns : paintsNs)
                sum += double(ns);
            mean = sum / double(paintsNs.size()) / 1e6;
            p99 = p99Ms(paintsNs);
            cpuP99 = p99Ms(benchApp()->paintsCpuNs);
            worst = double(paintsNs.back()) / 1e6;
        }
    }
    state.counters["newFramePct"] = newFramePct;
    state.counters["paintMeanMs"] = mean;
    state.counters["paintP99Ms"] = p99;
    state.counters["paintMaxMs"] = worst;
    state.counters["paintCpuP99Ms"] = cpuP99;
    state.counters["sameFramePct"] = samePct;
    state.counters["lateFramePct"] = latePct;
    state.counters["waitPct"] = waitPct;
    state.counters["tickJitterMs"] = jitter;
    state.counters["timerJitterMs"] = timerJitter;
    state.counters["tickMs"] = tickMs;
    state.counters["ticks"] = double(ticks);
    state.counters["paints"] = double(paints);
    state.counters["scaledPaints"] = double(scaledPaints);
}

BENCHMARK(BM_PlayerPlayback)
    ->Arg(1080)
    ->Arg(720)
    ->ArgName("height")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    // One sound device that the bench drives at the wall clock's pace.
    g_sound = std::make_shared<plat::audio::FakeBackend>();
    g_sound->addDevice(QStringLiteral("d"), QStringLiteral("Speakers"));
    g_sound->setDefaultDevice(QStringLiteral("d"));
    plat::audio::setBackend(g_sound);
    int result = 0;
    {
        BenchApp app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        auto *settings = new SettingsProvider(
            VorApplication::appConfigDir() + QStringLiteral("/vorvideoeditor.ini"),
            QSettings::IniFormat, &app);
        app.setSettings(settings);
        app.ui();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
        core::instance()->checkCapabilities();
        paintLikeTheGui();
        g_dir = home.path();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    plat::audio::setBackend(nullptr);
    g_sound.reset();
    return result;
}
