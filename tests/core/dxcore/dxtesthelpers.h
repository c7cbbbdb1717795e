/*
 * Shared helpers for the graphics engine tests. TstTexture bundles a render texture with its
 * shader-resource and render-target views, and it reads, fills or loads pixels row by row as
 * 32-bit premultiplied ARGB. tstMakeTexture creates one through createRenderTexture, and
 * tstGradient makes a varied source picture.
 */
#pragma once

#include "core/dxcore/dxtextureutils.h"
#include "platform/gfx/device.h"

#include <QColor>
#include <QImage>
#include <QPainter>

// A render texture with both views, for the engine tests.
struct TstTexture
{
    gfx::Ref<gfx::Texture> texture;
    gfx::Ref<gfx::ShaderResourceView> srv;
    gfx::Ref<gfx::RenderTargetView> rtv;

    // x and y must lie inside the texture.
    quint32 at(int x, int y) const { return texture->row(y)[x]; }
    QImage image() const
    {
        QImage img(texture->width(), texture->height(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < img.height(); ++y)
            memcpy(img.scanLine(y), texture->row(y), size_t(img.width()) * 4);
        return img;
    }
    void fill(quint32 v)
    {
        for (int y = 0; y < texture->height(); ++y)
            for (int x = 0; x < texture->width(); ++x)
                texture->row(y)[x] = v;
    }
    void load(const QImage &src)
    {
        // Converted first so the copied bytes are premultiplied like the texture's. Rows are
        // copied by the image's size, so src must not be larger than the texture.
        const QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < img.height(); ++y)
            memcpy(texture->row(y), img.constScanLine(y), size_t(img.width()) * 4);
    }
};

inline TstTexture tstMakeTexture(gfx::Device *device, int w, int h)
{
    TstTexture t;
    createRenderTexture(device, w, h, &t.texture, &t.srv, &t.rtv);
    return t;
}

// Every pixel different: red = x, green = y (mod 256), blue from both, opaque.
inline QImage tstGradient(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x & 255, y & 255, (x * 7 + y * 13) & 255, 255));
    return img;
}
