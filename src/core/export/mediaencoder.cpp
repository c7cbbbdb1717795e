#include "core/export/mediaencoder.h"

#include "application.h"
#include "core/export/encodingsource.h"
#include "core/export/mediaencoder_p.h"
#include "core/export/mediaprocessorsource.h"
#include "document/document.h"
#include "platform/crash/crashhandler.h"
#include "platform/sysinfo/sysinfo.h"
#include "shared/logger.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cmath>

void PauseEvent::set()
{
    std::lock_guard<std::mutex> lock(mutex);
    signalled = true;
    cond.notify_all();
}

void PauseEvent::reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    signalled = false;
}

bool PauseEvent::isSet()
{
    std::lock_guard<std::mutex> lock(mutex);
    return signalled;
}

bool PauseEvent::wait(const std::atomic<bool> &cancel)
{
    std::unique_lock<std::mutex> lock(mutex);
    cond.wait(lock, [&] { return signalled || cancel.load(); });
    return signalled && !cancel.load();
}

void mediaencoder::Private::setPhase(const QString &text)
{
    phase = text;
    if (Application *app = Application::instance())
        app->setCrashProperty(QStringLiteral("encoder"), text);
}

qint64 mediaencoder::Private::nowMsec() const
{
    return msecSource ? msecSource() : QDateTime::currentMSecsSinceEpoch();
}

mediaencoder *mediaencoder::instance()
{
    static mediaencoder encoder;
    return &encoder;
}

mediaencoder::mediaencoder() : d(std::make_unique<Private>())
{
    d->sourceFactory = [] { return std::make_unique<MediaProcessorSource>(); };
    // Runs on the controller's (user-interface) thread, after the export thread emitted it.
    connect(this, &mediaencoder::completed, this, &mediaencoder::onCompleted);
}

mediaencoder::~mediaencoder()
{
    shutdown();
}

void mediaencoder::shutdown()
{
    d->startPending = false;
    d->pausePending = false;
    if (d->endedThread.joinable())
        d->endedThread.join();
    if (!d->thread.joinable())
        return;
    d->cancelRequested = true;
    d->pauseEvent.set();
    d->thread.join();
}

void mediaencoder::setDocument(Document *document)
{
    d->document = document;
}

void mediaencoder::setOutputPath(const QString &path)
{
    d->outputPath = path;
}

void mediaencoder::setSize(const QSize &size)
{
    d->size = size;
}

void mediaencoder::setQuality(int quality)
{
    d->quality = quality;
}

void mediaencoder::setUseHardwareEncoder(bool on)
{
    d->useHardwareEncoder = on;
}

void mediaencoder::setDecodingEngine(int engine)
{
    d->decodingEngine = engine;
}

void mediaencoder::setScaleFactor(float factor)
{
    d->scaleFactor = factor;
}

const QString &mediaencoder::outputPath() const
{
    return d->outputPath;
}

QSize mediaencoder::size() const
{
    return d->size;
}

int mediaencoder::quality() const
{
    return d->quality;
}

bool mediaencoder::isRunning() const
{
    // A cancelled export is over for its caller, while its thread may still be dropping the
    // half-written file; the next export runs for its caller from its start on.
    return (d->running.load() && !d->cancelRequested.load()) || d->startPending;
}

bool mediaencoder::isPaused() const
{
    return d->pausePending || (d->eventExists && !d->pauseEvent.isSet());
}

Document *mediaencoder::document() const
{
    return d->document.data();
}

int mediaencoder::decodingEngine() const
{
    return d->decodingEngine;
}

float mediaencoder::scaleFactor() const
{
    return d->scaleFactor;
}

bool mediaencoder::useHardwareEncoder() const
{
    return d->useHardwareEncoder;
}

void mediaencoder::setDurationLimit(qint64 ticks)
{
    d->durationLimit = std::max<qint64>(0, ticks);
}

qint64 mediaencoder::durationLimit() const
{
    return d->durationLimit;
}

void mediaencoder::setSourceFactory(SourceFactory factory)
{
    d->sourceFactory = std::move(factory);
}

void mediaencoder::setFrameWaitLimit(int ms)
{
    d->frameWaitLimitMs = std::max(0, ms);
}

void mediaencoder::setFileCheck(FileCheck check)
{
    d->fileCheck = std::move(check);
}

void mediaencoder::setWriteRetry(int attempts, int intervalMs)
{
    d->writeAttempts = std::max(1, attempts);
    d->writeRetryIntervalMs = std::max(0, intervalMs);
}

void mediaencoder::setMsecSource(std::function<qint64()> source)
{
    d->msecSource = std::move(source);
}

bool mediaencoder::isWindows10()
{
    // libx264 and libvpx take every size of the lists, as the newest system's encoders do.
    return plat::sysinfo::kNewestWindowsBehaviour;
}

int mediaencoder::videoBitrate(const QSize &size, int fps, int factor)
{
    const qint64 n = qint64(size.height()) * size.width() * fps * factor;
    const double rate = double(float(n) * (size.height() <= 1200 ? 0.07f : 0.06f));
    return int(std::clamp<double>(std::trunc(rate), 0.0, double(INT_MAX)));
}

