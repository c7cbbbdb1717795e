// Render passes at 1080p and 540p, on one thread and on all cores, after QPainter has painted as
// in the application. Each case also times a plain memcpy of the frame in the same run and
// reports the pass time as a multiple of it. Target: the 1080p transform pass within 25 ms on one
// thread and 5 ms on eight.

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/effectbuilder.h"
#include "core/dxcore/render.h"
#include "core/dxcore/shadercatalogue.h"
#include "guipaint.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Times four render passes: a copy through an effect builder, and three render objects set for a
// transform with rotation, a scaled fit and a colour change. Each case uses a fresh device, engine
// and pair of render textures. Every iteration is timed by the case's own steady clock as well as
// by the library. After the loop, a memcpy of one frame sets the baseline that the counters
// compare against. The sizes helper gives every pass the same four argument sets, and main paints
// once before any case runs.
enum class Pass { Copy, Transform, Fit, Colour };

// Takes the best of 20 copies, so one slow run caused by the scheduler does not set the baseline.
// DoNotOptimize and ClobberMemory keep the copy from being dropped.
double memcpyMs(std::size_t bytes)
{
    std::vector<unsigned char> a(bytes, 7), b(bytes);
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

void runPass(benchmark::State &state, Pass pass)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    // The third argument picks the thread count: 0 gives one thread, and 1 gives as many threads
    // as std::thread::hardware_concurrency reports.
    const int threads = state.range(2) ? int(std::thread::hardware_concurrency()) : 1;
    gfx::Ref<gfx::Device> device = gfx::Device::create(threads);
    std::unique_ptr<dxengine> engine(dxengine::create(device.get(), QSize(w, h)));
    gfx::Ref<gfx::Texture> srcTex, dstTex;
    gfx::Ref<gfx::ShaderResourceView> src;
    gfx::Ref<gfx::RenderTargetView> dst;
    createRenderTexture(device.get(), w, h, &srcTex, &src, nullptr);
    createRenderTexture(device.get(), w, h, &dstTex, nullptr, &dst);
    // Each pixel is opaque, with channels that vary in x and y: at (1, 1) red is 7, green 3 and
    // blue 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            srcTex->row(y)[x] = 0xff000000u | quint32((x * 7) & 255) << 16 |
                                quint32((y * 3) & 255) << 8 | quint32((x + y) & 255);

    effectBuilder copy(QString::fromLatin1(ShaderIds::kCopy));
    copy.setProperties({}, 0, 0.f);
    render transform;
    transform.setTransform(true, 0.5, 0.5, 0.8, 0.3);
    // Fitting a picture into the frame: scaled (with a little overscan) and moved, not rotated.
    render fit;
    fit.setTransform(true, 0.5, 0.5, 1.005, 0.0);
    render colour;
    colour.setBrightness(20);
    colour.setContrast(15);
    colour.setSaturation(30);
    colour.setHue(25.f);

    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        gfx::ShaderResourceView *in[] = {src.get()};
        switch (pass) {
        case Pass::Copy:
            copy.apply(engine.get(), in, 1, dst.get(), true, QRectF());
            break;
        case Pass::Transform:
            transform.draw(engine.get(), src.get(), dst.get(), true, QRect(), QRectF());
            break;
        case Pass::Fit:
            fit.draw(engine.get(), src.get(), dst.get(), true, QRect(), QRectF());
            break;
        case Pass::Colour:
            colour.draw(engine.get(), src.get(), dst.get(), true, QRect(), QRectF());
            break;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
    }
    // This is the mean time of the pass alone over the timed iterations. The memcpy baseline is
    // taken after the loop, so it is not counted in the library's time.
    const double ms = total / double(state.iterations());
    // Uses four bytes per pixel, as the quint32 rows do: 1920 x 1080 gives 8,294,400 bytes.
    const double base = memcpyMs(std::size_t(w) * h * 4);
    state.counters["threads"] = threads;
    state.counters["pass_ms"] = ms;
    state.counters["memcpy_ms"] = base;
    // A pass of 10 ms against a 2 ms copy reports 5.
    state.counters["x_memcpy"] = ms / base;
}

void BM_CopyPass(benchmark::State &s)
{
    runPass(s, Pass::Copy);
}
void BM_TransformPass(benchmark::State &s)
{
    runPass(s, Pass::Transform);
}
void BM_FitPass(benchmark::State &s)
{
    runPass(s, Pass::Fit);
}
void BM_ColourPass(benchmark::State &s)
{
    runPass(s, Pass::Colour);
}

// (width, height, all cores)
void sizes(benchmark::internal::Benchmark *b)
{
    // Gives four cases per pass: 1080p and 540p on one thread, then the same two sizes on all
    // cores.
    for (int all : {0, 1}) {
        b->Args({1920, 1080, all});
        b->Args({960, 540, all});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_CopyPass)->Apply(sizes);
BENCHMARK(BM_TransformPass)->Apply(sizes);
BENCHMARK(BM_FitPass)->Apply(sizes);
BENCHMARK(BM_ColourPass)->Apply(sizes);

int main(int argc, char **argv)
{
    paintLikeTheGui();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
