// The many-tap library programs at 960 x 540 on ONE thread (ms per frame). On a busy machine the
// all-cores numbers of bench_effects swing with the load; one thread, taken as the best of a few
// repetitions, shows the cost per pixel.

#include "programcases.h"
#include "programharness.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kW = 960, kH = 540;

void runProgram(benchmark::State &state, const fxtest::ProgramCase &c)
{
    static fxtest::Harness harness(1);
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
}

} // namespace

int main(int argc, char **argv)
{
    for (const fxtest::ProgramCase &c : fxtest::programCases())
        benchmark::RegisterBenchmark(qPrintable(QStringLiteral("program1t/") + c.name),
                                     [c](benchmark::State &s) { runProgram(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
