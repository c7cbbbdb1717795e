/*
 * Produces thumbnails of video frames, photos and audio covers on a worker pool. Results go into a
 * uuid-keyed image map under a read/write lock and are announced with imageReady or failed. Video
 * jobs share a small list of kept readers, so later frames of the same file in a batch read on
 * from where a reader stopped. The list is closed when the last video job finishes. A
 * single-thread pool builds a looping preview of one source as segments of frames, which
 * nextPreviewImage plays back. A shared Gate counts running tasks so the destructor can keep new
 * ones out and wait for the rest before freeing the decoder helper and renderer.
 */
#include "core/thumbgenerator.h"

#include "core/dxcore/dximagerender.h"
#include "core/mfreadervideo.h"
#include "core/mfvideohelper2.h"
#include "core/thumbjob.h"
#include "platform/media/coverpicture.h"
#include "project/imagehelpers.h"
#include "repositories/repositorieslog.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QMetaObject>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <chrono>

namespace {

constexpr int kPreviewFitSize = 900;

QString threadIdText()
{
    return QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

} // namespace

// enter fails once closeAndWait has begun, so a task queued before the close returns without
// touching the generator.
bool ThumbGenerator::Gate::enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing)
        return false;
    ++m_running;
    ++m_runningNow;
    return true;
}

void ThumbGenerator::Gate::leave()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_running;
    --m_runningNow;
    if (m_running == 0)
        m_idle.notify_all();
}

void ThumbGenerator::Gate::closeAndWait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_closing = true;
    // closing stays set, so after this returns the gate never lets a task in again.
    m_idle.wait(lock, [this] { return m_running == 0; });
}

ThumbGenerator::ThumbGenerator(gfx::Device *device, QThreadPool *pool, QObject *parent)
    : QObject(parent), m_previewPool(new QThreadPool), m_gate(std::make_shared<Gate>()),
      m_poolIsExternal(pool != nullptr), m_helper(new mfvideohelper2(device, QSize(900, 900))),
      m_device(device), m_pool(pool)
{
    // A private pool gets half the global pool's threads, at least one: 8 gives 4, and 2 or 3 give
    // 1.
    if (!m_pool) {
        m_pool = new QThreadPool;
        const int half = QThreadPool::globalInstance()->maxThreadCount() / 2;
        m_pool->setMaxThreadCount(half < 2 ? 1 : half);
        qCInfo(lcThumbGenerator) << "Using" << m_pool->maxThreadCount() << "background workers";
    }
    // One preview worker runs preview tasks one after another in the order queued.
    m_previewPool->setMaxThreadCount(1);
    qCInfo(lcThumbGenerator) << "Using" << 1 << "background workers";
    m_cleanupTimer.setSingleShot(true);
    connect(&m_cleanupTimer, &QTimer::timeout, this, &ThumbGenerator::previewCleanup);
}

ThumbGenerator::~ThumbGenerator()
{
    // Every job and preview task is waited for (and later ones are kept out) before anything
    // they use is freed.
    QElapsedTimer waited;
    waited.start();
    {
        QMutexLocker lock(&m_previewMutex);
        m_previewSource.clear(); // a running preview task stops at its next check
    }
    // After this no task is inside the gate, so the pools, kept readers and helper can be torn
    // down.
    m_gate->closeAndWait();
    qCInfo(lcThumbGenerator) << "Wait thumbgenerator to release resources in" << waited.elapsed()
                             << "ms";
    if (!m_poolIsExternal) {
        // clear drops queued runnables not yet started; waitForDone waits at most 20 seconds.
        m_pool->clear();
        m_pool->waitForDone(20000);
        delete m_pool;
    }
    m_previewPool->clear();
    m_previewPool->waitForDone(20000);
    delete m_previewPool;
    closeKeptReaders();
    // freeResources acts now, since no gated task counts as running.
    freeResources();
    QMutexLocker lock(&m_helperMutex);
    m_renderer.reset();
    m_helper.reset();
}

