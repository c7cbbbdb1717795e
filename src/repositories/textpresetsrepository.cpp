/*
 * Supplies the built-in text presets from one flat resource folder, under a single All category.
 */
#include "repositories/textpresetsrepository.h"

#include "core/core.h"
#include "repositories/definitionfiles.h"
#include "repositories/mediafolderuuids.h"

TextPresetsRepository::TextPresetsRepository(QObject *parent) : BaseMediaRepository(parent)
{
    // The text-layer capability is read once at construction; setDirectWriteMissing can override
    // it before load.
    m_directWriteMissing = !(core::instance()->caps() & core::TextLayer);
}

void TextPresetsRepository::load(QVector<MediaLibraryItem> &items)
{
    // The feature level is 0 while the text layer is missing and -1 otherwise; text presets carry
    // no favourites.
    DefinitionFiles::readFlatFolder(folderPath(), m_directWriteMissing ? 0 : -1,
                                    QStringLiteral("Repositories_TextPresets"), {}, items);
}

void TextPresetsRepository::categories(QVector<MediaFolder> &folders)
{
    folders.append({AllFolderUuid, QStringLiteral("All"), {}, {}});
}
