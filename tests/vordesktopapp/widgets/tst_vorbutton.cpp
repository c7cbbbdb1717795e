/*
 * Drives `VorButton` with synthetic mouse events and checks its state machine. That covers press,
 * drag-off, release, checkable toggling, auto-exclusive refusal and the disabled and blocked
 * states. Clicks and toggles are emitted in a later event-loop turn rather than from inside the
 * mouse handler. So most tests first check that no signal has arrived yet, then wait on a
 * `QSignalSpy` or call `qWait` to let the deferred emission run. The button needs a size so the
 * default press and release points fall inside it, and hover-dependent tests go through
 * `hoverOver`, which uses real cursor moves.
 */
#include "vordesktopapp/widgets/vorbutton.h"
#include "widgetmouse.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// Press, move and release sent straight to the button, as the window system would.
namespace {

using WidgetMouse::press;
using WidgetMouse::release;
using WidgetMouse::send;

void moveTo(VorButton *b, const QPoint &pos)
{
    // No button changes, but the left button counts as held, as during a drag.
    send(b, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

// Shows the button and puts the cursor over it, so it counts as hovered.
bool hoverOver(VorButton *button)
{
    button->resize(40, 20);
    button->show();
    // Hover needs a real exposed window; if it never appears the caller's `QVERIFY` fails instead
    // of testing a hidden widget.
    if (!QTest::qWaitForWindowExposed(button, TestWaits::kCeilingMs))
        return false;
    // A fresh position each time, so the window system sees a real move into the button.
    static int shift = 0;
    // Cycles through offsets 1 to 9 and then 0. Back-to-back calls in one test run therefore move
    // to a different point, e.g. x = 6, then 7.
    shift = (shift + 1) % 10;
    QTest::mouseMove(button, QPoint(5 + shift, 5));
    // Hover is reported asynchronously, so this polls until the button sees it or the ceiling
    // passes.
    return QTest::qWaitFor([button]() { return button->isHovered(); }, TestWaits::kCeilingMs);
}

} // namespace

class TstVorButton : public QObject
{
    Q_OBJECT

private slots:
    void clickIsDeferred();
    void checkableToggles_data();
    void checkableToggles();
    void autoExclusiveIgnoresPress();
    void dragOffCancels_data();
    void dragOffCancels();
    void otherButtonsDoNotArm_data();
    void otherButtonsDoNotArm();
    void setCheckedRules();
    void blockedSignalsDropToggle();
    void destroyedBeforeNextTurnEmitsNothing();
    void stateChangedCarriesNewThenPrevious();
    void disabledStates();
    void windowBlockedShowsNormal();
    void focusHighlightThroughProxy();
    void renderToPixmapSize();
};

void TstVorButton::clickIsDeferred()
{
    VorButton button;
    QVERIFY(hoverOver(&button));
    // Hovered before the press, so the Pressed state below comes from Hover.
    QCOMPARE(button.state(), VorPainting::Hover);
    QSignalSpy clicked(&button, &VorButton::clicked);
    QSignalSpy toggled(&button, &VorButton::toggled);
    press(&button);
    QVERIFY(button.isDown());
    QCOMPARE(button.state(), VorPainting::Pressed);
    release(&button);
    QVERIFY(!button.isDown());
    QCOMPARE(clicked.count(), 0); // not from inside the mouse handler
    // The deferred click arrives once the event loop runs.
    QVERIFY(clicked.wait(TestWaits::kCeilingMs));
    QCOMPARE(clicked.count(), 1);
    // A non-checkable button never toggles.
    QCOMPARE(toggled.count(), 0);
}

void TstVorButton::checkableToggles_data()
{
    QTest::addColumn<bool>("initiallyChecked");
    QTest::newRow("unchecked to checked") << false;
    QTest::newRow("checked to unchecked") << true;
}

void TstVorButton::checkableToggles()
{
    QFETCH(bool, initiallyChecked);
    VorButton button;
    button.resize(40, 20);
    button.setCheckable(true);
    // Sets the start state without a toggle signal, so the spies below see only the click's
    // effect.
    button.setCheckedNoSignal(initiallyChecked);
    QSignalSpy clicked(&button, &VorButton::clicked);
    QSignalSpy toggled(&button, &VorButton::toggled);
    press(&button);
    release(&button);
    // The checked state flips synchronously on release, while `toggled` is deferred.
    QCOMPARE(button.isChecked(), !initiallyChecked);
    QCOMPARE(toggled.count(), 0);
    QVERIFY(toggled.wait(TestWaits::kCeilingMs));
    // The toggle carries the new checked value.
    QCOMPARE(toggled.at(0).at(0).toBool(), !initiallyChecked);
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), 0); // a checkable button never clicks
}

