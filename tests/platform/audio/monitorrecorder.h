#pragma once

#include <QString>
#include <QStringList>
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
    static double rmsOf(const QVector<float> &samples);

    // A recording of continuous sound is judged by blocks this long: a moment dropped shows in
    // the block it fell in, and the block's time says where.
    static constexpr int kBlockMs = 50;
    // How many blocks of such a recording may break. One: the sink that plays the recording is
    // the sound server's, whose own thread runs without real-time priority on a test machine;
    // loaded at twice its cores, it can come late to one moment and play silence for it, with the
    // program's stream full. More than one is not that, nor is a stream that runs dry (the
    // program's own output starving), which leaves gaps again and again.
    static constexpr int kBrokenBlocksAllowed = 1;
    // What a test finds wrong with one block: empty when nothing.
    using BlockCheck = std::function<QString(const QVector<float> &block)>;
    // The blocks of a continuous sound that break, each as "at <ms> ms: <what>" from the start
    // of the recording: those holding a silence of 2 ms or more, which a tone never has (an
    // underrun, or a moment dropped), and those `check` finds wrong.
    static QStringList brokenBlocks(const QVector<float> &samples, const BlockCheck &check = {});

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