void ThumbGenerator::startJob(int kind, const QString &path, qint64 time, const QString &uuid,
                              const QSize &size, Qt::AspectRatioMode mode)
{
    {
        QMutexLocker lock(&m_pendingMutex);
        // The uuid is marked pending before the job is queued, so isPending holds as soon as the
        // request returns.
        m_pending.insert(uuid, path);
    }
    // Each job gets a shared pointer to the gate, so the Gate lives as long as any holder.
    m_pool->start(new thumbjob(this, m_gate, path, time, size, uuid, kind, mode), 0);
}

bool ThumbGenerator::requestVideoThumb(const QString &path, qint64 time, const QString &uuid,
                                       const QSize &size, Qt::AspectRatioMode mode)
{
    // The count drops in videoJobDone, which closes the kept readers when it reaches zero.
    ++m_videoJobs;
    startJob(thumbjob::VideoFrame, path, time, uuid, size, mode);
    return true;
}

bool ThumbGenerator::requestPhotoThumb(const QString &path, const QString &uuid, const QSize &size,
                                       Qt::AspectRatioMode mode)
{
    startJob(thumbjob::Photo, path, -1, uuid, size, mode);
    return true;
}

bool ThumbGenerator::requestAudioThumb(const QString &path, const QString &uuid, const QSize &size,
                                       Qt::AspectRatioMode mode)
{
    startJob(thumbjob::AudioCover, path, -1, uuid, size, mode);
    return true;
}

QImage ThumbGenerator::image(const QString &uuid) const
{
    QReadLocker lock(&m_imagesLock);
    return m_images.value(uuid);
}

bool ThumbGenerator::hasImage(const QString &uuid) const
{
    QReadLocker lock(&m_imagesLock);
    return m_images.contains(uuid);
}

bool ThumbGenerator::isPending(const QString &uuid) const
{
    QMutexLocker lock(&m_pendingMutex);
    return m_pending.contains(uuid);
}

void ThumbGenerator::forget(const QString &uuid)
{
    {
        QWriteLocker lock(&m_imagesLock);
        m_images.remove(uuid);
    }
    QMutexLocker lock(&m_pendingMutex);
    m_pending.remove(uuid);
}

bool ThumbGenerator::isIdle() const
{
    return m_gate->running() == 0;
}

void ThumbGenerator::freeResources()
{
    // Kept readers and GPU objects are left alone while any gated task runs.
    if (!isIdle())
        return;
    qCInfo(lcThumbGenerator) << "Release thumbnail generator resources";
    closeKeptReaders();
    // Under the helper mutex, so a job that starts meanwhile never uses a renderer being freed.
    QMutexLocker lock(&m_helperMutex);
    m_renderer.reset();
    if (m_helper)
        m_helper->releaseResources();
}

void ThumbGenerator::setDecoderDevice(int device)
{
    m_decoderDevice = device;
}

void ThumbGenerator::setUseSoftDecoder(bool soft)
{
    m_softDecoding = soft;
}

void ThumbGenerator::device(gfx::Ref<gfx::Device> *out) const
{
    if (out)
        *out = m_device;
}

void ThumbGenerator::store(const QString &uuid, const QImage &image)
{
    {
        QWriteLocker lock(&m_imagesLock);
        m_images.insert(uuid, image);
    }
    // The signal follows the lock's release, so a receiver can call image() at once.
    emit imageReady(uuid);
}

plat::media::DeviceManagerPtr ThumbGenerator::createDeviceManager()
{
    plat::media::DeviceManagerPtr manager;
    QMutexLocker lock(&m_helperMutex);
    if (!m_helper)
        return manager;
    // 11 selects the DX11 manager and 9 the DX9 one; any other value, or a freed helper, gives an
    // empty pointer.
    if (m_decoderDevice == 11)
        m_helper->createDX11DeviceManager(&manager);
    else if (m_decoderDevice == 9)
        m_helper->createDX9DeviceManager(&manager);
    return manager;
}

