#pragma once

#include <QObject>
#include <memory>

class QAbstractScrollArea;
class QScrollBar;
class QWidget;

// Smooth wheel scrolling: each wheel turn on the viewport becomes a step spread over timer
// ticks with a bell-shaped profile; bursts accelerate. The scroll bars get synthetic wheel
// events with each tick's share.
class VorWheelAnimator : public QObject
{
    Q_OBJECT

public:
    explicit VorWheelAnimator(QAbstractScrollArea *area);
    VorWheelAnimator(QWidget *viewport, QScrollBar *horizontal, QScrollBar *vertical);
    ~VorWheelAnimator() override;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setFrequency(int ticksPerSecond);
    int frequency() const;
    void setDuration(int ms);
    int duration() const;
    // 0 uniform, 1 triangle, 2 parabola, 3 raised cosine.
    void setProfile(int profile);
    int profile() const;
    void setOrientationSwapped(bool swapped);
    bool isOrientationSwapped() const;
    void setInverted(bool inverted);
    bool isInverted() const;
    void setAcceleration(double acceleration);
    double acceleration() const;
    void setStepRatio(double ratio);
    double stepRatio() const;
    // Steps are still being fed to the scroll bars.
    bool isScrolling() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();

    class Private;
    std::unique_ptr<Private> d;
};
