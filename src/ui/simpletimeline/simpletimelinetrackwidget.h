#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>

class QAbstractScrollArea;
class SimpleTimelineClipWidget;

// One row of the storyboard: the clip tiles in document order, ended by a stretching spacer.
// The row never edits the document: it shows where a library drop or a tile moved by mouse
// would land with a placeholder and reports the result as a request. It also moves the
// selection by keys and, five seconds after each change, checks its layout against the clip
// order (a finding is logged and counted, never repaired).
class SimpleTimelineTrackWidget : public QWidget
{
    Q_OBJECT

public:
    enum Kind { GraphicRow = 0, AudioRow = 1 };

    // The scroll area's viewport decides which points count as visible; without one the whole
    // row does.
    SimpleTimelineTrackWidget(int kind, QAbstractScrollArea *scrollArea, QWidget *parent = nullptr);
    ~SimpleTimelineTrackWidget() override;

    int kind() const;

    void applyStyle();
    // Takes every tile out of the layout; the owner deletes the tiles.
    void clear();
    void onDocClipAdded(int index, SimpleTimelineClipWidget *clipWidget);
    void removeClipWidget(SimpleTimelineClipWidget *clipWidget);
    // Moves the tile to the place its clip's new position gives it.
    void onDocClipMoved(SimpleTimelineClipWidget *clipWidget);
    bool isDropTargetVisible() const;
    int indexOf(QWidget *widget) const;
    // The page has placed the drop: the placeholder goes.
    void finishDrop();
    // Off: no drops on the row and no tile moves (while an audio clip loops).
    void setDragEnabled(bool enabled);
    bool isDragEnabled() const;

    // Called by a tile on a left-button press with the global press position: a move of the
    // tile by mouse may follow.
    void beginDragTracking(const QPoint &globalPos);
    // Called by a tile on a double click.
    void cancelDrag();

    // Checks the layout now (the timer does so 5 s after the last change); true when it found
    // nothing.
    bool startSelfCheck();
    bool isSelfCheckPending() const;

signals:
    void dropTargetVisibilityChanged(bool value);
    void placeOnTimelineRequested(const QObject *mimeData, int index);
    void clipMoveRequested(SimpleTimelineClipWidget *clipWidget, int oldIndex, int newIndex);
    void dropTargetGeometryChanged(QRect dropTargetGeometry);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
