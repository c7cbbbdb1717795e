#pragma once

#include "platform/audio/backend.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <functional>
#include <memory>

namespace plat::audio {

// A backend in memory for tests: devices are added and removed by hand, time passes only when
// the test advances it, and what the streams played is kept. Notifications are delivered
// synchronously on the thread that caused them.
class FakeBackend : public Backend, public std::enable_shared_from_this<FakeBackend>
{
public:
    FakeBackend();
    ~FakeBackend() override;

    Result devices(QVector<DeviceInfo> *list) override;
    Result defaultDevice(QString *id) override;
    Result findDevice(const QString &id, QString *name) override;
    Result openStream(const QString &deviceId, StreamPtr *stream) override;
    SessionPtr session(const QString &deviceId) override;
    Result openEndpoint(const QString &deviceId, EndpointPtr *endpoint) override;
    void addListener(DeviceListener *listener) override;
    void removeListener(DeviceListener *listener) override;
    bool answersAtOnce() const override;

    // Test controls.
    void addDevice(const QString &id, const QString &name, const StreamFormat &format = {});
    void removeDevice(const QString &id);
    void setDefaultDevice(const QString &id);
    // Running streams consume what was written (silence when nothing is left) for that time.
    void advance(qint64 ticks);
    // A change made in the system's mixer.
    void changeVolumeOutside(const QString &deviceId, float volume, bool mute);
    // A change of the device's own volume made in the system's mixer.
    void changeEndpointOutside(const QString &deviceId, float volume, bool mute);
    void disconnectSession(const QString &deviceId, DisconnectReason reason);
    // Everything the device's streams played, in the device's format.
    QByteArray played(const QString &deviceId) const;
    int openStreams() const;
    // Called on the opening thread at the start of every openStream.
    void setOpenStreamHook(std::function<void(const QString &deviceId)> hook);
    // Bytes written to the device's streams and not yet played.
    int queued(const QString &deviceId) const;

    struct Private;

private:
    std::shared_ptr<Private> d;
};

} // namespace plat::audio
