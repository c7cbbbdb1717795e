/*
 * Animates its target's geometry from the current one to a requested rectangle, applying each step
 * as a move followed by a width and a height change.
 */
#include "vordesktopapp/animators/vorgeometryanimator.h"

#include <QWidget>

void VorGeometryAnimator::setGeometry(const QRect &rect, bool animated, int duration, bool wait)
{
    QWidget *widget = target();
    if (!widget)
        return;
    setDuration(duration);
    animate(widget->geometry(), rect, animated, wait);
}

void VorGeometryAnimator::apply(const QVariant &value)
{
    QWidget *widget = target();
    if (!widget)
        return;
    const QRect rect = value.toRect();
    widget->move(rect.topLeft());
    // With a Fixed policy the width is set as the fixed width, so minimum and maximum follow the
    // animation; otherwise it is a plain resize. The height is handled the same way.
    if (widget->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed)
        widget->setFixedWidth(rect.width());
    else
        widget->resize(rect.width(), widget->height());
    if (widget->sizePolicy().verticalPolicy() == QSizePolicy::Fixed)
        widget->setFixedHeight(rect.height());
    else
        widget->resize(widget->width(), rect.height());
}
