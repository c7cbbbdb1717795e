#pragma once

#include <QString>
#include <QVector>
#include <functional>

struct pa_simple;

// Records what a PulseAudio sink plays, from its monitor source, as mono float at 48 kHz.
class MonitorRecorder
{
public:
    explicit MonitorRecorder(const QString &sinkName);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    static constexpr int kRate = 48000;
    bool isOpen() const { return m_simple != nullptr; }

    struct Level
    {
        double rms = 0;
        double frequency = 0; // from rising zero crossings
        int longestGap = 0;   // longest run of samples between crossings, in samples
    };
    // Measures ms of sound; with waitForSignal, silence before the first sound (up to 5 s) is
    // skipped first.
    Level measure(int ms, bool waitForSignal = true);
    QVector<float> record(int ms);
    // Reads 50 ms blocks until three in a row have an RMS within [low, high] (up to 5 s).
    bool waitForRms(double low, double high);
    void skip(int ms) { record(ms); }

    static Level levelOf(const float *samples, int count, int rate);
    // Amplitude of one frequency in the samples (Goertzel).
    static double toneAmplitude(const QVector<float> &samples, double frequency, int rate);
    // The median of a measure over the 50 ms blocks of a recording: on a busy machine the server
    // or the player may drop a moment, which would move a figure over the whole recording.
    static double medianOfBlocks(const QVector<float> &samples,
                                 const std::function<double(const QVector<float> &)> &measure);

private:
    pa_simple *m_simple = nullptr;
};

// A null sink of the test's own on the sound server, so tests that run at the same time
// (in other processes too) never hear each other. Unloaded again by the destructor.
class PrivateSink
{
public:
    PrivateSink();
    ~PrivateSink();
    PrivateSink(const PrivateSink &) = delete;
    PrivateSink &operator=(const PrivateSink &) = delete;

    bool isLoaded() const { return !m_module.isEmpty(); }
    QString name() const { return m_name; }

private:
    QString m_name;
    QString m_module;
};
