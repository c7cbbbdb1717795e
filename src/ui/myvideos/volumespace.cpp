#include "ui/myvideos/volumespace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

VolumeSpace::Source &currentSource()
{
    static VolumeSpace::Source source;
    return source;
}

} // namespace

qint64 VolumeSpace::bytesAvailable(const QString &path)
{
    if (const Source &source = currentSource())
        return source(path);
    // A package about to be written does not exist, nor may the folder chosen for an import.
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    return QStorageInfo(info.absoluteFilePath()).bytesAvailable();
}

void VolumeSpace::setSource(const Source &source)
{
    currentSource() = source;
}
