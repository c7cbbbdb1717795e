/*
 * Blurs the input outside the band into a texture from the resource manager, then draws its own
 * program with the blurred copy as t0 and the sharp input as t1. The texture is released on every
 * path once it has been obtained, and the final draw is skipped when the blur fails.
 */
#include "core/dxcore/effects/tiltshift.h"

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxresourcemanager.h"

tiltshift::tiltshift()
{
    name = QStringLiteral("tilt shift");
    id = QStringLiteral("{1BC1F04F-8494-4804-AF65-C76978BACD40}");
    m_params = &m_block;
    m_paramsSize = int(sizeof m_block);
}

void tiltshift::setBand(int a, int b)
{
    // a = 64 gives 0.251 and b = 255 gives 1; nothing is clamped, so numbers outside 0 to 255
    // leave the 0 to 1 range.
    m_block.params.from = float(a) / 255.0f;
    m_block.params.to = float(b) / 255.0f;
}

plat::Result tiltshift::apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                              gfx::RenderTargetView *target, bool clear, const QRectF &viewport)
{
    if (count != 1 || !inputs || !inputs[0] || !target || !engine || !engine->resourceManager())
        return plat::kInvalidArg;
    dxio *blurred = nullptr;
    plat::Result hr = engine->resourceManager()->getResource(&blurred, dxresource::Default);
    if (plat::failed(hr))
        return hr;

    m_blur.setRadius(2.0f);
    m_blur.setIterations(2);
    m_blur.setBand(m_block.params.from, m_block.params.to, true);
    hr = m_blur.apply(engine, inputs, 1, blurred->rtv(), true, viewport);
    // Mixing with a picture that was never blurred would show a wrong frame as drawn.
    if (plat::succeeded(hr)) {
        gfx::ShaderResourceView *views[2] = {blurred->srv(), inputs[0]};
        hr = dxeffect::apply(engine, views, 2, target, clear, viewport);
    }
    blurred->release();
    return hr;
}
