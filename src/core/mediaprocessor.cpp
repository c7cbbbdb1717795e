#include "core/mediaprocessor.h"

#include "core/audioprocessor.h"
#include "core/audiorender.h"
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dximagerender.h"
#include "core/dxcore/dxresource.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/idxvideosource.h"
#include "core/photocache.h"
#include "core/scrubbingservice.h"
#include "core/text/textprocessor.h"
#include "core/videoprocessor.h"
#include "core/videoprocessorcontext.h"
#include "document/docclip.h"
#include "document/document.h"
#include "platform/media/bgratoyuv.h"
#include "platform/process/processmemory.h"
#include "project/documentsstorage.h"
#include "project/imagehelpers.h"
#include "shared/logger.h"

#include <QPainter>
#include <QThread>
#include <QTransform>
#include <cstring>
#include <limits>

namespace {

constexpr qint64 kInvalidTime = std::numeric_limits<qint64>::min();
constexpr int kMaxSourceImages = 30;
// Frames of the cache drawn ahead for the widget: the next one to present and the one after, so
// that one is ready even when the thread is composing while a tick comes.
constexpr int kDisplayAhead = 2;
// Images kept for them: those ahead, the one on screen and one a paint may still hold.
constexpr int kDisplayPool = kDisplayAhead + 2;

QImage wrapBuffer(uchar *bits, int width, int height)
{
    return QImage(bits, width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
}

} // namespace

mediaprocessor::mediaprocessor(QObject *parent, int audioMode)
    : QObject(parent), m_pendingPosition(kInvalidTime), m_lastPresented(kInvalidTime)
{
    // The exporter (audio mode 1) takes 16-bit packets.
    m_audio = new audioprocessor(this, audioMode == 1);
    m_videoProcessor = new videoprocessor(this);
    m_timer.start();
}

mediaprocessor::~mediaprocessor()
{
    shutdown();
}

qint64 mediaprocessor::nowMsec() const
{
    return m_msecSource ? m_msecSource() : m_timer.elapsed();
}

void mediaprocessor::setMsecSource(MsecSource source)
{
    m_msecSource = std::move(source);
}

void mediaprocessor::setBufferAllocator(BufferAllocator allocator)
{
    QMutexLocker locker(&m_cacheMutex);
    m_allocator = std::move(allocator);
}

qint64 mediaprocessor::clockTimeOr(qint64 fallback) const
{
    return m_clock ? m_clock->time() : fallback;
}

// ---------------------------------------------------------------------------------------------
// Set-up and control

void mediaprocessor::init(VideoProcessorContext *context, const QSize &outputSize,
                          int cacheCapacity, bool encoding)
{
    qRegisterMetaType<CacheState>("CacheState");
    {
        QMutexLocker locker(&m_settingsMutex);
        m_requestedSize = outputSize;
    }
    m_capacity = cacheCapacity;
    m_i420 = m_i420 && encoding;
    m_context = context;
    if (context) {
        context->type = encoding ? VideoProcessorContext::Encoding : VideoProcessorContext::Play;
        context->outputSize = outputSize;
        if (!encoding) {
            if (!context->scrubbingService()) {
                QSharedPointer<scrubbingservice> service(new scrubbingservice);
                service->setDocument(context->document);
                context->setScrubbingService(service);
            }
            connect(context->scrubbingService().data(), &scrubbingservice::currentFrameChanged,
                    this, &mediaprocessor::onStillSourceChanged, Qt::QueuedConnection);
            QSharedPointer<photocache> photos(new photocache(10));
            photos->setMaxSize(QSize(900, 900));
            photos->setMirrored(true);
            context->setPhotoCache(photos);
            connect(photos.data(), &photocache::imageUpdated, this,
                    &mediaprocessor::onSourceChanged, Qt::QueuedConnection);
        }
    }
    startVideoThread();
    m_events.set(ProduceEvent);
}

void mediaprocessor::onSourceChanged()
{
    m_reset = 1;
    m_events.set(ProduceEvent);
}

void mediaprocessor::onStillSourceChanged()
{
    // The scrubbing reader's picture goes only into still frames, which play does not show:
    // its arrival right after Play on a new project or a seek would throw away the frames
    // cached for play and hold the clock back until the cache is filled again.
    if (m_playing.load() && !isScrubbing())
        return;
    onSourceChanged();
}

void mediaprocessor::onClipEdited(const QString &clipUuid)
{
    // One edit announces every clip it changes, a shift of the row hundreds of them, all before
    // control returns to the event loop: the reset waits for that, so the edit costs one reset
    // and the picture never shows half of it.
    bool first = false;
    {
        QMutexLocker locker(&m_settingsMutex);
        if (!clipUuid.isEmpty())
            m_editedClips.insert(clipUuid);
        first = !m_resetQueued;
        m_resetQueued = true;
    }
    if (!first)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                QMutexLocker locker(&m_settingsMutex);
                m_resetQueued = false;
            }
            onSourceChanged();
        },
        Qt::QueuedConnection);
}

void mediaprocessor::setClock(vormedia::Clock *clock)
{
    m_clock = clock;
}

Document *mediaprocessor::document() const
{
    QMutexLocker locker(&m_settingsMutex);
    return m_requestedDocument;
}

