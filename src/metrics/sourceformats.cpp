#include "metrics/sourceformats.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &formatsMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, int> &formats()
{
    static QHash<QString, int> counts;
    return counts;
}

} // namespace

void registerSourceFormat(const QString &suffix)
{
    QMutexLocker lock(&formatsMutex());
    ++formats()[suffix];
}

QHash<QString, int> sourceFormatCounts()
{
    QMutexLocker lock(&formatsMutex());
    return formats();
}
