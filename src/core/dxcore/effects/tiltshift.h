#pragma once

#include "core/dxcore/dxeffect.h"
#include "core/dxcore/effects/gaussianblur.h"
#include "core/dxcore/shaderlayouts.h"

// Blurs a picture outside a horizontal band, fades between sharp and blurred towards the top
// and bottom edges and doubles the saturation.
class tiltshift : public dxeffect
{
public:
    tiltshift();

    // The band in 1/255 of the picture's height: from = a / 255, to = b / 255.
    void setBand(int a, int b);

    // Exactly one input and a target.
    plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                       gfx::RenderTargetView *target, bool clear, const QRectF &viewport) override;

    const TiltShiftParams &block() const { return m_block.params; }

private:
    struct Block
    {
        TiltShiftParams params;
        float unread[4]; // sent as 32 bytes
    } m_block{};
    gaussianBlur m_blur;
};
