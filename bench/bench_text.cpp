// Caption frames at 960x540 on one thread: a raster preset from the caches, a raster preset
// rendered for the first time (rasterised, uploaded, passes run), the caption image alone,
// each animated preset, and a frame of the text page's preset preview.
// Targets: 33 ms per first render, 20 ms per animated frame, 3 ms per cached frame, 33 ms per
// preset preview frame.

#include "animatedfixture.h"
#include "core/directwrite/earthquake.h"
#include "core/directwrite/texteffect.h"
#include "core/directwrite/textengine.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/text/textpresetids.h"
#include "core/text/textprocessor.h"
#include "core/text/textrender.h"
#include "core/text/textrenderfactory.h"
#include "textfixture.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
namespace P = TextPresetIds;
using texttest::kSecond;
const QSize kFrame(960, 540);

const QLatin1String kRaster[] = {P::Classic, P::Magic, P::Stone, P::Wild, P::Mist};
const char *const kRasterNames[] = {"Classic", "Magic(glow)", "Stone(textures)", "Wild(glow)",
                                    "Mist"};
const QLatin1String kAnimated[] = {P::Barcode, P::Adventure, P::Strobe,  P::Earthquake,
                                   P::Blur,    P::Summer,    P::Vacation};
const char *const kAnimatedNames[] = {"Barcode", "Adventure", "Strobe",  "Earthquake",
                                      "Blur",    "Summer",    "Vacation"};

void runRaster(benchmark::State &state, bool cached)
{
    const int index = int(state.range(0));
    texttest::Context context(kFrame, 0x31, 1);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    auto clip = texttest::textClip(kRaster[index], QStringLiteral("A caption\nover two lines"), 0,
                                   4 * kSecond);
    const qint64 steady = 2 * kSecond;
    qint64 time = steady;
    const auto once = [&] {
        dxresource *out = nullptr;
        processor.renderTextClip(clip, &context, frame->srv(), &out, time, -1, -1, 0);
        if (out)
            out->release();
    };
    once(); // warm the caches
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            processor.clearTextImages();
            context.dropClipStates();
            state.ResumeTiming();
        }
        once();
        // A tenth of a frame further each time, kept within the caption's steady part however
        // many iterations run.
        time = time + kSecond / 30 / 10 >= steady + kSecond / 2 ? steady : time + kSecond / 300;
    }
    state.SetLabel(kRasterNames[index]);
    frame->release();
}

void BM_RasterCached(benchmark::State &state)
{
    runRaster(state, true);
}

void BM_RasterFirstRender(benchmark::State &state)
{
    runRaster(state, false);
}

// The caption image alone (style tables, layout, glow), without uploads and shader passes.
void BM_Rasterise(benchmark::State &state)
{
    const int index = int(state.range(0));
    TextRenderFactory factory;
    for (auto _ : state) {
        std::unique_ptr<TextRender> render(factory.create(
            QStringLiteral("A caption\nover two lines"), kRaster[index], kFrame, 5, 1.f));
        QImage image;
        render->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(kRasterNames[index]);
}

void BM_Animated(benchmark::State &state)
{
    const int index = int(state.range(0));
    texttest::AnimatedSetup setup(kFrame, 1);
    std::unique_ptr<texteffect> effect(textBuilder::create(kAnimated[index]));
    effect->setText(QStringLiteral("A caption over the frame"));
    int frame = 0;
    for (auto _ : state) {
        effect->render(&setup.engine, setup.target, float(frame % 120) / 120.f, true);
        ++frame;
    }
    state.SetLabel(kAnimatedNames[index]);
}

// One frame of the text page's preset preview: the caption of a 4 s clip played from its start
// at 30 frames a second, each iteration the next frame (wrapping), on one thread. Raster presets
// go through the text processor with its caches, animated presets are drawn anew each frame at
// the animation time the composition gives them (an upper bound: the composition keeps a drawn
// frame once the animation has ended).
void BM_PresetPreview(benchmark::State &state)
{
    const int index = int(state.range(0));
    const bool raster = index == 0;
    const QString preset = raster ? QString(P::Classic) : QString(kAnimated[index - 1]);
    const qint64 length = 4 * kSecond;
    const qint64 frameTicks = kSecond / 30;
    auto clip = texttest::textClip(preset, QStringLiteral("A caption over the frame"), 0, length);
    texttest::AnimatedSetup setup(kFrame, 1);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = setup.context.frame(texttest::sampleFrame(kFrame));
    std::unique_ptr<texteffect> effect(raster ? nullptr : textBuilder::create(preset));
    if (effect)
        effect->setText(clip->property(ClipProperties::Html).toString());
    qint64 time = 0;
    for (auto _ : state) {
        if (effect) {
            effect->render(&setup.engine, setup.target, texteffect::animationFraction(*clip, time),
                           true);
        } else {
            dxresource *out = nullptr;
            processor.renderTextClip(clip, &setup.context, frame->srv(), &out, time, -1, -1, 0);
            if (out)
                out->release();
        }
        time = time + frameTicks >= length ? 0 : time + frameTicks;
    }
    state.SetLabel(raster ? "Classic" : kAnimatedNames[index - 1]);
    frame->release();
}

BENCHMARK(BM_RasterCached)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterFirstRender)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rasterise)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animated)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresetPreview)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    texttest::registerCaptionResources();
    setUpLibraryEffects();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
