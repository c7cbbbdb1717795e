#pragma once

#include "core/time.h"
#include "ui/widgets/timeslider.h"

#include <QPair>
#include <QPoint>
#include <QVector>

class QTimer;
class VorPropertyAnimator;

// Maps v from the source range onto the target range, rounding halves towards plus infinity as
// qRound does. An empty source range gives the target's start.
int mapRangeValue(int v, const QPair<int, int> &from, const QPair<int, int> &to);

// The storyboard's playhead over the time stamps. Its scale gives every graphic tile the same
// width whatever the clip's length: between two boundary times the handle moves linearly
// through one tile step of pixels.
class SimpleTimelinePosSlider : public TimeSlider
{
    Q_OBJECT

public:
    explicit SimpleTimelinePosSlider(QWidget *parent = nullptr);
    ~SimpleTimelinePosSlider() override;

    void applyStyle() override;

    // The boundary times (0 is put in front when missing) and the time to show, without signals.
    // An unchanged list changes nothing, not even the value.
    void setTimeStamps(const QVector<Time> &times, const Time &time);
    QVector<Time> timeStamps() const { return m_times; }

    // The time under a handle whose left edge stands at x, and the left edge for a time.
    Time timeAtX(int x) const;
    int xOfTime(const Time &time) const;

    int tileWidth() const { return m_tileWidth; }
    int tileSpacing() const { return m_tileSpacing; }

    int valueFromPoint(const QPoint &point) const override;
    QPoint pointFromValue(int value) const override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void relayout();
    int handleWidth() const;
    int step() const { return m_tileWidth + m_tileSpacing; }
    // The slider value of boundary i; a boundary past the end counts as 0.
    int valueAt(int i) const;
    void onHideTimer();
    void followDrag();

    int m_tileWidth = 168;
    int m_tileSpacing = 1;
    QPoint m_origin{16, 11};
    QVector<Time> m_times;
    int m_segments = 0;
    QTimer *m_hideTimer;
    VorPropertyAnimator *m_handleAnimator;
};
