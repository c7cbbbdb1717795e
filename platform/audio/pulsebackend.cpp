#include "platform/audio/pulsebackend.h"

#include "platform/crash/crashhandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pulse/pulseaudio.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

Q_LOGGING_CATEGORY(lcPulse, "platform.audio")

namespace plat::audio {
namespace pulsedetail {

// Runs notifications one after another on a thread of its own, so listeners never run inside
// the main loop's lock and may call back into the layer.
class Dispatcher
{
public:
    Dispatcher() : m_thread(plat::crash::prepared([this] { run(); })) {}
    ~Dispatcher() { stop(); }
    // Ends the thread; what is still queued is dropped.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        if (!m_thread.joinable())
            return;
        if (std::this_thread::get_id() == m_thread.get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
    void post(std::function<void()> fn)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(fn));
        }
        m_cv.notify_one();
    }
    // Runs fn once the delay has passed, after what was posted before it is due.
    void postAfter(std::chrono::milliseconds delay, std::function<void()> fn)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_delayed.emplace_back(std::chrono::steady_clock::now() + delay, std::move(fn));
        }
        m_cv.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                for (;;) {
                    if (m_stop)
                        return;
                    const auto now = std::chrono::steady_clock::now();
                    auto due = m_delayed.end();
                    for (auto it = m_delayed.begin(); it != m_delayed.end(); ++it) {
                        if (due == m_delayed.end() || it->first < due->first)
                            due = it;
                    }
                    if (due != m_delayed.end() && due->first <= now) {
                        m_queue.push_back(std::move(due->second));
                        m_delayed.erase(due);
                    }
                    if (!m_queue.empty())
                        break;
                    if (due != m_delayed.end())
                        m_cv.wait_until(lock, due->first);
                    else
                        m_cv.wait(lock);
                }
                fn = std::move(m_queue.front());
                m_queue.pop_front();
            }
            fn();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> m_delayed;
    bool m_stop = false;
    std::thread m_thread;
};

// Listeners are called with the list's lock held, so removal waits for a running call.
template <class T> class ListenerList
{
public:
    void add(T *l)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (std::find(m_list.begin(), m_list.end(), l) == m_list.end())
            m_list.push_back(l);
    }
    void remove(T *l)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_list.erase(std::remove(m_list.begin(), m_list.end(), l), m_list.end());
    }
    template <class F> void forEach(F f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const std::vector<T *> copy = m_list;
        for (T *l : copy) {
            if (std::find(m_list.begin(), m_list.end(), l) != m_list.end())
                f(l);
        }
    }

private:
    std::recursive_mutex m_mutex;
    std::vector<T *> m_list;
};

class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop) : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }

private:
    pa_threaded_mainloop *m_loop;
};

struct SinkFacts
{
    uint32_t index = PA_INVALID_INDEX;
    QString name;
    QString description;
    pa_sample_spec spec{};
    pa_channel_map map{};
    QString monitor;
    pa_cvolume volume{};
    bool mute = false;
};

struct SinkQuery
{
    pa_threaded_mainloop *loop = nullptr;
    std::vector<SinkFacts> sinks;
};

void sinkInfoCb(pa_context *, const pa_sink_info *i, int eol, void *ud)
{
    auto *q = static_cast<SinkQuery *>(ud);
    if (eol == 0 && i) {
        SinkFacts f;
        f.index = i->index;
        f.name = QString::fromUtf8(i->name);
        f.description = QString::fromUtf8(i->description ? i->description : i->name);
        f.spec = i->sample_spec;
        f.map = i->channel_map;
        f.monitor = QString::fromUtf8(i->monitor_source_name ? i->monitor_source_name : "");
        f.volume = i->volume;
        f.mute = i->mute != 0;
        q->sinks.push_back(f);
    }
    pa_threaded_mainloop_signal(q->loop, 0);
}

struct ServerQuery
{
    pa_threaded_mainloop *loop = nullptr;
    QString defaultSink;
};

void serverInfoCb(pa_context *, const pa_server_info *i, void *ud)
{
    auto *q = static_cast<ServerQuery *>(ud);
    if (i && i->default_sink_name)
        q->defaultSink = QString::fromUtf8(i->default_sink_name);
    pa_threaded_mainloop_signal(q->loop, 0);
}

quint32 maskOfMap(const pa_channel_map &map)
{
    if (map.channels == 1 && map.map[0] == PA_CHANNEL_POSITION_MONO)
        return kFrontCenter;
    quint32 mask = 0;
    for (int c = 0; c < map.channels; ++c) {
        switch (map.map[c]) {
        case PA_CHANNEL_POSITION_FRONT_LEFT:
            mask |= kFrontLeft;
            break;
        case PA_CHANNEL_POSITION_FRONT_RIGHT:
            mask |= kFrontRight;
            break;
        case PA_CHANNEL_POSITION_FRONT_CENTER:
            mask |= kFrontCenter;
            break;
        case PA_CHANNEL_POSITION_LFE:
            mask |= kLowFrequency;
            break;
        case PA_CHANNEL_POSITION_REAR_LEFT:
            mask |= kBackLeft;
            break;
        case PA_CHANNEL_POSITION_REAR_RIGHT:
            mask |= kBackRight;
            break;
        case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
            mask |= kFrontLeftOfCenter;
            break;
        case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
            mask |= kFrontRightOfCenter;
            break;
        case PA_CHANNEL_POSITION_REAR_CENTER:
            mask |= kBackCenter;
            break;
        case PA_CHANNEL_POSITION_SIDE_LEFT:
            mask |= kSideLeft;
            break;
        case PA_CHANNEL_POSITION_SIDE_RIGHT:
            mask |= kSideRight;
            break;
        default:
            return defaultChannelMask(map.channels);
        }
    }
    return mask;
}

// How long opening the connection goes on trying while the server is there but does not take
// it: a safety net only, a busy server takes it within moments.
constexpr qint64 kBusyServerCeilingMs = 20000;

// A connected server that leaves a question unanswered this long is taken as gone: one that
// answers, even on a loaded machine, does so within moments. The question goes out this often.
constexpr qint64 kUnansweredMs = 2000;
constexpr int kProbeIntervalMs = 250;

