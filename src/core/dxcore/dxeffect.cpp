/*
 * Draws one effect through a dxengine. It fetches the compiled program for `id` from the engine's
 * shader manager and uploads the effect's constant block into the effect's own buffer. It then
 * binds the program, the inputs and that buffer on the engine and hands the draw to exec with the
 * effect's sampler type.
 */
#include "core/dxcore/dxeffect.h"

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxlog.h"
#include "core/shadermanager.h"

dxeffect::dxeffect() = default;

dxeffect::~dxeffect() = default;

void dxeffect::setProgress(float p)
{
    // NaN fails both comparisons, so it is ignored like any value outside 0..1.
    if (p >= 0.f && p <= 1.f)
        m_progress = p;
}

plat::Result dxeffect::apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                             gfx::RenderTargetView *target, bool clear, const QRectF &viewport)
{
    if (!engine || !engine->shaderManager())
        return plat::kInvalidArg;
    const gfx::PixelProgram *program = nullptr;
    plat::Result hr = engine->shaderManager()->getShader(id, &program);
    if (plat::failed(hr)) {
        qCWarning(lcDxEngine) << "Effect" << name << "not drawn: no program" << id
                              << plat::resultText(hr);
        return hr;
    }
    // Dropped on every call, so updateConstantBuffer builds a fresh buffer; with no block, slot 0
    // is bound to null.
    m_constantBuffer.reset();
    if (m_params && m_paramsSize > 0) {
        hr = engine->updateConstantBuffer(m_params, std::size_t(m_paramsSize), &m_constantBuffer);
        if (plat::failed(hr)) {
            qCWarning(lcDxEngine) << "Effect" << name << "not drawn: constants of" << id
                                  << plat::resultText(hr);
            return hr;
        }
    }
    engine->setPixelShader(program);
    // Both slots are always rebound. Slots past `count` get null so an earlier draw's second input
    // does not stay bound, and inputs beyond two are ignored.
    gfx::ShaderResourceView *views[2] = {nullptr, nullptr};
    for (int i = 0; i < count && i < 2; ++i)
        views[i] = inputs ? inputs[i] : nullptr;
    engine->setPixelShaderResources(views, 2, 0);
    gfx::Buffer *buffers[] = {m_constantBuffer.get()};
    engine->setPixelConstantBuffers(buffers, 1, 0);
    return engine->exec(target, clear, viewport, m_samplerType);
}
