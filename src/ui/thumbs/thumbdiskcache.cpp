/*
 * Maps each video thumbnail to one JPEG file in an image-cache folder, and maps the file name
 * back. parseFileName() accepts only names that fileName() would print, so load(), save(), list()
 * and remove() reach only files of that exact form. A picture must pass fitsName() both when it is
 * saved and when it is loaded, and neither load() nor save() follows a symbolic link.
 */
#include "thumbdiskcache.h"

#include "platform/files/atomicfile.h"
#include "platform/files/regularfile.h"
#include "project/documentsstorage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A thumbnail file is a few hundred kilobytes at most; anything far larger is not ours.
constexpr qint64 kMaxThumbFileBytes = 32 * 1024 * 1024;

const QRegularExpression &thumbFileNamePattern()
{
    // The nine-digit limit keeps width and height inside int, but a nineteen-digit position can
    // still overflow qint64; the ok flag in parseFileName() catches that.
    static const QRegularExpression pattern(QStringLiteral(
        "^L(\\{[0-9a-f-]{36}\\})_W(-?[0-9]{1,9})_H(-?[0-9]{1,9})_P(-?[0-9]{1,19})\\.jpg$"));
    return pattern;
}

} // namespace

QString ThumbDiskCache::fileName(const QString &uuid, const QSize &pixelSize, qint64 position)
{
    // A non-canonical uuid gives an empty name, and every caller here treats an empty name as
    // failure.
    if (!DocumentsStorage::isCanonicalUuid(uuid))
        return QString();
    return QStringLiteral("L%1_W%2_H%3_P%4.jpg")
        .arg(uuid)
        .arg(pixelSize.width())
        .arg(pixelSize.height())
        .arg(position);
}

bool ThumbDiskCache::parseFileName(const QString &name, Entry *entry)
{
    const QRegularExpressionMatch match = thumbFileNamePattern().match(name);
    if (!match.hasMatch())
        return false;
    bool okWidth = false, okHeight = false, okPosition = false;
    Entry parsed;
    parsed.uuid = match.captured(1);
    parsed.pixelSize = QSize(match.captured(2).toInt(&okWidth), match.captured(3).toInt(&okHeight));
    // Example: W0160 reads as 160 but prints back as W160, so the comparison below rejects the
    // name; -0 is rejected the same way.
    parsed.position = match.captured(4).toLongLong(&okPosition);
    // Only the names this cache writes: a canonical uuid and numbers as they are printed.
    if (!okWidth || !okHeight || !okPosition ||
        fileName(parsed.uuid, parsed.pixelSize, parsed.position) != name)
        return false;
    if (entry)
        *entry = parsed;
    return true;
}

bool ThumbDiskCache::fitsName(const QSize &imageSize, const QSize &namedSize)
{
    // Example: a 160x120 picture fits a 160x90 name, because the width is equal and the height is
    // larger. It does not fit 200x90, where neither side matches.
    if (imageSize.isEmpty())
        return false;
    if (namedSize.isEmpty())
        return true;
    return (imageSize.width() == namedSize.width() && imageSize.height() >= namedSize.height()) ||
           (imageSize.height() == namedSize.height() && imageSize.width() >= namedSize.width());
}

QImage ThumbDiskCache::load(const QString &folder, const QString &uuid, const QSize &pixelSize,
                            qint64 position, bool *exists)
{
    if (exists)
        *exists = false;
    const QString name = fileName(uuid, pixelSize, position);
    if (folder.isEmpty() || name.isEmpty())
        return QImage();
    const QString path = QDir(folder).filePath(name);
    const QFileInfo info(path);
    // A dangling link fails exists() but still counts as something there, so exists is set for it
    // before the link is refused below.
    if (!info.exists() && !info.isSymLink())
        return QImage();
    if (exists)
        *exists = true;
    QByteArray bytes;
    // A link is refused without being followed, and the byte limit is passed to the reader.
    if (info.isSymLink() || !plat::files::readRegularFile(path, kMaxThumbFileBytes, &bytes))
        return QImage();
    QImage image;
    if (!image.loadFromData(bytes, "JPG") || !fitsName(image.size(), pixelSize))
        return QImage();
    return image;
}

bool ThumbDiskCache::save(const QString &folder, const QString &uuid, const QSize &pixelSize,
                          qint64 position, const QImage &image)
{
    const QString name = fileName(uuid, pixelSize, position);
    if (folder.isEmpty() || name.isEmpty() || !fitsName(image.size(), pixelSize))
        return false;
    const QString path = QDir(folder).filePath(name);
    // A link there would carry the write out of the folder.
    if (QFileInfo(path).isSymLink())
        return false;
    // The picture is encoded in memory first, so a failed encode leaves the folder untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG"))
        return false;
    buffer.close();
    // Never seen half written, but not worth a sync: a picture a crash loses is made again.
    plat::files::AtomicFile file(path);
    file.setDurable(false);
    return file.open() && file.write(bytes) && file.commit();
}

QVector<ThumbDiskCache::Entry> ThumbDiskCache::list(const QString &folder)
{
    QVector<Entry> entries;
    if (folder.isEmpty())
        return entries;
    // Hidden and system entries are listed too; parseFileName() drops every name this cache would
    // not write.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        Entry entry;
        if (parseFileName(name, &entry))
            entries.append(entry);
    }
    return entries;
}

bool ThumbDiskCache::remove(const QString &folder, const Entry &entry)
{
    // The name is rebuilt from the entry, so a non-canonical uuid removes nothing and returns
    // false.
    const QString name = fileName(entry.uuid, entry.pixelSize, entry.position);
    if (folder.isEmpty() || name.isEmpty())
        return false;
    return QFile::remove(QDir(folder).filePath(name));
}
