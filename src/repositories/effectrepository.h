#pragma once

#include "repositories/basemediarepository.h"

// The built-in video effects and, in the sub-folder "motion", the motion effects.
class EffectRepository : public BaseMediaRepository
{
    Q_OBJECT
public:
    explicit EffectRepository(QObject *parent = nullptr);

    void load(QVector<MediaLibraryItem> &items) override;
    void saveFavorites(const QVector<MediaLibraryItem> &items) override;
    void categories(QVector<MediaFolder> &folders) override;

    // Sub-folders first (each in its own order), then the folder's own definitions.
    void readFolder(const QString &path, const QStringList &favorites,
                    QVector<MediaLibraryItem> &items);

    static QString folderPath() { return QStringLiteral(":/builtin/effects"); }
};
