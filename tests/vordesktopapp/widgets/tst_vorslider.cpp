/*
 * Qt Test cases for VorSlider, a slider with a position handle and two trim handles that bound a
 * sub-range. The helpers give each slider a fixed geometry where value v sits at x = 5 + v. Mouse
 * events go either to the slider through WidgetMouse or straight to a handle through sendToHandle.
 * TrimLog records trim, value and range signals in arrival order, so the order of emission can be
 * compared. The cases cover groove presses and drags, trim bounds and signal order, keys, batches
 * opened by beginUpdate and closed by endUpdate, trim handles moved into an ancestor, handle
 * sizing, vertical mapping, hover, click modes and the position handle margin.
 */
#include "messagecapture.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorslider.h"
#include "widgetmouse.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Range 0..100 over 110 pixels with a 10-pixel position handle: value v sits at x = 5 + v.
void shape(VorSlider *slider)
{
    slider->setRange(0, 100);
    slider->posHandle()->setFixedSize(10, 10);
    // The cast makes QWidget::resize the one called. A width of 110 less the 10-pixel handle
    // leaves 100 pixels of centre travel, one per value.
    static_cast<QWidget *>(slider)->resize(110, 20);
    // With animation off, the handle is already in place when the value changes, so position
    // checks need no waiting.
    slider->setHandleAnimated(false);
}

QPoint at(int value)
{
    // Worked: at(0) is (5, 10) and at(100) is (105, 10); y 10 is the middle of the 20-pixel
    // height.
    return QPoint(5 + value, 10);
}

// Sends a mouse event to a handle, positioned at a value of its slider.
void sendToHandle(VorSlider *slider, SliderButton *handle, QEvent::Type type, int value,
                  Qt::MouseButtons held = Qt::LeftButton)
{
    // The point goes through global coordinates, so a value lands on the right local spot of any
    // handle, even one reparented into an ancestor.
    const QPoint global = slider->mapToGlobal(at(value));
    // The event's button is Qt::LeftButton in every call; held lets a release pass Qt::NoButton as
    // the buttons still down.
    QMouseEvent event(type, handle->mapFromGlobal(global), global, Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &event);
}

// Names of the trim signals in the order they came, with their values.
class TrimLog : public QObject
{
public:
    explicit TrimLog(VorSlider *slider)
    {
        // add connects one int signal to a lambda that appends its name and value. Because the
        // connections are direct, entries keeps the order of emission.
        const auto add = [this, slider](void (VorSlider::*signal)(int), const QString &name) {
            connect(slider, signal, this,
                    [this, name](int v) { entries << QStringLiteral("%1 %2").arg(name).arg(v); });
        };
        add(&VorSlider::lowerTrimPressed, "lowerPressed");
        add(&VorSlider::lowerTrimMoved, "lowerMoved");
        add(&VorSlider::lowerTrimReleased, "lowerReleased");
        add(&VorSlider::lowerTrimChanged, "lowerChanged");
        add(&VorSlider::upperTrimPressed, "upperPressed");
        add(&VorSlider::upperTrimMoved, "upperMoved");
        add(&VorSlider::upperTrimReleased, "upperReleased");
        add(&VorSlider::upperTrimChanged, "upperChanged");
        // Value and range changes are logged too, so a test can check where they fall among the
        // trim signals.
        connect(slider, &QAbstractSlider::valueChanged, this,
                [this](int v) { entries << QStringLiteral("value %1").arg(v); });
        connect(slider, &QAbstractSlider::rangeChanged, this, [this](int lo, int hi) {
            entries << QStringLiteral("range %1 %2").arg(lo).arg(hi);
        });
    }
    QStringList entries;
};

} // namespace

