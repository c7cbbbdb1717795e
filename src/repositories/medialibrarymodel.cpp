/*
 * Presents the items of one media library as a flat, single-column Qt item model whose rows are
 * the positions in m_items. data and setData map custom roles onto item fields, and setData emits
 * dataChanged only when a field really changed. Folder membership is the list of folder uuids each
 * item carries, and the owned MediaFolderModel supplies folder titles. Items come from and go back
 * to a repository, can be merged, moved between folders or removed by uuid. Uuid lookups scan the
 * vector linearly, and the destructor stops any running import first.
 */
#include "repositories/medialibrarymodel.h"

#include "core/time.h"
#include "document/mimedata.h"
#include "repositories/basemediarepository.h"
#include "repositories/mediafoldermodel.h"
#include "repositories/mediafolderuuids.h"
#include "shared/fileutils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMimeData>
#include <QSize>
#include <QTimer>
#include <atomic>

namespace {

// Shared by every model instance and switched through the static setter, so turning it on changes
// tool tips in all libraries.
std::atomic<bool> g_diagnosticToolTips{false};

QString trLibrary(const char *text)
{
    return QCoreApplication::translate("MainWindow_MediaLibrary", text);
}

bool isMediaFileType(Enums::ClipType type)
{
    return type == Enums::VideoClip || type == Enums::AudioClip || type == Enums::PhotoClip;
}

} // namespace

MediaLibraryModel::MediaLibraryModel(QObject *parent)
    : QAbstractItemModel(parent), m_folderModel(new MediaFolderModel(this))
{
    // Registered by name so the selectRequest signal can carry persistent indexes through queued
    // connections.
    qRegisterMetaType<QVector<QPersistentModelIndex>>("QVector<QPersistentModelIndex>");
}

MediaLibraryModel::~MediaLibraryModel()
{
    abandonImport();
}

void MediaLibraryModel::setDiagnosticToolTips(bool on)
{
    g_diagnosticToolTips = on;
}

bool MediaLibraryModel::diagnosticToolTips()
{
    return g_diagnosticToolTips;
}

QModelIndex MediaLibraryModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 of the invisible root exists; any other request yields an invalid index.
    if (column != 0 || parent.isValid() || row < 0 || row >= m_items.size())
        return {};
    return createIndex(row, column);
}

QModelIndex MediaLibraryModel::parent(const QModelIndex &) const
{
    // No item has a parent, which keeps the model a plain list.
    return {};
}

int MediaLibraryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: items have no children (views would otherwise expand every item).
    return parent.isValid() ? 0 : m_items.size();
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
        return item.displayTitle();
    case Qt::ToolTipRole:
        // The flag is read on every tool-tip request, so switching it takes effect on the next
        // hover without any reset.
        return g_diagnosticToolTips ? diagnosticToolTip(item) : toolTip(item);
    case Qt::DecorationRole: {
        const QString icon = item.properties.value(MediaLibraryItemProperties::IconPath).toString();
        // An empty path returns an invalid variant, so views draw no icon at all.
        return icon.isEmpty() ? QVariant() : QVariant(icon);
    }
    // Both roles expose the uuid; there is no separate numeric id.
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
        // Missing properties fall back to an empty QSize, rotation 0 and no audio, so callers
        // always get a usable type.
        return item.properties.value(MediaLibraryItemProperties::ImageSize, QSize());
    case RotationRole:
        return item.properties.value(MediaLibraryItemProperties::Rotation, 0);
    case HasAudioRole:
        return item.properties.value(MediaLibraryItemProperties::HasAudioSubtrack, false);
    case PropertiesRole:
        return QVariantHash(item.properties);
    case FavoriteRole:
        // Being a favourite means only that the favourites folder uuid is in the item's folder
        // list.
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
        // An alias path, when set, is what gets decoded instead of the file itself.
        return item.aliasFilePath.isEmpty() ? item.fileInfo.absoluteFilePath() : item.aliasFilePath;
    case HoverStartRole:
        return item.hoverStartTime;
    case HasHoverPreviewRole:
        // Only video clips offer a hover preview, whatever the enabled flag says.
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
    // Nothing is emitted when the value was refused or equal to the stored one.
    if (!setItemData(index.row(), value, role))
        return false;
    QVector<int> roles{role};
    // The hover start and the preview switch change the thumbnail, so views must repaint the
    // decoration as well.
    if (role == HoverStartRole || role == HoverPreviewEnabledRole)
        roles.append(Qt::DecorationRole);
    emit dataChanged(index, index, roles);
    return true;
}