// The local sockets the library tries, in its order, as far as the environment names them.
QStringList serverSockets()
{
    QStringList paths;
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    if (!server.isEmpty()) {
        for (const QString &entry : server.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (entry.startsWith(QLatin1String("unix:")))
                paths << entry.mid(5);
            else if (entry.startsWith(QLatin1Char('/')))
                paths << entry;
        }
        return paths;
    }
    const QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH");
    if (!runtime.isEmpty())
        paths << runtime + QStringLiteral("/native");
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty())
        paths << xdg + QStringLiteral("/pulse/native");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    const QDir pulse(config + QStringLiteral("/pulse"));
    for (const QString &link : pulse.entryList({QStringLiteral("*-runtime")}, QDir::AllEntries))
        paths << pulse.filePath(link) + QStringLiteral("/native");
    return paths;
}

// Whether a server listens on one of those sockets, also one too busy to take a connection
// right now: the library reports that as refused, like a server that is not there at all.
bool serverListens()
{
    for (const QString &path : serverSockets()) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un addr{};
        if (name.isEmpty() || size_t(name.size()) >= sizeof(addr.sun_path))
            continue;
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        const int r = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr));
        const int error = r < 0 ? errno : 0;
        ::close(fd);
        // A full queue of connections waiting to be taken answers EAGAIN; nobody listening,
        // ECONNREFUSED or ENOENT.
        if (r == 0 || error == EAGAIN || error == EINPROGRESS)
            return true;
    }
    return false;
}

} // namespace pulsedetail
using namespace pulsedetail;

class PulseSession;
class SinkVolume;

struct PulseBackend::Private
{
    ~Private();
    // Whether the server answers, never waiting for it: without a connection, one is asked of
    // the connector's thread and the answer is no.
    bool available();
    // Has the connector try the server, unless an attempt is already due.
    void requestConnect();
    // Blocks until the attempt that is due now has ended; whether the server answers.
    bool waitConnected();
    // On the connector's thread.
    void attemptConnect();
    bool connectOnce();
    bool connectLocked();
    // One attempt at the server, with the loop lock held; ctx is left for its error.
    bool tryConnectLocked(const QString &app);
    void waitOp(pa_operation *op);
    // With the loop lock held.
    std::vector<SinkFacts> querySinks(const QString &name);
    QString queryDefaultSink();
    std::shared_ptr<PulseSession> sessionFor(const QString &id, bool create);
    // With the loop lock held: calls f for every living volume of the sink (dropping the dead).
    template <class F> void forSinkVolume(uint32_t index, F f);

    // Tries the server again a second from now, until it answers; then the listeners hear
    // about its devices, as a system that gained devices would.
    void reconnectLater();
    void announceDevices();
    // On the connector's thread, while connected: a server that leaves a question unanswered
    // for too long (stopped, hung) is let go like one that went away.
    void watchLater();
    void watch();

    static void contextStateCb(pa_context *c, void *ud);
    static void subscribeCb(pa_context *c, pa_subscription_event_type_t t, uint32_t idx, void *ud);

    pa_threaded_mainloop *loop = nullptr;
    pa_context *ctx = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> stopping{false};
    // Under attemptMutex: whether an attempt is queued, running or set for later, and how many
    // ended.
    std::mutex attemptMutex;
    std::condition_variable attemptEnded;
    bool attemptDue = false;
    quint64 attemptsEnded = 0;
    // Set once the server was reached, or once a failure was logged: the next change is told.
    bool wasConnected = false;
    bool failureLogged = false;
    // Under the loop lock: the liveness question out, and since when.
    bool probeOut = false;
    qint64 probeSentMs = 0;
    QElapsedTimer clock;
    // Under the loop lock.
    QHash<uint32_t, QString> sinkNames;
    QHash<uint32_t, QString> sinkDescriptions;
    QString defaultSink;
    QHash<uint32_t, std::weak_ptr<PulseSession>> inputSessions;
    std::vector<std::weak_ptr<SinkVolume>> sinkVolumes;
    // Lock order: the loop lock before sessionsMutex.
    std::mutex sessionsMutex;
    QHash<QString, std::weak_ptr<PulseSession>> sessions;
    ListenerList<DeviceListener> listeners;
    std::weak_ptr<Private> self;
    // Connecting waits for the server (a stopped one for the library's whole timeout), so it has
    // a thread of its own, apart from the notifications.
    Dispatcher connector;
    Dispatcher dispatcher; // last: its thread ends first
};

// Volume and mute as last known, with the listeners that follow them. Our own changes bump the
// serial, so a server answer to a query sent before one of them is stale and dropped; they
// reach the listeners with the caller's context, the server's with a null one.
class VolumeState : public std::enable_shared_from_this<VolumeState>
{
public:
    explicit VolumeState(std::shared_ptr<PulseBackend::Private> p) : m_p(std::move(p)) {}
    virtual ~VolumeState() = default;

    Result currentVolume(float *value)
    {
        if (!value)
            return kPointer;
        std::lock_guard<std::mutex> lock(m_mutex);
        *value = m_volume;
        return kOk;
    }
    Result currentMute(bool *value)
    {
        if (!value)
            return kPointer;
        std::lock_guard<std::mutex> lock(m_mutex);
        *value = m_mute;
        return kOk;
    }
    void rawState(pa_volume_t *raw, bool *muted)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *raw = m_raw;
        *muted = m_mute;
    }
    quint64 serial()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_serial;
    }
    bool isDisconnected()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_disconnected;
    }
    void serverState(pa_volume_t raw, bool muted, quint64 serialAtQuery)
    {
        float vol;
        bool m;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (serialAtQuery != m_serial || m_disconnected)
                return;
            bool changed = false;
            if (raw != m_raw) {
                m_raw = raw;
                m_volume = std::clamp(float(pa_sw_volume_to_linear(raw)), 0.f, 1.f);
                changed = true;
            }
            if (muted != m_mute) {
                m_mute = muted;
                changed = true;
            }
            if (!changed)
                return;
            vol = m_volume;
            m = m_mute;
        }
        notifyVolume(vol, m, QUuid());
    }
    void disconnect(DisconnectReason reason)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_disconnected)
                return;
            m_disconnected = true;
        }
        std::weak_ptr<VolumeState> weak = shared_from_this();
        m_p->dispatcher.post([weak, reason] {
            if (auto s = weak.lock())
                s->m_listeners.forEach(
                    [reason](SessionListener *l) { l->sessionDisconnected(reason); });
        });
    }

