/*
 * A horizontal time slider whose duration follows each timeValueChanged and is reported with
 * durationChanged; setDuration stores the new value and then moves the slider.
 */
#include "ui/properties/editors/durationeditor.h"

#include "ui/properties/editors/propertystyle.h"

DurationEditor::DurationEditor(QWidget *parent) : TimeSlider(PropertyStyle::SliderType, parent)
{
    setOrientation(Qt::Horizontal);
    connect(this, &TimeSlider::timeValueChanged, this, [this](const Time &value) {
        m_duration = value;
        emit durationChanged();
    });
    setTimeValue(Time(0));
}

DurationEditor::~DurationEditor() = default;

Time DurationEditor::duration() const
{
    return m_duration;
}

void DurationEditor::setDuration(const Time &duration)
{
    if (duration == m_duration)
        return;
    // It is stored before the move, so the value is already the new one if the slider reports the
    // move.
    m_duration = duration;
    setTimeValue(duration);
}
