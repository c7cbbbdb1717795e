#include "core/audiorender.h"

#include "application.h"

namespace vormedia {

namespace {
constexpr qint64 TicksPerMsec = 10000;
}

Clock::Clock()
{
    m_timer.start();
    m_timerStart = nowMsec();
}

Clock::~Clock() = default;

qint64 Clock::nowMsec() const
{
    return m_msecSource ? m_msecSource() : m_timer.elapsed();
}

qint64 Clock::elapsedMsec() const
{
    return nowMsec() - m_timerStart;
}

void Clock::restartTimer()
{
    m_timerStart = nowMsec();
}

void Clock::setMsecSource(MsecSource source)
{
    QMutexLocker locker(&m_clockMutex);
    m_msecSource = std::move(source);
    restartTimer();
}

void Clock::pause()
{
    QMutexLocker locker(&m_clockMutex);
    if (m_paused)
        return;
    m_baseTime += elapsedMsec() * TicksPerMsec;
    m_paused = true;
}

void Clock::start()
{
    QMutexLocker locker(&m_clockMutex);
    if (!m_paused)
        return;
    restartTimer();
    m_paused = false;
}

qint64 Clock::time()
{
    QMutexLocker locker(&m_clockMutex);
    if (m_paused)
        return m_baseTime;
    return m_baseTime + elapsedMsec() * TicksPerMsec;
}

void Clock::setTime(qint64 ticks)
{
    QMutexLocker locker(&m_clockMutex);
    m_baseTime = ticks;
    restartTimer();
}

bool Clock::isRunning()
{
    QMutexLocker locker(&m_clockMutex);
    return !m_paused;
}

} // namespace vormedia

// ---------------------------------------------------------------------------------------------

#include "core/audioprocessor.h"
#include "core/sessionlistener.h"
#include "platform/crash/crashhandler.h"
#include "shared/logger.h"

#include <QDebug>
#include <chrono>

audiorender::audiorender(audioprocessor *source, QObject *parent)
    : QObject(parent), m_source(source), m_format(stereoFloatFormat(16))
{}

audiorender::~audiorender()
{
    stopSessionWatch();
    stop();
    releaseSink();
}

namespace {

// Marks the device set-up in crash reports for as long as it lives.
class CrashStep
{
public:
    CrashStep() : m_app(Application::instance())
    {
        if (m_app)
            m_app->setCrashProperty(QStringLiteral("audiorender"),
                                    QStringLiteral("apply_settings"));
    }
    ~CrashStep()
    {
        if (m_app)
            m_app->removeCrashProperty(QStringLiteral("audiorender"));
    }
    CrashStep(const CrashStep &) = delete;
    CrashStep &operator=(const CrashStep &) = delete;

private:
    Application *m_app;
};

} // namespace

plat::Result audiorender::openStream(const plat::audio::DevicePtr &device,
                                     plat::audio::StreamPtr *stream, DeviceInitState *state)
{
    DeviceInitState reached = SinkCreateError;
    const auto finish = [&](plat::Result r) {
        if (state)
            *state = reached;
        if (plat::failed(r))
            stream->reset();
        return r;
    };
    if (!stream)
        return plat::kPointer;
    if (!device || device->id().isEmpty())
        return finish(plat::kInvalidArg);
    // A crash while the stream and its format are agreed with the server names this step.
    const CrashStep step;
    const plat::Result r = device->openStream(stream);
    if (plat::failed(r))
        return finish(r);
    reached = MediaTypeError;
    const plat::audio::StreamFormat f = (*stream)->format();
    if (f.channels <= 0 || f.sampleRate <= 0 || f.blockAlign <= 0)
        return finish(plat::kInvalidMediaType);
    reached = PresentaionClockFailed;
    return finish(plat::kOk);
}

plat::Result audiorender::applySettings(const plat::audio::DevicePtr &device,
                                        DeviceInitState *state)
{
    if (!device || device->id().isEmpty()) {
        if (state)
            *state = Init;
        return plat::kInvalidArg;
    }
    plat::audio::StreamPtr stream;
    DeviceInitState reached = Init;
    const plat::Result opened = openStream(device, &stream, &reached);
    return applyStream(device, std::move(stream), opened, reached, state);
}

