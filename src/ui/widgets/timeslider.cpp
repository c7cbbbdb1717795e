/*
 * Lets callers work in Time while the base VorSlider keeps integer units. Each Time setter stores
 * the exact time beside the integer, then drives the base under a guard flag. The handlers hooked
 * to the base's integer signals see that flag and keep the stored time. Any other change (a drag,
 * a key, a change made by the base itself) drops it, so getters fall back to converting the
 * integer. state() and setState() capture and restore everything at once, holding back the base's
 * signals between beginUpdate and endUpdate. Trim handles get labels counted from the range start,
 * and drawGroove adds marks at the trim ends.
 */
#include "ui/widgets/timeslider.h"

#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/sliderbutton.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// Sets a flag for the length of a scope; the slider's own integer signals inside it keep the
// exact times.
class Guard
{
public:
    // The previous value is kept and put back, not simply cleared, so an outer guard on the same
    // flag stays in force when scopes nest.
    explicit Guard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~Guard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

// Compares every stored field. The minimum trim duration is not part of State, so two sliders that
// differ only there compare equal.
bool TimeSlider::State::operator==(const State &o) const
{
    return minimum == o.minimum && maximum == o.maximum && value == o.value &&
           lowerTrim == o.lowerTrim && upperTrim == o.upperTrim &&
           maxTrimDuration == o.maxTrimDuration && trimEnabled == o.trimEnabled &&
           valueBoundToTrim == o.valueBoundToTrim;
}

TimeSlider::TimeSlider(int styleTypeId, QWidget *parent, bool deferStyle)
    : VorSlider(styleTypeId, Qt::Horizontal, parent, true)
{
    // Every time slider starts from the common time-slider look, then takes its own type's.
    VorStyle::instance()->setupSlider(this, 30);

    // Pressed and released report timeSliderPosition, which is the exact stored time if nothing
    // has dropped it since it was set.
    connect(this, &QAbstractSlider::sliderPressed, this,
            [this] { emit timeSliderPressed(timeSliderPosition()); });
    connect(this, &QAbstractSlider::sliderReleased, this,
            [this] { emit timeSliderReleased(timeSliderPosition()); });
    // A drag always goes through integers, so the stored exact value no longer holds and the moved
    // time is the converted position.
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int v) {
        m_value = Time::invalid();
        emit timeSliderMoved(timeFromValue(v));
    });
    // Under the guard the signal carries the exact stored time, not the truncated one. For
    // example, setTimeValue with 2.5 × step ticks sets the integer to 2, and this emits the 2.5 ×
    // step time rather than 2 × step.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int v) {
        if (m_valueGuard) {
            emit timeValueChanged(m_value);
            return;
        }
        m_value = Time::invalid();
        emit timeValueChanged(timeFromValue(v));
    });
    // Dragging a trim handle drops that end's exact time. The lower and upper ends are dropped
    // independently.
    connect(this, &VorSlider::lowerTrimMoved, this, [this](int v) {
        m_lowerTrim = Time::invalid();
        emit timeLowerTrimMoved(timeFromValue(v));
    });
    connect(this, &VorSlider::upperTrimMoved, this, [this](int v) {
        m_upperTrim = Time::invalid();
        emit timeUpperTrimMoved(timeFromValue(v));
    });
    // Outside setTimeTrim the label is refreshed from the integer here. Under the guard,
    // setTimeTrim refreshes it afterwards from the exact time. Unlike valueChanged, this signal
    // always carries the time converted from the integer.
    connect(this, &VorSlider::lowerTrimChanged, this, [this](int v) {
        if (!m_lowerTrimGuard) {
            m_lowerTrim = Time::invalid();
            updateLowerTrimLabel(timeFromValue(v));
        }
        emit timeLowerTrimChanged(timeFromValue(v));
    });
    connect(this, &VorSlider::upperTrimChanged, this, [this](int v) {
        if (!m_upperTrimGuard) {
            m_upperTrim = Time::invalid();
            updateUpperTrimLabel(timeFromValue(v));
        }
        emit timeUpperTrimChanged(timeFromValue(v));
    });
    // A range change not made by setTimeRange drops both exact ends, so timeMinimum and
    // timeMaximum convert the integers again.
    connect(this, &QAbstractSlider::rangeChanged, this, [this] {
        if (!m_rangeGuard)
            m_range = TimePair::invalid();
    });
    // With deferStyle set, applyStyle is not called from the constructor.
    if (!deferStyle)
        applyStyle();
}

TimeSlider::~TimeSlider() = default;

// Integer division truncates toward zero. A time of 2.5 × step ticks gives 2, and −1.5 × step
// gives −1; the remainder is lost, which is why the exact times are stored separately.
int TimeSlider::valueFromTime(const Time &time)
{
    return int(time.ticks() / step);
}

