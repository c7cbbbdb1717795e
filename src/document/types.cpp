/*
 * Converts the clip and track enums to and from their names through two small tables, picks the
 * track kind each clip kind goes on, names common aspect ratios, and gives equality and debug
 * output for the structs stored as clip property values. The clip table carries both the enum text
 * used by the string conversions and the lower-case name used by ClipTypeName. Geometry equality
 * compares position and size with a relative tolerance instead of exactly.
 */
#include "document/types.h"

#include <QDebug>
#include <cmath>

namespace {

struct TypesClipTypeText
{
    Enums::ClipType type;
    const char *text;
    const char *lowerName;
};

constexpr TypesClipTypeText kTypesClipTypes[] = {
    {Enums::UndefinedClip, "UndefinedClip", "undefined"},
    {Enums::VideoClip, "VideoClip", "video"},
    {Enums::AudioClip, "AudioClip", "audio"},
    {Enums::EffectClip, "EffectClip", "effect"},
    {Enums::TextClip, "TextClip", "text"},
    {Enums::PhotoClip, "PhotoClip", "photo"},
    {Enums::ColorClip, "ColorClip", "color"},
    {Enums::TransitionClip, "TransitionClip", "transition"},
};

struct TypesTrackTypeText
{
    Enums::TrackType type;
    const char *text;
};

// Lookup order of trackTypeFromString.
constexpr TypesTrackTypeText kTypesTrackTypes[] = {
    {Enums::VideoTrack, "VideoTrack"},   {Enums::AudioTrack, "AudioTrack"},
    {Enums::EffectTrack, "EffectTrack"}, {Enums::TransitionsTrack, "TransitionsTrack"},
    {Enums::TextTrack, "TextTrack"},
};

// Equal when they differ by at most a 10^-12 part of the smaller magnitude; zero equals only zero.
bool typesFuzzyEqual(double a, double b)
{
    // Example: 1.0 and 1.0000000000001 differ by 1e-13, which times 1e12 gives 0.1, not above 1.0,
    // so they are equal; 1.0 and 1.00000000001 give 10 and differ.
    return std::fabs(a - b) * 1000000000000.0 <= std::min(std::fabs(a), std::fabs(b));
}

} // namespace

namespace Enums {

QString clipTypeToString(ClipType type)
{
    for (const TypesClipTypeText &entry : kTypesClipTypes) {
        if (entry.type == type)
            return QLatin1String(entry.text);
    }
    // Reached for any value not in the table, such as a combination of flag bits.
    return QStringLiteral("UndefinedClip");
}

ClipType clipTypeFromString(const QString &text)
{
    for (const TypesClipTypeText &entry : kTypesClipTypes) {
        // Matching is exact and case-sensitive. UndefinedClip is skipped, so the text
        // "UndefinedClip", unknown text and "videoclip" all give UndefinedClip below.
        if (entry.type != UndefinedClip && text == QLatin1String(entry.text))
            return entry.type;
    }
    return UndefinedClip;
}

QString trackTypeToString(TrackType type)
{
    for (const TypesTrackTypeText &entry : kTypesTrackTypes) {
        if (entry.type == type)
            return QLatin1String(entry.text);
    }
    // UndefinedTrack has no table entry and lands here, like any unlisted value.
    return QStringLiteral("UndefinedTrack");
}

TrackType trackTypeFromString(const QString &text)
{
    for (const TypesTrackTypeText &entry : kTypesTrackTypes) {
        if (text == QLatin1String(entry.text))
            return entry.type;
    }
    return UndefinedTrack;
}

TrackType trackTypeForClipType(ClipType type)
{
    switch (type) {
    case VideoClip:
    case PhotoClip:
    case ColorClip:
        return VideoTrack;
    case AudioClip:
        return AudioTrack;
    case EffectClip:
        return EffectTrack;
    case TextClip:
        return TextTrack;
    case TransitionClip:
        return TransitionsTrack;
    // UndefinedClip and any unlisted value, such as a flag combination.
    default:
        return UndefinedTrack;
    }
}

bool isVisualClipType(ClipType type)
{
    return type == VideoClip || type == PhotoClip || type == ColorClip;
}

QString aspectToString(double aspect)
{
    // These are exact comparisons. 1920.0 / 1080.0 matches 16.0 / 9.0, since both are the
    // correctly rounded quotient of the same ratio, but a rounded 1.78 does not.
    if (aspect == 16.0 / 9.0)
        return QStringLiteral("16:9");
    if (aspect == 4.0 / 3.0)
        return QStringLiteral("4:3");
    if (aspect == 1.0)
        return QStringLiteral("1:1");
    if (aspect == 9.0 / 16.0)
        return QStringLiteral("9:16");
    if (aspect == 3.0 / 4.0)
        return QStringLiteral("3:4");
    qWarning() << "Check Enums::aspectToString(), string representation for" << aspect
               << "was not found!";
    // Two decimals, e.g. 21.0 / 9.0 gives "2.33".
    return QString::number(aspect, 'f', 2);
}

} // namespace Enums

QString ClipTypeName(Enums::ClipType type)
{
    for (const TypesClipTypeText &entry : kTypesClipTypes) {
        if (entry.type == type)
            return QLatin1String(entry.lowerName);
    }
    return QStringLiteral("undefined");
}

bool TransitionInfo::operator==(const TransitionInfo &other) const
{
    // All three fields count here, whereas operator< in the header looks at the duration alone.
    return duration == other.duration && libraryUuid == other.libraryUuid &&
           overlappedClipUuid == other.overlappedClipUuid;
}

QDebug operator<<(QDebug debug, const TransitionInfo &info)
{
    // Restores the caller's spacing and quoting on return, so nospace and noquote stay local.
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "TransitionInfo("
                              << ", dur: " << info.duration.toDebugString()
                              << ", libUuid: " << info.libraryUuid.left(12) << "..."
                              << ", overlappedClip: ";
    if (info.overlappedClipUuid.isEmpty())
        debug << "not set";
    else
        debug << info.overlappedClipUuid.left(12) << "...";
    return debug;
}

namespace ClipProperties {

bool RotateFlipStruct::operator==(const RotateFlipStruct &other) const
{
    return angle == other.angle && hFlip == other.hFlip && vFlip == other.vFlip;
}

bool RotateFlipStruct::operator<(const RotateFlipStruct &) const
{
    qWarning() << "dont use operator<() for RotateFlipStruct";
    // Every pair compares as not less, so any ordering treats all values as equivalent.
    return false;
}

bool PiPGeometryStruct::operator==(const PiPGeometryStruct &other) const
{
    // Unlike position and size, the angle must match exactly.
    return typesFuzzyEqual(x, other.x) && typesFuzzyEqual(y, other.y) &&
           typesFuzzyEqual(width, other.width) && typesFuzzyEqual(height, other.height) &&
           shape == other.shape && angle == other.angle;
}

} // namespace ClipProperties

QDebug operator<<(QDebug debug, const ClipProperties::RotateFlipStruct &value)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "RotateFlip(angle: " << value.angle
                              << ", hFlip: " << int(value.hFlip) << ", vFlip: " << int(value.vFlip)
                              << ")";
    return debug;
}
