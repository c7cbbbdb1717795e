/*
 * Tests VorProgressAnimator, which moves a progress value between a start and an end value over
 * forward and backward runs with their own easing and duration. forward() and backward() start
 * timed runs, while jumpForward() and jumpBackward() stop any run and set the end or start value
 * at once. state() records the last direction chosen, and progressChanged reports each real change
 * of the value.
 */
#include "vordesktopapp/animators/vorprogressanimator.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Linear easing from 0 to 1 keeps the value predictable; only the two durations vary between
// tests.
VorAnimationParams params(int forward, int backward)
{
    VorAnimationParams p;
    p.forwardEasing = QEasingCurve::Linear;
    p.forwardDuration = forward;
    p.backwardEasing = QEasingCurve::Linear;
    p.backwardDuration = backward;
    p.startValue = 0.0;
    p.endValue = 1.0;
    return p;
}

// Long enough that a run never ends while a test looks at it.
constexpr int kLong = 600000;

} // namespace

class tst_VorProgressAnimator : public QObject
{
    Q_OBJECT

private slots:
    void startsAtStartValue();
    void setProgressIgnoresFuzzyEqual_data();
    void setProgressIgnoresFuzzyEqual();
    void runsForwardAndBackward();
    void jumpForwardDuringBackwardRun();
    void jumpRightAfterStartStopsTheRun();
    void paramsAreReplaced();
};

void tst_VorProgressAnimator::startsAtStartValue()
{
    VorAnimationParams p = params(100, 100);
    p.startValue = 0.25;
    VorProgressAnimator a(nullptr, p);
    // The value starts at startValue, and state() is false before any forward move.
    QCOMPARE(a.progress(), 0.25);
    QVERIFY(!a.state());
    QVERIFY(!a.isRunning());
}

void tst_VorProgressAnimator::setProgressIgnoresFuzzyEqual_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("emitted");
    QTest::addRow("same value") << 0.5 << 0.5 << false;
    // A relative difference of 1e-13 counts as equal, so setProgress emits nothing and keeps the
    // old value; 1e-10 is a real change.
    QTest::addRow("beyond the twelfth digit") << 0.5 << 0.5 * (1 + 1e-13) << false;
    QTest::addRow("within the twelfth digit") << 0.5 << 0.5 * (1 + 1e-10) << true;
    QTest::addRow("another value") << 0.5 << 0.75 << true;
}

void tst_VorProgressAnimator::setProgressIgnoresFuzzyEqual()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, emitted);
    VorProgressAnimator a(nullptr, params(100, 100));
    a.setProgress(from);
    // The spy is made after the first setProgress so that only the change under test is counted.
    QSignalSpy spy(&a, &VorProgressAnimator::progressChanged);
    a.setProgress(to);
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    if (emitted) {
        QCOMPARE(spy.at(0).at(0).toDouble(), to);
        QCOMPARE(a.progress(), to);
    } else {
        QCOMPARE(a.progress(), from);
    }
}

void tst_VorProgressAnimator::runsForwardAndBackward()
{
    // Short 30 ms runs let the test wait for each run to end and then check the exact end value,
    // 1.0 forward and 0.0 backward.
    VorProgressAnimator a(nullptr, params(30, 30));
    QSignalSpy spy(&a, &VorProgressAnimator::progressChanged);
    a.forward();
    QVERIFY(a.state());
    QVERIFY(a.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!a.isRunning(), TestWaits::kCeilingMs);
    QCOMPARE(a.progress(), 1.0);
    QCOMPARE(spy.last().at(0).toDouble(), 1.0);
    a.backward();
    QVERIFY(!a.state());
    QTRY_VERIFY_WITH_TIMEOUT(!a.isRunning(), TestWaits::kCeilingMs);
    QCOMPARE(a.progress(), 0.0);
}

// Jumping forward in the middle of a backward run stops the run, sets state() to forward and emits
// a single change to 1.0.
void tst_VorProgressAnimator::jumpForwardDuringBackwardRun()
{
    // The long durations keep the run from ending on its own during the checks.
    VorProgressAnimator a(nullptr, params(kLong, kLong));
    a.jumpForward();
    QCOMPARE(a.progress(), 1.0);
    a.backward();
    QVERIFY(a.isRunning());
    // Let the run move the value away from the end.
    QTRY_VERIFY_WITH_TIMEOUT(a.progress() < 1.0, TestWaits::kCeilingMs);
    QSignalSpy spy(&a, &VorProgressAnimator::progressChanged);
    a.jumpForward();
    QVERIFY(!a.isRunning());
    QVERIFY(a.state());
    QCOMPARE(a.progress(), 1.0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toDouble(), 1.0);
}

void tst_VorProgressAnimator::jumpRightAfterStartStopsTheRun()
{
    // The run has not moved yet: the value already stands at the start.
    VorProgressAnimator a(nullptr, params(kLong, kLong));
    a.forward();
    QVERIFY(a.isRunning());
    a.jumpBackward();
    QVERIFY(!a.isRunning());
    QVERIFY(!a.state());
    QCOMPARE(a.progress(), 0.0);
}

// New params take effect as a whole: both durations are replaced, and jumpForward lands on the new
// end value 2.0.
void tst_VorProgressAnimator::paramsAreReplaced()
{
    VorProgressAnimator a(nullptr, params(100, 200));
    VorAnimationParams p = params(300, 400);
    p.endValue = 2.0;
    a.setAnimationParams(p);
    QCOMPARE(a.animationParams().forwardDuration, 300);
    QCOMPARE(a.animationParams().backwardDuration, 400);
    a.jumpForward();
    QCOMPARE(a.progress(), 2.0);
}

QTEST_MAIN(tst_VorProgressAnimator)
#include "tst_vorprogressanimator.moc"
