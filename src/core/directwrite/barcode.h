/*
 * Declares the Barcode caption preset and the animators it lays over the whole text.
 */
#pragma once

#include "core/directwrite/texteffect.h"

#include <QVector>

// The "Barcode" caption preset.
class barcode : public texteffect
{
public:
    barcode();
    void buildAnimations() override;

    QVector<TextAnimator> presetAnimators;
};
