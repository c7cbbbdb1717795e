/*
 * Keeps pixmaps in a QCache whose costs are in kilobytes, found either by a string, through a hash
 * from strings to handles, or by a handle alone. A handle shares a small data object with its
 * entry. When QCache deletes an entry, the entry's destructor marks that data invalid and returns
 * its index to a free list kept in an int array. When auto flush is on, each insert starts a timer
 * if none is running; the timer trims the cache and drops string mappings whose entries are gone,
 * and stops after a pass that drops none.
 */
#include "vordesktopapp/painting/vorpixmapcache.h"

#include "vordesktopapp/painting/vorpixmapcache_p.h"

#include <QTimerEvent>
#include <limits>

namespace {
const int flushInterval = 30000;
const int soonFlushInterval = 10000;
} // namespace

// Hashes the address of the shared data, so copies of one handle hash alike, matching operator==,
// which also compares that pointer.
uint qHash(const VorPixmapCache::Key &key, uint seed)
{
    return ::qHash(quintptr(key.d.data()), seed);
}

// QCache deletes entries on eviction, remove and clear, so every way out of the cache invalidates
// the handle here.
VorPixmapCacheEntry::~VorPixmapCacheEntry()
{
    m_cache->releaseKey(m_key);
}

// Costs are kilobytes, so the default limit of 10240 is 10 MB.
VorPMCache::VorPMCache(QObject *parent) : QObject(parent), QCache(10240) {}

VorPMCache::~VorPMCache()
{
    clearAll();
}

void VorPMCache::createKey(VorPixmapCache::Key &key)
{
    // m_keyArray is a free list: each free slot holds the next free slot, and m_freeKey is its
    // head. A head equal to the size means no slot is free, so the array doubles and the new slots
    // are chained. Example: from empty, the size becomes 2 holding [1, 2], the key gets index 1
    // and the head moves to 1.
    if (m_freeKey == m_keyArray.size()) {
        const int oldSize = m_keyArray.size();
        const int newSize = oldSize ? oldSize * 2 : 2;
        m_keyArray.resize(newSize);
        for (int i = oldSize; i < newSize; ++i)
            m_keyArray[i] = i + 1;
    }
    if (!key.d)
        key.d.reset(new VorPixmapCache::Key::Data);
    key.d->valid = true;
    // Indexes are stored one-based so that 0 means no slot; releaseKey subtracts the 1 again.
    key.d->index = m_freeKey + 1;
    m_freeKey = m_keyArray[m_freeKey];
}

void VorPMCache::releaseKey(const VorPixmapCache::Key &key)
{
    if (!key.d)
        return;
    const int slot = key.d->index - 1;
    // A handle that was already released has index 0, and clearAll empties the array, so both fall
    // outside and push nothing; a second release is harmless.
    if (slot >= 0 && slot < m_keyArray.size()) {
        m_keyArray[slot] = m_freeKey;
        m_freeKey = slot;
    }
    key.d->valid = false;
    key.d->index = 0;
}

bool VorPMCache::insertEntry(VorPixmapCache::Key &key, const QPixmap &pixmap)
{
    createKey(key);
    // If QCache refuses the entry, deleting it runs the destructor, so the key comes back invalid.
    return QCache::insert(key, new VorPixmapCacheEntry(this, key, pixmap),
                          VorPixmapCache::cost(pixmap));
}

void VorPMCache::startTimerIfNeeded()
{
    if (!m_timerId && autoFlush) {
        m_timerId = startTimer(flushInterval);
        m_soon = false;
    }
}

bool VorPMCache::findString(const QString &key, QPixmap *pixmap)
{
    const auto it = m_cacheKeys.find(key);
    if (it == m_cacheKeys.end())
        return false;
    if (!it.value().isValid()) {
        m_cacheKeys.erase(it);
        return false;
    }
    // object() also marks the entry as recently used; a stale mapping is dropped lazily here.
    VorPixmapCacheEntry *entry = object(it.value());
    if (!entry) {
        m_cacheKeys.erase(it);
        return false;
    }
    if (pixmap)
        *pixmap = *entry;
    return true;
}

bool VorPMCache::insertString(const QString &key, const QPixmap &pixmap)
{
    // A fresh handle replaces the old one, so copies of the old handle held elsewhere stay invalid
    // instead of reaching the new pixmap.
    VorPixmapCache::Key &cacheKey = m_cacheKeys[key];
    if (cacheKey.isValid())
        QCache::remove(cacheKey);
    cacheKey = VorPixmapCache::Key();
    const bool success = insertEntry(cacheKey, pixmap);
    if (success)
        startTimerIfNeeded();
    else
        m_cacheKeys.remove(key);
    return success;
}

void VorPMCache::removeString(const QString &key)
{
    const auto it = m_cacheKeys.find(key);
    if (it == m_cacheKeys.end())
        return;
    // The key is copied because erasing invalidates the reference into the hash.
    const VorPixmapCache::Key cacheKey = it.value();
    m_cacheKeys.erase(it);
    if (cacheKey.isValid())
        QCache::remove(cacheKey);
}

VorPixmapCache::Key VorPMCache::insertKeyed(const QPixmap &pixmap)
{
    VorPixmapCache::Key key;
    if (insertEntry(key, pixmap))
        startTimerIfNeeded();
    return key;
}