void mediaprocessor::setDocument(Document *document)
{
    qInfo() << "Enter mediaprocessor setDocument(): " << document;
    if (m_audio)
        m_audio->setDocument(document);
    bool changed = false;
    {
        QMutexLocker locker(&m_settingsMutex);
        if (document != m_requestedDocument) {
            qInfo() << "Process setDocument()";
            m_requestedDocument = document;
            changed = true;
        }
    }
    if (changed) {
        disconnect(m_documentEdits);
        disconnect(m_documentShifts);
        // An edited clip shows at once, also while paused: the reset drops the clip's kept
        // pictures (caption layers, still textures, cached frames) and composes the still frame
        // again. A shift moves clips without changing their pictures (a kept caption is only
        // taken again for the same time in it and the same frame under it): it costs one reset,
        // whatever the number of clips it moved, and drops what rode along as before.
        if (document) {
            m_documentEdits = connect(document, &Document::clipEdited, this,
                                      [this](const QString &clipUuid) { onClipEdited(clipUuid); });
            m_documentShifts =
                connect(document, &Document::clipsShifted, this, [this](const ClipShift &shift) {
                    for (const auto &move : shift.along)
                        onClipEdited(move.first);
                    onClipEdited(QString());
                });
        }
    }
    if (changed) {
        m_documentSwitchWaiting = true;
        QMutexLocker use(&m_documentUseMutex);
        if (m_context && m_context->document != document) {
            m_context->document = document;
            if (const auto service = m_context->scrubbingService())
                service->setDocument(document);
            m_documentSwitched = true;
        }
        m_documentSwitchWaiting = false;
    }
    if (changed)
        m_events.set(ApplySettingsEvent);
    qInfo() << "Leave mediaprocessor setDocument()";
}

void mediaprocessor::setOutputSize(const QSize &size)
{
    {
        QMutexLocker locker(&m_settingsMutex);
        m_requestedSize = size;
    }
    m_events.set(ApplySettingsEvent);
}

QSize mediaprocessor::outputSize() const
{
    QMutexLocker locker(&m_settingsMutex);
    return m_requestedSize;
}

void mediaprocessor::setClipMode(int mode, const QString &clipUuid)
{
    bool changed = false;
    {
        QMutexLocker locker(&m_settingsMutex);
        if (clipUuid != m_clipUuid || mode != m_clipMode) {
            m_clipUuid = clipUuid;
            m_clipMode = mode;
            changed = true;
            if (m_audio) {
                if (clipUuid.isEmpty())
                    m_audio->clearClip();
                else
                    m_audio->setClip(clipUuid, mode == 2);
            }
        }
    }
    if (changed)
        m_events.set(ApplySettingsEvent);
}

void mediaprocessor::setPosition(qint64 timestamp)
{
    // While scrubbing only the still frame moves; the sound follows at the end of scrubbing.
    if (m_audio && !isScrubbing())
        m_audio->setPosition(timestamp);
    qCDebug(lcMediaProcessor) << "mediaprocessor set position: " << timestamp;
    m_pendingPosition = timestamp;
    m_events.set(ProduceEvent);
}

void mediaprocessor::setCurrentPosition(qint64 timestamp)
{
    if (m_clock) {
        m_clockWaitsForCache = true;
        if (m_clock->isRunning())
            m_clock->pause();
        m_clock->setTime(timestamp);
    }
    setPosition(timestamp);
}

void mediaprocessor::play()
{
    int expected = 0;
    if (!m_playing.compare_exchange_strong(expected, 1))
        return;
    m_clockWaitsForCache = true;
    const qint64 pending = m_pendingPosition.load();
    if (pending != kInvalidTime && pending >= m_rangeEnd && m_rangeEnd > 0)
        setCurrentPosition(m_rangeStart);
    else
        m_events.set(ApplySettingsEvent);
}

void mediaprocessor::pause()
{
    int expected = 1;
    if (!m_playing.compare_exchange_strong(expected, 0))
        return;
    if (!m_clock)
        return;
    m_clock->pause();
    // Paused at the picture on screen, unless a seek has not reached the video thread yet: that
    // picture belongs to the old position, and the clock already holds the new one.
    const qint64 presented = m_lastPresented.load();
    if (presented != kInvalidTime && m_pendingPosition.load() == kInvalidTime)
        m_clock->setTime(presented);
    if (m_audio)
        m_audio->setPosition(m_clock->time());
}

void mediaprocessor::requestReset()
{
    m_reset = 1;
}

bool mediaprocessor::isScrubbing() const
{
    return m_context && m_context->scrubbing;
}

void mediaprocessor::beginScrubbing()
{
    if (m_context)
        m_context->scrubbing = true;
    m_clockWaitsForCache = true;
    if (m_clock && m_clock->isRunning())
        m_clock->pause();
    m_events.set(ApplySettingsEvent);
}

void mediaprocessor::endScrubbing(qint64 timestamp)
{
    qCDebug(lcMediaProcessor) << "End scrubbing";
    if (m_context)
        m_context->scrubbing = false;
    setPosition(timestamp);
}

void mediaprocessor::freeze()
{
    m_freezeRequested = true;
    m_events.set(ProduceEvent);
}

void mediaprocessor::unfreeze()
{
    m_freezeRequested = false;
    m_events.set(ProduceEvent);
}

void mediaprocessor::cancelLongtermOperation()
{
    if (m_indexSource) {
        m_indexSource->cancel();
        qInfo() << "cancel long term operation";
    }
}

void mediaprocessor::startVideoThread()
{
    stopVideoThread(500);
    m_events.resetAll();
    m_thread = QThread::create([this] { runVideo(); });
    m_thread->start(QThread::NormalPriority);
}

void mediaprocessor::stopVideoThread(int timeoutMs)
{
    if (!m_thread)
        return;
    m_events.set(StopEvent);
    // The thread uses the context, the caches and the index source: nothing of those goes
    // before it has ended.
    if (!m_thread->wait(timeoutMs)) {
        qWarning() << "video thread did not stop in" << timeoutMs << "ms; waiting for it";
        m_thread->wait();
    }
    delete m_thread;
    m_thread = nullptr;
}

bool mediaprocessor::isComposing() const
{
    return m_thread && !m_thread->isFinished();
}

