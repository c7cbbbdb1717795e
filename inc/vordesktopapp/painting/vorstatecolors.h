#pragma once

#include "vordesktopapp/painting/vorpainting.h"

#include <QColor>

// Eight colours, one per widget state, in the order of VorPainting::WidgetState.
class VorStateColors
{
public:
    VorStateColors() = default;
    // c everywhere but the disabled states, which get translucent(c).
    explicit VorStateColors(const QColor &c);
    // The same four for the unchecked and the checked half.
    VorStateColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                   const QColor &disabled);
    // Disabled and CheckedDisabled are translucent(normal) and translucent(checked).
    VorStateColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                   const QColor &checked, const QColor &checkedHover, const QColor &checkedPressed);
    VorStateColors(const QColor &normal, const QColor &hover, const QColor &pressed,
                   const QColor &disabled, const QColor &checked, const QColor &checkedHover,
                   const QColor &checkedPressed, const QColor &checkedDisabled);

    bool operator==(const VorStateColors &other) const;
    bool operator!=(const VorStateColors &other) const { return !(*this == other); }

    QColor normal;
    QColor hover;
    QColor pressed;
    QColor disabled;
    QColor checked;
    QColor checkedHover;
    QColor checkedPressed;
    QColor checkedDisabled;
};

// The colour of one state; a value that is not one of the eight bits gives the Normal colour.
QColor colorForState(const VorStateColors &colors, VorPainting::WidgetState state);
