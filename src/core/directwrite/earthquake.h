#pragma once

#include "core/directwrite/texteffect.h"

#include <QVector>

// The "Earthquake" caption preset: a fade-out and a directional-blur shake that changes every
// fifth frame. The shake follows a seed (the clip's identity) and the frame count, so the same
// frames of an export come out the same every time.
class earthquake : public texteffect
{
public:
    earthquake();
    void buildAnimations() override;
    plat::Result render(textengine *engine, dxresource *target, float time, bool clear) override;

    void setShakeSeed(quint32 seed) { m_seed = seed; }
    double shake() const { return shakeValue; }

    QVector<TextAnimator> presetAnimators;
    int frameCounter = 0;
    double shakeValue = 0.0;

private:
    quint32 m_seed = 0;
    quint32 m_block = 0;
};
