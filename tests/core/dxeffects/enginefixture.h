/*
 * Gives the effect tests an engine built over a graphics device with a thread count and a small
 * frame size, plus render textures that can be filled from a QImage and read back into one.
 * Picture holds a texture with its shader-resource and render-target views, and
 * EngineFixture::texture makes a blank one or copies a picture into it row by row.
 */
#pragma once

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxtextureutils.h"
#include "platform/gfx/device.h"

#include <QImage>
#include <cstring>
#include <memory>

// An engine of a small frame size and render textures loaded with pictures, for the tests of the
// effect classes.
namespace fxtest {

struct Picture
{
    gfx::Ref<gfx::Texture> texture;
    gfx::Ref<gfx::ShaderResourceView> srv;
    gfx::Ref<gfx::RenderTargetView> rtv;

    QImage image() const
    {
        // Each row is copied as width × 4 bytes, so the texture rows must hold 32-bit pixels in
        // the same byte order as premultiplied ARGB32.
        QImage img(texture->width(), texture->height(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < img.height(); ++y)
            std::memcpy(img.scanLine(y), texture->row(y), std::size_t(img.width()) * 4);
        return img;
    }
};

class EngineFixture
{
public:
    explicit EngineFixture(QSize frame = QSize(64, 36), int threads = 2)
        : device(gfx::Device::create(threads)), engine(dxengine::create(device.get(), frame))
    {}

    Picture texture(int w, int h) const
    {
        Picture p;
        // createRenderTexture fills all three references of the Picture.
        createRenderTexture(device.get(), w, h, &p.texture, &p.srv, &p.rtv);
        return p;
    }
    Picture texture(const QImage &source) const
    {
        // Converted first so the raw row copy below matches the texture's premultiplied 32-bit
        // layout, whatever format the caller passed.
        const QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        Picture p = texture(img.width(), img.height());
        for (int y = 0; y < img.height(); ++y)
            std::memcpy(p.texture->row(y), img.constScanLine(y), std::size_t(img.width()) * 4);
        return p;
    }

    gfx::Ref<gfx::Device> device;
    std::unique_ptr<dxengine> engine;
};

} // namespace fxtest
