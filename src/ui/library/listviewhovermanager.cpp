/*
 * Tracks the one hovered item of an item view and reports changes through the onHoverEnter and
 * onHoverLeave hooks, in source-model indexes. The view's entered signal sets the hover directly.
 * Scrolling, focus-in and show recompute it from the cursor position, while leaving, hiding or
 * entering empty viewport clear it. Every path ends in setHoveredIndex, which calls leave before
 * enter.
 */
#include "ui/library/listviewhovermanager.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCursor>
#include <QEvent>
#include <QScrollBar>

ListViewHoverManager::ListViewHoverManager(QAbstractScrollArea *view, QObject *parent)
    : QObject(parent), m_view(qobject_cast<QAbstractItemView *>(view))
{
    setObjectName(QStringLiteral("HoverManager"));
    // Without an item view nothing is wired and the hover stays empty.
    if (!m_view)
        return;
    // The view emits entered only while mouse tracking is on.
    m_view->setMouseTracking(true);
    m_view->installEventFilter(this);
    connect(m_view, &QAbstractItemView::entered, this,
            [this](const QModelIndex &index) { setHoveredIndex(index); });
    connect(m_view, &QAbstractItemView::viewportEntered, this, [this] { clearHover(); });
    // Scrolling moves items under a still cursor, so the hover is recomputed from the cursor.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateHoveredIndex(); });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateHoveredIndex(); });
}

ListViewHoverManager::~ListViewHoverManager() = default;

QAbstractItemModel *ListViewHoverManager::sourceModel() const
{
    QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    // Only one proxy level is looked through.
    if (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
        return proxy->sourceModel();
    return model;
}

QModelIndex ListViewHoverManager::mapToSource(const QModelIndex &viewIndex) const
{
    auto *proxy = m_view ? qobject_cast<QAbstractProxyModel *>(m_view->model()) : nullptr;
    // A proxy only maps its own indexes; anything else has no place in the source model.
    if (proxy)
        return viewIndex.model() == proxy ? proxy->mapToSource(viewIndex) : QModelIndex();
    return viewIndex;
}

QModelIndex ListViewHoverManager::mapFromSource(const QModelIndex &sourceIndex) const
{
    auto *proxy = m_view ? qobject_cast<QAbstractProxyModel *>(m_view->model()) : nullptr;
    if (proxy)
        return sourceIndex.model() == proxy->sourceModel() ? proxy->mapFromSource(sourceIndex)
                                                           : QModelIndex();
    return sourceIndex;
}

void ListViewHoverManager::setHoveredIndex(const QModelIndex &viewIndex)
{
    const QModelIndex index = mapToSource(viewIndex);
    // A hovered row that was removed meanwhile reads as invalid: moving on from it is a change.
    const bool lostRow = m_hadValidHover && !m_hovered.isValid();
    if (m_hovered == index && !lostRow)
        return;
    if (m_hovered.isValid())
        onHoverLeave(m_hovered);
    m_hovered = index;
    m_hadValidHover = index.isValid();
    if (m_hovered.isValid())
        onHoverEnter(m_hovered);
}

void ListViewHoverManager::clearHover()
{
    setHoveredIndex(QModelIndex());
}

void ListViewHoverManager::updateHoveredIndex()
{
    QModelIndex index;
    // Without the mouse over the view the hover is cleared, not taken from a stale cursor
    // position.
    if (m_view && m_view->viewport()->isVisible() && m_view->testAttribute(Qt::WA_UnderMouse))
        index = m_view->indexAt(m_view->viewport()->mapFromGlobal(QCursor::pos()));
    setHoveredIndex(index);
}

bool ListViewHoverManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::Show:
        updateHoveredIndex();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        setHoveredIndex(QModelIndex());
        break;
    default:
        break;
    }
    // Events are only observed, never consumed.
    return false;
}

void ListViewHoverManager::onHoverEnter(const QModelIndex &) {}

void ListViewHoverManager::onHoverLeave(const QModelIndex &) {}
