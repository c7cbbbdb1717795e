#pragma once

#include <QObject>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

// Pointer input from the X server itself, as a user's would arrive: a real drag's own loop
// under X11 follows only such input. Tests that use it link xcb and xcb-xtest.
namespace XTestInput {

inline void fake(uint8_t type, uint8_t detail, const QPoint &global = QPoint())
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? root : XCB_NONE, int16_t(global.x()),
                        int16_t(global.y()), 0);
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

inline void moveTo(const QPoint &global)
{
    fake(XCB_MOTION_NOTIFY, 0, global);
}

// A drag from start to end: the button is pressed at start and pulled a little there, so that
// the drag begins; the drag's own loop then moves the pointer to end in steps, from 340 ms on,
// and atEnd runs over the target at 800 ms, before the button is released there.
inline void drag(QObject *context, const QPoint &start, const QPoint &end,
                 const std::function<void()> &atEnd)
{
    for (int step = 1; step <= 8; ++step)
        QTimer::singleShot(300 + step * 40, context,
                           [=] { moveTo(start + (end - start) * step / 8); });
    QTimer::singleShot(800, context, [=] {
        moveTo(end + QPoint(2, 2));
        atEnd();
        fake(XCB_BUTTON_RELEASE, 1);
    });
    moveTo(start);
    QTest::qWait(50);
    fake(XCB_BUTTON_PRESS, 1);
    QTest::qWait(50);
    for (int step = 1; step <= 4; ++step) {
        moveTo(start + QPoint(8 * step, 0));
        QTest::qWait(30);
    }
}

} // namespace XTestInput