plat::Result audiorender::applyStream(const plat::audio::DevicePtr &device,
                                      plat::audio::StreamPtr stream, plat::Result opened,
                                      DeviceInitState reachedOpening, DeviceInitState *state)
{
    DeviceInitState reached = Init;
    const auto finish = [&](plat::Result r) {
        if (state)
            *state = reached;
        return r;
    };
    if (!device || device->id().isEmpty())
        return finish(plat::kInvalidArg);
    // The previous session watch goes first, outside the locks (its notification takes them).
    stopSessionWatch();
    QWriteLocker locker(&m_settingsLock);
    QMutexLocker sink(&m_sinkMutex);
    m_device = device;
    // A running clock keeps its time across the change of stream.
    bool running;
    {
        QMutexLocker clock(&m_clockMutex);
        running = !m_paused;
    }
    if (running && m_stream) {
        qint64 t = 0;
        if (plat::succeeded(m_stream->time(&t)))
            m_lastReading = t;
        QMutexLocker clock(&m_clockMutex);
        m_baseTime += m_lastReading;
    } else if (running) {
        QMutexLocker clock(&m_clockMutex);
        m_baseTime += elapsedMsec() * 10000;
        restartTimer();
    }
    m_stream.reset();
    reached = reachedOpening;
    if (plat::failed(opened) || !stream)
        return finish(plat::failed(opened) ? opened : plat::kFail);
    m_stream = std::move(stream);
    const plat::audio::StreamFormat f = m_stream->format();
    m_format.num_channels = quint32(f.channels);
    m_format.channel_mask = f.channelMask;
    m_format.bits_per_sample = quint32(f.bitsPerSample);
    m_format.samples_per_second = quint32(f.sampleRate);
    m_format.block_size = quint32(f.blockAlign);
    // The float flag follows what the stream takes.
    m_format.is_float = f.isFloat ? 1 : 0;
    qCInfo(lcAudioRender) << "\tsetup audio parameters: ";
    qCInfo(lcAudioRender) << "\t\tbitrate:" << m_format.samples_per_second;
    qCInfo(lcAudioRender) << "\t\tchannel count:" << m_format.num_channels;
    qCInfo(lcAudioRender) << "\t\tbits per sample:" << m_format.bits_per_sample;
    qCInfo(lcAudioRender) << "\t\tchannel mask:" << m_format.channel_mask;
    qCInfo(lcAudioRender) << "\t\tblock size:" << m_format.block_size;
    reached = PresentaionClockFailed;
    m_writtenDuration = 0;
    m_lastReading = 0;
    plat::Result r = running ? m_stream->start() : m_stream->pause();
    if (plat::failed(r))
        return finish(r);
    reached = SessionMonitorFailed;
    r = registerSessionListener();
    if (plat::failed(r))
        return finish(r);
    reached = Ok;
    return finish(plat::kOk);
}

plat::Result audiorender::registerSessionListener()
{
    // Lock held by the caller; the previous watch was stopped before the lock was taken.
    m_endpointId = m_device->id();
    m_session = m_device->session();
    if (!m_session)
        return plat::kFail;
    m_listener = new sessionlistener(this);
    m_session->addListener(m_listener);
    return plat::kOk;
}

void audiorender::stopSessionWatch()
{
    plat::audio::SessionPtr session;
    sessionlistener *listener;
    {
        QWriteLocker locker(&m_settingsLock);
        session = std::move(m_session);
        listener = m_listener;
        m_listener = nullptr;
        m_endpointId.clear();
    }
    if (listener) {
        listener->detach();
        // Outside the lock: a notification in progress may be waiting for it.
        if (session)
            session->removeListener(listener);
        delete listener;
    }
}

void audiorender::onSessionDisconnected(plat::audio::DisconnectReason reason)
{
    m_disconnectTime = time();
    m_disconnectReason = int(reason);
    m_disconnectRequest = 1;
    wake();
}

AudioFormat audiorender::audioFormat() const
{
    QReadLocker locker(&m_settingsLock);
    return m_format;
}

void audiorender::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_woken = true;
    }
    m_wakeCv.notify_all();
}

void audiorender::requestStop()
{
    m_stopRequest = 1;
    wake();
}

void audiorender::startThread()
{
    if (m_thread.joinable())
        return;
    m_stopRequest = 0;
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_woken = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_finishedMutex);
        m_finished = false;
    }
    // A packet queued while the thread waits for one is written at once: the stream holds too
    // little to wait out a fixed pause, least of all right after a start or a seek.
    if (m_source)
        m_source->setSampleListener([this] { wake(); });
    m_thread = std::thread(plat::crash::prepared([this] { run(); }));
}

void audiorender::stop()
{
    if (!m_thread.joinable())
        return;
    {
        QReadLocker locker(&m_settingsLock);
        QMutexLocker sink(&m_sinkMutex);
        if (m_stream)
            m_stream->flush();
    }
    requestStop();
    bool ended;
    {
        std::unique_lock<std::mutex> lock(m_finishedMutex);
        ended = m_finishedCv.wait_for(lock, std::chrono::milliseconds(1000),
                                      [this] { return m_finished; });
    }
    if (!ended)
        qCWarning(lcAudioRender) << "TIMEOUT to shutdown audiorender thread";
    // Joined in every case: the stream and the source must not go while the thread uses them.
    m_thread.join();
    {
        // The thread may have written one more packet between the flush above and the stop
        // request; stopped, nothing may be left to play.
        QReadLocker locker(&m_settingsLock);
        QMutexLocker sink(&m_sinkMutex);
        if (m_stream)
            m_stream->flush();
    }
    if (m_source)
        m_source->setSampleListener({});
}

void audiorender::releaseSink()
{
    {
        QWriteLocker locker(&m_settingsLock);
        {
            QMutexLocker sink(&m_sinkMutex);
            if (m_stream) {
                m_stream->flush();
                // The clock goes on from where the stream stopped.
                QMutexLocker clock(&m_clockMutex);
                if (!m_paused) {
                    qint64 t = 0;
                    if (plat::succeeded(m_stream->time(&t)))
                        m_lastReading = t;
                    m_baseTime += m_lastReading;
                    restartTimer();
                }
            }
            m_stream.reset();
        }
        m_device.reset();
    }
    stopSessionWatch();
}

