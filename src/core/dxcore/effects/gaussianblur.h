#pragma once

#include "core/dxcore/dxeffect.h"
#include "core/dxcore/dxresource.h"
#include "core/dxcore/effects/blurpasses.h"
#include "core/dxcore/render.h"
#include "core/dxcore/shaderlayouts.h"

class dxresourcemanager;

// A separable 9-tap blur computed at half resolution in 2 x iterations passes (horizontal,
// vertical, ...) and scaled back up onto the target.
class gaussianBlur : public dxeffect
{
public:
    gaussianBlur();
    ~gaussianBlur() override;
    gaussianBlur(const gaussianBlur &) = delete;
    gaussianBlur &operator=(const gaussianBlur &) = delete;

    void setRadius(float radius) { m_radius = radius; }
    void setIterations(int iterations) { m_iterations = iterations; }
    // Blurs only fromY <= v < toY, or only outside that band when inverted.
    void setBand(float fromY, float toY, bool invert);

    // Blurs inputs[0] into `target` (the whole of it; `count`, `clear` and `viewport` are not
    // used).
    plat::Result apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                       gfx::RenderTargetView *target, bool clear, const QRectF &viewport) override;

    float radius() const { return m_radius; }
    int iterations() const { return m_iterations; }
    const BlurParams &block() const { return m_block; }
    // The half-size work textures (null before the first draw).
    dxio *workTexture(int i) const { return m_work[i]; }

    // Passes computed row by row on the textures (default) or drawn with the blur program; the
    // two agree to within one 8-bit level.
    void setDirectPasses(bool direct) { m_directPasses = direct; }

    // The effect builder's blur case: a temporary blur of radius 1 with default settings.
    static plat::Result drawForBuilder(dxengine *engine, gfx::ShaderResourceView *input,
                                       gfx::RenderTargetView *target, bool clear,
                                       const QRectF &viewport);

private:
    render m_upscale;
    dxresourcemanager *m_pool = nullptr;
    dxio *m_work[2] = {nullptr, nullptr};
    BlurParams m_block{};
    int m_iterations = 2;
    float m_radius = 1.0f;
    bool m_directPasses = true;
    blurpasses::Scratch m_scratch;
};
