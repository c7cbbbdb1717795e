#include "platform/process/processmemory.h"

#include <QFile>
#include <cstdlib>
#include <malloc.h>
#include <mutex>

namespace plat::process {

bool memoryUsage(qint64 *peakResident, qint64 *resident)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    qint64 peak = -1;
    qint64 current = -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const auto kib = [&line](const char *key) {
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
        };
        if (line.startsWith("VmHWM:"))
            peak = kib("VmHWM:");
        else if (line.startsWith("VmRSS:"))
            current = kib("VmRSS:");
    }
    if (peak < 0 || current < 0)
        return false;
    if (peakResident)
        *peakResident = peak;
    if (resident)
        *resident = current;
    return true;
}

void keepFreedMemory()
{
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef __GLIBC__
        // Blocks up to the largest size the allocator allows come from its heap rather than from
        // mappings of their own (which are unmapped when freed); setting it also ends the
        // allocator's own adjustment of both limits.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, int(kKeptFreeBytes));
#endif
    });
}

void *alignedAlloc(std::size_t bytes, std::size_t alignment)
{
    void *p = nullptr;
    if (bytes == 0 || posix_memalign(&p, alignment, bytes) != 0)
        return nullptr;
    return p;
}

std::size_t alignedSize(void *buffer)
{
    return buffer ? malloc_usable_size(buffer) : 0;
}

void alignedFree(void *buffer)
{
    std::free(buffer);
}

} // namespace plat::process