void mediaprocessor::shutdown()
{
    if (m_audio) {
        m_audio->shutdown();
        delete m_audio;
        m_audio = nullptr;
    }
    if (m_context) {
        if (const auto service = m_context->scrubbingService())
            disconnect(service.data(), nullptr, this, nullptr);
        if (const auto photos = m_context->photoCache())
            disconnect(photos.data(), nullptr, this, nullptr);
    }
    stopVideoThread(5000);
    if (m_indexSource) {
        m_indexSource->cancel();
        m_indexBuild.waitForFinished();
        m_indexSource->close();
        m_indexSource.reset();
    }
    deleteSourceImages();
    {
        QMutexLocker cache(&m_cacheMutex);
        {
            QMutexLocker frame(&m_frameMutex);
            m_currentFrame.reset();
            m_nextFrame.reset();
            m_presentedFrame.reset();
            m_currentDisplay = QImage();
            m_presentedDisplay = QImage();
        }
        m_displayFrames.clear();
        m_displayPool.clear();
        for (const FrameCacheEntry &e : qAsConst(m_cache))
            freeBuffer(e.bits);
        for (const FrameCacheEntry &e : qAsConst(m_freeList))
            freeBuffer(e.bits);
        freeBuffer(m_held.bits);
        m_held = FrameCacheEntry();
        m_cache.clear();
        m_freeList.clear();
    }
    m_imageRender.reset();
}

// ---------------------------------------------------------------------------------------------
// The video thread

void mediaprocessor::buildPlayInfo(qint64 position)
{
    m_playInfo.clear();
    m_playInfo.position = position;
    const QString selected = m_context->selectedClipUuid;
    const bool untrimmed = m_context->clipModeFlags & 4;
    m_playInfo.buildForVideo(m_context->document, selected.isEmpty() ? nullptr : &selected,
                             !selected.isEmpty() && untrimmed);
}

void mediaprocessor::runVideo()
{
    for (;;) {
        if (m_stopped)
            return;
        const int event = m_events.wait(500);
        if (event == StopEvent)
            return;
        while (m_documentSwitchWaiting.load())
            QThread::yieldCurrentThread();
        QMutexLocker use(&m_documentUseMutex);
        if (event == ApplySettingsEvent) {
            applySettings();
        } else if (event != ProduceEvent) {
            if (m_context && m_context->scrubbingService())
                m_context->scrubbingService()->purgeUnused();
            continue;
        }
        if (!m_context || !m_context->document)
            continue;
        m_threadFrameDuration = m_frameDuration.load();

        if (m_freezeRequested.load() != m_frozen.load()) {
            m_frozen = m_freezeRequested.load();
            if (m_frozen)
                releaseResources();
        }
        if (m_frozen)
            continue;

        Document *doc = m_context->document;
        const QSharedPointer<DocClip> selected = m_context->selectedClipUuid.isEmpty()
                                                     ? nullptr
                                                     : doc->clip(m_context->selectedClipUuid);
        if (selected) {
            m_rangeStart = (selected->position() - selected->leftTrim()).ticks();
            m_rangeEnd = (selected->end() + selected->rightTrim()).ticks();
        } else {
            // No selected clip, or one that left the document: the whole document.
            m_rangeStart = 0;
            m_rangeEnd = doc->graphicalDuration().ticks();
        }
        if (m_rangeEnd == 0) {
            QMutexLocker locker(&m_frameMutex);
            if (m_currentFrame)
                m_currentFrame->fill(Qt::black);
            m_currentDisplay = QImage();
        }
        if (m_rangeEnd <= 0)
            continue;

        if (m_context->decodingEngine() != m_lastDecodingEngine) {
            m_lastDecodingEngine = m_context->decodingEngine();
            m_context->closeUnusedReaders({});
            if (const auto service = m_context->scrubbingService())
                service->releaseReaders();
            qInfo() << "change decoding engine to: " << m_lastDecodingEngine;
        }

        const int reset = m_reset.exchange(0);
        const qint64 taken = m_pendingPosition.exchange(kInvalidTime);
        if (taken != kInvalidTime)
            m_seekPosition = taken;
        if (taken != kInvalidTime || reset) {
            QSet<QString> edited;
            {
                QMutexLocker locker(&m_settingsMutex);
                edited.swap(m_editedClips);
            }
            if (m_context->textProcessor) {
                for (const QString &uuid : qAsConst(edited))
                    m_context->textProcessor->dropClip(uuid);
            }
            if (!m_context->scrubbing)
                resetCache();
            buildPlayInfo(stillPosition(m_seekPosition));
            if (taken != kInvalidTime) {
                if (const auto service = m_context->scrubbingService()) {
                    const QStringList uuids = m_playInfo.clipUuids();
                    service->setPosition(m_context, stillPosition(m_seekPosition), false,
                                         QSet<QString>(uuids.begin(), uuids.end()),
                                         m_context->clipModeFlags & 4);
                }
            }
            m_context->releaseUnusedReaders({});
            if (m_context->type != VideoProcessorContext::Encoding) {
                if (renderCurrentFrame()) {
                    if (m_playing.load() == 0 || m_context->scrubbing) {
                        QMutexLocker locker(&m_frameMutex);
                        m_currentFrame = m_nextFrame;
                        m_currentDisplay = QImage();
                    }
                    emit hasNewFrame();
                }
            }
        }

        if (m_indexSource && m_indexBuilding) {
            if (m_indexSource->isBuilding()) {
                const int percent = m_indexSource->progress();
                if (percent != m_lastIndexProgress) {
                    m_lastIndexProgress = percent;
                    emit longtermOperationProgress(QString(), percent);
                }
                m_events.set(ProduceEvent);
                QThread::msleep(10);
                continue;
            }
            qInfo() << "finish index for";
            m_indexBuilding = false;
            emit finishLongtermOperation(QString());
        }

        // The pause after a reset lets a burst of the player's seeks end in one still frame; an
        // export seeks once and would only start later, and so would play, whose clock waits for
        // the cache.
        const bool settling = m_context->type != VideoProcessorContext::Encoding &&
                              !m_playing.load() && nowMsec() - m_resetAtMsec <= 200;
        if (m_context->scrubbing || settling) {
            if (!m_context->scrubbing)
                m_events.set(ProduceEvent);
            if (!m_context->scrubbing)
                QThread::msleep(5);
            continue;
        }

        prepareDisplayFrames();
        uchar *buffer = nullptr;
        qint64 newest = kInvalidTime;
        {
            QMutexLocker locker(&m_cacheMutex);
            const int count = m_cache.size();
            if (enoughCachedToStart(count)) {
                if (m_playing.load() && m_clock && !m_clock->isRunning() &&
                    m_clockWaitsForCache.exchange(false))
                    m_clock->start();
                if (m_cacheReadyPending) {
                    m_cacheReadyPending = false;
                    emit cacheReady();
                }
            }
            if (count >= m_capacity)
                continue;
            buffer = requestBuffer();
            if (!m_cache.isEmpty())
                newest = m_cache.last().timestamp;
        }
        if (!buffer) {
            // Reported, not silent: the caches are freed and the next pass tries again.
            qWarning() << "Can't allocate memory buffer!!!";
            emit cantRenderFrame();
            freeCaches();
            continue;
        }
        produce(buffer, newest);
    }
}

