#pragma once

#include "ui/widgets/timeslider.h"

// The slider of a duration property (the fades): its owner sets the range and the steps.
class DurationEditor : public TimeSlider
{
    Q_OBJECT

public:
    explicit DurationEditor(QWidget *parent = nullptr);
    ~DurationEditor() override;

    Time duration() const;
    // Only a different duration moves the slider; the move is then reported as a user's.
    void setDuration(const Time &duration);

signals:
    void durationChanged();

private:
    Time m_duration = Time(0);
};
