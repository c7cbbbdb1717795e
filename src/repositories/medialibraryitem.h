#pragma once

#include "document/types.h"

#include <QBrush>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// One folder (category) of a media library.
struct MediaFolder
{
    QString uuid;
    QString title;
    QString translationContext;
    QString iconPath;
    bool canRename = false;
    bool canRemove = false;
    bool acceptsDrops = false;
};

// One entry of a media library: an imported file, a colour sample, a built-in definition.
class MediaLibraryItem
{
public:
    struct Permissions
    {
        bool Play = false;
        bool PlaceOnTimeline = false;
        bool Rename = false;
        bool Remove = false;
        bool ShowInShell = false;
    };

    MediaLibraryItem() = default;
    MediaLibraryItem(Enums::ClipType type, const QString &uuid, const QString &translationContext,
                     const QString &untranslatedTitle, const QString &iconPath,
                     const QString &folderUuid);

    // A new item for an imported file: fresh uuid, added now, every permission set.
    static MediaLibraryItem create();
    static void create(MediaLibraryItem &item);

    bool operator==(const QString &otherUuid) const { return uuid == otherUuid; }

    Enums::ClipType type = Enums::UndefinedClip;
    QString uuid;
    QStringList folders;
    QString title;
    QString untranslatedTitle;
    QString translationContext;
    Permissions permission;
    QString aliasFilePath;
    QFileInfo fileInfo;
    QDateTime timeAdded;
    QHash<QString, QVariant> properties;
    bool isUsed = false;
    bool isFileMissing = false;
    qint64 hoverStartTime = 0;
    bool hoverPreviewEnabled = true;
    qint32 effectOrder = -1;
    QBrush brush;
};

// Property keys of a library item that the importer fills.
namespace MediaLibraryItemProperties {
inline const QString Duration = QStringLiteral("Duration");
inline const QString ImageSize = QStringLiteral("ImageSize");
inline const QString Rotation = QStringLiteral("Rotation");
inline const QString HasAudioSubtrack = QStringLiteral("HasAudioSubtrack");
inline const QString IconPath = QStringLiteral("IconPath");
inline const QString ActualDuration = QStringLiteral("ActualDuration");
inline const QString ActualFormat = QStringLiteral("ActualFormat");
inline const QString VideoCodec = QStringLiteral("VideoCodec");
inline const QString AudioCodec = QStringLiteral("AudioCodec");
} // namespace MediaLibraryItemProperties
