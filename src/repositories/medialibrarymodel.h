#pragma once

#include "repositories/medialibraryitem.h"

#include <QAbstractItemModel>
#include <QVector>

class BaseMediaRepository;

// The list model of one media library.
class MediaLibraryModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole,
        UuidRole = Qt::UserRole + 1,
        TitleRole = Qt::UserRole + 2,
        ClipTypeRole = Qt::UserRole + 3,
        DurationRole = Qt::UserRole + 4,
        FoldersRole = Qt::UserRole + 5,
        FilePathRole = Qt::UserRole + 6,
        FileMissingRole = Qt::UserRole + 7,
        IsUsedRole = Qt::UserRole + 8,
        TimeAddedRole = Qt::UserRole + 9,
        ImageSizeRole = Qt::UserRole + 10,
        RotationRole = Qt::UserRole + 11,
        HasAudioRole = Qt::UserRole + 12,
        PropertiesRole = Qt::UserRole + 13,
        FavoriteRole = Qt::UserRole + 14,
        BrushRole = Qt::UserRole + 15,
        ItemCountRole = Qt::UserRole + 16,
        CanPlayRole = Qt::UserRole + 17,
        CanPlaceOnTimelineRole = Qt::UserRole + 18,
        CanRenameRole = Qt::UserRole + 19,
        CanRemoveRole = Qt::UserRole + 20,
        AcceptsDropsRole = Qt::UserRole + 21,
        CanShowInShellRole = Qt::UserRole + 22,
        IsMediaFileRole = Qt::UserRole + 23,
        IsDefinitionRole = Qt::UserRole + 24,
        DecodePathRole = Qt::UserRole + 25,
        HoverStartRole = Qt::UserRole + 26,
        HasHoverPreviewRole = Qt::UserRole + 27,
        HoverPreviewEnabledRole = Qt::UserRole + 28,
        EffectOrderRole = Qt::UserRole + 29,
    };
    Q_ENUM(Role)

    explicit MediaLibraryModel(QObject *parent = nullptr);
    ~MediaLibraryModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRepository(BaseMediaRepository *repository);
    void mergeItems(const QVector<MediaLibraryItem> &items);
    MediaLibraryItem itemByUuid(const QString &uuid) const;
    MediaLibraryItem itemAt(const QModelIndex &index) const;
    QModelIndex indexOfUuid(const QString &uuid) const;
    QVariant dataForUuid(const QString &uuid, int role) const;
    QVector<MediaLibraryItem> &items();
    const QVector<MediaLibraryItem> &items() const;
    const QVector<MediaFolder> &folders() const;

    void setItemFolder(int mode, const QString &itemUuid, const QString &newFolderUuid,
                       bool keepMediaFolder);
    void removeByUuid(const QString &uuid);
    void removeItemsOfFolder(const QString &folderUuid);

    // Sum of the file sizes of the video, photo and audio items (only the used ones when asked).
    qint64 refreshFileInfos(bool onlyUsed);
    qint64 mediaFilesSize(bool onlyUsed) { return refreshFileInfos(onlyUsed); }

signals:
    void favoritesChanged();
    void itemFolderChanged(const QString &itemUuid, const QString &newFolderUuid);
    void isUsedChanged(const QString &itemUuid);

private:
    int rowOfUuid(const QString &uuid) const;

    QVector<MediaLibraryItem> m_items;
    QVector<MediaFolder> m_folders;
};
