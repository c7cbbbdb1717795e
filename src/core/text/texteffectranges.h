#pragma once

#include "document/effectpropertydata.h"

#include <QMetaType>
#include <QPointF>

// (from, to) pairs of a caption pass's transform, interpolated by the caption's progress.
struct TransformRanges
{
    float rotationFrom = 0.f; // degrees
    float rotationTo = 0.f;
    QPointF positionFrom;
    QPointF positionTo;
    float scaleFrom = 1.f;
    float scaleTo = 1.f;

    MediaItemsUuids::Effects::Properties::Data::Transform at(float progress) const;
    bool operator==(const TransformRanges &o) const;
};

// Four (from, to) pairs A, B, C, D of a caption pass's colour settings.
struct ColorSettingsRange
{
    float a0 = 0.f, a1 = 0.f;
    float b0 = 0.f, b1 = 0.f;
    float c0 = 0.f, c1 = 0.f;
    float d0 = 0.f, d1 = 0.f;

    // Brightness from B, contrast from C, saturation from A, hue from D.
    MediaItemsUuids::Effects::Properties::Data::ColorSettings at(float progress) const;
    bool operator==(const ColorSettingsRange &o) const;
};

Q_DECLARE_METATYPE(TransformRanges)
Q_DECLARE_METATYPE(ColorSettingsRange)

// Registers "TransformRanges", "ColorSettingsRange" and "ClipProperties::PositionEnum" once.
void registerTextEffectTypes();
