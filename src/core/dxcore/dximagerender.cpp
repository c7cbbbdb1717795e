/*
 * Reads textures back into QImage. Most paths draw the source with a copy program into a render
 * target, copy the drawn corner into a staging texture and map that into the image. toImage and
 * toImageFill use this object's own target and staging pair, built by prepareTargets, while
 * toImagePooled borrows both from a dxresourcemanager. Same-size sources in toImagePooled and
 * regions in regionToImage skip the draw. The copy program is loaded on first use and kept for
 * every later read-back.
 */
#include "core/dxcore/dximagerender.h"

#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/shadercatalogue.h"
#include "core/shadermanager.h"

#include <QSizeF>

dximagerender::dximagerender(gfx::Device *device) : dxbaseengine(device)
{
    init();
}

dximagerender::~dximagerender() = default;

plat::Result dximagerender::prepareTargets(const QSize &image)
{
    // Preset target sizes, tried in order; the first that covers the image in both directions
    // wins. 1200x800 picks 1920x1080, 1000x1500 picks 1080x1920, and 5000x100 matches nothing and
    // fails.
    static const QSize sizes[] = {{640, 640},   {1080, 1080}, {1920, 1080},
                                  {1080, 1920}, {3840, 2160}, {2160, 3840}};
    QSize chosen;
    for (const QSize &s : sizes) {
        if (s.width() >= image.width() && s.height() >= image.height()) {
            chosen = s;
            break;
        }
    }
    if (!chosen.isValid())
        return plat::kFail;
    // The old pair and size are cleared first, so after any failure the object has no target and a
    // zero target size, which makes the next read-back try again.
    m_targetView.reset();
    m_staging.reset();
    m_targetWidth = m_targetHeight = 0;
    // Only the render-target view is asked for; its texture is what copySubresourceRegion later
    // reads.
    plat::Result hr = createRenderTexture(device(), chosen.width(), chosen.height(), nullptr,
                                          nullptr, &m_targetView);
    if (plat::failed(hr))
        return plat::kFail;
    hr = createStagingTexture(device(), chosen.width(), chosen.height(), &m_staging);
    if (plat::failed(hr)) {
        m_targetView.reset();
        return hr;
    }
    m_targetWidth = chosen.width();
    m_targetHeight = chosen.height();
    return plat::kOk;
}

plat::Result dximagerender::loadCopyShader()
{
    if (m_copyShader)
        return plat::kOk;
    return createPixelShaderFromResource(
        device(), QStringLiteral(":/BF42DF943DCD47DEA33B6DA0A0C00B8C.shader"), &m_copyShader);
}

QImage dximagerender::toImage(gfx::ShaderResourceView *source, QRect *sourceRect, int size,
                              Qt::AspectRatioMode mode, bool topDown)
{
    gfx::TextureDesc desc;
    if (plat::failed(textureDescOfView(source, &desc)))
        return QImage();
    QRect local;
    // Bound to the caller's rectangle when one is given, so a null rectangle is written back as
    // the whole source.
    QRect &r = sourceRect ? *sourceRect : local;
    if (r.isNull())
        r = QRect(0, 0, desc.width, desc.height);
    if (r.width() <= 0 || r.height() <= 0)
        return QImage();
    // Example: a 1920x1080 rectangle into size 256 with KeepAspectRatio gives 256x144 and s =
    // 256/1920, about 0.133.
    const QSizeF scaled = QSizeF(r.size()).scaled(size, size, mode);
    const QSize out = scaled.toSize();
    if (out.isEmpty())
        return QImage();
    const double s = scaled.width() / r.width();
    // A staging texture smaller than the output is dropped, so the next step rebuilds both
    // textures at a preset size that fits.
    if (out.width() > m_targetWidth || out.height() > m_targetHeight)
        m_staging.reset();
    if (!m_staging && plat::failed(prepareTargets(out)))
        return QImage();
    if (plat::failed(loadCopyShader()))
        return QImage();
    setPixelShader(m_copyShader);
    setPixelShaderResources(&source, 1, 0);
    // The source scaled by s with the rectangle's corner at the target's corner; pixel and texel
    // centres coincide at s = 1, so a one-to-one read-back is exact.
    setViewport(QRectF(-(r.x() * s), -(r.y() * s), desc.width * s, desc.height * s));
    setSampler(BorderSampler);
    if (plat::failed(drawQuad(m_targetView.get(), true)))
        return QImage();
    // Only the top-left out-sized corner of the target holds the drawing, so only that part goes
    // to staging.
    const QRect region(0, 0, out.width(), out.height());
    device()->copySubresourceRegion(m_staging.get(), 0, 0, m_targetView->texture(), &region);
    QImage image(out, QImage::Format_ARGB32_Premultiplied);
    if (plat::failed(readStagingToImage(device(), m_staging.get(), &image, topDown)))
        return QImage();
    return image;
}