namespace {

// Stores the value in the field unless it is equal; true when it changed.
template <typename T> bool assignIfChanged(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

// Returns true only when the stored value changed, except FilePathRole, which always replaces the
// file info and reports true; the row must already be valid.
bool MediaLibraryModel::setItemData(int row, const QVariant &value, int role)
{
    MediaLibraryItem &item = m_items[row];
    switch (role) {
    case Qt::EditRole:
    case TitleRole:
        // The && stops before assigning, so without Rename permission the title stays untouched.
        return item.permission.Rename && assignIfChanged(item.title, value.toString());
    case FilePathRole:
        item.fileInfo = QFileInfo(value.toString());
        return true;
    case IsUsedRole: {
        if (!assignIfChanged(item.isUsed, value.toBool()))
            return false;
        const QString uuid = item.uuid;
        // The uuid and the decision are taken before the signal, since a connected slot may change
        // m_items and invalidate the item reference.
        const bool removeLater = !item.isUsed && item.folders.contains(RemovedItemsFolderUuid);
        emit isUsedChanged(uuid);
        if (removeLater)
            QTimer::singleShot(0, this, [this, uuid] { removeByUuid(uuid); });
        return true;
    }
    case TimeAddedRole:
        return assignIfChanged(item.timeAdded, value.toDateTime());
    case FavoriteRole: {
        const bool favourite = value.toBool();
        // Returning early when membership already matches keeps the favourites uuid from being
        // appended twice.
        if (favourite == item.folders.contains(FavoritesFolderUuid))
            return false;
        if (favourite)
            item.folders.append(FavoritesFolderUuid);
        else
            item.folders.removeAll(FavoritesFolderUuid);
        emit favoritesChanged();
        return true;
    }
    case CanPlaceOnTimelineRole:
        return assignIfChanged(item.permission.PlaceOnTimeline, value.toBool());
    case CanRemoveRole:
        return assignIfChanged(item.permission.Remove, value.toBool());
    case HoverStartRole:
        return assignIfChanged(item.hoverStartTime, value.toLongLong());
    case HoverPreviewEnabledRole:
        return assignIfChanged(item.hoverPreviewEnabled, value.toBool());
    case EffectOrderRole:
        return assignIfChanged(item.effectOrder, qint32(value.toInt()));
    default:
        return false;
    }
}

// An existing file shows its native path and size, plus image size (e.g. 1920×1080) and duration
// when known. A missing file shows only its path, a colour sample its title, and anything else
// nothing.
QString MediaLibraryModel::toolTip(const MediaLibraryItem &item) const
{
    const QString path = QDir::toNativeSeparators(item.fileInfo.absoluteFilePath());
    if (item.fileInfo.exists()) {
        QString text = path + QLatin1Char('\n') + trLibrary("File size:") + QLatin1Char(' ') +
                       FileUtils::humanReadableSize(item.fileInfo.size());
        const QVariant size = item.properties.value(MediaLibraryItemProperties::ImageSize);
        if (size.isValid() && !size.toSize().isEmpty()) {
            text += QLatin1Char('\n') + trLibrary("Image size:") + QLatin1Char(' ') +
                    QStringLiteral("%1%2%3")
                        .arg(size.toSize().width())
                        .arg(QChar(0x00D7))
                        .arg(size.toSize().height());
        }
        const QVariant duration = item.properties.value(MediaLibraryItemProperties::Duration);
        const Time time = duration.value<Time>();
        // A zero or invalid duration is left off rather than shown as 0.
        if (duration.isValid() && time.isValid() && !time.isZero()) {
            const QPair<QString, QString> parts = time.toButtonString();
            text += QLatin1Char('\n') + trLibrary("Duration:") + QLatin1Char(' ') + parts.first +
                    QLatin1Char('.') + parts.second;
        }
        return text;
    }
    if (!item.fileInfo.absoluteFilePath().isEmpty())
        return path;
    if (item.type == Enums::ColorClip)
        return item.displayTitle();
    return QString();
}

QString MediaLibraryModel::diagnosticToolTip(const MediaLibraryItem &item) const
{
    QString text;
    QDebug d(&text);
    d.noquote().nospace();
    d << "Type:\t\t" << item.type << "\nUuid:\t\t" << item.uuid << "\nTitle:\t\t" << item.title
      << "\nUntranslatedTitle:\t" << item.untranslatedTitle << "\nTranslationContext:\t"
      << item.translationContext << "\nFilePath:\t" << item.fileInfo.absoluteFilePath()
      << "\nTimeAdded:\t" << item.timeAdded << "\nPermissions:\t"
      << MediaLibraryItem::permissionsToString(item.permission) << "\nBrush:\t\t" << item.brush
      << ", " << item.brush.color().name() << "\n---";
    for (auto it = item.properties.constBegin(); it != item.properties.constEnd(); ++it)
        d << "\nProperty: " << it.key() << ", value: " << it.value();
    d << "\n---";
    for (const QString &folder : item.folders) {
        // Each folder uuid is cut to its first 12 characters, followed by the folder title when
        // the folder model knows that uuid, else by nothing.
        const QModelIndex folderIndex = m_folderModel->indexOfUuid(folder);
        d << "\nFolder: " << folder.left(12) << "..."
          << " " << (folderIndex.isValid() ? folderIndex.data().toString() : QString());
    }
    if (item.type == Enums::EffectClip)
        d << "\nEffectOrder: " << item.effectOrder;
    return text;
}

QStringList MediaLibraryModel::mimeTypes() const
{
    return MimeData::formats(1);
}

QMimeData *MediaLibraryModel::mimeData(const QModelIndexList &indexes) const
{
    // An empty selection yields no mime data, so no drag starts.
    if (indexes.isEmpty())
        return nullptr;
    return MimeData::encodeLibraryItems(indexes);
}

Qt::ItemFlags MediaLibraryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return Qt::NoItemFlags;
    const MediaLibraryItem &item = m_items.at(index.row());
    // Items are editable only when renaming is permitted, and draggable only once they have a
    // defined clip type.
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
    // Folders are filled before the items are loaded.
    m_folderModel->resetFromRepository(repository);
    // Items are loaded straight into the vector without reset signals, so this must happen before
    // a view is attached.
    repository->load(m_items);
}

void MediaLibraryModel::saveToRepository(BaseMediaRepository *repository) const
{
    if (!repository)
        return;
    // Folders are saved before items.
    repository->saveCategories(m_folderModel->folders());
    repository->saveFavorites(m_items);
}

void MediaLibraryModel::mergeItems(const QVector<MediaLibraryItem> &items)
{
    // The uuid-to-row map is built from the rows present before merging. For example, rows [A, B]
    // merged with [B', C] become [A, B', C].
    QHash<QString, int> rows;
    for (int i = 0; i < m_items.size(); ++i)
        rows.insert(m_items.at(i).uuid, i);
    // A full reset is emitted instead of per-row signals, so views lose their selection and scroll
    // position.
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
    // An unknown uuid gives a default item with UndefinedClip type and an empty uuid.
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

QModelIndex MediaLibraryModel::indexOfFile(const QFileInfo &file) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        // Returns the first row whose file info compares equal.
        if (m_items.at(i).fileInfo == file)
            return createIndex(i, 0);
    }
    return {};
}

