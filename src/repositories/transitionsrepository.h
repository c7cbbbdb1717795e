/*
 * Declares the transitions repository, which overrides load, saveFavorites and categories of
 * BaseMediaRepository and reads from ":/builtin/transitions".
 */
#pragma once

#include "repositories/basemediarepository.h"

// The built-in transitions, with their favourites.
class TransitionsRepository : public BaseMediaRepository
{
    Q_OBJECT
public:
    explicit TransitionsRepository(QObject *parent = nullptr);

    void load(QVector<MediaLibraryItem> &items) override;
    void saveFavorites(const QVector<MediaLibraryItem> &items) override;
    void categories(QVector<MediaFolder> &folders) override;

    static QString folderPath() { return QStringLiteral(":/builtin/transitions"); }
};