QImage ThumbGenerator::convertSample(const plat::media::VideoSamplePtr &sample,
                                     const QSize &frameSize, bool topDown)
{
    // The fast path only applies to a top-down sample whose smaller side is kThumbSize, the size
    // runVideo asks the decoder for. A failed copy falls through to the GPU path.
    if (sample && topDown && qMin(sample->size().width(), sample->size().height()) == kThumbSize) {
        // Decoded at the picture's size already: drawing it would copy it pixel for pixel. The
        // frame is converted straight into the picture that is kept.
        QImage picture(sample->size(), QImage::Format_ARGB32_Premultiplied);
        if (!picture.isNull() && sample->copyTo(picture.bits(), picture.bytesPerLine()))
            return picture;
    }
    gfx::Ref<gfx::ShaderResourceView> view;
    QImage picture;
    {
        QMutexLocker lock(&m_helperMutex);
        QRect valid;
        if (!m_helper || !m_device ||
            plat::failed(m_helper->textureFromDxgiBuffer(sample, frameSize, &view, &valid)))
            return QImage();
        // The renderer is created on first need and freed by freeResources, both under the helper
        // mutex.
        if (!m_renderer)
            m_renderer.reset(new dximagerender(m_device.get()));
        picture = m_renderer->toImage(view.get(), &valid, kThumbSize,
                                      Qt::KeepAspectRatioByExpanding, topDown);
    }
    view.reset(); // released outside the helper lock
    return picture;
}

std::unique_ptr<mfreadervideo> ThumbGenerator::takeReader(const QString &path, qint64 time,
                                                          int engine, bool software)
{
    QMutexLocker lock(&m_keptMutex);
    auto best = m_kept.end();
    qint64 bestTime = -1;
    // Among readers with the same path, engine and software flag, the latest one at or before time
    // wins, since it can read forward; failing that, the first match. For time 5000 and readers at
    // 7000, 3000 and 4000, the one at 4000 is taken.
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->engine != engine || it->software != software || it->reader->path() != path)
            continue;
        const qint64 at = it->reader->currentFrameTime();
        if (best == m_kept.end() || (at <= time && at > bestTime)) {
            best = it;
            bestTime = at <= time ? at : -1;
        }
    }
    if (best == m_kept.end())
        return nullptr;
    // The reader leaves the list, so no other job uses it at the same time.
    std::unique_ptr<mfreadervideo> reader = std::move(best->reader);
    m_kept.erase(best);
    return reader;
}

void ThumbGenerator::keepReader(std::unique_ptr<mfreadervideo> reader, int engine, bool software)
{
    std::unique_ptr<mfreadervideo> oldest;
    {
        QMutexLocker lock(&m_keptMutex);
        m_kept.push_back({engine, software, std::move(reader)});
        // Past kKeptReaders, the front entry, kept longest ago, is dropped.
        if (int(m_kept.size()) > kKeptReaders) {
            oldest = std::move(m_kept.front().reader);
            m_kept.erase(m_kept.begin());
        }
    }
    // The one displaced closes here, outside the lock.
}

void ThumbGenerator::videoJobDone()
{
    if (--m_videoJobs == 0)
        closeKeptReaders();
}

void ThumbGenerator::closeKeptReaders()
{
    std::vector<KeptReader> kept;
    {
        QMutexLocker lock(&m_keptMutex);
        kept.swap(m_kept);
    }
    // The readers close here, outside the lock.
}

