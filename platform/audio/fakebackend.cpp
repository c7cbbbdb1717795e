/*
 * Simulates the audio layer in memory for tests. Time passes only when the test calls advance():
 * each running stream turns ticks into frames, takes that many bytes from its queue, scales float
 * samples by its session's gain, appends them to the device's played buffer and feeds the device's
 * endpoints a peak. Devices, streams, endpoints and the session table share one Private, whose
 * recursive mutex guards them; sessions keep their own mutex. Every notification copies its
 * listeners under a lock and calls them after it is released, so a callback may call back in.
 */
#include "platform/audio/fakebackend.h"

#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat::audio {

class FakeEndpoint;
class FakeSession;
class FakeStream;

// Held through shared_ptr by the backend and by every stream and endpoint, so these stay usable
// after the FakeBackend is gone.
struct FakeBackend::Private
{
    // played gathers every byte a stream output on this device, silence included; volume and mute
    // here are the device's level, apart from any session's.
    struct Dev
    {
        QString id;
        QString name;
        StreamFormat format;
        QByteArray played;
        float volume = 1.f; // the device's own volume and mute
        bool mute = false;
    };
    // Linear search returning the first match; the pointer is invalidated by any later push_back
    // or erase on devs, so it is used only under the mutex.
    Dev *dev(const QString &id)
    {
        for (Dev &d : devs) {
            if (d.id == id)
                return &d;
        }
        return nullptr;
    }

    // Recursive because locked paths call locking members again, such as queued() calling each
    // stream's queuedBytes().
    mutable QRecursiveMutex mutex;
    std::vector<Dev> devs;
    QString defaultId;
    // One session per device id; a disconnected one is replaced on the next session() call.
    QHash<QString, std::shared_ptr<FakeSession>> sessions;
    // Not owned: each FakeStream removes its own pointer in its destructor, so advance() never
    // reaches a destroyed stream.
    std::vector<FakeStream *> streams;
    std::vector<FakeEndpoint *> endpoints;
    std::vector<DeviceListener *> listeners;
    // Runs at the start of openStream, outside the mutex.
    std::function<void(const QString &)> openStreamHook;

    // Under the mutex.
    void notePlayed(const QString &id, const QByteArray &data, const StreamFormat &format);
    Result changeEndpoint(const QString &id, const float *volume, const bool *mute,
                          const QUuid &context);
};

// A per-device volume and mute that streams read as gain; its own mutex keeps it apart from the
// backend's lock.
class FakeSession : public Session
{
public:
    explicit FakeSession(const QString &id) : m_id(id) {}
    QString deviceId() const override { return m_id; }
    Result volume(float *value) override
    {
        QMutexLocker lock(&m_mutex);
        *value = m_volume;
        return kOk;
    }
    Result mute(bool *value) override
    {
        QMutexLocker lock(&m_mutex);
        *value = m_mute;
        return kOk;
    }
    Result setVolume(float value, const QUuid &context) override
    {
        // The value is clamped to 0..1, so 1.5 stores 1.0; the current mute is kept.
        return change(std::clamp(value, 0.f, 1.f), mutedNow(), context);
    }
    Result setMute(bool value, const QUuid &context) override
    {
        return change(volumeNow(), value, context);
    }
    void addListener(SessionListener *l) override
    {
        QMutexLocker lock(&m_mutex);
        if (std::find(m_listeners.begin(), m_listeners.end(), l) == m_listeners.end())
            m_listeners.push_back(l);
    }
    void removeListener(SessionListener *l) override
    {
        QMutexLocker lock(&m_mutex);
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), l),
                          m_listeners.end());
    }

    // What advance() multiplies samples by: 0 when muted, else the volume.
    float gain()
    {
        QMutexLocker lock(&m_mutex);
        return m_mute ? 0.f : m_volume;
    }
    // Once disconnected it returns kFail and nothing changes. Listeners hear every successful
    // call, even one that repeats the stored values.
    Result change(float volume, bool mute, const QUuid &context)
    {
        std::vector<SessionListener *> copy;
        {
            QMutexLocker lock(&m_mutex);
            if (m_disconnected)
                return kFail;
            m_volume = volume;
            m_mute = mute;
            copy = m_listeners;
        }
        for (SessionListener *l : copy)
            l->volumeChanged(volume, mute, context);
        return kOk;
    }
    // Only the first call marks the session and notifies; later calls return at once.
    void disconnect(DisconnectReason reason)
    {
        std::vector<SessionListener *> copy;
        {
            QMutexLocker lock(&m_mutex);
            if (m_disconnected)
                return;
            m_disconnected = true;
            copy = m_listeners;
        }
        for (SessionListener *l : copy)
            l->sessionDisconnected(reason);
    }
    bool isDisconnected()
    {
        QMutexLocker lock(&m_mutex);
        return m_disconnected;
    }

