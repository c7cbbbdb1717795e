/*
 * Declares the Vacation caption preset, which keeps the animators its build step appends.
 */
#pragma once

#include "core/directwrite/texteffect.h"

#include <QVector>

// The "Vacation" caption preset.
class vacation : public texteffect
{
public:
    vacation();
    void buildAnimations() override;

    QVector<TextAnimator> presetAnimators;
};
