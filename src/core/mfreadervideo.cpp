/*
 * Decodes one video stream through the media layer's source reader and finds the frame shown at a
 * given time. open selects the first video stream, records its native size and rotation, may set a
 * scaled output size, and decodes the first frame. That frame's timestamp becomes the zero for
 * every time callers pass. getVideoFrame3 keeps a current and a next sample and either decodes
 * forward or seeks back and reads up to the target. run3 does the same on a worker thread woken
 * through signalEvent: it takes only the newest request in m_pending and publishes frames under
 * m_frameMutex, while m_readerMutex guards the source reader.
 */
#include "core/mfreadervideo.h"

#include "platform/media/sourcereader.h"
#include "shared/logger.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>
#include <chrono>

namespace {

// Linux stands where the Parts test for Windows 8 or later: the scaling path is available.
constexpr bool kScalingPathAvailable = true;
// A target at least this far past the next sample's time is reached by seeking, not by decoding
// every frame in between.
constexpr qint64 kForwardLimit = 9999990; // about one second past the next sample
// Each placement that lands past the target moves the seek position this much earlier, clamped at
// 0.
constexpr qint64 kStepBack = 12000000;    // 1.2 s
constexpr int kSeekAttempts = 5;

// Joins the detail and the result text as "detail (text)"; an empty detail gives the result text
// alone.
QString systemText(plat::Result r, const QString &detail)
{
    return detail.isEmpty()
               ? plat::resultText(r)
               : detail + QStringLiteral(" (") + plat::resultText(r) + QLatin1Char(')');
}

// Integer mean, 0 for an empty history.
qint64 average(const QVector<qint64> &v)
{
    if (v.isEmpty())
        return 0;
    qint64 sum = 0;
    for (qint64 x : v)
        sum += x;
    return sum / v.size();
}

} // namespace

mfreadervideo::mfreadervideo(plat::media::DeviceManagerPtr manager, QObject *parent)
    : QObject(parent), m_reader(std::make_unique<plat::media::SourceReader>())
{
    if (manager) {
        m_manager = std::move(manager);
        // Only a DXGI manager enables the scaling path; without any manager, open falls back to
        // software decoding.
        if (m_manager->kind() == plat::media::DeviceManager::Kind::Dxgi) {
            m_win8Dxgi = kScalingPathAvailable;
            m_advancedProcessing = kScalingPathAvailable;
        }
    }
}

mfreadervideo::~mfreadervideo()
{
    // close stops the worker thread before the source reader closes, and the held samples are
    // released after that.
    close();
    m_current.reset();
    m_next.reset();
}

plat::Result mfreadervideo::createReader(const QString &path)
{
    const plat::Result r = m_reader->open(path);
    if (plat::failed(r)) {
        m_lastError = QStringLiteral("createReader(...) FAILED! Info: %1. Message: %2")
                          .arg(QStringLiteral("create reader from file"),
                               systemText(r, m_reader->lastError()));
    }
    return r;
}

