/*
 * Checks VorPixmapCache as a store of pixmaps bounded by a limit. It covers how a pixmap's cost is
 * counted, and how string keys and returned Key handles find, replace and remove entries. It
 * checks that going over the limit evicts the least recently used entries first, and that handles
 * turn invalid when their entry is evicted, removed, cleared or the cache is destroyed.
 * pixmapOfCost builds pixmaps of an exact kilobyte cost, which the eviction cases add up against
 * the limit. The last case looks at the cache's inner QObject child to see whether a flush timer
 * is registered.
 */
#include "vordesktopapp/painting/vorpixmapcache.h"

#include <QtTest>

namespace {

// The height is the cost, since each 256-pixel row at 32 bits is 1024 bytes: pixmapOfCost(400) is
// 256x400, 409600 bytes, 400 kilobytes.
QPixmap pixmapOfCost(int kilobytes, const QColor &color = Qt::red)
{
    // 32-bit pixels: 256 pixels make one kilobyte.
    QPixmap pixmap(256, kilobytes);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

class TstVorPixmapCache : public QObject
{
    Q_OBJECT

private slots:
    void cost_data();
    void cost();
    void insertFindReplace();
    void tooExpensive();
    void leastRecentlyUsedGoesFirst();
    void limitLowersAtOnce();
    void keys();
    void clearInvalidatesKeys();
    void flush();
    void noTimerWithoutAutoFlush();
};

void TstVorPixmapCache::cost_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("cost");
    // The cost is the byte size rounded down to whole kilobytes, never below one: 100x100x4 =
    // 40000 bytes, 40000/1024 = 39.06, so 39; a 1x1 pixmap's 4 bytes and a null pixmap both count
    // as 1.
    QTest::newRow("100x100") << QSize(100, 100) << 39;
    QTest::newRow("1x1") << QSize(1, 1) << 1;
    QTest::newRow("256x4") << QSize(256, 4) << 4;
    QTest::newRow("null") << QSize(0, 0) << 1;
}

void TstVorPixmapCache::cost()
{
    QFETCH(QSize, size);
    QFETCH(int, cost);
    QPixmap pixmap(size);
    // A null pixmap has no meaningful depth, so only real pixmaps are checked for the 32 bits the
    // cost rows assume.
    if (!pixmap.isNull())
        QCOMPARE(pixmap.depth(), 32);
    QCOMPARE(VorPixmapCache::cost(pixmap), cost);
}

void TstVorPixmapCache::insertFindReplace()
{
    VorPixmapCache cache;
    // The default limit; tooExpensive shows that a limit set as 1 reads back as 1024, on the same
    // scale as this value.
    QCOMPARE(cache.cacheLimit(), 10240);
    QVERIFY(!cache.find(QStringLiteral("a"), nullptr));
    QVERIFY(cache.insert(QStringLiteral("a"), pixmapOfCost(2, Qt::red)));
    QVERIFY(cache.insert(QStringLiteral("a"), pixmapOfCost(3, Qt::blue)));
    QPixmap found;
    QVERIFY(cache.find(QStringLiteral("a"), &found));
    QCOMPARE(found.height(), 3);
    // totalUsed counts entries, not cost: the second insert under "a" replaces the 2 KB pixmap
    // with the 3 KB one and still leaves one entry.
    QCOMPARE(cache.totalUsed(), 1);
    cache.remove(QStringLiteral("a"));
    QVERIFY(!cache.find(QStringLiteral("a"), &found));
}

void TstVorPixmapCache::tooExpensive()
{
    VorPixmapCache cache;
    cache.setCacheLimit(1);
    // A 2000 KB pixmap is larger than the whole 1024 limit, so insert refuses it rather than
    // evicting everything else, and nothing is stored.
    QCOMPARE(cache.cacheLimit(), 1024);
    QVERIFY(!cache.insert(QStringLiteral("big"), pixmapOfCost(2000)));
    QVERIFY(!cache.find(QStringLiteral("big"), nullptr));
    QCOMPARE(cache.totalUsed(), 0);
}

void TstVorPixmapCache::leastRecentlyUsedGoesFirst()
{
    VorPixmapCache cache;
    cache.setCacheLimit(1);
    QVERIFY(cache.insert(QStringLiteral("a"), pixmapOfCost(400)));
    QVERIFY(cache.insert(QStringLiteral("b"), pixmapOfCost(400)));
    // A hit makes "a" the most recent, so "b" is evicted by "c".
    QVERIFY(cache.find(QStringLiteral("a"), nullptr));
    // Three 400 KB pixmaps make 1200, over the 1024 limit, so inserting "c" evicts exactly one
    // entry.
    QVERIFY(cache.insert(QStringLiteral("c"), pixmapOfCost(400)));
    QVERIFY(cache.find(QStringLiteral("a"), nullptr));
    QVERIFY(!cache.find(QStringLiteral("b"), nullptr));
    QVERIFY(cache.find(QStringLiteral("c"), nullptr));
    // A second look-up of the evicted key still finds nothing.
    QVERIFY(!cache.find(QStringLiteral("b"), nullptr));
}

void TstVorPixmapCache::limitLowersAtOnce()
{
    VorPixmapCache cache;
    QVERIFY(cache.insert(QStringLiteral("a"), pixmapOfCost(700)));
    QVERIFY(cache.insert(QStringLiteral("b"), pixmapOfCost(700)));
    QCOMPARE(cache.totalUsed(), 2);
    // The two 700 KB entries total 1400; lowering the limit to 1024 evicts at once, not on the
    // next insert, and the older "a" goes.
    cache.setCacheLimit(1);
    QVERIFY(!cache.find(QStringLiteral("a"), nullptr));
    QVERIFY(cache.find(QStringLiteral("b"), nullptr));
    QCOMPARE(cache.totalUsed(), 1);
}

void TstVorPixmapCache::keys()
{
    VorPixmapCache cache;
    QVERIFY(!VorPixmapCache::Key().isValid());
    const VorPixmapCache::Key key = cache.insert(pixmapOfCost(2, Qt::red));
    QVERIFY(key.isValid());
    QPixmap found;
    QVERIFY(cache.find(key, &found));
    QCOMPARE(QColor(found.toImage().pixel(0, 0)), QColor(Qt::red));
    // replace swaps the pixmap under the same handle and keeps the handle valid; the pixel colour
    // read back tells the two pixmaps apart.
    QVERIFY(cache.replace(key, pixmapOfCost(2, Qt::green)));
    QVERIFY(key.isValid());
    QVERIFY(cache.find(key, &found));
    QCOMPARE(QColor(found.toImage().pixel(0, 0)), QColor(Qt::green));
    cache.remove(key);
    // The handle is const, yet it reads invalid after remove, so isValid looks at entry state
    // shared with the cache rather than at a value held in the Key.
    QVERIFY(!key.isValid());
    QVERIFY(!cache.find(key, &found));
    // Both a removed handle and a default-built one are refused by replace instead of being
    // inserted anew.
    QVERIFY(!cache.replace(key, pixmapOfCost(1)));
    QVERIFY(!cache.replace(VorPixmapCache::Key(), pixmapOfCost(1)));

    // Evicted entries give their key handles up.
    cache.setCacheLimit(1);
    // 600 + 600 = 1200 exceeds the 1024 limit, so the second insert evicts the first entry and
    // invalidates its handle.
    const VorPixmapCache::Key first = cache.insert(pixmapOfCost(600));
    const VorPixmapCache::Key second = cache.insert(pixmapOfCost(600));
    QVERIFY(!first.isValid());
    QVERIFY(second.isValid());
}

void TstVorPixmapCache::clearInvalidatesKeys()
{
    VorPixmapCache::Key key;
    {
        VorPixmapCache cache;
        key = cache.insert(pixmapOfCost(1));
        const VorPixmapCache::Key other = cache.insert(pixmapOfCost(1));
        QVERIFY(cache.insert(QStringLiteral("s"), pixmapOfCost(1)));
        // clear drops entries under both string keys and handles and resets the count; the cache
        // stays usable for the new insert below.
        cache.clear();
        QVERIFY(!key.isValid());
        QVERIFY(!other.isValid());
        QVERIFY(!cache.find(QStringLiteral("s"), nullptr));
        QCOMPARE(cache.totalUsed(), 0);
        key = cache.insert(pixmapOfCost(1));
        QVERIFY(key.isValid());
    }
    // The cache died with its entries.
    QVERIFY(!key.isValid());
}

void TstVorPixmapCache::flush()
{
    VorPixmapCache cache;
    // Four 100 KB entries make 400 KB, far under the limit, so only the flush can remove one: 400
    // down to 300.
    for (int i = 0; i < 4; ++i)
        QVERIFY(cache.insert(QString::number(i), pixmapOfCost(100)));
    // Flushing lowers the total to three quarters: the least recent entry goes.
    cache.flushDetachedPixmaps();
    QVERIFY(!cache.find(QStringLiteral("0"), nullptr));
    for (int i = 1; i < 4; ++i)
        QVERIFY(cache.find(QString::number(i), nullptr));
    // Flushing lowers what is in use, not the configured limit.
    QCOMPARE(cache.cacheLimit(), 10240);
}

void TstVorPixmapCache::noTimerWithoutAutoFlush()
{
    VorPixmapCache cache;
    QVERIFY(!cache.autoFlush());
    QVERIFY(cache.insert(QStringLiteral("a"), pixmapOfCost(1)));
    // The cache owns an inner QObject child; its registered timers show whether an automatic flush
    // is scheduled.
    QObject *inner = cache.findChild<QObject *>();
    QVERIFY(inner);
    // A running timer would be a registered timer of the inner cache object.
    QVERIFY(QAbstractEventDispatcher::instance()->registeredTimers(inner).isEmpty());
    cache.setAutoFlush(true);
    QVERIFY(cache.insert(QStringLiteral("b"), pixmapOfCost(1)));
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(inner);
    // Once auto-flush is on, an insert leaves exactly one timer running, with a 30000 ms interval.
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first().interval, 30000);
}

QTEST_MAIN(TstVorPixmapCache)
#include "tst_vorpixmapcache.moc"
