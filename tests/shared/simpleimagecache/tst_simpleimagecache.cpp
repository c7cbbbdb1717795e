/*
 * Tests simpleimagecache, a string-keyed image store of fixed capacity that evicts the least
 * recently used entry. It covers the eviction order, that insert refuses a key already stored,
 * that get moves a key to the front of order() while contains does not, removal and clearing, the
 * copying of images in and out, the capacity floor of one, and use from several threads. solid
 * makes a small image of one colour, and k names the keys key0, key1 and so on.
 */
#include "shared/simpleimagecache.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <vector>

namespace {
// A 4x3 premultiplied ARGB image of one colour, so pixel(0, 0) tells which entry was read.
QImage solid(QRgb colour, int w = 4, int h = 3)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}
QString k(int i)
{
    return QStringLiteral("key%1").arg(i);
}
} // namespace

class TstSimpleImageCache : public QObject
{
    Q_OBJECT
private slots:
    void evictsLeastRecentlyUsed_data();
    void evictsLeastRecentlyUsed();
    void insertOfStoredKeyKeepsOldImage();
    void getOfFirstKeyKeepsOrder();
    void missReturnsNullAndDoesNotInsert();
    void removeAndClear();
    void storesDeepCopyAndHandsOutValues();
    void capacityAtLeastOne();
    void concurrentUse();
};

void TstSimpleImageCache::evictsLeastRecentlyUsed_data()
{
    QTest::addColumn<QVector<int>>("touched"); // keys read with get before the 11th insert
    QTest::addColumn<int>("evicted");
    // Keys 0 to 9 fill the cache of 10, and each get moves a key ahead. The oldest key not read is
    // the one evicted: reading 0 and 1 leaves key 2 to go.
    QTest::newRow("no reads: oldest goes") << QVector<int>{} << 0;
    QTest::newRow("oldest read: next oldest goes") << QVector<int>{0} << 1;
    QTest::newRow("two read") << QVector<int>{0, 1} << 2;
    // Key 9 is already the most recent, so reading it leaves key 0 as the oldest.
    QTest::newRow("newest read changes nothing") << QVector<int>{9} << 0;
}

void TstSimpleImageCache::evictsLeastRecentlyUsed()
{
    QFETCH(QVector<int>, touched);
    QFETCH(int, evicted);
    simpleimagecache cache(10);
    for (int i = 0; i < 10; ++i)
        QVERIFY(cache.insert(k(i), solid(qRgba(i, 0, 0, 255))));
    for (int i : touched)
        QVERIFY(!cache.get(k(i)).isNull());
    QVERIFY(cache.insert(k(10), solid(0xff00ff00)));
    QCOMPARE(cache.count(), 10);
    QVERIFY(!cache.contains(k(evicted)));
    for (int i : touched)
        QVERIFY(cache.contains(k(i)));
    // order() lists the most recently used key first, and the new insert leads.
    QCOMPARE(cache.order().first(), k(10));
}

void TstSimpleImageCache::insertOfStoredKeyKeepsOldImage()
{
    simpleimagecache cache(3);
    QVERIFY(cache.insert(QStringLiteral("a"), solid(0xffff0000)));
    QVERIFY(cache.insert(QStringLiteral("b"), solid(0xff00ff00)));
    const QVector<QString> before = cache.order();
    // insert returns false for a key already stored and changes neither the image nor the order.
    QVERIFY(!cache.insert(QStringLiteral("a"), solid(0xff0000ff)));
    QCOMPARE(cache.order(), before);
    QCOMPARE(cache.get(QStringLiteral("a")).pixel(0, 0), 0xffff0000u);
}

