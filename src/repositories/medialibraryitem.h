#pragma once

#include "document/types.h"

#include <QBrush>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDebug;
class QJsonArray;
class QJsonDocument;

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

    // The title, else the untranslated title translated in its context, else as it is.
    QString displayTitle() const;
    // Names of the set flags in declaration order joined with ", "; empty when none is set.
    static QString permissionsToString(const Permissions &permissions);
    // One built-in definition file. featureLevel -1 accepts every definition; ok (may be null)
    // is set only when the file is a usable definition.
    static MediaLibraryItem fromJson(const QJsonDocument &document, int featureLevel, bool *ok);
    // The "legacy_props" array of a definition: default values by name, colours as QColor.
    static void readLegacyProperties(const QJsonArray &array, QHash<QString, QVariant> &properties);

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
inline const QString PresentationPoint = QStringLiteral("PresentationPoint");
// Uuid of the pixel program that renders an effect or transition.
inline const QString Shader = QStringLiteral("{CAD03A6F-589E-4051-B38F-3E32BC0430C0}");
} // namespace MediaLibraryItemProperties

// One diagnostic line: title, type, uuid, permissions, folders and properties.
QDebug operator<<(QDebug debug, const MediaLibraryItem &item);
