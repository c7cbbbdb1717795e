#pragma once

#include <QtGlobal>
#include <cstddef>

// Memory of the running process and buffers with a fixed alignment.
namespace plat::process {

// Peak and current resident size in bytes; false when the figures cannot be read.
bool memoryUsage(qint64 *peakResident, qint64 *resident);

// Large blocks freed by the process (a decoder's pictures and tables, a frame's pixels) stay in
// its heap for the next one of their size, instead of going back to the system and coming again
// as fresh pages that fault in one by one (costly on a virtual machine: a reader opened and
// closed for every thumbnail paid thousands of them). The heap gives back what lies free above
// kKeptFreeBytes. Once per process; any thread.
void keepFreedMemory();
constexpr std::size_t kKeptFreeBytes = 128u * 1024 * 1024;

// A buffer of at least `bytes` bytes aligned to `alignment` (a power of two), or null.
void *alignedAlloc(std::size_t bytes, std::size_t alignment);
// The usable size of a buffer from alignedAlloc (at least what was asked).
std::size_t alignedSize(void *buffer);
void alignedFree(void *buffer);

} // namespace plat::process