void mediaprocessor::applySettings()
{
    if (!m_context || !m_context->engine)
        return;
    dxresourcemanager *pool = m_context->engine->resourceManager();
    bool sizeChanged = false;
    bool documentChanged = false;
    bool clipChanged = false;
    int mode = 0;
    {
        QMutexLocker locker(&m_settingsMutex);
        sizeChanged = m_requestedSize != QSize(pool->width(), pool->height());
        // setDocument has already handed the thread the document; what is left of the switch
        // (position, caches) is done here.
        documentChanged = m_documentSwitched || m_requestedDocument != m_context->document;
        m_documentSwitched = false;
        m_context->document = m_requestedDocument;
        if (m_clipUuid != m_context->selectedClipUuid || m_clipMode != m_context->clipMode) {
            m_context->selectedClipUuid = m_clipUuid;
            clipChanged = true;
        }
        mode = m_clipMode;
        if (sizeChanged) {
            pool->setSize(m_requestedSize.width(), m_requestedSize.height());
            m_context->outputSize = m_requestedSize;
        }
    }
    if (!sizeChanged && !documentChanged && !clipChanged)
        return;
    if (sizeChanged) {
        QMutexLocker locker(&m_sourceMutex);
        m_stillSourceImage = QImage();
    }
    if (documentChanged && m_context->scrubbingService()) {
        m_context->scrubbingService()->setDocument(m_context->document);
        // The player put its clock at the new project's start when it switched, and a seek made
        // since may already be on it: the switch shows that position, not the start again.
        m_pendingPosition = clockTimeOr(0);
    }
    if (clipChanged) {
        m_context->clipMode = mode;
        m_context->clipModeFlags &= ~(2 | 4 | 8);
        static const int flags[] = {0, 2, 4, 8};
        if (mode >= 0 && mode < 4)
            m_context->clipModeFlags |= flags[mode];
        if (m_context->selectedClipUuid.isEmpty() || !(m_context->clipModeFlags & 2))
            deleteSourceImages();
        m_pendingPosition = clockTimeOr(m_seekPosition);
    }
    m_clockWaitsForCache = true;
    if (m_clock && m_clock->isRunning())
        m_clock->pause();
    m_reset = 1;
}

void mediaprocessor::releaseResources()
{
    m_context->releaseReaders();
    m_context->releaseUnusedReaders({});
    if (m_context->engine)
        m_context->engine->resourceManager()->freeUnused();
    if (const auto service = m_context->scrubbingService())
        service->releaseReaders();
    m_imageRender.reset();
    if (m_context->engine)
        m_context->engine->flush();
}

// ---------------------------------------------------------------------------------------------
// Frame cache

void mediaprocessor::resetCache()
{
    {
        QMutexLocker cache(&m_cacheMutex);
        QMutexLocker frame(&m_frameMutex);
        m_cacheDepth = 0;
        m_statistics.clearDepth();
        m_freeList += m_cache;
        m_cache.clear();
        m_displayFrames.clear();
    }
    m_lastPresented = kInvalidTime;
    m_cacheReadyPending = true;
    m_resetAtMsec = nowMsec();
    m_fillStartMsec = -1;
}

bool mediaprocessor::enoughCachedToStart(int count) const
{
    if (count > (2 * m_capacity) / 3)
        return true;
    // Frames that came at least twice as fast as they play keep ahead of the clock from a third
    // of the cache on, above the share the player takes for a cache running low; slower ones
    // wait for two thirds to ride out their ups and downs.
    if (count <= m_capacity / 3 || m_fillStartMsec < 0)
        return false;
    const qint64 frameMsec = m_threadFrameDuration / 10000;
    return (nowMsec() - m_fillStartMsec) * 2 <= qint64(count - 1) * frameMsec;
}

void mediaprocessor::freeBuffer(uchar *buffer)
{
    plat::process::alignedFree(buffer);
}

void mediaprocessor::freeCaches()
{
    {
        QMutexLocker locker(&m_cacheMutex);
        m_freeList += m_cache;
        m_cache.clear();
        m_displayFrames.clear();
        for (const FrameCacheEntry &e : qAsConst(m_freeList))
            freeBuffer(e.bits);
        m_freeList.clear();
    }
    if (m_context && m_context->engine)
        m_context->engine->resourceManager()->freeUnused();
}

uchar *mediaprocessor::requestBuffer()
{
    const std::size_t needed = frameBytes(m_context->outputSize);
    if (!m_freeList.isEmpty()) {
        uchar *bits = m_freeList.takeFirst().bits;
        if (bits && plat::process::alignedSize(bits) >= needed)
            return bits;
        freeBuffer(bits);
    }
    void *bits = m_allocator ? m_allocator(needed) : plat::process::alignedAlloc(needed, 16);
    if (bits)
        return static_cast<uchar *>(bits);
    qWarning() << "Can't allocate memory for frame!";
    qWarning() << "Context type name: " << m_context->typeName();
    qint64 peak = 0;
    qint64 current = 0;
    if (plat::process::memoryUsage(&peak, &current)) {
        qWarning() << "PeakWorkingSetSize: " << peak;
        qWarning() << "WorkingSetSize: " << current;
    } else {
        qWarning() << "Can't get memory process information!";
    }
    return nullptr;
}

