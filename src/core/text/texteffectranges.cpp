/*
 * Turns the (from, to) ranges of a caption pass into the transform and colour settings for one
 * progress value by linear interpolation, compares ranges field by field, and registers the range
 * types with Qt's meta-type system so they can travel in the QVariant property hashes of the
 * passes.
 */
#include "core/text/texteffectranges.h"

#include "document/types.h"

namespace {
// Unclamped: progress 0 gives `from`, 1 gives `to`, and values outside 0..1 extrapolate, e.g.
// lerp(2, 4, 1.5) = 5.
float lerp(float from, float to, float p)
{
    return from + (to - from) * p;
}
} // namespace

MediaItemsUuids::Effects::Properties::Data::Transform TransformRanges::at(float progress) const
{
    MediaItemsUuids::Effects::Properties::Data::Transform t;
    t.rotation = lerp(rotationFrom, rotationTo, progress);
    // The offset is worked in double to match QPointF; from (0, 0) to (10, 20) at progress 0.25
    // gives (2.5, 5).
    const double p = progress;
    t.offset = QPointF(positionFrom.x() + (positionTo.x() - positionFrom.x()) * p,
                       positionFrom.y() + (positionTo.y() - positionFrom.y()) * p);
    t.scale = lerp(scaleFrom, scaleTo, progress);
    return t;
}

bool TransformRanges::operator==(const TransformRanges &o) const
{
    return rotationFrom == o.rotationFrom && rotationTo == o.rotationTo &&
           positionFrom == o.positionFrom && positionTo == o.positionTo &&
           scaleFrom == o.scaleFrom && scaleTo == o.scaleTo;
}

MediaItemsUuids::Effects::Properties::Data::ColorSettings
ColorSettingsRange::at(float progress) const
{
    MediaItemsUuids::Effects::Properties::Data::ColorSettings c;
    c.brightness = lerp(b0, b1, progress);
    c.contrast = lerp(c0, c1, progress);
    c.saturation = lerp(a0, a1, progress);
    c.hue = lerp(d0, d1, progress);
    return c;
}

bool ColorSettingsRange::operator==(const ColorSettingsRange &o) const
{
    return a0 == o.a0 && a1 == o.a1 && b0 == o.b0 && b1 == o.b1 && c0 == o.c0 && c1 == o.c1 &&
           d0 == o.d0 && d1 == o.d1;
}

void registerTextEffectTypes()
{
    // The function-local static runs the lambda only on the first call, and C++ makes that first
    // run thread-safe, so calling this from every TextProcessor constructor registers each type
    // once.
    static const bool done = [] {
        qRegisterMetaType<ColorSettingsRange>("ColorSettingsRange");
        qRegisterMetaType<TransformRanges>("TransformRanges");
        qRegisterMetaType<ClipProperties::PositionEnum>("ClipProperties::PositionEnum");
        registerEffectPropertyDataTypes();
        return true;
    }();
    (void)done;
}
