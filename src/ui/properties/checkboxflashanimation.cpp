/*
 * Animates the currColor property and writes each step into both the normal and the checked
 * background colours of the target button. flash saves the button's colours and runs the forward
 * leg. animationFinished turns a finished forward leg into the backward one and, once that ends,
 * puts the saved colours back.
 */
#include "ui/properties/checkboxflashanimation.h"

#include "style.h"
#include "vordesktopapp/widgets/vorbutton.h"

namespace {

constexpr const char *kProperty = "currColor";

} // namespace

CheckBoxFlashAnimation::CheckBoxFlashAnimation(VorButton *target)
    : VorPropertyAnimator(target), m_target(target),
      m_savedColors(Style::makeColorSet(QColor(Qt::transparent)))
{}

CheckBoxFlashAnimation::~CheckBoxFlashAnimation() = default;

void CheckBoxFlashAnimation::setupAnimation(const VorAnimationParams &params)
{
    addAnimation(this, kProperty, params);
}

QColor CheckBoxFlashAnimation::currColor() const
{
    return m_currColor;
}

void CheckBoxFlashAnimation::setCurrColor(const QColor &color)
{
    if (!m_target || !contains(kProperty))
        return;
    if (color == m_currColor)
        return;
    m_currColor = color;
    emit currColorChanged(color);
    VorStateColors colors = m_target->backgroundColor();
    // Skips a call to setBackgroundColor that would change nothing.
    if (colors.normal == color && colors.checked == color)
        return;
    colors.normal = color;
    colors.checked = color;
    m_target->setBackgroundColor(colors);
}

void CheckBoxFlashAnimation::flash()
{
    if (!m_target || !contains(kProperty))
        return;
    // A restart keeps the colours saved by the first flash, since the button now shows a flash
    // colour rather than its own.
    if (isRunning(kProperty))
        setState(kProperty, false, false);
    else
        m_savedColors = m_target->backgroundColor();
    setState(kProperty, true, true);
}

void CheckBoxFlashAnimation::animationFinished(QLatin1String name, bool state)
{
    if (name != QLatin1String(kProperty))
        return;
    if (state) {
        setState(kProperty, false, true);
        return;
    }
    if (m_target)
        m_target->setBackgroundColor(m_savedColors);
}
