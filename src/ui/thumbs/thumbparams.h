#pragma once

#include <QSize>
#include <QString>

// One thumbnail request: what to read, at which size and ratio, at which media time, and how the
// picture is turned. Its key is the text under which the request is cached, scheduled and
// answered.
struct ThumbParams
{
    QString uuid;     // names the disk-cache files; a colour swatch's identifying text
    QString filePath; // the media file; "Generating" or "NoThumb" for the placeholders
    int clipType = 0; // Enums::ClipType
    QSize size;       // logical pixels
    double devicePixelRatio = 1.0;
    qint64 position = 0; // 100-ns ticks; video only
    bool vFlip = false;
    bool hFlip = false;
    int angle = 0;

    // The ten fields joined by line feeds: uuid, path, type, width, height, the ratio with two
    // decimals, the position (video only, else "0"), the two flags as "0"/"1", the angle.
    QString key() const;
    // Reads a key back. Older keys end after the position: the flags and the angle then keep
    // their defaults.
    static ThumbParams fromKey(const QString &key);

    // The size in device pixels (Qt's rounding of size x ratio).
    QSize pixelSize() const { return size * devicePixelRatio; }
};