plat::Result mfreadervideo::open(const QString &path, bool flag, bool softwareDecoding,
                                 int maxOutputSize)
{
    m_streamInfoValid = false;
    m_lastError.clear();
    m_path = path;
    m_openFlag = flag;
    m_firstTimestamp = -1;
    m_needsReopen = false;
    m_hasVideoStream = false;
    m_hasDecoder = false;
    // -1 means unset; the index then holds kFirstVideoStream until a read reports the selected
    // stream.
    if (m_streamIndex == -1)
        m_streamIndex = kFirstVideoStream;
    m_softwareDecoding = softwareDecoding || !m_manager;
    m_current.reset();
    m_next.reset();
    m_first.reset();
    m_endOfStream = false;
    m_reader->close();
    // Decoder threading is set before the reader is created, which is why setFrameThreads takes
    // effect only at the next open.
    m_reader->setDecoderThreads(m_frameThreads ? plat::media::SourceReader::DecoderThreads::Frame
                                               : plat::media::SourceReader::DecoderThreads::Slice);

    plat::Result r = createReader(path);
    if (plat::failed(r))
        return r;

    QString info;
    // The video stream is looked up before deselectAll, so that setOutputStream later selects only
    // that one.
    const int video = m_reader->firstStream(plat::media::MediaKind::Video);
    m_reader->deselectAll();
    if (video < 0) {
        r = plat::kInvalidArg;
        info = QStringLiteral("stream selection");
    }
    if (plat::succeeded(r)) {
        r = getOriginalSize();
        if (plat::failed(r))
            info = m_lastError;
    }
    if (plat::succeeded(r)) {
        r = setOutputStream();
        if (plat::failed(r)) {
            if (r == plat::kCodecNotFound) {
                m_hasVideoStream = false;
                m_hasDecoder = false;
                info = QStringLiteral("no decoder");
            } else if (r == plat::kInvalidMediaType) {
                m_hasVideoStream = true;
                info = QStringLiteral("invalid media settings");
            } else if (r == plat::kInvalidRequest) {
                info = QStringLiteral("invalid request");
            } else {
                info = m_lastError;
            }
        }
    }
    if (plat::succeeded(r) && m_advancedProcessing) {
        // Frames come out unrotated; callers rotate by rotation().
        if (maxOutputSize > 0) {
            // A limit fits the native size into a square of that side: 1920x1080 with a limit of
            // 640 becomes 640x360. Without a limit, a stream rotated by 90 or 270 degrees still
            // gets an explicit output of its native size.
            setOutputSize(
                m_nativeSize.scaled(QSize(maxOutputSize, maxOutputSize), Qt::KeepAspectRatio));
        } else if (m_rotation % 180 != 0) {
            setOutputSize(m_nativeSize);
        }
    }
    // Each failure up to here is recorded in m_lastError together with the step it happened in.
    if (plat::failed(r)) {
        m_lastError = QStringLiteral("open(...) FAILED! Info: %1. Message: %2")
                          .arg(info, systemText(r, m_reader->lastError()));
        return r;
    }
    // The first frame fixes m_firstTimestamp. Stream info is read afterwards unless a media type
    // change during that read already filled it.
    r = readFirstFrame();
    if (plat::failed(r))
        return r;
    if (!m_streamInfoValid)
        return getVideoStreamInfo();
    return plat::kOk;
}

plat::Result mfreadervideo::getOriginalSize()
{
    plat::media::VideoFormat f;
    const plat::Result r =
        m_reader->nativeVideoFormat(m_reader->firstStream(plat::media::MediaKind::Video), &f);
    if (plat::failed(r)) {
        // A failed probe leaves an invalid size of -1 x -1.
        m_nativeSize = QSize(-1, -1);
        m_lastError =
            QStringLiteral("getOriginalSize(...) FAILED! Message: ") + plat::resultText(r);
        return r;
    }
    m_rotation = f.rotation;
    m_nativeSize = f.size;
    return plat::kOk;
}

plat::Result mfreadervideo::setOutputStream()
{
    // Frames are always delivered as 32-bit BGRA here.
    const plat::Result r =
        m_reader->selectStream(m_reader->firstStream(plat::media::MediaKind::Video));
    if (plat::failed(r)) {
        m_lastError = QStringLiteral("setOutputStream(...) FAILED! Message: %1")
                          .arg(systemText(r, m_reader->lastError()));
        return r;
    }
    m_hasVideoStream = true;
    m_hasDecoder = true;
    qCInfo(lcMfReader) << "Stream output type: "
                       << "ARGB32";
    return plat::kOk;
}

plat::Result mfreadervideo::setOutputSize(const QSize &size)
{
    const plat::Result r = m_reader->setVideoOutput(size);
    if (plat::failed(r)) {
        m_lastError = QStringLiteral("setOutputSize(...) FAILED! Info: size = %1x%2. Message: %3")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(systemText(r, m_reader->lastError()));
        return r;
    }
    // A new output size makes the recorded frame size stale, so open rereads stream info after it.
    m_streamInfoValid = false;
    return r;
}