class TstVorSlider : public QObject
{
    Q_OBJECT

private slots:
    void handlesAndNames();
    void grooveBounding_data();
    void grooveBounding();
    void valueFreeOfTrim();
    void groovePressThenDrag_data();
    void groovePressThenDrag();
    void trimHandleBounds_data();
    void trimHandleBounds();
    void setTrimRangeSortsAndBounds_data();
    void setTrimRangeSortsAndBounds();
    void narrowingRangeMovesTrims();
    void trimPressMoveRelease();
    void arrowKeysMoveCurrentTrim_data();
    void arrowKeysMoveCurrentTrim();
    void refusedPresses_data();
    void refusedPresses();
    void batchReportsOnce();
    void durationWarnings();
    void trimHandlesParent();
    void trimHandlesParentRefusesStranger();
    void fromTrimHandleAfterDestruction();
    void handleTakesSizeHint();
    void verticalMapping();
    void hoverSignals();
    void clickModes_data();
    void clickModes();
    void posHandleMargin_data();
    void posHandleMargin();
    void handlePosIsTheCentreTravel();
    void setOrientationRelaysHandles();
};

void TstVorSlider::handlesAndNames()
{
    VorSlider slider;
    QCOMPARE(slider.posHandle()->objectName(), QString("VorPosHandle"));
    QCOMPARE(slider.lowerTrimHandle()->objectName(), QString("VorLeftTrimHandle"));
    QCOMPARE(slider.upperTrimHandle()->objectName(), QString("VorRightTrimHandle"));
    // Trim handles start hidden and are shown by setTrimEnabled(true).
    QVERIFY(slider.lowerTrimHandle()->isHidden());
    QCOMPARE(slider.styleType(), 30);
    // The position handle hands focus to the slider and takes none itself, so key presses reach
    // the slider.
    QCOMPARE(slider.posHandle()->focusProxy(), &slider);
    QCOMPARE(slider.posHandle()->focusPolicy(), Qt::NoFocus);
    slider.setTrimEnabled(true);
    QVERIFY(!slider.lowerTrimHandle()->isHidden());
    QVERIFY(slider.isTrimEnabled());
}

void TstVorSlider::grooveBounding_data()
{
    QTest::addColumn<int>("endMode");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("pressAt");
    QTest::addColumn<int>("expected");

    QTest::newRow("free end") << 0 << false << 0 << 0 << 100 << 100;
    // End mode 1 stops the handle one short of the upper bound: 99 here and 19 with trims 10..20.
    // With the empty trim 10..10 the result is 10, because the handle does not go under the lower
    // trim.
    QTest::newRow("end mode 1") << 1 << false << 0 << 0 << 100 << 99;
    QTest::newRow("end mode 1 trims") << 1 << true << 10 << 20 << 100 << 19;
    QTest::newRow("end mode 1 empty trim") << 1 << true << 10 << 10 << 100 << 10;
    // With trim on, a press is clamped into the trim: 5 becomes 10, while 15 inside it is kept.
    QTest::newRow("below the trim") << 0 << true << 10 << 20 << 5 << 10;
    QTest::newRow("inside the trim") << 0 << true << 10 << 20 << 15 << 15;
    // at(300) is x 305, past the groove, and clamps to the maximum 100.
    QTest::newRow("beyond the groove") << 0 << false << 0 << 0 << 300 << 100;
}

void TstVorSlider::grooveBounding()
{
    QFETCH(int, endMode);
    QFETCH(bool, trim);
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(int, pressAt);
    QFETCH(int, expected);

    VorSlider slider;
    shape(&slider);
    slider.setPosHandleEndMode(endMode);
    if (trim) {
        slider.setTrimRange(lower, upper);
        slider.setTrimEnabled(true);
    }
    slider.setValue(50);
    QSignalSpy pressed(&slider, &QAbstractSlider::sliderPressed);
    QSignalSpy released(&slider, &QAbstractSlider::sliderReleased);
    WidgetMouse::press(&slider, at(pressAt));
    QCOMPARE(slider.value(), expected);
    QCOMPARE(pressed.count(), 1); // AlwaysNotifyPressed holds it down until release
    QVERIFY(slider.isSliderDown());
    WidgetMouse::release(&slider, at(pressAt));
    QVERIFY(!slider.isSliderDown());
    QCOMPARE(released.count(), 1);
    // The handle's top-left plus its hot spot must equal the point of the expected value, showing
    // that the handle moved with the value.
    QCOMPARE(slider.posHandle()->pos() + slider.posHandle()->hotSpot(),
             slider.pointFromValue(expected));
}

