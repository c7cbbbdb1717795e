/*
 * Builds and reads a cache of small JPEG preview frames for a video, keyed by timestamp. Each
 * record in the data file is an 8-byte little-endian timestamp, a 4-byte length and the JPEG
 * bytes, and parseRecords turns the file into the in-memory index. build runs buildTask on a
 * private thread pool: it decodes the source, converts each frame not yet indexed to an image and
 * passes it to a writeJPEGitem task, which encodes the image and appends the record under m_mutex.
 * Once all writes finish, a 16-byte marker with the requested start and end is written for a
 * complete build, and isComplete compares it with a later request.
 */
#include "core/idxvideosource.h"

#include "core/dxcore/dxtextureutils.h"
#include "core/mfreadervideo.h"
#include "core/mfvideohelper2.h"

#include <QBuffer>
#include <QDebug>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

namespace {

// Frames are converted to fit inside a 960 by 960 square.
constexpr int kFrameIndexSize = 960;
// The build pauses while more than this many encoded frames wait to be written.
constexpr int kMaxPendingWrites = 10;
// A build stops after more than this many failed sample reads in a row.
constexpr int kMaxFailedReads = 100;

// A short read returns false and leaves the value untouched.
bool readInt64(QIODevice *file, qint64 *value)
{
    char b[8];
    if (file->read(b, 8) != 8)
        return false;
    *value = qFromLittleEndian<qint64>(b);
    return true;
}

bool readInt32(QIODevice *file, qint32 *value)
{
    char b[4];
    if (file->read(b, 4) != 4)
        return false;
    *value = qFromLittleEndian<qint32>(b);
    return true;
}

// The lower-case braced form of a braced uuid written in either case; empty for anything else.
QString normalisedUuid(const QString &uuid)
{
    // The text must match QUuid's own braced rendering, ignoring case, so other spellings are
    // rejected even when they parse.
    const QUuid id = QUuid::fromString(uuid);
    if (id.isNull())
        return {};
    const QString normal = id.toString();
    return normal.compare(uuid, Qt::CaseInsensitive) == 0 ? normal : QString();
}

} // namespace

// Encodes one frame and appends its record to the owner's data file.
class idxvideosource::writeJPEGitem : public QRunnable
{
public:
    writeJPEGitem(idxvideosource *owner, const QImage &image, qint64 timestamp)
        : m_owner(owner), m_image(image), m_timestamp(timestamp)
    {
        setAutoDelete(true);
    }

    void run() override
    {
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            // Encoding runs outside the lock; a failed encode leaves jpeg empty, which counts as a
            // write failure below.
            m_image.save(&buffer, "JPEG", 85);
        }
        {
            QMutexLocker lock(&m_owner->m_mutex);
            QFile *file = m_owner->m_file;
            if (file && file->isOpen() && !jpeg.isEmpty()) {
                // Records are appended at the current end: in an empty file the first JPEG starts
                // at offset 12.
                const qint64 p = file->size();
                char head[12];
                qToLittleEndian<qint64>(m_timestamp, head);
                qToLittleEndian<qint32>(jpeg.size(), head + 8);
                bool ok =
                    file->seek(p) && file->write(head, 8) == 8 && file->write(head + 8, 4) == 4;
                const qint64 at = p + 12;
                ok = ok && file->write(jpeg) == jpeg.size() && file->flush();
                if (ok) {
                    // The record enters the index only after it has been flushed, so a lookup
                    // never finds one whose bytes are not written.
                    m_owner->m_index.insert(m_timestamp, Record{m_timestamp, jpeg.size(), at});
                } else {
                    // Cutting the file back to its length before the record keeps a partial record
                    // from stopping parseRecords ahead of records appended later.
                    file->resize(p);
                    m_owner->m_writeFailed = true;
                    qWarning() << "Can't write index entry: revert operation";
                }
            } else {
                m_owner->m_writeFailed = true;
            }
        }
        // buildTask waits for this counter to reach 0, so it drops only after the file work is
        // done.
        m_owner->m_pendingWrites.fetch_sub(1);
    }

private:
    idxvideosource *m_owner;
    QImage m_image;
    qint64 m_timestamp;
};

idxvideosource::idxvideosource(QObject *parent) : QObject(parent) {}

// The build task uses this object and its pool, so destruction waits for that task first.
idxvideosource::~idxvideosource()
{
    while (isBuilding())
        QThread::msleep(10);
    close();
    delete m_pool;
}

// Returns folder/uuid.dat with the uuid in braced lower-case form, or empty when the uuid is not
// valid or no folder is given.
QString idxvideosource::cacheFilePath(const QString &previewCacheFolder, const QString &uuid)
{
    const QString name = normalisedUuid(uuid);
    if (name.isEmpty() || previewCacheFolder.isEmpty())
        return {};
    return previewCacheFolder + QLatin1Char('/') + name + QStringLiteral(".dat");
}

