// Mixer work per second of output, as a fraction of real time on one core (the mixing thread),
// with 1, 4 and 8 audible clips that each carry volume, a fade-in and a voice effect
// (target below 5 % for 8 clips). The work is the CPU time of every thread but the consumer's,
// so a busy machine does not count against the mixer; the wall time is reported beside it.
#include "core/audioprocessor.h"
#include "document/metatypes.h"
#include "testfixtures.h"
#include "tests/core/playback/playbacktestdoc.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Pops `count` packets as they come.
void popPackets(audioprocessor &mixer, int count)
{
    for (int n = 0; n < count;) {
        plat::media::AudioSamplePtr s;
        if (mixer.popSample(&s))
            ++n;
        else
            QThread::yieldCurrentThread();
    }
}

const char *const kEffects[] = {
    "{a87ff3ee-8620-41ef-8760-3c289cd524de}", // echo
    "{f8a70558-e098-4a28-9d0f-f27f1534d141}", // chorus
    "{bc4a0f5e-0266-4335-af7d-731b9c8c0206}", // chipmunk
    "{36932752-AA94-4BF6-B2A1-26DFEAFFF74B}", // robot voice
};

void BM_MixOneSecond(benchmark::State &state)
{
    const int clips = int(state.range(0));
    const QString tone = TestFixtures::path(QStringLiteral("tone_stereo.mp3"));
    if (tone.isEmpty()) {
        state.SkipWithError("no tone fixture");
        return;
    }
    PlaybackDoc d;
    d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "{c}", 0, 600 * PlaybackDoc::Sec);
    for (int i = 0; i < clips; ++i) {
        // 2 s of tone, looped over the document: a new chain every pass, as in playback.
        auto clip = d.addClip(d.addTrack(Enums::AudioTrack), Enums::AudioClip,
                              QStringLiteral("{clip-%1}").arg(i), 0, 2 * PlaybackDoc::Sec, tone,
                              2 * PlaybackDoc::Sec);
        clip->setProperty("Loop", true);
        clip->setProperty("Volume", 80);
        clip->setProperty("FadeIn", QVariant::fromValue(Time::fromMsec(200)));
        clip->setProperty("AudioEffect", QString::fromLatin1(kEffects[i % 4]));
    }
    audioprocessor mixer;
    mixer.setDocument(d.doc);
    mixer.setPosition(0);
    constexpr int kPackets = 47; // 1.003 s at 48 kHz
    const double outputSeconds = kPackets * 1024.0 / 48000.0;
    popPackets(mixer, kPackets); // readers opened, chains built, queue primed
    double work = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double own0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        popPackets(mixer, kPackets);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double used = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) -
                            (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - own0);
        state.SetIterationTime(used);
        work += used;
        wall += seconds;
    }
    const double out = double(state.iterations()) * outputSeconds;
    state.counters["realtime_fraction"] = benchmark::Counter(work / out);
    state.counters["wall_fraction"] = benchmark::Counter(wall / out);
    mixer.shutdown();
}
BENCHMARK(BM_MixOneSecond)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
