#include "repositories/mediafilerepository.h"

#include "repositories/mediafolderuuids.h"

MediaFileRepository::MediaFileRepository(QObject *parent) : BaseMediaRepository(parent) {}

void MediaFileRepository::load(QVector<MediaLibraryItem> &items)
{
    MediaLibraryItem silence;
    silence.type = Enums::AudioClip;
    silence.uuid = SilenceItemUuid;
    silence.folders = QStringList{SystemFolderUuid};
    silence.untranslatedTitle = QStringLiteral("Silence");
    silence.translationContext = QStringLiteral("Repositories_Audio");
    items.append(silence);
}
