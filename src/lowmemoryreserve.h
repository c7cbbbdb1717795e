#pragma once

#include <cstddef>
#include <functional>

// Memory held back from the start so that, when an allocation fails, the program still has
// enough to save the user's project and say that memory is low.
namespace LowMemoryReserve {

constexpr int kBlockCount = 10;
constexpr std::size_t kBlockSize = 4194304;

// Takes the ten blocks; call once, first thing in main.
void allocate();
int heldBlocks();
// Installs custom_memory_alloc_handler and keeps the handler that was there before.
void installHandler();
// What runs on the GUI thread once the reserve was given back. Set before other threads run.
void setReleasedAction(std::function<void()> action);

} // namespace LowMemoryReserve

// The new-handler: frees every block still held (one warning each, from the last to the first),
// puts the previous handler back, so a further failure throws, and posts the released action.
void custom_memory_alloc_handler();
