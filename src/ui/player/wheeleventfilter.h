#pragma once

#include <QObject>

class PopupOverlay;
class VolumeButton;
class QWidget;

// Turns the mouse wheel over the preview picture into volume steps of 5 per notch, and shows
// the new level in a bubble over the picture.
class WheelEventFilter : public QObject
{
public:
    WheelEventFilter(VolumeButton *button, QWidget *renderContainer);
    ~WheelEventFilter() override;

    PopupOverlay *bubble() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VolumeButton *m_button;
    PopupOverlay *m_bubble;
};
