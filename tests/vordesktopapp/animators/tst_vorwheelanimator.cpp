/*
 * Tests VorWheelAnimator on a real, shown QScrollArea. A wheel event sent to the viewport is
 * swallowed, and the animator then feeds the scroll bars wheel events on a timer until the notch's
 * step is used up. WheelRecorder sits as an event filter on a scroll bar and sums those deltas,
 * while Area builds a 200x200 area around content of a given size with a fast animator. Each test
 * sends notches, waits in settle() until isScrolling() is false, and checks the recorded sums or
 * the scroll bar values.
 */
#include "vordesktopapp/animators/vorwheelanimator.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Sums what the animator feeds a scroll bar.
class WheelRecorder : public QObject
{
public:
    // Returns false so the bar still handles every event. Wheel deltas are summed, and events
    // carrying modifiers are counted apart, because the tests expect none of the Control modifier
    // on the sent event to reach the bar.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            sum += wheel->angleDelta().y();
            ++events;
            if (wheel->modifiers() != Qt::NoModifier)
                ++withModifiers;
        }
        return false;
    }
    int sum = 0;
    int events = 0;
    int withModifiers = 0;
};

struct Area
{
    // The area takes ownership of the inner widget; defaults() shows that the animator created on
    // the area ends up as a child of the viewport.
    explicit Area(const QSize &content)
    {
        area.resize(200, 200);
        auto *inner = new QWidget;
        inner->setFixedSize(content);
        area.setWidget(inner);
        area.show();
        animator = new VorWheelAnimator(&area);
        // Few, quick ticks keep the test short.
        animator->setFrequency(200);
        animator->setDuration(40);
    }
    // Returns whether the viewport let the event through.
    bool wheel(const QPoint &angle)
    {
        // Sent with the Control modifier, which the recorder checks does not pass on to the bar.
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), angle, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area.viewport(), &event);
        // Counts as let through when the viewport did not accept the event or no scrolling timer
        // is running.
        return !event.isAccepted() || !timerRunning();
    }
    bool timerRunning() const { return animator->isScrolling(); }
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!timerRunning(), TestWaits::kCeilingMs); }
    QScrollArea area;
    VorWheelAnimator *animator = nullptr;
};

} // namespace

class TstVorWheelAnimator : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void stepSizeAndAcceleration();
    void notchGivesItsWholeStep_data();
    void notchGivesItsWholeStep();
    void barMovesTheWholeStep_data();
    void barMovesTheWholeStep();
    void verticalScroll();
    void inverted();
    void onlyHorizontalUsable();
    void swapped();
    void contentFits();
    void disabledLetsEventsThrough();
};

void TstVorWheelAnimator::defaults()
{
    QScrollArea area;
    VorWheelAnimator animator(&area);
    QVERIFY(animator.isEnabled());
    // Defaults: 120 ticks a second, 200 ms, profile 3, acceleration 2.5, and a step ratio that is
    // the reciprocal of the system's wheel scroll lines.
    QCOMPARE(animator.frequency(), 120);
    QCOMPARE(animator.duration(), 200);
    QCOMPARE(animator.profile(), 3);
    QCOMPARE(animator.acceleration(), 2.5);
    QCOMPARE(animator.stepRatio(), 1.0 / QApplication::wheelScrollLines());
    // The animator ends up as a child of the viewport, where the wheel events arrive.
    QCOMPARE(animator.parent(), area.viewport());
}

void TstVorWheelAnimator::stepSizeAndAcceleration()
{
    Area a(QSize(100, 100000));
    // Profile 0 is the uniform profile in the data rows below, so every tick gets the same share.
    a.animator->setProfile(0);
    a.animator->setStepRatio(1.0 / 3);
    WheelRecorder recorder;
    a.area.verticalScrollBar()->installEventFilter(&recorder);
    a.wheel(QPoint(0, 120));
    a.settle();
    // One notch alone: 120 / 3 * (1 + 2.5 / 15), spread over 8 ticks each rounded on its own.
    const int ticks = 40 * 200 / 1000;
    QCOMPARE(recorder.events, ticks);
    // Each tick may round away up to half a unit, hence the tolerance of ticks * 0.5 around the
    // expected 40 * 7 / 6 = 46.67.
    QVERIFY(qAbs(recorder.sum - 120.0 / 3 * (1 + 2.5 / 15)) <= ticks * 0.5);
    QCOMPARE(recorder.withModifiers, 0);

    // Without acceleration the same notch gives 40.
    a.animator->setAcceleration(0);
    // Only the sum is reset; events keeps counting.
    recorder.sum = 0;
    a.wheel(QPoint(0, 120));
    a.settle();
    QCOMPARE(recorder.sum, 40);
}

void TstVorWheelAnimator::notchGivesItsWholeStep_data()
{
    // Profiles 0, 1 and 3 in both directions, with one run without acceleration.
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("acceleration");
    QTest::newRow("raised cosine, down") << 3 << -120 << 2.5;
    QTest::newRow("raised cosine, up") << 3 << 120 << 2.5;
    QTest::newRow("raised cosine, down, no acceleration") << 3 << -120 << 0.0;
    QTest::newRow("uniform, up") << 0 << 120 << 2.5;
    QTest::newRow("triangle, down") << 1 << -120 << 2.5;
}

