/*
 * Turns built-in definition files into library items. definitionBody, acceptsBody and readMembers
 * find, check and copy the one body of a file's JSON. readFlatFolder reads each .json file of a
 * folder through a size-capped regular-file read, tags its items with the translation context and
 * the favourites folder, and appendOrdered puts the titles listed in "#order.json" first.
 */
#include "repositories/definitionfiles.h"

#include "platform/files/regularfile.h"
#include "repositories/mediafolderuuids.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace DefinitionFiles {

// The first key of kinds found in root wins, in table order, so a file holding both "video" and
// "photo" is a video. With objectsOnly a non-object value is skipped and the search goes on; when
// nothing matches, type becomes UndefinedClip and the body is empty.
QJsonObject definitionBody(const QJsonObject &root, bool objectsOnly, Enums::ClipType *type)
{
    static const struct
    {
        const char *key;
        Enums::ClipType type;
    } kinds[] = {{"video", Enums::VideoClip},
                 {"photo", Enums::PhotoClip},
                 {"effect", Enums::EffectClip},
                 {"transition", Enums::TransitionClip},
                 {"texteffect", Enums::TextClip}};
    for (const auto &kind : kinds) {
        const QJsonValue value = root.value(QLatin1String(kind.key));
        if (value.isUndefined() || (objectsOnly && !value.isObject()))
            continue;
        *type = kind.type;
        return value.toObject();
    }
    *type = Enums::UndefinedClip;
    return QJsonObject();
}

// A body needs string uid and name. A negative featureLevel takes any such body; otherwise a body
// with feature_level needs featureLevel at least that, e.g. level 3 takes 2 or 3 but not 4, and a
// value that is not a whole number reads as 9999.
bool acceptsBody(const QJsonObject &body, int featureLevel)
{
    if (body.isEmpty() || !body.value(QLatin1String("uid")).isString() ||
        !body.value(QLatin1String("name")).isString())
        return false;
    return featureLevel < 0 || !body.contains(QLatin1String("feature_level")) ||
           featureLevel >= body.value(QLatin1String("feature_level")).toInt(9999);
}

void readMembers(const QJsonObject &body, MediaLibraryItem &item, bool withParentFolder)
{
    item.uuid = body.value(QLatin1String("uid")).toString();
    item.untranslatedTitle = body.value(QLatin1String("name")).toString();
    const QJsonValue icon = body.value(QLatin1String("icon"));
    if (icon.isString())
        item.properties.insert(MediaLibraryItemProperties::IconPath, icon.toString());
    const QJsonValue point = body.value(QLatin1String("presentation_point"));
    if (point.isDouble())
        item.properties.insert(MediaLibraryItemProperties::PresentationPoint, point.toDouble());
    MediaLibraryItem::readLegacyProperties(body.value(QLatin1String("legacy_props")).toArray(),
                                           item.properties);
    // Only the first string in shaders is kept; non-strings before it and any later entries are
    // ignored.
    const QJsonArray shaders = body.value(QLatin1String("shaders")).toArray();
    for (const QJsonValue &shader : shaders) {
        if (shader.isString()) {
            item.properties.insert(MediaLibraryItemProperties::Shader, shader.toString());
            break;
        }
    }
    // parent_id becomes the first folder only when withParentFolder is set; string entries of
    // folders follow it.
    const QJsonValue parent = body.value(QLatin1String("parent_id"));
    if (withParentFolder && parent.isString())
        item.folders.append(parent.toString());
    const QJsonArray folders = body.value(QLatin1String("folders")).toArray();
    for (const QJsonValue &folder : folders) {
        if (folder.isString())
            item.folders.append(folder.toString());
    }
}

QByteArray readFile(const QString &path)
{
    // Definition folders may lie outside the program's resources: a FIFO or a link to a device
    // there reads as an empty file instead of stalling the library.
    QByteArray bytes;
    plat::files::readRegularFile(path, kMaxDefinitionFileSize, &bytes);
    return bytes;
}

QJsonDocument readJson(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path));
}

QStringList orderFromObject(const QJsonDocument &document)
{
    QStringList order;
    if (!document.isObject())
        return order;
    const QJsonValue value = document.object().value(QLatin1String("order"));
    if (!value.isArray())
        return order;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &name : array) {
        if (name.isString())
            order.append(name.toString());
    }
    return order;
}

// Titles named in order come first, in that order; each is erased once taken, so a title listed
// twice or not in byName adds nothing. The rest follow in key order, and byName is left empty.
void appendOrdered(QMap<QString, MediaLibraryItem> &byName, const QStringList &order,
                   QVector<MediaLibraryItem> &items)
{
    for (const QString &name : order) {
        const auto it = byName.find(name);
        if (it == byName.end())
            continue;
        items.append(it.value());
        byName.erase(it);
    }
    // QMap orders QString keys by UTF-16 code units.
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        items.append(it.value());
    byName.clear();
}

void readFlatFolder(const QString &path, int featureLevel, const QString &translationContext,
                    const QStringList &favorites, QVector<MediaLibraryItem> &items)
{
    const QDir dir(path);
    QStringList names = dir.entryList({QStringLiteral("*.json")});
    const QString orderName = QStringLiteral("#order.json");
    QStringList order;
    // removeAll keeps the order file out of the items; when it is missing or malformed the order
    // is empty and every item falls back to title order.
    if (names.removeAll(orderName) > 0)
        order = orderFromObject(readJson(dir.filePath(orderName)));
    QMap<QString, MediaLibraryItem> byName;
    for (const QString &name : qAsConst(names)) {
        const QJsonDocument document = readJson(dir.filePath(name));
        if (!document.isObject())
            continue;
        bool ok = false;
        MediaLibraryItem item = MediaLibraryItem::fromJson(document, featureLevel, &ok);
        if (!ok)
            continue;
        item.translationContext = translationContext;
        if (favorites.contains(item.uuid))
            item.folders.append(FavoritesFolderUuid);
        // Keyed by untranslated title, so a later file with the same title replaces the earlier
        // one, and the order file lists titles rather than file names.
        byName.insert(item.untranslatedTitle, item);
    }
    appendOrdered(byName, order, items);
}

} // namespace DefinitionFiles
