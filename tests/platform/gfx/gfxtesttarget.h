#pragma once

#include "platform/gfx/device.h"

#include <QByteArray>

// A texture usable as render target and as input, with both views, for the gfx tests.
struct Target
{
    gfx::Ref<gfx::Texture> texture;
    gfx::Ref<gfx::RenderTargetView> rtv;
    gfx::Ref<gfx::ShaderResourceView> srv;
};

inline Target makeTarget(gfx::Device *device, int w, int h)
{
    Target t;
    gfx::TextureDesc desc;
    desc.width = w;
    desc.height = h;
    device->createTexture(desc, &t.texture);
    device->createRenderTargetView(t.texture.get(), &t.rtv);
    device->createShaderResourceView(t.texture.get(), &t.srv);
    return t;
}

inline QByteArray bytesOf(const gfx::Texture *t)
{
    return QByteArray(reinterpret_cast<const char *>(t->pixels()), int(t->sizeInBytes()));
}