// The value is widened to qint64 before the multiply, so the product of an int value and step is
// computed in 64 bits.
Time TimeSlider::timeFromValue(int value)
{
    return Time(qint64(value) * step);
}

// m_range is stored before setRange because the base emits rangeChanged synchronously. The handler
// must then find the guard raised and the new pair already in place.
void TimeSlider::setTimeRange(const Time &minimum, const Time &maximum)
{
    Guard guard(m_rangeGuard);
    m_range = TimePair{minimum, maximum};
    setRange(valueFromTime(minimum), valueFromTime(maximum));
}

Time TimeSlider::timeMinimum() const
{
    // Each getter prefers the stored exact end and falls back to the integer converted back.
    return m_range.first.isValid() ? m_range.first : timeFromValue(minimum());
}

Time TimeSlider::timeMaximum() const
{
    return m_range.second.isValid() ? m_range.second : timeFromValue(maximum());
}

Time TimeSlider::timeLowerBound() const
{
    // The effective bounds come straight from the base and have no exact copy, so they are always
    // multiples of step.
    return timeFromValue(effectiveMinimum());
}

Time TimeSlider::timeUpperBound() const
{
    return timeFromValue(effectiveMaximum());
}

void TimeSlider::setTimeValue(const Time &value)
{
    // As with the range, m_value is set first so that the guarded valueChanged handler emits it.
    Guard guard(m_valueGuard);
    m_value = value;
    setValue(valueFromTime(value));
}

void TimeSlider::setTimeValueSilently(const Time &value)
{
    // Stores the exact time like setTimeValue, but uses the base's silent setter and raises no
    // guard.
    m_value = value;
    setValueSilently(valueFromTime(value));
}

Time TimeSlider::timeSliderPosition() const
{
    // sliderPosition, not value, so a drag in progress reports where the handle is.
    return m_value.isValid() ? m_value : timeFromValue(sliderPosition());
}

void TimeSlider::setTimeTrim(const Time &lower, const Time &upper)
{
    {
        // Within this scope the trim handlers keep the exact times and skip their labels. The
        // labels are then set from the exact times once both ends are in place.
        Guard lowerGuard(m_lowerTrimGuard);
        Guard upperGuard(m_upperTrimGuard);
        m_lowerTrim = lower;
        m_upperTrim = upper;
        setTrimRange(valueFromTime(lower), valueFromTime(upper));
    }
    updateLowerTrimLabel(lower);
    updateUpperTrimLabel(upper);
}

void TimeSlider::setTimeTrimSilently(const Time &lower, const Time &upper)
{
    // Same caching as setTimeTrim, but through the base's silent setter. The labels are refreshed
    // directly because no handler will do it.
    m_lowerTrim = lower;
    m_upperTrim = upper;
    updateLowerTrimLabel(lower);
    updateUpperTrimLabel(upper);
    setTrimRangeSilently(valueFromTime(lower), valueFromTime(upper));
}

TimePair TimeSlider::timeTrim() const
{
    const QPair<int, int> range = trimRange();
    // Each end independently falls back to the converted integer if its exact time has been
    // dropped.
    return TimePair{m_lowerTrim.isValid() ? m_lowerTrim : timeFromValue(range.first),
                    m_upperTrim.isValid() ? m_upperTrim : timeFromValue(range.second)};
}

void TimeSlider::setMinTrimDuration(const Time &duration)
{
    // Durations are truncated like any time and not stored exactly, so timeMinTrimDuration returns
    // the truncated value. For example, 2.5 × step comes back as 2 × step.
    VorSlider::setMinTrimDuration(valueFromTime(duration));
}

void TimeSlider::setMaxTrimDuration(const Time &duration)
{
    VorSlider::setMaxTrimDuration(valueFromTime(duration));
}

Time TimeSlider::timeMinTrimDuration() const
{
    return timeFromValue(minTrimDuration());
}

Time TimeSlider::timeMaxTrimDuration() const
{
    return timeFromValue(maxTrimDuration());
}

void TimeSlider::setTimeSingleStep(const Time &time)
{
    // A step shorter than one unit truncates to 0.
    setSingleStep(valueFromTime(time));
}

void TimeSlider::setTimePageStep(const Time &time)
{
    setPageStep(valueFromTime(time));
}

void TimeSlider::setTrimHandleSize(const QSize &size)
{
    m_trimHandleSize = size;
    // Repaints so that drawGroove redraws the marks at the new size.
    update();
}

QSize TimeSlider::trimHandleSize() const
{
    return m_trimHandleSize;
}

