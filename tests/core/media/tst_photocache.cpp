/*
 * Tests photocache, a keyed cache of crops cut from image files. The behaviours covered are a
 * capacity bound with eviction of the least recent key, one decoded source shared by every key of
 * a file, sources scaled to a maximum size, and quick cuts followed by exact decodes that
 * imageUpdated announces. It also checks access from several threads at once. initTestCase writes
 * one marked 900 x 600 photo and twelve small solid pictures into a temporary directory, and later
 * tests read them by path. Exact decodes run on the global QThreadPool, so tests that change it
 * restore its thread count and wait for it before returning.
 */
#include "core/photocache.h"

#include <QPainter>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <thread>
#include <vector>

namespace {

// Only a ceiling for a signal that comes unless something is broken; a busy machine may be slow.
constexpr int kEventCeilingMs = 120000;

// 900 x 600: top half red with a green first row, bottom half blue.
QImage markedPhoto()
{
    // The green first row shows orientation: in a vertically mirrored cut of the 300-row top half
    // it lands on the last row, 299.
    QImage img(900, 600, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter p(&img);
    p.fillRect(0, 0, 900, 300, Qt::red);
    p.fillRect(0, 0, 900, 1, Qt::green);
    return img;
}

} // namespace

class TstPhotoCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_photo = m_tmp.filePath("marked.png");
        QVERIFY(markedPhoto().save(m_photo));
        // Widths 40 to 51 and red levels 0 to 220 make each small file a distinct picture, so each
        // key has a source of its own.
        for (int i = 0; i < 12; ++i) {
            QImage img(40 + i, 30, QImage::Format_RGB32);
            img.fill(QColor(i * 20, 0, 0));
            const QString p = m_tmp.filePath(QString("p%1.png").arg(i));
            QVERIFY(img.save(p));
            m_small << p;
        }
    }

    void capacityEvictsLeastRecent()
    {
        photocache cache(10);
        for (int i = 0; i < 10; ++i)
            QVERIFY(!cache.getImage(QString("k%1").arg(i), m_small.at(i), QRectF(0, 0, 1, 1), false)
                         .isNull());
        // Ten inserts into a cache built with 10 leave 9 entries: the oldest, k0, is gone and the
        // newest, k9, heads order().
        QCOMPARE(cache.entryCount(), 9);
        QVERIFY(!cache.contains("k0"));
        QVERIFY(cache.contains("k9"));
        QCOMPARE(cache.order().first(), QString("k9"));
        // Serving an old key makes it the most recent one.
        cache.getImage("k1", m_small.at(1), QRectF(0, 0, 1, 1), false);
        // With k1 just served, inserting k10 evicts k2, which is now the oldest, and leaves k1 in
        // place.
        cache.getImage("k10", m_small.at(10), QRectF(0, 0, 1, 1), false);
        QVERIFY(cache.contains("k1"));
        QVERIFY(!cache.contains("k2"));
    }

    void sourcesAreShared()
    {
        // Two keys cutting different crops of one file share a single source with a use count of
        // 2. Each removal lowers the count, and the source goes once no key uses it.
        photocache cache(3);
        cache.getImage("a", m_photo, QRectF(0, 0, 1, 1), false);
        cache.getImage("b", m_photo, QRectF(0, 0, 0.5, 0.5), false);
        QCOMPARE(cache.sourceCount(), 1);
        QCOMPARE(cache.sourceUseCount(m_photo), 2);
        cache.removeImage("a");
        QCOMPARE(cache.sourceUseCount(m_photo), 1);
        QVERIFY(!cache.sourceImage("b").isNull());
        cache.removeImage("b");
        QCOMPARE(cache.sourceCount(), 0);
    }

    void sourceIsLimitedToMaxSize()
    {
        photocache cache(10);
        // The 900 x 600 photo is scaled to fit 450 x 450 with its 3:2 aspect kept, giving 450 x
        // 300. The full crop therefore comes out at that size, in RGB32.
        cache.setMaxSize(QSize(450, 450));
        const QImage img = cache.getImage("a", m_photo, QRectF(0, 0, 1, 1), false);
        QCOMPARE(cache.sourceImage("a").size(), QSize(450, 300));
        QCOMPARE(img.size(), QSize(450, 300));
        QCOMPARE(img.format(), QImage::Format_RGB32);
        QVERIFY(cache.sourceImage("never").isNull());
    }

    // The quick cut from the source, before any exact decode: (0, 0, 1, 0.5) is the top half.
    void cutFromSource_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<int>("greenRow");
        // Mirroring flips the cut vertically, so the green row of the 300-row top half moves from
        // row 0 to row 299.
        QTest::newRow("mirrored") << true << 299;
        QTest::newRow("upright") << false << 0;
    }

    void cutFromSource()
    {
        QFETCH(bool, mirrored);
        QFETCH(int, greenRow);
        photocache cache(10);
        cache.setMaxSize(QSize(900, 900));
        cache.setMirrored(mirrored);
        QVERIFY(cache.addImage("a", m_photo, QRectF(0, 0, 1, 0.5)));
        // A second addImage for a key already present returns false and keeps the first cut.
        QVERIFY(!cache.addImage("a", m_photo, QRectF(0, 0, 1, 0.5)));
        // Served without a new decode: the cut is what addImage made.
        QSignalSpy updated(&cache, &photocache::imageUpdated);
        // The crop matches the one addImage cut, so the flag starts no decode and imageUpdated
        // stays silent.
        const QImage cut = cache.getImage("a", m_photo, QRectF(0, 0, 1, 0.5), true);
        QCOMPARE(cut.size(), QSize(900, 300));
        QCOMPARE(QColor(cut.pixel(10, greenRow)), QColor(Qt::green));
        QCOMPARE(QColor(cut.pixel(10, 150)), QColor(Qt::red));
        QCOMPARE(updated.count(), 0);

        // The exact decode of another crop arrives in the background with the same orientation.
        const QImage quick = cache.getImage("a", m_photo, QRectF(0, 0, 1, 0.25), true);
        QCOMPARE(quick.size(), QSize(900, 150));
        // Checking count() first covers a signal already delivered before wait() would start
        // listening.
        QVERIFY(updated.count() > 0 || updated.wait(kEventCeilingMs));
        QCOMPARE(updated.first().first().toString(), QString("a"));
        const QImage exact = cache.getImage("a", m_photo, QRectF(0, 0, 1, 0.25), true);
        QCOMPARE(exact.size(), QSize(900, 150));
        // The exact decode follows setMirrored as well: when mirrored, the green row is 149, the
        // last of 150.
        QCOMPARE(QColor(exact.pixel(10, mirrored ? 149 : 0)), QColor(Qt::green));
    }

    void fuzzyEqualCropDoesNotRefresh()
    {
        photocache cache(10);
        const QRectF crop(0.1, 0.2, 0.5, 0.5);
        cache.getImage("a", m_photo, crop, false);
        // Offsets of 1e-15 fall within fuzzy comparison, so the crop counts as unchanged. The
        // stored crop stays the first one and no decode is queued.
        const QRectF nearly(0.1 + 1e-15, 0.2, 0.5, 0.5 - 1e-15);
        cache.getImage("a", m_photo, nearly, true);
        QCOMPARE(cache.cropRect("a"), crop);
        QVERIFY(!cache.isLoading("a"));
    }

    void backgroundRequestWhileDecodingStartsNothing()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // With one thread, held by the blocker task until release, the cache's decode stays
        // queued, so the state during decoding can be checked without timing luck.
        pool->setMaxThreadCount(1);
        QSemaphore started, release;
        pool->start([&] {
            started.release();
            release.acquire();
        });
        // Waiting on started ensures the blocker holds the only thread before the cache queues any
        // work.
        started.acquire();
        {
            photocache cache(10);
            QSignalSpy updated(&cache, &photocache::imageUpdated);
            cache.getImage("a", m_photo, QRectF(0, 0, 1, 1), false);
            cache.getImage("a", m_photo, QRectF(0, 0, 0.5, 1), true); // queued behind the blocker
            QVERIFY(cache.isLoading("a"));
            // A third crop while a decode is pending starts nothing. It gets the quick cut of the
            // pending crop, 0.5 x 1 of 900 x 600, that is 450 x 600.
            const QImage current = cache.getImage("a", m_photo, QRectF(0.5, 0, 0.5, 1), true);
            QCOMPARE(current.size(), QSize(450, 600)); // the quick cut of the first change
            QCOMPARE(cache.cropRect("a"), QRectF(0, 0, 0.5, 1));
            release.release();
            QVERIFY(updated.count() > 0 || updated.wait(kEventCeilingMs));
            pool->waitForDone();
            QVERIFY(!cache.isLoading("a"));
            // Exactly one update arrives, which shows the third request queued no decode of its
            // own.
            QCOMPARE(updated.count(), 1);
        }
        // Restoring the thread count keeps later tests from running on a single thread.
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    }

    void destructionWaitsForBackgroundDecodes()
    {
        // Each pass destroys the cache right after queuing two decodes, so decodes are likely in
        // flight during destruction; repeating raises that chance.
        for (int i = 0; i < 5; ++i) {
            auto cache = std::make_unique<photocache>(10);
            cache->getImage("a", m_photo, QRectF(0, 0, 1, 1), true);
            cache->getImage("a", m_photo, QRectF(0, 0, 0.3, 0.3), true);
            cache.reset();
        }
        QThreadPool::globalInstance()->waitForDone();
    }

    // Threads serving and evicting at once keep the recency order and the entries in step.
    void concurrentRequestsStayConsistent()
    {
        // Capacity 3 with twelve keys and four threads keeps eviction running under contention.
        photocache cache(3);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([this, &cache, t] {
                for (int i = 0; i < 150; ++i) {
                    // t * 5 staggers where each thread starts: thread 1 at k5, thread 2 at k10,
                    // thread 3 at k3, since 15 mod 12 is 3.
                    const int n = (t * 5 + i) % m_small.size();
                    cache.getImage(QString("k%1").arg(n), m_small.at(n), QRectF(0, 0, 1, 1), false);
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        const QStringList order = cache.order();
        QCOMPARE(order.size(), cache.entryCount());
        // A set built from order() is smaller than the list if any key appears twice.
        QCOMPARE(QSet<QString>(order.cbegin(), order.cend()).size(), order.size());
        for (const QString &key : order)
            QVERIFY2(cache.contains(key), qPrintable(key));
        // A cache built with 3 holds at most 2 entries, as the 10-and-9 case above also shows.
        QVERIFY(order.size() <= 2);
        // Eviction still works afterwards.
        for (int n = 0; n < 4; ++n)
            cache.getImage(QString("after%1").arg(n), m_small.at(n), QRectF(0, 0, 1, 1), false);
        // Four more inserts leave only the two newest, the most recent first.
        QCOMPARE(cache.order(), QStringList({"after3", "after2"}));
    }

    void undecodablePhoto()
    {
        photocache cache(10);
        // QTest hides the expected warning and fails the test if it never appears.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^photocache - can't add image to cache: .*nothing\\.png"));
        QVERIFY(
            cache.getImage("a", m_tmp.filePath("nothing.png"), QRectF(0, 0, 1, 1), false).isNull());
        QCOMPARE(cache.entryCount(), 0);
        // isImageFile judges the file itself: the missing path is not an image, the marked photo
        // is.
        QVERIFY(!photocache::isImageFile(m_tmp.filePath("nothing.png")));
        QVERIFY(photocache::isImageFile(m_photo));
    }

private:
    // The directory lives as long as the test object, so the files written in initTestCase stay
    // for every test.
    QTemporaryDir m_tmp;
    QString m_photo;
    QStringList m_small;
};

QTEST_GUILESS_MAIN(TstPhotoCache)
#include "tst_photocache.moc"
