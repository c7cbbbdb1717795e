/*
 * Narrows and orders the rows of a MediaLibraryModel for one view. Each setter goes through
 * setFilter, which stores the new value, re-runs filterAcceptsRow over the source and emits the
 * field's own signal. It also emits filtersChanged when the set of active filters reported by
 * activeFilters changes. filterAcceptsRow reads the item behind each source row and applies the
 * filters in a fixed order, and the always-shown uuids override every other rule. lessThan reads
 * model roles according to m_sortType, which setSortType changes and applies at once.
 */
#include "repositories/medialibraryproxymodel.h"

#include "core/time.h"
#include "repositories/medialibrarymodel.h"

#include <QDateTime>
#include <QDir>

MediaLibraryProxyModel::MediaLibraryProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // The change signals carry these; queued receivers and spies need them registered.
    qRegisterMetaType<MediaLibraryProxyModel::FilterTypes>("MediaLibraryProxyModel::FilterTypes");
    qRegisterMetaType<Enums::ClipTypes>("Enums::ClipTypes");
}

MediaLibraryProxyModel::~MediaLibraryProxyModel() = default;

MediaLibraryProxyModel::FilterTypes MediaLibraryProxyModel::activeFilters() const
{
    // The flags are derived from the fields rather than stored, so they can never disagree with
    // the stored values.
    FilterTypes active;
    if (!m_alwaysShowUuids.isEmpty())
        active |= FilterType::AlwaysShowUuids;
    if (!m_folderUuid.isEmpty())
        active |= FilterType::CertainFolder;
    if (!m_excludedFolders.isEmpty())
        active |= FilterType::ExcludeFolder;
    // The clip-type filter is off only while it equals UndefinedClip.
    if (m_filterClipType != Enums::ClipTypes(Enums::UndefinedClip))
        active |= FilterType::ClipType;
    if (!m_filterString.isEmpty())
        active |= FilterType::String;
    return active;
}

template <typename T, typename Signal>
void MediaLibraryProxyModel::setFilter(T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    // The set is taken before the assignment so that filtersChanged fires only on a real switch.
    // Changing the string from "ab" to "abc" keeps String active and emits just
    // filterStringChanged, while "" to "a" also emits filtersChanged.
    const FilterTypes before = activeFilters();
    field = value;
    // Re-filtering comes before the signals, so receivers already see the new rows.
    invalidateFilter();
    emit(this->*signal)(value);
    const FilterTypes after = activeFilters();
    if (after != before)
        emit filtersChanged(after);
}

void MediaLibraryProxyModel::setAlwaysShowUuids(const QStringList &uuids)
{
    setFilter(m_alwaysShowUuids, uuids, &MediaLibraryProxyModel::alwaysShowUuidsChanged);
}

void MediaLibraryProxyModel::setFolderUuid(const QString &uuid)
{
    setFilter(m_folderUuid, uuid, &MediaLibraryProxyModel::folderUuidChanged);
}

void MediaLibraryProxyModel::setExcludedFolders(const QStringList &folders)
{
    setFilter(m_excludedFolders, folders, &MediaLibraryProxyModel::excludedFoldersChanged);
}

void MediaLibraryProxyModel::setFilterString(const QString &text)
{
    setFilter(m_filterString, text, &MediaLibraryProxyModel::filterStringChanged);
}

void MediaLibraryProxyModel::setFilterClipType(Enums::ClipTypes types)
{
    setFilter(m_filterClipType, types, &MediaLibraryProxyModel::filterClipTypeChanged);
}

void MediaLibraryProxyModel::setSortType(SortType type)
{
    // Column 0 and ascending order are fixed; every ordering comes from lessThan reading
    // m_sortType.
    m_sortType = type;
    sort(0, Qt::AscendingOrder);
    invalidate();
}