void ThumbGenerator::runVideo(const QString &path, qint64 time, const QString &uuid)
{
    // The decoder settings are read once, so a change during the job does not mix engines within
    // it.
    const int engine = m_decoderDevice;
    const bool askedSoftware = m_softDecoding;
    bool software = askedSoftware;
    // A reader of the batch that showed this file before goes on from where it is.
    std::unique_ptr<mfreadervideo> reader = takeReader(path, time, engine, software);
    plat::media::DeviceManagerPtr manager;
    // A device manager is made only when a new reader is needed.
    if (!reader)
        manager = createDeviceManager();
    QElapsedTimer started;
    started.start();
    // Each pass opens a new reader or uses the kept one. continue starts over with a fresh reader
    // after a software fallback or a failed kept reader.
    for (;;) {
        const bool reused = reader != nullptr;
        if (!reused) {
            reader = std::make_unique<mfreadervideo>(manager);
            // One frame is wanted: no frame threads, whose start-up costs a packet per thread.
            reader->setFrameThreads(false);
            // A hardware open failure retries in software with the same manager; a software
            // failure reports failed.
            if (plat::failed(reader->open(path, false, software, -1))) {
                if (!software) {
                    qCWarning(lcThumbGenerator) << "Fallback video decoding to software!!!";
                    software = true;
                    continue;
                }
                qCWarning(lcThumbGenerator) << "Can't create thumb reader:" << path;
                qCWarning(lcThumbGenerator)
                    << "MF video reader open FAILED! Thread Id:" << threadIdText();
                qCWarning(lcThumbGenerator) << "Context: thumbnail generation";
                qCWarning(lcThumbGenerator) << "Info:" << reader->lastError();
                emit failed(uuid);
                return;
            }
            qCInfo(lcThumbGenerator).noquote()
                << QStringLiteral(
                       "Reader succesfully opened in %1 ms. Operation context: %2. File path: %3")
                       .arg(started.elapsed())
                       .arg(QStringLiteral("THUMBNAIL"), path);
            // With any engine the decoder's scaler makes the frame the picture's size (a
            // smaller frame stays as it is): one pass, and nothing left to draw.
            reader->setOutputSize(reader->originalSize().scaled(kThumbSize, kThumbSize,
                                                                Qt::KeepAspectRatioByExpanding));
        }
        mfreadervideo::Sample sample;
        if (plat::failed(reader->getVideoFrame3(time, &sample)) || !sample) {
            if (reused) {
                // A kept reader that cannot go on is replaced by a new one.
                reader.reset();
                manager = createDeviceManager();
                continue;
            }
            qCWarning(lcThumbGenerator) << "Thumb reader error";
            reader->close();
            emit failed(uuid);
            return;
        }
        const int rotation = reader->rotation();
        const bool topDown = reader->isTopDown();
        // Conversion gets the processed frame size when the reader processes frames, else the
        // source size.
        const QSize frameSize =
            reader->isAdvancedProcessing() ? reader->frameSize() : reader->originalSize();
        QImage picture = convertSample(sample, frameSize, topDown);
        sample.reset();
        // A failed conversion under hardware decoding drops the reader and retries in software; in
        // software it reports failed.
        if (picture.isNull() && !software) {
            qCWarning(lcThumbGenerator) << "Fallback video decoding to software!!!";
            software = true;
            reader.reset();
            if (!manager)
                manager = createDeviceManager();
            continue;
        }
        if (picture.isNull()) {
            reader->close();
            emit failed(uuid);
            return;
        }
        // Kept for the next thumbnail of the file while the batch runs.
        keepReader(std::move(reader), engine, askedSoftware);
        // The reader was kept under the asked flag, not the fallback one, so the next takeReader
        // with the same settings finds it. Rotation was read before the reader was handed over.
        if (rotation != 0)
            picture = rotateImage(picture, rotation, Qt::FastTransformation);
        store(uuid, picture);
        return;
    }
}

void ThumbGenerator::runAudio(const QString &path, const QString &uuid, const QSize &size,
                              Qt::AspectRatioMode mode)
{
    QImage picture;
    QByteArray bytes;
    // Up to kMaxCoverBytes of cover are read and decoded as JPEG, then as PNG.
    if (plat::succeeded(plat::media::readCoverPicture(path, kMaxCoverBytes, &bytes))) {
        picture = QImage::fromData(bytes, "JPG");
        if (picture.isNull())
            picture = QImage::fromData(bytes, "PNG");
    }
    // A non-positive size keeps the cover at its own size.
    if (!picture.isNull() && size.width() > 0 && size.height() > 0)
        picture = picture.scaled(size, mode, Qt::SmoothTransformation);
    // A null picture at any step is a failure, so the request never stays unanswered.
    if (picture.isNull()) {
        emit failed(uuid);
        return;
    }
    store(uuid, picture);
}

