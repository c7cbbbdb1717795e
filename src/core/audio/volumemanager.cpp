/*
 * Mirrors the volume and mute of one audio session. attach reads both values, registers a listener
 * and emits both signals. The local setters update the cache under a read-write lock and then call
 * the session outside it, tagging the call with this manager's uuid. Outside changes arrive
 * through volumeMuteChanged, which ignores that uuid and otherwise stores the new values and
 * emits. A disconnect drops the session used for setting, so later setters do nothing.
 */
#include "core/audio/volumemanager.h"

#include "core/audio/volumelistener.h"

namespace {

// Equal within a relative tolerance of 1e-5.
bool sameVolume(float a, float b)
{
    // Example: 0.5 against 0.500004 gives a difference of 4e-6, times 1e5 is 0.4, which is not
    // above 0.5, so they count as equal. Any nonzero value against 0 differs, because the minimum
    // is then 0.
    return !(qAbs(a - b) * 100000.f > qMin(qAbs(a), qAbs(b)));
}

} // namespace

volumemanager::volumemanager()
    : QObject(nullptr), m_eventContext(QUuid::createUuid()),
      m_listener(std::make_unique<volumelistener>(this))
{}

volumemanager::~volumemanager()
{
    // The listener is removed before the session pointers are released.
    detachListener();
    QWriteLocker locker(&m_lock);
    m_simpleVolume.reset();
    m_sessionControl.reset();
}

void volumemanager::detachListener()
{
    plat::audio::SessionPtr control;
    {
        QReadLocker locker(&m_lock);
        // The shared pointer is copied under the read lock, which keeps the session alive while it
        // is used unlocked.
        control = m_sessionControl;
    }
    // Outside the lock: a notification running now may be waiting for it.
    if (control)
        control->removeListener(m_listener.get());
}

plat::Result volumemanager::attach(const plat::audio::DevicePtr &device)
{
    if (!device)
        return plat::kPointer;
    plat::audio::SessionPtr session = device->session();
    if (!session)
        return plat::kFail;
    // The previous session's listener is removed before both pointers are replaced.
    detachListener();
    {
        QWriteLocker locker(&m_lock);
        m_simpleVolume = session;
        // A failed read keeps the previously cached value.
        float v = 0;
        if (plat::succeeded(session->volume(&v)))
            m_volume = v;
        bool m = false;
        if (plat::succeeded(session->mute(&m)))
            m_mute = m;
        m_sessionControl = session;
    }
    // Registered after the lock is released, for the same reason as the removal.
    session->addListener(m_listener.get());
    emit muteChanged();
    emit volumeChanged();
    return plat::kOk;
}

float volumemanager::volume() const
{
    QReadLocker locker(&m_lock);
    return m_volume;
}

bool volumemanager::isMuted() const
{
    QReadLocker locker(&m_lock);
    return m_mute;
}

bool volumemanager::hasSimpleVolume() const
{
    QReadLocker locker(&m_lock);
    return m_simpleVolume != nullptr;
}

void volumemanager::setVolume(float value)
{
    plat::audio::SessionPtr session;
    {
        QWriteLocker locker(&m_lock);
        // With no session for setting, or with an equal value, nothing changes and nothing is
        // sent.
        if (!m_simpleVolume || sameVolume(m_volume, value))
            return;
        // No volumeChanged is emitted here; only attach and outside changes emit it.
        m_volume = value;
        session = m_simpleVolume;
    }
    // The session is told outside the lock, so a notification it sends at once cannot block.
    session->setVolume(value, m_eventContext);
}

void volumemanager::setMute(bool mute)
{
    plat::audio::SessionPtr session;
    {
        QWriteLocker locker(&m_lock);
        if (!m_simpleVolume || m_mute == mute)
            return;
        m_mute = mute;
        session = m_simpleVolume;
    }
    session->setMute(mute, m_eventContext);
}

void volumemanager::sessionDisconnect()
{
    {
        QWriteLocker locker(&m_lock);
        // Only the setting pointer is dropped. The control pointer stays, so detachListener can
        // still unregister from it.
        m_simpleVolume.reset();
    }
    emit deviceDisconnected();
}

void volumemanager::volumeMuteChanged(float newVolume, bool newMute, const QUuid &eventContext)
{
    float volume;
    bool mute;
    {
        QReadLocker locker(&m_lock);
        // A change this manager made itself: ignored, with no signal.
        if (eventContext == m_eventContext)
            return;
        volume = m_volume;
        mute = m_mute;
    }
    if (!sameVolume(volume, newVolume)) {
        // setVolume stores the new value and, while a session for setting exists, sends it on
        // under this manager's context.
        setVolume(newVolume);
        emit volumeChanged();
    }
    if (mute != newMute) {
        setMute(newMute);
        emit muteChanged();
    }
}
