/*
 * Moves pixels between QImage and device textures. It reads texture descriptions from views and
 * creates render, staging and view objects. It writes images into CPU-writable textures by mapping
 * them and reads CPU-readable textures back into ARGB32_Premultiplied images. Pixels are 4 bytes
 * in the premultiplied ARGB32 layout QImage holds. Mapped copies step the texture by its row pitch
 * and the image by its scanlines.
 */
#include "core/dxcore/dxtextureutils.h"

#include <algorithm>
#include <cstring>

namespace {

// The pixels as the textures hold them; other formats are converted.
QImage premultipliedImage(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

plat::Result textureDescOfView(gfx::View *view, gfx::TextureDesc *out)
{
    if (!view || !out || !view->texture())
        return plat::kInvalidArg;
    *out = view->texture()->desc();
    return plat::kOk;
}

plat::Result textureDescsOfViews(gfx::View *target, gfx::TextureDesc *targetDesc, gfx::View *source,
                                 gfx::TextureDesc *sourceDesc)
{
    const plat::Result hr = textureDescOfView(target, targetDesc);
    if (plat::failed(hr))
        return hr;
    // Stops at the target's failure and leaves sourceDesc unread.
    return textureDescOfView(source, sourceDesc);
}

plat::Result textureDesc(gfx::Texture *texture, gfx::TextureDesc *out)
{
    if (!texture || !out)
        return plat::kInvalidArg;
    *out = texture->desc();
    return plat::kOk;
}

plat::Result createRenderTexture(gfx::Device *device, int width, int height,
                                 gfx::Ref<gfx::Texture> *texture,
                                 gfx::Ref<gfx::ShaderResourceView> *view,
                                 gfx::Ref<gfx::RenderTargetView> *target)
{
    // At least one of the three outputs must be requested.
    if (!device || (!texture && !view && !target))
        return plat::kInvalidArg;
    gfx::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.kind = gfx::TextureKind::Default;
    desc.shared = true;
    gfx::Ref<gfx::Texture> t;
    plat::Result hr = device->createTexture(desc, &t);
    if (plat::failed(hr))
        return hr;
    gfx::Ref<gfx::ShaderResourceView> srv;
    gfx::Ref<gfx::RenderTargetView> rtv;
    if (view) {
        hr = device->createShaderResourceView(t.get(), &srv);
        if (plat::failed(hr))
            return hr;
    }
    if (target) {
        hr = device->createRenderTargetView(t.get(), &rtv);
        if (plat::failed(hr))
            return hr;
    }
    // Outputs are filled only after every creation succeeded, so a failure leaves the caller's
    // references as they were.
    if (texture)
        *texture = t;
    if (view)
        *view = srv;
    if (target)
        *target = rtv;
    return plat::kOk;
}

plat::Result createStagingTexture(gfx::Device *device, int width, int height,
                                  gfx::Ref<gfx::Texture> *out)
{
    if (!device || !out)
        return plat::kInvalidArg;
    gfx::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.kind = gfx::TextureKind::Storage;
    return device->createTexture(desc, out);
}

plat::Result createShaderResourceViewOfView(gfx::Device *device, gfx::View *view,
                                            gfx::Ref<gfx::ShaderResourceView> *out)
{
    if (!device || !view || !out)
        return plat::kInvalidArg;
    // Fails when the texture was not created for shader binding.
    if (!view->desc().bindShaderResource())
        return plat::kFail;
    return device->createShaderResourceView(view->texture(), out);
}

plat::Result uploadImageToMappedTexture(gfx::Device *context, const QImage &source,
                                        gfx::Texture *texture, QRect *placed, bool topDown)
{
    if (!context || !texture || source.isNull())
        return plat::kInvalidArg;
    const gfx::TextureDesc &desc = texture->desc();
    // The texture must be at least as large as the image and writable by the CPU.
    if (desc.width < source.width() || desc.height < source.height() || !desc.cpuWrite())
        return plat::kInvalidArg;
    const QImage image = premultipliedImage(source);
    // The image is centred, and an odd leftover puts the extra row in `bottom` and the extra
    // column on the right. For example, 5 rows in 10 give top = 2 and bottom = 3.
    const int top = (desc.height - image.height()) >> 1;
    const int left = (desc.width - image.width()) >> 1;
    const int bottom = desc.height - top - image.height();
    if (placed)
        *placed = QRect(left, top, image.width(), image.height());

    gfx::MappedTexture map;
    const plat::Result hr = texture->map(gfx::MapMode::WriteDiscard, &map);
    if (plat::failed(hr))
        return hr;
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    int row = 0;
    // Whole rows are written, pitch padding included, so every byte of the mapped rows is set.
    const auto zeroRows = [&](int n) {
        for (int i = 0; i < n; ++i, ++row)
            std::memset(map.data + std::size_t(row) * map.rowPitch, 0, std::size_t(map.rowPitch));
    };
    const auto imageRow = [&](int y) {
        std::uint8_t *dst = map.data + std::size_t(row++) * map.rowPitch;
        std::memset(dst, 0, std::size_t(left) * 4);
        std::memcpy(dst + std::size_t(left) * 4, image.constScanLine(y), rowBytes);
        const std::size_t used = std::size_t(left) * 4 + rowBytes;
        std::memset(dst + used, 0, std::size_t(map.rowPitch) - used);
    };
    // The top-down layout is the vertical mirror of the bottom-up one. With 5 rows in 10,
    // bottom-up puts image rows 4..0 in texture rows 2..6, and top-down puts rows 0..4 in texture
    // rows 3..7.
    if (topDown) {
        zeroRows(bottom);
        for (int y = 0; y < image.height(); ++y)
            imageRow(y);
        zeroRows(top);
    } else {
        zeroRows(top);
        for (int y = image.height() - 1; y >= 0; --y)
            imageRow(y);
        zeroRows(bottom);
    }
    texture->unmap();
    return hr;
}

plat::Result uploadImageToTexture(gfx::Device *context, const QImage &image, gfx::View *view,
                                  QRect *placed, bool topDown)
{
    if (!context || !view || image.isNull())
        return plat::kInvalidArg;
    gfx::TextureDesc desc;
    plat::Result hr = textureDescOfView(view, &desc);
    if (plat::failed(hr))
        return hr;
    const int w = desc.width, h = desc.height;
    // An image that matches one side exactly and does not exceed the other is uploaded as is;
    // anything else is scaled smoothly to fit with its aspect kept. Into 1920x1080, a 1920x800
    // image fits with 140 blank rows above and below, and a 1280x720 image is scaled to 1920x1080.
    const bool fits =
        (image.width() == w && image.height() <= h) || (image.height() == h && image.width() <= w);
    const QImage used =
        fits ? image : image.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QRect where;
    hr = uploadImageToMappedTexture(context, used, view->texture(), &where, topDown);
    if (plat::succeeded(hr) && placed)
        *placed = where;
    return hr;
}

plat::Result uploadImageRectToTexture(gfx::Device *context, const QImage &source, const QRect &rect,
                                      gfx::Texture *texture)
{
    if (!context || !texture || source.isNull() || rect.isEmpty() || !source.rect().contains(rect))
        return plat::kInvalidArg;
    // The texture must be exactly the rectangle's size and CPU-writable.
    if (texture->width() != rect.width() || texture->height() != rect.height() ||
        !texture->desc().cpuWrite())
        return plat::kInvalidArg;
    const QImage image = premultipliedImage(source);
    gfx::MappedTexture map;
    const plat::Result hr = texture->map(gfx::MapMode::WriteDiscard, &map);
    if (plat::failed(hr))
        return hr;
    for (int i = 0; i < rect.height(); ++i) {
        // Rows are written bottom-up: texture row 0 gets the rectangle's last image row, so y 10
        // with height 4 copies image rows 13, 12, 11, 10.
        const int y = rect.y() + rect.height() - 1 - i;
        std::memcpy(map.data + std::size_t(i) * map.rowPitch,
                    image.constScanLine(y) + std::size_t(rect.x()) * 4,
                    std::size_t(rect.width()) * 4);
    }
    texture->unmap();
    return hr;
}

plat::Result readStagingToImage(gfx::Device *context, gfx::Texture *staging, QImage *image,
                                bool topDown)
{
    if (!context || !staging || !image || image->isNull())
        return plat::kInvalidArg;
    const gfx::TextureDesc &desc = staging->desc();
    // Only the top-left image-sized part of a larger staging texture is read.
    if (desc.width < image->width() || desc.height < image->height() || !desc.cpuRead())
        return plat::kInvalidArg;
    if (image->format() != QImage::Format_ARGB32_Premultiplied)
        return plat::kInvalidArg; // the bytes would be misread
    gfx::MappedTexture map;
    const plat::Result hr = staging->map(gfx::MapMode::Read, &map);
    if (plat::failed(hr))
        return hr;
    const int h = image->height();
    const std::size_t rowBytes = std::size_t(image->width()) * 4;
    // With topDown false, texture row 0 goes to the image's last scanline.
    for (int i = 0; i < h; ++i)
        std::memcpy(image->scanLine(topDown ? i : h - 1 - i),
                    map.data + std::size_t(i) * map.rowPitch, rowBytes);
    staging->unmap();
    return hr;
}
