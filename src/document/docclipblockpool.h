#pragma once

#include "document/docclipblock.h"

#include <deque>
#include <vector>

// The blocks of one document's track orders. A block is never freed while the pool lives, only
// given back for reuse: a reader that took a clip's block just before the clip left it still
// reads valid memory, and the clip's sequence count tells it to read again. Clips in a block
// share the ownership of the pool, so it outlives them. Used under the document's main lock.
class DocClipBlockPool
{
public:
    DocClipBlock *take();
    void giveBack(DocClipBlock *block);

private:
    std::deque<DocClipBlock> m_blocks;
    std::vector<DocClipBlock *> m_free;
};