protected:
    // Stores the new volume or mute, has the server apply it and tells the listeners with the
    // caller's context.
    Result change(float volume, bool setVolume, bool mute, bool setMute, const QUuid &context)
    {
        pa_volume_t raw;
        float vol;
        bool muted;
        {
            // The new serial and the request go out under the loop's lock together: a question
            // asked in between would carry the new serial, yet be answered with the level
            // before this change, and take the session back to a level it has left.
            LoopLock loopLock(m_p->loop);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_disconnected)
                    return kFail;
                if (setVolume) {
                    m_volume = volume;
                    m_raw = pa_sw_volume_from_linear(volume);
                }
                if (setMute)
                    m_mute = mute;
                raw = m_raw;
                vol = m_volume;
                muted = m_mute;
                ++m_serial;
            }
            apply(setVolume, raw, muted);
        }
        notifyVolume(vol, muted, context);
        return kOk;
    }
    // Sends a change to the server, with the loop's lock held (it may take it again) and
    // without the state's own lock.
    virtual void apply(bool volume, pa_volume_t raw, bool muted) = 0;

    void notifyVolume(float vol, bool muted, const QUuid &context)
    {
        std::weak_ptr<VolumeState> weak = shared_from_this();
        m_p->dispatcher.post([weak, vol, muted, context] {
            if (auto s = weak.lock())
                s->m_listeners.forEach(
                    [&](SessionListener *l) { l->volumeChanged(vol, muted, context); });
        });
    }

    std::shared_ptr<PulseBackend::Private> m_p;
    std::mutex m_mutex;
    float m_volume = 1.f;
    bool m_mute = false;
    pa_volume_t m_raw = PA_VOLUME_NORM;
    quint64 m_serial = 0;
    bool m_disconnected = false;
    ListenerList<SessionListener> m_listeners;
};

class PulseSession : public Session, public VolumeState
{
public:
    PulseSession(std::shared_ptr<PulseBackend::Private> p, const QString &id)
        : VolumeState(std::move(p)), m_id(id)
    {}

    QString deviceId() const override { return m_id; }
    Result volume(float *value) override { return currentVolume(value); }
    Result mute(bool *value) override { return currentMute(value); }
    Result setVolume(float value, const QUuid &context) override
    {
        return change(std::clamp(value, 0.f, 1.f), true, false, false, context);
    }
    Result setMute(bool value, const QUuid &context) override
    {
        return change(0.f, false, value, true, context);
    }
    void addListener(SessionListener *l) override { m_listeners.add(l); }
    void removeListener(SessionListener *l) override { m_listeners.remove(l); }

    // Layer side.
    void addInput(uint32_t index, int channels)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inputs.insert(index, channels);
    }
    void removeInput(uint32_t index)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inputs.remove(index);
    }

private:
    // Every stream of ours on the device takes the change.
    void apply(bool volume, pa_volume_t raw, bool muted) override
    {
        QHash<uint32_t, int> inputs;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            inputs = m_inputs;
        }
        if (inputs.isEmpty())
            return;
        LoopLock lock(m_p->loop);
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
            pa_operation *op = nullptr;
            if (volume) {
                pa_cvolume cv;
                pa_cvolume_set(&cv, unsigned(it.value()), raw);
                op = pa_context_set_sink_input_volume(m_p->ctx, it.key(), &cv, nullptr, nullptr);
            } else {
                op = pa_context_set_sink_input_mute(m_p->ctx, it.key(), muted, nullptr, nullptr);
            }
            if (op)
                pa_operation_unref(op);
        }
    }

    QString m_id;
    QHash<uint32_t, int> m_inputs; // sink input index -> channels
};

// The device's own volume: the sink's, for every program. A change keeps the balance between
// the channels.
class SinkVolume : public VolumeState
{
public:
    SinkVolume(std::shared_ptr<PulseBackend::Private> p, uint32_t index, const pa_cvolume &cv,
               bool muted)
        : VolumeState(std::move(p)), m_index(index), m_cv(cv)
    {
        m_raw = pa_cvolume_max(&cv);
        m_volume = std::clamp(float(pa_sw_volume_to_linear(m_raw)), 0.f, 1.f);
        m_mute = muted;
    }
    uint32_t index() const { return m_index; }
    Result setVolume(float value, const QUuid &context)
    {
        return change(std::clamp(value, 0.f, 1.f), true, false, false, context);
    }
    Result setMute(bool value, const QUuid &context)
    {
        return change(0.f, false, value, true, context);
    }
    void addListener(SessionListener *l) { m_listeners.add(l); }
    void removeListener(SessionListener *l) { m_listeners.remove(l); }
    // With the loop lock held.
    void serverChannels(const pa_cvolume &cv)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cv = cv;
    }

private:
    void apply(bool volume, pa_volume_t raw, bool muted) override
    {
        pa_cvolume cv;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (volume) {
                if (!pa_cvolume_valid(&m_cv))
                    pa_cvolume_set(&m_cv, 2, raw);
                pa_cvolume_scale(&m_cv, raw);
            }
            cv = m_cv;
        }
        LoopLock lock(m_p->loop);
        pa_operation *op =
            volume ? pa_context_set_sink_volume_by_index(m_p->ctx, m_index, &cv, nullptr, nullptr)
                   : pa_context_set_sink_mute_by_index(m_p->ctx, m_index, muted, nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
    }

    uint32_t m_index;
    pa_cvolume m_cv;
};

namespace {

class PulseStream : public Stream
{
public:
    // What the server keeps queued in the stream, and what the device plays ahead of it.
    static constexpr pa_usec_t kBufferUsec = 500000;
    static constexpr pa_usec_t kDeviceUsec = 20000;

    PulseStream(std::shared_ptr<PulseBackend::Private> p, std::shared_ptr<PulseSession> session,
                const StreamFormat &format, const pa_sample_spec &spec)
        : m_p(std::move(p)), m_session(std::move(session)), m_format(format), m_spec(spec)
    {}
    ~PulseStream() override
    {
        LoopLock lock(m_p->loop);
        dropStartOps(true);
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
                pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_index != PA_INVALID_INDEX) {
            m_p->inputSessions.remove(m_index);
            m_session->removeInput(m_index);
        }
    }

