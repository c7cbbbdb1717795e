/*
 * Fade mix-in: a lazily created VisibilityAnimatorImpl animates an "opacity" property. Its setter
 * writes the window opacity or this module's own effect, and it hides or shows the widget at the
 * ends. Visibility queries combine the widget's own flag with the animation's last requested
 * state, so a widget in the middle of fading out already counts as hiding.
 */
#include "vordesktopapp/animators/vorvisibilityanimatable.h"

#include "vordesktopapp/animators/voropacityeffectbase.h"
#include "vordesktopapp/painting/vorpainting.h"

#include <QDebug>
#include <QEvent>
#include <QPainter>
#include <cmath>

namespace {

// The fade effect of child widgets; a type of its own so other effects are left alone.
class CustomOpacityEffect : public VorOpacityEffectBase
{
public:
    explicit CustomOpacityEffect(QWidget *widget) : VorOpacityEffectBase(widget) {}
};

const char opacityName[] = "opacity";

} // namespace

VorVisibilityAnimatable::VorVisibilityAnimatable(QWidget *base) : m_base(base) {}

VorVisibilityAnimatable::VisibilityAnimatorImpl *VorVisibilityAnimatable::impl()
{
    // Parented to m_base, which owns it; m_impl is a QPointer, so it reads null once the widget is
    // destroyed.
    if (!m_impl && m_base)
        m_impl = new VisibilityAnimatorImpl(m_base);
    return m_impl;
}

bool VorVisibilityAnimatable::hasFade() const
{
    return m_impl && m_impl->contains(opacityName);
}

void VorVisibilityAnimatable::setVisibleAnimated(bool visible, bool animated)
{
    VisibilityAnimatorImpl *animator = impl();
    // Until setAnimationParams creates the "opacity" animation, the widget is shown or hidden at
    // once.
    if (animated && animator && animator->contains(opacityName)) {
        animator->setState(opacityName, visible, true);
        return;
    }
    if (m_base)
        m_base->setVisible(visible);
    else
        qWarning() << "Can't change visibility, no base widget was setted";
}

void VorVisibilityAnimatable::showAnimated()
{
    setVisibleAnimated(true, true);
}

void VorVisibilityAnimatable::hideAnimated()
{
    setVisibleAnimated(false, true);
}

void VorVisibilityAnimatable::setAnimationParams(const VorAnimationParams &params)
{
    if (VisibilityAnimatorImpl *animator = impl())
        animator->addAnimation(animator, opacityName, params);
}

VorAnimationParams VorVisibilityAnimatable::animationParams() const
{
    return hasFade() ? m_impl->animationParams(opacityName) : VorAnimationParams();
}

bool VorVisibilityAnimatable::isShowingOrVisible() const
{
    if (!m_base) {
        qWarning() << "Can't read visibility, no base widget was setted";
        return false;
    }
    if (hasFade())
        return m_base->isVisibleTo(m_base->parentWidget()) && m_impl->state(opacityName);
    return m_base->isVisible();
}

bool VorVisibilityAnimatable::isHidingOrHidden() const
{
    if (!m_base) {
        qWarning() << "Can't read visibility, no base widget was setted";
        return false;
    }
    if (hasFade())
        return !m_base->isVisibleTo(m_base->parentWidget()) || !m_impl->state(opacityName);
    return m_base->isHidden();
}

VorVisibilityAnimatable::VisibilityAnimatorImpl::VisibilityAnimatorImpl(QWidget *target)
    : VorPropertyAnimator(target), m_target(target)
{
    if (target)
        target->installEventFilter(this);
}

double VorVisibilityAnimatable::VisibilityAnimatorImpl::readOpacityFromTarget() const
{
    QWidget *target = m_target;
    if (!target)
        return -1;
    if (target->isWindow())
        return target->windowOpacity();
    if (auto *effect = dynamic_cast<CustomOpacityEffect *>(target->graphicsEffect()))
        return effect->opacity();
    if (!target->graphicsEffect()) {
        // The first read on a child without an effect installs one that matches its visibility: 1
        // when visible, 0 when hidden.
        const double value = target->isVisible() ? 1.0 : 0.0;
        (new CustomOpacityEffect(target))->setOpacity(value);
        return value;
    }
    qWarning() << "Change opacity for" << target << "is not implemented";
    return -1;
}

void VorVisibilityAnimatable::VisibilityAnimatorImpl::setOpacity(double opacity)
{
    QWidget *target = m_target;
    if (!target)
        return;
    const double current = readOpacityFromTarget();
    const double a = qBound(0.0, opacity, 1.0);
    // -1 means no readable opacity (no target, or an effect of another type), so nothing is
    // written.
    if (VorPainting::fuzzyEqual(current, -1)) {
        qInfo() << "Ignore" << target << current << opacity;
        return;
    }
    // At zero the widget is hidden. Coming out of hidden, it is first set to 0.01 before
    // setVisible(true), so it never appears at a stale opacity before a is written.
    if (std::abs(a) <= 1e-12) {
        if (target->isVisibleTo(target->parentWidget()))
            target->setVisible(false);
    } else if (!target->isVisibleTo(target->parentWidget())) {
        writeWidgetOpacity<CustomOpacityEffect>(target, 0.01);
        target->setVisible(true);
    }
    writeWidgetOpacity<CustomOpacityEffect>(target, a);
    emit opacityChanged(a);
}

bool VorVisibilityAnimatable::VisibilityAnimatorImpl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::HideToParent)
        setState(opacityName, false, false);
    return VorPropertyAnimator::eventFilter(watched, event);
}