private:
    float volumeNow()
    {
        QMutexLocker lock(&m_mutex);
        return m_volume;
    }
    bool mutedNow()
    {
        QMutexLocker lock(&m_mutex);
        return m_mute;
    }

    QString m_id;
    QRecursiveMutex m_mutex;
    float m_volume = 1.f;
    bool m_mute = false;
    bool m_disconnected = false;
    std::vector<SessionListener *> m_listeners;
};

class FakeStream : public Stream
{
public:
    FakeStream(std::shared_ptr<FakeBackend::Private> p, const QString &id, const StreamFormat &f,
               std::shared_ptr<FakeSession> session)
        : m_p(std::move(p)), m_id(id), m_format(f), m_session(std::move(session))
    {}
    // Removal takes the backend's mutex, so it cannot race with advance() walking the list.
    ~FakeStream() override
    {
        QMutexLocker lock(&m_p->mutex);
        m_p->streams.erase(std::remove(m_p->streams.begin(), m_p->streams.end(), this),
                           m_p->streams.end());
    }
    StreamFormat format() const override { return m_format; }
    // The bytes go into the queue exactly as given; nothing here checks that they make whole
    // frames.
    Result write(const void *data, int bytes) override
    {
        QMutexLocker lock(&m_p->mutex);
        if (m_dead)
            return kFalse;
        m_queue.append(static_cast<const char *>(data), bytes);
        return kOk;
    }
    int queuedBytes() override
    {
        QMutexLocker lock(&m_p->mutex);
        return m_queue.size();
    }
    // Also resets the sub-frame remainder, so a restarted clock reads exactly 0.
    Result start() override
    {
        QMutexLocker lock(&m_p->mutex);
        if (m_dead)
            return kFail;
        m_queue.clear();
        m_frames = 0;
        m_remainder = 0;
        m_running = true;
        return kOk;
    }
    // The flag clears even on a dead stream; the result reports the death.
    Result pause() override
    {
        QMutexLocker lock(&m_p->mutex);
        m_running = false;
        return m_dead ? kFail : kOk;
    }
    Result flush() override
    {
        QMutexLocker lock(&m_p->mutex);
        m_queue.clear();
        return m_dead ? kFail : kOk;
    }
    // For example 24000 frames at 48000 Hz read as 5,000,000 ticks, half a second.
    Result time(qint64 *ticks) override
    {
        QMutexLocker lock(&m_p->mutex);
        // After a disconnection the clock stays where the stream stopped.
        *ticks = m_frames * kTicksPerSecond / m_format.sampleRate;
        return kOk;
    }

    // Under the backend's mutex.
    void advance(qint64 ticks)
    {
        // Paused or dead streams neither consume their queue nor move their clock.
        if (!m_running || m_dead)
            return;
        // The remainder carries fractional frames across calls: at 44100 Hz ten 10000-tick calls
        // give 44 frames nine times and 45 on the tenth, 441 in all, exactly one hundredth of a
        // second.
        const qint64 scaled = ticks * m_format.sampleRate + m_remainder;
        const qint64 frames = scaled / kTicksPerSecond;
        m_remainder = scaled % kTicksPerSecond;
        // The output starts as silence of frames times blockAlign bytes (480 frames at 8 bytes is
        // 3840); when the queue holds less, the rest stays zero.
        QByteArray out(int(frames * m_format.blockAlign), '\0');
        const int take = std::min(out.size(), m_queue.size());
        std::memcpy(out.data(), m_queue.constData(), size_t(take));
        m_queue.remove(0, take);
        // Gain is applied only to float formats, reading the buffer as 4-byte floats; a gain of 0
        // zeroes the buffer and skips the multiply loop.
        if (m_format.isFloat) {
            const float g = m_session->gain();
            auto *f = reinterpret_cast<float *>(out.data());
            if (g == 0.f)
                out.fill('\0');
            for (int i = 0; g != 0.f && i < out.size() / 4; ++i)
                f[i] *= g;
        }
        // The clock counts every frame of the span, including silence output on an empty queue.
        m_frames += frames;
        // The device's played buffer grows only while the device exists; the peak is taken after
        // the session gain.
        if (auto *dev = m_p->dev(m_id))
            dev->played.append(out);
        m_p->notePlayed(m_id, out, m_format);
    }
    QString deviceId() const { return m_id; }
    // Called by removeDevice and disconnectSession while they hold the backend's mutex.
    void kill() { m_dead = true; }

private:
    std::shared_ptr<FakeBackend::Private> m_p;
    QString m_id;
    StreamFormat m_format;
    std::shared_ptr<FakeSession> m_session;
    QByteArray m_queue;
    qint64 m_frames = 0;
    qint64 m_remainder = 0;
    bool m_running = false;
    bool m_dead = false;
};