    // With the loop lock held.
    Result connect(const QString &deviceId, const pa_channel_map &map)
    {
        m_stream = pa_stream_new(m_p->ctx, "playback", &m_spec, &map);
        if (!m_stream)
            return kFail;
        pa_stream_set_state_callback(m_stream, &PulseStream::stateCb, this);
        pa_stream_set_write_callback(m_stream, &PulseStream::writeCb, this);
        // The server holds half a second of what was written: a server or an output thread that
        // stalls for 400 ms on a busy machine still finds sound to play, where a stream holding
        // 100 ms ran dry. The device itself holds only minreq ahead (early requests), so the
        // latency the clock takes off stays short; what waits in the stream is not yet read and
        // is no part of the clock, and a start flushes it.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(pa_usec_to_bytes(kBufferUsec, &m_spec));
        attr.prebuf = uint32_t(pa_usec_to_bytes(20000, &m_spec));
        attr.minreq = uint32_t(pa_usec_to_bytes(kDeviceUsec, &m_spec));
        attr.fragsize = uint32_t(-1);
        pa_volume_t raw;
        bool muted;
        m_session->rawState(&raw, &muted);
        pa_cvolume cv;
        pa_cvolume_set(&cv, m_spec.channels, raw);
        const auto flags = pa_stream_flags_t(
            PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
            PA_STREAM_EARLY_REQUESTS | PA_STREAM_DONT_MOVE |
            (muted ? PA_STREAM_START_MUTED : PA_STREAM_START_UNMUTED));
        if (pa_stream_connect_playback(m_stream, deviceId.toUtf8().constData(), &attr, flags, &cv,
                                       nullptr) < 0)
            return kFail;
        for (;;) {
            const pa_stream_state_t st = pa_stream_get_state(m_stream);
            if (st == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(st))
                return kFail;
            pa_threaded_mainloop_wait(m_p->loop);
        }
        m_index = pa_stream_get_index(m_stream);
        m_p->inputSessions.insert(m_index, m_session);
        m_session->addInput(m_index, m_spec.channels);
        return kOk;
    }

    StreamFormat format() const override { return m_format; }

    Result write(const void *data, int bytes) override
    {
        if (!data || bytes < 0)
            return kInvalidArg;
        LoopLock lock(m_p->loop);
        if (m_dead)
            return kFalse;
        m_fifo.append(static_cast<const char *>(data), bytes);
        pump();
        return kOk;
    }
    int queuedBytes() override
    {
        LoopLock lock(m_p->loop);
        return m_fifo.size() - m_fifoPos;
    }
    Result start() override
    {
        LoopLock lock(m_p->loop);
        if (m_dead)
            return kFail;
        dropFifo();
        // Sent without waiting for the server, which takes them in order: its answer to the
        // timing question comes after the flush and before playback, and marks where the clock
        // starts; until then the clock stands at 0.
        unrefOp(pa_stream_flush(m_stream, nullptr, nullptr));
        dropStartOps(false);
        if (pa_operation *op = pa_stream_update_timing_info(m_stream, &PulseStream::startedCb, this)) {
            ++m_startsOut;
            m_startOps.push_back(op);
        }
        m_lastUsec = 0;
        unrefOp(pa_stream_cork(m_stream, 0, nullptr, nullptr));
        m_paused = false;
        m_lastTime = 0;
        return kOk;
    }
    Result pause() override
    {
        LoopLock lock(m_p->loop);
        if (m_dead)
            return kFail;
        if (!m_paused) {
            // What the device still holds plays out after the cork; the clock stops here.
            qint64 t = 0;
            if (succeeded(timeLocked(&t)))
                m_lastTime = t;
            m_pausedAt = m_lastTime;
            m_paused = true;
        }
        unrefOp(pa_stream_cork(m_stream, 1, nullptr, nullptr));
        return kOk;
    }
    Result flush() override
    {
        LoopLock lock(m_p->loop);
        dropFifo();
        if (m_dead)
            return kFail;
        unrefOp(pa_stream_flush(m_stream, nullptr, nullptr));
        return kOk;
    }
    Result time(qint64 *ticks) override
    {
        if (!ticks)
            return kPointer;
        LoopLock lock(m_p->loop);
        // After a disconnection the clock stays where the stream was last read.
        if (m_dead) {
            *ticks = m_lastTime;
            return kOk;
        }
        if (m_paused) {
            *ticks = m_pausedAt;
            return kOk;
        }
        const Result r = timeLocked(ticks);
        if (succeeded(r))
            m_lastTime = *ticks;
        return r;
    }

private:
    static void unrefOp(pa_operation *op)
    {
        if (op)
            pa_operation_unref(op);
    }
    // Lets go of the timing questions answered (all, cancelling those still out, when the stream
    // goes: their answer would reach a stream that is no more).
    void dropStartOps(bool all)
    {
        auto it = m_startOps.begin();
        while (it != m_startOps.end()) {
            const bool out = pa_operation_get_state(*it) == PA_OPERATION_RUNNING;
            if (out && !all) {
                ++it;
                continue;
            }
            if (out)
                pa_operation_cancel(*it);
            pa_operation_unref(*it);
            it = m_startOps.erase(it);
        }
    }
    // The server's answer to the timing question of the last start: the clock counts the bytes
    // it reads from here on. The library's own stream time is no origin: on a stream that sat
    // corked since it was opened it reports the idle time as played, and its monotonic guard
    // then holds the clock still until real playback has caught up with that idle time.
    static void startedCb(pa_stream *s, int, void *ud)
    {
        auto *self = static_cast<PulseStream *>(ud);
        if (--self->m_startsOut > 0)
            return;
        self->m_startIndex = 0;
        if (const pa_timing_info *ti = pa_stream_get_timing_info(s))
            self->m_startIndex = ti->read_index;
        self->m_lastUsec = 0;
    }