void TstSimpleImageCache::getOfFirstKeyKeepsOrder()
{
    simpleimagecache cache(3);
    cache.insert(QStringLiteral("a"), solid(1));
    cache.insert(QStringLiteral("b"), solid(2));
    const QVector<QString> expected{QStringLiteral("b"), QStringLiteral("a")};
    // Getting the key that is already first leaves the order as it is. Getting a then moves it
    // ahead of b.
    cache.get(QStringLiteral("b"));
    QCOMPARE(cache.order(), expected);
    cache.get(QStringLiteral("a"));
    QCOMPARE(cache.order(), (QVector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    // contains does not count as a use
    cache.contains(QStringLiteral("b"));
    QCOMPARE(cache.order().first(), QStringLiteral("a"));
}

void TstSimpleImageCache::missReturnsNullAndDoesNotInsert()
{
    simpleimagecache cache(2);
    cache.insert(QStringLiteral("a"), solid(1));
    QVERIFY(cache.get(QStringLiteral("missing")).isNull());
    QVERIFY(!cache.contains(QStringLiteral("missing")));
    QCOMPARE(cache.count(), 1);
    QCOMPARE(cache.order(), QVector<QString>{QStringLiteral("a")});
    // a later insert of the key is accepted and evicts nothing
    QVERIFY(cache.insert(QStringLiteral("missing"), solid(2)));
    QVERIFY(cache.contains(QStringLiteral("a")));
    // keys compare case-sensitively
    QVERIFY(cache.get(QStringLiteral("A")).isNull());
}

void TstSimpleImageCache::removeAndClear()
{
    simpleimagecache cache(3);
    // remove reports whether the key was stored, so a missing key gives false.
    QVERIFY(!cache.remove(QStringLiteral("x")));
    for (int i = 0; i < 3; ++i)
        cache.insert(k(i), solid(i));
    QVERIFY(cache.remove(k(1)));
    QVERIFY(!cache.contains(k(1)));
    QCOMPARE(cache.order().size(), 2);
    cache.clear();
    for (int i = 0; i < 3; ++i)
        QVERIFY(!cache.contains(k(i)));
    for (int i = 0; i < 3; ++i)
        cache.insert(k(i + 10), solid(i));
    QCOMPARE(cache.count(), 3); // nothing evicted until capacity is reached again
}

void TstSimpleImageCache::storesDeepCopyAndHandsOutValues()
{
    simpleimagecache cache(2);
    QImage source = solid(0xffff0000);
    // The cache keeps its own copy: filling source afterwards does not reach the cached image.
    cache.insert(QStringLiteral("a"), source);
    source.fill(0xff0000ff);
    QImage out = cache.get(QStringLiteral("a"));
    QCOMPARE(out.pixel(0, 0), 0xffff0000u);
    out.fill(0xff00ff00); // detaches: the cached image is not changed
    QCOMPARE(cache.get(QStringLiteral("a")).pixel(0, 0), 0xffff0000u);
    // the copy stays valid after the entry has gone
    const QImage kept = cache.get(QStringLiteral("a"));
    cache.clear();
    QCOMPARE(kept.pixel(1, 1), 0xffff0000u);
}

void TstSimpleImageCache::capacityAtLeastOne()
{
    // A capacity of 0 is raised to 1, so each insert evicts the entry before it.
    simpleimagecache cache(0);
    QCOMPARE(cache.capacity(), 1);
    cache.insert(QStringLiteral("a"), solid(1));
    cache.insert(QStringLiteral("b"), solid(2));
    QCOMPARE(cache.count(), 1);
    QVERIFY(cache.contains(QStringLiteral("b")));
    QCOMPARE(cache.size(), QSize(-1, -1));
    QCOMPARE(cache.flag(), false);
}

void TstSimpleImageCache::concurrentUse()
{
    simpleimagecache cache(5);
    std::atomic<int> bad{0};
    std::vector<QThread *> threads;
    // Four threads each do 400 rounds of insert-then-get over 8 keys in a cache of 5, so entries
    // are often evicted between the insert and the get. The red channel of each image equals its
    // key's number, which lets the get check what it received.
    for (int t = 0; t < 4; ++t) {
        threads.push_back(QThread::create([&cache, &bad, t] {
            for (int i = 0; i < 400; ++i) {
                const QString key = k((i + t) % 8);
                cache.insert(key, solid(qRgba((i + t) % 8, 0, 0, 255)));
                const QImage img = cache.get(key);
                // an image read is either absent (evicted meanwhile) or the one of its key
                if (!img.isNull() && qRed(img.pixel(0, 0)) != (i + t) % 8)
                    ++bad;
            }
        }));
        threads.back()->start();
    }
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    QCOMPARE(bad.load(), 0);
    // The capacity holds under contention, and order() stays in step with count().
    QVERIFY(cache.count() <= 5);
    QCOMPARE(cache.order().size(), cache.count());
}

QTEST_GUILESS_MAIN(TstSimpleImageCache)
#include "tst_simpleimagecache.moc"
