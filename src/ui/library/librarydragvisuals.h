#pragma once

#include <QPixmap>
#include <QPoint>

// Where a drag from a library view shows its picture. The program's drag-and-drop visualiser
// plugs in here once (setInstance); without one, library drags run without a drag picture.
class LibraryDragVisuals
{
public:
    enum DragType { NoDrag = 0, DragFromLibrary = 1, DragFromTimeline = 2 };

    struct Params
    {
        int type = NoDrag;
        bool graphic = false;
        bool audio = false;
        QPixmap pixmap;
        QPoint hotSpot;
    };

    virtual ~LibraryDragVisuals();

    // Shows the drag picture following the cursor.
    virtual void setDragParams(const Params &params) = 0;
    // Back to no drag: the picture hides.
    virtual void resetDragParams() = 0;
    // Shades the picture while the cursor is over a place that refuses the drop.
    virtual void setDragIconEnabled(bool enabled) = 0;

    // Not owned; null until set.
    static LibraryDragVisuals *instance();
    static void setInstance(LibraryDragVisuals *visuals);
};