void TstVorSlider::groovePressThenDrag_data()
{
    QTest::addColumn<int>("behavior");
    QTest::addColumn<int>("pressedOnPress");
    // A groove press emits sliderPressed at once under AlwaysNotifyPressed. Under
    // NotifyPressedAfterDragStart the signal waits until the drag begins.
    QTest::newRow("always notify") << int(VorSlider::AlwaysNotifyPressed) << 1;
    QTest::newRow("after drag start") << int(VorSlider::NotifyPressedAfterDragStart) << 0;
}

void TstVorSlider::groovePressThenDrag()
{
    QFETCH(int, behavior);
    QFETCH(int, pressedOnPress);
    QWidget window;
    auto *slider = new VorSlider(Qt::Horizontal, &window);
    shape(slider);
    slider->setGrooveClickBehavior(VorSlider::GrooveClickBehavior(behavior));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    QSignalSpy pressed(slider, &QAbstractSlider::sliderPressed);
    QSignalSpy values(slider, &QAbstractSlider::valueChanged);
    WidgetMouse::press(slider, at(20));
    QCOMPARE(slider->value(), 20); // applied at once either way
    QCOMPARE(pressed.count(), pressedOnPress);
    // The drag goes on with the position handle, which grabs the mouse.
    WidgetMouse::send(slider, QEvent::MouseMove, at(30), Qt::NoButton, Qt::LeftButton);
    // After the move the position handle holds the grab, so the release must be sent to the
    // handle, not to the slider.
    QCOMPARE(QWidget::mouseGrabber(), slider->posHandle());
    QCOMPARE(slider->value(), 30);
    QVERIFY(slider->isSliderDown());
    // By now both behaviours have emitted sliderPressed exactly once.
    QCOMPARE(pressed.count(), 1);
    sendToHandle(slider, slider->posHandle(), QEvent::MouseButtonRelease, 30, Qt::NoButton);
    QVERIFY(!QWidget::mouseGrabber());
    QVERIFY(!slider->isSliderDown());
    // Two valueChanged signals: 20 from the press and 30 from the move.
    QCOMPARE(values.count(), 2);
}

void TstVorSlider::valueFreeOfTrim()
{
    VorSlider slider;
    shape(&slider);
    slider.setTrimRange(10, 20);
    slider.setTrimEnabled(true);
    slider.setValue(5);
    QCOMPARE(slider.value(), 5); // the range alone bounds setValue
    // Turning the free mode on and off again pulls the value into the trim, so 5 becomes the lower
    // trim, 10.
    slider.setValueFreeOfTrim(true);
    slider.setValueFreeOfTrim(false);
    QCOMPARE(slider.value(), 10);
    // The effective bounds report the trim, not the 0..100 range.
    QCOMPARE(slider.effectiveMinimum(), 10);
    QCOMPARE(slider.effectiveMaximum(), 20);
}

void TstVorSlider::trimHandleBounds_data()
{
    QTest::addColumn<bool>("lowerHandle");
    QTest::addColumn<int>("minDuration");
    QTest::addColumn<int>("maxDuration");
    QTest::addColumn<int>("dragTo");
    QTest::addColumn<int>("expected");

    // Lower 40, upper 50 unless the row drags the upper one.
    QTest::newRow("lower to 0 within max") << true << 5 << 20 << 0 << 30;
    // Dragging the lower handle holds it between upper - max and upper - min: with 50, 20 and 5
    // that is 30..45, so 0 gives 30 and 48 gives 45.
    QTest::newRow("lower to 48 keeps min") << true << 5 << 20 << 48 << 45;
    // A max of 0 puts no limit on the duration, so the lower handle reaches 0.
    QTest::newRow("lower without max") << true << 5 << 0 << 0 << 0;
    // With min 30 above max 10 the bounds cross (50 - 10 = 40 over 50 - 30 = 20), and the result
    // is 40.
    QTest::newRow("lower: max below min, lower bound wins") << true << 30 << 10 << 0 << 40;
    // The upper handle is held in lower + min..lower + max, which is 45..60 with lower 40.
    QTest::newRow("upper to 100 within max") << false << 5 << 20 << 100 << 60;
    QTest::newRow("upper to 41 keeps min") << false << 5 << 20 << 41 << 45;
}

