#include "ui/properties/motionpopup.h"

QString MotionPopup::noMotionUuid()
{
    return QStringLiteral("{248bb39a-17aa-11e9-ab14-d663bd873d93}");
}

QString MotionPopup::motionIconPath(const QString &motionUuid)
{
    // The icon map is filled when the popup loads the motion effects.
    Q_UNUSED(motionUuid)
    return QString();
}
