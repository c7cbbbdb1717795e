#pragma once

#include "repositories/basemediarepository.h"

// Built-in part of every project's media library.
class MediaFileRepository : public BaseMediaRepository
{
    Q_OBJECT
public:
    explicit MediaFileRepository(QObject *parent = nullptr);

    void load(QVector<MediaLibraryItem> &items) override;
};