void TstVorSlider::trimHandleBounds()
{
    QFETCH(bool, lowerHandle);
    QFETCH(int, minDuration);
    QFETCH(int, maxDuration);
    QFETCH(int, dragTo);
    QFETCH(int, expected);

    VorSlider slider;
    shape(&slider);
    SliderButton *handle = lowerHandle ? slider.lowerTrimHandle() : slider.upperTrimHandle();
    handle->setFixedSize(10, 10);
    slider.setTrimRange(40, 50);
    slider.setTrimEnabled(true);
    slider.setMinTrimDuration(minDuration);
    slider.setMaxTrimDuration(maxDuration);
    // start is the handle's own value, so the press lands on the handle where it already sits.
    const int start = handle->value();
    sendToHandle(&slider, handle, QEvent::MouseButtonPress, start);
    sendToHandle(&slider, handle, QEvent::MouseMove, dragTo);
    QCOMPARE(handle->value(), expected);
    // A release with no buttons still held ends the drag, so the slider is left up for the next
    // row.
    sendToHandle(&slider, handle, QEvent::MouseButtonRelease, dragTo, Qt::NoButton);
}

void TstVorSlider::setTrimRangeSortsAndBounds_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("swapped") << 30 << 10 << 10 << 30
                             << QStringList{"lowerChanged 10", "upperChanged 30"};
    // The "unchanged" row shows the trim here starts at 0..0. Bounding -5 to 0 therefore changes
    // nothing, and only the upper end reports.
    QTest::newRow("bounded") << -5 << 200 << 0 << 100 << QStringList{"upperChanged 100"};
    QTest::newRow("unchanged") << 0 << 0 << 0 << 0 << QStringList{};
}

void TstVorSlider::setTrimRangeSortsAndBounds()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, lower);
    QFETCH(int, upper);
    QFETCH(QStringList, log);
    VorSlider slider;
    shape(&slider);
    slider.setValue(70);
    TrimLog trims(&slider);
    slider.setTrimRange(a, b);
    QCOMPARE(slider.trimRange(), qMakePair(lower, upper));
    QCOMPARE(trims.entries, log);
    QCOMPARE(slider.value(), 70); // the position is not touched

    // A fresh log hears only what follows.
    TrimLog silent(&slider);
    // setTrimRangeSilently changes the range but emits none of the logged signals.
    slider.setTrimRangeSilently(1, 2);
    QCOMPARE(slider.trimRange(), qMakePair(1, 2));
    QVERIFY(silent.entries.isEmpty());
}

void TstVorSlider::narrowingRangeMovesTrims()
{
    VorSlider slider;
    shape(&slider);
    slider.setTrimRange(10, 90);
    TrimLog trims(&slider);
    // Narrowing to 20..80 pulls trims 10..90 inside the new range and reports both ends as
    // changed.
    slider.setRange(20, 80);
    QCOMPARE(slider.trimRange(), qMakePair(20, 80));
    QVERIFY(trims.entries.contains("lowerChanged 20"));
    QVERIFY(trims.entries.contains("upperChanged 80"));
}

