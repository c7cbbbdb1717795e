/*
 * Builds an eight-colour set, one colour per widget state, with each shorter constructor
 * delegating toward the full one, and picks the colour for a given state.
 */
#include "vordesktopapp/painting/vorstatecolors.h"

// Goes through the six-colour form, which is where both disabled colours become translucent(c).
VorStateColors::VorStateColors(const QColor &c) : VorStateColors(c, c, c, c, c, c) {}

VorStateColors::VorStateColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                               const QColor &disabled)
    : VorStateColors(normal, hover, pressed, disabled, normal, hover, pressed, disabled)
{}

VorStateColors::VorStateColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                               const QColor &checked, const QColor &checkedHover,
                               const QColor &checkedPressed)
    : VorStateColors(normal, hover, pressed, VorPainting::translucent(normal), checked,
                     checkedHover, checkedPressed, VorPainting::translucent(checked))
{}

VorStateColors::VorStateColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                               const QColor &disabled, const QColor &checked,
                               const QColor &checkedHover, const QColor &checkedPressed,
                               const QColor &checkedDisabled)
    : normal(normal), hover(hover), pressed(pressed), disabled(disabled), checked(checked),
      checkedHover(checkedHover), checkedPressed(checkedPressed), checkedDisabled(checkedDisabled)
{}

bool VorStateColors::operator==(const VorStateColors &o) const
{
    // All eight colours must match; the spin box painter relies on this to skip unchanged arrow
    // colours.
    return normal == o.normal && hover == o.hover && pressed == o.pressed &&
           disabled == o.disabled && checked == o.checked && checkedHover == o.checkedHover &&
           checkedPressed == o.checkedPressed && checkedDisabled == o.checkedDisabled;
}

QColor colorForState(const VorStateColors &colors, VorPainting::WidgetState state)
{
    // State values are single bits, so a combination of bits also falls to the default and gives
    // Normal.
    switch (state) {
    case VorPainting::Hover:
        return colors.hover;
    case VorPainting::Pressed:
        return colors.pressed;
    case VorPainting::Disabled:
        return colors.disabled;
    case VorPainting::Checked:
        return colors.checked;
    case VorPainting::CheckedHover:
        return colors.checkedHover;
    case VorPainting::CheckedPressed:
        return colors.checkedPressed;
    case VorPainting::CheckedDisabled:
        return colors.checkedDisabled;
    case VorPainting::Normal:
    default:
        return colors.normal;
    }
}