void MediaLibraryProxyModel::resetFilters(FilterTypes filters)
{
    const FilterTypes before = activeFilters();
    // Only filters that are both requested and currently active are touched. Asking for String |
    // ClipType while only String is active clears just the string and emits no clip-type signal.
    const FilterTypes clear = before & filters;
    // Nothing to clear means no re-filter and no signals.
    if (!clear)
        return;
    if (clear & FilterType::AlwaysShowUuids)
        m_alwaysShowUuids.clear();
    if (clear & FilterType::CertainFolder)
        m_folderUuid.clear();
    if (clear & FilterType::ExcludeFolder)
        m_excludedFolders.clear();
    if (clear & FilterType::String)
        m_filterString.clear();
    if (clear & FilterType::ClipType)
        m_filterClipType = Enums::UndefinedClip;
    // All fields are cleared before the single re-filter and before any signal, so each receiver
    // sees every requested filter already reset.
    invalidateFilter();
    if (clear & FilterType::AlwaysShowUuids)
        emit alwaysShowUuidsChanged(m_alwaysShowUuids);
    if (clear & FilterType::CertainFolder)
        emit folderUuidChanged(m_folderUuid);
    if (clear & FilterType::ExcludeFolder)
        emit excludedFoldersChanged(m_excludedFolders);
    if (clear & FilterType::String)
        emit filterStringChanged(m_filterString);
    if (clear & FilterType::ClipType)
        emit filterClipTypeChanged(m_filterClipType);
    // Always emitted here, since at least one filter went from active to inactive.
    emit filtersChanged(activeFilters());
}

bool MediaLibraryProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Any other source model is shown unfiltered.
    const auto *library = qobject_cast<const MediaLibraryModel *>(sourceModel());
    if (!library)
        return true;
    const QModelIndex index = library->index(sourceRow, 0, sourceParent);
    if (!index.isValid())
        return true;
    const MediaLibraryItem item = library->itemAt(index);

    // A listed uuid shows the item even if it lies outside the folder, sits in an excluded folder
    // or fails the type or text filters.
    if (!m_alwaysShowUuids.isEmpty() && m_alwaysShowUuids.contains(item.uuid))
        return true;
    if (!m_folderUuid.isEmpty() && !item.folders.contains(m_folderUuid))
        return false;
    // Any one matching excluded folder hides the item.
    for (const QString &excluded : m_excludedFolders) {
        if (item.folders.contains(excluded))
            return false;
    }
    if (m_filterClipType != Enums::ClipTypes(Enums::UndefinedClip)) {
        const int type = int(item.type);
        const int filter = int(m_filterClipType);
        // The item's type bits must all lie inside the filter. With a filter of bits 2 and 4, a
        // type of 2 passes and a type of 8 fails; a type of zero passes only when the filter is
        // zero as well.
        const bool inSet = (type & ~filter) == 0 && (type != 0 || filter == 0);
        if (!inSet)
            return false;
    }
    if (!m_filterString.isEmpty()) {
        // The text matches, case-insensitively, either the title or the file path written with the
        // platform's own separators.
        if (item.title.contains(m_filterString, Qt::CaseInsensitive))
            return true;
        return QDir::toNativeSeparators(item.fileInfo.filePath())
            .contains(m_filterString, Qt::CaseInsensitive);
    }
    return true;
}

bool MediaLibraryProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    switch (m_sortType) {
    case SortByTimeAdded: {
        const QDateTime a = left.data(MediaLibraryModel::TimeAddedRole).toDateTime();
        const QDateTime b = right.data(MediaLibraryModel::TimeAddedRole).toDateTime();
        // Equal times fall back to the source row, so items added at the same moment keep a stable
        // order.
        if (a != b)
            return a < b;
        return left.row() < right.row();
    }
    case SortByTitle:
        // Compares lowercased titles so that letter case does not split the order.
        return left.data(MediaLibraryModel::TitleRole).toString().toLower() <
               right.data(MediaLibraryModel::TitleRole).toString().toLower();
    case SortByDuration: {
        auto ticks = [](const QModelIndex &i) {
            const Time t = i.data(MediaLibraryModel::DurationRole).value<Time>();
            // A missing or invalid duration sorts as zero ticks, that is, first.
            return t.isValid() ? t.ticks() : 0;
        };
        return ticks(left) < ticks(right);
    }
    case SortByClipType:
        return left.data(MediaLibraryModel::ClipTypeRole).toInt() <
               right.data(MediaLibraryModel::ClipTypeRole).toInt();
    case SortBySourceOrder:
    default:
        // Unknown sort types also keep the source order.
        return left.row() < right.row();
    }
}
