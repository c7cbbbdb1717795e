/*
 * Tests OverlayWindow under X11: its window flags and attributes, that a real pointer click on it
 * passes through to the window beneath, and that showing it leaves the active window unchanged.
 * serverClick makes its own xcb connection and injects pointer motion and button events through
 * the XTEST extension, because only the X server applies the overlay's input region. initTestCase
 * skips every test on any platform other than xcb.
 */
#include "ui/widgets/overlaywindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

class ClickCounter : public QWidget
{
public:
    int presses = 0;

protected:
    // Counts every press, whatever the button, to show where the click landed.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

class CountingOverlay : public OverlayWindow
{
public:
    int presses = 0;

protected:
    // The overlay gets the same counter so the test can show it received nothing.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// A click from the X server itself, as a user's would arrive: synthetic Qt events would be
// delivered to the widget under them regardless of the window's input region.
bool serverClick(const QPoint &global)
{
    // A null display name makes xcb connect to the display named in the DISPLAY environment
    // variable, on a connection separate from Qt's.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection))
        return false;
    // The first screen's root window is used, so the motion places the pointer in global
    // coordinates.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // X coordinates are 16 bits, hence the casts.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                        int16_t(global.x()), int16_t(global.y()), 0);
    // Button 1 is pressed and released where the motion above left the pointer.
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: the server has handled the fake input before we go on.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return true;
}

} // namespace

class tst_OverlayWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void flags();
    void clicksReachTheWindowBelow();
    void showingKeepsTheActiveWindow();
};

void tst_OverlayWindow::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run)");
}

void tst_OverlayWindow::flags()
{
    OverlayWindow overlay;
    QVERIFY(overlay.isWindow());
    QCOMPARE(overlay.focusPolicy(), Qt::NoFocus);
    QVERIFY(overlay.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(overlay.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(overlay.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(overlay.windowFlags() & Qt::WindowTransparentForInput);
}

void tst_OverlayWindow::clicksReachTheWindowBelow()
{
    ClickCounter below;
    below.setGeometry(100, 100, 300, 200);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below, TestWaits::kCeilingMs));

    CountingOverlay overlay;
    // below covers 100 to 400 by 100 to 300 and the overlay 150 to 350 by 150 to 250, so (250,
    // 200) is the overlay's centre and also lies inside below.
    overlay.setGeometry(150, 150, 200, 100);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay, TestWaits::kCeilingMs));
    // Raising the overlay and waiting briefly puts it on top before the click, so the click really
    // starts on it.
    overlay.raise();
    QTest::qWait(50);

    QVERIFY(serverClick(QPoint(250, 200)));
    // QTRY_COMPARE waits because the press comes back from the server asynchronously.
    QTRY_COMPARE(below.presses, 1);
    QCOMPARE(overlay.presses, 0);
}

void tst_OverlayWindow::showingKeepsTheActiveWindow()
{
    QWidget main;
    main.setGeometry(100, 100, 300, 200);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main, TestWaits::kCeilingMs));

    OverlayWindow overlay;
    overlay.setGeometry(150, 150, 200, 100);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay, TestWaits::kCeilingMs));
    // The wait gives any activation the overlay might cause time to take effect before the check.
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), &main);
    QVERIFY(!overlay.isActiveWindow());
}

QTEST_MAIN(tst_OverlayWindow)
#include "tst_overlaywindow.moc"