// A device's level lives in its Dev entry, so every endpoint of one device sees the same volume
// and mute, while each endpoint has its own peak and listeners. It registers itself in the
// constructor and unregisters in the destructor.
class FakeEndpoint : public Endpoint
{
public:
    FakeEndpoint(std::shared_ptr<FakeBackend::Private> p, const QString &id)
        : m_p(std::move(p)), m_id(id)
    {
        QMutexLocker lock(&m_p->mutex);
        m_p->endpoints.push_back(this);
    }
    ~FakeEndpoint() override
    {
        QMutexLocker lock(&m_p->mutex);
        m_p->endpoints.erase(std::remove(m_p->endpoints.begin(), m_p->endpoints.end(), this),
                             m_p->endpoints.end());
    }
    QString deviceId() const override { return m_id; }
    Result volume(float *value) override { return level(value, nullptr); }
    Result mute(bool *value) override { return level(nullptr, value); }
    Result setVolume(float value, const QUuid &context) override
    {
        const float v = std::clamp(value, 0.f, 1.f);
        return m_p->changeEndpoint(m_id, &v, nullptr, context);
    }
    Result setMute(bool value, const QUuid &context) override
    {
        return m_p->changeEndpoint(m_id, nullptr, &value, context);
    }
    // Read-and-reset: a second call with no advance() in between gives 0.
    Result peak(float *value) override
    {
        QMutexLocker lock(&m_p->mutex);
        *value = m_peak;
        m_peak = 0.f;
        return kOk;
    }
    void addListener(SessionListener *l) override
    {
        QMutexLocker lock(&m_p->mutex);
        if (std::find(m_listeners.begin(), m_listeners.end(), l) == m_listeners.end())
            m_listeners.push_back(l);
    }
    void removeListener(SessionListener *l) override
    {
        QMutexLocker lock(&m_p->mutex);
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), l),
                          m_listeners.end());
    }

    // Under the backend's mutex.
    void notePeak(float value) { m_peak = std::max(m_peak, value); }
    std::vector<SessionListener *> listeners() const { return m_listeners; }

private:
    // Answers kNotFound once the device has been removed.
    Result level(float *volume, bool *mute)
    {
        QMutexLocker lock(&m_p->mutex);
        auto *dev = m_p->dev(m_id);
        if (!dev)
            return kNotFound;
        if (volume)
            *volume = dev->volume;
        if (mute)
            *mute = dev->mute;
        return kOk;
    }

    std::shared_ptr<FakeBackend::Private> m_p;
    QString m_id;
    float m_peak = 0.f;
    std::vector<SessionListener *> m_listeners;
};

void FakeBackend::Private::notePlayed(const QString &id, const QByteArray &data,
                                      const StreamFormat &format)
{
    if (!format.isFloat || format.bitsPerSample != 32)
        return;
    float peak = 0.f;
    const auto *f = reinterpret_cast<const float *>(data.constData());
    for (int i = 0; i < data.size() / 4; ++i)
        peak = std::max(peak, std::fabs(f[i]));
    peak = std::min(peak, 1.f);
    for (FakeEndpoint *e : endpoints) {
        if (e->deviceId() == id)
            e->notePeak(peak);
    }
}

