#pragma once

#include "core/dxcore/dxbaseengine.h"

#include <QImage>
#include <QRect>
#include <QSize>

class dxresourcemanager;

// Reads textures back into QImage (thumbnails, composed frames).
class dximagerender : public dxbaseengine
{
public:
    explicit dximagerender(gfx::Device *device);
    ~dximagerender() override;

    plat::Result prepareTargets(const QSize &image);
    QSize targetSize() const { return QSize(m_targetWidth, m_targetHeight); }

    // The source rectangle (null: the whole source, written back) scaled into size x size.
    QImage toImage(gfx::ShaderResourceView *source, QRect *sourceRect, int size,
                   Qt::AspectRatioMode mode, bool topDown);
    // The whole source stretched into `image` (pre-allocated, ARGB32_Premultiplied).
    plat::Result toImagePooled(dxresourcemanager *pool, gfx::ShaderResourceView *source,
                               QImage *image, bool topDown);

    // The whole source stretched into the source size scaled into size x size.
    QImage toImageScaled(gfx::ShaderResourceView *source, int size, bool topDown);
    // The whole source stretched into `image`.
    plat::Result toImageFill(gfx::ShaderResourceView *source, QImage *image, bool topDown);
    // A region of the source copied without drawing, read top-down.
    QImage regionToImage(gfx::ShaderResourceView *source, const QRect &region);

private:
    plat::Result loadCopyShader();
    plat::Result readSameSize(gfx::Texture *source, QImage *image, bool topDown);

    int m_targetWidth = 0;
    int m_targetHeight = 0;
    const gfx::PixelProgram *m_copyShader = nullptr;
    gfx::Ref<gfx::RenderTargetView> m_targetView;
    gfx::Ref<gfx::Texture> m_staging;
};
