#pragma once

#include "core/autoresetevents.h"
#include "core/framecachestatistics.h"
#include "core/videoplayinfo.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class DocClip;
class Document;
class QPainter;
class QThread;
class VideoProcessorContext;
class audioprocessor;
class dximagerender;
class dxresource;
class idxvideosource;
class videoprocessor;

namespace vormedia {
class Clock;
}

// How full the frame cache is, as the player's buffering sees it.
enum class CacheState : int { Low = 0, Normal = 1, Full = 2 };
Q_DECLARE_METATYPE(CacheState)

// One composed frame in the cache: a packed premultiplied ARGB buffer owned by the cache.
struct FrameCacheEntry
{
    int width = 0;
    int height = 0;
    qint64 timestamp = 0;
    uchar *bits = nullptr;
};

// The uncropped picture of the selected clip at a timeline position (crop page).
struct ClipSourceImage
{
    qint64 timestamp = 0;
    QString clipUuid;
    QImage *image = nullptr;
};

// The frame engine: composes document positions into frames on its video thread, keeps them in
// a timestamped cache ahead of the play position and hands the frame due at the media clock's
// time to the video widget. The exporter pulls frames in order instead.
class mediaprocessor : public QObject
{
    Q_OBJECT
public:
    // The current frame, held while this object lives: the video thread cannot replace the
    // image meanwhile. Keep it only for the duration of a paint.
    class CurrentFrame
    {
    public:
        // Locks first, then copies the pointer.
        CurrentFrame(QMutex *mutex, const QSharedPointer<QImage> &source,
                     const QImage &display = QImage())
            : m_lock(*mutex), m_image(source), m_display(display)
        {}
        CurrentFrame(CurrentFrame &&) = default;
        const QSharedPointer<QImage> &image() const { return m_image; }
        // The same frame already drawn for the display target (setDisplayTarget), or a null
        // image when it is not ready or the target has changed since.
        const QImage &display() const { return m_display; }

    private:
        friend class mediaprocessor;
        std::unique_lock<QMutex> m_lock;
        QSharedPointer<QImage> m_image;
        QImage m_display;
    };

    using MsecSource = std::function<qint64()>;
    using BufferAllocator = std::function<void *(std::size_t bytes)>;

    explicit mediaprocessor(QObject *parent = nullptr, int audioMode = 0);
    ~mediaprocessor() override;

    void init(VideoProcessorContext *context, const QSize &outputSize, int cacheCapacity,
              bool encoding);
    void setClock(vormedia::Clock *clock);
    vormedia::Clock *clock() const { return m_clock; }
    audioprocessor *audioProcessor() const { return m_audio; }
    Document *document() const;
    void setDocument(Document *document);
    void setOutputSize(const QSize &size);
    void setFrameDuration(qint64 ticks) { m_frameDuration = ticks; }
    // Before init, for an encoding processor: frames of even size are kept and handed to the
    // encoder as 4:2:0 pictures (I420 layout in a Grayscale8 image of width x height * 3 / 2),
    // converted right after composition on the device's workers, in the colour range given.
    void setI420Frames(bool fullRange)
    {
        m_i420 = true;
        m_i420FullRange = fullRange;
    }
    void setClipMode(int mode, const QString &clipUuid);

    void freeze();
    void unfreeze();
    bool isFrozen() const { return m_frozen.load(); }
    void cancelLongtermOperation();
    void shutdown();

    // Presentation (GUI thread).
    bool updateFrame();
    void presentFrame(qint64 clockTime);
    CurrentFrame lockCurrentFrame();
    // The picture area of the video widget in device pixels, its device pixel ratio and the
    // pixel format of what it paints on: while playing, the video thread draws the next frames
    // for it ahead of their time, so the GUI thread only copies them. An empty size stops that.
    void setDisplayTarget(const QSize &deviceSize, qreal ratio, QImage::Format format);
    // Fills `target` black and draws the frame smoothly scaled into it: the widget's own picture,
    // on the GUI thread or ahead of time.
    static void drawScaledFrame(QPainter *painter, const QRect &target, const QImage &frame);
    int cacheDepth() const { return m_cacheDepth.load(); }
    int frameProductionTime() const { return m_frameProductionTime.load(); }
    QHash<QString, qint64> statistics() const;
    CacheState cacheState() const { return CacheState(m_cacheState.load()); }

