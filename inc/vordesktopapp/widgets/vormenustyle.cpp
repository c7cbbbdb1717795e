/*
 * Gives the menu a proxy of the application style in which the small-icon size is a settable
 * value.
 */
#include "vordesktopapp/widgets/vormenustyle.h"

// With no base style, the application style is proxied; setParent ties its lifetime to the owner.
VorMenuStyle::VorMenuStyle(QObject *parent) : QProxyStyle(static_cast<QStyle *>(nullptr))
{
    setParent(parent);
}

int VorMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                              const QWidget *widget) const
{
    if (metric == QStyle::PM_SmallIconSize)
        return m_iconSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