    Result timeLocked(qint64 *ticks)
    {
        *ticks = 0;
        if (m_startsOut > 0)
            return kOk;
        const pa_timing_info *ti = pa_stream_get_timing_info(m_stream);
        if (!ti)
            return pa_context_errno(m_p->ctx) == PA_ERR_NODATA ? kOk : kFail;
        const auto usecOf = [this](int64_t bytes) {
            return bytes > 0 ? qint64(pa_bytes_to_usec(uint64_t(bytes), &m_spec)) : qint64(0);
        };
        qint64 usec = usecOf(ti->read_index - m_startIndex);
        // Between two timing updates the server goes on reading at the sample rate, but never
        // past what was written.
        if (ti->playing && !m_paused)
            usec += qint64(pa_timeval_age(&ti->timestamp));
        if (!ti->write_index_corrupt)
            usec = std::min(usec, usecOf(ti->write_index - m_startIndex));
        // What the server has read, the device still holds for its latency.
        usec = std::max<qint64>(0, usec - qint64(ti->sink_usec));
        m_lastUsec = std::max(m_lastUsec, usec);
        *ticks = m_lastUsec * 10;
        return kOk;
    }
    void dropFifo()
    {
        m_fifo.clear();
        m_fifoPos = 0;
    }
    void pump()
    {
        if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
            return;
        size_t room = pa_stream_writable_size(m_stream);
        while (room > 0 && m_fifoPos < m_fifo.size()) {
            size_t chunk = std::min(room, size_t(m_fifo.size() - m_fifoPos));
            chunk -= chunk % size_t(m_format.blockAlign);
            if (chunk == 0)
                break;
            if (pa_stream_write(m_stream, m_fifo.constData() + m_fifoPos, chunk, nullptr, 0,
                                PA_SEEK_RELATIVE) < 0)
                break;
            m_fifoPos += int(chunk);
            room -= chunk;
        }
        if (m_fifoPos == m_fifo.size())
            dropFifo();
        else if (m_fifoPos > 65536) {
            m_fifo.remove(0, m_fifoPos);
            m_fifoPos = 0;
        }
    }
    static void writeCb(pa_stream *, size_t, void *ud) { static_cast<PulseStream *>(ud)->pump(); }
    static void stateCb(pa_stream *s, void *ud)
    {
        auto *self = static_cast<PulseStream *>(ud);
        pa_threaded_mainloop_signal(self->m_p->loop, 0);
        const pa_stream_state_t st = pa_stream_get_state(s);
        if (st != PA_STREAM_FAILED && st != PA_STREAM_TERMINATED)
            return;
        if (self->m_index == PA_INVALID_INDEX || self->m_dead)
            return;
        self->m_dead = true;
        // Killed by the server: the device went away, or the stream alone was ended.
        std::weak_ptr<PulseSession> weak = self->m_session;
        PulseBackend::Private *p = self->m_p.get();
        p->dispatcher.post([p, weak] {
            auto session = weak.lock();
            if (!session || session->isDisconnected())
                return;
            bool present = false;
            if (p->ready) {
                LoopLock lock(p->loop);
                present = !p->querySinks(session->deviceId()).empty();
            }
            session->disconnect(present ? DisconnectReason::SessionDisconnected
                                        : (p->ready ? DisconnectReason::DeviceRemoval
                                                    : DisconnectReason::ServerShutdown));
        });
    }

    std::shared_ptr<PulseBackend::Private> m_p;
    std::shared_ptr<PulseSession> m_session;
    StreamFormat m_format;
    pa_sample_spec m_spec;
    pa_stream *m_stream = nullptr;
    uint32_t m_index = PA_INVALID_INDEX;
    QByteArray m_fifo;
    int m_fifoPos = 0;
    int64_t m_startIndex = 0; // the server's read index at the last start
    int m_startsOut = 0;      // starts whose timing answer has not come yet
    std::vector<pa_operation *> m_startOps;
    qint64 m_lastUsec = 0;    // the clock never runs backwards between two starts
    bool m_paused = true;     // created corked
    qint64 m_pausedAt = 0;
    qint64 m_lastTime = 0;
    bool m_dead = false;
};

// The sink's volume and a peak meter on its monitor: the server sends the largest sample of
// each short period, so the meter costs a few values a second.
class PulseEndpoint : public Endpoint
{
public:
    static constexpr int kMeterRate = 40;

    PulseEndpoint(std::shared_ptr<PulseBackend::Private> p, const QString &id,
                  std::shared_ptr<SinkVolume> volume)
        : m_p(std::move(p)), m_id(id), m_volume(std::move(volume))
    {}
    ~PulseEndpoint() override
    {
        LoopLock lock(m_p->loop);
        if (m_meter) {
            pa_stream_set_state_callback(m_meter, nullptr, nullptr);
            pa_stream_set_read_callback(m_meter, nullptr, nullptr);
            if (PA_STREAM_IS_GOOD(pa_stream_get_state(m_meter)))
                pa_stream_disconnect(m_meter);
            pa_stream_unref(m_meter);
        }
    }

    // With the loop lock held.
    Result connectMeter(const QString &monitor)
    {
        pa_sample_spec spec;
        spec.format = PA_SAMPLE_FLOAT32LE;
        spec.rate = kMeterRate;
        spec.channels = 1;
        m_meter = pa_stream_new(m_p->ctx, "peak meter", &spec, nullptr);
        if (!m_meter)
            return kFail;
        pa_stream_set_state_callback(m_meter, &PulseEndpoint::stateCb, m_p->loop);
        pa_stream_set_read_callback(m_meter, &PulseEndpoint::readCb, this);
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(-1);
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = sizeof(float);
        const auto flags =
            pa_stream_flags_t(PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY |
                              PA_STREAM_DONT_MOVE | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
        if (pa_stream_connect_record(m_meter, monitor.toUtf8().constData(), &attr, flags) < 0)
            return kFail;
        for (;;) {
            const pa_stream_state_t st = pa_stream_get_state(m_meter);
            if (st == PA_STREAM_READY)
                return kOk;
            if (!PA_STREAM_IS_GOOD(st))
                return kFail;
            pa_threaded_mainloop_wait(m_p->loop);
        }
    }

    QString deviceId() const override { return m_id; }
    Result volume(float *value) override { return m_volume->currentVolume(value); }
    Result mute(bool *value) override { return m_volume->currentMute(value); }
    Result setVolume(float value, const QUuid &context) override
    {
        return m_volume->setVolume(value, context);
    }
    Result setMute(bool value, const QUuid &context) override
    {
        return m_volume->setMute(value, context);
    }
    Result peak(float *value) override
    {
        if (!value)
            return kPointer;
        LoopLock lock(m_p->loop);
        *value = std::min(m_peak, 1.f);
        m_peak = 0.f;
        return kOk;
    }
    void addListener(SessionListener *l) override { m_volume->addListener(l); }
    void removeListener(SessionListener *l) override { m_volume->removeListener(l); }

private:
    static void stateCb(pa_stream *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }
    static void readCb(pa_stream *s, size_t, void *ud)
    {
        auto *self = static_cast<PulseEndpoint *>(ud);
        const void *data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) == 0) {
            if (bytes == 0)
                break;
            // A hole (no data) still has to be dropped.
            if (data) {
                const auto *f = static_cast<const float *>(data);
                for (size_t i = 0; i < bytes / sizeof(float); ++i)
                    self->m_peak = std::max(self->m_peak, std::fabs(f[i]));
            }
            pa_stream_drop(s);
        }
    }

    std::shared_ptr<PulseBackend::Private> m_p;
    QString m_id;
    std::shared_ptr<SinkVolume> m_volume;
    pa_stream *m_meter = nullptr;
    float m_peak = 0.f; // under the loop lock
};