bool idxvideosource::isCacheFileName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (!name.endsWith(QLatin1String(".dat")))
        return false;
    return !normalisedUuid(name.left(name.size() - 4)).isEmpty();
}

// Walks the file record by record from offset 0: a record at 0 with length 1000 puts the next at
// 1012. Stops at the first header that is short, has a negative length or points past the end.
void idxvideosource::parseRecords(QIODevice *file, Index *index)
{
    const qint64 size = file->size();
    qint64 pos = 0;
    while (file->seek(pos)) {
        qint64 timestamp = 0;
        qint32 length = 0;
        if (!readInt64(file, &timestamp) || !readInt32(file, &length))
            break;
        const qint64 jpegAt = pos + 12;
        // A record must lie inside the file: a cut or damaged one ends the index.
        if (length < 0 || jpegAt + length > size)
            break;
        if (timestamp < 0)
            qInfo() << "bad pointer";
        index->insert(timestamp, Record{timestamp, length, jpegAt});
        pos = jpegAt + length;
    }
}

bool idxvideosource::open(const QString &sourcePath, const QString &indexPath)
{
    // close takes m_mutex itself, so it must run before the lock is taken here.
    close();
    QMutexLocker lock(&m_mutex);
    m_index.clear();
    m_sourcePath = sourcePath;
    m_indexPath = indexPath;
    if (!isCacheFileName(indexPath)) {
        qWarning() << "frame index file name is not a uuid:" << indexPath;
        return false;
    }
    auto *file = new QFile(indexPath);
    if (!file->open(QIODevice::ReadWrite)) {
        delete file;
        return false;
    }
    m_file = file;
    // An empty file stays open for a build to fill, but false reports that nothing is indexed.
    if (m_file->size() == 0)
        return false;
    parseRecords(m_file, &m_index);
    return true;
}

QFuture<void> idxvideosource::build(gfx::Device *device, int decoderEngine,
                                    const QString &markerPath, qint64 start, qint64 end)
{
    {
        QMutexLocker lock(&m_mutex);
        m_building = true;
    }
    if (!m_pool) {
        m_pool = new QThreadPool();
        m_pool->setExpiryTimeout(2000);
        // The build task waits for the writes: the pool needs a thread for them too.
        m_pool->setMaxThreadCount(qMax(2, m_pool->maxThreadCount()));
    }
    // Holding the reference keeps the device alive until the task has run.
    gfx::Ref<gfx::Device> keep(device);
    return QtConcurrent::run(m_pool, [this, keep, decoderEngine, markerPath, start, end] {
        buildTask(keep.get(), decoderEngine, markerPath, start, end);
    });
}