plat::Result dximagerender::toImagePooled(dxresourcemanager *pool, gfx::ShaderResourceView *source,
                                          QImage *image, bool topDown)
{
    if (!pool || !source || !image || image->isNull())
        return plat::kInvalidArg;
    gfx::Texture *sourceTexture = source->texture();
    // A source of exactly the image's size is read directly without drawing; a view without a
    // texture falls through to the drawn path.
    if (sourceTexture && sourceTexture->width() == image->width() &&
        sourceTexture->height() == image->height())
        return readSameSize(sourceTexture, image, topDown);
    dxio *target = nullptr;
    // A Default texture of the pool's frame size is the render target. It must cover the image, or
    // the call gives it back and fails.
    plat::Result hr = pool->getResource(&target, dxresource::Default);
    if (plat::failed(hr))
        return hr;
    if (target->width() < image->width() || target->height() < image->height()) {
        target->release();
        return plat::kFail;
    }
    dxio *storage = nullptr;
    // A Storage texture is borrowed for the read-back; readStagingToImage checks that it is large
    // enough and CPU-readable.
    hr = pool->getResource(&storage, dxresource::Storage);
    if (plat::failed(hr)) {
        target->release();
        return hr;
    }
    hr = loadCopyShader();
    if (plat::succeeded(hr)) {
        setPixelShader(m_copyShader);
        setPixelShaderResources(&source, 1, 0);
        // The viewport is the image's share of the target. A 960x540 image in a 1920x1080 target
        // gives (0, 0, 0.5, 0.5), so the whole source is stretched into that top-left corner.
        hr = exec(target->rtv(), true,
                  QRectF(0, 0, double(image->width()) / target->width(),
                         double(image->height()) / target->height()),
                  BorderAndMirrorSampler);
    }
    if (plat::succeeded(hr)) {
        const QRect region(0, 0, image->width(), image->height());
        device()->copySubresourceRegion(storage->texture(), 0, 0, target->texture(), &region);
        hr = readStagingToImage(device(), storage->texture(), image, topDown);
    }
    // Both borrowed textures go back to the pool on every path past this point, success or not.
    storage->release();
    target->release();
    return hr;
}

// A source of the image's size: the copy pass would reproduce it texel for texel, so its texels
// are read as they are.
plat::Result dximagerender::readSameSize(gfx::Texture *source, QImage *image, bool topDown)
{
    if (image->format() != QImage::Format_ARGB32_Premultiplied)
        return plat::kInvalidArg; // the bytes would be misread
    const std::ptrdiff_t stride = image->bytesPerLine();
    uchar *bits = image->bits();
    // For bottom-up order the destination starts at the last scanline with a negative stride, so
    // texture row 0 lands in the image's last row.
    return device()->readSubresource(source, QRect(QPoint(0, 0), image->size()),
                                     topDown ? bits : bits + (image->height() - 1) * stride,
                                     topDown ? stride : -stride);
}

QImage dximagerender::toImageScaled(gfx::ShaderResourceView *source, int size, bool topDown)
{
    gfx::TextureDesc desc;
    if (plat::failed(textureDescOfView(source, &desc)))
        return QImage();
    // The source size fitted into size x size: 1920x1080 with size 256 gives 256x144. An empty
    // source or a size of 0 gives an empty image.
    const QSize out = QSize(desc.width, desc.height).scaled(size, size, Qt::KeepAspectRatio);
    if (out.isEmpty())
        return QImage();
    QImage image(out, QImage::Format_ARGB32_Premultiplied);
    if (plat::failed(toImageFill(source, &image, topDown)))
        return QImage();
    return image;
}

plat::Result dximagerender::toImageFill(gfx::ShaderResourceView *source, QImage *image,
                                        bool topDown)
{
    if (!source || !image || image->isNull())
        return plat::kInvalidArg;
    // Targets are rebuilt only when the image exceeds them; a smaller image reuses the current
    // pair.
    if (image->width() > m_targetWidth || image->height() > m_targetHeight) {
        const plat::Result hr = prepareTargets(image->size());
        if (plat::failed(hr))
            return hr;
    }
    plat::Result hr = loadCopyShader();
    if (plat::failed(hr))
        return hr;
    setPixelShader(m_copyShader);
    setPixelShaderResources(&source, 1, 0);
    hr = exec(m_targetView.get(), true,
              QRectF(0, 0, double(image->width()) / m_targetWidth,
                     double(image->height()) / m_targetHeight),
              BorderAndMirrorSampler);
    if (plat::failed(hr))
        return hr;
    const QRect region(0, 0, image->width(), image->height());
    device()->copySubresourceRegion(m_staging.get(), 0, 0, m_targetView->texture(), &region);
    return readStagingToImage(device(), m_staging.get(), image, topDown);
}

QImage dximagerender::regionToImage(gfx::ShaderResourceView *source, const QRect &region)
{
    if (!source || region.isEmpty())
        return QImage();
    // Clipped to the source, so (-10, -10, 100, 100) on a 50x50 source becomes (0, 0, 50, 50); a
    // region wholly outside gives an empty image.
    const QRect inside =
        region.intersected(QRect(0, 0, source->desc().width, source->desc().height));
    if (inside.isEmpty())
        return QImage();
    gfx::Ref<gfx::Texture> staging;
    // This staging texture is sized to the clipped region and held only for this call.
    if (plat::failed(createStagingTexture(device(), inside.width(), inside.height(), &staging)))
        return QImage();
    device()->copySubresourceRegion(staging.get(), 0, 0, source->texture(), &inside);
    QImage image(inside.size(), QImage::Format_ARGB32_Premultiplied);
    if (plat::failed(readStagingToImage(device(), staging.get(), &image, true)))
        return QImage();
    return image;
}
