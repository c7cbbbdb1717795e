/*
 * Blurs an input into a render target by running alternating horizontal and vertical passes over
 * two half-size work textures. It then scales the last result back up to the target. Each pass
 * uses the CPU row passes when they are enabled and the input has a texture, and otherwise draws
 * the blur program. The work textures are allocated once, on the first apply, and released through
 * the same pool in the destructor.
 */
#include "core/dxcore/effects/gaussianblur.h"

#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/effects/blurpasses.h"
#include "core/dxcore/shadercatalogue.h"

gaussianBlur::gaussianBlur()
{
    name = QStringLiteral("gaussian blur");
    id = QString::fromLatin1(ShaderIds::kBlur);
    // A band from 0 to 1 without the invert flag covers every row, so the whole image is blurred.
    m_block.fromY = 0.0f;
    m_block.toY = 1.0f;
    m_block.flags = 0;
    m_params = &m_block;
    m_paramsSize = int(sizeof m_block);
}

gaussianBlur::~gaussianBlur()
{
    // m_pool is set only once a work texture was allocated, so a blur that never applied frees
    // nothing.
    if (m_pool) {
        m_pool->destroyResource(m_work[0]);
        m_pool->destroyResource(m_work[1]);
    }
}

void gaussianBlur::setBand(float fromY, float toY, bool invert)
{
    m_block.fromY = fromY;
    m_block.toY = toY;
    // Only bit 0 is touched, so any other flag bits keep their values.
    m_block.flags = invert ? (m_block.flags | 1u) : (m_block.flags & ~1u);
}

plat::Result gaussianBlur::apply(dxengine *engine, gfx::ShaderResourceView **inputs, int count,
                                 gfx::RenderTargetView *target, bool clear, const QRectF &viewport)
{
    if (!target || !engine || !engine->resourceManager())
        return plat::kInvalidArg;
    gfx::TextureDesc desc;
    plat::Result hr = textureDescOfView(target, &desc);
    if (plat::failed(hr))
        return hr;
    // The work textures are half the target size: a 1920×1080 target blurs at 960×540.
    const int w = desc.width / 2, h = desc.height / 2;

    dxresourcemanager *pool = engine->resourceManager();
    for (dxio *&work : m_work) {
        if (work)
            continue;
        hr = pool->allocateUnpooled(&work, w, h);
        if (plat::failed(hr))
            return hr;
        m_pool = pool;
    }

    gfx::ShaderResourceView *input = inputs ? inputs[0] : nullptr;
    gfx::Device *device = engine->device();
    const bool direct = m_directPasses && input && input->texture();
    m_samplerType = dxbaseengine::MirrorSampler;
    // Even passes write m_work[0] and odd passes write m_work[1], each reading the previous
    // output. The step is the radius over the work size, so a radius of 1 at width 960 gives an
    // hstep of about 0.00104.
    for (int i = 0; i < 2 * m_iterations; ++i) {
        const bool horizontal = i % 2 == 0;
        m_block.hstep = horizontal ? m_radius / float(w) : 0.0f;
        m_block.vstep = horizontal ? 0.0f : m_radius / float(h);
        dxio *out = m_work[i % 2];
        // separablePass refuses two-axis steps by returning false, and such passes fall back to
        // the program draw.
        if (!direct || !blurpasses::separablePass(device, *input->texture(), *out->texture(),
                                                  m_block, &m_scratch)) {
            hr = dxeffect::apply(engine, &input, 1, out->rtv(), true, QRectF());
            if (plat::failed(hr))
                return hr;
        }
        input = out->srv();
    }

    // Same aspect ratio: the fit-inside draw is a plain stretch over the whole target.
    dxio *last = m_work[1];
    // The products compare the aspect ratios without division. For example, 960×540 against
    // 1920×1080 gives 960·1080 = 540·1920, so the texture is stretched. A 1921-wide target differs
    // and takes the fit-inside draw instead.
    if (direct && qint64(last->width()) * desc.height == qint64(last->height()) * desc.width &&
        target->texture()) {
        blurpasses::upscale(device, *last->texture(), *target->texture(), &m_scratch);
        return plat::kOk;
    }
    m_upscale.setSamplerType(dxbaseengine::MirrorSampler);
    m_upscale.setFitInside(true);
    return m_upscale.draw(engine, last->srv(), target, true, QRect(), QRectF());
}

plat::Result gaussianBlur::drawForBuilder(dxengine *engine, gfx::ShaderResourceView *input,
                                          gfx::RenderTargetView *target, bool clear,
                                          const QRectF &viewport)
{
    // A fresh blur per call means its work textures are allocated and then released by the
    // destructor on every builder draw.
    gaussianBlur blur;
    blur.setRadius(1.0f);
    gfx::ShaderResourceView *inputs[1] = {input};
    return blur.apply(engine, inputs, 1, target, clear, viewport);
}
