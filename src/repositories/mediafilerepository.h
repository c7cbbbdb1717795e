#pragma once

#include "repositories/basemediarepository.h"

#include <QBrush>

// Built-in part of every project's media library: colour samples and gradients, the silence
// clip and the stickers, with the library's folders.
class MediaFileRepository : public BaseMediaRepository
{
    Q_OBJECT
public:
    explicit MediaFileRepository(QObject *parent = nullptr);

    void load(QVector<MediaLibraryItem> &items) override;
    void categories(QVector<MediaFolder> &folders) override;

    // The fill of a colour sample; an empty brush for any other uuid.
    static QBrush brushForUuid(const QString &uuid);

    static QString stickersPath() { return QStringLiteral(":/builtin/stickers"); }
};
