/*
 * Converts clip and media-library properties between QVariant values and the JSON of project
 * files. Writing picks the JSON form from the variant's type. Reading picks the type from the
 * property key, since the JSON alone does not say which type was stored. Both directions share the
 * time, brush, shape and position helpers. Times travel as decimal strings of ticks, and brushes
 * as either a Solid colour name or a linear Gradient with stops and end points.
 */
#include "project/convert.h"

#include "core/time.h"
#include "document/types.h"
#include "shared/logger.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QMetaType>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Indexed by the shape's enumerator value. The 0..3 range checks in both shape helpers depend on
// these four entries.
const char *const kConvertShapeNames[] = {"Rect", "RoundRect", "Circle", "SourceAspect"};

// Index = enumerator value; 0 is not a position. "RigthCenter" is the name files carry.
const char *const kConvertPositionNames[] = {
    nullptr,  "LeftTop",     "CenterTop",  "RightTop",     "LeftCenter",
    "Center", "RigthCenter", "LeftBottom", "CenterBottom", "RightBottom"};

QString convertShapeName(Enums::PiPShapeType shape)
{
    const int v = int(shape);
    // An out-of-range shape is written as "Rect".
    if (v < 0 || v > 3)
        return QStringLiteral("Rect");
    return QLatin1String(kConvertShapeNames[v]);
}

Enums::PiPShapeType convertShapeFromName(const QString &name)
{
    // An unknown or empty name reads back as Rect.
    for (int i = 0; i < 4; ++i) {
        if (name == QLatin1String(kConvertShapeNames[i]))
            return Enums::PiPShapeType(i);
    }
    return Enums::PiPShapeType::Rect;
}

QString convertPositionName(int position)
{
    // Values outside 1..9, including 0, are written as "Center".
    if (position < 1 || position > 9)
        return QStringLiteral("Center");
    return QLatin1String(kConvertPositionNames[position]);
}

ClipProperties::PositionEnum convertPositionFromName(const QString &name)
{
    // The search starts at 1, so the null entry is never compared. An unknown name reads as
    // Center.
    for (int i = 1; i <= 9; ++i) {
        if (name == QLatin1String(kConvertPositionNames[i]))
            return ClipProperties::PositionEnum(i);
    }
    return ClipProperties::Center;
}

Time convertTimeFromJson(const QJsonValue &value)
{
    // Times are stored as strings. A string "1000" gives 1000 ticks, while a JSON number or a
    // missing value gives an empty string and so 0 ticks.
    return Time(value.toString().toLongLong());
}

QString convertTimeToJson(const Time &time)
{
    return QString::number(time.ticks());
}

QColor convertColorFromJson(const QJsonValue &value)
{
    // Goes through the brush reader, so a {"Solid": name} object gives that colour. An object with
    // neither key returns the colour of a default-constructed brush.
    QBrush brush;
    convert::brushFromJson(value.toObject(), brush);
    return brush.color();
}

QRectF convertRectFromJson(const QJsonObject &o)
{
    // Each missing field reads as 0.
    return QRectF(o.value(QLatin1String("X")).toDouble(), o.value(QLatin1String("Y")).toDouble(),
                  o.value(QLatin1String("Width")).toDouble(),
                  o.value(QLatin1String("Height")).toDouble());
}

QStringList convertStringList(const QJsonValue &value)
{
    QStringList result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    // Elements that are not strings become empty strings.
    for (const QJsonValue &v : array)
        result.append(v.toString());
    return result;
}

