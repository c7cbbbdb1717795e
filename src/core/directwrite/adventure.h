#pragma once

#include "core/directwrite/texteffect.h"

#include <QVector>

class dxengine;

// The "Adventure" caption preset.
class adventure : public texteffect
{
public:
    adventure();
    ~adventure() override;
    void buildAnimations() override;
    plat::Result render(textengine *engine, dxresource *target, float time, bool clear) override;

    QVector<TextAnimator> presetAnimators;
    dxresource *displacementMap = nullptr; // Storage, prepared at the first render

private:
    plat::Result prepareDisplacement(dxengine *engine);
};