QVariant MediaLibraryModel::dataForUuid(const QString &uuid, int role) const
{
    return data(indexOfUuid(uuid), role);
}

QVector<MediaLibraryItem> &MediaLibraryModel::items()
{
    // Changes made through this reference emit no model signals.
    return m_items;
}

const QVector<MediaLibraryItem> &MediaLibraryModel::items() const
{
    return m_items;
}

const QVector<MediaFolder> &MediaLibraryModel::folders() const
{
    return m_folderModel->folders();
}

MediaFolderModel *MediaLibraryModel::folderModel() const
{
    return m_folderModel;
}

int MediaLibraryModel::itemCountInFolder(const QString &folderUuid) const
{
    // The empty uuid stands for the All folder and counts every item.
    if (folderUuid.isEmpty())
        return m_items.size();
    int count = 0;
    for (const MediaLibraryItem &item : m_items) {
        if (item.folders.contains(folderUuid))
            ++count;
    }
    return count;
}

void MediaLibraryModel::setItemFolder(int mode, const QString &itemUuid,
                                      const QString &newFolderUuid, bool keepMediaFolder)
{
    const int row = rowOfUuid(itemUuid);
    if (row < 0)
        return;
    MediaLibraryItem &item = m_items[row];
    bool changed = false;
    // Mode 2 replaces the whole folder list, keeping the media folder only when asked and already
    // present; every other mode just adds the folder. For example, [Media, Fav] moved to Removed
    // with keepMediaFolder becomes [Media, Removed].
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
    // An empty role list tells views that every role of the row may have changed.
    emit dataChanged(idx, idx, {});
    emit itemFolderChanged(itemUuid, newFolderUuid);
}

void MediaLibraryModel::removeByUuid(const QString &uuid)
{
    const int row = rowOfUuid(uuid);
    if (row < 0)
        return;
    // An item still in use is only moved into the removed-items folder; the IsUsedRole path
    // deletes it once it is no longer used.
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
    // Walking backwards keeps the indexes of the rows not yet visited valid after each removal.
    for (int row = m_items.size() - 1; row >= 0; --row) {
        if (!m_items.at(row).folders.contains(folderUuid))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_items.remove(row);
        endRemoveRows();
    }
}

void MediaLibraryModel::refreshAll()
{
    for (MediaLibraryItem &item : m_items)
        item.effectOrder = -1;
    // With no rows, index(-1, 0) would be invalid, so no signal is sent.
    if (m_items.isEmpty())
        return;
    emit dataChanged(index(0, 0), index(m_items.size() - 1, 0), {Qt::DisplayRole, EffectOrderRole});
}

qint64 MediaLibraryModel::refreshFileInfos(bool onlyUsed)
{
    qint64 total = 0;
    for (MediaLibraryItem &item : m_items) {
        // Pictures compiled into the program (the stickers) are not the project's media.
        if (!isMediaFileType(item.type) || (onlyUsed && !item.isUsed) ||
            item.fileInfo.filePath().startsWith(QLatin1String(":/")))
            continue;
        // Refreshing re-reads the file from disk first; a file that no longer exists adds a size
        // of 0.
        item.fileInfo.refresh();
        total += item.fileInfo.size();
    }
    return total;
}
