#pragma once

#include <QEasingCurve>
#include <QVariant>

// One two-way property animation: forward runs towards endValue, backward towards startValue,
// each with its own easing curve and duration.
struct VorAnimationParams
{
    QEasingCurve::Type forwardEasing = QEasingCurve::InQuad;
    int forwardDuration = 300;
    QEasingCurve::Type backwardEasing = QEasingCurve::OutQuad;
    int backwardDuration = 1000;
    QVariant startValue;
    QVariant endValue;
};
