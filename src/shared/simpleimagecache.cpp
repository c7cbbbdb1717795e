/*
 * Implements a string-keyed image cache whose every method takes the one mutex. A hash holds the
 * images and a vector holds the keys, most recently used first: insert evicts from the vector's
 * end and puts the new key first, and a hit in get moves its key to the front. The size and flag
 * values are only stored and returned; no cache method reads them.
 */
#include "shared/simpleimagecache.h"

#include "shared/logger.h"

#include <QMutexLocker>
#include <algorithm>

simpleimagecache::simpleimagecache(int capacity, QObject *parent)
    : QObject(parent), m_capacity(std::max(1, capacity))
{
    qCDebug(lcSimpleImageCache) << "Instance created:" << this;
}

simpleimagecache::~simpleimagecache()
{
    // Clearing takes the mutex, so the destructor waits for a call that is still running on
    // another thread.
    clear();
    qCDebug(lcSimpleImageCache) << "Instance destroyed:" << this;
}

bool simpleimagecache::insert(const QString &key, const QImage &image)
{
    QMutexLocker locker(&m_mutex);
    // A key that is already stored keeps both its image and its place in the order.
    if (m_images.contains(key))
        return false;
    // Evicting until the count is below capacity leaves room for the new key. With capacity 3 and
    // keys [c, b, a], key a leaves and then d is stored, giving [d, c, b].
    while (m_order.size() >= m_capacity) {
        m_images.remove(m_order.last());
        m_order.removeLast();
    }
    // A deep copy, so later changes to the caller's image never reach the cached pixels.
    m_images.insert(key, image.copy());
    m_order.prepend(key);
    return true;
}

QImage simpleimagecache::get(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_images.constFind(key);
    if (it == m_images.constEnd())
        return QImage();
    // A key that is already first is left in place, which avoids a linear scan of the vector.
    if (!m_order.isEmpty() && m_order.first() != key) {
        // This is linear in the number of keys; the key appears in the vector at most once.
        m_order.removeAll(key);
        m_order.prepend(key);
    }
    return it.value();
}

bool simpleimagecache::contains(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    return m_images.contains(key);
}

bool simpleimagecache::remove(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    // QHash::remove returns the number of entries removed, so zero means the key was not stored
    // and the order is left alone.
    if (!m_images.remove(key))
        return false;
    m_order.removeAll(key);
    return true;
}

void simpleimagecache::clear()
{
    QMutexLocker locker(&m_mutex);
    m_images.clear();
    m_order.clear();
}

int simpleimagecache::count() const
{
    QMutexLocker locker(&m_mutex);
    return m_images.size();
}

QVector<QString> simpleimagecache::order() const
{
    QMutexLocker locker(&m_mutex);
    // The vector is returned by value under the lock, so the caller gets a consistent picture of
    // the order.
    return m_order;
}

QSize simpleimagecache::size() const
{
    QMutexLocker locker(&m_mutex);
    return m_size;
}

void simpleimagecache::setSize(const QSize &size)
{
    QMutexLocker locker(&m_mutex);
    // Only stored: no cache method reads the size or the flag.
    m_size = size;
}

bool simpleimagecache::flag() const
{
    QMutexLocker locker(&m_mutex);
    return m_flag;
}

void simpleimagecache::setFlag(bool flag)
{
    QMutexLocker locker(&m_mutex);
    m_flag = flag;
}
