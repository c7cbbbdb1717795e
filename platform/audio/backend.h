#pragma once

#include "platform/common/result.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <QVector>
#include <QtGlobal>
#include <functional>
#include <memory>

// The audio layer: output devices, one playback stream per player with a presentation clock, and
// the volume and mute of the program's playback on a device. A process-wide backend serves it:
// the PulseAudio one, or a fake that tests install for exact timing.
namespace plat::audio {

constexpr qint64 kTicksPerSecond = 10000000;

// The answer is not known yet: a server is there but has not answered.
constexpr Result kPending = static_cast<Result>(0x8000000Au);

// Why a session ended; the values of the reasons the program's logs and owners tell apart.
enum class DisconnectReason : int {
    DeviceRemoval = 0,
    ServerShutdown = 1,
    FormatChanged = 2,
    SessionLogoff = 3,
    SessionDisconnected = 4,
    ExclusiveModeOverride = 5,
};

// Speaker bits of a channel mask.
enum Speaker : quint32 {
    kFrontLeft = 0x1,
    kFrontRight = 0x2,
    kFrontCenter = 0x4,
    kLowFrequency = 0x8,
    kBackLeft = 0x10,
    kBackRight = 0x20,
    kFrontLeftOfCenter = 0x40,
    kFrontRightOfCenter = 0x80,
    kBackCenter = 0x100,
    kSideLeft = 0x200,
    kSideRight = 0x400,
};

// The mask used when a device names no speaker positions: 4 for one channel, 3 for two, else
// 0x80000000.
quint32 defaultChannelMask(int channels);

struct StreamFormat
{
    int channels = 2;
    quint32 channelMask = kFrontLeft | kFrontRight;
    int sampleRate = 48000;
    int bitsPerSample = 32;
    int blockAlign = 8; // bytes per sample frame
    bool isFloat = true;
};

struct DeviceInfo
{
    QString id;   // stable identifier
    QString name; // human-readable name
};

// Device notifications. They arrive on a thread of the layer, never while a layer lock is held.
class DeviceListener
{
public:
    virtual ~DeviceListener();
    virtual void deviceAdded(const QString &id);
    virtual void deviceRemoved(const QString &id);
    virtual void defaultDeviceChanged(const QString &id);
};

// Session notifications, same threading as DeviceListener. A change the program made itself
// carries the context it was made with; outside changes carry a null context.
class SessionListener
{
public:
    virtual ~SessionListener();
    virtual void volumeChanged(float volume, bool mute, const QUuid &context);
    virtual void sessionDisconnected(DisconnectReason reason);
};

// A volume and mute on one device. Changes made through it reach the listeners with the
// caller's context, outside changes with a null one.
class VolumeControl
{
public:
    virtual ~VolumeControl();
    virtual QString deviceId() const = 0;
    virtual Result volume(float *value) = 0; // 0.0 to 1.0
    virtual Result mute(bool *value) = 0;
    virtual Result setVolume(float value, const QUuid &context) = 0;
    virtual Result setMute(bool value, const QUuid &context) = 0;
    // After removeListener returns, the listener is not called any more.
    virtual void addListener(SessionListener *listener) = 0;
    virtual void removeListener(SessionListener *listener) = 0;
};

// The volume and mute of the program's playback on one device: applied to every stream the
// program plays there, kept while no stream is open.
class Session : public VolumeControl
{
public:
    ~Session() override;
};
using SessionPtr = std::shared_ptr<Session>;

// A device's own level: its master volume and mute, for every program that plays there, and a
// meter of the loudest sample it played.
class Endpoint : public VolumeControl
{
public:
    ~Endpoint() override;
    // The largest absolute sample the device played since the previous call, 0.0 to 1.0.
    virtual Result peak(float *value) = 0;
};
using EndpointPtr = std::unique_ptr<Endpoint>;

// One playback stream. Created paused; start() drops what is queued and restarts the clock at 0.
class Stream
{
public:
    virtual ~Stream();
    virtual StreamFormat format() const = 0;
    // Appends whole frames; kFalse (nothing written) after a disconnection.
    virtual Result write(const void *data, int bytes) = 0;
    // Bytes written but not yet handed to the device.
    virtual int queuedBytes() = 0;
    virtual Result start() = 0;
    virtual Result pause() = 0;
    virtual Result flush() = 0;
    // Presentation clock: 100-ns ticks of sound played since the last start; stops while paused.
    virtual Result time(qint64 *ticks) = 0;
};
using StreamPtr = std::unique_ptr<Stream>;

class Backend
{
public:
    virtual ~Backend();
    // Active output devices in the server's order; empty without a server. Never waits for a
    // server to be reached: while one is there but has not answered yet, the list is empty and
    // the result kPending, and the listeners hear about its devices once it answers.
    virtual Result devices(QVector<DeviceInfo> *list) = 0;
    // kNotFound without a server or without devices.
    virtual Result defaultDevice(QString *id) = 0;
    // kOk when the device exists (its name in *name when given), else kNotFound.
    virtual Result findDevice(const QString &id, QString *name) = 0;
    virtual Result openStream(const QString &deviceId, StreamPtr *stream) = 0;
    // The session of the device (one object per device id and backend); null without a server.
    virtual SessionPtr session(const QString &deviceId) = 0;
    // The device's volume and meter; kNotFound when the device does not exist.
    virtual Result openEndpoint(const QString &deviceId, EndpointPtr *endpoint) = 0;
    virtual void addListener(DeviceListener *listener) = 0;
    virtual void removeListener(DeviceListener *listener) = 0;
    // Whether every call answers at once, never waiting for a server: then a caller on the
    // window's thread needs no thread of its own to open a device.
    virtual bool answersAtOnce() const;
};
using BackendPtr = std::shared_ptr<Backend>;

// The process-wide backend: the one installed by setBackend, else the PulseAudio backend.
BackendPtr backend();
// Installs a backend (tests install the fake); null restores the PulseAudio one.
void setBackend(BackendPtr backend);

// The backend's active output devices as id -> name (the hash is cleared first).
Result deviceNames(Backend &backend, QHash<QString, QString> *names);

// Frames and ticks of a format.
inline qint64 ticksOfBytes(qint64 bytes, const StreamFormat &f)
{
    return f.blockAlign > 0 && f.sampleRate > 0
               ? bytes / f.blockAlign * kTicksPerSecond / f.sampleRate
               : 0;
}

} // namespace plat::audio
