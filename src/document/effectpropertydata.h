#pragma once

#include <QMetaType>
#include <QPointF>

// Value types of effect properties, stored in a clip's "EffectProperties" hash.
namespace MediaItemsUuids {
namespace Effects {
namespace Properties {
namespace Data {

struct Transform
{
    float rotation = 0.f; // degrees
    QPointF offset;
    float scale = 1.f;

    bool operator==(const Transform &o) const
    {
        return rotation == o.rotation && offset == o.offset && scale == o.scale;
    }
};

struct ColorSettings
{
    float brightness = 0.f;
    float contrast = 0.f;
    float saturation = 0.f;
    float hue = 0.f;

    bool operator==(const ColorSettings &o) const
    {
        return brightness == o.brightness && contrast == o.contrast && saturation == o.saturation &&
               hue == o.hue;
    }
};

} // namespace Data
} // namespace Properties
} // namespace Effects
} // namespace MediaItemsUuids

Q_DECLARE_METATYPE(MediaItemsUuids::Effects::Properties::Data::Transform)
Q_DECLARE_METATYPE(MediaItemsUuids::Effects::Properties::Data::ColorSettings)

// Registers both types under their full names (safe to call more than once, from any thread).
inline void registerEffectPropertyDataTypes()
{
    static const bool done = [] {
        qRegisterMetaType<MediaItemsUuids::Effects::Properties::Data::Transform>(
            "MediaItemsUuids::Effects::Properties::Data::Transform");
        qRegisterMetaType<MediaItemsUuids::Effects::Properties::Data::ColorSettings>(
            "MediaItemsUuids::Effects::Properties::Data::ColorSettings");
        return true;
    }();
    (void)done;
}