    // Reversed clips, the exporter's frames and the crop page's source frames.
    bool processReversedClip(const QSharedPointer<const DocClip> &clip);
    QSharedPointer<QImage> readFrameForEncoder(qint64 timestamp);
    // Waits at most `ms` until readFrameForEncoder has enough frames cached to answer.
    void waitForEncoderFrame(int ms);
    bool isEndOfDocument() const;
    // Whether the video thread is there to compose frames: false before it started and once it
    // has ended, when a wait for a frame would never end.
    bool isComposing() const;
    bool isIndexBuilding() const;
    QPixmap clipSourceFrame(const QSize &target);

    bool isPlaying() const { return m_playing.load() != 0; }
    bool isScrubbing() const;
    bool isStopped() const { return m_stopped.load(); }
    videoprocessor *videoProcessor() const { return m_videoProcessor; }
    QSize outputSize() const;
    qint64 lastPresentedTimestamp() const { return m_lastPresented.load(); }
    int cachedFrameCount() const;
    QVector<qint64> cachedTimestamps() const;

    // Injection points for tests: the millisecond source of every wait on time, and the
    // frame-buffer allocator.
    void setMsecSource(MsecSource source);
    void setBufferAllocator(BufferAllocator allocator);
    // ... and a gate before every read-back of a composed frame: false fails that read-back.
    using ReadBackGate = std::function<bool()>;
    void setReadBackGate(ReadBackGate gate);

public slots:
    void setPosition(qint64 timestamp);
    void setCurrentPosition(qint64 timestamp);
    void play();
    void pause();
    void requestReset();
    void beginScrubbing();
    void endScrubbing(qint64 timestamp);
    void resetCache();

signals:
    void endOfDocument();
    void cacheReady();
    void hasNewFrame();
    void needIndexedVideoSource(const QString &clipUuid, qint64 restartPosition);
    void beginLongtermOperation(const QString &opUuid, int type);
    void longtermOperationProgress(const QString &opUuid, int percent);
    void finishLongtermOperation(const QString &opUuid);
    void cantRenderFrame();
    void cacheStateChanged(CacheState newstate);

private:
    enum Event { StopEvent = 0, ApplySettingsEvent = 1, ProduceEvent = 2 };

    void startVideoThread();
    void stopVideoThread(int timeoutMs);
    void runVideo();
    void applySettings();
    void releaseResources();
    void onSourceChanged();
    void onStillSourceChanged();
    void onClipEdited(const QString &clipUuid);
    bool renderCurrentFrame();
    // The time a still frame of the position shows: the last picture before the end of the
    // range for a position on or past it.
    qint64 stillPosition(qint64 position) const;
    void produce(uchar *buffer, qint64 newestTimestamp);
    uchar *requestBuffer();
    void freeBuffer(uchar *buffer);
    void freeCaches();
    void updateCacheStatistics();
    // Whether the cache holds enough (cache lock held) for the clock to start playing.
    bool enoughCachedToStart(int count) const;
    void updateFrameTimeStatistics(qint64 msec);
    void prepareDisplayFrames();
    QImage takeDisplayFrame(const FrameCacheEntry &presented);
    bool readBackGateOpen();
    bool readBack(dxresource *texture, QImage *image);
    bool readBackI420(dxresource *texture, uchar *buffer, const QSize &size);
    bool framesAreI420(const QSize &size) const;
    std::size_t frameBytes(const QSize &size) const;
    QImage frameImage(uchar *bits, int width, int height) const;
    void renderCropSource(bool stillFrame);
    void deleteSourceImages();
    bool holdsBackForReversedClips();
    void buildPlayInfo(qint64 position);
    qint64 nowMsec() const;
    qint64 clockTimeOr(qint64 fallback) const;

