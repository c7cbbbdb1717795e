#include "core/directwrite/earthquake.h"

#include "core/directwrite/textengine.h"
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/effectbuilder.h"

#include <array>
#include <random>

namespace {
const QString kDirectionalBlur = QStringLiteral("{7347DF16-EB79-4A89-AECA-4F51AEC6215E}");

plat::Result blurPass(dxengine *engine, effectBuilder &builder, dxresource *from, dxresource *to,
                      float angle, float amount)
{
    builder.setParameterVector({angle, amount, 0.f, 0.f});
    gfx::ShaderResourceView *inputs[] = {from->srv()};
    return builder.apply(engine, inputs, 1, to->rtv(), true, QRectF());
}
} // namespace

earthquake::earthquake()
{
    fontFamily = QStringLiteral("Patrick Hand");
    fontSize = 128;
}

void earthquake::buildAnimations()
{
    // the fade-out curve, added: with progress 1 the opacity becomes the curve's value
    TextAnimator fade = fadeOut();
    fade.opacityMode = 0;
    presetAnimators = {fade};
    appendWholeText(fade);
}

plat::Result earthquake::render(textengine *engine, dxresource *target, float time, bool clear)
{
    if (!engine || !engine->engine() || !target)
        return plat::kPointer;
    const int k = frameCounter % 5;
    if (k == 0) {
        frameCounter = 0;
        std::mt19937 mt(m_seed * 2654435761u + m_block++);
        shakeValue = double(mt()) * (1.0 / 4294967296.0);
    }
    ++frameCounter;
    const float d = std::array<float, 5>{0.8f, 1.0f, 0.8f, 0.8f, 0.5f}[std::size_t(k)];
    const double v = shakeValue;
    if (v <= 0.4)
        return texteffect::render(engine, target, time, clear);

    dxengine *dx = engine->engine();
    dxresourcemanager *pool = dx->resourceManager();
    dxresource *first = nullptr;
    plat::Result hr = pool->getResource(&first, dxresource::Default);
    if (plat::failed(hr))
        return hr;
    hr = texteffect::render(engine, first, time, clear);
    if (plat::succeeded(hr)) {
        effectBuilder builder(kDirectionalBlur);
        if (v < 0.6) {
            blurPass(dx, builder, first, target, 0.f, float(d * 1.8 * (v - 0.4) / 0.1));
        } else if (v < 0.8) {
            blurPass(dx, builder, first, target, 90.f, float(d * 1.8 * (v - 0.6) / 0.1));
        } else {
            dxresource *second = nullptr;
            if (plat::succeeded(pool->getResource(&second, dxresource::Default))) {
                const float amount = float(1.8 * (v - 0.8) / 0.2);
                blurPass(dx, builder, first, second, 90.f, amount);
                blurPass(dx, builder, second, first, 0.f, amount);
                blurPass(dx, builder, first, second, 90.f, amount);
                blurPass(dx, builder, second, target, 90.f, 1.f);
                second->release();
            }
        }
    }
    first->release();
    return hr;
}