TimeSlider::State TimeSlider::state() const
{
    State s;
    s.minimum = timeMinimum();
    s.maximum = timeMaximum();
    // Uses the slider position, like timeSliderPosition, so a snapshot taken mid-drag records
    // where the handle is.
    s.value = m_value.isValid() ? m_value : timeFromValue(sliderPosition());
    const TimePair trims = timeTrim();
    s.lowerTrim = trims.first;
    s.upperTrim = trims.second;
    s.maxTrimDuration = timeFromValue(maxTrimDuration());
    s.trimEnabled = isTrimEnabled();
    // State stores the opposite sense of the base's flag: bound is the negation of free.
    s.valueBoundToTrim = !isValueFreeOfTrim();
    return s;
}

void TimeSlider::setState(const State &s)
{
    // Trimming is switched off before anything else changes and switched on only after everything
    // has been applied. Either way it is never active over a mix of old and new range, value and
    // trims.
    if (!s.trimEnabled)
        setTrimEnabled(false);
    beginUpdate();
    setTimeRange(s.minimum, s.maximum);
    {
        // Same as setTimeValue, done inline inside the update batch.
        Guard guard(m_valueGuard);
        m_value = s.value;
        setValue(valueFromTime(s.value));
    }
    setTimeTrim(s.lowerTrim, s.upperTrim);
    // Goes to the base directly with the same truncation as setMaxTrimDuration.
    VorSlider::setMaxTrimDuration(valueFromTime(s.maxTrimDuration));
    setValueFreeOfTrim(!s.valueBoundToTrim);
    {
        // The held-back signals come out here and must keep the exact times.
        Guard value(m_valueGuard), lower(m_lowerTrimGuard), upper(m_upperTrimGuard),
            range(m_rangeGuard);
        endUpdate();
    }
    if (s.trimEnabled)
        setTrimEnabled(true);
}

void TimeSlider::setStateSilently(const State &s)
{
    // blockSignals returns the previous setting, which is put back afterwards, so a caller that
    // already had signals blocked keeps them blocked. The exact times are still stored, because
    // setState assigns them directly.
    const bool blocked = blockSignals(true);
    setState(s);
    blockSignals(blocked);
}

QString TimeSlider::stateLogString(const State &s)
{
    QString text = QStringLiteral("Range: ") + TimePair{s.minimum, s.maximum}.toDebugString();
    // The trim part is logged only when trimming is enabled.
    if (s.trimEnabled)
        text += QStringLiteral(", Trim: ") + TimePair{s.lowerTrim, s.upperTrim}.toDebugString();
    return text + QStringLiteral(", Value: ") + s.value.toDebugString();
}

void TimeSlider::keyPressEvent(QKeyEvent *event)
{
    // Space belongs to the page (play and pause), not to the slider.
    if (event->key() == Qt::Key_Space) {
        // Ignoring the event lets it propagate to the parent widgets.
        event->ignore();
        return;
    }
    VorSlider::keyPressEvent(event);
}

void TimeSlider::drawGroove(QPainter *painter, const GroovePart parts[4])
{
    VorSlider::drawGroove(painter, parts);
    // A default or empty size means no marks are drawn; only the base groove is drawn.
    if (!m_trimHandleSize.isValid() || m_trimHandleSize.isEmpty())
        return;
    // save and restore keep the antialiasing hint from leaking into the rest of the slider's
    // painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QSizeF size(m_trimHandleSize);
    const auto mark = [&](double x, double centreY, const QColor &color) {
        painter->fillRect(QRectF(QPointF(x - size.width() / 2, centreY - size.height() / 2), size),
                          color);
    };
    // The first mark sits on the right edge of part 0 and the second on the left edge of part 3,
    // each centred vertically on its part. The first takes part 1's colour, or part 2's when part
    // 1 is empty; the second always takes part 2's.
    const QColor lowerColor = parts[1].rect.isEmpty() ? parts[2].color : parts[1].color;
    mark(parts[0].rect.right(), parts[0].rect.center().y(), lowerColor);
    mark(parts[3].rect.left(), parts[3].rect.center().y(), parts[2].color);
    painter->restore();
}

void TimeSlider::updateLowerTrimLabel(const Time &trim)
{
    updateTrimLabel(lowerTrimHandle(), trim);
}

void TimeSlider::updateUpperTrimLabel(const Time &trim)
{
    updateTrimLabel(upperTrimHandle(), trim);
}

void TimeSlider::updateTrimLabel(SliderButton *handle, const Time &trim)
{
    // An invalid time leaves the label as it was, as does a slider without that handle.
    if (!handle || !trim.isValid())
        return;
    // The labels count from the start of the range.
    const QPair<QString, QString> text = (trim - timeMinimum()).toButtonString();
    handle->setText(text.first);
    handle->setSecondaryText(QStringLiteral(".") + text.second);
}
