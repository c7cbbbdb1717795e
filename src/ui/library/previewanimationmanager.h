#pragma once

#include "ui/library/listviewhovermanager.h"

#include <QTimer>

// The hover preview of library tiles: hovering an item stamps its hover start time into the
// model, which the tile painter turns into preview frames; while a video is hovered the tile is
// repainted 20 times a second. Works over any item view.
class PreviewAnimationManager : public ListViewHoverManager
{
public:
    explicit PreviewAnimationManager(QAbstractScrollArea *view);
    ~PreviewAnimationManager() override;

    // For tests and diagnostics.
    const QTimer &timer() const { return m_timer; }

protected:
    void onHoverEnter(const QModelIndex &sourceIndex) override;
    void onHoverLeave(const QModelIndex &sourceIndex) override;

private:
    void onTimeout();

    QTimer m_timer;
};
