/*
 * Declares the time-valued slider: static conversions between Time and integer units, Time setters
 * with silent variants, getters that prefer the stored exact times, and Time signals that mirror
 * the base slider's integer ones. Each stored exact time is paired with a guard flag that the
 * setters raise while they drive the base. A State value captures the whole configuration for
 * saving, comparing and restoring.
 */
#pragma once

#include "core/time.h"
#include "vordesktopapp/widgets/vorslider.h"

// A slider of time values: one slider unit is one millisecond (10,000 ticks). The exact times
// last given for the value, the trims and the range are kept beside the integer ones and given
// back until the matching handle or range changes some other way.
class TimeSlider : public VorSlider
{
    Q_OBJECT

public:
    // A full snapshot as returned by state() and applied by setState(). In a default-constructed
    // one all times are invalid.
    struct State
    {
        Time minimum = Time::invalid();
        Time maximum = Time::invalid();
        Time value = Time::invalid();
        Time lowerTrim = Time::invalid();
        Time upperTrim = Time::invalid();
        Time maxTrimDuration = Time(0);
        bool trimEnabled = false;
        bool valueBoundToTrim = false;

        bool operator==(const State &other) const;
        bool operator!=(const State &other) const { return !(*this == other); }
    };

    // The number of ticks in one slider unit. Every conversion multiplies or divides by it.
    static constexpr qint64 step = Time::TicksPerMsec;

    TimeSlider(int styleTypeId, QWidget *parent = nullptr, bool deferStyle = false);
    ~TimeSlider() override;

    static int valueFromTime(const Time &time);
    static Time timeFromValue(int value);

    void setTimeRange(const Time &minimum, const Time &maximum);
    Time timeMinimum() const;
    Time timeMaximum() const;
    // Converted from the base's effective bounds; these never have an exact stored copy.
    Time timeLowerBound() const;
    Time timeUpperBound() const;

    void setTimeValue(const Time &value);
    void setTimeValueSilently(const Time &value);
    // Returns the exact stored value while it still holds, otherwise the handle's current position
    // converted to a time.
    Time timeSliderPosition() const;

    void setTimeTrim(const Time &lower, const Time &upper);
    // Stores the exact times and updates the labels without relying on the base's change signals.
    void setTimeTrimSilently(const Time &lower, const Time &upper);
    TimePair timeTrim() const;
    void setMinTrimDuration(const Time &duration);
    void setMaxTrimDuration(const Time &duration);
    Time timeMinTrimDuration() const;
    Time timeMaxTrimDuration() const;

    void setTimeSingleStep(const Time &time);
    void setTimePageStep(const Time &time);
    void setTrimHandleSize(const QSize &size);
    QSize trimHandleSize() const;

    State state() const;
    void setState(const State &state);
    // Applies the state with all of this object's signals blocked.
    void setStateSilently(const State &state);
    static QString stateLogString(const State &state);

signals:
    // Pressed and released carry timeSliderPosition. timeValueChanged carries the exact time when
    // the change came from setTimeValue or setState.
    void timeSliderPressed(const Time &value);
    void timeSliderMoved(const Time &value);
    void timeSliderReleased(const Time &value);
    void timeValueChanged(const Time &value);
    void timeLowerTrimMoved(const Time &value);
    void timeLowerTrimChanged(const Time &val);
    void timeUpperTrimMoved(const Time &value);
    void timeUpperTrimChanged(const Time &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void drawGroove(QPainter *painter, const GroovePart parts[4]) override;

private:
    void updateLowerTrimLabel(const Time &trim);
    void updateUpperTrimLabel(const Time &trim);
    void updateTrimLabel(SliderButton *handle, const Time &trim);

    // Each guard is raised only while a Time setter drives the base; each exact copy is invalid
    // once something else has changed that part.
    bool m_valueGuard = false;
    Time m_value = Time::invalid();
    bool m_lowerTrimGuard = false;
    Time m_lowerTrim = Time::invalid();
    bool m_upperTrimGuard = false;
    Time m_upperTrim = Time::invalid();
    bool m_rangeGuard = false;
    TimePair m_range = TimePair::invalid();
    // Default-constructed, so invalid: no trim marks are drawn until a size is set.
    QSize m_trimHandleSize;
};
