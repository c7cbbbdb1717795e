#pragma once

#include "core/time.h"

#include <QGraphicsView>
#include <QPoint>
#include <QRect>
#include <memory>

class ProTimelineClipItem;
class ProTimelineScene;
class QTimer;

// The graphics view of the multi-track timeline. It scales x only: one scene unit is a frame,
// shown as `horizontalScale()` pixels; y is never scaled. The zoom runs on a logarithmic scale
// from the minimum scale (the content in half the visible width) at 0 to 12 pixels per frame at
// 100. Mouse, key and drop gestures move the view through its drag states; only the release of
// a clip drag writes to the document, as one undo step.
class ProTimelineView : public QGraphicsView
{
    Q_OBJECT

public:
    enum DragState {
        NoDrag = 0,
        DragCanceled = 1,
        CursorMove = 2,
        RulerZoom = 3,
        ViewPan = 4,
        ClipTrimLeft = 5,
        ClipTrimRight = 6,
        ClipFadeIn = 7,
        ClipFadeOut = 8,
        ClipCopy = 9,
        ClipMove = 10,
        ClipMoveTrackRest = 11,
        ClipMoveAllRest = 12,
        LibraryItemDrop = 13
    };
    Q_ENUM(DragState)

    enum AutoScrollDirection {
        NoScroll = 0,
        ScrollLeft = 1,
        ScrollRight = 2,
        ScrollUp = 3,
        ScrollDown = 4
    };

    static constexpr int RulerBand = 35;
    static constexpr double MaximumScale = 12.0;
    static constexpr int AutoScrollInterval = 50;

    // The page receives the scrubbing and property-page signals of the view's gestures.
    explicit ProTimelineView(QWidget *page);
    ~ProTimelineView() override;

    // The scene's constructor installs it here.
    Q_INVOKABLE void setScene(ProTimelineScene *scene);
    ProTimelineScene *timelineScene() const;

    // The view width minus its vertical scroll bar, as of the last resize; -1 before the first.
    Q_INVOKABLE int availableWidth() const;
    // Pixels per frame.
    double horizontalScale() const;
    double minimumScale() const;
    // The last zoom reported by zoomChanged; -1 before the first.
    int zoom() const;
    // The zoom at which the content fills the available width.
    int fitZoom() const;
    void updateMinimumZoom();

    DragState dragState() const;
    bool snapToItems() const;
    void setSnapToItems(bool on);
    DragState dragStateForClip(ProTimelineClipItem *item, const QPoint &viewportPos,
                               Qt::KeyboardModifiers modifiers) const;

    // Scrolls towards the margin of area that pos lies beyond, faster the farther beyond.
    Q_INVOKABLE void updateAutoScroll(const QRect &area, const QPoint &pos,
                                      Qt::Orientations orientations, int left, int top, int right,
                                      int bottom);
    void stopAutoScroll();
    int autoScrollDirection() const;
    // Pixels per auto-scroll step.
    int autoScrollStep() const;
    const QTimer *autoScrollTimer() const;

public slots:
    void setZoom(int zoom);
    void onAutoScrollTimeout();

signals:
    void scrolled();
    void resized();
    void zoomChanged(int zoom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
