/*
 * Reports a session disconnection to the audio output once, since exchange clears the pointer for
 * later calls.
 */
#include "core/sessionlistener.h"

#include "core/audiorender.h"

sessionlistener::sessionlistener(audiorender *render) : m_render(render) {}

void sessionlistener::sessionDisconnected(plat::audio::DisconnectReason reason)
{
    if (audiorender *render = m_render.exchange(nullptr))
        render->onSessionDisconnected(reason);
}