bool VorPMCache::replaceKeyed(const VorPixmapCache::Key &key, const QPixmap &pixmap)
{
    if (!key.isValid())
        return false;
    // Removing the entry invalidates the key's data and frees its index; createKey then gives that
    // same data a new index.
    QCache::remove(key);
    // The caller's handle shares its data with the new entry, so it stays usable.
    VorPixmapCache::Key cacheKey = key;
    const bool success = insertEntry(cacheKey, pixmap);
    if (success)
        startTimerIfNeeded();
    return success;
}

void VorPMCache::clearAll()
{
    m_keyArray.clear();
    m_freeKey = 0;
    // The handles are invalidated first, and the array is already empty, so the entry destructors
    // run by clear() have no slots to return.
    const QList<VorPixmapCache::Key> keys = QCache::keys();
    for (const VorPixmapCache::Key &key : keys)
        if (key.d)
            key.d->valid = false;
    QCache::clear();
    m_cacheKeys.clear();
}

bool VorPMCache::flushDetachedPixmaps(bool nt)
{
    const int mc = maxCost();
    // Lowering the limit makes QCache evict least recently used entries until the total fits.
    // Example: at 8000 KB with nt set, entries go until at most 6000 remain; without nt, the limit
    // is the total minus 1, so at least one entry goes. The old limit is then restored.
    setMaxCost(nt ? totalCost() * 3 / 4 : totalCost() - 1);
    setMaxCost(mc);
    m_costAtLastFlush = totalCost();
    bool any = false;
    for (auto it = m_cacheKeys.begin(); it != m_cacheKeys.end();) {
        if (!contains(it.value())) {
            releaseKey(it.value());
            it = m_cacheKeys.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    // Only string mappings count, so evictions of entries held by handle alone do not keep the
    // timer alive.
    return any;
}

void VorPMCache::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    if (!autoFlush) {
        killTimer(m_timerId);
        m_timerId = 0;
        return;
    }
    // nt is true when nothing changed since the last flush. An idle cache then switches to the 10
    // second interval, and a changing one returns to 30 seconds; m_soon records which is running.
    // The timer stops after a pass drops nothing and restarts on the next insert.
    const bool nt = totalCost() == m_costAtLastFlush;
    if (!flushDetachedPixmaps(nt)) {
        killTimer(m_timerId);
        m_timerId = 0;
    } else if (nt != m_soon) {
        killTimer(m_timerId);
        m_timerId = startTimer(nt ? soonFlushInterval : flushInterval);
        m_soon = nt;
    }
}

VorPixmapCache::VorPixmapCache(QObject *parent) : QObject(parent), m_cache(new VorPMCache(this)) {}

VorPixmapCache::~VorPixmapCache() = default;

bool VorPixmapCache::find(const QString &key, QPixmap *pixmap) const
{
    return m_cache->findString(key, pixmap);
}

bool VorPixmapCache::insert(const QString &key, const QPixmap &pixmap)
{
    return m_cache->insertString(key, pixmap);
}

void VorPixmapCache::remove(const QString &key)
{
    m_cache->removeString(key);
}

VorPixmapCache::Key VorPixmapCache::insert(const QPixmap &pixmap)
{
    return m_cache->insertKeyed(pixmap);
}

bool VorPixmapCache::find(const Key &key, QPixmap *pixmap) const
{
    if (!key.isValid())
        return false;
    VorPixmapCacheEntry *entry = m_cache->object(key);
    if (entry && pixmap)
        *pixmap = *entry;
    return entry;
}

bool VorPixmapCache::replace(const Key &key, const QPixmap &pixmap)
{
    return m_cache->replaceKeyed(key, pixmap);
}

void VorPixmapCache::remove(const Key &key)
{
    if (key.isValid())
        m_cache->QCache::remove(key);
}

void VorPixmapCache::clear()
{
    m_cache->clearAll();
}

void VorPixmapCache::setCacheLimit(int n)
{
    // cacheLimit() returns this kilobyte value, not megabytes.
    m_cache->setMaxCost(n * 1024);
}

int VorPixmapCache::cacheLimit() const
{
    return m_cache->maxCost();
}

void VorPixmapCache::setAutoFlush(bool autoFlush)
{
    // Takes effect on the next insert when turned on; when turned off, a running timer stops at
    // its next tick.
    m_cache->autoFlush = autoFlush;
}

bool VorPixmapCache::autoFlush() const
{
    return m_cache->autoFlush;
}

void VorPixmapCache::flushDetachedPixmaps()
{
    m_cache->flushDetachedPixmaps(true);
}

int VorPixmapCache::totalUsed() const
{
    // Rounds up: 1025 KB reports 2.
    return (m_cache->totalCost() + 1023) / 1024;
}

int VorPixmapCache::cost(const QPixmap &pixmap)
{
    // Bits divided by 8192 give kilobytes; 100 x 100 at depth 32 costs 39. The 64-bit product
    // keeps large pixmaps from overflowing before the bound.
    const qint64 c = qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8192;
    return int(qBound<qint64>(1, c, std::numeric_limits<int>::max()));
}