void TstVorSlider::trimPressMoveRelease()
{
    VorSlider slider;
    shape(&slider);
    SliderButton *lower = slider.lowerTrimHandle();
    lower->setFixedSize(10, 10);
    slider.setTrimRange(30, 60);
    slider.setTrimEnabled(true);
    slider.setValue(45);
    TrimLog log(&slider);
    // Pressing the lower handle at 30 while the value is 45 first moves the value to the trim.
    sendToHandle(&slider, lower, QEvent::MouseButtonPress, 30);
    // The position moves to the trim value first, then the press is reported.
    QCOMPARE(log.entries, (QStringList{"value 30", "lowerPressed 30"}));
    QVERIFY(slider.isSliderDown());
    log.entries.clear();
    sendToHandle(&slider, lower, QEvent::MouseMove, 35);
    // During a drag, lowerMoved comes before lowerChanged, and the value follows the trim last.
    QCOMPARE(log.entries, (QStringList{"lowerMoved 35", "lowerChanged 35", "value 35"}));
    log.entries.clear();
    sendToHandle(&slider, lower, QEvent::MouseButtonRelease, 35, Qt::NoButton);
    // Release emits only lowerReleased, with no further value or change signals.
    QCOMPARE(log.entries, (QStringList{"lowerReleased 35"}));
    QVERIFY(!slider.isSliderDown());
    // The arrow keys now move that handle.
    log.entries.clear();
    // One Right step moves the pressed handle from 35 to 36, with the same signal order as a drag.
    QTest::keyClick(&slider, Qt::Key_Right);
    QCOMPARE(log.entries, (QStringList{"lowerMoved 36", "lowerChanged 36", "value 36"}));
}

void TstVorSlider::arrowKeysMoveCurrentTrim_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("value");
    QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << 21 << 21;
    QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << 19 << 19;
    // Shift turns the single step into the page step of 10 set below, moving 20 to 30.
    QTest::newRow("shift right is a page")
        << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 30 << 30;
    // Up and End are taken without effect while trimming: the trim stays at 20 and the value at
    // 50.
    QTest::newRow("up is swallowed") << int(Qt::Key_Up) << int(Qt::NoModifier) << 20 << 50;
    QTest::newRow("end is swallowed") << int(Qt::Key_End) << int(Qt::NoModifier) << 20 << 50;
}

void TstVorSlider::arrowKeysMoveCurrentTrim()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, lower);
    QFETCH(int, value);
    VorSlider slider;
    shape(&slider);
    slider.setPageStep(10);
    slider.setTrimRange(20, 80);
    slider.setTrimEnabled(true); // the lower handle becomes the current one
    slider.setValue(50);
    QTest::keyClick(&slider, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(slider.trimRange().first, lower);
    // For Left and Right the value follows the moved lower handle; in the swallowed rows it stays
    // 50.
    QCOMPARE(slider.value(), value);

    // Without trimming the keys move the value as usual.
    slider.setTrimEnabled(false);
    slider.setValue(50);
    // With trim off, Right steps the value from 50 to 51.
    QTest::keyClick(&slider, Qt::Key_Right);
    QCOMPARE(slider.value(), 51);
}

void TstVorSlider::refusedPresses_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("empty range") << "empty";
    QTest::newRow("right button") << "right";
    QTest::newRow("two buttons") << "two";
    QTest::newRow("inside a batch") << "batch";
}

void TstVorSlider::refusedPresses()
{
    QFETCH(QString, why);
    VorSlider slider;
    shape(&slider);
    slider.setValue(50);
    Qt::MouseButton button = Qt::LeftButton;
    Qt::MouseButtons held = Qt::LeftButton;
    // Each row sets up one reason to refuse: a disabled slider, a range holding only 50, a
    // right-button press, two buttons held, or an open batch.
    if (why == "disabled")
        slider.setEnabled(false);
    else if (why == "empty")
        slider.setRange(50, 50);
    else if (why == "right") {
        button = Qt::RightButton;
        held = Qt::RightButton;
    } else if (why == "two")
        held = Qt::LeftButton | Qt::RightButton;
    else if (why == "batch")
        slider.beginUpdate();
    // The press at value 10 must leave the value 50 and the slider not down.
    WidgetMouse::send(&slider, QEvent::MouseButtonPress, at(10), button, held);
    QCOMPARE(slider.value(), 50);
    QVERIFY(!slider.isSliderDown());
}

