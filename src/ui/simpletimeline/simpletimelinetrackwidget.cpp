#include "ui/simpletimeline/simpletimelinetrackwidget.h"

SimpleTimelineTrackWidget::SimpleTimelineTrackWidget(QWidget *parent) : QWidget(parent) {}

SimpleTimelineTrackWidget::~SimpleTimelineTrackWidget() = default;

void SimpleTimelineTrackWidget::beginDragTracking(const QPoint &globalPos)
{
    // Another widget holding the mouse runs its own gesture (a handle drag, a popup).
    if (!isEnabled() || QWidget::mouseGrabber())
        return;
    m_pressPos = globalPos;
    m_tracking = true;
}

void SimpleTimelineTrackWidget::cancelDrag()
{
    m_tracking = false;
    m_pressPos = QPoint();
}