void ThumbGenerator::runPhoto(const QString &path, const QString &uuid, const QSize &size,
                              Qt::AspectRatioMode mode)
{
    QImage picture = loadImageScaled(path, size, mode);
    if (picture.isNull()) {
        emit failed(uuid);
        return;
    }
    QImageReader reader(path);
    // Only the three pure rotations from the file's orientation are applied; any other
    // transformation leaves the picture as loaded.
    const QImageIOHandler::Transformations t = reader.transformation();
    if (t == QImageIOHandler::TransformationRotate180)
        picture = rotateImage(picture, 180, Qt::SmoothTransformation);
    else if (t == QImageIOHandler::TransformationRotate90)
        picture = rotateImage(picture, 90, Qt::SmoothTransformation);
    else if (t == QImageIOHandler::TransformationRotate270)
        picture = rotateImage(picture, 270, Qt::SmoothTransformation);
    if (picture.isNull()) {
        emit failed(uuid);
        return;
    }
    store(uuid, picture);
}

void ThumbGenerator::previewPlan(qint64 duration, qint64 *segmentLength, qint64 *offset)
{
    *segmentLength =
        std::max(duration / kPreviewSegments, qint64(kFramesPerSegment) * kPreviewFrameStep);
    *offset = duration * 5 / 100;
}

void ThumbGenerator::setPreviewSource(const QString &path)
{
    // Stopping the timer first keeps a pending cleanup from clearing frames of a source just asked
    // for again.
    m_cleanupTimer.stop();
    // A repeat request for the same path does nothing until schedulePreviewCleanup clears
    // m_requestedSource.
    if (m_requestedSource == path)
        return;
    bool complete;
    {
        QMutexLocker lock(&m_previewMutex);
        // A new path drops all frames and the complete flag; the same path keeps them, so a new
        // task only fills the gaps.
        if (m_previewSource != path) {
            m_previewSource = path;
            m_previewComplete = false;
            for (auto &segment : m_segments)
                segment.clear();
        }
        complete = m_previewComplete;
    }
    m_requestedSource = path;
    if (complete)
        return;
    std::shared_ptr<Gate> gate = m_gate;
    // The gate and path are captured by value; a closed gate turns the task into a no-op.
    QtConcurrent::run(m_previewPool, [this, gate, path] {
        if (!gate->enter())
            return;
        runPreview(path);
        gate->leave();
    });
    QMutexLocker lock(&m_previewMutex);
    // Playback restarts at the first frame of the first segment.
    m_currentSegment = 0;
    m_currentFrame = 0;
}

void ThumbGenerator::runPreview(const QString &path)
{
    // Slot times already stored are skipped, so a task for the same source resumes instead of
    // redoing them.
    QSet<qint64> produced;
    {
        QMutexLocker lock(&m_previewMutex);
        for (const auto &segment : m_segments)
            for (auto it = segment.cbegin(); it != segment.cend(); ++it)
                produced.insert(it.key());
    }
    // Checked after every slow step; a changed source ends the task without writing.
    auto sourceUnchanged = [&] {
        QMutexLocker lock(&m_previewMutex);
        return m_previewSource == path;
    };
    plat::media::DeviceManagerPtr manager = createDeviceManager();
    bool software = m_softDecoding;
// Jumping back here destroys the current reader before a new one is built, so each fallback
// reopens the file with software decoding.
restart:
    mfreadervideo reader(manager);
    const bool opened = plat::succeeded(
        reader.open(path, false, software, reader.isAdvancedProcessing() ? kPreviewFitSize : -1));
    if (!sourceUnchanged())
        return;
    if (!opened) {
        if (!software) {
            software = true;
            goto restart;
        }
        return;
    }
    const int rotation = reader.rotation();
    const bool topDown = reader.isTopDown();
    QSize frameSize = reader.originalSize();
    if (reader.isAdvancedProcessing())
        frameSize.scale(kPreviewFitSize, kPreviewFitSize, Qt::KeepAspectRatio);
    const qint64 duration = reader.duration();
    qint64 length = 0;
    qint64 offset = 0;
    previewPlan(duration, &length, &offset);
    for (int k = 0; k < kPreviewSegments; ++k) {
        const qint64 start = k * length + offset;
        // A segment whose frames would reach the end of the source is skipped entirely.
        if (start + kFramesPerSegment * kPreviewFrameStep >= duration)
            continue;
        reader.seek(start);
        qint64 wanted = std::numeric_limits<qint64>::min(); // any sample at first
        // Frames are keyed by the slot's nominal time, not the sample time, so a resumed task
        // matches earlier keys.
        for (int slot = 0; slot < m_framesPerSegment; ++slot) {
            const qint64 t = start + slot * kPreviewFrameStep;
            if (produced.contains(t))
                continue;
            mfreadervideo::Sample sample;
            qint64 sampleTime = 0;
            // The first slot takes any sample after the seek; each later slot reads until a sample
            // at least one step past the previous one, or the end of the stream.
            while (true) {
                if (plat::failed(reader.readNextSample(&sample, &sampleTime)) || !sample) {
                    sample.reset();
                    break;
                }
                if (sampleTime >= wanted || reader.isEndOfStream())
                    break;
            }
            if (!sourceUnchanged())
                return;
            if (!sample)
                break; // the stream ended or failed: the segment is as far as it gets
            wanted = sampleTime + kPreviewFrameStep;
            QImage picture = convertSample(sample, frameSize, topDown);
            if (picture.isNull()) {
                if (!software) {
                    software = true;
                    goto restart;
                }
                // A failed conversion in software skips this slot.
                continue;
            }
            if (rotation != 0)
                picture = rotateImage(picture, rotation, Qt::FastTransformation);
            produced.insert(t);
            QMutexLocker lock(&m_previewMutex);
            if (m_previewSource != path)
                return;
            m_segments[k].insert(t, picture);
        }
    }
    QMutexLocker lock(&m_previewMutex);
    // The source is marked complete even when some segments were skipped or cut short.
    if (m_previewSource == path)
        m_previewComplete = true;
}

