#pragma once

#include "platform/audio/fakebackend.h"

#include <QString>
#include <memory>

namespace TestSound {

// A sound layer with one default device, "speakers", for test programs that show a main window:
// its player opens a sound device, and neither a machine's sound server nor the lack of one
// (which the player answers with a box) may show in the tests. Reset with
// plat::audio::setBackend(nullptr) before the program ends.
inline std::shared_ptr<plat::audio::FakeBackend> installFakeSpeakers()
{
    auto sound = std::make_shared<plat::audio::FakeBackend>();
    sound->addDevice(QStringLiteral("speakers"), QStringLiteral("Speakers"));
    sound->setDefaultDevice(QStringLiteral("speakers"));
    plat::audio::setBackend(sound);
    return sound;
}

} // namespace TestSound