void TstVorSlider::batchReportsOnce()
{
    VorSlider slider;
    shape(&slider);
    slider.setTrimRange(10, 90);
    slider.setValue(50);
    TrimLog log(&slider);
    slider.beginUpdate();
    QVERIFY(slider.isUpdating());
    slider.setRange(0, 200);
    slider.setTrimRange(5, 150);
    slider.beginUpdate(); // no nesting
    slider.setValue(60);
    slider.setValue(70);
    // While the batch is open, none of the changes above are emitted.
    QVERIFY(log.entries.isEmpty());
    WidgetMouse::press(&slider, at(20)); // refused inside the batch
    QCOMPARE(slider.value(), 70);
    slider.endUpdate();
    QVERIFY(!slider.isUpdating());
    // endUpdate reports the net result once: range first, then both trim ends, then the final
    // value 70; the 60 in between is never reported.
    QCOMPARE(log.entries,
             (QStringList{"range 0 200", "lowerChanged 5", "upperChanged 150", "value 70"}));
    log.entries.clear();
    slider.endUpdate(); // nothing open
    QVERIFY(log.entries.isEmpty());

    // A batch that changes nothing reports nothing; blocked signals stay blocked.
    slider.beginUpdate();
    // The value goes to 71 and back to 70, so the batch has no net change and reports nothing.
    slider.setValue(71);
    slider.setValue(70);
    slider.endUpdate();
    QVERIFY(log.entries.isEmpty());
    slider.blockSignals(true);
    slider.beginUpdate();
    // 10 is a real change, yet nothing reaches the log while signals are blocked.
    slider.setValue(10);
    slider.endUpdate();
    QVERIFY(slider.signalsBlocked());
    QVERIFY(log.entries.isEmpty());
}

void TstVorSlider::durationWarnings()
{
    VorSlider slider;
    shape(&slider);
    slider.setTrimRange(10, 20);
    MessageCapture capture;
    // Min 15 exceeds the current duration 20 - 10 = 10, so it warns.
    slider.setMinTrimDuration(15);
    // Max 5 is under 10, so it warns as well.
    slider.setMaxTrimDuration(5);
    // A max of 0 adds no warning; the count stays at 2.
    slider.setMaxTrimDuration(0);
    QCOMPARE(capture.warnings.size(), 2);
    QCOMPARE(capture.warnings.at(0), QString("Current trim duration ( 10 ) is less than "
                                             "requested ( 15 )"));
    QCOMPARE(capture.warnings.at(1), QString("Current trim duration ( 10 ) is larger than "
                                             "requested maximum ( 5 )"));
    QCOMPARE(slider.trimRange(), qMakePair(10, 20)); // nothing adjusted
}

void TstVorSlider::trimHandlesParent()
{
    QWidget window;
    auto *holder = new QWidget(&window);
    holder->setGeometry(20, 30, 200, 60);
    auto *slider = new VorSlider(Qt::Horizontal, holder);
    shape(slider);
    slider->move(10, 10);
    slider->setTrimRange(20, 40);
    slider->setTrimEnabled(true);
    slider->lowerTrimHandle()->setFixedSize(10, 10);
    // The window is an ancestor of the slider, so the handles are moved into it and stay shown.
    slider->setTrimHandlesParent(&window);
    QCOMPARE(slider->trimHandlesParent(), &window);
    QCOMPARE(slider->lowerTrimHandle()->parentWidget(), &window);
    QVERIFY(!slider->lowerTrimHandle()->isHidden());
    // Placed in the ancestor's coordinates over the slider's point of the value.
    const QPoint expected =
        slider->mapTo(&window, slider->pointFromValue(20)) - slider->lowerTrimHandle()->hotSpot();
    // Worked: holder (20, 30) plus slider (10, 10) puts the slider point (25, 10) of value 20 at
    // (55, 50) in the window, less the hot spot.
    QCOMPARE(slider->lowerTrimHandle()->pos(), expected);
    // The lookup still finds the slider from a handle parented elsewhere.
    QCOMPARE(VorSlider::fromTrimHandle(slider->lowerTrimHandle()), slider);

    // The handles go with the slider even though they live in the ancestor.
    QPointer<SliderButton> lower = slider->lowerTrimHandle();
    delete slider;
    // Deleting the slider hides the handle at once; the handle is destroyed only after events are
    // processed, which QTRY waits for.
    QVERIFY(lower->isHidden());
    QTRY_VERIFY(lower.isNull());
}

