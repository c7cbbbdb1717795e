/*
 * Encodes dragged library entries into a private MIME format, decodes them back, and turns dropped
 * URLs into local media file paths. After a qint32 count, each entry is a qint32 type, a QString
 * uuid and a qint64 tick duration; decoding reads the same order, stops at the first incomplete
 * entry, and reads the uuid through mimeReadString so a corrupt length cannot force a large
 * allocation. Dropped folders are searched recursively for files with a supported extension.
 */
#include "document/mimedata.h"

#include "application.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeData>
#include <QModelIndex>
#include <QUrl>
#include <QVariant>

namespace {

// Data roles read from each dragged index; they must match the roles the library model fills.
constexpr int kMimeTypeRole = Qt::UserRole + 3;
constexpr int kMimeUuidRole = Qt::UserRole + 1;
constexpr int kMimeDurationRole = Qt::UserRole + 4;

Time mimeTimeOf(const QVariant &value)
{
    // An exact Time is taken as is, a convertible value is converted, and anything else becomes a
    // default Time.
    if (value.userType() == qMetaTypeId<Time>())
        return value.value<Time>();
    if (value.canConvert<Time>())
        return value.value<Time>();
    return Time();
}

// Reads a QDataStream string without trusting its length: a length past the end of the data
// ends the read instead of allocating for it.
bool mimeReadString(QDataStream &stream, QString &out)
{
    quint32 bytes = 0;
    stream >> bytes;
    if (stream.status() != QDataStream::Ok)
        return false;
    // QDataStream writes a null QString with length 0xFFFFFFFF, read back here as a null string.
    if (bytes == 0xFFFFFFFFu) {
        out = QString();
        return true;
    }
    // The length counts bytes of UTF-16, so it must be even; six bytes give three characters.
    if (bytes % 2 != 0)
        return false;
    QIODevice *device = stream.device();
    if (!device || quint64(bytes) > quint64(device->bytesAvailable()))
        return false;
    QByteArray raw(int(bytes), Qt::Uninitialized);
    if (stream.readRawData(raw.data(), int(bytes)) != int(bytes))
        return false;
    out.resize(int(bytes / 2));
    const uchar *p = reinterpret_cast<const uchar *>(raw.constData());
    // Each character combines its byte pair high byte first, the big-endian order QDataStream uses
    // by default.
    for (int i = 0; i < out.size(); ++i)
        out[i] = QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
    return true;
}

} // namespace

namespace MimeData {

const char *formatName(int id)
{
    switch (id) {
    case LibraryItemList:
        return "vorvideoeditor/medialibraryitemlist";
    case UriList:
        return "text/uri-list";
    default:
        // Unknown ids give an empty name.
        return "";
    }
}

bool hasFormat(const QMimeData *mimeData, int id)
{
    if (!mimeData)
        return false;
    return mimeData->hasFormat(QString::fromLatin1(formatName(id)));
}

QStringList formats(int flags)
{
    QStringList result;
    // Only bit 0x1 is recognised, so UriList is never listed here.
    if (flags & 0x1)
        result.append(QString::fromLatin1(formatName(LibraryItemList)));
    return result;
}

QMimeData *encodeLibraryItems(const QModelIndexList &indexes)
{
    auto *mimeData = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(indexes.size());
    for (const QModelIndex &index : indexes) {
        stream << qint32(index.data(kMimeTypeRole).toInt());
        stream << index.data(kMimeUuidRole).toString();
        stream << qint64(mimeTimeOf(index.data(kMimeDurationRole)).ticks());
    }
    mimeData->setData(QString::fromLatin1(formatName(LibraryItemList)), bytes);
    return mimeData;
}

QList<LibraryItemRef> decodeLibraryItems(const QMimeData *mimeData)
{
    QList<LibraryItemRef> result;
    if (!mimeData)
        return result;
    const QByteArray bytes = mimeData->data(QString::fromLatin1(formatName(LibraryItemList)));
    QDataStream stream(bytes);
    qint32 count = 0;
    stream >> count;
    // A failed read or a count of zero or less yields an empty list.
    if (stream.status() != QDataStream::Ok || count <= 0)
        return result;
    // The count comes from outside: every entry is read, or the list ends where the data does.
    for (qint32 i = 0; i < count; ++i) {
        LibraryItemRef ref;
        qint32 type = 0;
        stream >> type;
        if (stream.status() != QDataStream::Ok)
            break;
        if (!mimeReadString(stream, ref.uuid))
            break;
        qint64 ticks = 0;
        stream >> ticks;
        if (stream.status() != QDataStream::Ok)
            break;
        ref.type = type;
        ref.duration = Time(ticks);
        result.append(ref);
    }
    return result;
}

QStringList decodeFileUrls(const QMimeData *mimeData)
{
    QStringList result;
    if (!mimeData)
        return result;
    QStringList accepted = supportedAudioExtensions();
    accepted += supportedImageExtensions();
    accepted += supportedVideoExtensions();
    const auto isAccepted = [&accepted](const QFileInfo &info) {
        return accepted.contains(info.suffix(), Qt::CaseInsensitive);
    };
    const QList<QUrl> urls = mimeData->urls();
    for (const QUrl &url : urls) {
        // URLs that are not local files give an empty path and are skipped.
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        // Files are kept only with a supported audio, image or video suffix, compared
        // case-insensitively; others are dropped without notice.
        if (info.isFile() && isAccepted(info)) {
            result.append(path);
        } else if (info.isDir()) {
            // Folders are walked recursively, hidden and system entries included.
            QDirIterator it(path,
                            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                // A folder named like a media file is walked, not taken as one.
                if (it.fileInfo().isFile() && isAccepted(it.fileInfo()))
                    result.append(it.filePath());
            }
        }
    }
    return result;
}

} // namespace MimeData