// The program's own timing (24 ticks a notch): whatever each tick rounds, the notch's ticks
// add up to its step.
void TstVorWheelAnimator::notchGivesItsWholeStep()
{
    QFETCH(int, profile);
    QFETCH(int, angle);
    QFETCH(double, acceleration);
    Area a(QSize(100, 100000));
    a.animator->setFrequency(120);
    a.animator->setDuration(200);
    a.animator->setProfile(profile);
    a.animator->setAcceleration(acceleration);
    a.animator->setStepRatio(1.0 / 3);
    // Starting mid-range, so a notch in either direction is not cut short at an end.
    a.area.verticalScrollBar()->setValue(50000);
    WheelRecorder recorder;
    a.area.verticalScrollBar()->installEventFilter(&recorder);
    // For example, -120 with acceleration 2.5 gives -40 * (1 + 2.5 / 15) = -46.67, which qRound
    // makes -47.
    a.wheel(QPoint(0, angle));
    a.settle();
    // A lone notch counts as a burst of one.
    QCOMPARE(recorder.sum, qRound(angle / 3.0 * (1 + acceleration / 15)));
}

void TstVorWheelAnimator::barMovesTheWholeStep_data()
{
    QTest::addColumn<int>("notches");
    QTest::newRow("one notch") << 1;
    QTest::newRow("three notches") << 3;
}

// Each notch moves the bar by its lines of single steps, the last one included: nothing is
// left a pixel short.
void TstVorWheelAnimator::barMovesTheWholeStep()
{
    QFETCH(int, notches);
    Area a(QSize(100, 100000));
    a.animator->setFrequency(120);
    a.animator->setDuration(200);
    a.animator->setAcceleration(0);
    a.animator->setStepRatio(1.0 / 3);
    QScrollBar *bar = a.area.verticalScrollBar();
    // With 3 scroll lines, for instance, one notch moves 3 * 20 / 3 = 20 pixels.
    bar->setSingleStep(20);
    for (int i = 0; i < notches; ++i) {
        a.wheel(QPoint(0, -120));
        // Settling after each notch runs each notch alone before the next one starts.
        a.settle();
    }
    QCOMPARE(bar->value(), notches * QApplication::wheelScrollLines() * 20 / 3);
}

void TstVorWheelAnimator::verticalScroll()
{
    Area a(QSize(100, 2000));
    QScrollBar *bar = a.area.verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    a.wheel(QPoint(0, -120));
    // Swallowed: nothing moved yet, the ticks do it.
    QCOMPARE(bar->value(), 0);
    QVERIFY(a.timerRunning());
    a.settle();
    QVERIFY(bar->value() > 0);
    const int down = bar->value();
    // A notch up moves the bar back toward the start.
    a.wheel(QPoint(0, 120));
    a.settle();
    QVERIFY(bar->value() < down);
}

void TstVorWheelAnimator::inverted()
{
    Area a(QSize(100, 2000));
    QScrollBar *bar = a.area.verticalScrollBar();
    bar->setValue(1000);
    a.animator->setInverted(true);
    // When inverted, a downward notch (-120) scrolls up from 1000.
    a.wheel(QPoint(0, -120));
    a.settle();
    QVERIFY(bar->value() < 1000);
}

void TstVorWheelAnimator::onlyHorizontalUsable()
{
    Area a(QSize(2000, 100));
    QScrollBar *horizontal = a.area.horizontalScrollBar();
    // Only the horizontal bar can move (content 2000 wide, 100 high), so a vertical notch scrolls
    // it.
    a.wheel(QPoint(0, -120));
    a.settle();
    QVERIFY(horizontal->value() > 0);
}

void TstVorWheelAnimator::swapped()
{
    Area a(QSize(2000, 2000));
    a.animator->setOrientationSwapped(true);
    // Both bars can move; with orientation swapped, the vertical notch goes to the horizontal bar
    // and the vertical bar stays at 0.
    a.wheel(QPoint(0, -120));
    a.settle();
    QVERIFY(a.area.horizontalScrollBar()->value() > 0);
    QCOMPARE(a.area.verticalScrollBar()->value(), 0);
}

void TstVorWheelAnimator::contentFits()
{
    Area a(QSize(50, 50));
    // The content fits, yet the event is still swallowed and the timer runs; the bar stays at 0.
    a.wheel(QPoint(0, -120));
    QVERIFY(a.timerRunning());
    a.settle();
    QCOMPARE(a.area.verticalScrollBar()->value(), 0);
}

void TstVorWheelAnimator::disabledLetsEventsThrough()
{
    Area a(QSize(100, 2000));
    a.animator->setEnabled(false);
    // When disabled, the animator does not swallow the event and starts no timer.
    a.wheel(QPoint(0, -120));
    QVERIFY(!a.timerRunning());
    // The scroll area handled the event itself, at once.
    QVERIFY(a.area.verticalScrollBar()->value() > 0);
}

QTEST_MAIN(TstVorWheelAnimator)
#include "tst_vorwheelanimator.moc"
