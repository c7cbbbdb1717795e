#pragma once

#include "platform/audio/backend.h"

class audiomanager;

// Device notifications of the audio layer, turned into the audio manager's signals. They arrive
// on a thread of the layer, so the signals are emitted there.
class mmeventslistener : public plat::audio::DeviceListener
{
public:
    explicit mmeventslistener(audiomanager *manager);

    void deviceAdded(const QString &id) override;
    void defaultDeviceChanged(const QString &id) override;

private:
    audiomanager *m_manager;
};
