// The program as it runs on a machine where the graphics device cannot be created: the link
// sends every call of gfx::Device::create here.
#include "platform/gfx/device.h"

extern "C" gfx::Ref<gfx::Device> __wrap__ZN3gfx6Device6createEi(int)
{
    return gfx::Ref<gfx::Device>();
}
