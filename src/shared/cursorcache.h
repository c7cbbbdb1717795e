#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPoint>

// The program's custom mouse cursors, drawn from the ":/mouse" pictures once per process.
// GUI thread only.
class CursorCache
{
public:
    enum CursorId {
        ClosedHand = 0,
        OpenHand = 1,
        CropLeft = 2,
        CropRight = 3,
        CornerLeft = 4,
        CornerRight = 5,
        StretchLeft = 6,
        StretchRight = 7
    };

    // The cursor of the id; the arrow for an unknown id. The cursors are built on the first call
    // for the main window's device pixel ratio; without a main window then, they are left out.
    static QCursor cursor(int id);
    static QCursor makeCursor(QPixmap pixmap, QPoint hotSpot);
};
