/*
 * Holds the audio layer's backend as the device list. While it is held, a listener is registered
 * on it that turns device notifications into this object's signals. init replaces any earlier
 * state, release undoes it, and every device query first checks that init has succeeded.
 */
#include "core/audio/audiomanager.h"

#include "core/audio/mmeventslistener.h"

#include <QDebug>

audiomanager::audiomanager(QObject *parent) : QObject(parent) {}

audiomanager::~audiomanager()
{
    release();
}

void audiomanager::release()
{
    // The listener is unregistered before either object is freed, so the backend is left holding
    // no pointer to a deleted listener.
    if (m_enumerator && m_listener)
        m_enumerator->removeListener(m_listener.get());
    m_listener.reset();
    m_enumerator.reset();
}

plat::Result audiomanager::init()
{
    release();
    m_enumerator = plat::audio::backend();
    if (!m_enumerator)
        return plat::kFail;
    // The listener receives this manager so its callbacks can emit the manager's signals.
    m_listener = std::make_unique<mmeventslistener>(this);
    m_enumerator->addListener(m_listener.get());
    return plat::kOk;
}

bool audiomanager::checkInitialized() const
{
    if (m_enumerator)
        return true;
    qCritical() << "Audio manager not initialized!!!";
    return false;
}

plat::Result audiomanager::createDefaultDevice(plat::audio::DevicePtr *device)
{
    // A null out-pointer is rejected. Otherwise the caller's pointer is cleared first, so it is
    // null on every later failure.
    if (!device)
        return plat::kPointer;
    device->reset();
    // Without the device list there is nothing to ask: an error, never a null dereference.
    if (!checkInitialized())
        return plat::kUnexpected;
    QString id;
    const plat::Result r = m_enumerator->defaultDevice(&id);
    if (plat::failed(r))
        return r;
    *device = std::make_shared<plat::audio::Device>(m_enumerator, id);
    return plat::kOk;
}

plat::Result audiomanager::createDevice(const QString &deviceId, plat::audio::DevicePtr *device)
{
    if (!device)
        return plat::kPointer;
    device->reset();
    if (!checkInitialized())
        return plat::kUnexpected;
    // An unknown id returns the layer's failure code and leaves *device null.
    const plat::Result r = m_enumerator->findDevice(deviceId, nullptr);
    if (plat::failed(r))
        return r;
    *device = std::make_shared<plat::audio::Device>(m_enumerator, deviceId);
    return plat::kOk;
}

plat::Result audiomanager::enumerateAudioRenderDevices(QHash<QString, QString> *devices)
{
    if (!devices)
        return plat::kPointer;
    devices->clear();
    if (!checkInitialized())
        return plat::kUnexpected;
    // The map was already cleared above, so a failure here still leaves it empty.
    return plat::audio::deviceNames(*m_enumerator, devices);
}