QString convertJsonText(const QJsonValue &value)
{
    // Used only for log text. A value that is not an object prints as "{}".
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Effect parameters are typed by their UUID key: two colour, five int and three double parameters.
// Any other parameter is kept as the raw QJsonValue wrapped in a variant.
QVariant convertEffectParameter(const QString &uuid, const QJsonValue &value)
{
    static const QStringList colorParams = {
        QStringLiteral("{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}"),
        QStringLiteral("{9F314EBC-1AFA-4B24-8F2E-2750FD9427F6}")};
    static const QStringList intParams = {QStringLiteral("{487F6BE5-FD33-4B94-9488-753DD498CF25}"),
                                          QStringLiteral("{B598E4AD-8751-49E2-9E86-FDA957245D56}"),
                                          QStringLiteral("{C6BD5A2F-9123-4AC3-B677-F0FCF6358931}"),
                                          QStringLiteral("{F8E11A8E-38C0-4E24-BA73-866403222B91}"),
                                          QStringLiteral("{56AFDD84-4CDF-4A2F-A6B9-00B1DCBB13D3}")};
    static const QStringList doubleParams = {
        QStringLiteral("{0FF89B0E-AFCA-48F2-9321-8CA7F36D92CC}"),
        QStringLiteral("{3656B173-606D-4AC2-8706-0C0EACED2662}"),
        QStringLiteral("{69784D41-6060-4808-B284-6531A172D59D}")};
    if (colorParams.contains(uuid))
        return convertColorFromJson(value);
    if (intParams.contains(uuid))
        return value.toInt();
    if (doubleParams.contains(uuid))
        return value.toDouble();
    return QVariant::fromValue(value);
}

} // namespace

namespace convert {

QString colorName(const QColor &color)
{
    // An invalid colour gives an empty name, which brushFromJson turns back into an invalid
    // colour.
    if (!color.isValid())
        return QString();
    // Opaque colours are written as "#rrggbb" and others as "#aarrggbb". For example, red at alpha
    // 128 gives "#80ff0000".
    return color.alpha() == 255 ? color.name() : color.name(QColor::HexArgb);
}

QJsonObject brushToJson(const QBrush &brush)
{
    QJsonObject result;
    if (const QGradient *gradient = brush.gradient()) {
        // Gradients of other kinds give an empty object. brushFromJson finds neither key in it and
        // leaves the target brush unchanged.
        if (gradient->type() != QGradient::LinearGradient)
            return result;
        const auto *linear = static_cast<const QLinearGradient *>(gradient);
        const QGradientStops stops = linear->stops();
        if (!stops.isEmpty()) {
            QJsonArray array;
            for (int i = 0; i < stops.size(); ++i) {
                QJsonObject stop;
                // Order records each stop's position in the stop list, so the reader can restore
                // the sequence.
                stop.insert(QStringLiteral("Order"), i);
                stop.insert(QStringLiteral("Point"), stops.at(i).first);
                stop.insert(QStringLiteral("Color"), colorName(stops.at(i).second));
                array.append(stop);
            }
            result.insert(QStringLiteral("Gradient"), array);
        }
        QPointF start = linear->start();
        QPointF stop = linear->finalStop();
        // A gradient whose start and final stop both sit at the origin has no direction. It is
        // written as the vertical line from (0.5, 0) to (0.5, 1), the same default the reader
        // uses.
        if (start.isNull() && std::abs(stop.x() - start.x()) <= 1e-12 &&
            std::abs(stop.y() - start.y()) <= 1e-12) {
            start = QPointF(0.5, 0);
            stop = QPointF(0.5, 1);
        }
        result.insert(QStringLiteral("X"), start.x());
        result.insert(QStringLiteral("Y"), start.y());
        // Width and Height hold the final stop's coordinates, not a size, and brushFromJson reads
        // them back the same way.
        result.insert(QStringLiteral("Width"), stop.x());
        result.insert(QStringLiteral("Height"), stop.y());
        return result;
    }
    // Any brush without a gradient is written as its colour alone.
    result.insert(QStringLiteral("Solid"), colorName(brush.color()));
    return result;
}

void brushFromJson(const QJsonObject &object, QBrush &brush)
{
    // Solid takes precedence over Gradient. An empty name gives an invalid colour inside a
    // SolidPattern brush.
    if (object.contains(QLatin1String("Solid"))) {
        const QString name = object.value(QLatin1String("Solid")).toString();
        QColor color;
        if (!name.isEmpty())
            color.setNamedColor(name);
        brush = QBrush(color, Qt::SolidPattern);
        return;
    }
    // With neither key, the caller's brush is left as it was.
    if (!object.contains(QLatin1String("Gradient")))
        return;
    struct Stop
    {
        int order;
        double point;
        QColor color;
    };
    QVector<Stop> stops;
    const QJsonArray array = object.value(QLatin1String("Gradient")).toArray();
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        QColor color;
        const QString name = o.value(QLatin1String("Color")).toString();
        if (!name.isEmpty())
            color.setNamedColor(name);
        stops.append({o.value(QLatin1String("Order")).toInt(),
                      o.value(QLatin1String("Point")).toDouble(), color});
    }
    // Stops are sorted by Order, so their order in the file's array does not matter.
    std::sort(stops.begin(), stops.end(),
              [](const Stop &a, const Stop &b) { return a.order < b.order; });
    QPointF start(0.5, 0);
    QPointF finalStop(0.5, 1);
    // The stored end points are used only when all four keys are present. Otherwise the vertical
    // default stays.
    if (object.contains(QLatin1String("X")) && object.contains(QLatin1String("Y")) &&
        object.contains(QLatin1String("Width")) && object.contains(QLatin1String("Height"))) {
        start = QPointF(object.value(QLatin1String("X")).toDouble(),
                        object.value(QLatin1String("Y")).toDouble());
        finalStop = QPointF(object.value(QLatin1String("Width")).toDouble(),
                            object.value(QLatin1String("Height")).toDouble());
    }
    QLinearGradient gradient(start, finalStop);
    for (const Stop &s : qAsConst(stops))
        gradient.setColorAt(s.point, s.color);
    brush = QBrush(gradient);
}

