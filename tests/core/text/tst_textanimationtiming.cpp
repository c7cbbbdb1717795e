/*
 * Checks TextAnimationTiming, which takes a clip length in ticks and a speed and derives a total
 * animation length, an intro length and an outro length. progressAt then maps a time to a progress
 * value and may set a caller-owned intro flag. The tables pin the expected numbers: the total
 * never exceeds 5 s times the speed, the intro is about 30 % of the total, and the outro is about
 * 20 % of it, or 0.
 */
#include "core/text/textanimationtiming.h"

#include <QTest>
#include <limits>

namespace {
// One second is 10,000,000 ticks, so one tick is 100 ns; every length and time in this file uses
// these units.
constexpr qint64 kSecond = 10000000;
}

class TstTextAnimationTiming : public QObject
{
    Q_OBJECT
private slots:
    void phases_data();
    void phases();
    void progress_data();
    void progress();
    void steadyLeavesFlag();
};

void TstTextAnimationTiming::phases_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<float>("speed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("intro");
    QTest::addColumn<qint64>("outro");
    // 2 s at speed 1: a 20,000,000-tick total, a 6,000,000-tick intro and no outro.
    QTest::newRow("2 s") << 2 * kSecond << 1.f << qint64(20000000) << qint64(6000000) << qint64(0);
    QTest::newRow("4 s") << 4 * kSecond << 1.f << qint64(40000000) << qint64(12000000)
                         << qint64(7999999);
    // 10 s is capped at a 50,000,000-tick total. The intro is one tick over 30 % of it and the
    // outro one tick under 20 %.
    QTest::newRow("10 s") << 10 * kSecond << 1.f << qint64(50000000) << qint64(15000001)
                          << qint64(9999999);
    QTest::newRow("3 s: no outro")
        << 3 * kSecond << 1.f << qint64(30000000) << qint64(9000000) << qint64(0);
    // 30,000,001 ticks round to 30,000,000 in single precision
    QTest::newRow("3 s + 1 tick: outro")
        << 3 * kSecond + 1 << 1.f << qint64(30000000) << qint64(9000000) << qint64(5999999);
    // The cap scales with speed: at speed 2 the total is 100,000,000 ticks, 10 s of animation for
    // a 10 s clip.
    QTest::newRow("10 s speed 2") << 10 * kSecond << 2.f << qint64(100000000) << qint64(30000002)
                                  << qint64(19999998);
    // At speed 2 the 4 s clip gets an 8 s total, longer than the clip itself, and then no outro.
    QTest::newRow("4 s speed 2: longer than clip")
        << 4 * kSecond << 2.f << qint64(80000000) << qint64(24000000) << qint64(0);
    // 20 s at speed 0.5: the 5 s cap halves to 25,000,000 ticks, the intro is 7,500,000 and the
    // outro is 4,999,999.
    QTest::newRow("20 s speed 0.5")
        << 20 * kSecond << 0.5f << qint64(25000000) << qint64(7500000) << qint64(4999999);
    // A zero length, or a speed that is zero, negative or NaN, gives zero for every phase.
    QTest::newRow("length 0") << qint64(0) << 1.f << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("speed 0") << 10 * kSecond << 0.f << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("negative speed counts as 0")
        << 10 * kSecond << -2.f << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("NaN speed counts as 0")
        << 10 * kSecond << std::numeric_limits<float>::quiet_NaN() << qint64(0) << qint64(0)
        << qint64(0);
}

void TstTextAnimationTiming::phases()
{
    QFETCH(qint64, length);
    QFETCH(float, speed);
    const TextAnimationTiming timing(length, speed);
    QTEST(timing.total(), "total");
    QTEST(timing.intro(), "intro");
    QTEST(timing.outro(), "outro");
}

void TstTextAnimationTiming::progress_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("time"); // relative to the start s = 1000
    QTest::addColumn<float>("expected");
    QTest::addColumn<bool>("introFlag"); // flag starts false: a true here was written
    const qint64 four = 4 * kSecond;     // intro 12,000,000, outro 7,999,999, end 40,000,000
    const qint64 two = 2 * kSecond;      // intro 6,000,000, no outro
    // At or before the start the progress is −1 and the intro flag is set.
    QTest::newRow("at start") << four << qint64(0) << -1.f << true;
    QTest::newRow("before start") << four << qint64(-5) << -1.f << true;
    // Halfway through the 12,000,000-tick intro: 6,000,000 / 12,000,000 = 0.5.
    QTest::newRow("mid intro") << four << qint64(6000000) << 0.5f << true;
    QTest::newRow("end of intro") << four << qint64(12000000) << 1.f << true;
    // The outro begins at 40,000,000 − 7,999,999 = 32,000,001 with progress still 1. From here on
    // the flag is left alone.
    QTest::newRow("outro start") << four << qint64(40000000 - 7999999) << 1.f << false;
    // 36,000,001 is 4,000,000 ticks into the outro, so the progress falls linearly to 1 −
    // 4,000,000 / 7,999,999.
    QTest::newRow("mid outro") << four << qint64(36000001) << (1.f - 4000000.f / 7999999.f)
                               << false;
    // With an outro, the progress reaches 0 at the end and is −1 one tick later.
    QTest::newRow("at end with outro") << four << qint64(40000000) << 0.f << false;
    QTest::newRow("tick after end with outro") << four << qint64(40000001) << -1.f << false;
    // Without an outro, the caption stays at progress 1 past the end.
    QTest::newRow("at end without outro") << two << qint64(20000000) << 1.f << false;
    QTest::newRow("tick after end without outro") << two << qint64(20000001) << 1.f << false;
    QTest::newRow("length 0 after start") << qint64(0) << qint64(1) << 1.f << false;
}

void TstTextAnimationTiming::progress()
{
    QFETCH(qint64, length);
    QFETCH(qint64, time);
    QFETCH(float, expected);
    QFETCH(bool, introFlag);
    const TextAnimationTiming timing(length, 1.f);
    bool flag = false;
    // The start is 1000, not 0, so the progress must depend on the time minus the start.
    const float p = timing.progressAt(1000 + time, 1000, &flag);
    // The tolerance absorbs float rounding in the outro division.
    QVERIFY2(qAbs(p - expected) < 1e-6f, qPrintable(QString::number(double(p))));
    QCOMPARE(flag, introFlag);
}

void TstTextAnimationTiming::steadyLeavesFlag()
{
    const TextAnimationTiming timing(4 * kSecond, 1.f);
    // In the steady part the flag is neither set nor cleared, whatever value it held before.
    for (bool initial : {false, true}) {
        bool flag = initial;
        QCOMPARE(timing.progressAt(20000000, 0, &flag), 1.f);
        QCOMPARE(flag, initial);
    }
    // a null flag is allowed
    QCOMPARE(timing.progressAt(0, 0, nullptr), -1.f);
}

QTEST_GUILESS_MAIN(TstTextAnimationTiming)
#include "tst_textanimationtiming.moc"
