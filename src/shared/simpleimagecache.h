#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

// A small thread-safe cache of images keyed by strings, with least-recently-used eviction.
// Images leave the cache as values: a caller never holds a reference into it, so another thread
// may change the cache while the caller still reads its copy.
class simpleimagecache : public QObject
{
public:
    explicit simpleimagecache(int capacity, QObject *parent = nullptr);
    ~simpleimagecache() override;

    // False (and nothing changes) when the key is already stored; otherwise evicts the least
    // recently used keys down to capacity - 1, stores a deep copy and puts the key first.
    bool insert(const QString &key, const QImage &image);
    // The stored image (a hit puts the key first); a null image for a key that is not stored,
    // which stays not stored.
    QImage get(const QString &key);
    bool contains(const QString &key) const;
    bool remove(const QString &key);
    void clear();

    int capacity() const { return m_capacity; }
    int count() const;
    // Keys, most recently used first.
    QVector<QString> order() const;

    QSize size() const;
    void setSize(const QSize &size);
    bool flag() const;
    void setFlag(bool flag);

private:
    const int m_capacity;
    QSize m_size{-1, -1};
    bool m_flag = false;
    mutable QMutex m_mutex;
    QHash<QString, QImage> m_images;
    QVector<QString> m_order;
};
