/*
 * Presents one library's folders as a flat Qt list model over m_folders, which resetFromRepository
 * fills from a repository's categories. Display text adds the live item count the library model
 * reports for each folder. Editing and drop flags follow each folder's own permissions, and
 * inserted rows are always renamable, removable user folders. removeRows drops only folder
 * records, while removeFolder also has the library drop every item naming the folder, inside the
 * same row removal.
 */
#include "repositories/mediafoldermodel.h"

#include "repositories/basemediarepository.h"
#include "repositories/medialibrarymodel.h"

#include <QCoreApplication>
#include <QUuid>

MediaFolderModel::MediaFolderModel(MediaLibraryModel *library)
    : QAbstractListModel(library), m_library(library)
{}

MediaFolderModel::~MediaFolderModel() = default;

int MediaFolderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_folders.size();
}

QString MediaFolderModel::titleOf(const MediaFolder &folder) const
{
    // A folder with no translation context, such as a user folder, shows its title exactly as
    // stored.
    if (!folder.translationContext.isEmpty() && !folder.title.isEmpty())
        return QCoreApplication::translate(folder.translationContext.toUtf8().constData(),
                                           folder.title.toUtf8().constData());
    return folder.title;
}

QVariant MediaFolderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const MediaFolder &folder = m_folders.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // For example, a folder titled General holding 12 items shows "General (12)"; with no
        // library the count reads 0.
        return QStringLiteral("%1 (%2)")
            .arg(titleOf(folder))
            .arg(m_library ? m_library->itemCountInFolder(folder.uuid) : 0);
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case MediaLibraryModel::TitleRole:
        return titleOf(folder);
    case MediaLibraryModel::IdRole:
    case MediaLibraryModel::UuidRole:
        return folder.uuid;
    case MediaLibraryModel::ItemCountRole:
        return m_library ? m_library->itemCountInFolder(folder.uuid) : 0;
    case MediaLibraryModel::CanRenameRole:
        return folder.canRename;
    case MediaLibraryModel::CanRemoveRole:
        return folder.canRemove;
    case MediaLibraryModel::AcceptsDropsRole:
        return folder.acceptsDrops;
    default:
        return {};
    }
}

bool MediaFolderModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !validRow(index.row()))
        return false;
    // Only the two title roles are writable; ToolTipRole reads the title but cannot set it.
    if (role != Qt::EditRole && role != MediaLibraryModel::TitleRole)
        return false;
    MediaFolder &folder = m_folders[index.row()];
    if (!folder.canRename)
        return false;
    folder.title = value.toString();
    emit dataChanged(index, index, {role});
    return true;
}

bool MediaFolderModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal rowCount, which appends. With 3 folders, insertRows(3, 2) adds rows 3 and 4.
    if (count <= 0 || row < 0 || row > rowCount(parent) || parent.isValid())
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // Every new folder is a folder of its own, with its own identity.
        MediaFolder folder;
        folder.uuid = QUuid::createUuid().toString();
        folder.title = QStringLiteral("New Folder");
        folder.canRename = true;
        folder.canRemove = true;
        folder.acceptsDrops = true;
        m_folders.insert(row + i, folder);
    }
    endInsertRows();
    return true;
}

bool MediaFolderModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // With 5 folders, removeRows(3, 2) removes rows 3 and 4, while removeRows(4, 2) is refused
    // because 4 + 2 exceeds 5.
    if (count <= 0 || row < 0 || row + count > rowCount(parent) || parent.isValid())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_folders.remove(row, count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags MediaFolderModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !validRow(index.row()))
        return Qt::NoItemFlags;
    const MediaFolder &folder = m_folders.at(index.row());
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (folder.canRename)
        f |= Qt::ItemIsEditable;
    if (folder.acceptsDrops)
        f |= Qt::ItemIsDropEnabled;
    return f;
}

void MediaFolderModel::removeFolder(const QString &uuid)
{
    const QModelIndex index = indexOfUuid(uuid);
    if (!index.isValid())
        return;
    const int row = index.row();
    // The library drops the folder's items while this removal is still open, so views receive
    // rowsRemoved only after both changes are done.
    beginRemoveRows(QModelIndex(), row, row);
    m_folders.remove(row);
    if (m_library)
        m_library->removeItemsOfFolder(uuid);
    endRemoveRows();
}

QModelIndex MediaFolderModel::indexOfUuid(const QString &uuid) const
{
    // Exact, case-sensitive match; the first folder with the uuid wins.
    for (int row = 0; row < m_folders.size(); ++row) {
        if (m_folders.at(row).uuid == uuid)
            return index(row, 0);
    }
    return {};
}

void MediaFolderModel::resetFromRepository(BaseMediaRepository *repository)
{
    beginResetModel();
    // With a null repository the views are still reset, and the list stays as it was.
    if (repository)
        repository->categories(m_folders);
    endResetModel();
}
