/*
 * Fades a widget through its window opacity, or, for a child widget, through a
 * QCustomOpacityEffect it installs, and hides the widget when a fade reaches zero. Showing first
 * gives the hidden widget a small start opacity, then shows it and fades up.
 */
#include "vordesktopapp/animators/voropacityanimator.h"

#include "vordesktopapp/animators/qcustomopacityeffect.h"
#include "vordesktopapp/vorstyle.h"

#include <QWidget>
#include <cmath>

namespace {

int fadeDuration()
{
    return VorStyle::instance()->metric(13);
}

} // namespace

void VorOpacityAnimator::setOpacity(double opacity, bool animated, int duration, bool wait)
{
    QWidget *widget = target();
    if (!widget)
        return;
    setDuration(duration);
    double current = 1.0;
    // Windows read their window opacity and child widgets read this effect. A child with some
    // other effect jumps to the end value, leaving that effect in place. A child without an effect
    // gets a new one, set to 1 or 0 from its visibility.
    if (widget->isWindow()) {
        current = widget->windowOpacity();
    } else if (auto *effect = dynamic_cast<QCustomOpacityEffect *>(widget->graphicsEffect())) {
        current = effect->opacity();
    } else if (widget->graphicsEffect()) {
        current = widget->isVisible() ? 1.0 : 0.0;
        animated = false;
    } else {
        current = widget->isVisible() ? 1.0 : 0.0;
        (new QCustomOpacityEffect(widget))->setOpacity(current);
    }
    animate(current, opacity, animated, wait);
}

void VorOpacityAnimator::showAnimated()
{
    QWidget *widget = target();
    if (!widget || (!isRunning() && widget->isVisible()))
        return;
    if (!widget->isVisible()) {
        // The widget is hidden, so animate() applies 0.01 at once and the -1 duration is never
        // used. Starting above zero keeps apply() from hiding the widget again on the first step
        // of the fade.
        setOpacity(0.01, true, -1, false);
        widget->show();
    }
    setOpacity(1.0, true, fadeDuration(), false);
}

void VorOpacityAnimator::hideAnimated()
{
    QWidget *widget = target();
    if (widget && (isRunning() || widget->isVisible()))
        setOpacity(0.0, true, fadeDuration(), false);
}

void VorOpacityAnimator::setVisible(bool visible, bool animated, int duration, bool wait)
{
    QWidget *widget = target();
    if (!widget || (!isRunning() && visible == widget->isVisible()))
        return;
    // -1 picks the style's fade duration for an animated change.
    if (animated && duration == -1)
        duration = fadeDuration();
    if (visible && !widget->isVisible()) {
        setOpacity(0.01, animated, duration, wait);
        widget->setVisible(true);
    }
    setOpacity(visible ? 1.0 : 0.0, animated, duration, wait);
}

void VorOpacityAnimator::apply(const QVariant &value)
{
    QWidget *widget = target();
    if (!widget)
        return;
    const double x = value.toDouble();
    writeWidgetOpacity<QCustomOpacityEffect>(widget, x);
    // Any value at or below 1e-12 hides the widget, so a fade to 0 ends with the widget hidden.
    if (std::abs(x) <= 1e-12)
        widget->setVisible(false);
}