void TstVorButton::autoExclusiveIgnoresPress()
{
    VorButton button;
    button.resize(40, 20);
    button.setCheckable(true);
    button.setAutoExclusive(true);
    button.setCheckedNoSignal(true);
    QSignalSpy toggled(&button, &VorButton::toggled);
    QSignalSpy clicked(&button, &VorButton::clicked);
    // A checked auto-exclusive button refuses the press outright: it never goes down, so the
    // release cannot uncheck it.
    press(&button);
    QVERIFY(!button.isDown());
    release(&button);
    // Gives any deferred emission a turn to run before counting.
    QTest::qWait(20);
    QVERIFY(button.isChecked());
    QCOMPARE(toggled.count() + clicked.count(), 0);
}

void TstVorButton::dragOffCancels_data()
{
    QTest::addColumn<bool>("keepPressedOutside");
    QTest::newRow("plain") << false;
    QTest::newRow("keep pressed outside") << true;
}

void TstVorButton::dragOffCancels()
{
    QFETCH(bool, keepPressedOutside);
    VorButton button;
    button.resize(40, 20);
    button.setKeepPressedOutside(keepPressedOutside);
    QSignalSpy clicked(&button, &VorButton::clicked);
    press(&button);
    // Drags far outside the 40x20 button with the left button held.
    moveTo(&button, QPoint(200, 200));
    // Without keep-pressed-outside the button releases its down state on leaving; with it, the
    // button stays down and painted as Pressed.
    QCOMPARE(button.isDown(), keepPressedOutside);
    QCOMPARE(button.state(), keepPressedOutside ? VorPainting::Pressed : VorPainting::Normal);
    release(&button, QPoint(200, 200));
    QTest::qWait(20);
    // Releasing outside cancels in both rows, and the state ends Normal, not down.
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(button.state(), VorPainting::Normal);
    QVERIFY(!button.isDown());
}

void TstVorButton::otherButtonsDoNotArm_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("held");
    QTest::newRow("right button") << int(Qt::RightButton) << int(Qt::RightButton);
    // Only a left press with no other button held arms the button. A left press while right is
    // also held does not.
    QTest::newRow("left while right held")
        << int(Qt::LeftButton) << int(Qt::LeftButton | Qt::RightButton);
}

void TstVorButton::otherButtonsDoNotArm()
{
    QFETCH(int, which);
    QFETCH(int, held);
    VorButton button;
    button.resize(40, 20);
    QSignalSpy clicked(&button, &VorButton::clicked);
    send(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::MouseButton(which),
         Qt::MouseButtons(held));
    QVERIFY(!button.isDown());
    // The release is a plain left release, to show that a later release cannot click a press that
    // never armed.
    release(&button);
    QTest::qWait(20);
    QCOMPARE(clicked.count(), 0);
}

void TstVorButton::setCheckedRules()
{
    VorButton button;
    QSignalSpy toggled(&button, &VorButton::toggled);
    button.setChecked(true); // not checkable: ignored
    QVERIFY(!button.isChecked());
    button.setCheckable(true);
    button.setChecked(true);
    QVERIFY(button.isChecked());
    QCOMPARE(button.state(), VorPainting::Checked);
    QVERIFY(toggled.wait(TestWaits::kCeilingMs));
    button.setChecked(true);    // unchanged: nothing
    button.setCheckable(false); // clears checked silently
    QVERIFY(!button.isChecked());
    QTest::qWait(20);
    QCOMPARE(toggled.count(), 1);
}

void TstVorButton::blockedSignalsDropToggle()
{
    VorButton button;
    button.setCheckable(true);
    QSignalSpy toggled(&button, &VorButton::toggled);
    button.blockSignals(true);
    button.setChecked(true);
    button.blockSignals(false);
    QTest::qWait(20);
    QVERIFY(button.isChecked());
    QCOMPARE(toggled.count(), 0);
}

