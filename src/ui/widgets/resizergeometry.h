#pragma once

#include "ui/widgets/resizeroverlay.h"

#include <QMap>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QVector>

// The rectangle editor's geometry as plain functions of rectangles, appearance and allowed
// operations, so every rule can be checked without a window. Operations are the values of
// ResizerOverlay::Operation; rectangles are in the overlay's pixels.
namespace ResizerGeometry {

// No drag makes the selection smaller than this on either side.
int minimumSize(const ResizerOverlay::Appearance &appearance);

bool isFinite(const QRectF &rect);
bool isStrictlyInside(const QRectF &rect, const QRectF &work);
// Moves the rectangle back into work without resizing it: left, top, right, bottom in turn.
QRectF movedInside(const QRectF &rect, const QRectF &work);

// The hit zone of each allowed operation; none for a null selection.
QMap<int, QRect> hitZones(const QRectF &selection, const ResizerOverlay::Appearance &appearance,
                          int allowedOperations);
// Edges and corners win over Move; Noop when no zone holds the point.
int hitTest(const QMap<int, QRect> &zones, const QPoint &pos);

// The selection after dragging `start` by `offset` with the operation. A ratio above 0 keeps the
// aspect (width / height); otherwise every edge moves freely.
QRectF dragged(int operation, const QRectF &start, const QRectF &work, const QPoint &offset,
               double aspectRatio, int minimumSize);

// The offset of an arrow key (10 px with Ctrl or Shift, else 1); false for any other key.
bool arrowKeyOffset(int key, Qt::KeyboardModifiers modifiers, QPoint *offset);

// The handles to paint, each with its operation, in painting order.
QVector<QPair<int, QRect>> handles(const QRectF &selection,
                                   const ResizerOverlay::Appearance &appearance,
                                   int allowedOperations);
// The rectangle the selection frame is drawn on.
QRect frameRect(const QRectF &selection, const ResizerOverlay::Appearance &appearance);

} // namespace ResizerGeometry