void mediaprocessor::setReadBackGate(ReadBackGate gate)
{
    QMutexLocker locker(&m_gateMutex);
    m_readBackGate = std::move(gate);
}

bool mediaprocessor::readBackGateOpen()
{
    QMutexLocker locker(&m_gateMutex);
    return !m_readBackGate || m_readBackGate();
}

bool mediaprocessor::readBack(dxresource *texture, QImage *image)
{
    if (!texture || !m_context->device)
        return false;
    if (!readBackGateOpen())
        return false;
    if (!m_imageRender)
        m_imageRender = std::make_unique<dximagerender>(m_context->device.get());
    return plat::succeeded(m_imageRender->toImagePooled(
        m_context->engine->resourceManager(), texture->srv(), image, !m_context->bottomUpReadBack));
}

bool mediaprocessor::framesAreI420(const QSize &size) const
{
    return m_i420 && size.width() % 2 == 0 && size.height() % 2 == 0;
}

std::size_t mediaprocessor::frameBytes(const QSize &size) const
{
    return framesAreI420(size) ? plat::media::i420Size(size.width(), size.height())
                               : std::size_t(size.width()) * size.height() * 4;
}

QImage mediaprocessor::frameImage(uchar *bits, int width, int height) const
{
    if (framesAreI420(QSize(width, height)))
        return QImage(bits, width, height * 3 / 2, width, QImage::Format_Grayscale8);
    return wrapBuffer(bits, width, height);
}

// The encoder's picture made straight from the composed texture, band by band on the device's
// workers while the frame is still in their caches: no copy of the 8 MB frame, and no second
// pass over it on the encoding thread after it went cold.
bool mediaprocessor::readBackI420(dxresource *texture, uchar *buffer, const QSize &size)
{
    gfx::Texture *composed = texture ? texture->texture() : nullptr;
    if (!composed || !m_context->device)
        return false;
    const plat::media::YuvPlanes planes =
        plat::media::i420Planes(buffer, size.width(), size.height());
    const bool fullRange = m_i420FullRange;
    if (composed->width() != size.width() || composed->height() != size.height() ||
        m_context->bottomUpReadBack) {
        // A texture of another size is scaled by the read-back first (and one asked for bottom
        // up is turned by it).
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        if (picture.isNull() || !readBack(texture, &picture))
            return false;
        plat::media::bgraToYuv420(picture.constBits(), int(picture.bytesPerLine()), size.width(),
                                  size.height(), planes, fullRange);
        return true;
    }
    if (!readBackGateOpen())
        return false;
    m_context->device->readInBands(
        composed, 2, [&](const std::uint8_t *rows, int pitch, int y0, int y1) {
            plat::media::YuvPlanes band = planes;
            band.data[0] += std::ptrdiff_t(y0) * planes.stride[0];
            band.data[1] += std::ptrdiff_t(y0 / 2) * planes.stride[1];
            band.data[2] += std::ptrdiff_t(y0 / 2) * planes.stride[2];
            plat::media::bgraToYuv420(rows, pitch, size.width(), y1 - y0, band, fullRange);
        });
    return true;
}

bool mediaprocessor::holdsBackForReversedClips()
{
    if (!m_playing.load())
        return false;
    if (m_indexSource && m_indexSource->isBuilding())
        return true;
    bool hold = false;
    for (const QString &uuid : m_playInfo.clipUuids()) {
        const QSharedPointer<DocClip> clip = m_context->document->clip(uuid);
        if (clip && clip->property(QStringLiteral("Reverse")).toBool())
            hold = processReversedClip(clip);
    }
    return hold;
}

void mediaprocessor::produce(uchar *buffer, qint64 newestTimestamp)
{
    const QSize size = m_context->outputSize;
    const bool i420 = framesAreI420(size);
    QImage image = frameImage(buffer, size.width(), size.height());
    bool ok = false;
    if (m_context->isReady()) {
        if (newestTimestamp != kInvalidTime)
            m_playInfo.position = newestTimestamp + m_threadFrameDuration;
        buildPlayInfo(m_playInfo.position == -1 ? m_seekPosition : m_playInfo.position);
        if (holdsBackForReversedClips()) {
            QMutexLocker locker(&m_cacheMutex);
            m_freeList.append({0, 0, 0, buffer});
            m_events.set(ProduceEvent);
            return;
        }
        const qint64 started = nowMsec();
        // A frame that is one clip as decoded goes to the encoder's picture without the
        // composition's passes in BGRA.
        if (i420 && readBackGateOpen() &&
            videoprocessor::composeI420(m_playInfo, m_context, buffer, m_i420FullRange)) {
            updateFrameTimeStatistics(nowMsec() - started);
            ok = true;
        } else {
            dxresource *texture = nullptr;
            const plat::Result r = videoprocessor::composeFrame(m_playInfo, m_context, &texture);
            updateFrameTimeStatistics(nowMsec() - started);
            if (r == plat::kOk && texture)
                ok = i420 ? readBackI420(texture, buffer, size) : readBack(texture, &image);
            if (texture)
                texture->release();
        }
    }
    {
        QMutexLocker locker(&m_cacheMutex);
        if (!ok) {
            const bool repeat = !m_cache.isEmpty() && m_cache.last().width == size.width() &&
                                m_cache.last().height == size.height();
            if (repeat)
                std::memcpy(buffer, m_cache.last().bits, frameBytes(size));
            else if (i420)
                plat::media::fillI420Black(buffer, size.width(), size.height(), m_i420FullRange);
            else
                image.fill(0);
        }
        if (!m_cache.isEmpty() && m_playInfo.position < m_cache.last().timestamp) {
            qWarning() << "Wrong cache timestamp detected!!!";
            m_freeList += m_cache;
            m_cache.clear();
            m_displayFrames.clear();
        }
        m_cache.append({size.width(), size.height(), m_playInfo.position, buffer});
        if (m_fillStartMsec < 0)
            m_fillStartMsec = nowMsec();
        m_cacheGrown.wakeAll();
        updateCacheStatistics();
        renderCropSource(false);
    }
    if (!m_context->scrubbing)
        m_events.set(ProduceEvent);
}

