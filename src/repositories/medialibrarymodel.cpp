#include "repositories/medialibrarymodel.h"

#include "document/mimedata.h"
#include "repositories/basemediarepository.h"
#include "repositories/mediafolderuuids.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMimeData>
#include <QSize>
#include <QTimer>

namespace {

QString displayTitleOf(const MediaLibraryItem &item)
{
    if (!item.title.isEmpty())
        return item.title;
    if (!item.translationContext.isEmpty() && !item.untranslatedTitle.isEmpty())
        return QCoreApplication::translate(item.translationContext.toUtf8().constData(),
                                           item.untranslatedTitle.toUtf8().constData());
    return item.untranslatedTitle;
}

bool isMediaFileType(Enums::ClipType type)
{
    return type == Enums::VideoClip || type == Enums::AudioClip || type == Enums::PhotoClip;
}

} // namespace

MediaLibraryModel::MediaLibraryModel(QObject *parent) : QAbstractItemModel(parent) {}

MediaLibraryModel::~MediaLibraryModel() = default;

QModelIndex MediaLibraryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || parent.isValid() || row < 0 || row >= m_items.size())
        return {};
    return createIndex(row, column);
}

QModelIndex MediaLibraryModel::parent(const QModelIndex &) const
{
    return {};
}

int MediaLibraryModel::rowCount(const QModelIndex &) const
{
    return m_items.size();
}

int MediaLibraryModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant MediaLibraryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const MediaLibraryItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case TitleRole:
        return displayTitleOf(item);
    case Qt::DecorationRole: {
        const QString icon = item.properties.value(MediaLibraryItemProperties::IconPath).toString();
        return icon.isEmpty() ? QVariant() : QVariant(icon);
    }
    case IdRole:
    case UuidRole:
        return item.uuid;
    case ClipTypeRole:
        return int(item.type);
    case DurationRole:
        return item.properties.value(MediaLibraryItemProperties::Duration);
    case FoldersRole: {
        QVariantList list;
        for (const QString &f : item.folders)
            list.append(f);
        return list;
    }
    case FilePathRole:
        return item.fileInfo.absoluteFilePath();
    case FileMissingRole:
        return item.isFileMissing;
    case IsUsedRole:
        return item.isUsed;
    case TimeAddedRole:
        return item.timeAdded;
    case ImageSizeRole:
        return item.properties.value(MediaLibraryItemProperties::ImageSize, QSize());
    case RotationRole:
        return item.properties.value(MediaLibraryItemProperties::Rotation, 0);
    case HasAudioRole:
        return item.properties.value(MediaLibraryItemProperties::HasAudioSubtrack, false);
    case PropertiesRole:
        return QVariantHash(item.properties);
    case FavoriteRole:
        return item.folders.contains(FavoritesFolderUuid);
    case BrushRole:
        return QVariant::fromValue(item.brush);
    case CanPlayRole:
        return item.permission.Play;
    case CanPlaceOnTimelineRole:
        return item.permission.PlaceOnTimeline;
    case CanRenameRole:
        return item.permission.Rename;
    case CanRemoveRole:
        return item.permission.Remove;
    case CanShowInShellRole:
        return item.permission.ShowInShell;
    case IsMediaFileRole:
        return isMediaFileType(item.type);
    case IsDefinitionRole:
        return item.type == Enums::EffectClip || item.type == Enums::TextClip ||
               item.type == Enums::TransitionClip;
    case DecodePathRole:
        return item.aliasFilePath.isEmpty() ? item.fileInfo.absoluteFilePath() : item.aliasFilePath;
    case HoverStartRole:
        return item.hoverStartTime;
    case HasHoverPreviewRole:
        return item.type == Enums::VideoClip;
    case HoverPreviewEnabledRole:
        return item.hoverPreviewEnabled;
    case EffectOrderRole:
        return item.effectOrder;
    default:
        return {};
    }
}

bool MediaLibraryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return false;
    MediaLibraryItem &item = m_items[index.row()];
    switch (role) {
    case FilePathRole:
        item.fileInfo = QFileInfo(value.toString());
        break;
    case IsUsedRole: {
        const bool used = value.toBool();
        if (used == item.isUsed)
            return false;
        item.isUsed = used;
        const QString uuid = item.uuid;
        const bool removeLater = !used && item.folders.contains(RemovedItemsFolderUuid);
        emit isUsedChanged(uuid);
        if (removeLater)
            QTimer::singleShot(0, this, [this, uuid] { removeByUuid(uuid); });
        break;
    }
    default:
        return false;
    }
    emit dataChanged(index, index, {role});
    return true;
}

