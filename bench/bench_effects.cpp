// Every library pixel program at 960 x 540 on all cores, on two threads (the preview's share of a
// two-core machine) and on one thread (ms per frame; on a busy machine the one-thread numbers,
// best of a few repetitions, show the cost per pixel), the coded transitions, tilt-shift and
// pan-and-zoom through their classes, and the Gaussian blur at 1080p on 8 threads, each beside a
// memcpy of the frame. Targets: under 10 ms per program on all cores, under 30 ms for the heavy
// ones (Cross Zoom, Bokeh, Water Color, Old Movie), under 33 ms on two threads, the 1080p blur
// under 10 ms. Everything runs after QPainter has painted, as in the application.

#include "core/dxcore/effects/gaussianblur.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/dxcore/effects/motion.h"
#include "core/dxcore/effects/tiltshift.h"
#include "core/dxcore/effects/transitionfactory.h"
#include "enginefixture.h"
#include "guipaint.h"
#include "programcases.h"
#include "programharness.h"

#include <QVariantHash>
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 960, kH = 540;

// hardware_concurrency may report 0 when unknown; the max makes that count as one thread.
int allCores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// One harness (device and worker pool) per thread count, made on first use.
fxtest::Harness &harnessFor(int threads)
{
    // Harnesses stay alive until exit, keyed by thread count. Every benchmark with the same count
    // shares one, so building the device and pool is never timed again.
    static std::map<int, std::unique_ptr<fxtest::Harness>> harnesses;
    std::unique_ptr<fxtest::Harness> &h = harnesses[threads];
    if (!h)
        h = std::make_unique<fxtest::Harness>(threads);
    return *h;
}

void runProgram(benchmark::State &state, const fxtest::ProgramCase &c, int threads)
{
    fxtest::Harness &harness = harnessFor(threads);
    gfx::Device *device = harness.device();
    // A program missing from the catalogue skips its benchmark instead of drawing nothing.
    const gfx::PixelProgram *program = harness.catalogue().find(c.guid);
    if (!program) {
        state.SkipWithError("program not registered");
        return;
    }
    const auto a = harness.upload(fxtest::scene(kW, kH));
    const auto b = harness.upload(fxtest::ramp2(kW, kH));
    const auto target = harness.target(kW, kH);
    gfx::Ref<gfx::Buffer> buffer;
    // Constants are built for progress 0.4 at the frame size. A buffer is made and filled only
    // when the program has constants.
    const QByteArray k = c.constants(0.4f, kW, kH);
    if (!k.isEmpty()) {
        device->createBuffer(int(k.size()), &buffer);
        buffer->update(k.constData(), int(k.size()));
    }
    gfx::DrawCall call;
    call.target = target.get();
    call.clear = true;
    call.program = program;
    call.inputs[0] = a.get();
    // The second picture is bound only for programs that take two inputs.
    call.inputs[1] = c.inputs > 1 ? b.get() : nullptr;
    call.samplers[0] = gfx::AddressMode::Border;
    call.samplers[1] = gfx::AddressMode::Mirror;
    call.constants = buffer.get();
    // One untimed draw before the loop keeps the first call's setup out of the measurement.
    device->draw(call);
    for (auto _ : state)
        benchmark::DoNotOptimize(device->draw(call));
    // The all-cores check comes first, so on a two-core machine those runs carry the all-cores
    // target. One-thread runs get no label.
    if (threads == allCores())
        state.SetLabel(c.heavy ? "heavy: target 30 ms" : "target 10 ms");
    else if (threads == 2)
        state.SetLabel("target 33 ms");
}

void runEffect(benchmark::State &state, int threads, QSize size,
               const std::function<std::unique_ptr<dxeffect>()> &make, bool twoInputs)
{
    // Each run builds its own engine for the given size and thread count, so it shares nothing
    // with the harnesses above.
    fxtest::EngineFixture fx(size, threads);
    const fxtest::Picture a = fx.texture(fxtest::scene(size.width(), size.height()));
    const fxtest::Picture b = fx.texture(fxtest::ramp2(size.width(), size.height()));
    const fxtest::Picture out = fx.texture(size.width(), size.height());
    // The effect is made fresh per benchmark through its maker, with that maker's progress and
    // properties already set.
    std::unique_ptr<dxeffect> effect = make();
    gfx::ShaderResourceView *inputs[2] = {a.srv.get(), b.srv.get()};
    // Warm-up: work textures and buffers are made by the first draw, not per frame.
    effect->apply(fx.engine.get(), inputs, twoInputs ? 2 : 1, out.rtv.get(), true, QRectF());
    for (auto _ : state)
        benchmark::DoNotOptimize(effect->apply(fx.engine.get(), inputs, twoInputs ? 2 : 1,
                                               out.rtv.get(), true, QRectF()));
}

