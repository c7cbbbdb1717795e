#pragma once

#include "repositories/medialibraryitem.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Built-in items that the document model and the project file name by uuid.
inline const QString NoAudioEffectUuid = QStringLiteral("{4c41366f-e263-4a74-acf6-ee049f0b7cce}");
inline const QString NoTextPresetUuid = QStringLiteral("{e3e9cb90-6db2-4a96-884b-9103fbcd62c0}");
// Written without braces: project files store it that way.
inline const QString SilenceItemUuid = QStringLiteral("5f181365-5301-4242-bbef-cdbcc8b25da2");

// Source of the folders and items of a library, and keeper of its favourites. Repositories are
// short-lived: made, handed to MediaLibraryModel::setRepository, destroyed.
class BaseMediaRepository : public QObject
{
    Q_OBJECT
public:
    explicit BaseMediaRepository(QObject *parent = nullptr);
    ~BaseMediaRepository() override;

    // Append the repository's items / folders; never clear the vector.
    virtual void load(QVector<MediaLibraryItem> &items) = 0;
    virtual void saveFavorites(const QVector<MediaLibraryItem> &items);
    virtual void categories(QVector<MediaFolder> &folders) = 0;
    virtual void saveCategories(const QVector<MediaFolder> &folders);
    // Hands "<app data>/favorites/<name>.json" to the disk writer (a failed write is logged
    // there); false when there was nothing to hand over.
    virtual bool writeFavorites(const QStringList &uuids, const QString &name);

    // The favourite uuids of the name; a missing or broken file, a file that is not a regular
    // file or one larger than kMaxFavoritesFileSize reads as none.
    QStringList readFavorites(const QString &name) const;
    static constexpr qint64 kMaxFavoritesFileSize = 16 * 1024 * 1024;
    static QString favoritesFilePath(const QString &name);

    // The voice effects a clip can carry: (uuid, translated name).
    static QList<QPair<QString, QString>> audioEffects();

protected:
    // The uuids of the items in the favourites folder, in item order.
    static QStringList favoriteUuids(const QVector<MediaLibraryItem> &items);
    // Makes the built-in definition files reachable under ":/builtin" and the artwork.
    static void ensureResources();
};

// Levels offered by the effect-strength choices.
QList<int> effectLevels();