void mediaprocessor::updateCacheStatistics()
{
    const int crossed = m_statistics.addDepth(m_cache.size(), m_capacity);
    m_cacheDepth = m_statistics.depth();
    m_cacheState = m_statistics.state();
    // A cache that fills while the clock stands (after a reset, before play starts it at two
    // thirds) is not running dry: told low, the player would hold play back until it is full.
    if (crossed == int(CacheState::Low) && !(m_clock && m_clock->isRunning()))
        return;
    if (crossed >= 0)
        emit cacheStateChanged(CacheState(crossed));
}

void mediaprocessor::updateFrameTimeStatistics(qint64 msec)
{
    m_statistics.addProductionTime(msec);
    m_frameProductionTime = m_statistics.productionTime();
}

bool mediaprocessor::renderCurrentFrame()
{
    const qint64 saved = m_playInfo.position;
    // Without a clock the last seek position stands in.
    buildPlayInfo(stillPosition(clockTimeOr(m_seekPosition)));
    m_context->stillFrame = true;
    dxresource *texture = nullptr;
    const plat::Result r = videoprocessor::composeFrame(m_playInfo, m_context, &texture);
    m_context->stillFrame = false;
    bool read = false;
    if (r == plat::kOk && texture) {
        // Read into a picture of its own: the next frame may be the one on screen, and a failed
        // read-back (a new output size included) must leave the last good picture there, not
        // a half-written or uninitialised one.
        QImage image(m_context->outputSize, QImage::Format_ARGB32_Premultiplied);
        read = !image.isNull() && readBack(texture, &image);
        if (read) {
            QMutexLocker locker(&m_frameMutex);
            m_nextFrame.reset(new QImage(std::move(image)));
        }
    }
    if (texture)
        texture->release();
    renderCropSource(true);
    m_playInfo.position = saved;
    return read;
}

// A position on the end of the range (where play ends, or where a removal leaves a position past
// the new end) shows the last picture before it, not the nothing after the last clip.
qint64 mediaprocessor::stillPosition(qint64 position) const
{
    return m_rangeEnd > m_rangeStart && position >= m_rangeEnd ? m_rangeEnd - 1 : position;
}

// ---------------------------------------------------------------------------------------------
// Presentation

bool mediaprocessor::updateFrame()
{
    if (m_clock && m_clock->isRunning())
        presentFrame(m_clock->time());
    else
        m_events.set(ProduceEvent);
    return true;
}

void mediaprocessor::presentFrame(qint64 clockTime)
{
    if (m_playing.load() && !isScrubbing()) {
        QMutexLocker cache(&m_cacheMutex);
        const qint64 duration = m_frameDuration.load();
        // Frames whose time has passed are skipped, all but the newest due one: a late look
        // (a busy window, a frame made late) shows the picture nearest the clock instead of
        // keeping an older one on screen.
        while (m_cache.size() > 1 && m_cache.at(1).timestamp <= clockTime)
            m_freeList.append(m_cache.takeFirst());
        // The next frame waits for its time on the clock: a repaint in between, or a timer a
        // little quicker than the frames, shows the frame on screen again instead of running
        // the picture ahead of the sound.
        if (!m_cache.isEmpty() && m_cache.first().timestamp <= clockTime) {
            const FrameCacheEntry front = m_cache.takeFirst();
            m_lastPresented = front.timestamp;
            QImage display = takeDisplayFrame(front);
            QMutexLocker frame(&m_frameMutex);
            m_presentedFrame.reset(new QImage(frameImage(front.bits, front.width, front.height)));
            m_presentedDisplay = std::move(display);
            if (m_held.bits)
                m_freeList.append(m_held);
            m_held = front;
            m_currentFrame = m_presentedFrame;
            m_currentDisplay = m_presentedDisplay;
        } else if (m_lastPresented.load() != kInvalidTime) {
            QMutexLocker frame(&m_frameMutex);
            m_currentFrame = m_presentedFrame;
            m_currentDisplay = m_presentedDisplay;
        }
        // Nothing made beyond the frame on screen: unless the next one comes within a frame's
        // time, the clock runs ahead of the picture. The cache's counts follow the frames made,
        // so one slow frame would hide this for as long as it takes; the player holds play at
        // the picture now, until the cache is full again. The last frame of the range has no
        // next one to wait for.
        const qint64 presented = m_lastPresented.load();
        if (m_cache.isEmpty() && presented != kInvalidTime && presented + duration < m_rangeEnd &&
            m_statistics.markLow()) {
            m_cacheDepth = 0;
            m_cacheState = m_statistics.state();
            emit cacheStateChanged(CacheState::Low);
        }
    }
    m_events.set(ProduceEvent);
}

mediaprocessor::CurrentFrame mediaprocessor::lockCurrentFrame()
{
    const DisplayTarget target = displayTarget();
    CurrentFrame frame(&m_frameMutex, m_currentFrame, m_currentDisplay);
    // Drawn for a target the widget has left since (a resize): it scales the frame itself.
    if (!target.isDrawnFor(frame.m_display))
        frame.m_display = QImage();
    return frame;
}

void mediaprocessor::setDisplayTarget(const QSize &deviceSize, qreal ratio, QImage::Format format)
{
    QMutexLocker locker(&m_displayMutex);
    m_displayTarget = {deviceSize, ratio, format};
}

mediaprocessor::DisplayTarget mediaprocessor::displayTarget() const
{
    QMutexLocker locker(&m_displayMutex);
    return m_displayTarget;
}

void mediaprocessor::drawScaledFrame(QPainter *painter, const QRect &target, const QImage &frame)
{
    painter->fillRect(target, Qt::black);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawImage(target, frame);
}

