/*
 * Holds the out-of-line defaults of the audio interfaces and the process-wide choice of backend.
 * One mutex guards both an installed backend and a lazily created PulseAudio one, and backend()
 * prefers the installed one.
 */
#include "platform/audio/backend.h"

#include "platform/audio/pulsebackend.h"

#include <mutex>

namespace plat::audio {

// One channel gives the front-center bit (4) and two give front-left plus front-right (3); any
// other count, zero and negatives included, gets the fixed fallback mask.
quint32 defaultChannelMask(int channels)
{
    if (channels == 1)
        return kFrontCenter;
    if (channels == 2)
        return kFrontLeft | kFrontRight;
    return 0x80000000u;
}

DeviceListener::~DeviceListener() = default;
void DeviceListener::deviceAdded(const QString &) {}
void DeviceListener::deviceRemoved(const QString &) {}
void DeviceListener::defaultDeviceChanged(const QString &) {}

SessionListener::~SessionListener() = default;
void SessionListener::volumeChanged(float, bool, const QUuid &) {}
void SessionListener::sessionDisconnected(DisconnectReason) {}

VolumeControl::~VolumeControl() = default;
Session::~Session() = default;
Stream::~Stream() = default;
Endpoint::~Endpoint() = default;
Backend::~Backend() = default;
bool Backend::answersAtOnce() const
{
    return false;
}

// Null names returns kPointer without asking the backend. Otherwise the hash holds whatever the
// backend listed, even when the result is not kOk: kPending with an empty list yields an empty
// hash and kPending. Entries with an empty id or name are skipped.
Result deviceNames(Backend &backend, QHash<QString, QString> *names)
{
    if (!names)
        return kPointer;
    names->clear();
    QVector<DeviceInfo> list;
    const Result r = backend.devices(&list);
    for (const DeviceInfo &d : qAsConst(list)) {
        if (!d.id.isEmpty() && !d.name.isEmpty())
            names->insert(d.id, d.name);
    }
    return r;
}

namespace {
std::mutex g_mutex;
BackendPtr g_installed;
BackendPtr g_pulse;
} // namespace

// The PulseAudio backend is made on the first call that finds nothing installed and is then kept,
// so after setBackend(nullptr) the same instance comes back.
BackendPtr backend()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_installed)
        return g_installed;
    if (!g_pulse)
        g_pulse = std::make_shared<PulseBackend>();
    return g_pulse;
}

// Holders of the previous backend keep it alive through shared ownership; only later backend()
// calls see the change.
void setBackend(BackendPtr backend)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_installed = std::move(backend);
}

} // namespace plat::audio
