/*
 * Builds, describes and reads media library items. The constructor makes a built-in entry with one
 * folder and an optional icon property, while create() makes an imported-file entry with a fresh
 * uuid, the current time and all five permissions. fromJson turns a definition document into an
 * item, and readLegacyProperties collects named default values from it. displayTitle and
 * permissionsToString supply the readable parts of the debug stream operator.
 */
#include "repositories/medialibraryitem.h"

#include "repositories/definitionfiles.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

MediaLibraryItem::MediaLibraryItem(Enums::ClipType type, const QString &uuid,
                                   const QString &translationContext,
                                   const QString &untranslatedTitle, const QString &iconPath,
                                   const QString &folderUuid)
    : type(type), uuid(uuid), untranslatedTitle(untranslatedTitle),
      translationContext(translationContext)
{
    // An empty icon path leaves the IconPath key out entirely, so lookups of it return an invalid
    // QVariant rather than an empty string.
    if (!iconPath.isEmpty())
        properties.insert(MediaLibraryItemProperties::IconPath, iconPath);
    // The item starts with exactly one folder entry, the one given.
    folders.append(folderUuid);
}

MediaLibraryItem MediaLibraryItem::create()
{
    // Delegates to the reference overload so both forms fill the item the same way.
    MediaLibraryItem item;
    create(item);
    return item;
}

void MediaLibraryItem::create(MediaLibraryItem &item)
{
    // Resetting to a default item first clears folders, properties and title left over when an
    // existing item is reused.
    item = MediaLibraryItem();
    item.uuid = QUuid::createUuid().toString();
    item.timeAdded = QDateTime::currentDateTime();
    item.permission.Play = true;
    item.permission.PlaceOnTimeline = true;
    item.permission.Rename = true;
    item.permission.Remove = true;
    item.permission.ShowInShell = true;
}

QString MediaLibraryItem::displayTitle() const
{
    // A title set by renaming wins; translation needs both a context and a source text, so with an
    // empty context the untranslated title comes back as written.
    if (!title.isEmpty())
        return title;
    if (!translationContext.isEmpty() && !untranslatedTitle.isEmpty())
        return QCoreApplication::translate(translationContext.toUtf8().constData(),
                                           untranslatedTitle.toUtf8().constData());
    return untranslatedTitle;
}

QString MediaLibraryItem::permissionsToString(const Permissions &permissions)
{
    QStringList names;
    if (permissions.Play)
        names << QStringLiteral("Play");
    if (permissions.PlaceOnTimeline)
        names << QStringLiteral("PlaceOnTimeline");
    if (permissions.Rename)
        names << QStringLiteral("Rename");
    if (permissions.Remove)
        names << QStringLiteral("Remove");
    if (permissions.ShowInShell)
        names << QStringLiteral("ShowInShell");
    return names.join(QStringLiteral(", "));
}

MediaLibraryItem MediaLibraryItem::fromJson(const QJsonDocument &document, int featureLevel,
                                            bool *ok)
{
    MediaLibraryItem item;
    // Cleared first so that every early return below reports failure.
    if (ok)
        *ok = false;
    const QJsonObject root = document.object();
    if (root.isEmpty())
        return item;

    // The definition's clip type is written straight into the item while the body is extracted.
    const QJsonObject body = DefinitionFiles::definitionBody(root, true, &item.type);
    if (body.isEmpty())
        return item;

    if (!DefinitionFiles::acceptsBody(body, featureLevel))
        return item;
    // Members are read only after the body has passed the feature-level check.
    DefinitionFiles::readMembers(body, item, true);

    if (ok)
        *ok = true;
    return item;
}

void MediaLibraryItem::readLegacyProperties(const QJsonArray &array,
                                            QHash<QString, QVariant> &properties)
{
    // Entries that are not objects, or lack either key, are skipped without an error.
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        if (!o.contains(QLatin1String("legacy_value")) || !o.contains(QLatin1String("legacy_name")))
            continue;
        const QString name = o.value(QLatin1String("legacy_name")).toString();
        const QJsonValue json = o.value(QLatin1String("legacy_value"));
        // Numbers are held as doubles, whether or not the file wrote them as integers.
        const QVariant value = json.isDouble() ? QVariant(json.toDouble()) : json.toVariant();
        // A JSON null becomes a null variant and is dropped, as is an entry with an empty name.
        if (name.isEmpty() || !value.isValid() || value.isNull())
            continue;
        const QString text = value.toString();
        // Any value whose text form Qt accepts as a colour, such as "#ff0000" or "red", is stored
        // as a QColor instead of the raw value.
        if (QColor::isValidColor(text))
            properties.insert(name, QColor(text));
        else
            properties.insert(name, value);
    }
}

QDebug operator<<(QDebug debug, const MediaLibraryItem &item)
{
    // Restores the caller's spacing and quoting settings when the operator returns, undoing
    // nospace().
    QDebugStateSaver saver(debug);
    debug.nospace() << "MediaLibraryItem(" << item.title << ", "
                    << Enums::clipTypeToString(item.type) << ", " << item.uuid << ", ["
                    << MediaLibraryItem::permissionsToString(item.permission) << "], "
                    << item.folders.join(QLatin1Char('|'));
    // Properties appear in QHash iteration order, which is not their insertion order.
    for (auto it = item.properties.constBegin(); it != item.properties.constEnd(); ++it)
        debug << ", " << it.key() << "=" << it.value();
    debug << ")";
    return debug;
}
