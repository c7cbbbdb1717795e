#pragma once

#include <QObject>
#include <QPixmap>
#include <QSharedPointer>
#include <QString>

class VorPMCache;

// A pixmap cache of its own (not Qt's process-wide one): entries found by a string key or a
// handle, each costing its size in kilobytes; least recently used entries go first when the
// total passes the limit.
class VorPixmapCache : public QObject
{
    Q_OBJECT

public:
    // A handle to one entry; it reads as invalid once the entry has left the cache.
    class Key
    {
    public:
        Key() = default;
        bool isValid() const { return d && d->valid; }
        bool operator==(const Key &other) const { return d == other.d; }
        bool operator!=(const Key &other) const { return d != other.d; }

    private:
        friend class VorPMCache;
        friend uint qHash(const Key &key, uint seed);
        struct Data
        {
            bool valid = false;
            int index = 0;
        };
        QSharedPointer<Data> d;
    };

    explicit VorPixmapCache(QObject *parent = nullptr);
    ~VorPixmapCache() override;

    bool find(const QString &key, QPixmap *pixmap) const;
    bool insert(const QString &key, const QPixmap &pixmap);
    void remove(const QString &key);

    Key insert(const QPixmap &pixmap);
    bool find(const Key &key, QPixmap *pixmap) const;
    bool replace(const Key &key, const QPixmap &pixmap);
    void remove(const Key &key);

    void clear();

    // n is in megabytes; the limit is kept in kilobytes.
    void setCacheLimit(int n);
    int cacheLimit() const;
    void setAutoFlush(bool autoFlush);
    bool autoFlush() const;
    void flushDetachedPixmaps();
    // Megabytes in use, rounded up.
    int totalUsed() const;

    // Width x height x depth / 8192, at least 1.
    static int cost(const QPixmap &pixmap);

private:
    VorPMCache *m_cache;
};

uint qHash(const VorPixmapCache::Key &key, uint seed = 0);