// Applies whichever of volume and mute is given, reads both back, and gathers the listeners of
// every endpoint on the device under the lock, then notifies outside it. A listener on two
// endpoints of one device is called twice.
Result FakeBackend::Private::changeEndpoint(const QString &id, const float *volume,
                                            const bool *mute, const QUuid &context)
{
    std::vector<SessionListener *> notify;
    float v;
    bool m;
    {
        QMutexLocker lock(&mutex);
        Dev *d = dev(id);
        if (!d)
            return kNotFound;
        if (volume)
            d->volume = *volume;
        if (mute)
            d->mute = *mute;
        v = d->volume;
        m = d->mute;
        for (FakeEndpoint *e : endpoints) {
            if (e->deviceId() == id) {
                const auto ls = e->listeners();
                notify.insert(notify.end(), ls.begin(), ls.end());
            }
        }
    }
    for (SessionListener *l : notify)
        l->volumeChanged(v, m, context);
    return kOk;
}

FakeBackend::FakeBackend() : d(std::make_shared<Private>()) {}
FakeBackend::~FakeBackend() = default;

// Always kOk, never kPending, in the order devices were added.
Result FakeBackend::devices(QVector<DeviceInfo> *list)
{
    QMutexLocker lock(&d->mutex);
    list->clear();
    for (const auto &dev : d->devs)
        list->append(DeviceInfo{dev.id, dev.name});
    return kOk;
}

// The stored id is not checked against the device list: any non-empty id set gives kOk.
Result FakeBackend::defaultDevice(QString *id)
{
    QMutexLocker lock(&d->mutex);
    *id = d->defaultId;
    return id->isEmpty() ? kNotFound : kOk;
}

Result FakeBackend::findDevice(const QString &id, QString *name)
{
    QMutexLocker lock(&d->mutex);
    auto *dev = d->dev(id);
    if (!dev)
        return kNotFound;
    if (name)
        *name = dev->name;
    return kOk;
}

// The hook runs first and outside the mutex, so a test can block there or add and remove devices
// before the lookup. The stream takes the device's format and the session current at this moment.
Result FakeBackend::openStream(const QString &deviceId, StreamPtr *stream)
{
    std::function<void(const QString &)> hook;
    {
        QMutexLocker lock(&d->mutex);
        hook = d->openStreamHook;
    }
    if (hook)
        hook(deviceId);
    // session() only ever makes FakeSession objects, so the cast holds; it is taken before
    // relocking.
    auto session = std::static_pointer_cast<FakeSession>(this->session(deviceId));
    QMutexLocker lock(&d->mutex);
    auto *dev = d->dev(deviceId);
    if (!dev || !session)
        return kNotFound;
    auto s = std::make_unique<FakeStream>(d, deviceId, dev->format, session);
    d->streams.push_back(s.get());
    *stream = std::move(s);
    return kOk;
}

// The same object comes back per id until it is disconnected; then a fresh one at volume 1,
// unmuted, takes its place. Streams opened earlier keep the old session and its gain.
SessionPtr FakeBackend::session(const QString &deviceId)
{
    QMutexLocker lock(&d->mutex);
    if (!d->dev(deviceId))
        return nullptr;
    auto s = d->sessions.value(deviceId);
    if (!s || s->isDisconnected()) {
        s = std::make_shared<FakeSession>(deviceId);
        d->sessions.insert(deviceId, s);
    }
    return s;
}

// The out-pointer is reset first, so every failure leaves it null.
Result FakeBackend::openEndpoint(const QString &deviceId, EndpointPtr *endpoint)
{
    if (!endpoint)
        return kPointer;
    endpoint->reset();
    {
        QMutexLocker lock(&d->mutex);
        if (!d->dev(deviceId))
            return kNotFound;
    }
    *endpoint = std::make_unique<FakeEndpoint>(d, deviceId);
    return kOk;
}

void FakeBackend::addListener(DeviceListener *listener)
{
    QMutexLocker lock(&d->mutex);
    d->listeners.push_back(listener);
}

void FakeBackend::removeListener(DeviceListener *listener)
{
    QMutexLocker lock(&d->mutex);
    d->listeners.erase(std::remove(d->listeners.begin(), d->listeners.end(), listener),
                       d->listeners.end());
}

