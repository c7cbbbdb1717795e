/*
 * Drives VorWindow on a real X server. One test checks that a compositing manager's presence, as
 * DwmAdapter reports it, decides the shadow renderer and whether a ShadowContainer exists. The
 * others check that dragging the title bar moves the window, and that dragging the Resizer's left
 * edge shrinks the window only to its minimum width. FakeCompositor owns the screen-0 compositor
 * selection on its own X connection for as long as it lives. The mouse helper sends synthetic
 * events straight to a widget, and initTestCase skips everything off the xcb platform.
 */
#include "platform/x11/x11compositor.h"
#include "vordesktopapp/platform/win/dwmadapter.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/resizer.h"
#include "vordesktopapp/widgets/shadowcontainer.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>
#include <memory>
#include <xcb/xcb.h>

// Real windows on a virtual X server (started by the test command). No window manager runs
// there, so moving and resizing by the window manager is refused and our own code does it.
class TstWindowsX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compositorDecidesTheShadow();
    void dragMovesRealWindow();
    void resizerDragsLeftEdge();
};

namespace {

void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons held)
{
    // The changing button is always the left one, and only the held set varies, so a release
    // passes NoButton. sendEvent delivers synchronously to the widget without going through the X
    // server.
    QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Holds the compositor selection of screen 0 as a compositing manager would.
class FakeCompositor
{
public:
    FakeCompositor()
    {
        // A connection separate from Qt's makes the owner a distinct client, as a real compositing
        // manager would be.
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // An unmapped 1x1 input-only window, needed only as the owner of the selection.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "_NET_WM_CM_S0";
        // The length leaves out the terminating NUL, and only_if_exists 0 creates the atom if the
        // server lacks it.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof(name) - 1, name), nullptr);
        xcb_set_selection_owner(m_connection, m_window, atom->atom, XCB_CURRENT_TIME);
        free(atom);
        // This round trip makes sure the server has applied the ownership before the constructor
        // returns, so the next isCompositionEnabled call sees it.
        xcb_aux_sync();
    }
    ~FakeCompositor() { xcb_disconnect(m_connection); }

private:
    void xcb_aux_sync()
    {
        // Only the wait for the reply matters; the reply itself is freed at once.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
};

} // namespace

void TstWindowsX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run through xvfb-run)");
}

void TstWindowsX11::compositorDecidesTheShadow()
{
    QVERIFY(!DwmAdapter::isCompositionEnabled());
    {
        // The scope destroys this window before the compositor appears. The requested
        // Custom_D2D_Compatible falls back to Not_Set when there is no compositor.
        VorWindow plain(VorWindow::Resizable, nullptr,
                        VorWindow::ShadowRendererType::Custom_D2D_Compatible);
        QCOMPARE(plain.shadowRendererType(), VorWindow::ShadowRendererType::Not_Set);
        QVERIFY(!plain.findChild<ShadowContainer *>());
    }
    FakeCompositor compositor;
    QVERIFY(DwmAdapter::isCompositionEnabled());
    for (auto type :
         {VorWindow::ShadowRendererType::Default, VorWindow::ShadowRendererType::DWM_API,
          VorWindow::ShadowRendererType::Custom_D2D_Compatible}) {
        VorWindow window(VorWindow::Resizable, nullptr, type);
        QCOMPARE(window.shadowRendererType(), VorWindow::ShadowRendererType::Custom_D2D_Compatible);
        QVERIFY(!window.dwmAdapter());
        QVERIFY(window.findChild<ShadowContainer *>());
        QCOMPARE(window.shadowSize(), VorStyle::instance()->metric(1));
        QCOMPARE(window.shadowColor(), VorStyle::instance()->color(4));
        window.setGeometry(200, 200, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
        // The visible shadow lags the show, so this is polled.
        QTRY_COMPARE(window.visibleShadowSize(), window.shadowSize());
    }
    // The compositor is still alive here, yet an explicit Not_Set stays without a container.
    VorWindow none(VorWindow::Resizable, nullptr, VorWindow::ShadowRendererType::Not_Set);
    QVERIFY(!none.findChild<ShadowContainer *>());
}

void TstWindowsX11::dragMovesRealWindow()
{
    VorWindow window(VorWindow::Movable | VorWindow::HasTitleBar);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    const QPoint start = window.pos();
    // The total offset from the press point is (70-20, 35-5) = (50, 30), which the final position
    // must match.
    mouse(&window, QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(&window, QEvent::MouseMove, QPoint(30, 5), Qt::LeftButton);
    mouse(&window, QEvent::MouseMove, QPoint(70, 35), Qt::LeftButton);
    mouse(&window, QEvent::MouseButtonRelease, QPoint(70, 35), Qt::NoButton);
    QTRY_COMPARE(window.pos(), start + QPoint(50, 30));
}

void TstWindowsX11::resizerDragsLeftEdge()
{
    FakeCompositor compositor; // resize borders of their own need a compositor
    VorWindow window(VorWindow::Resizable);
    // The layout gives the window its minimum size.
    window.centralWidget()->setMinimumSize(150, 100);
    window.setGeometry(300, 200, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    auto *resizer = window.findChild<Resizer *>();
    QTRY_VERIFY(resizer && resizer->isVisible());
    const QRect before = window.geometry();
    // The Resizer extends 5 px beyond the window on every side, so x=2 lies in its left band, and
    // the vertical middle stays clear of the corners.
    const QPoint left(2, resizer->height() / 2);
    QCOMPARE(resizer->areaAt(left), Resizer::Left);
    mouse(resizer, QEvent::MouseButtonPress, left, Qt::LeftButton);
    // A 1000 px pull would leave 400-1000 px of width, so the result must clamp to the minimum
    // width.
    mouse(resizer, QEvent::MouseMove, left + QPoint(1000, 0), Qt::LeftButton);
    mouse(resizer, QEvent::MouseButtonRelease, left + QPoint(1000, 0), Qt::NoButton);
    QVERIFY(window.minimumWidth() >= 150);
    QTRY_COMPARE(window.width(), window.minimumWidth());
    // Only the left edge moves, so the right edge must stay where it was.
    QCOMPARE(window.geometry().right(), before.right());
    QTRY_COMPARE(resizer->geometry(), window.geometry().adjusted(-5, -5, 5, 5));
}

QTEST_MAIN(TstWindowsX11)
#include "tst_windowsx11.moc"
