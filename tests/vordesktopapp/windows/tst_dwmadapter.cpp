/*
 * Exercises DwmAdapter's hit testing and window-composition calls, plus the X11 compositor probe,
 * under an offscreen platform. resizeHitTest is driven as a pure function of a Frame and a point,
 * while hitTest runs against real VorWindow geometry, with the title bar and the clickable widgets
 * registered on the adapter in a set order. The composition checks rely on no compositor being
 * present, and clickableWidgets checks how repeated and null registrations are merged.
 */
#include "platform/x11/x11compositor.h"
#include "vordesktopapp/platform/win/dwmadapter.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vortitlebar.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QtTest>

class TstDwmAdapter : public QObject
{
    Q_OBJECT

private slots:
    void resizeHitTest_data();
    void resizeHitTest();
    void borderThickness();
    void hitTestOnWindow();
    void compositionCallsKeepState();
    void clickableWidgets();
    void noCompositorWithoutDisplay();
};

void TstDwmAdapter::resizeHitTest_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<bool>("fixedWidth");
    QTest::addColumn<bool>("fixedHeight");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("code");
    // Window from (100, 50) to (500, 350), right and bottom exclusive; border 8.
    QTest::newRow("on left edge") << true << false << false << 100 << 200
                                  << int(DwmAdapter::HtLeft);
    QTest::newRow("left band end")
        << true << false << false << 107 << 200 << int(DwmAdapter::HtLeft);
    QTest::newRow("past left band") << true << false << false << 108 << 200 << 0;
    QTest::newRow("x == right") << true << false << false << 500 << 200 << 0;
    QTest::newRow("right band") << true << false << false << 499 << 200 << int(DwmAdapter::HtRight);
    QTest::newRow("top band") << true << false << false << 300 << 50 << int(DwmAdapter::HtTop);
    QTest::newRow("bottom band") << true << false << false << 300 << 349
                                 << int(DwmAdapter::HtBottom);
    // A point inside both a horizontal and a vertical band gives the corner code.
    QTest::newRow("top left") << true << false << false << 101 << 51 << int(DwmAdapter::HtTopLeft);
    QTest::newRow("top right") << true << false << false << 499 << 51
                               << int(DwmAdapter::HtTopRight);
    QTest::newRow("bottom left") << true << false << false << 101 << 349
                                 << int(DwmAdapter::HtBottomLeft);
    QTest::newRow("bottom right") << true << false << false << 499 << 349
                                  << int(DwmAdapter::HtBottomRight);
    // A fixed width removes the left and right bands, so a corner point falls back to the top or
    // bottom code alone; a fixed height likewise leaves only the side code.
    QTest::newRow("fixed width: no side band") << true << true << false << 100 << 200 << 0;
    QTest::newRow("fixed width keeps top")
        << true << true << false << 101 << 51 << int(DwmAdapter::HtTop);
    QTest::newRow("fixed width keeps bottom")
        << true << true << false << 300 << 345 << int(DwmAdapter::HtBottom);
    QTest::newRow("fixed height keeps left")
        << true << false << true << 101 << 51 << int(DwmAdapter::HtLeft);
    // With both dimensions fixed, or without the resizable flag, no point gives a resize code.
    QTest::newRow("fixed both") << true << true << true << 101 << 51 << 0;
    QTest::newRow("not resizable") << false << false << false << 100 << 200 << 0;
}

void TstDwmAdapter::resizeHitTest()
{
    QFETCH(bool, resizable);
    QFETCH(bool, fixedWidth);
    QFETCH(bool, fixedHeight);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, code);
    DwmAdapter::Frame frame;
    frame.left = 100;
    frame.top = 50;
    frame.right = 500;
    frame.bottom = 350;
    frame.border = 8;
    frame.resizable = resizable;
    frame.fixedWidth = fixedWidth;
    frame.fixedHeight = fixedHeight;
    QCOMPARE(DwmAdapter::resizeHitTest(frame, x, y), code);
}

void TstDwmAdapter::borderThickness()
{
    // The thickness grows by 2 for each half step of scale, from 8 at scale 1.0.
    QCOMPARE(DwmAdapter::borderThickness(1.0), 8);
    QCOMPARE(DwmAdapter::borderThickness(1.5), 10);
    QCOMPARE(DwmAdapter::borderThickness(2.0), 12);
}

