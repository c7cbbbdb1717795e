/*
 * Loads the built-in effect definitions from a resource folder tree and stores which of them are
 * favourites. load passes the saved favourite uuids to readFolder, which turns each JSON
 * definition into a library item, marks favourites with the favourites folder and recurses into
 * sub-folders. saveFavorites writes the favourite uuids back under the same key that load reads.
 */
#include "repositories/effectrepository.h"

#include "repositories/definitionfiles.h"
#include "repositories/mediafolderuuids.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kEffectFavorites = QStringLiteral("effects");
const QString kEffectContext = QStringLiteral("Repositories_Filters");
} // namespace

EffectRepository::EffectRepository(QObject *parent) : BaseMediaRepository(parent) {}

void EffectRepository::load(QVector<MediaLibraryItem> &items)
{
    readFolder(folderPath(), readFavorites(kEffectFavorites), items);
}

void EffectRepository::saveFavorites(const QVector<MediaLibraryItem> &items)
{
    writeFavorites(favoriteUuids(items), kEffectFavorites);
}

void EffectRepository::categories(QVector<MediaFolder> &folders)
{
    folders.append({AllFolderUuid, QStringLiteral("All"), {}, {}});
    folders.append({FavoritesFolderUuid, QStringLiteral("Favorites"), {}, {}});
    folders.append({EffectsGeneralFolderUuid, QStringLiteral("General"), {}, {}});
}

void EffectRepository::readFolder(const QString &path, const QStringList &favorites,
                                  QVector<MediaLibraryItem> &items)
{
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                           QDir::Name | QDir::IgnoreCase);
    QStringList order;
    QMap<QString, MediaLibraryItem> byName;
    // Items from sub-folders are appended to items as soon as their folder is met. This folder's
    // own items wait in byName until the loop ends, which is what puts them after every
    // sub-folder.
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            readFolder(entry.filePath(), favorites, items);
            continue;
        }
        if (!entry.suffix().endsWith(QLatin1String("json"), Qt::CaseInsensitive))
            continue;
        const QJsonDocument document = DefinitionFiles::readJson(entry.filePath());
        if (!document.isObject())
            continue;
        // The order file may come anywhere in the listing because it is applied only after the
        // loop, and it is never taken as an item.
        if (entry.fileName().compare(QLatin1String("#order.json"), Qt::CaseInsensitive) == 0) {
            order = DefinitionFiles::orderFromObject(document);
            continue;
        }
        bool ok = false;
        MediaLibraryItem item = MediaLibraryItem::fromJson(document, -1, &ok);
        if (!ok)
            continue;
        item.translationContext = kEffectContext;
        if (favorites.contains(item.uuid))
            item.folders.append(FavoritesFolderUuid);
        // Keyed by untranslated title, so a second definition with the same title replaces the
        // first: the one whose file name sorts later wins.
        byName.insert(item.untranslatedTitle, item);
    }
    DefinitionFiles::appendOrdered(byName, order, items);
}