void mfreadervideo::applyFlags(quint32 flags)
{
    m_endOfStream = (flags & plat::media::kReadEndOfStream) != 0;
    if (flags & plat::media::kReadMediaTypeChanged)
        getVideoStreamInfo();
}

plat::Result mfreadervideo::readOne(Sample *sample, quint32 *outFlags)
{
    // Any read advances the decoder, so m_first no longer marks the frame the decoder continues
    // from.
    m_first.reset(); // the decoder moves on
    quint32 flags = 0;
    const plat::Result r = m_reader->readVideo(sample, &flags);
    if (outFlags)
        *outFlags = flags;
    if (plat::failed(r))
        return r;
    // The stream index is taken from the reader after each read, replacing the unset value set in
    // open.
    m_streamIndex = m_reader->selectedStream();
    applyFlags(flags);
    return r;
}

plat::Result mfreadervideo::setReaderPosition(qint64 position)
{
    m_first.reset();
    return m_reader->setPosition(position);
}

plat::Result mfreadervideo::readFirstFrame()
{
    // Reading from position 0 makes the first decoded timestamp the zero point for all relative
    // times.
    plat::Result r = setReaderPosition(0);
    Sample s;
    if (plat::succeeded(r))
        r = readOne(&s);
    if (plat::succeeded(r) && !s) {
        // Nothing decodable: times could not be related to the stream.
        r = plat::kFail;
    }
    if (plat::failed(r)) {
        m_lastError = QStringLiteral("readFirstFrame(...) FAILED! Message: %1")
                          .arg(systemText(r, m_reader->lastError()));
        return r;
    }
    m_firstTimestamp = s->time();
    // Stored after readOne, which clears m_first, so it lasts until the next read or seek.
    m_first = s;
    return plat::kOk;
}

plat::Result mfreadervideo::getVideoStreamInfo()
{
    m_streamInfoValid = true;
    const plat::media::VideoFormat f = m_reader->currentVideoFormat();
    if (!f.size.isValid()) {
        m_lastError = QStringLiteral("getVideoStreamInfo(...) FAILED! Info: size = %1. Message: %2")
                          .arg(QStringLiteral("current media type"), plat::resultText(plat::kFail));
        return plat::kFail;
    }
    // A zero denominator gives a frame rate of 0 and a pixel aspect ratio of 1 rather than a
    // division by zero.
    m_frameRate = f.rateDen > 0 ? float(f.rateNum) / float(f.rateDen) : 0.f;
    m_pixelAspectRatio = f.parDen > 0 ? double(f.parNum) / double(f.parDen) : 1.0;
    // A non-negative stride means rows run top-down.
    m_topDown = f.stride >= 0;
    m_frameSize = f.size;
    const qint64 total = m_reader->duration();
    // Duration counts from the first frame and is truncated to whole milliseconds: a total of
    // 100,000,000 with first timestamp 333,667 gives 99,666,333, stored as 99,660,000.
    m_duration = (total - m_firstTimestamp) / 10000 * 10000;
    return plat::kOk;
}

