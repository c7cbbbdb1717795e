/*
 * Checks the frame cache statistics and the auto-reset events. stateCrossings feeds the cache
 * depth after each frame (capacity 10) and collects the crossings reported by addDepth and
 * markLow. It also checks the depth value left at the end. productionTimeAfterTwentyOneFrames
 * checks the production time average over a window. eventsWinInOrder checks that waiting returns
 * the lowest set index first and that each wait clears it.
 */
#include "core/autoresetevents.h"
#include "core/framecachestatistics.h"

#include <QtTest>

class TstFrameCacheStatistics : public QObject
{
    Q_OBJECT

private slots:
    void stateCrossings_data()
    {
        // Cached frames after each produced frame; -1: the cache ran dry between two frames.
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<int>>("crossings"); // the crossings reported, in order
        QTest::addColumn<int>("depth");
        // Capacity 10.
        QTest::newRow("fill to full once")
            << QList<int>{2, 4, 6, 8, 10, 10, 10, 10, 10} << QList<int>{2} << 100;
        // Falling to half of capacity while full reports no crossing.
        QTest::newRow("full, then 50 %: nothing")
            << QList<int>{10, 10, 10, 10, 10, 5, 5, 5, 5, 5} << QList<int>{2} << 50;
        QTest::newRow("full, then 20 %: low")
            << QList<int>{10, 10, 10, 10, 10, 2, 2, 2, 2, 2} << QList<int>{2, 0} << 20;
        QTest::newRow("full, normal, full again")
            << QList<int>{10, 10, 10, 10, 10, 5, 5, 5, 5, 5, 10, 10, 10, 10, 10} << QList<int>{2, 2}
            << 100;
        // A cache that stays low from the start reports no crossing at all.
        QTest::newRow("low from the start: no signal") << QList<int>{1, 1, 1} << QList<int>{} << 10;
        QTest::newRow("ran dry while full: low at once, full from the frames made since")
            << QList<int>{10, 10, 10, 10, 10, -1, 9, 10, 10} << QList<int>{2, 0, 2} << 96;
        // A second dry run while already low reports nothing more.
        QTest::newRow("ran dry twice: low once")
            << QList<int>{10, 10, 10, 10, 10, -1, -1, 1} << QList<int>{2, 0} << 10;
    }

    void stateCrossings()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, crossings);
        QFETCH(int, depth);
        FrameCacheStatistics s;
        QList<int> seen;
        for (int c : counts) {
            // A negative count calls markLow, which is reported as 0 only when it returns true;
            // addDepth returns the crossing or -1 for none.
            const int crossed = c < 0 ? (s.markLow() ? 0 : -1) : s.addDepth(c, 10);
            if (crossed >= 0)
                seen << crossed;
        }
        QCOMPARE(seen, crossings);
        QCOMPARE(s.depth(), depth);
    }

    void productionTimeAfterTwentyOneFrames()
    {
        FrameCacheStatistics s;
        for (int i = 0; i < 20; ++i)
            s.addProductionTime(10);
        // Twenty samples give 0.
        QCOMPARE(s.productionTime(), 0);
        s.addProductionTime(30); // window: nineteen 10 ms and one 30 ms
        // One more sample fills the window: (19 × 10 + 30) / 20 = 11.
        QCOMPARE(s.productionTime(), 11);
    }

    void eventsWinInOrder()
    {
        AutoResetEvents events(3);
        QCOMPARE(events.wait(0), -1);
        events.set(2);
        events.set(0);
        // Index 0 is returned first even though 2 was set before it.
        QCOMPARE(events.wait(0), 0);
        QCOMPARE(events.wait(0), 2);
        QCOMPARE(events.wait(0), -1); // auto-reset
        events.set(1);
        // resetAll clears index 1 before any wait can return it.
        events.resetAll();
        QCOMPARE(events.wait(0), -1);
    }
};

QTEST_GUILESS_MAIN(TstFrameCacheStatistics)
#include "tst_framecachestatistics.moc"