void TstDwmAdapter::hitTestOnWindow()
{
    VorWindow window(VorWindow::Resizable | VorWindow::HasTitleBar | VorWindow::MaximizeButton,
                     nullptr, VorWindow::ShadowRendererType::Not_Set);
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    // The adapter is a child of the window, yet it is deleted explicitly at the end of the slot,
    // before the window goes.
    auto *adapter = new DwmAdapter(&window);
    QCOMPARE(adapter->parent(), &window);
    QCOMPARE(adapter->hitTest(100, 200), int(DwmAdapter::HtLeft));
    // Below the title bar, inside: client.
    QCOMPARE(adapter->hitTest(300, 300), int(DwmAdapter::HtClient));
    // On the right edge (exclusive) and outside: nowhere.
    QCOMPARE(adapter->hitTest(500, 300), int(DwmAdapter::HtNowhere));
    VorTitleBar *bar = window.titleBar();
    adapter->setTitleBar(bar);
    const QPoint free = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2));
    // Once registered, the free middle of the title bar is the caption.
    QCOMPARE(adapter->hitTest(free.x(), free.y()), int(DwmAdapter::HtCaption));
    VorButton *close = bar->button(VorTitleBar::Close);
    // Away from the top-right resize corner.
    const QPoint onClose = close->mapToGlobal(QPoint(1, close->height() - 2));
    QVERIFY(close->height() > 10 && close->width() > 10);
    QCOMPARE(adapter->hitTest(onClose.x(), onClose.y()), int(DwmAdapter::HtCaption));
    adapter->addClickableWidget(close);
    // Registering the button as clickable turns its area from caption into client, so mouse input
    // there goes to the button.
    QCOMPARE(adapter->hitTest(onClose.x(), onClose.y()), int(DwmAdapter::HtClient));
    // Without the resizable flag neither borders nor caption count.
    VorWindow fixed(VorWindow::HasTitleBar, nullptr, VorWindow::ShadowRendererType::Not_Set);
    fixed.setGeometry(100, 100, 400, 300);
    DwmAdapter fixedAdapter(&fixed);
    fixedAdapter.setTitleBar(fixed.titleBar());
    // Without the resizable flag a point one pixel inside the left edge is client rather than a
    // border, and the edge pixel itself counts as nowhere.
    QCOMPARE(fixedAdapter.hitTest(101, 200), int(DwmAdapter::HtClient));
    QCOMPARE(fixedAdapter.hitTest(100, 200), int(DwmAdapter::HtNowhere));
    delete adapter;
}

void TstDwmAdapter::compositionCallsKeepState()
{
    QWidget window;
    DwmAdapter adapter(&window);
    QVERIFY(!DwmAdapter::isCompositionEnabled()); // offscreen: no compositor
    // With no compositor the frame extension stays (1, 0, 1, 1), and the request below does not
    // change it.
    QCOMPARE(adapter.frameExtension(), QMargins(1, 0, 1, 1));
    adapter.setExtendFrameIntoClientArea(QMargins(4, 4, 4, 4));
    QCOMPARE(adapter.frameExtension(), QMargins(1, 0, 1, 1));
    adapter.setEnableBlurBehind(true);
    QVERIFY(!adapter.isBlurBehindEnabled());
    long result = 0;
    // With no compositor, the native event goes unhandled, blur stays off and a system move or
    // resize is refused.
    QVERIFY(!adapter.handleNativeEvent("xcb_generic_event_t", nullptr, &result));
    QVERIFY(!adapter.startSystemMoveOrResize(QPoint(0, 0)));
    // A window that no longer exists answers the error code.
    auto *gone = new QWidget;
    auto *orphan = new DwmAdapter(gone);
    // Detaching the adapter keeps the delete of its window from deleting it too, so it outlives
    // the window it watches.
    orphan->setParent(nullptr);
    delete gone;
    QCOMPARE(orphan->hitTest(0, 0), int(DwmAdapter::HtError));
    delete orphan;
}

void TstDwmAdapter::clickableWidgets()
{
    QWidget window;
    DwmAdapter adapter(&window);
    QWidget a(&window), b(&window);
    adapter.addClickableWidget(&a);
    adapter.addClickableWidget(&a);
    adapter.addClickableWidget(nullptr);
    adapter.addClickableWidgets({&a, &b, nullptr});
    // Duplicates and nulls are skipped, and the list keeps the order of first registration.
    QCOMPARE(adapter.clickableWidgets(), (QList<QWidget *>{&a, &b}));
}

void TstDwmAdapter::noCompositorWithoutDisplay()
{
    QVERIFY(!plat::x11::isCompositorRunning());              // not on xcb
    QVERIFY(!plat::x11::isCompositorRunningOn(":65000", 0)); // no such display
}

QTEST_MAIN(TstDwmAdapter)
#include "tst_dwmadapter.moc"