void TstVorSlider::trimHandlesParentRefusesStranger()
{
#ifndef QT_NO_DEBUG
    QSKIP("A debug build asserts on this programming error");
#endif
    QWidget stranger;
    QWidget holder;
    auto *slider = new VorSlider(Qt::Horizontal, &holder);
    MessageCapture capture;
    // A widget outside the slider's ancestry produces one warning and is not taken.
    slider->setTrimHandlesParent(&stranger);
    QCOMPARE(capture.warnings.size(), 1);
    QVERIFY(capture.warnings.at(0).contains("must be an ancestor of slider"));
    QCOMPARE(slider->trimHandlesParent(), slider); // ignored
    slider->setTrimHandlesParent(nullptr);         // the slider itself: already so, nothing happens
    QCOMPARE(capture.warnings.size(), 1);
}

void TstVorSlider::fromTrimHandleAfterDestruction()
{
    QWidget window;
    auto *slider = new VorSlider(Qt::Horizontal, &window);
    slider->setTrimHandlesParent(&window);
    SliderButton *upper = slider->upperTrimHandle();
    QCOMPARE(VorSlider::fromTrimHandle(upper), slider);
    // The lookup also works for the position handle, and returns null for null or for a widget
    // that is not a handle.
    QCOMPARE(VorSlider::fromTrimHandle(slider->posHandle()), slider);
    QCOMPARE(VorSlider::fromTrimHandle(nullptr), nullptr);
    QCOMPARE(VorSlider::fromTrimHandle(&window), nullptr);
    // The handle keeps a QPointer to its slider under this property, so after the slider is
    // deleted the lookup reads null rather than a dangling pointer.
    const QVariant property = upper->property("PROP_POINTER_TO_SLIDER");
    QCOMPARE(property.typeName(), "QPointer<VorSlider>");
    QCOMPARE(property.value<QObject *>(), static_cast<QObject *>(slider));
    delete slider;
    QCOMPARE(VorSlider::fromTrimHandle(upper), nullptr); // still alive until the next turn
}

void TstVorSlider::handleTakesSizeHint()
{
    VorSlider slider;
    SliderButton *handle = slider.posHandle();
    handle->setText("12:34");
    // Setting text fixes the handle at its size hint, with minimum equal to maximum.
    QCOMPARE(handle->size(), handle->sizeHint());
    QCOMPARE(handle->minimumSize(), handle->maximumSize());
    const QSize before = handle->size();
    handle->setText("12:34:56.789");
    // Longer text gives a wider hint, and the handle resizes to match.
    QVERIFY(handle->width() > before.width());
    QCOMPARE(handle->size(), handle->sizeHint());
}

void TstVorSlider::verticalMapping()
{
    VorSlider slider(Qt::Vertical);
    slider.setRange(0, 100);
    slider.posHandle()->setFixedSize(10, 10);
    static_cast<QWidget *>(&slider)->resize(20, 110);
    QCOMPARE(slider.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    // The minimum sits at the bottom.
    QCOMPARE(slider.pointFromValue(0), QPoint(10, 105));
    QCOMPARE(slider.pointFromValue(100), QPoint(10, 5));
    // y 30 is 25 pixels below 5, so the value is 100 - 25 = 75.
    QCOMPARE(slider.valueFromPoint(QPoint(10, 30)), 75);
    QCOMPARE(slider.sizeHint(), QSize(10, 60));
}

void TstVorSlider::hoverSignals()
{
    VorSlider slider;
    QSignalSpy hovered(&slider, &VorSlider::hovered);
    QSignalSpy leaved(&slider, &VorSlider::leaved);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&slider, &enter);
    QVERIFY(slider.isHovered());
    // Disabling a hovered slider clears the hover and emits leaved once.
    slider.setEnabled(false);
    QVERIFY(!slider.isHovered());
    QCOMPARE(hovered.count(), 1);
    QCOMPARE(leaved.count(), 1);
    QApplication::sendEvent(&slider, &enter); // a disabled slider is not hovered
    QVERIFY(!slider.isHovered());
    QCOMPARE(hovered.count(), 1);
}

