/*
 * Listens to a PulseAudio sink through its ".monitor" source and measures what it plays. The
 * recorder opens a blocking pa_simple record stream for mono float at kRate, and record() reads
 * exactly the number of samples asked for. levelOf is the shared analysis: RMS, frequency from
 * rising zero crossings, and the longest crossing gap. measure, waitForRms, rmsOf and brokenBlocks
 * build on it. toneAmplitude measures one frequency with Goertzel's recurrence. PrivateSink loads
 * a null sink under a random name through pactl and unloads it by module index when destroyed.
 */
#include "monitorrecorder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <pulse/simple.h>
#include <vector>

MonitorRecorder::MonitorRecorder(const QString &sinkName)
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = kRate;
    spec.channels = 1;
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // 48000 / 100 × 4 bytes = 1920 bytes, which is 10 ms of mono float per fragment. This matches
    // the 10 ms chunks that measure reads. The (uint32_t)-1 fields leave those sizes to the
    // server.
    attr.fragsize = kRate / 100 * 4;
    const QByteArray source = (sinkName + QStringLiteral(".monitor")).toUtf8();
    int error = 0;
    // If the stream fails to open, m_simple stays null. isOpen() then reports false and record()
    // returns nothing.
    m_simple = pa_simple_new(nullptr, "vve-test-recorder", PA_STREAM_RECORD, source.constData(),
                             "monitor", &spec, nullptr, &attr, &error);
}

MonitorRecorder::~MonitorRecorder()
{
    if (m_simple)
        pa_simple_free(m_simple);
}

QVector<float> MonitorRecorder::record(int ms)
{
    // 48 samples per millisecond, so 50 ms is 2400 samples. A length of 0 gives an empty vector,
    // and an empty result is returned.
    QVector<float> out(kRate / 1000 * ms);
    if (!m_simple || out.isEmpty())
        return {};
    int error = 0;
    // pa_simple_read blocks until the whole buffer is filled. On a read error the caller gets an
    // empty vector, never a partial one.
    if (pa_simple_read(m_simple, out.data(), size_t(out.size()) * sizeof(float), &error) < 0)
        return {};
    return out;
}

// A rising crossing is a negative sample followed by one at or above zero. Each period is the
// distance between two such crossings. A 1000 Hz tone at 48 kHz gives periods of 48 samples, so
// the frequency is 48000 × count / (48 × count) = 1000. With fewer than two crossings, frequency
// and longestGap stay 0.
MonitorRecorder::Level MonitorRecorder::levelOf(const float *s, int n, int rate)
{
    Level l;
    if (n <= 0)
        return l;
    double sum = 0;
    std::vector<int> periods;
    int last = -1;
    for (int i = 0; i < n; ++i) {
        sum += double(s[i]) * s[i];
        if (i > 0 && s[i - 1] < 0 && s[i] >= 0) {
            if (last >= 0)
                periods.push_back(i - last);
            last = i;
        }
    }
    l.rms = std::sqrt(sum / n);
    if (!periods.empty()) {
        l.longestGap = *std::max_element(periods.begin(), periods.end());
        // The median period: a dropout on a busy machine does not move it.
        std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
        const int median = periods[periods.size() / 2];
        // Average the periods near the median for a finer figure than whole samples.
        double total = 0;
        int count = 0;
        for (int p : periods) {
            // Keeps only periods within one sample of the median. For periods 48, 48, 49 and a
            // dropout of 300, the median is 48 and 300 is left out. That gives 48000 × 3 / 145 ≈
            // 993 Hz.
            if (std::abs(p - median) <= 1) {
                total += p;
                ++count;
            }
        }
        l.frequency = double(rate) * count / total;
    }
    return l;
}

MonitorRecorder::Level MonitorRecorder::measure(int ms, bool waitForSignal)
{
    QVector<float> start;
    if (waitForSignal) {
        // Up to 500 chunks of 10 ms, about 5 s. If no sample ever goes above 0.01, `start` stays
        // empty and the measurement simply begins afterwards.
        for (int waited = 0; waited < 5000; waited += 10) {
            const QVector<float> chunk = record(10);
            // A failed read ends the measurement with an all-zero Level.
            if (chunk.isEmpty())
                return {};
            int first = -1;
            for (int i = 0; i < chunk.size(); ++i) {
                if (std::fabs(chunk[i]) > 0.01f) {
                    first = i;
                    break;
                }
            }
            if (first >= 0) {
                // Keeps the chunk from its first loud sample, so the sound's onset is part of the
                // measurement.
                start = chunk.mid(first);
                break;
            }
        }
    }
    QVector<float> all = start;
    all += record(ms);
    // Trims to exactly ms worth of samples, counting the onset carried over from the wait. If the
    // read fails, only the onset is measured.
    all.resize(std::min(all.size(), kRate / 1000 * ms));
    return levelOf(all.constData(), all.size(), kRate);
}

