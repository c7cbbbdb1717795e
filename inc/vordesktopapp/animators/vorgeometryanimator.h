#pragma once

#include "vordesktopapp/animators/vorabstractanimator.h"

#include <QRect>

// Moves and resizes its target; fixed size policies are kept through setFixedWidth/Height.
class VorGeometryAnimator : public VorAbstractAnimator
{
public:
    using VorAbstractAnimator::VorAbstractAnimator;

    void setGeometry(const QRect &rect, bool animated, int duration, bool wait = false);

protected:
    void apply(const QVariant &value) override;
};
