#pragma once

#include <QBrush>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

// JSON forms of the property values of tracks, clips and library items in the project file.
namespace convert {

// Decides by the value's type only; serves clip, track, library-item and meta values.
QJsonValue clipPropertyToJsonValue(const QVariant &value);
// Decides by the clip property key; invalid for a key it does not know.
QVariant clipPropertyFromJsonValue(const QString &key, const QJsonValue &value);
// Library item properties; unknown keys keep their JSON value as a variant.
QVariant mediaLibPropertyFromJsonValue(const QString &key, const QJsonValue &value);

QJsonObject brushToJson(const QBrush &brush);
// Leaves the brush as it was when the object holds neither "Solid" nor "Gradient".
void brushFromJson(const QJsonObject &object, QBrush &brush);

// Colour names as the file keeps them: "#rrggbb", or "#aarrggbb" for a translucent colour,
// "" for an invalid one.
QString colorName(const QColor &color);

} // namespace convert
