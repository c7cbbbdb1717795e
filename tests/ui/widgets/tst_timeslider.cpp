/*
 * Tests TimeSlider, whose integer value counts steps of 10000 ticks while it keeps the exact Time
 * it was last given. Setting a time, trim or range stores both the exact ticks and the truncated
 * integer. The exact form survives until the integer side is changed directly, by a drag, or by
 * setRange or setTrimRange; after that it becomes integer × 10000. timeValueChanged fires only
 * when the integer changes but carries the exact time, while the lower trim signal carries the
 * integer one. The remaining cases check that State round-trips, what the log string contains and
 * that Space is passed to the parent.
 */
#include "ui/widgets/timeslider.h"
#include "vordesktopapp/widgets/sliderbutton.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Keeps every key it receives; as the slider's parent, it shows which presses the slider passes
// on.
class KeyCatcher : public QWidget
{
public:
    QList<int> keys;

protected:
    // The base handler is not called, so nothing else acts on the key.
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};


} // namespace

class tst_TimeSlider : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data();
    void conversions();
    void exactValueUntilDragged_data();
    void exactValueUntilDragged();
    void sameIntegerEmitsNothing();
    void trimsCarryIntegersButKeepExact();
    void rangeExactUntilSetDirectly();
    void stateRoundTrip();
    void stateLogString_data();
    void stateLogString();
    void spaceGoesToTheParent();
};

void tst_TimeSlider::conversions_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << qint64(0) << 0;
    QTest::newRow("one ms") << qint64(10000) << 1;
    // Integer division by 10000 truncates toward zero: 19999 gives 1, and -15000 gives -1, not -2.
    QTest::newRow("truncated") << qint64(19999) << 1;
    QTest::newRow("negative toward zero") << qint64(-15000) << -1;
    QTest::newRow("an hour") << qint64(36000000000) << 3600000;
}

void tst_TimeSlider::conversions()
{
    QFETCH(qint64, ticks);
    QFETCH(int, value);
    QCOMPARE(TimeSlider::valueFromTime(Time(ticks)), value);
    // The way back multiplies exactly, so the sub-millisecond part is lost: 19999 ticks return as
    // 10000.
    QCOMPARE(TimeSlider::timeFromValue(value).ticks(), qint64(value) * 10000);
}

void tst_TimeSlider::exactValueUntilDragged_data()
{
    QTest::addColumn<qint64>("ticks");
    QTest::newRow("sub-millisecond") << qint64(123456789);
    QTest::newRow("whole millisecond") << qint64(5000000);
    QTest::newRow("negative") << qint64(-15000);
}

void tst_TimeSlider::exactValueUntilDragged()
{
    QFETCH(qint64, ticks);
    TimeSlider slider(30);
    // The range of -10000 to 100000 integer steps holds every row.
    slider.setTimeRange(Time(-100000000), Time(1000000000));
    QSignalSpy changed(&slider, &TimeSlider::timeValueChanged);
    slider.setTimeValue(Time(ticks));
    // 123456789 ticks give 12345, yet the slider still holds all the ticks.
    QCOMPARE(slider.value(), int(ticks / 10000));
    // No signal comes when the integer does not change, so the count is checked only for a
    // non-zero value; the signal carries the exact ticks.
    if (slider.value() != 0) {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<Time>().ticks(), ticks);
    }
    QCOMPARE(slider.timeSliderPosition().ticks(), ticks);
    QCOMPARE(slider.state().value.ticks(), ticks);

    // The user drags: from now on the position is the integer one.
    QSignalSpy moved(&slider, &TimeSlider::timeSliderMoved);
    // Pressing, moving and releasing makes a drag: QAbstractSlider emits sliderMoved for a
    // position change while the slider is down.
    slider.setSliderDown(true);
    slider.setSliderPosition(slider.value() + 7);
    slider.setSliderDown(false);
    QCOMPARE(moved.count(), 1);
    // After the drag, 7 steps past the old value, the exact ticks are gone.
    QCOMPARE(slider.timeSliderPosition().ticks(), qint64(slider.sliderPosition()) * 10000);
}

void tst_TimeSlider::sameIntegerEmitsNothing()
{
    TimeSlider slider(30);
    slider.setTimeRange(Time(0), Time::fromMsec(10000));
    slider.setTimeValue(Time(50000));
    QSignalSpy changed(&slider, &TimeSlider::timeValueChanged);
    // 59999 / 10000 is 5, the integer already held: no signal is emitted, yet the exact ticks are
    // kept.
    slider.setTimeValue(Time(59999));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(slider.timeSliderPosition().ticks(), qint64(59999));
    // A direct integer change drops the exact time.
    slider.setValue(9);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<Time>().ticks(), qint64(90000));
    QCOMPARE(slider.timeSliderPosition().ticks(), qint64(90000));
}