// Video thread: draws the next frames of the cache for the display target, each into an image of
// the pool that nobody else holds any more.
void mediaprocessor::prepareDisplayFrames()
{
    const DisplayTarget target = displayTarget();
    if (target.size.isEmpty() || target.format == QImage::Format_Invalid || !m_playing.load() ||
        m_context->scrubbing) {
        m_displayPool.clear();
        return;
    }
    m_displayPool.erase(std::remove_if(m_displayPool.begin(), m_displayPool.end(),
                                       [&](const QImage &i) { return !target.isDrawnFor(i); }),
                        m_displayPool.end());
    for (int ahead = 0; ahead < kDisplayAhead; ++ahead) {
        FrameCacheEntry entry;
        {
            QMutexLocker locker(&m_cacheMutex);
            for (int i = 0; i < std::min(kDisplayAhead, int(m_cache.size())) && !entry.bits; ++i) {
                const FrameCacheEntry &e = m_cache.at(i);
                const bool drawn = std::any_of(
                    m_displayFrames.cbegin(), m_displayFrames.cend(), [&](const DisplayFrame &d) {
                        return d.bits == e.bits && d.timestamp == e.timestamp &&
                               target.isDrawnFor(d.image);
                    });
                if (!drawn)
                    entry = e;
            }
        }
        if (!entry.bits)
            return;
        QImage image;
        const auto unused = std::find_if(m_displayPool.begin(), m_displayPool.end(),
                                         [](const QImage &i) { return i.isDetached(); });
        if (unused != m_displayPool.end()) {
            // Moved out, so that drawing into it does not copy it.
            image.swap(*unused);
            m_displayPool.erase(unused);
        } else if (m_displayPool.size() < kDisplayPool) {
            image = QImage(target.size, target.format);
        } else {
            return;
        }
        image.setDevicePixelRatio(1);
        {
            QPainter painter;
            if (image.isNull() || !painter.begin(&image))
                return;
            // The buffer is reused by this thread only, so it stays whole while it is read
            // here even if the frame is presented meanwhile.
            drawScaledFrame(&painter, image.rect(),
                            frameImage(entry.bits, entry.width, entry.height));
        }
        image.setDevicePixelRatio(target.ratio);
        m_displayPool.append(image);
        QMutexLocker locker(&m_cacheMutex);
        const bool cached = std::any_of(m_cache.cbegin(), m_cache.cend(), [&](const auto &e) {
            return e.bits == entry.bits && e.timestamp == entry.timestamp;
        });
        if (!cached)
            return;
        m_displayFrames.append({entry.timestamp, entry.bits, image});
    }
}

// Under m_cacheMutex: the drawn image of the frame being presented, if any; the drawn images of
// frames before it are dropped.
QImage mediaprocessor::takeDisplayFrame(const FrameCacheEntry &presented)
{
    QImage found;
    for (const DisplayFrame &d : qAsConst(m_displayFrames)) {
        if (d.bits == presented.bits && d.timestamp == presented.timestamp)
            found = d.image;
    }
    m_displayFrames.erase(
        std::remove_if(m_displayFrames.begin(), m_displayFrames.end(),
                       [&](const DisplayFrame &d) { return d.timestamp <= presented.timestamp; }),
        m_displayFrames.end());
    return found;
}

QHash<QString, qint64> mediaprocessor::statistics() const
{
    if (m_context && m_context->isReady())
        return m_context->readerStatistics();
    return {};
}

int mediaprocessor::cachedFrameCount() const
{
    QMutexLocker locker(&m_cacheMutex);
    return m_cache.size();
}

QVector<qint64> mediaprocessor::cachedTimestamps() const
{
    QMutexLocker locker(&m_cacheMutex);
    QVector<qint64> stamps;
    for (const FrameCacheEntry &e : m_cache)
        stamps.append(e.timestamp);
    return stamps;
}

// ---------------------------------------------------------------------------------------------
// Reversed clips, encoder frames and source frames of the selected clip

bool mediaprocessor::processReversedClip(const QSharedPointer<const DocClip> &clip)
{
    if (!clip || !m_context || !m_context->document)
        return false;
    const QString folder = DocumentsStorage().ensureCommonPreviewCacheFolder(m_context->document);
    const QString indexPath = idxvideosource::cacheFilePath(folder, clip->libraryUuid());
    const QString markerPath = idxvideosource::cacheFilePath(folder, clip->uuid());
    if (indexPath.isEmpty() || markerPath.isEmpty())
        return false; // cache files are named only from canonical uuids
    qint64 start = clip->leftTrim().ticks();
    qint64 end = (clip->mediaDuration() - clip->rightTrim()).ticks();
    const QVariant tempLeft = clip->cachedValue(QStringLiteral("tempLeftTrimPoint"));
    const QVariant tempRight = clip->cachedValue(QStringLiteral("tempRightTrimPoint"));
    if (tempLeft.isValid() && tempRight.isValid()) {
        start = tempLeft.canConvert<Time>() ? tempLeft.value<Time>().ticks() : 0;
        end = tempRight.canConvert<Time>() ? tempRight.value<Time>().ticks() : 0;
    }
    if (idxvideosource::isComplete(markerPath, start, end))
        return false;
    if (!m_indexSource)
        m_indexSource = std::make_unique<idxvideosource>();
    if (m_indexSource->isBuilding() && m_indexSource->indexPath() == indexPath)
        return true; // one build of a file at a time
    if (!m_indexSource->indexPath().isEmpty() && m_indexSource->indexPath() != indexPath) {
        // Never close the file under a running build: cancel it and wait for it first.
        m_indexSource->cancel();
        m_indexBuild.waitForFinished();
        m_indexSource->close();
    }
    if (m_indexSource->indexPath().isEmpty())
        m_indexSource->open(clip->filePath(), indexPath);
    m_indexBuilding = true;
    m_lastIndexProgress = -1;
    qInfo() << "start index for" << clip->uuid();
    m_indexBuild = m_indexSource->build(m_context->device.get(), m_context->decodingEngine(),
                                        markerPath, start, end);
    emit beginLongtermOperation(clip->uuid(), 0);
    return true;
}