// A plain copy of one frame, the yardstick the other cases are read against.
void runMemcpy(benchmark::State &state, QSize size)
{
    // Four bytes per pixel: 960 x 540 gives 2,073,600 bytes and 1920 x 1080 gives 8,294,400.
    const std::size_t bytes = std::size_t(size.width()) * size.height() * 4;
    // The source is filled with 7 and the vector zero-fills the destination, so both buffers are
    // written before timing.
    std::vector<unsigned char> a(bytes, 7), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        // These two calls keep the compiler from dropping a copy whose result is never read.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

using EffectMaker = std::function<std::unique_ptr<dxeffect>()>;

struct EffectCase
{
    QString name;
    QSize size;
    EffectMaker make;
    bool twoInputs;
    // runEffect resolves 0 to allCores() when it runs, and threadSuffix leaves 0 out of the name.
    std::vector<int> threads; // 0: all cores
};

std::vector<EffectCase> effectCases()
{
    std::vector<EffectCase> cases;
    // Each coded transition is made at progress 0.3 with two inputs, and runs on all cores and on
    // one thread.
    for (const char *id : {transitionFactory::kLayout, transitionFactory::kElasticFall,
                           transitionFactory::kElasticZoom, transitionFactory::kWarpSimple,
                           transitionFactory::kSpin180, transitionFactory::kEdgeSimple,
                           transitionFactory::kEdgeBounce}) {
        const QString guid = QString::fromLatin1(id);
        cases.push_back({QStringLiteral("coded/") + guid,
                         QSize(kW, kH),
                         [guid] {
                             auto t = std::make_unique<transitionFactory>(guid);
                             t->setProgress(0.3f);
                             return std::unique_ptr<dxeffect>(std::move(t));
                         },
                         true,
                         {0, 1}});
    }
    cases.push_back({QStringLiteral("effect/tiltshift 960x540"),
                     QSize(kW, kH),
                     [] {
                         auto t = std::make_unique<tiltshift>();
                         t->setBand(102, 153);
                         return std::unique_ptr<dxeffect>(std::move(t));
                     },
                     false,
                     {0, 1}});
    cases.push_back({QStringLiteral("effect/motion pan 960x540"),
                     QSize(kW, kH),
                     [] {
                         auto m = std::make_unique<motion>(
                             QStringLiteral("{90B3A0A6-C3AF-4F06-B11A-A1CAEB57F74E}"));
                         QVariantHash props;
                         props.insert(QLatin1String(MotionProperties::kMode), 128);
                         props.insert(QLatin1String(MotionProperties::kDirection), 8);
                         m->setProperties(props);
                         m->setProgress(0.3f);
                         return std::unique_ptr<dxeffect>(std::move(m));
                     },
                     false,
                     {0, 1}});
    // One maker serves both blur sizes; each run calls it again for a new effect.
    const EffectMaker blur = [] { return std::make_unique<gaussianBlur>(); };
    cases.push_back(
        {QStringLiteral("effect/gaussian blur 960x540"), QSize(kW, kH), blur, false, {0, 1}});
    // The 1080p blur runs on 8 threads, the thread count of its 10 ms target, and on one thread
    // instead of all cores.
    cases.push_back(
        {QStringLiteral("effect/gaussian blur 1920x1080"), QSize(1920, 1080), blur, false, {8, 1}});
    return cases;
}

QString threadSuffix(int threads)
{
    // For example, 2 gives " 2t" and 0 gives an empty suffix.
    return threads == 0 ? QString() : QStringLiteral(" %1t").arg(threads);
}

void registerAll()
{
    // A memcpy yardstick is registered for each frame size the effects use.
    for (const QSize size : {QSize(kW, kH), QSize(1920, 1080)})
        benchmark::RegisterBenchmark(
            qPrintable(QStringLiteral("memcpy/%1x%2").arg(size.width()).arg(size.height())),
            [size](benchmark::State &s) { runMemcpy(s, size); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();

    // Every catalogue program is registered three times: all cores under "program/", then, for
    // example, two threads under "program2t/".
    for (const int threads : {allCores(), 2, 1}) {
        const QString prefix = threads == allCores() ? QStringLiteral("program/")
                                                     : QStringLiteral("program%1t/").arg(threads);
        for (const fxtest::ProgramCase &c : fxtest::programCases())
            benchmark::RegisterBenchmark(
                qPrintable(prefix + c.name),
                [c, threads](benchmark::State &s) { runProgram(s, c, threads); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }

    for (const EffectCase &c : effectCases())
        for (const int threads : c.threads)
            benchmark::RegisterBenchmark(qPrintable(c.name + threadSuffix(threads)),
                                         [c, threads](benchmark::State &s) {
                                             runEffect(s, threads == 0 ? allCores() : threads,
                                                       c.size, c.make, c.twoInputs);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    paintLikeTheGui();
    // The library effects are set up before registration, so programCases and the harnesses can
    // find them.
    setUpLibraryEffects();
    registerAll();
    // Initialize reads the command-line flags after all names are registered, so a filter can
    // match any of them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
