#pragma once

#include "repositories/medialibraryitem.h"

#include <QAbstractListModel>
#include <QVector>

class BaseMediaRepository;
class MediaLibraryModel;

// The folders (categories) of one library. Items are not stored in folders: an item lists the
// uuids of the folders it belongs to.
class MediaFolderModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit MediaFolderModel(MediaLibraryModel *library);
    ~MediaFolderModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Adds `count` user folders at `row`, each with a fresh uuid.
    bool insertRows(int row, int count, const QModelIndex &parent = {}) override;
    // Removes folder records only; the items naming them stay.
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Removes the folder and every item of the library that names it.
    void removeFolder(const QString &uuid);
    QModelIndex indexOfUuid(const QString &uuid) const;
    void resetFromRepository(BaseMediaRepository *repository);

    const QVector<MediaFolder> &folders() const { return m_folders; }

private:
    bool validRow(int row) const { return row >= 0 && row < m_folders.size(); }
    QString titleOf(const MediaFolder &folder) const;

    QVector<MediaFolder> m_folders;
    MediaLibraryModel *m_library;
};