QSharedPointer<QImage> mediaprocessor::readFrameForEncoder(qint64 timestamp)
{
    QMutexLocker locker(&m_cacheMutex);
    if (m_cache.size() <= m_capacity / 3)
        return {};
    const qint64 duration = m_frameDuration.load();
    while (!m_cache.isEmpty()) {
        const FrameCacheEntry front = m_cache.first();
        if (timestamp < front.timestamp + duration) {
            if (m_held.bits)
                m_freeList.append(m_held);
            m_held = front;
            m_cache.removeFirst();
            m_events.set(ProduceEvent);
            return QSharedPointer<QImage>(
                new QImage(frameImage(front.bits, front.width, front.height)));
        }
        m_freeList.append(m_cache.takeFirst());
    }
    return {};
}

void mediaprocessor::waitForEncoderFrame(int ms)
{
    QMutexLocker locker(&m_cacheMutex);
    if (m_cache.size() <= m_capacity / 3)
        m_cacheGrown.wait(&m_cacheMutex, ms);
}

bool mediaprocessor::isIndexBuilding() const
{
    return m_indexSource && m_indexSource->isBuilding();
}

bool mediaprocessor::isEndOfDocument() const
{
    if (!m_context || !m_context->document)
        return true;
    const qint64 pending = m_pendingPosition.load();
    return pending != kInvalidTime && pending >= m_context->document->graphicalDuration().ticks();
}

void mediaprocessor::deleteSourceImages()
{
    QMutexLocker locker(&m_sourceMutex);
    for (const ClipSourceImage &s : qAsConst(m_sourceImages))
        delete s.image;
    m_sourceImages.clear();
}

void mediaprocessor::renderCropSource(bool stillFrame)
{
    if (m_context->selectedClipUuid.isEmpty() || !(m_context->clipModeFlags & 2))
        return;
    const QSharedPointer<DocClip> clip = m_context->document->clip(m_context->selectedClipUuid);
    if (!clip || clip->type() == Enums::PhotoClip)
        return;
    const VideoProcessorContext::ContextType type = m_context->type;
    m_context->type = VideoProcessorContext::Crop;
    m_context->cropPass = true;
    if (stillFrame)
        m_context->stillFrame = true;
    dxresource *texture = nullptr;
    const plat::Result r = videoprocessor::composeFrame(m_playInfo, m_context, &texture);
    m_context->cropPass = false;
    m_context->stillFrame = false;
    m_context->type = type;
    if (r == plat::kOk && texture) {
        QMutexLocker locker(&m_sourceMutex);
        if (stillFrame) {
            if (m_stillSourceImage.size() != m_context->outputSize)
                m_stillSourceImage =
                    QImage(m_context->outputSize, QImage::Format_ARGB32_Premultiplied);
            if (readBack(texture, &m_stillSourceImage))
                m_sourceReady = true;
        } else {
            QImage *image = nullptr;
            if (m_sourceImages.size() < kMaxSourceImages)
                image = new QImage(m_context->outputSize, QImage::Format_ARGB32_Premultiplied);
            else
                image = m_sourceImages.takeFirst().image;
            if (image->size() != m_context->outputSize)
                *image = QImage(m_context->outputSize, QImage::Format_ARGB32_Premultiplied);
            if (readBack(texture, image))
                m_sourceImages.append({m_playInfo.position, m_context->selectedClipUuid, image});
            else
                delete image;
        }
    }
    if (texture)
        texture->release();
}

QPixmap mediaprocessor::clipSourceFrame(const QSize &target)
{
    if (!m_context || m_context->selectedClipUuid.isEmpty())
        return {};
    const QString uuid = m_context->selectedClipUuid;
    if (const auto state = m_context->existingClipState(uuid)) {
        QReadLocker locker(&m_context->clipStatesLock);
        if (!state->sourcePixmap.isNull())
            return state->sourcePixmap;
    }
    Document *doc = m_context->document;
    const QSharedPointer<DocClip> clip = doc ? doc->clip(uuid) : nullptr;
    if (!clip)
        return {};
    const QVariant rfValue = clip->property(QStringLiteral("RotateFlip"));
    const ClipProperties::RotateFlipStruct rf =
        rfValue.canConvert<ClipProperties::RotateFlipStruct>()
            ? rfValue.value<ClipProperties::RotateFlipStruct>()
            : ClipProperties::RotateFlipStruct();
    const auto orient = [&rf](QImage image) {
        if (rf.angle != 0)
            image = rotateImage(image, rf.angle, Qt::SmoothTransformation);
        return image.mirrored(rf.hFlip, rf.vFlip);
    };
    if (clip->type() == Enums::PhotoClip) {
        const auto photos = m_context->photoCache();
        if (!photos)
            return {};
        const QPixmap pixmap =
            QPixmap::fromImage(orient(photos->sourceImage(uuid).mirrored(false, true)));
        const std::shared_ptr<ClipRenderState> state = m_context->clipState(uuid);
        QWriteLocker locker(&m_context->clipStatesLock);
        state->sourcePixmap = pixmap;
        return pixmap;
    }
    QMutexLocker locker(&m_sourceMutex);
    QImage image = m_stillSourceImage.copy();
    const qint64 t = m_lastPresented.load();
    if (!m_context->scrubbing && (t != m_lastSourceTimestamp || t == kInvalidTime)) {
        const qint64 duration = m_frameDuration.load();
        for (const ClipSourceImage &s : qAsConst(m_sourceImages)) {
            if (s.clipUuid == uuid && t >= s.timestamp && t < s.timestamp + duration) {
                image = s.image->copy();
                m_lastSourceTimestamp = t;
                m_sourceReady = true;
                break;
            }
        }
    }
    if (m_sourceReady && !image.isNull()) {
        m_sourceReady = false;
        QSize s = target;
        if (rf.angle % 180 != 0)
            s.transpose();
        s.scale(m_context->outputSize, Qt::KeepAspectRatio);
        const QRect cut(QPoint((m_context->outputSize.width() - s.width()) / 2,
                               (m_context->outputSize.height() - s.height()) / 2),
                        s);
        m_sourcePixmap = QPixmap::fromImage(orient(image.copy(cut)));
    }
    return m_sourcePixmap;
}
