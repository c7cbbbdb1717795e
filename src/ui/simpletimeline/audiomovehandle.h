#pragma once

#include "vordesktopapp/widgets/vorbutton.h"

class QKeyEvent;
class SimpleTimelineClipWidget;

// The grip at the left end of an audio tile. Dragging it moves the clip along the storyboard:
// every move asks for the new place in pixels, snapped to the columns of the graphic row, and
// the end of the gesture, however it ends, asks once with an invalid value. The drag follows
// the mouse through the grab Qt gives the pressed handle.
class AudioMoveHandle : public VorButton
{
    Q_OBJECT

public:
    explicit AudioMoveHandle(SimpleTimelineClipWidget *tile);
    ~AudioMoveHandle() override;

    int gridStep() const { return m_gridStep; }
    void setGridStep(int step) { m_gridStep = step; }
    int snapTolerance() const { return m_snapTolerance; }
    void setSnapTolerance(int tolerance) { m_snapTolerance = tolerance; }
    bool isDragging() const { return m_pressGlobalX != -1 || m_startX != -1; }

    // Shift, Control or Alt pressed or released during a drag: the place is asked again at once
    // with the new modifiers. False when idle or for another key.
    bool handleModifierKey(QKeyEvent *event);
    void finishDrag();
    // The place for a press at pressGlobalX, the tile then at startX, and the pointer at
    // globalX; snapped unless a modifier that moves pixel by pixel is held.
    static int placeFor(int globalX, int pressGlobalX, int startX, int gridStep, int tolerance,
                        Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent *event) override;

private:
    void updateCursor();
    void requestPlace(int globalX, Qt::KeyboardModifiers modifiers);

    SimpleTimelineClipWidget *m_owner;
    int m_pressGlobalX = -1;
    int m_startX = -1;
    int m_gridStep = 169;
    int m_snapTolerance = 6;
};
