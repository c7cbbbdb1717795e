/*
 * Keeps the reserve in atomic slots so that each block is freed once, even when several threads
 * fail together. Also holds the handler that was installed before and the action to post after
 * release. installHandler must run before the handler can fire.
 */
#include "lowmemoryreserve.h"

#include "shared/logger.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<void *> g_blocks[LowMemoryReserve::kBlockCount];
std::new_handler g_previousHandler = nullptr;
std::function<void()> g_releasedAction;
std::atomic<bool> g_releasePosted{false};

} // namespace

namespace LowMemoryReserve {

void allocate()
{
    for (auto &block : g_blocks) {
        // Only empty slots are filled, so a failed malloc leaves a null slot that a later call can
        // retry.
        if (!block.load())
            block.store(std::malloc(kBlockSize));
    }
}

int heldBlocks()
{
    int held = 0;
    for (const auto &block : g_blocks)
        held += block.load() ? 1 : 0;
    return held;
}

void installHandler()
{
    g_releasePosted = false;
    g_previousHandler = std::set_new_handler(custom_memory_alloc_handler);
}

void setReleasedAction(std::function<void()> action)
{
    g_releasedAction = std::move(action);
}

} // namespace LowMemoryReserve

void custom_memory_alloc_handler()
{
    // Threads that fail at the same time each free only the blocks they take.
    for (int i = LowMemoryReserve::kBlockCount - 1; i >= 0; --i) {
        if (void *block = g_blocks[i].exchange(nullptr)) {
            std::free(block);
            qCWarning(lcApp) << "Low memory condition, level" << i;
        }
    }
    std::set_new_handler(g_previousHandler);
    QCoreApplication *app = QCoreApplication::instance();
    // With no application, no action, or a post already made since installHandler, nothing is
    // queued.
    if (!app || !g_releasedAction || g_releasePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app, [] { g_releasedAction(); }, Qt::QueuedConnection);
}
