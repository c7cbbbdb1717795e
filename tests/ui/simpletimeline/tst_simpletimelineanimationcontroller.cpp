/*
 * Tests the controller that animates two progress values, blur and dnd activation, under
 * ManualClock, which replaces Qt's animation driver so time moves only when a test steps it. init
 * installs a fresh clock and cleanup removes and deletes it, so tests share no time. The setter
 * tests check change signals directly. The run tests start an animation, step it 10 ms at a time,
 * and read the values its change signals carried.
 */
#include "programuitestapp.h"
#include "ui/simpletimeline/simpletimelineanimationcontroller.h"

#include <QAnimationDriver>
#include <QSignalSpy>
#include <QtTest>

// The animation clock, moved only by the test.
class ManualClock : public QAnimationDriver
{
public:
    // Time since the driver was last started, as the timer of the animations counts it.
    qint64 elapsed() const override { return m_elapsed; }
    // Starting resets the count to 0, because the animation timer measures from the driver's
    // start.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }
    void step(int msec)
    {
        // Animations join the running ones on the next turn of the event loop.
        QCoreApplication::processEvents();
        m_elapsed += msec;
        // Running animations update to the new elapsed time.
        advanceAnimation();
    }

private:
    qint64 m_elapsed = 0;
};

// First argument of each recorded signal, in the order they were emitted.
static QList<double> values(const QSignalSpy &spy)
{
    QList<double> result;
    for (const QList<QVariant> &args : spy)
        result << args.at(0).toDouble();
    return result;
}

class tst_SimpleTimelineAnimationController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setterEmitsOnlyOnChange_data();
    void setterEmitsOnlyOnChange();
    void runsToTheEnd_data();
    void runsToTheEnd();
    void secondSameRequestDoesNotRestart();
    void reversalRunsBackFromCurrentValue();

private:
    // Blurring for 100 ms of the 200 ms run; the value reached.
    double blurHalfWay(SimpleTimelineAnimationController &controller);

    ManualClock *m_clock = nullptr;
};

void tst_SimpleTimelineAnimationController::init()
{
    m_clock = new ManualClock;
    // Once installed, Qt's animations read time from this clock instead of the system one.
    m_clock->install();
}

void tst_SimpleTimelineAnimationController::cleanup()
{
    // Uninstalled before deletion, so no animation is left on a deleted driver.
    m_clock->uninstall();
    delete m_clock;
    m_clock = nullptr;
}

// Each row runs for both values. Writing the current value emits nothing, and a step of 1e-14 is
// too small to count as a change.
void tst_SimpleTimelineAnimationController::setterEmitsOnlyOnChange_data()
{
    QTest::addColumn<bool>("blur");
    QTest::addColumn<QList<double>>("writes");
    QTest::addColumn<QList<double>>("emitted");
    for (bool blur : {false, true}) {
        const QByteArray name = blur ? "blur " : "dnd ";
        QTest::newRow(name + "zero at zero") << blur << QList<double>{0.0} << QList<double>{};
        QTest::newRow(name + "one change") << blur << QList<double>{0.5} << QList<double>{0.5};
        QTest::newRow(name + "repeat") << blur << QList<double>{0.5, 0.5} << QList<double>{0.5};
        QTest::newRow(name + "below tolerance")
            << blur << QList<double>{0.5, 0.5 + 1e-14} << QList<double>{0.5};
        QTest::newRow(name + "back to zero")
            << blur << QList<double>{1.0, 0.0, 0.0} << QList<double>{1.0, 0.0};
    }
}

void tst_SimpleTimelineAnimationController::setterEmitsOnlyOnChange()
{
    QFETCH(bool, blur);
    QFETCH(QList<double>, writes);
    QFETCH(QList<double>, emitted);
    SimpleTimelineAnimationController controller;
    QSignalSpy blurSpy(&controller, &SimpleTimelineAnimationController::blurProgressChanged);
    QSignalSpy dndSpy(&controller, &SimpleTimelineAnimationController::dndActivateProgressChanged);
    for (double v : writes) {
        if (blur)
            controller.setBlurProgress(v);
        else
            controller.setDndActivateProgress(v);
    }
    QCOMPARE(values(blur ? blurSpy : dndSpy), emitted);
    // Writing one value never signals the other.
    QCOMPARE((blur ? dndSpy : blurSpy).count(), 0);
    // The held value is the last one emitted, or 0 when nothing was; the zero-at-zero row shows
    // that both values start at 0.
    QCOMPARE(blur ? controller.blurProgress() : controller.dndActivateProgress(),
             emitted.isEmpty() ? 0.0 : emitted.last());
}

