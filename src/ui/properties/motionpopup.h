#pragma once

#include <QString>

// The shared popup that chooses a photo clip's motion effect.
class MotionPopup
{
public:
    // The built-in effect that stands for no motion.
    static QString noMotionUuid();
    // The icon of that motion effect; empty when the effect is unknown.
    static QString motionIconPath(const QString &motionUuid);
};
