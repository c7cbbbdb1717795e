/*
 * Loads the built-in transitions from one flat resource folder, marking the favourites stored
 * under the "transitions" key. It saves them back under the same key and lists four categories.
 */
#include "repositories/transitionsrepository.h"

#include "repositories/definitionfiles.h"
#include "repositories/mediafolderuuids.h"

namespace {
// Using one key for both readFavorites and writeFavorites keeps load and save in step.
const QString kTransitionFavorites = QStringLiteral("transitions");
} // namespace

TransitionsRepository::TransitionsRepository(QObject *parent) : BaseMediaRepository(parent) {}

void TransitionsRepository::load(QVector<MediaLibraryItem> &items)
{
    // Feature level -1 is always passed, whatever the core's capabilities.
    DefinitionFiles::readFlatFolder(folderPath(), -1, QStringLiteral("Repositories_Transitions"),
                                    readFavorites(kTransitionFavorites), items);
}

void TransitionsRepository::saveFavorites(const QVector<MediaLibraryItem> &items)
{
    writeFavorites(favoriteUuids(items), kTransitionFavorites);
}

void TransitionsRepository::categories(QVector<MediaFolder> &folders)
{
    folders.append({AllFolderUuid, QStringLiteral("All"), {}, {}});
    folders.append({FavoritesFolderUuid, QStringLiteral("Favorites"), {}, {}});
    folders.append({TransitionsGeneralFolderUuid, QStringLiteral("General"), {}, {}});
    // Only the Slides category carries a translation context and an icon.
    folders.append({SlidesFolderUuid, QStringLiteral("Slides"),
                    QStringLiteral("Repositories_Transitions"),
                    QStringLiteral(":/svg/transition-icon-slides.svg")});
}