    // Control and settings.
    mutable QMutex m_settingsMutex;
    int m_clipMode = 0;
    QString m_clipUuid;
    QSet<QString> m_editedClips; // since the last reset
    bool m_resetQueued = false;  // a reset for the edited clips waits in the event loop
    Document *m_requestedDocument = nullptr;
    // Held by the video thread for each pass that reads the document, and by setDocument while
    // it hands the thread the new one: once setDocument returns, no pass reads the old document,
    // which its owner may then delete.
    QMutex m_documentUseMutex;
    // Set while setDocument waits for the mutex: the thread, which would take it again at once,
    // lets it in first.
    std::atomic<bool> m_documentSwitchWaiting{false};
    bool m_documentSwitched = false; // under m_documentUseMutex
    QSize m_requestedSize = QSize(960, 540);
    std::atomic<qint64> m_frameDuration{333333};
    qint64 m_threadFrameDuration = 333333;
    std::atomic<int> m_playing{0};
    // The clock waits for the cache: play, a seek or scrubbing or a settings change stopped it,
    // and the video thread starts it once enough frames are made. A clock stopped by anything
    // else (its sound session lost) stays stopped until its owner starts it.
    std::atomic<bool> m_clockWaitsForCache{false};
    std::atomic<bool> m_freezeRequested{false};
    std::atomic<bool> m_frozen{false};
    bool m_indexBuilding = false;
    std::atomic<bool> m_stopped{false};
    std::atomic<int> m_reset{0};
    std::atomic<qint64> m_pendingPosition;
    qint64 m_seekPosition = 0;
    qint64 m_rangeStart = 0;
    // Set by the video thread, read where play is started and where frames are presented.
    std::atomic<qint64> m_rangeEnd{0};
    int m_lastIndexProgress = -1;
    int m_lastDecodingEngine = -1;

    // Collaborators.
    VideoProcessorContext *m_context = nullptr;
    audioprocessor *m_audio = nullptr;
    videoprocessor *m_videoProcessor = nullptr;
    vormedia::Clock *m_clock = nullptr;
    std::unique_ptr<idxvideosource> m_indexSource;
    QFuture<void> m_indexBuild;
    std::unique_ptr<dximagerender> m_imageRender;

    // Thread and events.
    QThread *m_thread = nullptr;
    AutoResetEvents m_events{3};

    // Frames.
    mutable QMutex m_frameMutex;
    mutable QMutex m_cacheMutex;
    QSharedPointer<QImage> m_currentFrame;
    QSharedPointer<QImage> m_nextFrame;
    QSharedPointer<QImage> m_presentedFrame;
    QVector<FrameCacheEntry> m_cache;
    QWaitCondition m_cacheGrown; // with m_cacheMutex
    QVector<FrameCacheEntry> m_freeList;
    FrameCacheEntry m_held;
    // Frames of the cache already drawn for the display target (with m_cacheMutex), the one that
    // goes with the presented frame (with m_frameMutex), and the images they reuse (video thread).
    struct DisplayFrame
    {
        qint64 timestamp = 0;
        const uchar *bits = nullptr;
        QImage image;
    };
    QVector<DisplayFrame> m_displayFrames;
    QImage m_presentedDisplay;
    QImage m_currentDisplay;
    QVector<QImage> m_displayPool;
    struct DisplayTarget
    {
        QSize size;
        qreal ratio = 1;
        QImage::Format format = QImage::Format_Invalid;
        bool isDrawnFor(const QImage &image) const
        {
            return image.size() == size && image.format() == format &&
                   image.devicePixelRatio() == ratio;
        }
    };
    DisplayTarget displayTarget() const;
    mutable QMutex m_displayMutex;
    DisplayTarget m_displayTarget; // with m_displayMutex
    int m_capacity = 15;
    bool m_i420 = false; // set before the video thread starts
    bool m_i420FullRange = false;
    std::atomic<int> m_cacheState{0};
    std::atomic<int> m_cacheDepth{0};
    std::atomic<int> m_frameProductionTime{0};
    FrameCacheStatistics m_statistics;
    bool m_cacheReadyPending = true;
    std::atomic<qint64> m_lastPresented;
    qint64 m_resetAtMsec = 0;
    qint64 m_fillStartMsec = -1; // when the first frame after a reset was cached; -1 before
    QElapsedTimer m_timer;
    MsecSource m_msecSource;
    BufferAllocator m_allocator;
    QMutex m_gateMutex;
    ReadBackGate m_readBackGate; // with m_gateMutex
    QMetaObject::Connection m_documentEdits;
    QMetaObject::Connection m_documentShifts;

    // Source frames of the selected clip.
    mutable QMutex m_sourceMutex;
    QVector<ClipSourceImage> m_sourceImages;
    QImage m_stillSourceImage;
    bool m_sourceReady = false;
    qint64 m_lastSourceTimestamp = 0;
    QPixmap m_sourcePixmap;

    VideoPlayInfo m_playInfo;
};
