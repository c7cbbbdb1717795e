#pragma once

#include "platform/audio/backend.h"

#include <memory>

namespace plat::audio {

// The backend on a PulseAudio server, reached through libpulse's threaded main loop. Connecting
// runs on a thread of its own, so no call waits for a server to be reached: without a connection
// the backend lists no devices and opens nothing, and tries to connect again once a second; a
// server that answers later has its devices announced to the listeners. A connected server that
// stops answering is let go as one that went away. Notifications are delivered on a thread of
// their own, outside the main loop's lock.
class PulseBackend : public Backend
{
public:
    PulseBackend();
    ~PulseBackend() override;

    Result devices(QVector<DeviceInfo> *list) override;
    Result defaultDevice(QString *id) override;
    Result findDevice(const QString &id, QString *name) override;
    Result openStream(const QString &deviceId, StreamPtr *stream) override;
    SessionPtr session(const QString &deviceId) override;
    Result openEndpoint(const QString &deviceId, EndpointPtr *endpoint) override;
    void addListener(DeviceListener *listener) override;
    void removeListener(DeviceListener *listener) override;

    // Whether a server answers: waits for an attempt to connect when not yet connected.
    bool isConnected();

    struct Private;

private:
    std::shared_ptr<Private> d;
};

} // namespace plat::audio
