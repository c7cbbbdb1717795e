#pragma once

#include "vordesktopapp/widgets/vorpopup.h"

#include <QPointer>

class SimpleTimelineClipWidget;

// Beside an audio tile too narrow to show its label: a full-size copy of the tile, to read it,
// select it, drag its handle and use its close button and menu. Deleted when closed.
class AudioPopup : public VorPopup
{
    Q_OBJECT

public:
    explicit AudioPopup(SimpleTimelineClipWidget *tile);
    ~AudioPopup() override;

    SimpleTimelineClipWidget *owner() const { return m_owner.data(); }
    bool isDragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<SimpleTimelineClipWidget> m_owner;
    bool m_dragging = false;
};
