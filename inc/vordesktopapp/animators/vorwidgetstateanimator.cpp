/*
 * Maps each widget state change to on/off requests for three named opacity animations held in a
 * VorPropertyAnimator, with this object as their target. The animations write disableOpacity,
 * hoverOpacity and pressOpacity through the property setters, each of which emits repaintRequest
 * on a change. setState also emits it once after issuing its requests.
 */
#include "vordesktopapp/animators/vorwidgetstateanimator.h"

#include "vordesktopapp/animators/vorpropertyanimator.h"
#include "vordesktopapp/vorstyle.h"

namespace {
const char disableName[] = "disableOpacity";
const char hoverName[] = "hoverOpacity";
const char pressName[] = "pressOpacity";

// Exact comparison; NaN always counts as a change.
bool changes(double stored, double value)
{
    return !(stored == value);
}
} // namespace

class VorWidgetStateAnimator::Private
{
public:
    VorPainting::WidgetState state = VorPainting::Normal;
    VorPropertyAnimator *animator = nullptr;
    double disable = 0;
    double hover = 0;
    double press = 0;
};

VorWidgetStateAnimator::VorWidgetStateAnimator(QObject *parent) : QObject(parent), d(new Private)
{
    d->animator = new VorPropertyAnimator(this);
    VorStyle *style = VorStyle::instance();
    // Parameters come from the style by index: 0 for disable, 1 for hover, 2 for press.
    // Registering writes each start value into its property.
    d->animator->addAnimation(this, disableName, style->animationParams(0));
    d->animator->addAnimation(this, hoverName, style->animationParams(1));
    d->animator->addAnimation(this, pressName, style->animationParams(2));
}

VorWidgetStateAnimator::~VorWidgetStateAnimator() = default;

void VorWidgetStateAnimator::setState(VorPainting::WidgetState state)
{
    using namespace VorPainting;
    // Setting the same state again does nothing and requests no repaint.
    if (state == d->state)
        return;
    const WidgetState old = d->state;
    d->state = state;
    struct Request
    {
        bool on;
        bool animated;
    };
    // Each request is an end state plus whether to animate; a layer set without animation jumps
    // straight to its end.
    Request disable{false, false}, hover{false, false}, press{false, false};
    switch (state) {
    case Normal:
        disable = {false, old == Disabled};
        // Leaving Hover or Pressed fades hover and press out; any other path to Normal, such as
        // from a checked state, snaps.
        hover = {false, old == Hover || old == Pressed};
        press = {false, old == Hover || old == Pressed};
        break;
    case Hover:
        disable = {false, false};
        hover = {true, old == Normal};
        press = {false, old == Pressed};
        break;
    case Pressed:
        disable = {false, false};
        hover = {true, old == Normal};
        // Pressing always animates the press layer in, while hover fades in only when coming
        // straight from Normal.
        press = {true, true};
        break;
    case Disabled:
        disable = {true, true};
        hover = {false, old == Hover};
        press = {false, old == Pressed};
        break;
    case Checked:
        disable = {false, old == CheckedDisabled};
        hover = {false, old == CheckedHover};
        press = {false, false};
        break;
    case CheckedHover:
        disable = {false, false};
        hover = {true, old == Checked};
        press = {false, old == CheckedPressed};
        break;
    case CheckedPressed:
        disable = {false, false};
        // In CheckedPressed, hover is turned on without animating, so it jumps to its end value.
        hover = {true, false};
        press = {true, old == CheckedHover};
        break;
    case CheckedDisabled:
        disable = {true, true};
        hover = {false, old == CheckedHover};
        press = {false, old == CheckedPressed};
        break;
    }
    // Every call records its state even when the layer is already at its end, so animationState
    // reflects each request.
    d->animator->setState(disableName, disable.on, disable.animated);
    d->animator->setState(hoverName, hover.on, hover.animated);
    d->animator->setState(pressName, press.on, press.animated);
    emit repaintRequest();
}

VorPainting::WidgetState VorWidgetStateAnimator::state() const
{
    return d->state;
}

double VorWidgetStateAnimator::disableOpacity() const
{
    return d->disable;
}
double VorWidgetStateAnimator::hoverOpacity() const
{
    return d->hover;
}
double VorWidgetStateAnimator::pressOpacity() const
{
    return d->press;
}

void VorWidgetStateAnimator::setDisableOpacity(double value)
{
    if (!changes(d->disable, value))
        return;
    // Written by the running animation on each frame; the emitted repaintRequest drives the
    // owner's redraw.
    d->disable = value;
    emit repaintRequest();
}

void VorWidgetStateAnimator::setHoverOpacity(double value)
{
    if (!changes(d->hover, value))
        return;
    d->hover = value;
    emit repaintRequest();
}

void VorWidgetStateAnimator::setPressOpacity(double value)
{
    if (!changes(d->press, value))
        return;
    d->press = value;
    emit repaintRequest();
}

void VorWidgetStateAnimator::setDisableOpacityParams(const VorAnimationParams &params)
{
    d->animator->addAnimation(this, disableName, params);
}

void VorWidgetStateAnimator::setHoverOpacityParams(const VorAnimationParams &params)
{
    d->animator->addAnimation(this, hoverName, params);
}

void VorWidgetStateAnimator::setPressOpacityParams(const VorAnimationParams &params)
{
    d->animator->addAnimation(this, pressName, params);
}

bool VorWidgetStateAnimator::animationState(const char *name) const
{
    // Any name other than the three registered ones reads false.
    return d->animator->state(name);
}
