#pragma once

#include "core/time.h"

#include <QFlags>
#include <QMetaType>
#include <QObject>
#include <QString>

class QDebug;

// Kinds of clips, tracks, documents and undo commands shared by the document model and its views.
namespace Enums {
Q_NAMESPACE

enum ClipType {
    UndefinedClip = 1,
    VideoClip = 2,
    AudioClip = 4,
    EffectClip = 8,
    TextClip = 16,
    PhotoClip = 32,
    ColorClip = 64,
    TransitionClip = 128
};
Q_DECLARE_FLAGS(ClipTypes, ClipType)
Q_ENUM_NS(ClipType)
Q_FLAG_NS(ClipTypes)

enum TrackType {
    UndefinedTrack = 1,
    VideoTrack = 2,
    AudioTrack = 4,
    EffectTrack = 8,
    TextTrack = 16,
    TransitionsTrack = 32
};
Q_ENUM_NS(TrackType)

enum DocType { Simple = 0, Pro = 1 };
Q_ENUM_NS(DocType)

enum class CommandType {
    DocAspect = 0,
    CreateClip = 1,
    DeleteClip = 2,
    ClipProperty = 3,
    TrackProperty = 4,
    TrackIndex = 5,
    MoveClipToTrack = 6,
    Undefined = 7
};
Q_ENUM_NS(CommandType)

enum class CommandState { BeforeUndo = 0, AfterUndo = 1, BeforeRedo = 2, AfterRedo = 3 };
Q_ENUM_NS(CommandState)

enum FrameScaleStrategy { Fit = 0, Crop = 1 };
Q_ENUM_NS(FrameScaleStrategy)

enum class PiPShapeType { Rect = 0, RoundRect = 1, Circle = 2, SourceAspect = 3 };
Q_ENUM_NS(PiPShapeType)

QString clipTypeToString(ClipType type);
ClipType clipTypeFromString(const QString &text);
QString trackTypeToString(TrackType type);
TrackType trackTypeFromString(const QString &text);
TrackType trackTypeForClipType(ClipType type);
bool isVisualClipType(ClipType type);
QString aspectToString(double aspect);

} // namespace Enums

Q_DECLARE_OPERATORS_FOR_FLAGS(Enums::ClipTypes)

// Lower-case name of a clip type for undo texts ("video", "audio", ...).
QString ClipTypeName(Enums::ClipType type);

// Value of the clip properties "LeftTransition" and "RightTransition".
struct TransitionInfo
{
    Time duration;
    QString overlappedClipUuid;
    QString libraryUuid;

    bool operator==(const TransitionInfo &other) const;
    bool operator!=(const TransitionInfo &other) const { return !(*this == other); }
    bool operator<(const TransitionInfo &other) const { return duration < other.duration; }
    bool isEmpty() const { return overlappedClipUuid.isEmpty(); }
    bool isSet() const { return !isEmpty(); }
};

QDebug operator<<(QDebug debug, const TransitionInfo &info);

namespace ClipProperties {

// Caption position: the cells of a 3 x 3 grid, row by row from the top left.
enum PositionEnum {
    LeftTop = 1,
    CenterTop = 2,
    RightTop = 3,
    LeftCenter = 4,
    Center = 5,
    RightCenter = 6,
    LeftBottom = 7,
    CenterBottom = 8,
    RightBottom = 9
};

// Value of the clip property "RotateFlip".
struct RotateFlipStruct
{
    int angle = 0; // 0, 90, 180 or 270 degrees
    bool hFlip = false;
    bool vFlip = false;

    bool operator==(const RotateFlipStruct &other) const;
    bool operator!=(const RotateFlipStruct &other) const { return !(*this == other); }
    // Only the meta-type comparators need an order; it has none.
    bool operator<(const RotateFlipStruct &other) const;
};

// Value of the clip property "PiPGeometry".
struct PiPGeometryStruct
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;
    Enums::PiPShapeType shape = Enums::PiPShapeType::SourceAspect;

    bool operator==(const PiPGeometryStruct &other) const;
    bool operator!=(const PiPGeometryStruct &other) const { return !(*this == other); }
    bool isValid() const { return width > 0.0 && height >= 0.0; }
};

} // namespace ClipProperties

QDebug operator<<(QDebug debug, const ClipProperties::RotateFlipStruct &value);

Q_DECLARE_METATYPE(TransitionInfo)
Q_DECLARE_METATYPE(ClipProperties::PositionEnum)
Q_DECLARE_METATYPE(ClipProperties::RotateFlipStruct)
Q_DECLARE_METATYPE(ClipProperties::PiPGeometryStruct)