void TstVorButton::destroyedBeforeNextTurnEmitsNothing()
{
    int clicks = 0;
    auto *button = new VorButton;
    button->resize(40, 20);
    connect(button, &VorButton::clicked, [&clicks]() { ++clicks; });
    press(button);
    release(button);
    // Deleting the button before the event loop turns drops the click it had queued.
    delete button;
    QTest::qWait(20);
    QCOMPARE(clicks, 0);
}

void TstVorButton::stateChangedCarriesNewThenPrevious()
{
    VorButton button;
    QVERIFY(hoverOver(&button));
    button.setCheckable(true);
    QList<QPair<int, int>> changes;
    connect(&button, &VorButton::stateChanged,
            [&changes](VorPainting::WidgetState now, VorPainting::WidgetState before) {
                changes.append({int(now), int(before)});
            });
    // While hovered, checking moves Hover to CheckedHover. Pressing then moves CheckedHover to
    // CheckedPressed, because the button is checkable but not auto-exclusive.
    button.setCheckedNoSignal(true);
    press(&button);
    QCOMPARE(changes,
             (QList<QPair<int, int>>{{VorPainting::CheckedHover, VorPainting::Hover},
                                     {VorPainting::CheckedPressed, VorPainting::CheckedHover}}));
    // Released far outside, so the test ends without a click or toggle.
    release(&button, QPoint(300, 300));
}

void TstVorButton::disabledStates()
{
    VorButton button;
    button.setCheckable(true);
    button.setEnabled(false);
    // Disabled wins over every other state, and the checked flag still picks the checked variant.
    QCOMPARE(button.state(), VorPainting::Disabled);
    button.setCheckedNoSignal(true);
    QCOMPARE(button.state(), VorPainting::CheckedDisabled);
    QSignalSpy clicked(&button, &VorButton::clicked);
    press(&button);
    // A disabled button ignores presses.
    QVERIFY(!button.isDown());
}

void TstVorButton::windowBlockedShowsNormal()
{
    VorButton button;
    QVERIFY(hoverOver(&button));
    press(&button);
    QCOMPARE(button.state(), VorPainting::Pressed);
    QEvent blocked(QEvent::WindowBlocked);
    QApplication::sendEvent(&button, &blocked);
    // While its window is blocked, the button paints Normal even though it is down and hovered.
    QCOMPARE(button.state(), VorPainting::Normal);
    QEvent unblocked(QEvent::WindowUnblocked);
    QApplication::sendEvent(&button, &unblocked);
    // Unblocking works the state out again from the cursor and press, rather than keeping Normal.
    QCOMPARE(button.state(), VorPainting::Pressed); // back to what the cursor says
    release(&button);
}

void TstVorButton::focusHighlightThroughProxy()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    auto *button = new VorButton(&window);
    // The button reflects focus on its proxy `edit`, not its own focus.
    button->setFocusProxy(edit);
    // Mode 1 shows the Hover state while the proxy has focus.
    button->setFocusHighlightMode(1);
    QCOMPARE(button->focusHighlightMode(), 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window, TestWaits::kCeilingMs));
    other->setFocus();
    // Focus changes arrive asynchronously, so each check waits with `QTRY_COMPARE`.
    QTRY_COMPARE(button->state(), VorPainting::Normal);
    edit->setFocus();
    QTRY_COMPARE(button->state(), VorPainting::Hover);
    other->setFocus();
    QTRY_COMPARE(button->state(), VorPainting::Normal);
}

void TstVorButton::renderToPixmapSize()
{
    VorButton button;
    button.resize(33, 17);
    const QPixmap pixmap = button.renderToPixmap();
    // The pixmap is in device pixels and carries the same ratio: at ratio 2 a 33x17 button gives
    // 66x34.
    QCOMPARE(pixmap.size(), QSize(33, 17) * button.devicePixelRatioF());
    QCOMPARE(pixmap.devicePixelRatioF(), button.devicePixelRatioF());
}

QTEST_MAIN(TstVorButton)
#include "tst_vorbutton.moc"