QTEST_MAIN(TstVorSlider)
#include "tst_vorslider.moc"

void TstVorSlider::clickModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("valueAtPress");
    QTest::addColumn<int>("pressedSignals");
    // Without tracking, a held-down slider takes the value only when let go.
    QTest::newRow("0: the press drags") << 0 << 50 << 1;
    // Mode 1 sets 20 at the press without emitting sliderPressed.
    QTest::newRow("1: the press moves") << 1 << 20 << 0;
}

void TstVorSlider::clickModes()
{
    QFETCH(int, mode);
    QFETCH(int, valueAtPress);
    QFETCH(int, pressedSignals);
    VorSlider slider;
    shape(&slider);
    slider.setTracking(false);
    slider.setValue(50);
    slider.setClickMode(mode);
    QCOMPARE(slider.clickMode(), mode);
    QSignalSpy pressed(&slider, &QAbstractSlider::sliderPressed);
    WidgetMouse::press(&slider, at(20));
    QCOMPARE(slider.value(), valueAtPress);
    QCOMPARE(pressed.count(), pressedSignals);
    WidgetMouse::release(&slider, at(20));
    QCOMPARE(slider.value(), 20);
    QVERIFY(!slider.isSliderDown());
}

void TstVorSlider::posHandleMargin_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<int>("pressAt");
    QTest::addColumn<int>("expected");
    // Trim 10..20 with margin 1 stops the position handle at 20 - 1 = 19.
    QTest::newRow("one short of the upper trim") << 1 << true << 90 << 19;
    QTest::newRow("the lower trim is not moved") << 1 << true << 0 << 10;
    QTest::newRow("wider margin") << 5 << true << 90 << 15;
    // 20 - 20 = 0 would fall under the lower trim, so the lower trim 10 wins, as the qMax in the
    // last check shows.
    QTest::newRow("margin larger than the trim") << 20 << true << 90 << 10;
    // Without trim the margin does not shorten the range: 300 clamps to 100.
    QTest::newRow("no trim: the whole range") << 1 << false << 300 << 100;
}

void TstVorSlider::posHandleMargin()
{
    QFETCH(int, margin);
    QFETCH(bool, trim);
    QFETCH(int, pressAt);
    QFETCH(int, expected);
    VorSlider slider;
    shape(&slider);
    slider.setValue(50);
    if (trim) {
        slider.setTrimRange(10, 20);
        slider.setTrimEnabled(true);
    }
    slider.setPosHandleMargin(margin);
    QCOMPARE(slider.posHandleMargin(), margin);
    WidgetMouse::press(&slider, at(pressAt));
    WidgetMouse::release(&slider, at(pressAt));
    QCOMPARE(slider.value(), expected);
    QCOMPARE(slider.effectiveMaximum(), trim ? qMax(10, 20 - margin) : 100);
}

void TstVorSlider::handlePosIsTheCentreTravel()
{
    VorSlider slider;
    shape(&slider);
    // The first and last pixel of the handle's centre: half a handle in from either end.
    QCOMPARE(slider.handlePos(), QPoint(5, 105));
    QCOMPARE(slider.handlePos().x(), slider.pointFromValue(0).x());
    // The y of handlePos holds the last centre x, 105, the same as the x of value 100; it is not a
    // vertical coordinate.
    QCOMPARE(slider.handlePos().y(), slider.pointFromValue(100).x());
}

void TstVorSlider::setOrientationRelaysHandles()
{
    VorSlider slider;
    slider.setRange(0, 100);
    slider.posHandle()->setFixedSize(10, 10);
    static_cast<QWidget *>(&slider)->resize(20, 110);
    slider.setHandleAnimated(false);
    // Turning the slider vertical after it was sized 20 by 110 switches it to the vertical
    // mapping.
    slider.setOrientation(Qt::Vertical);
    // Vertical sliders have their minimum at the bottom.
    QCOMPARE(slider.pointFromValue(0), QPoint(10, 105));
    // y 5 is the top end, so it maps to the maximum 100.
    QCOMPARE(slider.valueFromPoint(QPoint(10, 5)), 100);
}
