#pragma once

#include "core/directwrite/texteffect.h"
#include "core/directwrite/textengine.h"
#include "core/dxcore/dxresourcemanager.h"
#include "textfixture.h"

#include <QImage>
#include <algorithm>

namespace texttest {

// A text engine on a context of its own, sized as the composition sizes captions (text scale:
// the smaller side over 540), with its blur surface and one output texture.
struct AnimatedSetup
{
    explicit AnimatedSetup(QSize size, int threads = 2) : context(size, 0x31, threads)
    {
        engine.init(context.engine.get(), 1.0f);
        engine.setTextScale(float(std::min(size.width(), size.height())) / 540.f);
        dxresourcemanager *pool = context.engine->resourceManager();
        pool->allocateUnpooled(&scratch, 80, 200);
        engine.setTargetTexture(scratch->texture());
        pool->destroyResource(scratch); // the blur surface keeps the texture alive
        pool->getResource(&target, dxresource::Default);
    }
    ~AnimatedSetup() { target->release(); }
    QImage draw(texteffect &effect, float time)
    {
        effect.render(&engine, target, time, true);
        return Context::image(target);
    }

    Context context;
    textengine engine;
    dxresource *scratch = nullptr;
    dxresource *target = nullptr;
};

} // namespace texttest
