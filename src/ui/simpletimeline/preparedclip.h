#pragma once

#include "core/time.h"
#include "document/types.h"

#include <QString>

// What a new storyboard clip of a library item needs from the item and its media, gathered
// without changing anything so that a worker can read the media while the GUI thread makes
// the clips.
struct PreparedClip
{
    Enums::ClipType type = Enums::UndefinedClip;
    QString libraryUuid;
    // The length asked for; 0 takes the item's own or the default photo length.
    Time duration;
    // The media's own length for videos and audio; 0 when unknown.
    Time mediaDuration;
    // Width over height of the picture as it is shown (rotation applied); 0 when unknown.
    double sourceAspect = 0.0;
};
