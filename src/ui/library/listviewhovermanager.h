#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class QAbstractItemModel;
class QAbstractItemView;
class QAbstractScrollArea;

// Follows the mouse over an item view and reports the one hovered item, in coordinates of the
// view's source model (the proxy's source when the view shows a proxy), through two hooks.
// Hover follows the view's entered and viewportEntered signals, scrolling, focus-in, show,
// leave and hide; the owning view asks for a recomputation after its own changes.
class ListViewHoverManager : public QObject
{
public:
    // The view must be a QAbstractItemView.
    ListViewHoverManager(QAbstractScrollArea *view, QObject *parent);
    ~ListViewHoverManager() override;

    virtual void setHoveredIndex(const QModelIndex &viewIndex);

    QModelIndex hoveredIndex() const { return m_hovered; }
    void clearHover();
    // The hovered item from the cursor: the item under it while the view is under the mouse.
    void updateHoveredIndex();
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const;
    QModelIndex mapToSource(const QModelIndex &viewIndex) const;
    QAbstractItemModel *sourceModel() const;
    QAbstractItemView *view() const { return m_view; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    virtual void onHoverEnter(const QModelIndex &sourceIndex);
    virtual void onHoverLeave(const QModelIndex &sourceIndex);

private:
    QPersistentModelIndex m_hovered;
    bool m_hadValidHover = false;
    QAbstractItemView *m_view;
};