struct SinkVolumeQuery
{
    std::weak_ptr<SinkVolume> volume;
    quint64 serial = 0;
};

void sinkVolumeCb(pa_context *, const pa_sink_info *i, int eol, void *ud)
{
    auto *q = static_cast<SinkVolumeQuery *>(ud);
    if (eol != 0) {
        delete q;
        return;
    }
    if (i) {
        if (auto v = q->volume.lock()) {
            v->serverChannels(i->volume);
            v->serverState(pa_cvolume_max(&i->volume), i->mute != 0, q->serial);
        }
    }
}

struct InputQuery
{
    std::weak_ptr<PulseSession> session;
    quint64 serial = 0;
};

void inputInfoCb(pa_context *, const pa_sink_input_info *i, int eol, void *ud)
{
    auto *q = static_cast<InputQuery *>(ud);
    if (eol != 0) {
        delete q;
        return;
    }
    if (i) {
        if (auto s = q->session.lock())
            s->serverState(pa_cvolume_avg(&i->volume), i->mute != 0, q->serial);
    }
}

void newSinkCb(pa_context *, const pa_sink_info *i, int eol, void *ud)
{
    auto *p = static_cast<PulseBackend::Private *>(ud);
    if (eol != 0 || !i)
        return;
    const QString name = QString::fromUtf8(i->name);
    p->sinkNames.insert(i->index, name);
    p->sinkDescriptions.insert(i->index,
                               QString::fromUtf8(i->description ? i->description : i->name));
    p->dispatcher.post(
        [p, name] { p->listeners.forEach([&](DeviceListener *l) { l->deviceAdded(name); }); });
}

void serverChangedCb(pa_context *, const pa_server_info *i, void *ud)
{
    auto *p = static_cast<PulseBackend::Private *>(ud);
    if (!i)
        return;
    const QString name = QString::fromUtf8(i->default_sink_name ? i->default_sink_name : "");
    if (name == p->defaultSink)
        return;
    p->defaultSink = name;
    p->dispatcher.post([p, name] {
        p->listeners.forEach([&](DeviceListener *l) { l->defaultDeviceChanged(name); });
    });
}

} // namespace

PulseBackend::Private::~Private()
{
    // No attempt may run while the loop goes: one waiting for the server is woken to end.
    stopping = true;
    if (loop) {
        LoopLock lock(loop);
        pa_threaded_mainloop_signal(loop, 0);
    }
    connector.stop();
    dispatcher.stop();
    if (!loop)
        return;
    {
        LoopLock lock(loop);
        if (ctx) {
            pa_context_set_state_callback(ctx, nullptr, nullptr);
            pa_context_set_subscribe_callback(ctx, nullptr, nullptr);
            pa_context_disconnect(ctx);
            pa_context_unref(ctx);
            ctx = nullptr;
        }
    }
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

void PulseBackend::Private::waitOp(pa_operation *op)
{
    if (!op)
        return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !stopping)
        pa_threaded_mainloop_wait(loop);
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_operation_cancel(op);
    pa_operation_unref(op);
}

std::vector<SinkFacts> PulseBackend::Private::querySinks(const QString &name)
{
    SinkQuery q;
    q.loop = loop;
    if (name.isEmpty())
        waitOp(pa_context_get_sink_info_list(ctx, sinkInfoCb, &q));
    else
        waitOp(pa_context_get_sink_info_by_name(ctx, name.toUtf8().constData(), sinkInfoCb, &q));
    return q.sinks;
}

QString PulseBackend::Private::queryDefaultSink()
{
    ServerQuery q;
    q.loop = loop;
    waitOp(pa_context_get_server_info(ctx, serverInfoCb, &q));
    return q.defaultSink;
}

bool PulseBackend::Private::available()
{
    if (ready)
        return true;
    requestConnect();
    return false;
}

void PulseBackend::Private::requestConnect()
{
    if (ready)
        return;
    {
        std::lock_guard<std::mutex> lock(attemptMutex);
        if (attemptDue || stopping)
            return;
        attemptDue = true;
    }
    connector.post([this] { attemptConnect(); });
}

bool PulseBackend::Private::waitConnected()
{
    if (ready)
        return true;
    quint64 ended;
    {
        std::lock_guard<std::mutex> lock(attemptMutex);
        ended = attemptsEnded;
    }
    requestConnect();
    std::unique_lock<std::mutex> lock(attemptMutex);
    attemptEnded.wait(lock, [&] { return attemptsEnded != ended || stopping; });
    return ready;
}

void PulseBackend::Private::attemptConnect()
{
    if (ready) {
        {
            std::lock_guard<std::mutex> lock(attemptMutex);
            ++attemptsEnded;
            attemptDue = false;
        }
        attemptEnded.notify_all();
        return;
    }
    const bool ok = connectOnce();
    {
        std::lock_guard<std::mutex> lock(attemptMutex);
        ++attemptsEnded;
        attemptDue = !ok && !stopping;
    }
    attemptEnded.notify_all();
    if (!ok) {
        // Until the server answers: a stopped or busy one answers later, and then its devices
        // are announced like those of a server that came back.
        connector.postAfter(std::chrono::milliseconds(1000), [this] { attemptConnect(); });
        return;
    }
    if (wasConnected || failureLogged)
        qCInfo(lcPulse) << "sound server reachable again";
    wasConnected = true;
    failureLogged = false;
    dispatcher.post([this] { announceDevices(); });
    watchLater();
}

