// Every library pixel program at 960 x 540 on all cores and on one thread (ms per frame; on a busy
// machine the one-thread numbers, best of a few repetitions, show the cost per pixel), the coded
// transitions, tilt-shift and pan-and-zoom through their classes, and the Gaussian blur at 1080p on
// 8 threads. Targets: under 10 ms per program, under 30 ms for the heavy ones (Cross Zoom, Bokeh,
// Water Color, Old Movie), the 1080p blur under 10 ms.

#include "core/dxcore/effects/gaussianblur.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/dxcore/effects/motion.h"
#include "core/dxcore/effects/tiltshift.h"
#include "core/dxcore/effects/transitionfactory.h"
#include "enginefixture.h"
#include "programcases.h"
#include "programharness.h"

#include <QVariantHash>
#include <benchmark/benchmark.h>
#include <memory>
#include <thread>

namespace {

constexpr int kW = 960, kH = 540;

int allCores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

void runProgram(benchmark::State &state, const fxtest::ProgramCase &c, bool oneThread)
{
    static fxtest::Harness allCoresHarness(allCores());
    static fxtest::Harness oneThreadHarness(1);
    fxtest::Harness &harness = oneThread ? oneThreadHarness : allCoresHarness;
    gfx::Device *device = harness.device();
    const gfx::PixelProgram *program = harness.catalogue().find(c.guid);
    if (!program) {
        state.SkipWithError("program not registered");
        return;
    }
    const auto a = harness.upload(fxtest::scene(kW, kH));
    const auto b = harness.upload(fxtest::ramp2(kW, kH));
    const auto target = harness.target(kW, kH);
    gfx::Ref<gfx::Buffer> buffer;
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
    call.inputs[1] = c.inputs > 1 ? b.get() : nullptr;
    call.samplers[0] = gfx::AddressMode::Border;
    call.samplers[1] = gfx::AddressMode::Mirror;
    call.constants = buffer.get();
    device->draw(call);
    for (auto _ : state)
        benchmark::DoNotOptimize(device->draw(call));
    if (!oneThread)
        state.SetLabel(c.heavy ? "heavy: target 30 ms" : "target 10 ms");
}

void runEffect(benchmark::State &state, int threads, QSize size,
               const std::function<std::unique_ptr<dxeffect>()> &make, bool twoInputs)
{
    fxtest::EngineFixture fx(size, threads);
    const fxtest::Picture a = fx.texture(fxtest::scene(size.width(), size.height()));
    const fxtest::Picture b = fx.texture(fxtest::ramp2(size.width(), size.height()));
    const fxtest::Picture out = fx.texture(size.width(), size.height());
    std::unique_ptr<dxeffect> effect = make();
    gfx::ShaderResourceView *inputs[2] = {a.srv.get(), b.srv.get()};
    // Warm-up: work textures and buffers are made by the first draw, not per frame.
    effect->apply(fx.engine.get(), inputs, twoInputs ? 2 : 1, out.rtv.get(), true, QRectF());
    for (auto _ : state)
        benchmark::DoNotOptimize(effect->apply(fx.engine.get(), inputs, twoInputs ? 2 : 1,
                                               out.rtv.get(), true, QRectF()));
}

void registerAll()
{
    for (const bool oneThread : {false, true}) {
        for (const fxtest::ProgramCase &c : fxtest::programCases())
            benchmark::RegisterBenchmark(
                qPrintable(QString::fromLatin1(oneThread ? "program1t/" : "program/") + c.name),
                [c, oneThread](benchmark::State &s) { runProgram(s, c, oneThread); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }

    for (const char *id : {transitionFactory::kLayout, transitionFactory::kElasticFall,
                           transitionFactory::kElasticZoom, transitionFactory::kWarpSimple,
                           transitionFactory::kSpin180, transitionFactory::kEdgeSimple,
                           transitionFactory::kEdgeBounce}) {
        const QString guid = QString::fromLatin1(id);
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("coded/") + guid),
                                     [guid](benchmark::State &s) {
                                         runEffect(
                                             s, allCores(), QSize(kW, kH),
                                             [guid] {
                                                 auto t = std::make_unique<transitionFactory>(guid);
                                                 t->setProgress(0.3f);
                                                 return std::unique_ptr<dxeffect>(std::move(t));
                                             },
                                             true);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("effect/tiltshift 960x540",
                                 [](benchmark::State &s) {
                                     runEffect(
                                         s, allCores(), QSize(kW, kH),
                                         [] {
                                             auto t = std::make_unique<tiltshift>();
                                             t->setBand(102, 153);
                                             return std::unique_ptr<dxeffect>(std::move(t));
                                         },
                                         false);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        "effect/motion pan 960x540",
        [](benchmark::State &s) {
            runEffect(
                s, allCores(), QSize(kW, kH),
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
                false);
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("effect/gaussian blur 960x540",
                                 [](benchmark::State &s) {
                                     runEffect(
                                         s, allCores(), QSize(kW, kH),
                                         [] { return std::make_unique<gaussianBlur>(); }, false);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("effect/gaussian blur 1920x1080 8 threads",
                                 [](benchmark::State &s) {
                                     runEffect(
                                         s, 8, QSize(1920, 1080),
                                         [] { return std::make_unique<gaussianBlur>(); }, false);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    setUpLibraryEffects();
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
