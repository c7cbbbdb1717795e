/*
 * Keeps decoded photos for the preview behind one mutex. Each file is decoded once into a source
 * image limited to the maximum size, and that source is shared, with a use count, by every key
 * showing a crop of it. getImage adds a missing key and cuts its crop out of the source at once.
 * It then refines the crop with an exact decode of the crop region, either on the calling thread
 * or on the global thread pool, which signals imageUpdated when done. Keys are kept most recent
 * first, and the oldest are evicted at capacity; the destructor waits for every pool task it
 * started.
 */
#include "core/photocache.h"

#include "platform/files/regularfile.h"
#include "project/imagehelpers.h"
#include "shared/logger.h"

#include <QDebug>
#include <QImageReader>
#include <QMutexLocker>
#include <QThreadPool>
#include <cmath>

namespace {

// Crops count as equal only when all four fields pass qFuzzyCompare.
bool sameCrop(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) &&
           qFuzzyCompare(a.width(), b.width()) && qFuzzyCompare(a.height(), b.height());
}

int roundHalfAway(double v)
{
    // std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(v));
}

} // namespace

// A capacity below 2 is raised to 2, so the eviction loop in addImage can never remove the key it
// just added.
photocache::photocache(int capacity, QObject *parent)
    : QObject(parent), m_capacity(qMax(2, capacity))
{}

photocache::~photocache()
{
    QMutexLocker lock(&m_mutex);
    // Background decodes refer to the cache: let them finish first.
    while (m_tasks > 0)
        m_tasksDone.wait(&m_mutex);
    // Cleared with the lock held, once no task can still touch them.
    m_sources.clear();
    m_entries.clear();
    m_order.clear();
}

void photocache::setMaxSize(const QSize &size)
{
    QMutexLocker lock(&m_mutex);
    m_maxSize = size;
}

QSize photocache::maxSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxSize;
}

void photocache::setMirrored(bool mirrored)
{
    QMutexLocker lock(&m_mutex);
    m_mirrored = mirrored;
}

bool photocache::mirrored() const
{
    QMutexLocker lock(&m_mutex);
    return m_mirrored;
}

// Applied to every decode, so sources and refined crops share one layout. Mirroring flips the rows
// top to bottom. Any image that is not 32-bit with tightly packed rows becomes ARGB32
// premultiplied, such as a 24-bit image or a 32-bit one with padded rows.
QImage photocache::finish(QImage image) const
{
    if (image.isNull())
        return image;
    if (m_mirrored)
        image = image.mirrored(false, true);
    if (image.depth() != 32 || image.bytesPerLine() != image.width() * 4)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Decodes the whole file, scaled to fit m_maxSize with its aspect kept.
QImage photocache::decodeSource(const QString &path) const
{
    return finish(loadImageCropScaled(path, m_maxSize, QRectF(0, 0, 1, 1), Qt::KeepAspectRatio));
}

// Decodes only the crop region at the maximum size, unlike the cut in cutFromSource, which takes
// its pixels from the already scaled source.
QImage photocache::decodeCrop(const QString &path, const QRectF &crop) const
{
    return finish(loadImageCropScaledFast(path, m_maxSize, crop, Qt::KeepAspectRatio));
}

// Called with m_mutex held. A key without a source image keeps both its old crop and its old
// image.
void photocache::cutFromSource(const QString &key, const QRectF &crop)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->source || it->source->image.isNull())
        return;
    const QImage &src = it->source->image;
    const int W = src.width();
    const int H = src.height();
    it->crop = crop;
    // Example with 100 rows, crop y 0.1 and height 0.3: h is 30 and y is 10, or 100 × 0.9 − 30 =
    // 60 when mirrored.
    const int h = roundHalfAway(crop.height() * H);
    const int x = roundHalfAway(crop.x() * W);
    const int w = roundHalfAway(crop.width() * W);
    // A mirrored source holds its rows bottom-up, so the crop is measured from the bottom.
    const int y =
        m_mirrored ? roundHalfAway(H * (1.0 - crop.y()) - h) : roundHalfAway(crop.y() * H);
    it->image = src.copy(x, y, w, h);
}

void photocache::removeEntry(const QString &key)
{
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        if (it->source) {
            // The last key using a source removes it from m_sources.
            if (--it->source->useCount <= 0)
                m_sources.remove(it->source->path);
        }
        m_entries.erase(it);
    }
    // Even without an entry the key leaves the order, so eviction always makes progress. Last:
    // the key may refer into the order.
    m_order.removeAll(key);
}

// Fails for a key already present or for a file that cannot be decoded. A source already decoded
// for the path is shared instead of decoded again, and any decode here runs with the mutex held.
bool photocache::addImage(const QString &key, const QString &path, const QRectF &crop)
{
    QMutexLocker lock(&m_mutex);
    if (m_entries.contains(key))
        return false;
    QSharedPointer<PhotoSource> source = m_sources.value(path);
    if (!source) {
        const QImage image = decodeSource(path);
        if (image.isNull())
            return false;
        source = QSharedPointer<PhotoSource>::create();
        source->path = path;
        source->image = image;
        source->useCount = 0;
        m_sources.insert(path, source);
    }
    PhotoEntry entry;
    entry.source = source;
    entry.crop = crop;
    m_entries.insert(key, entry);
    ++source->useCount;
    cutFromSource(key, crop);
    m_order.removeAll(key);
    m_order.prepend(key);
    // The new key sits at the front, and keys are evicted from the back until the order holds
    // fewer than m_capacity keys. With a capacity of 3, adding a third key evicts the oldest and
    // leaves two.
    while (m_order.size() >= m_capacity)
        removeEntry(m_order.last());
    return true;
}

