#pragma once

#include "repositories/medialibraryitem.h"

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QVector>
#include <memory>

class BaseMediaRepository;
class MediaFolderModel;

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

    // Fills the folders and appends the repository's items (before a view is attached); the
    // repository is not kept.
    void setRepository(BaseMediaRepository *repository);
    // Hands the folders, then the items, to the repository (which writes its favourites).
    void saveToRepository(BaseMediaRepository *repository) const;
    void mergeItems(const QVector<MediaLibraryItem> &items);
    MediaLibraryItem itemByUuid(const QString &uuid) const;
    MediaLibraryItem itemAt(const QModelIndex &index) const;
    QModelIndex indexOfUuid(const QString &uuid) const;
    QVariant dataForUuid(const QString &uuid, int role) const;
    QVector<MediaLibraryItem> &items();
    const QVector<MediaLibraryItem> &items() const;
    const QVector<MediaFolder> &folders() const;
    MediaFolderModel *folderModel() const;
    // Items naming the folder; the All folder (empty uuid) counts every item.
    int itemCountInFolder(const QString &folderUuid) const;

    void setItemFolder(int mode, const QString &itemUuid, const QString &newFolderUuid,
                       bool keepMediaFolder);
    void removeByUuid(const QString &uuid);
    void removeItemsOfFolder(const QString &folderUuid);
    // Every effect order back to -1.
    void refreshAll();

    // Imports the files on a background task; the rows are added, selected and the problems
    // reported when it has finished. Paths given while an import runs are imported after it.
    void importFiles(const QStringList &paths);
    bool isImporting() const;
    QModelIndex indexOfFile(const QFileInfo &file) const;

    // The tool tip shows every field of the item (the shell's maintenance mode).
    static void setDiagnosticToolTips(bool on);
    static bool diagnosticToolTips();

    // Sum of the file sizes of the video, photo and audio items (only the used ones when asked).
    qint64 refreshFileInfos(bool onlyUsed);
    qint64 mediaFilesSize(bool onlyUsed) { return refreshFileInfos(onlyUsed); }

signals:
    void favoritesChanged();
    void itemFolderChanged(const QString &itemUuid, const QString &newFolderUuid);
    void isUsedChanged(const QString &itemUuid);
    void selectRequest(const QVector<QPersistentModelIndex> &indexes);
    // An import ended and its rows were added (tests and the shell wait on it).
    void importFinished();

private:
    int rowOfUuid(const QString &uuid) const;
    QString toolTip(const MediaLibraryItem &item) const;
    QString diagnosticToolTip(const MediaLibraryItem &item) const;
    bool setItemData(int row, const QVariant &value, int role);
    void startImport(const QStringList &paths);
    void finishImport();
    // Stops the task before its next file and waits for it (the model is going away).
    void abandonImport();

public:
    struct ImportRun;

private:
    QVector<MediaLibraryItem> m_items;
    MediaFolderModel *m_folderModel;
    std::shared_ptr<ImportRun> m_import;
    QVector<QStringList> m_queuedImports;
};

// The message of an import report: one name as it is; more as a numbered list (at most ten).
QString numberedListMessage(const QString &templateText, const QStringList &names);
