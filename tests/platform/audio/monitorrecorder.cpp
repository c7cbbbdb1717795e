#include "monitorrecorder.h"

#include <algorithm>
#include <cmath>
#include <pulse/simple.h>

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
    attr.fragsize = kRate / 100 * 4;
    const QByteArray source = (sinkName + QStringLiteral(".monitor")).toUtf8();
    int error = 0;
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
    QVector<float> out(kRate / 1000 * ms);
    if (!m_simple || out.isEmpty())
        return {};
    int error = 0;
    if (pa_simple_read(m_simple, out.data(), size_t(out.size()) * sizeof(float), &error) < 0)
        return {};
    return out;
}

MonitorRecorder::Level MonitorRecorder::levelOf(const float *s, int n, int rate)
{
    Level l;
    if (n <= 0)
        return l;
    double sum = 0;
    int crossings = 0;
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        sum += double(s[i]) * s[i];
        if (i > 0 && s[i - 1] < 0 && s[i] >= 0) {
            if (last >= 0)
                l.longestGap = std::max(l.longestGap, i - last);
            ++crossings;
            if (first < 0)
                first = i;
            last = i;
        }
    }
    l.rms = std::sqrt(sum / n);
    // Periods between the first and the last rising crossing.
    if (crossings > 1 && last > first)
        l.frequency = double(crossings - 1) * rate / (last - first);
    return l;
}

MonitorRecorder::Level MonitorRecorder::measure(int ms, bool waitForSignal)
{
    QVector<float> start;
    if (waitForSignal) {
        for (int waited = 0; waited < 5000; waited += 10) {
            const QVector<float> chunk = record(10);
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
                start = chunk.mid(first);
                break;
            }
        }
    }
    QVector<float> all = start;
    all += record(ms);
    all.resize(std::min(all.size(), kRate / 1000 * ms));
    return levelOf(all.constData(), all.size(), kRate);
}

bool MonitorRecorder::waitForRms(double low, double high)
{
    for (int waited = 0; waited < 5000; waited += 50) {
        const QVector<float> block = record(50);
        if (block.isEmpty())
            return false;
        const double rms = levelOf(block.constData(), block.size(), kRate).rms;
        if (rms >= low && rms <= high)
            return true;
    }
    return false;
}

double MonitorRecorder::toneAmplitude(const QVector<float> &samples, double frequency, int rate)
{
    if (samples.isEmpty())
        return 0;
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
