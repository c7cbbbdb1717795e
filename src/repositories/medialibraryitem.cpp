#include "repositories/medialibraryitem.h"

#include <QUuid>

MediaLibraryItem::MediaLibraryItem(Enums::ClipType type, const QString &uuid,
                                   const QString &translationContext,
                                   const QString &untranslatedTitle, const QString &iconPath,
                                   const QString &folderUuid)
    : type(type), uuid(uuid), untranslatedTitle(untranslatedTitle),
      translationContext(translationContext)
{
    if (!iconPath.isEmpty())
        properties.insert(MediaLibraryItemProperties::IconPath, iconPath);
    folders.append(folderUuid);
}

MediaLibraryItem MediaLibraryItem::create()
{
    MediaLibraryItem item;
    create(item);
    return item;
}

void MediaLibraryItem::create(MediaLibraryItem &item)
{
    item = MediaLibraryItem();
    item.uuid = QUuid::createUuid().toString();
    item.timeAdded = QDateTime::currentDateTime();
    item.permission.Play = true;
    item.permission.PlaceOnTimeline = true;
    item.permission.Rename = true;
    item.permission.Remove = true;
    item.permission.ShowInShell = true;
}