void tst_TimeSlider::trimsCarryIntegersButKeepExact()
{
    TimeSlider slider(30);
    slider.setTimeRange(Time(0), Time::fromMsec(20000));
    slider.setTrimEnabled(true);
    QSignalSpy lower(&slider, &TimeSlider::timeLowerTrimChanged);
    // 1234567 truncates to 123 and 98765432 to 9876.
    slider.setTimeTrim(Time(1234567), Time(98765432));
    QCOMPARE(lower.count(), 1);
    // The signal carries the integer trim, 123 × 10000, while timeTrim keeps the exact ticks.
    QCOMPARE(lower.at(0).at(0).value<Time>().ticks(), qint64(1230000));
    QCOMPARE(slider.timeTrim().first.ticks(), qint64(1234567));
    QCOMPARE(slider.timeTrim().second.ticks(), qint64(98765432));
    // The label counts from the start of the range: 0.12 s shows as 00:00 and tenth 1.
    const QPair<QString, QString> label = Time(1234567).toButtonString();
    QCOMPARE(slider.lowerTrimHandle()->text(), label.first);
    QCOMPARE(slider.lowerTrimHandle()->secondaryText(), QStringLiteral(".") + label.second);

    // A trim moved by any other road is the integer one.
    slider.setTrimRange(500, 9000);
    QCOMPARE(slider.timeTrim().first.ticks(), qint64(5000000));
    QCOMPARE(slider.timeTrim().second.ticks(), qint64(90000000));
}

void tst_TimeSlider::rangeExactUntilSetDirectly()
{
    TimeSlider slider(30);
    // 15555 ticks truncate to a minimum of 1, while timeMinimum keeps 15555.
    slider.setTimeRange(Time(15555), Time(99999999));
    QCOMPARE(slider.timeMinimum().ticks(), qint64(15555));
    QCOMPARE(slider.timeMaximum().ticks(), qint64(99999999));
    QCOMPARE(slider.minimum(), 1);
    // 2 and 300 become 20000 and 3000000 ticks.
    slider.setRange(2, 300);
    QCOMPARE(slider.timeMinimum().ticks(), qint64(20000));
    QCOMPARE(slider.timeMaximum().ticks(), qint64(3000000));
}

void tst_TimeSlider::stateRoundTrip()
{
    TimeSlider slider(30);
    TimeSlider::State state;
    // Every time has a sub-millisecond part, so any truncation would break the equality checked
    // below.
    state.minimum = Time(3333);
    state.maximum = Time(600000007);
    state.value = Time(250000003);
    state.lowerTrim = Time(100000001);
    state.upperTrim = Time(400000009);
    state.maxTrimDuration = Time(0);
    state.trimEnabled = true;
    state.valueBoundToTrim = true;
    QSignalSpy changed(&slider, &TimeSlider::timeValueChanged);
    slider.setState(state);
    // If the round trip fails, the state's log string is printed.
    QVERIFY2(slider.state() == state, qPrintable(TimeSlider::stateLogString(slider.state())));
    // The held-back change came out carrying the exact value.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).value<Time>().ticks(), qint64(250000003));

    TimeSlider quiet(30);
    QSignalSpy none(&quiet, &TimeSlider::timeValueChanged);
    // Emits nothing and leaves no signals blocked afterwards.
    quiet.setStateSilently(state);
    QCOMPARE(none.count(), 0);
    QVERIFY(quiet.state() == state);
    QVERIFY(!quiet.signalsBlocked());
}

void tst_TimeSlider::stateLogString_data()
{
    QTest::addColumn<bool>("trim");
    QTest::newRow("without trim") << false;
    QTest::newRow("with trim") << true;
}

void tst_TimeSlider::stateLogString()
{
    QFETCH(bool, trim);
    TimeSlider::State state;
    state.minimum = Time(0);
    state.maximum = Time::fromMsec(5000);
    state.value = Time::fromMsec(1000);
    state.lowerTrim = Time::fromMsec(100);
    state.upperTrim = Time::fromMsec(4000);
    state.trimEnabled = trim;
    const QString text = TimeSlider::stateLogString(state);
    QVERIFY(text.startsWith(QStringLiteral("Range: ")));
    // The trim part appears only when trim is enabled.
    QCOMPARE(text.contains(QStringLiteral(", Trim: ")), trim);
    QVERIFY(text.contains(QStringLiteral(", Value: ") + Time::fromMsec(1000).toDebugString()));
}

void tst_TimeSlider::spaceGoesToTheParent()
{
    KeyCatcher parent;
    auto *slider = new TimeSlider(30, &parent);
    slider->setTimeRange(Time(0), Time::fromMsec(1000));
    slider->setTimeValue(Time::fromMsec(500));
    parent.show();
    slider->setFocus();
    // The slider does not handle Space, so it reaches the parent's keyPressEvent.
    QTest::keyClick(slider, Qt::Key_Space);
    QCOMPARE(parent.keys, QList<int>{Qt::Key_Space});
    QTest::keyClick(slider, Qt::Key_Right);
    // Arrow keys are still handled by the slider itself.
    QVERIFY(slider->value() != 500);
}

QTEST_MAIN(tst_TimeSlider)
#include "tst_timeslider.moc"