int mediaencoder::qualityFactor(int quality)
{
    switch (quality) {
    case 0:
        return 1;
    case 2:
        return 4;
    case 3:
        return 8;
    default:
        return 2;
    }
}

int mediaencoder::qualityAudioBitrate(int quality)
{
    switch (quality) {
    case 0:
        return 96000;
    case 2:
    case 3:
        return 384000;
    default:
        return 128000;
    }
}

qint64 mediaencoder::frameTime(qint64 k, int fps)
{
    if (fps <= 0)
        return 0;
    return (k * 10000000 + fps - 1) / fps;
}

qint64 mediaencoder::compositionStep(int fps)
{
    return fps > 0 ? (10000000 + fps - 1) / fps : 0;
}

void mediaencoder::start()
{
    if (d->startPending && d->pausePending) {
        d->pausePending = false; // resumed before it began: it begins as soon as it can
        return;
    }
    if (d->eventExists && !d->pauseEvent.isSet()) {
        d->pauseEvent.set(); // resume
        return;
    }
    if (isRunning())
        return;
    // A cancelled export's thread may still be ending (dropping its file, stopping its
    // renderer): the next one starts once it has, without holding up the caller meanwhile.
    if (d->thread.joinable() && !d->threadEnded.load()) {
        d->startPending = true;
        return;
    }
    // The ended thread still has to be given a core to exit, which on a loaded machine takes a
    // tenth of a second: the caller (the window) does not wait for that. The one before it had a
    // whole export's time to exit.
    if (d->thread.joinable()) {
        if (d->endedThread.joinable())
            d->endedThread.join();
        d->endedThread = std::move(d->thread);
    }
    d->startPending = false;
    d->threadEnded = false;
    d->running = true;
    d->cancelRequested = false;
    d->committing = false;
    d->pauseEvent.set();
    d->eventExists = true;
    if (d->pausePending) {
        d->pausePending = false;
        d->pauseEvent.reset();
    }
    d->thread = std::thread(plat::crash::prepared([this] {
        threadProc();
        d->threadEnded = true;
        // A destroyed controller has joined this thread and drops the call.
        QMetaObject::invokeMethod(this, &mediaencoder::runPendingStart, Qt::QueuedConnection);
    }));
}

void mediaencoder::pause()
{
    // The caller waits for the report either way, also while the start still waits for the
    // last export's thread to end.
    if (d->startPending) {
        if (!d->pausePending) {
            d->pausePending = true;
            emit paused();
        }
        return;
    }
    if (d->eventExists && d->pauseEvent.isSet()) {
        d->pauseEvent.reset();
        emit paused();
    }
}

bool mediaencoder::cancel()
{
    if (!isRunning())
        return false;
    if (d->startPending) {
        // The export never began: nothing to stop or to drop.
        d->startPending = false;
        d->pausePending = false;
        emit canceled();
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(d->commitMutex);
        if (d->committing)
            return false;
        d->cancelRequested = true;
    }
    // A paused export wakes up to see the request. The caller gets its answer at once; the
    // thread drops the unfinished file and ends on its own, and a next start or the
    // destructor waits for it. Everything the thread uses stays alive until then.
    d->pauseEvent.set();
    d->eventExists = false;
    emit canceled();
    return true;
}

void mediaencoder::runPendingStart()
{
    if (d->startPending) {
        d->startPending = false;
        start();
    }
}

void mediaencoder::onCompleted()
{
    Document *document = d->document.data();
    if (document && QFile::exists(d->outputPath)) {
        document->setLastExportedPath(d->outputPath);
        document->setSize(d->size);
    }
}

std::shared_ptr<QImage> mediaencoder::readFrame(EncodingSource *source, qint64 time,
                                                bool &endOfDocument)
{
    // A slow machine only makes the frame late: skipping or repeating it would change the file.
    // So the wait goes on as long as the composing thread is there, and is only logged.
    std::shared_ptr<QImage> frame = source->readFrameForEncoder(time);
    if (frame)
        return frame;
    QElapsedTimer waited;
    waited.start();
    ++d->frameWaits;
    const auto countWait = qScopeGuard([&] { d->frameWaitNs += waited.nsecsElapsed(); });
    qint64 nextNote = QDateTime::currentMSecsSinceEpoch() + d->frameWaitLimitMs;
    for (;;) {
        frame = source->readFrameForEncoder(time);
        if (frame)
            return frame;
        endOfDocument = source->isEndOfDocument();
        if (d->cancelRequested.load())
            return {};
        if (!source->isComposing()) {
            // It may have left the frame just before it ended.
            frame = source->readFrameForEncoder(time);
            if (!frame)
                qCWarning(lcExport) << "The composing thread has ended; no frame at" << time;
            return frame;
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now >= nextNote) {
            qCInfo(lcExport) << "Still waiting for the frame at" << time;
            nextNote = now + std::max(1, d->frameWaitLimitMs);
        }
        source->waitForFrame(10);
    }
}

void mediaencoder::updateEstimate(qint64 videoPosition, qint64 end)
{
    const qint64 elapsed = d->nowMsec() - d->startTime;
    if (elapsed <= 3000 || elapsed / 1000 == d->lastEstimateSecond)
        return;
    d->lastEstimateSecond = elapsed / 1000;
    if (videoPosition > 0)
        emit estimate((end - videoPosition) * elapsed / videoPosition);
}
