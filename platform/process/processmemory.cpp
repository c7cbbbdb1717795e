#include "platform/process/processmemory.h"

#include <QFile>
#include <cstdlib>
#include <malloc.h>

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
