/*
 * Drives the hover preview of library tiles. Entering an item stamps the current time into the
 * model's hover start role; for items that have a hover preview, it also starts a repeating timer.
 * Each tick re-announces the hovered item's decoration so its tile repaints. Leaving clears the
 * stamp, stops the timer and passes the leave on to a MediaLibraryView.
 */
#include "ui/library/previewanimationmanager.h"

#include "repositories/medialibrarymodel.h"
#include "ui/library/medialibraryview.h"

#include <QDateTime>

namespace {

// Period of the repeating timer, one repaint request per tick.
constexpr int kPreviewFrameIntervalMs = 50;

} // namespace

PreviewAnimationManager::PreviewAnimationManager(QAbstractScrollArea *view)
    : ListViewHoverManager(view, view)
{
    setObjectName(QStringLiteral("PreviewAnimationManager"));
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, [this] { onTimeout(); });
}

PreviewAnimationManager::~PreviewAnimationManager() = default;

void PreviewAnimationManager::onHoverEnter(const QModelIndex &sourceIndex)
{
    QAbstractItemModel *model = sourceModel();
    // Only the view's own items are stamped: an index of another model is left alone.
    if (model && sourceIndex.model() == model)
        model->setData(sourceIndex, QDateTime::currentMSecsSinceEpoch(),
                       MediaLibraryModel::HoverStartRole);
    // Read from the index's own model, so the timer can start even when the stamp above was
    // skipped.
    if (sourceIndex.data(MediaLibraryModel::HasHoverPreviewRole).toBool())
        m_timer.start(kPreviewFrameIntervalMs);
}

void PreviewAnimationManager::onHoverLeave(const QModelIndex &sourceIndex)
{
    QAbstractItemModel *model = sourceModel();
    if (model && sourceIndex.model() == model)
        model->setData(sourceIndex, 0, MediaLibraryModel::HoverStartRole);
    // Stopped on every leave, even when no preview was running.
    m_timer.stop();
    if (auto *libraryView = qobject_cast<MediaLibraryView *>(view()))
        emit libraryView->indexLeaved(sourceIndex);
}

void PreviewAnimationManager::onTimeout()
{
    const QModelIndex hovered = hoveredIndex();
    QAbstractItemModel *model = sourceModel();
    // Ticks with no hovered index, or a hovered index from another model, repaint nothing but keep
    // the timer running.
    if (hovered.isValid() && model && hovered.model() == model)
        emit model->dataChanged(hovered, hovered, {Qt::DecorationRole});
}
