/*
 * Wraps one output device of the platform audio layer. open walks a fixed chain of steps: backend,
 * device lookup, endpoint, volume and mute read, listener, stream, start. Any failing step closes
 * everything again. The cached volume, mute and peak share one mutex, because endpoint
 * notifications write them from the layer's thread while callers read them elsewhere. A timer
 * started by open polls the endpoint's peak and emits it. Changes made through setVolume and
 * setMute carry the private context uuid, so their echo is ignored.
 */
#include "core/audio/audiodevice.h"

#include "platform/audio/backend.h"
#include "shared/logger.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QUuid>

namespace audiodevice_detail {

// Peak poll interval: 125 ms, eight reads a second.
constexpr int kPeakIntervalMs = 125;

void logStep(const QString &text, Logger::LogLevel level)
{
    Logger::instance().write(text, level);
}

} // namespace audiodevice_detail

using namespace audiodevice_detail;

class AudioDevice::Private : public plat::audio::SessionListener
{
public:
    // Each device object gets a fresh uuid. A notification about a change this object made itself
    // carries that uuid and is dropped.
    explicit Private(AudioDevice *q) : q(q), context(QUuid::createUuid()) {}

    // Volume changes of the device, on the layer's thread. Our own carry our context.
    void volumeChanged(float newVolume, bool newMute, const QUuid &eventContext) override
    {
        if (eventContext == context)
            return;
        logStep(QStringLiteral("[VOLUME CHANGED]"), Logger::Info);
        {
            // The signals are emitted after the lock is released. A receiver connected directly
            // that calls volume() or isMuted() would otherwise lock this non-recursive mutex a
            // second time.
            QMutexLocker lock(&mutex);
            volume = newVolume;
            mute = newMute;
        }
        emit q->volumeChanged(newVolume);
        emit q->muteChanged(newMute);
    }

    AudioDevice *q;
    const QUuid context;
    QTimer peakTimer;
    QString deviceId;
    plat::audio::BackendPtr backend;
    plat::audio::EndpointPtr endpoint;
    plat::audio::StreamPtr client;
    mutable QMutex mutex; // volume and mute, also written by notifications
    float volume = 1.f;
    bool mute = false;
    float peak = 0.f;
};

AudioDevice::AudioDevice(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    d->peakTimer.setInterval(kPeakIntervalMs);
    connect(&d->peakTimer, &QTimer::timeout, this, &AudioDevice::onUpdatePeak);
}

AudioDevice::~AudioDevice()
{
    close();
}

plat::Result AudioDevice::open(const QString &deviceId)
{
    // Reopening always starts from a closed device. A failure part-way through therefore leaves
    // nothing of the previous device open either.
    close();
    logStep(QStringLiteral("Open audio device [BEGIN]"), Logger::Info);
    // Each failing step logs its name and the result text, closes whatever was built so far and
    // returns that same result.
    const auto failedStep = [this](const QString &step, plat::Result r) {
        logStep(step + QStringLiteral(" [FAILED] Error: '%1'").arg(plat::resultText(r)),
                Logger::Critical);
        close();
        return r;
    };
    d->backend = plat::audio::backend();
    // Only an existence check: an unknown id fails here, before any endpoint is opened.
    plat::Result r = d->backend->findDevice(deviceId, nullptr);
    if (plat::failed(r))
        return failedStep(QStringLiteral("Get audio device"), r);
    r = d->backend->openEndpoint(deviceId, &d->endpoint);
    if (plat::failed(r))
        return failedStep(QStringLiteral("Activate endpoint volume"), r);
    float v = 1.f;
    bool m = false;
    r = d->endpoint->volume(&v);
    // Mute is read only when the volume read succeeded. Either failure is reported as the "Get
    // volume" step.
    if (plat::succeeded(r))
        r = d->endpoint->mute(&m);
    if (plat::failed(r))
        return failedStep(QStringLiteral("Get volume"), r);
    {
        QMutexLocker lock(&d->mutex);
        d->volume = v;
        d->mute = m;
    }
    // The listener is added before the stream opens. If a later step fails, close removes it
    // again, because the endpoint exists by then.
    d->endpoint->addListener(d.get());
    // An open stream keeps the device awake, so the meter follows it.
    r = d->backend->openStream(deviceId, &d->client);
    if (plat::failed(r))
        return failedStep(QStringLiteral("Activate audio client"), r);
    r = d->client->start();
    if (plat::failed(r))
        return failedStep(QStringLiteral("Start audio client"), r);
    // The id is recorded only after every step has succeeded, so deviceId() stays empty after a
    // failed open.
    d->deviceId = deviceId;
    d->peakTimer.start();
    logStep(QStringLiteral("Open audio device [OK]"), Logger::Info);
    return plat::kOk;
}

void AudioDevice::close()
{
    d->peakTimer.stop();
    // Removing the listener waits for a notification that is running.
    if (d->endpoint)
        d->endpoint->removeListener(d.get());
    // Stream, endpoint and backend are dropped in the reverse of the order open created them.
    d->client.reset();
    d->endpoint.reset();
    d->backend.reset();
    d->deviceId.clear();
    // The reset takes the same lock that the readers and the notification handler take.
    QMutexLocker lock(&d->mutex);
    d->volume = 1.f;
    d->mute = false;
    d->peak = 0.f;
}

bool AudioDevice::isOpen() const
{
    // Open means both the endpoint and the stream exist. A failure between those two steps has
    // already closed both.
    return d->endpoint != nullptr && d->client != nullptr;
}

QString AudioDevice::deviceId() const
{
    return d->deviceId;
}

float AudioDevice::volume() const
{
    QMutexLocker lock(&d->mutex);
    return d->volume;
}

plat::Result AudioDevice::setVolume(float value)
{
    if (!isOpen())
        return plat::kInvalidRequest;
    // The value is clamped before it is sent: 1.4 becomes 1.0 and -0.2 becomes 0.0. The cache
    // changes only when the endpoint accepts the value.
    const float v = qBound(0.f, value, 1.f);
    const plat::Result r = d->endpoint->setVolume(v, d->context);
    if (plat::succeeded(r)) {
        QMutexLocker lock(&d->mutex);
        d->volume = v;
    }
    return r;
}

bool AudioDevice::isMuted() const
{
    QMutexLocker lock(&d->mutex);
    return d->mute;
}

plat::Result AudioDevice::setMute(bool mute)
{
    if (!isOpen())
        return plat::kInvalidRequest;
    // Works like setVolume: the context marks the change as this object's own, and the cache
    // follows only on success.
    const plat::Result r = d->endpoint->setMute(mute, d->context);
    if (plat::succeeded(r)) {
        QMutexLocker lock(&d->mutex);
        d->mute = mute;
    }
    return r;
}

float AudioDevice::peak() const
{
    QMutexLocker lock(&d->mutex);
    return d->peak;
}

void AudioDevice::onUpdatePeak()
{
    if (!d->endpoint)
        return;
    float value = 0.f;
    // A failed read keeps the last peak and emits nothing.
    if (plat::failed(d->endpoint->peak(&value)))
        return;
    {
        QMutexLocker lock(&d->mutex);
        d->peak = value;
    }
    emit peakChanged(value);
}
