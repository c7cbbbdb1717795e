#include "core/audio/mmeventslistener.h"

#include "core/audio/audiomanager.h"

mmeventslistener::mmeventslistener(audiomanager *manager) : m_manager(manager) {}

void mmeventslistener::deviceAdded(const QString &id)
{
    emit m_manager->deviceAvailable(id);
}

void mmeventslistener::defaultDeviceChanged(const QString &)
{
    // The layer only knows output devices in one role, the one the player uses.
    emit m_manager->defaultDeviceChanged();
}