QStringList MediaLibraryModel::mimeTypes() const
{
    return MimeData::formats(1);
}

QMimeData *MediaLibraryModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    return MimeData::encodeLibraryItems(indexes);
}

Qt::ItemFlags MediaLibraryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return Qt::NoItemFlags;
    const MediaLibraryItem &item = m_items.at(index.row());
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (item.permission.Rename)
        f |= Qt::ItemIsEditable;
    if (item.type != Enums::UndefinedClip)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

void MediaLibraryModel::setRepository(BaseMediaRepository *repository)
{
    if (!repository)
        return;
    beginResetModel();
    repository->categories(m_folders);
    endResetModel();
    repository->load(m_items);
}

void MediaLibraryModel::mergeItems(const QVector<MediaLibraryItem> &items)
{
    QHash<QString, int> rows;
    for (int i = 0; i < m_items.size(); ++i)
        rows.insert(m_items.at(i).uuid, i);
    beginResetModel();
    for (const MediaLibraryItem &item : items) {
        const auto it = rows.constFind(item.uuid);
        if (it != rows.constEnd())
            m_items[it.value()] = item;
        else
            m_items.append(item);
    }
    endResetModel();
}

int MediaLibraryModel::rowOfUuid(const QString &uuid) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i) == uuid)
            return i;
    }
    return -1;
}

MediaLibraryItem MediaLibraryModel::itemByUuid(const QString &uuid) const
{
    const int row = rowOfUuid(uuid);
    return row < 0 ? MediaLibraryItem() : m_items.at(row);
}

MediaLibraryItem MediaLibraryModel::itemAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return MediaLibraryItem();
    return m_items.at(index.row());
}

QModelIndex MediaLibraryModel::indexOfUuid(const QString &uuid) const
{
    const int row = rowOfUuid(uuid);
    return row < 0 ? QModelIndex() : createIndex(row, 0);
}

QVariant MediaLibraryModel::dataForUuid(const QString &uuid, int role) const
{
    return data(indexOfUuid(uuid), role);
}

QVector<MediaLibraryItem> &MediaLibraryModel::items()
{
    return m_items;
}

const QVector<MediaLibraryItem> &MediaLibraryModel::items() const
{
    return m_items;
}

const QVector<MediaFolder> &MediaLibraryModel::folders() const
{
    return m_folders;
}

void MediaLibraryModel::setItemFolder(int mode, const QString &itemUuid,
                                      const QString &newFolderUuid, bool keepMediaFolder)
{
    const int row = rowOfUuid(itemUuid);
    if (row < 0)
        return;
    MediaLibraryItem &item = m_items[row];
    bool changed = false;
    if (mode == 2) {
        const bool hadMedia = keepMediaFolder && item.folders.contains(MediaFolderUuid);
        if (!item.folders.isEmpty()) {
            item.folders.clear();
            changed = true;
        }
        if (hadMedia)
            item.folders.append(MediaFolderUuid);
    }
    if (!item.folders.contains(newFolderUuid)) {
        item.folders.append(newFolderUuid);
        changed = true;
    }
    if (!changed)
        return;
    const QModelIndex idx = createIndex(row, 0);
    emit dataChanged(idx, idx, {});
    emit itemFolderChanged(itemUuid, newFolderUuid);
}

void MediaLibraryModel::removeByUuid(const QString &uuid)
{
    const int row = rowOfUuid(uuid);
    if (row < 0)
        return;
    if (m_items.at(row).isUsed) {
        setItemFolder(2, uuid, RemovedItemsFolderUuid, false);
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_items.remove(row);
    endRemoveRows();
}

void MediaLibraryModel::removeItemsOfFolder(const QString &folderUuid)
{
    for (int row = m_items.size() - 1; row >= 0; --row) {
        if (!m_items.at(row).folders.contains(folderUuid))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_items.remove(row);
        endRemoveRows();
    }
}

qint64 MediaLibraryModel::refreshFileInfos(bool onlyUsed)
{
    qint64 total = 0;
    for (MediaLibraryItem &item : m_items) {
        if (!isMediaFileType(item.type) || (onlyUsed && !item.isUsed))
            continue;
        item.fileInfo.refresh();
        total += item.fileInfo.size();
    }
    return total;
}
