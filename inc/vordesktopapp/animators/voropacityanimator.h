#pragma once

#include "vordesktopapp/animators/vorabstractanimator.h"

// Fades its target: the window opacity of a window, a QCustomOpacityEffect on a child widget.
// An opacity of zero hides the target.
class VorOpacityAnimator : public VorAbstractAnimator
{
public:
    using VorAbstractAnimator::VorAbstractAnimator;

    void setOpacity(double opacity, bool animated, int duration, bool wait = false);
    void showAnimated();
    void hideAnimated();
    // A duration of -1 with animated set is the style's fade duration.
    void setVisible(bool visible, bool animated, int duration = -1, bool wait = false);

protected:
    void apply(const QVariant &value) override;
};