QJsonValue clipPropertyToJsonValue(const QVariant &value)
{
    // An invalid variant is written as JSON null.
    if (!value.isValid())
        return QJsonValue();
    const int type = value.userType();
    // Built-in types are handled by the switch. User types are tried afterwards, in a fixed order.
    if (type < QMetaType::User) {
        switch (type) {
        case QMetaType::ULongLong:
            // A decimal string keeps every 64-bit value exact. A JSON double is exact only up to
            // 2^53.
            return QString::number(value.toULongLong());
        case QMetaType::QStringList: {
            QJsonArray array;
            const QStringList list = value.toStringList();
            for (const QString &s : list)
                array.append(s);
            return array;
        }
        case QMetaType::QVariantList: {
            QJsonArray array;
            const QVariantList list = value.toList();
            for (const QVariant &v : list)
                array.append(clipPropertyToJsonValue(v));
            return array;
        }
        case QMetaType::QRectF: {
            const QRectF r = value.toRectF();
            return QJsonObject{{QStringLiteral("X"), r.x()},
                               {QStringLiteral("Y"), r.y()},
                               {QStringLiteral("Width"), r.width()},
                               {QStringLiteral("Height"), r.height()}};
        }
        case QMetaType::QSize: {
            const QSize s = value.toSize();
            return QJsonObject{{QStringLiteral("Width"), s.width()},
                               {QStringLiteral("Height"), s.height()}};
        }
        case QMetaType::QPoint: {
            const QPoint p = value.toPoint();
            return QJsonObject{{QStringLiteral("X"), p.x()}, {QStringLiteral("Y"), p.y()}};
        }
        case QMetaType::QPointF: {
            const QPointF p = value.toPointF();
            return QJsonObject{{QStringLiteral("X"), p.x()}, {QStringLiteral("Y"), p.y()}};
        }
        case QMetaType::QBrush:
            return brushToJson(value.value<QBrush>());
        case QMetaType::QColor:
            // Colours take the brush form, {"Solid": "#rrggbb"}, which is what
            // convertColorFromJson reads back.
            return brushToJson(QBrush(value.value<QColor>()));
        default:
            // Other built-in types use the library's standard variant-to-JSON conversion.
            return QJsonValue::fromVariant(value);
        }
    }
    if (value.canConvert<TransitionInfo>()) {
        const TransitionInfo info = value.value<TransitionInfo>();
        return QJsonObject{{QStringLiteral("TransitionSize"), convertTimeToJson(info.duration)},
                           {QStringLiteral("ClipUuid"), info.libraryUuid},
                           {QStringLiteral("SiblingClipUuid"), info.overlappedClipUuid}};
    }
    if (value.canConvert<Time>())
        return convertTimeToJson(value.value<Time>());
    if (value.canConvert<ClipProperties::RotateFlipStruct>()) {
        const auto rf = value.value<ClipProperties::RotateFlipStruct>();
        return QJsonObject{{QStringLiteral("Angle"), rf.angle},
                           {QStringLiteral("FlipH"), rf.hFlip},
                           {QStringLiteral("FlipV"), rf.vFlip}};
    }
    if (value.canConvert<ClipProperties::PiPGeometryStruct>()) {
        const auto g = value.value<ClipProperties::PiPGeometryStruct>();
        return QJsonObject{{QStringLiteral("X"), g.x},
                           {QStringLiteral("Y"), g.y},
                           {QStringLiteral("Width"), g.width},
                           {QStringLiteral("Height"), g.height},
                           {QStringLiteral("Angle"), g.angle},
                           {QStringLiteral("ShapeType"), convertShapeName(g.shape)}};
    }
    // The enums are matched by exact type id rather than by convertibility.
    if (type == qMetaTypeId<ClipProperties::PositionEnum>())
        return convertPositionName(int(value.value<ClipProperties::PositionEnum>()));
    if (type == qMetaTypeId<Enums::FrameScaleStrategy>())
        return value.value<Enums::FrameScaleStrategy>() == Enums::Crop ? QStringLiteral("Crop")
                                                                       : QStringLiteral("Fit");
    // Unrecognised user types are written as JSON null.
    return QJsonValue();
}

