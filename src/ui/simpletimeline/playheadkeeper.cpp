/*
 * Saves the playhead's place inside a tile when constructed and restores it when destroyed. The
 * constructor records three things: the offset from the tile's start, the tile's speed, and the
 * offset as a fraction of the duration. It stays invalid, and the destructor then does nothing,
 * when the slider or tile is null, the playhead lies outside the tile, or the duration is zero or
 * less. The destructor uses the fraction if the speed changed and the saved offset otherwise,
 * clamps the result into the content range, and moves the slider.
 */
#include "ui/simpletimeline/playheadkeeper.h"

#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelineposslider.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

PlayheadKeeper::PlayheadKeeper(SimpleTimelinePosSlider *slider, SimpleTimelineClipWidget *tile,
                               ContentRange contentRange)
    : m_slider(slider), m_tile(tile), m_contentRange(std::move(contentRange))
{
    if (!slider || !tile)
        return;
    const Time offset = slider->timeSliderPosition() - tile->position();
    const Time duration = tile->duration();
    // An offset equal to the duration is accepted, so a playhead at the tile's very end is kept
    // too.
    if (offset < Time() || duration < offset || duration <= Time())
        return;
    m_valid = true;
    m_offset = offset;
    m_speed = tile->speed();
    // A playhead 2 s into an 8 s tile gives 0.25; if the speed doubles and the tile becomes 4 s
    // long, the destructor puts it 1 s in.
    m_fraction = double(offset.ticks()) / double(duration.ticks());
}

PlayheadKeeper::~PlayheadKeeper()
{
    // The QPointer members turn null if the slider or tile is destroyed during the edit, and then
    // nothing is restored.
    if (!m_valid || !m_slider || !m_tile)
        return;
    const double speed = m_tile->speed();
    Time offset = m_offset;
    if (!qFuzzyCompare(speed, m_speed))
        offset = Time(qint64(std::llround(double(m_tile->duration().ticks()) * m_fraction)));
    const Time position = m_tile->position();
    // Without a ContentRange the tile's own visibleStart and visibleEnd give the range.
    const TimePair content = m_contentRange
                                 ? m_contentRange(m_tile)
                                 : TimePair{m_tile->visibleStart(), m_tile->visibleEnd()};
    // Limited to the visible part; the lower limit wins when the two cross.
    offset = std::min(offset, content.second - position);
    offset = std::max(offset, content.first - position);
    m_slider->setTimeValue(position + offset);
}