void idxvideosource::buildTask(gfx::Device *device, int decoderEngine, const QString &markerPath,
                               qint64 start, qint64 end)
{
    auto converter =
        std::make_unique<mfvideohelper2>(device, QSize(kFrameIndexSize, kFrameIndexSize));
    plat::media::DeviceManagerPtr manager;
    if (decoderEngine == 11)
        converter->createDX11DeviceManager(&manager);
    else if (decoderEngine == 9)
        converter->createDX9DeviceManager(&manager);
    auto reader = std::make_unique<mfreadervideo>(manager);
    m_writeFailed = false;
    bool cancelled = false;
    bool complete = false;
    const bool opened = plat::succeeded(reader->open(m_sourcePath, false, false, kFrameIndexSize));
    if (opened) {
        const qint64 d = reader->duration();
        // A negative end, or one past the duration, means up to the duration: start 0 and end -1
        // on a 600,000,000-tick file give a range of 600,000,000.
        const qint64 e1 = (end < 0 || end > d) ? d : end;
        const qint64 s1 = qMin(start, d);
        const qint64 range = e1 - s1;
        // An empty range indexes nothing and leaves any marker as it is.
        if (range == 0) {
            reader.reset();
            converter.reset();
            QMutexLocker lock(&m_mutex);
            m_building = false;
            return;
        }
        reader->seek(start);
        const QSize nativeSize = reader->originalSize();
        // Only the decoder of engine 11 scales to the index size; other engines deliver frames
        // at their own size, which are converted at that size and scaled down here.
        const QSize limit(kFrameIndexSize, kFrameIndexSize);
        std::unique_ptr<mfvideohelper2> fullSize;
        if (!reader->isAdvancedProcessing() &&
            (nativeSize.width() > kFrameIndexSize || nativeSize.height() > kFrameIndexSize))
            fullSize = std::make_unique<mfvideohelper2>(device, nativeSize);
        // The index size keeps the aspect ratio: a 1920×1080 source gives 960×540.
        const QSize indexSize = nativeSize.scaled(limit, Qt::KeepAspectRatio);
        gfx::Ref<gfx::RenderTargetView> target;
        bool targetTried = false;
        bool convert = false;
        int failedReads = 0;
        complete = true;
        while (!reader->isEndOfStream()) {
            qint64 expected = 1;
            // The exchange consumes the cancel request, resetting the flag to 0 as the loop stops.
            if (m_cancel.compare_exchange_strong(expected, 0)) {
                cancelled = true;
                break;
            }
            // Decoding pauses while too many frames are unwritten, which bounds the images held in
            // memory.
            if (m_pendingWrites.load() > kMaxPendingWrites) {
                QThread::msleep(10);
                continue;
            }
            plat::media::VideoSamplePtr sample;
            const plat::Result r = reader->readSample(&sample);
            if (plat::failed(r) || !sample) {
                // A reader that keeps failing without reaching the end gives up.
                if (plat::failed(r) && ++failedReads > kMaxFailedReads) {
                    complete = false;
                    break;
                }
                continue;
            }
            failedReads = 0;
            const qint64 t = sample->time();
            if (end > 0 && t > end)
                break;
            // Progress is relative to the requested start: start 0, range 1000 and a sample at 250
            // give 25 %.
            const int percent = range != 0 ? int((t - start) * 100 / range) : 0;
            bool indexed;
            {
                QMutexLocker lock(&m_mutex);
                // Frames already in the index are skipped, so a build over an existing file only
                // adds the missing ones.
                indexed = m_index.contains(t);
            }
            if (indexed) {
                m_progress = percent;
                continue;
            }
            if (!targetTried) {
                // The render target is created once, at the first frame that needs it; if that
                // fails, no frame converts and the build ends incomplete.
                targetTried = true;
                convert = plat::succeeded(createRenderTexture(
                    device, kFrameIndexSize, kFrameIndexSize, nullptr, nullptr, &target));
            }
            QImage image;
            if (convert && fullSize) {
                // Without the decoder's scaling, large frames are converted at native size and
                // then scaled smoothly to the index size.
                image = fullSize->sampleToImage(sample, nativeSize, false);
                if (!image.isNull())
                    image =
                        image.scaled(indexSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            } else if (convert) {
                image = converter->sampleToImage(sample, nativeSize, false);
            }
            sample.reset();
            if (!image.isNull()) {
                m_pendingWrites.fetch_add(1);
                // The task gets its own copy of the image, and the counter rises before the start
                // so the wait below cannot miss the task.
                m_pool->start(new writeJPEGitem(this, image.copy(), t));
                m_progress = percent;
            } else {
                complete = false;
            }
        }
        // Every write must finish before m_writeFailed is read for the marker decision.
        while (m_pendingWrites.load() > 0)
            QThread::msleep(10);
    }
    reader.reset();
    converter.reset();

    bool fileHeld;
    {
        QMutexLocker lock(&m_mutex);
        fileHeld = m_file != nullptr;
    }
    // Only a build that indexed every frame of the range is marked complete.
    const bool writeMarker = !cancelled && opened && complete && !m_writeFailed && fileHeld &&
                             isCacheFileName(markerPath);
    if (writeMarker) {
        QFile marker(markerPath);
        if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            char b[16];
            // The requested start and end, not the clamped ones, are stored, and isComplete
            // matches them exactly.
            qToLittleEndian<qint64>(start, b);
            qToLittleEndian<qint64>(end, b + 8);
            if (marker.write(b, 16) != 16) {
                marker.close();
                marker.remove();
            }
        }
    } else if (isCacheFileName(markerPath) && QFile::exists(markerPath)) {
        // A marker from an earlier build is removed, so the range no longer counts as complete.
        QFile::remove(markerPath);
    }
    QMutexLocker lock(&m_mutex);
    m_building = false;
}

void idxvideosource::cancel()
{
    // The running build loop checks and clears this flag at its next frame.
    m_cancel = 1;
}

bool idxvideosource::isBuilding() const
{
    QMutexLocker lock(&m_mutex);
    return m_building;
}

// True only when the marker holds exactly this start and end.
bool idxvideosource::isComplete(const QString &markerPath, qint64 start, qint64 end)
{
    QFile marker(markerPath);
    if (!marker.exists() || !marker.open(QIODevice::ReadOnly))
        return false;
    qint64 s = 0, e = 0;
    return readInt64(&marker, &s) && s == start && readInt64(&marker, &e) && e == end;
}

void idxvideosource::close()
{
    QMutexLocker lock(&m_mutex);
    // The file is closed under the lock, so a write task that holds the lock finishes first; tasks
    // that run later find no file and record a write failure.
    m_index.clear();
    if (m_file) {
        m_file->close();
        delete m_file;
        m_file = nullptr;
    }
    m_indexPath.clear();
}

// Counted under the lock because write tasks insert concurrently.
int idxvideosource::indexedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_index.size();
}
