#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class ClipWidgetsSelectionPainter;

// The storyboard blurred behind the selected tile while a property page is open. It paints
// pictures taken of the scroll area and of the selection layer, taken again only when invalid.
class SimpleTimelineBlurOverlay : public QWidget
{
public:
    SimpleTimelineBlurOverlay(QWidget *source, ClipWidgetsSelectionPainter *selection,
                              QWidget *parent);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    void invalidate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_opacity = 0.0;
    int m_radius = 20;
    QPointer<QWidget> m_source;
    QPointer<ClipWidgetsSelectionPainter> m_selection;
    QPixmap m_background;
    QPixmap m_selectionPixmap;
    QPoint m_offset;
    bool m_grabbing = false;
};
