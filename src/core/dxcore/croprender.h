#pragma once

#include "core/dxcore/dxbaseengine.h"
#include "core/dxcore/shaderlayouts.h"

#include <QRect>
#include <QRectF>

// Draws a rectangle of a source into a target with Qt's aspect-ratio modes and reports where the
// picture landed.
class croprender : public dxbaseengine
{
public:
    explicit croprender(gfx::Device *device);
    ~croprender() override;

    plat::Result draw(gfx::ShaderResourceView *source, gfx::RenderTargetView *target,
                      QRect sourceRect, QRect *targetRect, Qt::AspectRatioMode mode);
    plat::Result drawNormalized(gfx::ShaderResourceView *source, gfx::RenderTargetView *target,
                                const QRectF &sourceRect, QRect *targetRect,
                                Qt::AspectRatioMode mode);

    const CropParams &params() const { return m_params; }

private:
    CropParams m_params{};
    gfx::Ref<gfx::Buffer> m_constantBuffer;
    const gfx::PixelProgram *m_cropShader = nullptr;
};