plat::Result mfreadervideo::getVideoFrame3(qint64 time, Sample *sample)
{
    if (!sample)
        return plat::kPointer;
    sample->reset();
    if (!m_reader->isOpen() || m_reader->selectedStream() < 0)
        return plat::kFail;
    // If the first timestamp is still unknown, the first frame is read here, before any times can
    // be related.
    if (m_firstTimestamp == -1) {
        QMutexLocker lock(&m_readerMutex);
        readFirstFrame();
        qCDebug(lcMfReader) << "read first";
    }
    // Caller times are relative to the first frame; the target is in stream time.
    const qint64 target = time + m_firstTimestamp;
    if (!m_current && m_first) {
        // Just opened: the decoder goes on from the first frame as from a frame asked for, so a
        // time near the start needs no seek and no second decode of the frames before it.
        QMutexLocker lock(&m_readerMutex);
        Sample first = m_first;
        // The decoder skips frames before the target, so the next sample read is the first one at
        // or after it.
        m_reader->skipFramesBefore(target);
        if (plat::succeeded(readOne(&m_next)))
            m_current = first;
        else
            m_next.reset();
    }

    bool needSeek = false;
    // The current frame is returned when the target lies between current and next. The reader
    // steps one frame when the target is less than kForwardLimit past next, and otherwise goes on
    // to the seek below. With current at 0, next at 333,667 and target 500,000, it steps once,
    // reads 667,334 as next and returns the frame at 333,667.
    for (;;) {
        if (!m_current || target < m_current->time()) {
            needSeek = true;
            break;
        }
        if (!m_next) {
            // At the end of the stream the last frame stands for any later time.
            if (m_endOfStream) {
                *sample = m_current;
                return plat::kOk;
            }
            needSeek = true;
            break;
        }
        if (target < m_next->time()) {
            *sample = m_current;
            return plat::kOk;
        }
        if (target >= m_next->time() + kForwardLimit) {
            needSeek = true;
            break;
        }
        m_current = m_next;
        m_next.reset();
        QMutexLocker lock(&m_readerMutex);
        m_reader->skipFramesBefore(target);
        if (plat::failed(readOne(&m_next))) {
            needSeek = true;
            break;
        }
    }
    Q_UNUSED(needSeek);

    // The reader is placed at the target and the first decoded frame is checked. If that frame
    // starts after the target, the position moves back by kStepBack and the placement is tried
    // again.
    qint64 position = target;
    int attempts = kSeekAttempts;
    for (;;) {
        QMutexLocker lock(&m_readerMutex);
        if (plat::succeeded(setReaderPosition(position))) {
            m_next.reset();
            // Only the frame at the target is wanted: frames before it that nothing refers to
            // are left out.
            m_reader->skipFramesBefore(target);
            // A failed read after a successful placement ends the call with no current frame.
            if (plat::failed(readOne(&m_current))) {
                m_current.reset();
                return plat::kFail;
            }
        }
        if (!m_current || m_current->time() > target) {
            position = qMax<qint64>(0, position - kStepBack);
            if (attempts == 0) {
                qCWarning(lcMfReader) << "can't reposition reader!";
                return plat::kFail;
            }
            --attempts;
            continue;
        }
        break;
    }
    // Frames are then read until the next one starts after the target or none comes. The last
    // frame not after the target is returned, and its successor is kept as m_next.
    for (;;) {
        {
            QMutexLocker lock(&m_readerMutex);
            if (plat::failed(readOne(&m_next)))
                return plat::kFail;
        }
        if (!m_next || m_next->time() > target) {
            *sample = m_current;
            return plat::kOk;
        }
        m_current = m_next;
        m_next.reset();
    }
}

qint64 mfreadervideo::damagedCount() const
{
    return m_reader ? m_reader->damagedCount() : 0;
}

qint64 mfreadervideo::currentFrameTime() const
{
    // Relative to the first timestamp, like the times getVideoFrame3 takes.
    return m_current ? m_current->time() - m_firstTimestamp : -1;
}

plat::Result mfreadervideo::readSample(Sample *sample)
{
    if (!sample)
        return plat::kPointer;
    sample->reset();
    // Once the end of stream has been seen, no further read is tried.
    if (m_endOfStream)
        return plat::kNotFound;
    return readOne(sample, &m_lastReadFlags);
}

plat::Result mfreadervideo::readNextSample(Sample *sample, qint64 *time)
{
    if (!sample)
        return plat::kPointer;
    QMutexLocker lock(&m_readerMutex);
    sample->reset();
    const plat::Result r = readOne(sample, &m_lastReadFlags);
    if (time)
        *time = *sample ? (*sample)->time() : 0;
    return r;
}

plat::Result mfreadervideo::seek(qint64 time)
{
    QMutexLocker lock(&m_readerMutex);
    const plat::Result r = setReaderPosition(time);
    // The end-of-stream flag is cleared only when the placement succeeds.
    if (plat::succeeded(r))
        m_endOfStream = false;
    return r;
}

QHash<QString, qint64> mfreadervideo::statistics() const
{
    QHash<QString, qint64> h;
    h.insert(QStringLiteral("reader"), average(m_readerHistory));
    h.insert(QStringLiteral("decoder"), average(m_decoderHistory));
    h.insert(QStringLiteral("processing"), average(m_processingHistory));
    return h;
}