bool PulseBackend::Private::connectOnce()
{
    if (!loop || stopping)
        return false;
    LoopLock l(loop);
    return connectLocked();
}

bool PulseBackend::Private::tryConnectLocked(const QString &app)
{
    if (ctx) {
        pa_context_set_state_callback(ctx, nullptr, nullptr);
        pa_context_set_subscribe_callback(ctx, nullptr, nullptr);
        pa_context_disconnect(ctx);
        pa_context_unref(ctx);
        ctx = nullptr;
    }
    ctx = pa_context_new(pa_threaded_mainloop_get_api(loop), app.toUtf8().constData());
    if (!ctx)
        return false;
    pa_context_set_state_callback(ctx, contextStateCb, this);
    if (pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    for (;;) {
        const pa_context_state_t st = pa_context_get_state(ctx);
        if (st == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(st) || stopping)
            return false;
        pa_threaded_mainloop_wait(loop);
    }
}

bool PulseBackend::Private::connectLocked()
{
    QString app = QCoreApplication::applicationName();
    if (app.isEmpty())
        app = QStringLiteral("vorvideoeditor");
    // A loaded machine's server may take a new connection only after a while, and meanwhile
    // refuses those beyond a short queue: the connection is tried again as long as the server
    // listens, up to a generous ceiling. No server at all fails at once, as before.
    QElapsedTimer waited;
    waited.start();
    int pauseMs = 10;
    for (;;) {
        if (tryConnectLocked(app))
            break;
        if (!ctx)
            return false;
        if (stopping)
            return false;
        if (waited.elapsed() >= kBusyServerCeilingMs || !serverListens()) {
            // Tried again every second from now on: only the first failure is told.
            if (!failureLogged)
                qCInfo(lcPulse) << "no sound server:" << pa_strerror(pa_context_errno(ctx));
            failureLogged = true;
            return false;
        }
        qCInfo(lcPulse) << "sound server busy, trying again:" << pa_strerror(pa_context_errno(ctx));
        pa_threaded_mainloop_unlock(loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pa_threaded_mainloop_lock(loop);
        pauseMs = std::min(pauseMs * 2, 200);
    }
    pa_context_set_subscribe_callback(ctx, subscribeCb, this);
    waitOp(pa_context_subscribe(
        ctx,
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER |
                               PA_SUBSCRIPTION_MASK_SINK_INPUT),
        [](pa_context *, int, void *ud) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(ud), 0);
        },
        loop));
    sinkNames.clear();
    sinkDescriptions.clear();
    for (const SinkFacts &f : querySinks(QString())) {
        sinkNames.insert(f.index, f.name);
        sinkDescriptions.insert(f.index, f.description);
    }
    defaultSink = queryDefaultSink();
    if (stopping || !PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx)))
        return false;
    probeOut = false;
    ready = true;
    return true;
}

void PulseBackend::Private::contextStateCb(pa_context *c, void *ud)
{
    auto *p = static_cast<Private *>(ud);
    pa_threaded_mainloop_signal(p->loop, 0);
    const pa_context_state_t st = pa_context_get_state(c);
    if (PA_CONTEXT_IS_GOOD(st) || !p->ready)
        return;
    p->ready = false;
    qCWarning(lcPulse) << "sound server connection lost";
    {
        std::lock_guard<std::mutex> lock(p->sessionsMutex);
        for (const auto &weak : qAsConst(p->sessions)) {
            if (auto s = weak.lock())
                s->disconnect(DisconnectReason::ServerShutdown);
        }
    }
    // A server that went away sends no notification when it comes back: the layer asks.
    p->reconnectLater();
}

void PulseBackend::Private::reconnectLater()
{
    {
        std::lock_guard<std::mutex> lock(attemptMutex);
        if (attemptDue || stopping)
            return;
        attemptDue = true;
    }
    connector.postAfter(std::chrono::milliseconds(1000), [this] { attemptConnect(); });
}

void PulseBackend::Private::watchLater()
{
    connector.postAfter(std::chrono::milliseconds(kProbeIntervalMs), [this] { watch(); });
}

void PulseBackend::Private::watch()
{
    if (!ready || stopping)
        return; // the road of a lost server takes over
    {
        LoopLock lock(loop);
        if (!ready || !ctx)
            return;
        const qint64 now = clock.elapsed();
        if (probeOut && now - probeSentMs > kUnansweredMs) {
            qCWarning(lcPulse) << "sound server does not answer, letting it go";
            // The state callback takes the session and the streams down as for a lost server,
            // and wakes whoever waits for an answer.
            pa_context_disconnect(ctx);
            return;
        }
        if (!probeOut) {
            pa_operation *op = pa_context_get_server_info(
                ctx,
                [](pa_context *, const pa_server_info *, void *ud) {
                    static_cast<Private *>(ud)->probeOut = false;
                },
                this);
            if (op) {
                probeOut = true;
                probeSentMs = now;
                pa_operation_unref(op);
            }
        }
    }
    watchLater();
}

void PulseBackend::Private::announceDevices()
{
    QString defaultName;
    QStringList names;
    {
        LoopLock lock(loop);
        defaultName = defaultSink;
        for (const QString &name : qAsConst(sinkNames))
            names << name;
    }
    listeners.forEach([&](DeviceListener *l) {
        for (const QString &name : qAsConst(names))
            l->deviceAdded(name);
        if (!defaultName.isEmpty())
            l->defaultDeviceChanged(defaultName);
    });
}

