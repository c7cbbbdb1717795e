#pragma once

#include "core/directwrite/texteffect.h"

#include <QVector>

// The "Blur" caption preset: each fifth of the text comes into focus in its own random order.
class blurtext : public texteffect
{
public:
    blurtext();
    void buildAnimations() override;

    QVector<TextAnimator> presetAnimators;
};
