#pragma once

#include "platform/audio/backend.h"

#include <QString>
#include <memory>

namespace plat::audio {

// One output device of a backend, as handed to the program's audio output and volume control.
class Device
{
public:
    Device(BackendPtr backend, const QString &id);

    QString id() const { return m_id; }
    BackendPtr backend() const { return m_backend; }
    Result openStream(StreamPtr *stream) const;
    // Null when the backend has no server.
    SessionPtr session() const;

private:
    BackendPtr m_backend;
    QString m_id;
};
using DevicePtr = std::shared_ptr<Device>;

} // namespace plat::audio
