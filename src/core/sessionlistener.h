#pragma once

#include "platform/audio/backend.h"

#include <atomic>

class audiorender;

// Watches the output's session: the first disconnection is handed to the audio output, later
// ones of the same session are ignored.
class sessionlistener : public plat::audio::SessionListener
{
public:
    explicit sessionlistener(audiorender *render);

    void sessionDisconnected(plat::audio::DisconnectReason reason) override;
    // Drops the back pointer: nothing more is reported.
    void detach() { m_render = nullptr; }

private:
    std::atomic<audiorender *> m_render;
};
