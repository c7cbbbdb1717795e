#pragma once

#include <QtGlobal>
#include <atomic>

// Neighbouring clips of a track's order that move together: a clip in a block is at its own
// base plus the block's offset, so a shift of the whole block is one addition, whatever the
// number of clips in it. Only the document makes, fills and empties blocks, under its main lock;
// the offset is read without a lock by every reader of a position.
struct DocClipBlock
{
    std::atomic<qint64> offset{0};
    // How many clips of the block take others along (owned, linked or transition clips): the
    // clips keep it, under their own lock.
    std::atomic<int> linked{0};
    // Whether the last end of the block's clips has to be found again.
    std::atomic<bool> endsStale{true};
    // Under the document's main lock: the clips of the order in the block, and their last end
    // less the offset.
    int count = 0;
    qint64 lastEnd = 0;
};