// The returned image is whatever the entry holds on return. In background mode that is the cut
// from the source, which is later replaced by the exact decode.
QImage photocache::getImage(const QString &key, const QString &path, const QRectF &crop,
                            bool background)
{
    bool exists;
    QRectF stored;
    {
        QMutexLocker lock(&m_mutex);
        exists = m_entries.contains(key);
        if (exists)
            stored = m_entries.value(key).crop;
    }
    // A new key is always refined; a known key is refined only when its crop changed.
    if (!exists) {
        if (!addImage(key, path, crop)) {
            // Another thread may have added the key since the test above.
            if (!contains(key)) {
                qCWarning(lcPhotoCache) << "photocache - can't add image to cache: " << path;
                return {};
            }
        }
        refresh(key, crop, !background);
    } else if (!sameCrop(stored, crop)) {
        refresh(key, crop, !background);
    }
    QMutexLocker lock(&m_mutex);
    // Another thread may have evicted the key meanwhile: only a present entry is ordered.
    if (m_entries.contains(key) && !m_order.isEmpty() && m_order.first() != key) {
        m_order.removeAll(key);
        m_order.prepend(key);
    }
    // value() on a missing key gives a default entry, and so a null image.
    return m_entries.value(key).image;
}

// In synchronous mode, decodes the crop outside the lock and stores it if the key still exists.
// Otherwise, serves the cut from the source at once and queues backgroundDecode. A key already
// loading gets no second task, since the running one reads the crop again before storing.
void photocache::refresh(const QString &key, const QRectF &crop, bool synchronous)
{
    QString path;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(key);
        if (it == m_entries.end() || (it->loading && !synchronous))
            return;
        // The synchronous path skips the cut, because the exact decode right after replaces it.
        if (!synchronous && !sameCrop(it->crop, crop))
            cutFromSource(key, crop);
        it = m_entries.find(key);
        it->crop = crop;
        path = it->source ? it->source->path : QString();
        if (!synchronous) {
            // Counted before the task starts, so the destructor waits for it.
            it->loading = true;
            ++m_tasks;
        }
    }
    if (synchronous) {
        const QImage image = decodeCrop(path, crop);
        if (!image.isNull()) {
            QMutexLocker lock(&m_mutex);
            auto it = m_entries.find(key);
            if (it != m_entries.end())
                it->image = image;
        }
        return;
    }
    // The task captures this; the destructor's wait on m_tasks keeps the cache alive until every
    // task has decremented the count.
    QThreadPool::globalInstance()->start([this, key] {
        backgroundDecode(key);
        QMutexLocker lock(&m_mutex);
        if (--m_tasks == 0)
            m_tasksDone.wakeAll();
    });
}

void photocache::backgroundDecode(const QString &key)
{
    // Loops until the decoded crop still matches the entry's crop, so a crop change during a
    // decode is picked up by the same task. It returns without storing when the key is gone or the
    // decode failed.
    for (;;) {
        QString path;
        QRectF crop;
        {
            QMutexLocker lock(&m_mutex);
            auto it = m_entries.find(key);
            if (it == m_entries.end())
                return;
            path = it->source ? it->source->path : QString();
            crop = it->crop;
            it->loading = true;
        }
        const QImage image = decodeCrop(path, crop);
        bool stored = false;
        {
            QMutexLocker lock(&m_mutex);
            auto it = m_entries.find(key);
            if (image.isNull()) {
                if (it != m_entries.end())
                    it->loading = false;
                return;
            }
            if (it == m_entries.end())
                return;
            if (sameCrop(it->crop, crop)) {
                it->image = image;
                it->loading = false;
                stored = true;
            }
        }
        if (stored) {
            // Emitted after the lock is released, so connected slots may call back into the cache.
            emit imageUpdated(key);
            return;
        }
    }
}

QImage photocache::sourceImage(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || !it->source)
        return {};
    // A deep copy, detached from the cached source.
    return it->source->image.copy();
}

void photocache::removeImage(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    removeEntry(key);
}

bool photocache::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.contains(key);
}

QRectF photocache::cropRect(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.value(key).crop;
}

bool photocache::isImageFile(const QString &path)
{
    if (!plat::files::isRegularFile(path))
        return false;
    QImageReader reader(path);
    // The reader reports an empty format when it recognises no image format for the file.
    return !reader.format().isEmpty();
}

int photocache::entryCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

int photocache::sourceCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_sources.size();
}

int photocache::sourceUseCount(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    const auto s = m_sources.value(path);
    return s ? s->useCount : 0;
}

QStringList photocache::order() const
{
    QMutexLocker lock(&m_mutex);
    // Most recent first.
    return QStringList(m_order.cbegin(), m_order.cend());
}

bool photocache::isLoading(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    // A missing key reads as not loading.
    return m_entries.value(key).loading;
}