bool MonitorRecorder::waitForRms(double low, double high)
{
    // Three blocks in a row: a dropout on a busy machine is not taken for silence.
    int inRow = 0;
    // Up to 100 blocks of 50 ms, about 5 s. Any block out of range sets the run count back to
    // zero.
    for (int waited = 0; waited < 5000; waited += 50) {
        // The program's own queued work (a device opened on a worker and taken over on this
        // thread) goes on while we listen; the server keeps what the monitor hears meanwhile.
        QCoreApplication::processEvents();
        const QVector<float> block = record(50);
        if (block.isEmpty())
            return false;
        const double rms = levelOf(block.constData(), block.size(), kRate).rms;
        inRow = rms >= low && rms <= high ? inRow + 1 : 0;
        if (inRow == 3)
            return true;
    }
    return false;
}

double MonitorRecorder::toneAmplitude(const QVector<float> &samples, double frequency, int rate)
{
    if (samples.isEmpty())
        return 0;
    // Goertzel recurrence at the angle for `frequency`. For a sine of amplitude A, |X| is about
    // A·N/2, so 2·|X|/N gives A back. Taking the max with 0 guards the square root against a
    // slightly negative power from rounding.
    const double w = 2 * M_PI * frequency / rate;
    double s1 = 0, s2 = 0;
    for (float x : samples) {
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / samples.size();
}

double MonitorRecorder::rmsOf(const QVector<float> &samples)
{
    return levelOf(samples.constData(), samples.size(), kRate).rms;
}

QStringList MonitorRecorder::brokenBlocks(const QVector<float> &samples, const BlockCheck &check)
{
    // 48 × 50 = 2400 samples per block. Samples past the last whole block are not looked at.
    constexpr int kBlock = kRate / 1000 * kBlockMs;
    // 2 ms: a tone of 250 Hz or more crosses zero with a step far above this level every few
    // samples, so only a moment of nothing holds it that long.
    constexpr int kSilentRun = kRate / 500;
    constexpr float kSilence = 1e-4f;
    const int blocks = samples.size() / kBlock;
    // The silences, counted in the block they begin in: one across a block's edge is one gap.
    QVector<int> silence(blocks, 0);
    int runStart = -1;
    // Runs one step past the last sample. That step counts as not silent, so a silence reaching
    // the end is still closed and counted.
    for (int i = 0; i <= blocks * kBlock; ++i) {
        const bool silent = i < blocks * kBlock && std::fabs(samples[i]) < kSilence;
        if (silent && runStart < 0)
            runStart = i;
        if (!silent && runStart >= 0) {
            if (i - runStart >= kSilentRun)
                silence[runStart / kBlock] = std::max(silence[runStart / kBlock], i - runStart);
            runStart = -1;
        }
    }
    QStringList broken;
    for (int b = 0; b < blocks; ++b) {
        QStringList wrong;
        if (silence[b] > 0)
            wrong << QStringLiteral("%1 ms of silence").arg(silence[b] * 1000.0 / kRate, 0, 'f', 1);
        // The check runs on every block, even one already broken by silence, so both faults show
        // up in the same entry.
        const QString found = check ? check(samples.mid(b * kBlock, kBlock)) : QString();
        if (!found.isEmpty())
            wrong << found;
        if (!wrong.isEmpty())
            broken << QStringLiteral("at %1 ms: %2")
                          .arg(b * kBlockMs)
                          .arg(wrong.join(QStringLiteral(", ")));
    }
    return broken;
}

namespace {

// Fails on timeout, on a crash, or on a non-zero exit. The trimmed output is what load-module
// prints, the module index.
bool pactl(const QStringList &args, QString *out)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

// The name takes the first 12 hex digits of a random UUID, so concurrent tests get different
// sinks.
PrivateSink::PrivateSink()
    : m_name(QStringLiteral("vve_test_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)))
{
    QString module;
    if (pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=") + m_name},
              &module))
        m_module = module;
}

PrivateSink::~PrivateSink()
{
    if (!m_module.isEmpty())
        pactl({QStringLiteral("unload-module"), m_module}, nullptr);
}