void PulseBackend::Private::subscribeCb(pa_context *c, pa_subscription_event_type_t t, uint32_t idx,
                                        void *ud)
{
    auto *p = static_cast<Private *>(ud);
    const int facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SINK && type == PA_SUBSCRIPTION_EVENT_NEW) {
        if (pa_operation *op = pa_context_get_sink_info_by_index(c, idx, newSinkCb, p))
            pa_operation_unref(op);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && type == PA_SUBSCRIPTION_EVENT_REMOVE) {
        p->forSinkVolume(idx, [](const std::shared_ptr<SinkVolume> &v) {
            v->disconnect(DisconnectReason::DeviceRemoval);
        });
        const QString name = p->sinkNames.take(idx);
        p->sinkDescriptions.remove(idx);
        if (name.isEmpty())
            return;
        {
            std::lock_guard<std::mutex> lock(p->sessionsMutex);
            if (auto s = p->sessions.value(name).lock())
                s->disconnect(DisconnectReason::DeviceRemoval);
        }
        p->dispatcher.post([p, name] {
            p->listeners.forEach([&](DeviceListener *l) { l->deviceRemoved(name); });
        });
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && type == PA_SUBSCRIPTION_EVENT_CHANGE) {
        p->forSinkVolume(idx, [c, idx](const std::shared_ptr<SinkVolume> &v) {
            auto *q = new SinkVolumeQuery{v, v->serial()};
            if (pa_operation *op = pa_context_get_sink_info_by_index(c, idx, sinkVolumeCb, q))
                pa_operation_unref(op);
            else
                delete q;
        });
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        if (pa_operation *op = pa_context_get_server_info(c, serverChangedCb, p))
            pa_operation_unref(op);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT &&
               type == PA_SUBSCRIPTION_EVENT_CHANGE) {
        auto session = p->inputSessions.value(idx).lock();
        if (!session)
            return;
        auto *q = new InputQuery{session, session->serial()};
        if (pa_operation *op = pa_context_get_sink_input_info(c, idx, inputInfoCb, q))
            pa_operation_unref(op);
        else
            delete q;
    }
}

template <class F> void PulseBackend::Private::forSinkVolume(uint32_t index, F f)
{
    std::vector<std::shared_ptr<SinkVolume>> alive;
    auto it = sinkVolumes.begin();
    while (it != sinkVolumes.end()) {
        if (auto v = it->lock()) {
            if (v->index() == index)
                alive.push_back(v);
            ++it;
        } else {
            it = sinkVolumes.erase(it);
        }
    }
    for (const auto &v : alive)
        f(v);
}

std::shared_ptr<PulseSession> PulseBackend::Private::sessionFor(const QString &id, bool create)
{
    std::lock_guard<std::mutex> lock(sessionsMutex);
    auto s = sessions.value(id).lock();
    if (s && !s->isDisconnected())
        return s;
    if (!create)
        return nullptr;
    s = std::make_shared<PulseSession>(self.lock(), id);
    sessions.insert(id, s);
    return s;
}

PulseBackend::PulseBackend() : d(std::make_shared<Private>())
{
    d->self = d;
    d->clock.start();
    d->loop = pa_threaded_mainloop_new();
    if (d->loop && pa_threaded_mainloop_start(d->loop) < 0) {
        pa_threaded_mainloop_free(d->loop);
        d->loop = nullptr;
    }
}

PulseBackend::~PulseBackend() = default;

bool PulseBackend::isConnected()
{
    return d->waitConnected();
}

Result PulseBackend::devices(QVector<DeviceInfo> *list)
{
    if (!list)
        return kPointer;
    list->clear();
    if (!d->available())
        return serverListens() ? kPending : kOk;
    // What the server told on connecting, kept up to date by its notifications: the list is
    // asked for on the window's thread, which must not wait for the server.
    LoopLock lock(d->loop);
    QList<uint32_t> indexes = d->sinkNames.keys();
    std::sort(indexes.begin(), indexes.end());
    for (uint32_t index : qAsConst(indexes))
        list->append(DeviceInfo{d->sinkNames.value(index), d->sinkDescriptions.value(index)});
    return kOk;
}

Result PulseBackend::defaultDevice(QString *id)
{
    if (!id)
        return kPointer;
    id->clear();
    if (!d->available())
        return kNotFound;
    LoopLock lock(d->loop);
    *id = d->queryDefaultSink();
    return id->isEmpty() ? kNotFound : kOk;
}

Result PulseBackend::findDevice(const QString &id, QString *name)
{
    if (id.isEmpty() || !d->available())
        return kNotFound;
    LoopLock lock(d->loop);
    const auto sinks = d->querySinks(id);
    if (sinks.empty())
        return kNotFound;
    if (name)
        *name = sinks.front().description;
    return kOk;
}

Result PulseBackend::openStream(const QString &deviceId, StreamPtr *stream)
{
    if (!stream)
        return kPointer;
    stream->reset();
    if (deviceId.isEmpty() || !d->available())
        return kNotFound;
    auto session = d->sessionFor(deviceId, true);
    LoopLock lock(d->loop);
    const auto sinks = d->querySinks(deviceId);
    if (sinks.empty())
        return kNotFound;
    const SinkFacts &sink = sinks.front();
    pa_channel_map map = sink.map;
    int channels = sink.spec.channels;
    if (channels > 8 || !pa_channel_map_valid(&map)) {
        channels = 2;
        pa_channel_map_init_stereo(&map);
    }
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.channels = uint8_t(channels);
    spec.rate = sink.spec.rate;
    StreamFormat f;
    f.channels = channels;
    f.channelMask = maskOfMap(map);
    f.sampleRate = int(spec.rate);
    f.bitsPerSample = 32;
    f.blockAlign = 4 * channels;
    f.isFloat = true;
    auto s = std::make_unique<PulseStream>(d, session, f, spec);
    const Result r = s->connect(deviceId, map);
    if (failed(r))
        return r;
    *stream = std::move(s);
    return kOk;
}

SessionPtr PulseBackend::session(const QString &deviceId)
{
    if (deviceId.isEmpty() || !d->available())
        return nullptr;
    return d->sessionFor(deviceId, true);
}

Result PulseBackend::openEndpoint(const QString &deviceId, EndpointPtr *endpoint)
{
    if (!endpoint)
        return kPointer;
    endpoint->reset();
    if (deviceId.isEmpty() || !d->available())
        return kNotFound;
    LoopLock lock(d->loop);
    const auto sinks = d->querySinks(deviceId);
    if (sinks.empty())
        return kNotFound;
    const SinkFacts &sink = sinks.front();
    auto volume = std::make_shared<SinkVolume>(d, sink.index, sink.volume, sink.mute);
    d->sinkVolumes.push_back(volume);
    auto e = std::make_unique<PulseEndpoint>(d, deviceId, volume);
    const Result r = e->connectMeter(sink.monitor);
    if (failed(r))
        return r;
    *endpoint = std::move(e);
    return kOk;
}

void PulseBackend::addListener(DeviceListener *listener)
{
    d->listeners.add(listener);
    d->requestConnect();
}

void PulseBackend::removeListener(DeviceListener *listener)
{
    d->listeners.remove(listener);
}

} // namespace plat::audio
