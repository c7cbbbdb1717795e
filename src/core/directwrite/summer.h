/*
 * Declares the Summer caption preset and the animators it lays over the whole text.
 */
#pragma once

#include "core/directwrite/texteffect.h"

#include <QVector>

// The "Summer" caption preset.
class summer : public texteffect
{
public:
    summer();
    void buildAnimations() override;

    QVector<TextAnimator> presetAnimators;
};
