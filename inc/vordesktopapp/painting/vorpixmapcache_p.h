#pragma once

#include "vordesktopapp/painting/vorpixmapcache.h"

#include <QCache>
#include <QHash>
#include <QVector>

class VorPMCache;

// A cached pixmap that gives its key back when the cache drops it.
class VorPixmapCacheEntry : public QPixmap
{
public:
    VorPixmapCacheEntry(VorPMCache *cache, const VorPixmapCache::Key &key, const QPixmap &pixmap)
        : QPixmap(pixmap), m_cache(cache), m_key(key)
    {}
    ~VorPixmapCacheEntry();

private:
    VorPMCache *m_cache;
    VorPixmapCache::Key m_key;
};

class VorPMCache : public QObject, public QCache<VorPixmapCache::Key, VorPixmapCacheEntry>
{
    Q_OBJECT

public:
    explicit VorPMCache(QObject *parent);
    ~VorPMCache() override;

    bool findString(const QString &key, QPixmap *pixmap);
    bool insertString(const QString &key, const QPixmap &pixmap);
    void removeString(const QString &key);
    VorPixmapCache::Key insertKeyed(const QPixmap &pixmap);
    bool replaceKeyed(const VorPixmapCache::Key &key, const QPixmap &pixmap);
    void clearAll();
    bool flushDetachedPixmaps(bool nt);
    void releaseKey(const VorPixmapCache::Key &key);

    bool autoFlush = false;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Fills the key's data with a free index (the data object may be a re-used one).
    void createKey(VorPixmapCache::Key &key);
    bool insertEntry(VorPixmapCache::Key &key, const QPixmap &pixmap);
    void startTimerIfNeeded();

    QVector<int> m_keyArray;
    int m_freeKey = 0;
    int m_timerId = 0;
    int m_costAtLastFlush = 0;
    QHash<QString, VorPixmapCache::Key> m_cacheKeys;
    bool m_soon = false;
};