void mfreadervideo::appendStatistics(const QString &stage, qint64 value)
{
    // Any stage name other than reader or decoder is counted as processing.
    QVector<qint64> *v = stage == QLatin1String("reader")    ? &m_readerHistory
                         : stage == QLatin1String("decoder") ? &m_decoderHistory
                                                             : &m_processingHistory;
    v->append(value);
    // Only the last 30 values of each stage are kept, so statistics averages a sliding window.
    // Reader values also go, without a limit, to m_readerHistoryAll.
    while (v->size() > 30)
        v->removeFirst();
    if (v == &m_readerHistory)
        m_readerHistoryAll.append(value);
}

void mfreadervideo::clearStatistics()
{
    m_readerHistory.clear();
    m_decoderHistory.clear();
    m_processingHistory.clear();
    m_readerHistoryAll.clear();
}

// ---- asynchronous mode ----

void mfreadervideo::signalEvent()
{
    {
        // The flag is set under the mutex, so a wake-up that falls between the worker's check and
        // its wait is not lost.
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_eventSet = true;
    }
    m_eventCond.notify_one();
}

void mfreadervideo::markSeekDone()
{
    // Only the newest position is completed and signalled.
    if (m_pending.load() != kNoRequest) {
        signalEvent();
        return;
    }
    m_seekDone = true;
    emit seekDone();
}

void mfreadervideo::startThread()
{
    // Once stopThread has set m_stop, this returns without starting a thread.
    if (m_thread || m_stop)
        return;
    m_thread = QThread::create([this] { run3(); });
    m_thread->start(QThread::NormalPriority);
}

void mfreadervideo::stopThread()
{
    if (!m_thread)
        return;
    // The stop flag together with the event wakes the worker, which leaves at its next check of
    // m_stop.
    m_stop = true;
    signalEvent();
    // Every read is bounded, so the pass ends; the thread must not outlive the reader.
    if (!m_thread->wait(2000)) {
        qCWarning(lcMfReader) << "seek thread still busy, waiting for it";
        m_thread->wait();
    }
    delete m_thread;
    m_thread = nullptr;
}

void mfreadervideo::requestPosition(qint64 time)
{
    if (!m_reader->isOpen())
        return;
    startThread();
    // A request equal to the one still pending changes nothing.
    if (m_pending.load() == time)
        return;
    // m_seekDone is cleared before the request is stored, so a waiting currentFrame does not take
    // an older completion for this one.
    m_seekDone = false;
    m_pending = time;
    signalEvent();
}

void mfreadervideo::publish(const Sample &sample)
{
    QMutexLocker lock(&m_frameMutex);
    // While the worker runs, m_current is written only under m_frameMutex, because currentFrame
    // reads it from other threads.
    m_current = sample;
}