void tst_SimpleTimelineAnimationController::runsToTheEnd_data()
{
    QTest::addColumn<bool>("blur");
    QTest::newRow("dnd") << false;
    QTest::newRow("blur") << true;
}

void tst_SimpleTimelineAnimationController::runsToTheEnd()
{
    QFETCH(bool, blur);
    SimpleTimelineAnimationController controller;
    controller.applyStyle();
    QSignalSpy spy(&controller,
                   blur ? &SimpleTimelineAnimationController::blurProgressChanged
                        : &SimpleTimelineAnimationController::dndActivateProgressChanged);
    const auto run = [&](bool on) {
        if (blur)
            controller.setBlurred(on);
        else
            controller.setDndActive(on);
    };
    run(true);
    // 30 steps of 10 ms make 300 ms, well past the 200 ms run.
    for (int i = 0; i < 30; ++i)
        m_clock->step(10);
    QList<double> seen = values(spy);
    QVERIFY(seen.size() > 5);
    QCOMPARE(seen.last(), 1.0);
    // Rising values with no step back.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    spy.clear();
    run(false);
    for (int i = 0; i < 30; ++i)
        m_clock->step(10);
    seen = values(spy);
    QVERIFY(seen.size() > 5);
    QCOMPARE(seen.last(), 0.0);
    // Read in reverse to check the values fall steadily.
    QVERIFY(std::is_sorted(seen.rbegin(), seen.rend()));
}

double
tst_SimpleTimelineAnimationController::blurHalfWay(SimpleTimelineAnimationController &controller)
{
    controller.applyStyle();
    controller.setBlurred(true);
    for (int i = 0; i < 10; ++i)
        m_clock->step(10);
    return controller.blurProgress();
}

void tst_SimpleTimelineAnimationController::secondSameRequestDoesNotRestart()
{
    SimpleTimelineAnimationController controller;
    const double reached = blurHalfWay(controller);
    QVERIFY(reached > 0.05 && reached < 0.95);
    QSignalSpy spy(&controller, &SimpleTimelineAnimationController::blurProgressChanged);
    // The same request again while the blur is still running.
    controller.setBlurred(true);
    m_clock->step(10);
    // Going on from where it was: never back towards the start.
    for (double v : values(spy))
        QVERIFY2(v >= reached, qPrintable(QString::number(v)));
    for (int i = 0; i < 20; ++i)
        m_clock->step(10);
    QCOMPARE(controller.blurProgress(), 1.0);
}

void tst_SimpleTimelineAnimationController::reversalRunsBackFromCurrentValue()
{
    SimpleTimelineAnimationController controller;
    const double reached = blurHalfWay(controller);
    QVERIFY(reached > 0.05 && reached < 0.95);
    QSignalSpy spy(&controller, &SimpleTimelineAnimationController::blurProgressChanged);
    controller.setBlurred(false);
    m_clock->step(1);
    const QList<double> first = values(spy);
    QVERIFY(!first.isEmpty());
    // The first values after reversing lie within 0.03 of where the blur stood, so the return
    // starts from there and not from 1.
    for (double v : first)
        QVERIFY2(qAbs(v - reached) < 0.03,
                 qPrintable(QStringLiteral("%1 from %2").arg(v).arg(reached)));
    for (int i = 0; i < 30; ++i)
        m_clock->step(10);
    const QList<double> all = values(spy);
    QCOMPARE(all.last(), 0.0);
    QVERIFY(std::is_sorted(all.rbegin(), all.rend()));
}

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<tst_SimpleTimelineAnimationController>(
        argc, argv, QStringLiteral("tst_simpletimelineanimationcontroller"));
}

#include "tst_simpletimelineanimationcontroller.moc"
