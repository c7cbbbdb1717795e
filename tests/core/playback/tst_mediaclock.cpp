/*
 * Checks vormedia::Clock against an injected millisecond source, so the test controls time. A
 * paused clock returns its base time; while running it adds the elapsed milliseconds times 10000.
 * start and pause do nothing when repeated. setTime keeps the running or paused state.
 */
#include "core/audiorender.h"

#include <QtTest>

class TstMediaClock : public QObject
{
    Q_OBJECT

private slots:
    void elapsedTimerClock()
    {
        qint64 now = 1000;
        vormedia::Clock clock;
        clock.setMsecSource([&now] { return now; });
        QVERIFY(!clock.isRunning());
        QCOMPARE(clock.time(), qint64(0));
        now += 500;
        QCOMPARE(clock.time(), qint64(0)); // paused: the base time exactly
        clock.start();
        QVERIFY(clock.isRunning());
        now += 40;
        // 40 ms elapsed gives 40 × 10000 = 400000.
        QCOMPARE(clock.time(), qint64(400000));
        clock.start(); // already running: the timer is not restarted
        now += 10;
        QCOMPARE(clock.time(), qint64(500000));
        clock.pause();
        now += 1000;
        QCOMPARE(clock.time(), qint64(500000));
        clock.pause();
        QCOMPARE(clock.time(), qint64(500000));
        clock.setTime(20000000);
        QVERIFY(!clock.isRunning()); // the paused state stays
        QCOMPARE(clock.time(), qint64(20000000));
        clock.start();
        now += 3;
        clock.setTime(10000000); // restarts the timer while running
        now += 2;
        // The timer restarts at setTime, so only 2 ms are added: 10000000 + 20000.
        QCOMPARE(clock.time(), qint64(10020000));
    }
};

QTEST_GUILESS_MAIN(TstMediaClock)
#include "tst_mediaclock.moc"