void mfreadervideo::run3()
{
    if (m_firstTimestamp == -1) {
        QMutexLocker lock(&m_readerMutex);
        readFirstFrame();
        qCDebug(lcMfReader) << "read first";
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_eventMutex);
            // The wait wakes at least once a second to recheck m_stop and the event flag.
            while (!m_eventSet && !m_stop)
                m_eventCond.wait_for(lock, std::chrono::milliseconds(1000));
            m_eventSet = false;
        }
        if (m_stop)
            break;
        // exchange clears the request as it takes it, so a request that arrives during the pass
        // shows up as pending and ends the pass.
        const qint64 request = m_pending.exchange(kNoRequest);
        if (request == kNoRequest)
            continue;
        const qint64 target = request + m_firstTimestamp;
        // A newer request ends the pass; it stays pending and is taken up at once.
        auto superseded = [this] {
            // The stop flag ends the pass too, and the outer loop then leaves.
            if (m_stop)
                return true;
            if (m_pending.load() != kNoRequest) {
                signalEvent();
                return true;
            }
            return false;
        };

        // Forward check.
        bool done = false;
        bool needSeek = false;
        // Makes the same decision as the forward check in getVideoFrame3, except that each step
        // publishes the next frame and a reached target signals seekDone.
        while (!done && !needSeek) {
            if (superseded()) {
                done = true;
                break;
            }
            Sample current;
            {
                QMutexLocker lock(&m_frameMutex);
                current = m_current;
            }
            if (!current || target < current->time()) {
                needSeek = true;
            } else if (!m_next) {
                if (m_endOfStream) {
                    markSeekDone();
                    done = true;
                } else {
                    needSeek = true;
                }
            } else if (target < m_next->time()) {
                markSeekDone();
                done = true;
            } else if (target >= m_next->time() + kForwardLimit) {
                needSeek = true;
            } else {
                publish(m_next);
                m_next.reset();
                QMutexLocker lock(&m_readerMutex);
                if (plat::failed(readOne(&m_next)))
                    needSeek = true;
            }
        }
        if (!needSeek)
            continue;

        // Seek into a temporary sample.
        Sample s;
        qint64 position = request;
        int attempts = kSeekAttempts;
        bool failed = false;
        for (;;) {
            if (superseded()) {
                failed = true;
                break;
            }
            QMutexLocker lock(&m_readerMutex);
            if (plat::succeeded(setReaderPosition(position))) {
                m_next.reset();
                // Frames are decoded into s rather than into m_current, so the shown frame stays
                // visible while the seek runs.
                if (plat::failed(readOne(&s))) {
                    failed = true;
                    break;
                }
            }
            if (!s || s->time() > target) {
                position = qMax<qint64>(0, position - kStepBack);
                if (attempts == 0) {
                    qCWarning(lcMfReader) << "can't reposition reader!";
                    failed = true;
                    break;
                }
                --attempts;
                continue;
            }
            break;
        }
        if (failed)
            continue;

        // Read forward, showing progress on the way.
        for (;;) {
            if (superseded())
                break;
            Sample current;
            {
                QMutexLocker lock(&m_frameMutex);
                current = m_current;
            }
            const qint64 pending = m_pending.load();
            if (current) {
                // A frame met on the way is published only when its time lies between the shown
                // frame's time and the value m_pending holds at that moment.
                const qint64 lo = qMin(current->time(), pending);
                const qint64 hi = qMax(current->time(), pending);
                if (s->time() >= lo && s->time() <= hi)
                    publish(s);
            }
            Sample n;
            {
                QMutexLocker lock(&m_readerMutex);
                if (plat::failed(readOne(&n)))
                    break;
            }
            // When the next frame starts past the target, or none comes, s is the frame for the
            // target. It is published, its successor is kept as m_next, and the position is
            // signalled done.
            if (!n || n->time() > target) {
                m_next = n;
                publish(s);
                markSeekDone();
                break;
            }
            // Reaching the end of the stream in mid-pass ends the pass without signalling
            // seekDone.
            if (m_endOfStream)
                break;
            s = n;
        }
    }
}

plat::Result mfreadervideo::currentFrame(Sample *sample, bool wait)
{
    if (!sample)
        return plat::kPointer;
    if (wait) {
        // With wait, polls about once a millisecond, up to 1000 times, for the worker to finish.
        // m_seekDone is then set whatever the outcome, so the next call does not wait again.
        for (int i = 0; i < 1000 && !m_seekDone; ++i)
            QThread::msleep(1);
    }
    m_seekDone = true;
    QMutexLocker lock(&m_frameMutex);
    *sample = m_current;
    return m_current ? plat::kOk : plat::kFail;
}

plat::Result mfreadervideo::currentFrame(Sample *sample)
{
    if (!sample)
        return plat::kPointer;
    QMutexLocker lock(&m_frameMutex);
    *sample = m_current;
    return m_current ? plat::kOk : plat::kFail;
}

void mfreadervideo::close()
{
    // The worker is stopped before the reader closes, so it never reads a closed reader. The
    // manager is released too, so a later open on this object falls back to software decoding.
    stopThread();
    m_path.clear();
    {
        QMutexLocker lock(&m_readerMutex);
        m_reader->close();
    }
    m_manager.reset();
}
