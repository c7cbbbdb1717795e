#pragma once

#include "platform/gfx/device.h"
#include "platform/media/mediatypes.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSize>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class QThreadPool;
class dximagerender;
class mfreadervideo;
class mfvideohelper2;
class thumbjob;

// Makes pictures of media files in the background: one thumbnail of a video frame, a photo or an
// audio file's cover per request (under the uuid of a library item), and the frames of the hover
// preview of one video. Finished thumbnails are kept until the caller forgets them.
class ThumbGenerator : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPreviewSegments = 6;
    static constexpr int kFramesPerSegment = 12;
    static constexpr qint64 kPreviewFrameStep = 666666; // 100-ns ticks, 15 frames per second
    static constexpr int kThumbSize = 480;
    static constexpr qint64 kMaxCoverBytes = 16 * 1024 * 1024;
    static constexpr int kCleanupDelayMs = 5000;
    // Readers kept open between the thumbnails of a batch, at most.
    static constexpr int kKeptReaders = 6;

    // The device may be null (its creation failed); a null pool makes one of its own.
    ThumbGenerator(gfx::Device *device, QThreadPool *pool, QObject *parent = nullptr);
    ~ThumbGenerator() override;

    bool requestVideoThumb(const QString &path, qint64 time, const QString &uuid, const QSize &size,
                           Qt::AspectRatioMode mode);
    bool requestPhotoThumb(const QString &path, const QString &uuid, const QSize &size,
                           Qt::AspectRatioMode mode);
    bool requestAudioThumb(const QString &path, const QString &uuid, const QSize &size,
                           Qt::AspectRatioMode mode);

    QImage image(const QString &uuid) const;
    bool hasImage(const QString &uuid) const;
    bool isPending(const QString &uuid) const;
    void forget(const QString &uuid);
    bool isIdle() const;
    void freeResources();

    void setPreviewSource(const QString &path);
    QImage nextPreviewImage();
    // Any thread: carried out on the generator's own thread.
    void schedulePreviewCleanup();

    void setDecoderDevice(int device);
    void setUseSoftDecoder(bool soft);
    int decoderDevice() const { return m_decoderDevice; }
    bool useSoftDecoder() const { return m_softDecoding; }

    gfx::Device *device() const { return m_device.get(); }
    void device(gfx::Ref<gfx::Device> *out) const;
    QThreadPool *threadPool() const { return m_pool; }

    // The segment plan of a video of the duration: segment length and offset (ticks).
    static void previewPlan(qint64 duration, qint64 *segmentLength, qint64 *offset);
    // Frames held per segment (for tests and diagnostics).
    QVector<int> previewFrameCounts() const;
    bool isPreviewComplete() const;
    bool isPreviewCleanupScheduled() const { return m_cleanupTimer.isActive(); }

signals:
    void imageReady(const QString &uuid);
    void failed(const QString &uuid);

public:
    // Counts the jobs and tasks that run, and keeps new ones out once the generator closes, so
    // that it can wait for the last one before it frees what they use.
    class Gate
    {
    public:
        bool enter();
        void leave();
        void closeAndWait();
        int running() const { return m_runningNow.load(); }

    private:
        std::mutex m_mutex;
        std::condition_variable m_idle;
        int m_running = 0;
        bool m_closing = false;
        std::atomic<int> m_runningNow{0};
    };

private:
    friend class thumbjob;

    void startJob(int kind, const QString &path, qint64 time, const QString &uuid,
                  const QSize &size, Qt::AspectRatioMode mode);
    void store(const QString &uuid, const QImage &image);
    void runVideo(const QString &path, qint64 time, const QString &uuid);
    // The video job's reader kept from an earlier thumbnail of the file, null for none: of
    // several, the one whose last frame is nearest before the time (it goes on from there).
    std::unique_ptr<mfreadervideo> takeReader(const QString &path, qint64 time, int engine,
                                              bool software);
    void keepReader(std::unique_ptr<mfreadervideo> reader, int engine, bool software);
    // A video job ended: the last one of a batch closes the kept readers.
    void videoJobDone();
    void closeKeptReaders();
    void runAudio(const QString &path, const QString &uuid, const QSize &size,
                  Qt::AspectRatioMode mode);
    void runPhoto(const QString &path, const QString &uuid, const QSize &size,
                  Qt::AspectRatioMode mode);
    void runPreview(const QString &path);
    void previewCleanup();
    // A decoded frame as a picture whose shorter side is kThumbSize; null on failure.
    QImage convertSample(const plat::media::VideoSamplePtr &sample, const QSize &frameSize,
                         bool topDown);
    plat::media::DeviceManagerPtr createDeviceManager();

    int m_decoderDevice = 9;
    std::atomic<bool> m_softDecoding{false};
    QThreadPool *m_previewPool;
    QTimer m_cleanupTimer;
    QMap<qint64, QImage> m_segments[kPreviewSegments];
    int m_framesPerSegment = kFramesPerSegment;
    int m_currentSegment = 0;
    int m_currentFrame = 0;
    mutable QMutex m_previewMutex;
    QString m_previewSource;
    bool m_previewComplete = false;
    QString m_requestedSource;
    std::shared_ptr<Gate> m_gate; // shared with the jobs, which may outlive the generator
    bool m_poolIsExternal;
    mutable QReadWriteLock m_imagesLock;
    QMutex m_helperMutex;
    mutable QMutex m_pendingMutex;
    QHash<QString, QString> m_pending;
    QHash<QString, QImage> m_images;
    struct KeptReader
    {
        int engine = 0;
        bool software = false; // as the job asked, before any fallback
        std::unique_ptr<mfreadervideo> reader;
    };
    QMutex m_keptMutex;
    std::vector<KeptReader> m_kept;  // oldest first
    std::atomic<int> m_videoJobs{0}; // requested and not yet ended
    std::unique_ptr<mfvideohelper2> m_helper;
    std::unique_ptr<dximagerender> m_renderer;
    gfx::Ref<gfx::Device> m_device;
    QThreadPool *m_pool;
};
