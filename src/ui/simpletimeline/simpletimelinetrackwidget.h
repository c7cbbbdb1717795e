#pragma once

#include <QPoint>
#include <QWidget>

// One row of the storyboard that holds tiles. This form keeps what the tiles call: the start
// of a possible tile drag and its cancellation; reordering by mouse comes with the storyboard
// page.
class SimpleTimelineTrackWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SimpleTimelineTrackWidget(QWidget *parent = nullptr);
    ~SimpleTimelineTrackWidget() override;

    void beginDragTracking(const QPoint &globalPos);
    void cancelDrag();
    bool isDragTracking() const { return m_tracking; }
    QPoint dragStartPos() const { return m_pressPos; }

signals:
    void dropTargetVisibilityChanged(bool value);

private:
    QPoint m_pressPos;
    bool m_tracking = false;
};
