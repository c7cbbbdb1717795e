/*
 * Forwards each session notification straight to the volume manager on the layer thread that
 * delivered it. Filtering and locking happen in the manager.
 */
#include "core/audio/volumelistener.h"

#include "core/audio/volumemanager.h"

volumelistener::volumelistener(volumemanager *manager) : m_manager(manager) {}

void volumelistener::volumeChanged(float volume, bool mute, const QUuid &context)
{
    m_manager->volumeMuteChanged(volume, mute, context);
}

void volumelistener::sessionDisconnected(plat::audio::DisconnectReason)
{
    m_manager->sessionDisconnect();
}
