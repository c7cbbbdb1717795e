#pragma once

#include "repositories/medialibraryitem.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Reading helpers shared by the repositories of built-in definitions.
namespace DefinitionFiles {

// The body of a definition: the first kind member ("video", "photo", "effect", "transition",
// "texteffect") present in the object, and its type. With objectsOnly a member whose value is
// not an object is passed over; without, the first present member is taken as it is.
QJsonObject definitionBody(const QJsonObject &root, bool objectsOnly, Enums::ClipType *type);

// The body names its "uid" and "name" as strings and asks for no higher feature level than the
// caller's (-1 accepts every level; a "feature_level" that is not a number counts as 9999).
bool acceptsBody(const QJsonObject &body, int featureLevel);
// Identity, icon, presentation point, default values, first shader and folders of a body; the
// "parent_id" folder only when asked.
void readMembers(const QJsonObject &body, MediaLibraryItem &item, bool withParentFolder);

// Definition files are small; a larger one is not read.
constexpr qint64 kMaxDefinitionFileSize = 16 * 1024 * 1024;

// The whole file, or an empty array when it cannot be opened, is not a regular file or is larger
// than kMaxDefinitionFileSize.
QByteArray readFile(const QString &path);
QJsonDocument readJson(const QString &path);
// The "order" member of an order object: its string elements in order.
QStringList orderFromObject(const QJsonDocument &document);
// The items named by the order first (each once), then the rest by name in code-unit order.
void appendOrdered(QMap<QString, MediaLibraryItem> &byName, const QStringList &order,
                   QVector<MediaLibraryItem> &items);

// The definitions of one folder without sub-folders: "*.json" entries, the exact "#order.json"
// taken out as the order. Favourites get the favourites folder appended.
void readFlatFolder(const QString &path, int featureLevel, const QString &translationContext,
                    const QStringList &favorites, QVector<MediaLibraryItem> &items);

} // namespace DefinitionFiles
