/*
 * Declares the proxy's filter flags and sort modes, a setter and a read-only getter for each
 * filter value, and one change signal per filter. A further signal, filtersChanged, reports the
 * combined set of active filters. The filter values live in plain fields, and the active flags are
 * derived from them on demand.
 */
#pragma once

#include "document/types.h"

#include <QSortFilterProxyModel>
#include <QStringList>

// Filters and orders the items of a MediaLibraryModel for one view.
class MediaLibraryProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // Distinct bits let several filters combine into one FilterTypes value, as returned by
    // activeFilters and taken by resetFilters.
    enum class FilterType {
        AlwaysShowUuids = 1,
        CertainFolder = 2,
        ExcludeFolder = 4,
        ClipType = 8,
        String = 16,
    };
    Q_DECLARE_FLAGS(FilterTypes, FilterType)
    Q_FLAG(FilterTypes)

    enum SortType {
        SortByTimeAdded = 0,
        SortByTitle = 1,
        SortByDuration = 2,
        SortByClipType = 3,
        SortBySourceOrder = 4,
    };
    Q_ENUM(SortType)

    explicit MediaLibraryProxyModel(QObject *parent = nullptr);
    ~MediaLibraryProxyModel() override;

    void setAlwaysShowUuids(const QStringList &uuids);
    void setFolderUuid(const QString &uuid);
    void setExcludedFolders(const QStringList &folders);
    void setFilterString(const QString &text);
    void setFilterClipType(Enums::ClipTypes types);
    // Sorts at once, even when the type is the same.
    void setSortType(SortType type);
    // Clears the listed filters that are active; inactive ones in the mask are ignored.
    void resetFilters(FilterTypes filters);

    QStringList alwaysShowUuids() const { return m_alwaysShowUuids; }
    QString folderUuid() const { return m_folderUuid; }
    QStringList excludedFolders() const { return m_excludedFolders; }
    QString filterString() const { return m_filterString; }
    Enums::ClipTypes filterClipType() const { return m_filterClipType; }
    SortType sortType() const { return m_sortType; }
    FilterTypes activeFilters() const;

signals:
    void alwaysShowUuidsChanged(const QStringList &uuids);
    void folderUuidChanged(const QString &uuid);
    void excludedFoldersChanged(const QStringList &folders);
    void filterStringChanged(const QString &text);
    void filterClipTypeChanged(Enums::ClipTypes types);
    // Carries the new set of active filters, and is emitted only when that set differs from the
    // previous one.
    void filtersChanged(MediaLibraryProxyModel::FilterTypes filterTypes);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // Stores the value when it differs, re-filters and emits the filter's own signal.
    template <typename T, typename Signal> void setFilter(T &field, const T &value, Signal signal);

    QStringList m_alwaysShowUuids;
    QString m_folderUuid;
    QStringList m_excludedFolders;
    QString m_filterString;
    // UndefinedClip means the clip-type filter is off.
    Enums::ClipTypes m_filterClipType = Enums::UndefinedClip;
    // A new proxy keeps the source model's row order until a sort type is set.
    SortType m_sortType = SortBySourceOrder;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MediaLibraryProxyModel::FilterTypes)
