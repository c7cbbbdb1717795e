#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class Document;
class EncodingSource;
class QImage;

// The export controller: holds the parameters of the next export, runs it on a thread of its
// own and lets the user interface pause, resume and cancel it. One export at a time.
class mediaencoder : public QObject
{
    Q_OBJECT

public:
    using SourceFactory = std::function<std::unique_ptr<EncodingSource>()>;
    // Whether the finished working file holds the project: its streams and its duration in
    // 100-ns ticks (one audio stream only for an audio export).
    using FileCheck =
        std::function<bool(const QString &path, qint64 duration, bool audioOnly)>;

    static mediaencoder *instance();

    mediaencoder();
    // Cancels a running export and waits for its thread.
    ~mediaencoder() override;

    void setDocument(Document *document);
    void setOutputPath(const QString &path);
    void setSize(const QSize &size);
    void setQuality(int quality);
    void setUseHardwareEncoder(bool on);
    void setDecodingEngine(int engine);
    void setScaleFactor(float factor);
    // Exports at most this many 100-ns ticks from the start of the project; 0 exports all.
    void setDurationLimit(qint64 ticks);

    const QString &outputPath() const;
    QSize size() const;
    int quality() const;
    bool isRunning() const;
    bool isPaused() const;
    // Ends a running export as a cancel does and waits until its thread has finished, a
    // cancelled one's clean-up included. The program calls it before it takes down the engine
    // the thread draws with.
    void shutdown();
    Document *document() const;
    int decodingEngine() const;
    float scaleFactor() const;
    bool useHardwareEncoder() const;
    qint64 durationLimit() const;

    // Where composed frames and mixed audio come from (the media processor of an export).
    void setSourceFactory(SourceFactory factory);
    // How long one frame or audio packet is waited for before it counts as missing.
    void setFrameWaitLimit(int ms);
    // How the finished file is checked before it replaces the target (a probe by default).
    void setFileCheck(FileCheck check);
    // Attempts and pause of the retried MP4 writes.
    void setWriteRetry(int attempts, int intervalMs);
    // The wall clock of the estimate and the "end" metric (milliseconds since the epoch).
    void setMsecSource(std::function<qint64()> source);

    // The system test that widens the size list; on this platform always the newest answer.
    static bool isWindows10();
    // The MP4 video bitrate: height × width × fps × factor × 0.07 (0.06 above 1200 lines),
    // computed in 64 bits and clamped to what the encoder takes.
    static int videoBitrate(const QSize &size, int fps, int factor);
    static int qualityFactor(int quality);
    static int qualityAudioBitrate(int quality);
    // Time of output frame k: k × 10^7 / fps rounded up, so it falls inside source frame k of a
    // clip of the same rate.
    static qint64 frameTime(qint64 k, int fps);
    // Spacing of the frames the media processor composes: 10^7 / fps rounded up. Frame k,
    // composed at k times it, stays inside source frame k for more than four hours at 30 fps,
    // where the truncated spacing falls into frame k - 1 from the second frame on.
    static qint64 compositionStep(int fps);

    // The composed frame for the time, waiting for it up to the frame wait limit; null when it
    // did not come (or the export is cancelled).
    std::shared_ptr<QImage> readFrame(EncodingSource *source, qint64 time, bool &endOfDocument);
    void updateEstimate(qint64 videoPosition, qint64 end);

public slots:
    void start();
    void pause();
    // Ends the export without touching its target. False, cancelling nothing, when it is too
    // late: the new file has already replaced the target and the export completes.
    bool cancel();

signals:
    void started();
    void paused();
    void canceled();
    void completed();
    // The export completed, but not as the project shows: the message names what went wrong
    // (sent just before completed).
    void warning(const QString &msg);
    void currentTime(qlonglong time);
    void estimate(qlonglong time);
    void error(const QString &msg);

private:
    friend struct ExportRun;
    void threadProc();
    void onCompleted();
    // Runs a start that waited for the previous export's thread to end.
    void runPendingStart();

    struct Private;
    std::unique_ptr<Private> d;
};