bool FakeBackend::answersAtOnce() const
{
    // Its notifications run on the calling thread: the timing-exact tests see an open complete
    // before the call returns.
    return true;
}

// Ids are not checked for duplicates; later lookups find the first entry with the id.
void FakeBackend::addDevice(const QString &id, const QString &name, const StreamFormat &format)
{
    std::vector<DeviceListener *> copy;
    {
        QMutexLocker lock(&d->mutex);
        d->devs.push_back(Private::Dev{id, name, format, {}});
        copy = d->listeners;
    }
    for (auto *l : copy)
        l->deviceAdded(id);
}

// Kills the device's streams (writes then give kFalse, start fails, clocks freeze) and drops its
// session from the table. Session listeners hear the disconnection before device listeners hear
// the removal.
void FakeBackend::removeDevice(const QString &id)
{
    std::vector<DeviceListener *> copy;
    std::shared_ptr<FakeSession> session;
    {
        QMutexLocker lock(&d->mutex);
        d->devs.erase(std::remove_if(d->devs.begin(), d->devs.end(),
                                     [&](const Private::Dev &dv) { return dv.id == id; }),
                      d->devs.end());
        for (FakeStream *s : d->streams) {
            if (s->deviceId() == id)
                s->kill();
        }
        session = d->sessions.take(id);
        copy = d->listeners;
    }
    if (session)
        session->disconnect(DisconnectReason::DeviceRemoval);
    for (auto *l : copy)
        l->deviceRemoved(id);
}

// Setting the id already stored notifies nobody.
void FakeBackend::setDefaultDevice(const QString &id)
{
    std::vector<DeviceListener *> copy;
    {
        QMutexLocker lock(&d->mutex);
        if (d->defaultId == id)
            return;
        d->defaultId = id;
        copy = d->listeners;
    }
    for (auto *l : copy)
        l->defaultDeviceChanged(id);
}

// All streams advance under one lock, in the order they were opened.
void FakeBackend::advance(qint64 ticks)
{
    QMutexLocker lock(&d->mutex);
    for (FakeStream *s : d->streams)
        s->advance(ticks);
}

// Outside changes carry a null context. The values are stored as given, without the clamp
// setVolume applies; with no session yet nothing happens, and a disconnected session's kFail is
// dropped.
void FakeBackend::changeVolumeOutside(const QString &deviceId, float volume, bool mute)
{
    std::shared_ptr<FakeSession> s;
    {
        QMutexLocker lock(&d->mutex);
        s = d->sessions.value(deviceId);
    }
    if (s)
        s->change(volume, mute, QUuid());
}

// An unknown device is ignored silently.
void FakeBackend::changeEndpointOutside(const QString &deviceId, float volume, bool mute)
{
    d->changeEndpoint(deviceId, &volume, &mute, QUuid());
}

// The device stays listed and the disconnected session stays in the table; the next session() call
// sees it disconnected and makes a new one.
void FakeBackend::disconnectSession(const QString &deviceId, DisconnectReason reason)
{
    std::shared_ptr<FakeSession> s;
    {
        QMutexLocker lock(&d->mutex);
        s = d->sessions.value(deviceId);
        for (FakeStream *st : d->streams) {
            if (st->deviceId() == deviceId)
                st->kill();
        }
    }
    if (s)
        s->disconnect(reason);
}

// Empty for an unknown or removed device, since removal deletes its Dev with the buffer.
QByteArray FakeBackend::played(const QString &deviceId) const
{
    QMutexLocker lock(&d->mutex);
    for (const auto &dev : d->devs) {
        if (dev.id == deviceId)
            return dev.played;
    }
    return {};
}

// Sums every stream of the device, killed ones included; each queuedBytes() relocks the recursive
// mutex.
int FakeBackend::queued(const QString &deviceId) const
{
    QMutexLocker lock(&d->mutex);
    int bytes = 0;
    for (FakeStream *s : d->streams) {
        if (s->deviceId() == deviceId)
            bytes += s->queuedBytes();
    }
    return bytes;
}

void FakeBackend::setOpenStreamHook(std::function<void(const QString &)> hook)
{
    QMutexLocker lock(&d->mutex);
    d->openStreamHook = std::move(hook);
}

// Counts every stream not yet destroyed, including killed ones.
int FakeBackend::openStreams() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->streams.size());
}

} // namespace plat::audio
