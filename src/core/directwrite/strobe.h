/*
 * Declares the Strobe caption preset and the animators it lays over the whole text.
 */
#pragma once

#include "core/directwrite/texteffect.h"

#include <QVector>

// The "Strobe" caption preset.
class strobe : public texteffect
{
public:
    strobe();
    void buildAnimations() override;

    QVector<TextAnimator> presetAnimators;
};
