#pragma once

#include "platform/audio/backend.h"

class volumemanager;

// Session notifications of the audio layer, handed to the volume manager on the notifying
// thread.
class volumelistener : public plat::audio::SessionListener
{
public:
    explicit volumelistener(volumemanager *manager);

    void volumeChanged(float volume, bool mute, const QUuid &context) override;
    void sessionDisconnected(plat::audio::DisconnectReason reason) override;

private:
    volumemanager *m_manager;
};
