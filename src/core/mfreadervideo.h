#pragma once

#include "platform/common/result.h"
#include "platform/media/mediatypes.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

class QThread;

namespace plat::media {
class SourceReader;
}

// Decodes the video stream of one file: frames by time (synchronous), frames in sequence, or
// positioned on a thread of its own (asynchronous). A reader serves one of the positioning
// modes only. All times are 100-ns ticks.
class mfreadervideo : public QObject
{
    Q_OBJECT

public:
    using Sample = plat::media::VideoSamplePtr;

    explicit mfreadervideo(plat::media::DeviceManagerPtr manager = {}, QObject *parent = nullptr);
    ~mfreadervideo() override;

    // Frame threads (the default) suit a reader that decodes frames in sequence; without them
    // the decoder works on one frame at a time and hands each out as soon as it is decoded,
    // which suits a reader for a single frame. Takes effect at the next open.
    void setFrameThreads(bool on) { m_frameThreads = on; }
    bool frameThreads() const { return m_frameThreads; }

    plat::Result open(const QString &path, bool flag, bool softwareDecoding, int maxOutputSize);
    void close();

    // The frame shown at the time (relative to the first timestamp).
    plat::Result getVideoFrame3(qint64 time, Sample *sample);
    // The next sample in decode order; kNotFound once the end of stream was seen.
    plat::Result readSample(Sample *sample);
    // The same under the reader mutex, with the sample time; reads even after the end.
    plat::Result readNextSample(Sample *sample, qint64 *time);
    // Positions the reader at the time as given (no first-timestamp offset).
    plat::Result seek(qint64 time);

    // Asynchronous positioning: the thread publishes frames as it goes; seekDone when placed.
    void requestPosition(qint64 time);
    plat::Result currentFrame(Sample *sample, bool wait);
    plat::Result currentFrame(Sample *sample);
    void stopThread();

    QHash<QString, qint64> statistics() const;
    void appendStatistics(const QString &stage, qint64 value);
    void clearStatistics();

    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }
    bool hasVideoStream() const { return m_hasVideoStream; }
    bool hasDecoder() const { return m_hasDecoder; }
    bool isInterrupted() const { return m_interrupted; }
    bool needsReopen() const { return m_needsReopen; }
    bool isSoftwareDecoding() const { return m_softwareDecoding; }
    bool openFlag() const { return m_openFlag; }
    bool isSeekDone() const { return m_seekDone.load(); }
    qint64 firstTimestamp() const { return m_firstTimestamp; }
    // Time (as getVideoFrame3 takes it) of the frame getVideoFrame3 gave last; -1 for none.
    qint64 currentFrameTime() const;
    qint64 lastFrameTime() const { return m_lastFrameTime; }
    qint64 duration() const { return m_duration; }
    QSize frameSize() const { return m_frameSize; }
    QSize originalSize() const { return m_nativeSize; }
    int rotation() const { return m_rotation; }
    float frameRate() const { return m_frameRate; }
    double pixelAspectRatio() const { return m_pixelAspectRatio; }
    bool isTopDown() const { return m_topDown; }
    bool isEndOfStream() const { return m_endOfStream; }
    // Pictures of the file that could not be decoded so far (damaged or unreadable data).
    qint64 damagedCount() const;
    int streamIndex() const { return m_streamIndex; }
    quint32 lastReadFlags() const { return m_lastReadFlags; }
    bool isAdvancedProcessing() const { return m_advancedProcessing; }

    plat::Result setOutputSize(const QSize &size);

signals:
    void seekDone();
    void seekError();

private:
    static constexpr qint64 kNoRequest = std::numeric_limits<qint64>::min();
    static constexpr int kFirstVideoStream = -4;

    plat::Result createReader(const QString &path);
    plat::Result getOriginalSize();
    plat::Result setOutputStream();
    plat::Result readFirstFrame();
    plat::Result getVideoStreamInfo();
    // One read of the stream; applies the end-of-stream and media-type-changed flags.
    plat::Result readOne(Sample *sample, quint32 *flags = nullptr);
    plat::Result setReaderPosition(qint64 position);
    void applyFlags(quint32 flags);
    void startThread();
    void run3();
    void publish(const Sample &sample);
    void signalEvent();
    void markSeekDone();

    std::unique_ptr<plat::media::SourceReader> m_reader;
    plat::media::DeviceManagerPtr m_manager;
    bool m_win8Dxgi = false;
    bool m_advancedProcessing = false;
    bool m_frameThreads = true;
    QString m_path;
    QString m_lastError;
    bool m_softwareDecoding = false;
    int m_streamIndex = -1;
    bool m_streamInfoValid = false;
    bool m_hasVideoStream = false;
    bool m_hasDecoder = false;
    bool m_interrupted = false;
    bool m_needsReopen = false;
    bool m_openFlag = false;
    qint64 m_firstTimestamp = -1;
    qint64 m_lastFrameTime = -1;
    qint64 m_duration = 0;
    QSize m_frameSize;
    QSize m_nativeSize;
    int m_rotation = 0;
    float m_frameRate = 0.f;
    double m_pixelAspectRatio = 1.0;
    bool m_topDown = true;
    bool m_endOfStream = false;
    Sample m_current;
    Sample m_next;
    // The first frame while the decoder still goes on right after it (since the open).
    Sample m_first;
    QVector<qint64> m_readerHistory;
    QVector<qint64> m_decoderHistory;
    QVector<qint64> m_processingHistory;
    QVector<qint64> m_readerHistoryAll;
    QThread *m_thread = nullptr;
    std::mutex m_eventMutex;
    std::condition_variable m_eventCond;
    bool m_eventSet = false;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_pending{-1};
    std::atomic<bool> m_seekDone{true};
    quint32 m_lastReadFlags = 0;
    mutable QMutex m_readerMutex;
    mutable QMutex m_frameMutex;
};