QImage ThumbGenerator::nextPreviewImage()
{
    QMutexLocker lock(&m_previewMutex);
    // Nothing plays until the first segment holds more than four frames.
    if (m_segments[0].size() <= 4)
        return QImage();
    const QMap<qint64, QImage> &current = m_segments[m_currentSegment];
    if (m_currentFrame < current.size()) {
        // Frames come in time order because the map is ordered by key.
        const QImage picture = std::next(current.cbegin(), m_currentFrame).value();
        ++m_currentFrame;
        return picture;
    }
    m_currentFrame = 0;
    // Past a segment's last frame the cursor moves on, wrapping around. An empty next segment
    // yields a null image, and the next call moves on again.
    m_currentSegment = (m_currentSegment + 1) % kPreviewSegments;
    const QMap<qint64, QImage> &next = m_segments[m_currentSegment];
    if (next.isEmpty())
        return QImage();
    m_currentFrame = 1;
    return next.cbegin().value();
}

void ThumbGenerator::schedulePreviewCleanup()
{
    // The requested source and the timer belong to the generator's thread, so calls from other
    // threads are queued there.
    if (QThread::currentThread() != thread()) {
        // The requested source and the timer belong to the generator's thread.
        QMetaObject::invokeMethod(
            this, [this] { schedulePreviewCleanup(); }, Qt::QueuedConnection);
        return;
    }
    // Clearing the requested source lets a later request for the same path through.
    m_requestedSource.clear();
    m_cleanupTimer.start(kCleanupDelayMs);
}

void ThumbGenerator::previewCleanup()
{
    // If the lock is not had within a second, the frames stay. m_previewSource is kept, so asking
    // for it again starts a task that refills every segment.
    if (m_previewMutex.tryLock(1000)) {
        for (auto &segment : m_segments)
            segment.clear();
        m_previewComplete = false;
        m_previewMutex.unlock();
    }
    qCDebug(lcThumbGenerator) << "preview images cleanup";
}

QVector<int> ThumbGenerator::previewFrameCounts() const
{
    QMutexLocker lock(&m_previewMutex);
    QVector<int> counts;
    for (const auto &segment : m_segments)
        counts.append(segment.size());
    return counts;
}

bool ThumbGenerator::isPreviewComplete() const
{
    QMutexLocker lock(&m_previewMutex);
    return m_previewComplete;
}
