#pragma once

#include "core/time.h"

#include <QPointer>
#include <functional>

class SimpleTimelineClipWidget;
class SimpleTimelinePosSlider;

// Keeps the storyboard's playhead at the same place inside the selected clip across an edit
// that changes the clip's length: a speed change keeps the same fraction of the clip (the same
// moment of the media), any other change the same offset from the clip's start, limited to the
// clip's visible part after the edit. Made before the edit; puts the playhead back when it goes.
class PlayheadKeeper
{
public:
    // The clip's visible part (content start, content end) after the edit.
    using ContentRange = std::function<TimePair(const SimpleTimelineClipWidget *)>;

    PlayheadKeeper(SimpleTimelinePosSlider *slider, SimpleTimelineClipWidget *tile,
                   ContentRange contentRange);
    ~PlayheadKeeper();
    PlayheadKeeper(const PlayheadKeeper &) = delete;
    PlayheadKeeper &operator=(const PlayheadKeeper &) = delete;

    bool isValid() const { return m_valid; }

private:
    QPointer<SimpleTimelinePosSlider> m_slider;
    QPointer<SimpleTimelineClipWidget> m_tile;
    bool m_valid = false;
    Time m_offset;
    double m_speed = 1.0;
    double m_fraction = 0.0;
    ContentRange m_contentRange;
};
