#pragma once

#include <QtGlobal>
#include <cstddef>

// Memory of the running process and buffers with a fixed alignment.
namespace plat::process {

// Peak and current resident size in bytes; false when the figures cannot be read.
bool memoryUsage(qint64 *peakResident, qint64 *resident);

// A buffer of at least `bytes` bytes aligned to `alignment` (a power of two), or null.
void *alignedAlloc(std::size_t bytes, std::size_t alignment);
// The usable size of a buffer from alignedAlloc (at least what was asked).
std::size_t alignedSize(void *buffer);
void alignedFree(void *buffer);

} // namespace plat::process