// The key alone decides the type. The same JSON value can therefore mean different things under
// different keys.
QVariant clipPropertyFromJsonValue(const QString &key, const QJsonValue &value)
{
    static const QStringList stringKeys = {
        QStringLiteral("AudioEffect"), QStringLiteral("TextPreset"), QStringLiteral("CustomTitle"),
        QStringLiteral("Html"), QStringLiteral("TransitionPath")};
    static const QStringList intKeys = {QStringLiteral("Volume"), QStringLiteral("Saturation"),
                                        QStringLiteral("Hue"), QStringLiteral("Brightness"),
                                        QStringLiteral("Contrast")};
    static const QStringList boolKeys = {
        QStringLiteral("Autolevels"),     QStringLiteral("Reverse"),
        QStringLiteral("Loop"),           QStringLiteral("PiP"),
        QStringLiteral("BlurBackground"), QStringLiteral("DetachedAudio"),
        QStringLiteral("SmartAudioFade")};
    static const QStringList timeKeys = {
        QStringLiteral("ClipPos"),       QStringLiteral("LeftTrimSize"),
        QStringLiteral("RightTrimSize"), QStringLiteral("ClipDuration"),
        QStringLiteral("FadeIn"),        QStringLiteral("FadeOut")};
    static const QStringList doubleKeys = {
        QStringLiteral("Speed"), QStringLiteral("TextAnimationSpeed"), QStringLiteral("TextSize")};
    static const QStringList listKeys = {
        QStringLiteral("VideoEffects"), QStringLiteral("TextEffects"),
        QStringLiteral("AudioEffects"), QStringLiteral("MotionEffects"),
        QStringLiteral("LinkedClips")};

    if (stringKeys.contains(key))
        return value.toString();
    if (intKeys.contains(key))
        return value.toInt(0);
    if (boolKeys.contains(key))
        return value.toBool(false);
    if (timeKeys.contains(key))
        return QVariant::fromValue(convertTimeFromJson(value));
    if (doubleKeys.contains(key))
        return value.toDouble(0);
    if (listKeys.contains(key))
        return convertStringList(value);
    // The transition object carries a tick string, the library clip's uuid and the overlapped
    // clip's uuid.
    if (key == QLatin1String("LeftTransition") || key == QLatin1String("RightTransition")) {
        const QJsonObject o = value.toObject();
        TransitionInfo info;
        info.duration = convertTimeFromJson(o.value(QLatin1String("TransitionSize")));
        info.libraryUuid = o.value(QLatin1String("ClipUuid")).toString();
        info.overlappedClipUuid = o.value(QLatin1String("SiblingClipUuid")).toString();
        return QVariant::fromValue(info);
    }
    if (key == QLatin1String("Brush")) {
        QBrush brush;
        brushFromJson(value.toObject(), brush);
        return QVariant::fromValue(brush);
    }
    // A text colour uses the Solid brush form, as the writer emits for QColor.
    if (key == QLatin1String("TextColor"))
        return convertColorFromJson(value);
    if (key == QLatin1String("RotateFlip")) {
        const QJsonObject o = value.toObject();
        ClipProperties::RotateFlipStruct rf;
        rf.angle = o.value(QLatin1String("Angle")).toInt();
        rf.vFlip = o.value(QLatin1String("FlipV")).toBool();
        rf.hFlip = o.value(QLatin1String("FlipH")).toBool();
        return QVariant::fromValue(rf);
    }
    if (key == QLatin1String("PiPGeometry")) {
        const QJsonObject o = value.toObject();
        ClipProperties::PiPGeometryStruct g;
        g.x = o.value(QLatin1String("X")).toDouble();
        g.y = o.value(QLatin1String("Y")).toDouble();
        g.width = o.value(QLatin1String("Width")).toDouble();
        g.height = o.value(QLatin1String("Height")).toDouble();
        g.angle = o.value(QLatin1String("Angle")).toDouble();
        // A missing ShapeType reads as Rect.
        g.shape = convertShapeFromName(o.value(QLatin1String("ShapeType")).toString());
        return QVariant::fromValue(g);
    }
    // Both keys share the X, Y, Width and Height rectangle form.
    if (key == QLatin1String("CropRect") || key == QLatin1String("Area"))
        return convertRectFromJson(value.toObject());
    if (key == QLatin1String("EffectProperties")) {
        QVariantHash hash;
        const QJsonObject o = value.toObject();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            hash.insert(it.key(), convertEffectParameter(it.key(), it.value()));
        return hash;
    }
    if (key == QLatin1String("TextPosition"))
        return QVariant::fromValue(convertPositionFromName(value.toString()));
    // Anything other than "Crop", including a missing value, reads as Fit.
    if (key == QLatin1String("FrameScaleStrategy"))
        return QVariant::fromValue(value.toString() == QLatin1String("Crop") ? Enums::Crop
                                                                             : Enums::Fit);
    // A 64-bit count written as a JSON number (or as a decimal string).
    if (key == QLatin1String("TextDuration") && (value.isDouble() || value.isString())) {
        // "9000000000" gives 9000000000, and a number like 12.7 is truncated to 12.
        return value.isString() ? QVariant(value.toString().toLongLong())
                                : QVariant(qlonglong(value.toDouble()));
    }
    // Unknown keys, or a TextDuration that is neither a number nor a string, are logged and give
    // an invalid variant.
    qCWarning(lcProjectSerializer).noquote()
        << key << " clip type not found:" << convertJsonText(value);
    return QVariant();
}

QVariant mediaLibPropertyFromJsonValue(const QString &key, const QJsonValue &value)
{
    if (key == QLatin1String("Duration") || key == QLatin1String("ActualDuration"))
        return QVariant::fromValue(convertTimeFromJson(value));
    if (key == QLatin1String("ImageSize")) {
        const QJsonObject o = value.toObject();
        // A missing Width or Height reads as 0.
        return QSize(o.value(QLatin1String("Width")).toInt(),
                     o.value(QLatin1String("Height")).toInt());
    }
    if (key == QLatin1String("Rotation"))
        return value.toInt(0);
    if (key == QLatin1String("HasAudioSubtrack"))
        return value.toBool(false);
    if (key == QLatin1String("IconPath") || key == QLatin1String("ActualFormat") ||
        key == QLatin1String("AudioCodec") || key == QLatin1String("VideoCodec"))
        return value.toString();
    // Unlike the clip reader, an unknown key here is logged but still returns the JSON value as a
    // plain variant.
    qCWarning(lcProjectSerializer).noquote()
        << "property type not found:" << convertJsonText(value);
    return value.toVariant();
}

} // namespace convert
