#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

// Video thumbnails kept as JPEG files in a project's image-cache folder, named
// "L<uuid>_W<width>_H<height>_P<position>.jpg" (device pixels, 100-ns ticks). Only items whose
// id is a canonical braced uuid have files: an id from a project file or a package never
// becomes part of a path otherwise. The files of an item are found by reading the names in the
// folder, and nothing else there is ever touched.
class ThumbDiskCache
{
public:
    struct Entry
    {
        QString uuid;
        QSize pixelSize;
        qint64 position = 0;
    };

    // Empty when the uuid is not a canonical braced uuid.
    static QString fileName(const QString &uuid, const QSize &pixelSize, qint64 position);
    // True only for a name that fileName() gives for some canonical uuid.
    static bool parseFileName(const QString &name, Entry *entry);
    // A picture fits a name when it covers the named size with one side equal to it; a name
    // without a size (the natural picture) fits every picture.
    static bool fitsName(const QSize &imageSize, const QSize &namedSize);

    // The picture of the file, or a null image when there is none, when it is not a regular
    // file, does not load, or does not fit its name. exists tells whether something is there.
    static QImage load(const QString &folder, const QString &uuid, const QSize &pixelSize,
                       qint64 position, bool *exists = nullptr);
    // Writes the file under a temporary name and renames it into place, without waiting for the
    // disk; false when the id has no file name, the picture does not fit, or the folder refuses
    // it. Any thread.
    static bool save(const QString &folder, const QString &uuid, const QSize &pixelSize,
                     qint64 position, const QImage &image);
    // The pictures the folder holds, read from its names.
    static QVector<Entry> list(const QString &folder);
    // Removes the picture of that name; false when there was none.
    static bool remove(const QString &folder, const Entry &entry);
};
