/*
 * Forwards a device's stream and session requests to its backend under the stored id.
 */
#include "platform/audio/device.h"

namespace plat::audio {

Device::Device(BackendPtr backend, const QString &id) : m_backend(std::move(backend)), m_id(id) {}

// A null out-pointer gives kPointer and a null backend kUnexpected, both before the backend is
// asked.
Result Device::openStream(StreamPtr *stream) const
{
    if (!stream)
        return kPointer;
    if (!m_backend)
        return kUnexpected;
    return m_backend->openStream(m_id, stream);
}

SessionPtr Device::session() const
{
    return m_backend ? m_backend->session(m_id) : nullptr;
}

} // namespace plat::audio
