#include "core/directwrite/adventure.h"

#include "core/directwrite/textengine.h"
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/dxtextureutils.h"
#include "core/dxcore/effectbuilder.h"
#include "core/dxcore/render.h"

#include <QImage>

namespace P = TextAnimationProperty;

adventure::adventure()
{
    fontFamily = QStringLiteral("Amatic SC");
    fontSize = 96;
}

void adventure::buildAnimations()
{
    TextAnimator appear = reveal();
    appear.shape = 0;
    appear.seed = 0;
    appear.startTrack.setKeyframe(0, 0.f);
    appear.startTrack.setKeyframe(600, 1.f);
    TextAnimator squeeze;
    TextAnimationTrack scaleX(0.f, 1.f, 0.f);
    scaleX.setKeyframe(0, 0.9f);
    scaleX.setKeyframe(300, 0.9f);
    scaleX.setKeyframe(600, 1.0f);
    squeeze.properties.insert(P::ScaleX, scaleX);
    squeeze.basis = 5;
    presetAnimators = {appear, squeeze, fadeOut()};
    for (const TextAnimator &a : qAsConst(presetAnimators))
        appendWholeText(a);
}

adventure::~adventure()
{
    if (displacementMap)
        displacementMap->release();
}

plat::Result adventure::prepareDisplacement(dxengine *engine)
{
    dxresourcemanager *pool = engine->resourceManager();
    const QImage picture(QStringLiteral(":/textures/displacementmap.jpg"));
    dxresource *input = nullptr;
    plat::Result hr = pool->getResource(&input, dxresource::Input);
    if (plat::failed(hr))
        return hr;
    QRect placed;
    hr = picture.isNull()
             ? plat::kFileNotFound
             : uploadImageToTexture(pool->device(), picture, input->srv(), &placed, false);
    dxresource *drawn = nullptr;
    if (plat::succeeded(hr))
        hr = pool->getResource(&drawn, dxresource::Default);
    if (plat::succeeded(hr))
        hr = pool->getResource(&displacementMap, dxresource::Storage);
    if (plat::succeeded(hr)) {
        ::render pass;
        pass.setTransform(false, 0.5, 0.5, 1.0, 0.0);
        hr = pass.draw(engine, input->srv(), drawn->rtv(), true, placed, QRectF());
        if (plat::succeeded(hr)) {
            drawn->copyTo(displacementMap);
        } else {
            displacementMap->release();
            displacementMap = nullptr;
        }
    }
    if (drawn)
        drawn->release();
    input->release();
    return hr;
}

plat::Result adventure::render(textengine *engine, dxresource *target, float time, bool clear)
{
    if (!engine || !engine->engine() || !target)
        return plat::kPointer;
    dxengine *dx = engine->engine();
    dxresourcemanager *pool = dx->resourceManager();
    if (!displacementMap) {
        const plat::Result hr = prepareDisplacement(dx);
        if (plat::failed(hr))
            return hr;
    }
    dxresource *caption = nullptr;
    plat::Result hr = pool->getResource(&caption, dxresource::Default);
    if (plat::failed(hr))
        return hr;
    hr = texteffect::render(engine, caption, time, clear);
    dxresource *displacement = nullptr;
    if (plat::succeeded(hr))
        hr = pool->getResource(&displacement, dxresource::Default);
    if (plat::succeeded(hr)) {
        displacementMap->copyTo(displacement);
        effectBuilder builder;
        builder.setIdAndProperties(QStringLiteral("{BD419152-F8FE-403F-8F33-4567B73A4084}"), {}, 0,
                                   time);
        gfx::ShaderResourceView *inputs[] = {caption->srv(), displacement->srv()};
        builder.apply(dx, inputs, 2, target->rtv(), true, QRectF());
        displacement->release();
    }
    caption->release();
    return hr;
}
