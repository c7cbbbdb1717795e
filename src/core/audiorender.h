#pragma once

#include "core/audioformat.h"
#include "platform/audio/device.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vormedia {

// The media clock in 100-ns ticks. The base keeps time with an elapsed timer from a base time,
// which is how playback runs without an audio device; the audio output overrides it with its
// renderer's presentation clock.
class Clock
{
public:
    // A monotonic millisecond count; tests inject one so that clock readings are exact.
    using MsecSource = std::function<qint64()>;

    Clock();
    virtual ~Clock();
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;

    virtual void pause();
    virtual void start();
    virtual qint64 time();
    virtual void setTime(qint64 ticks);
    virtual bool isRunning();

    void setMsecSource(MsecSource source);

protected:
    // Milliseconds since the timer was last restarted.
    qint64 elapsedMsec() const;
    void restartTimer();

    qint64 m_baseTime = 0;
    bool m_paused = true;
    mutable QMutex m_clockMutex;

private:
    qint64 nowMsec() const;

    QElapsedTimer m_timer;
    MsecSource m_msecSource;
    qint64 m_timerStart = 0;
};

} // namespace vormedia

Q_DECLARE_INTERFACE(vormedia::Clock, "vormedia::Clock")

class audioprocessor;
class sessionlistener;

// The preview player's audio output: an output thread writes the mixer's packets into a
// playback stream of the audio layer, and the object is the master clock of playback. While a
// stream is open its time follows the stream's presentation clock; without one (no device, or
// the session was lost) it keeps time with the elapsed timer, so playback goes on silently.
class audiorender : public QObject, public vormedia::Clock
{
    Q_OBJECT
    Q_INTERFACES(vormedia::Clock)

public:
    // How far applySettings got.
    enum DeviceInitState {
        Init = 0,
        SinkCreateError = 1,
        MediaTypeError = 2,
        RenderCreateError = 3,
        StartRenderError = 4,
        PresentaionClockFailed = 5,
        SessionMonitorFailed = 6,
        Ok = 7,
    };
    Q_ENUM(DeviceInitState)

    // At most this much stays queued in the stream ahead of the device (85 ms of stereo float).
    static constexpr int kMaxQueuedBytes = 32768;
    // The output thread's pause while the stream holds kMaxQueuedBytes: a quarter of what it
    // holds, so a thread that wakes late on a busy machine still finds sound queued.
    static constexpr int kFullStreamPauseMs = 20;

    explicit audiorender(audioprocessor *source, QObject *parent = nullptr);
    ~audiorender() override;

    // Opens the output on the device; *state tells the stage reached.
    plat::Result applySettings(const plat::audio::DevicePtr &device, DeviceInitState *state);
    // applySettings in two steps. The first agrees a stream with the server, which may wait
    // for it, so it runs away from the window's thread and takes no lock of the output; *state
    // tells the stage reached.
    static plat::Result openStream(const plat::audio::DevicePtr &device,
                                   plat::audio::StreamPtr *stream, DeviceInitState *state);
    // The second puts what openStream gave (its stream, result and stage) in place of the
    // output's stream, without waiting for the server.
    plat::Result applyStream(const plat::audio::DevicePtr &device, plat::audio::StreamPtr stream,
                             plat::Result opened, DeviceInitState reachedOpening,
                             DeviceInitState *state);
    AudioFormat audioFormat() const;
    void startThread();
    // Ends the output thread; startThread may start it again.
    void stop();
    // Closes the stream; the clock goes on with the elapsed timer from the time reached.
    void releaseSink();
    void shutdown();

    void pause() override;
    void start() override;
    qint64 time() override;
    void setTime(qint64 ticks) override;
    bool isRunning() override;

    plat::Result currentDevice(plat::audio::DevicePtr *device);
    plat::Result presentationTime(qint64 *ticks);
    QString watchedEndpointId() const;
    void requestStop();
    void wake();

signals:
    void sessionDisconnected(qint64 position, bool inplay, int disconnectReason);

private:
    friend class sessionlistener;
    void run();
    void stopSessionWatch();
    plat::Result registerSessionListener();
    void onSessionDisconnected(plat::audio::DisconnectReason reason);
    // Moves what the stream played since its start into the base time (paused, lock held).
    qint64 streamTimeLocked();

    audioprocessor *m_source;
    AudioFormat m_format;
    // Lock order everywhere: m_settingsLock, then m_sinkMutex, then the clock's own mutex.
    mutable QReadWriteLock m_settingsLock;
    QMutex m_sinkMutex;
    plat::audio::DevicePtr m_device;
    plat::audio::StreamPtr m_stream; // the renderer and its presentation clock
    plat::audio::SessionPtr m_session;
    sessionlistener *m_listener = nullptr;
    QString m_endpointId;
    std::atomic<qint64> m_lastReading{0};
    qint64 m_writtenDuration = 0;

    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCv;
    bool m_woken = false;
    std::mutex m_finishedMutex;
    std::condition_variable m_finishedCv;
    bool m_finished = true;
    std::atomic<qint64> m_stopRequest{0};
    std::atomic<qint64> m_disconnectRequest{0};
    std::atomic<qint64> m_disconnectTime{0};
    std::atomic<int> m_disconnectReason{0};
};