void audiorender::shutdown()
{
    stop();
    releaseSink();
}

qint64 audiorender::streamTimeLocked()
{
    qint64 t = 0;
    if (plat::succeeded(m_stream->time(&t)))
        m_lastReading = t;
    return m_lastReading;
}

void audiorender::pause()
{
    QWriteLocker locker(&m_settingsLock);
    if (!m_stream) {
        locker.unlock();
        vormedia::Clock::pause();
        return;
    }
    {
        QMutexLocker clock(&m_clockMutex);
        if (m_paused)
            return;
        m_paused = true;
    }
    wake();
    m_stream->pause();
    const qint64 t = streamTimeLocked();
    QMutexLocker clock(&m_clockMutex);
    m_baseTime += t;
}

void audiorender::start()
{
    QWriteLocker locker(&m_settingsLock);
    if (!m_stream) {
        locker.unlock();
        vormedia::Clock::start();
        return;
    }
    {
        QMutexLocker clock(&m_clockMutex);
        if (!m_paused)
            return;
    }
    {
        QMutexLocker sink(&m_sinkMutex);
        // Drops what is still queued and restarts the presentation clock at 0.
        m_stream->start();
        m_writtenDuration = 0;
    }
    m_lastReading = 0;
    {
        QMutexLocker clock(&m_clockMutex);
        m_paused = false;
    }
    wake();
}

qint64 audiorender::time()
{
    // The read lock keeps the stream from being freed while it is read.
    QReadLocker locker(&m_settingsLock);
    if (!m_stream) {
        locker.unlock();
        return vormedia::Clock::time();
    }
    qint64 base;
    {
        QMutexLocker clock(&m_clockMutex);
        if (m_paused)
            return m_baseTime;
        base = m_baseTime;
    }
    qint64 t = 0;
    if (plat::succeeded(m_stream->time(&t))) {
        m_lastReading = t;
        return base + t;
    }
    return base + m_lastReading;
}

void audiorender::setTime(qint64 ticks)
{
    QWriteLocker locker(&m_settingsLock);
    if (!m_stream) {
        locker.unlock();
        vormedia::Clock::setTime(ticks);
        return;
    }
    QMutexLocker clock(&m_clockMutex);
    m_baseTime = ticks;
}

bool audiorender::isRunning()
{
    return vormedia::Clock::isRunning();
}

plat::Result audiorender::currentDevice(plat::audio::DevicePtr *device)
{
    if (!device)
        return plat::kPointer;
    QWriteLocker locker(&m_settingsLock);
    *device = m_device;
    return m_device ? plat::kOk : plat::kNotFound;
}

plat::Result audiorender::presentationTime(qint64 *ticks)
{
    if (!ticks)
        return plat::kPointer;
    QReadLocker locker(&m_settingsLock);
    if (!m_stream)
        return plat::kFail;
    return m_stream->time(ticks);
}

QString audiorender::watchedEndpointId() const
{
    QReadLocker locker(&m_settingsLock);
    return m_endpointId;
}

void audiorender::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            if (!m_wakeCv.wait_for(lock, std::chrono::milliseconds(1000),
                                   [this] { return m_woken; }))
                continue;
            m_woken = false;
        }
        qint64 one = 1;
        if (m_stopRequest.compare_exchange_strong(one, 0))
            break;
        one = 1;
        if (m_disconnectRequest.compare_exchange_strong(one, 0)) {
            const bool running = isRunning();
            pause();
            releaseSink();
            emit sessionDisconnected(m_disconnectTime, running, m_disconnectReason);
            wake();
            continue;
        }
        if (!isRunning() || !m_source)
            continue;
        bool written = false;
        bool streamFull = false;
        {
            QReadLocker locker(&m_settingsLock);
            QMutexLocker sink(&m_sinkMutex);
            plat::media::AudioSamplePtr packet;
            streamFull = m_stream && m_stream->queuedBytes() >= kMaxQueuedBytes;
            if (m_stream && !streamFull && m_source->popSample(&packet)) {
                packet->time = m_writtenDuration;
                m_writtenDuration += packet->duration;
                const plat::Result r =
                    m_stream->write(packet->data.constData(), packet->data.size());
                written = r == plat::kOk;
            }
        }
        if (!written) {
            // A wake (start, pause, a lost session, the owner, a queued packet) ends the pause
            // early. A full stream holds little more than the pause for a full stream: the
            // stream is topped up again long before it runs low, each write also handing the
            // server what it asked for.
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            m_wakeCv.wait_for(lock,
                              std::chrono::milliseconds(streamFull ? kFullStreamPauseMs : 100),
                              [this] { return m_woken; });
        }
        wake();
    }
    {
        std::lock_guard<std::mutex> lock(m_finishedMutex);
        m_finished = true;
    }
    m_finishedCv.notify_all();
}
