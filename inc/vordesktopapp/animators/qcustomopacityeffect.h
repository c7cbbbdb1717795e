#pragma once

#include "vordesktopapp/animators/voropacityeffectbase.h"

// The opacity animator's effect on child widgets. Owned by the widget.
class QCustomOpacityEffect : public VorOpacityEffectBase
{
public:
    explicit QCustomOpacityEffect(QWidget *widget) : VorOpacityEffectBase(widget) {}
};
