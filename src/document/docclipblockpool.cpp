/*
 * Hands out blocks, reusing given-back ones before adding new; the deque keeps earlier blocks at
 * fixed addresses as it grows.
 */
#include "document/docclipblockpool.h"

DocClipBlock *DocClipBlockPool::take()
{
    DocClipBlock *block = nullptr;
    if (!m_free.empty()) {
        block = m_free.back();
        m_free.pop_back();
    } else {
        m_blocks.emplace_back();
        block = &m_blocks.back();
    }
    // A reused block still holds old values, so each take resets them.
    block->offset.store(0, std::memory_order_relaxed);
    block->linked.store(0, std::memory_order_relaxed);
    block->endsStale.store(true, std::memory_order_relaxed);
    block->count = 0;
    block->lastEnd = 0;
    return block;
}

void DocClipBlockPool::giveBack(DocClipBlock *block)
{
    if (block)
        m_free.push_back(block);
}
