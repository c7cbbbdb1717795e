#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Free bytes on the volume that holds a path (a file or folder that need not exist yet: its
// nearest existing folder answers). Tests put their own volumes in place of the system's.
class VolumeSpace
{
public:
    using Source = std::function<qint64(const QString &path)>;

    static qint64 bytesAvailable(const QString &path);
    // An empty source brings back the system's answer.
    static void setSource(const Source &source);
};
