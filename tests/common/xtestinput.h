#pragma once

#include <QPoint>
#include <cstdint>
#include <cstdlib>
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

} // namespace XTestInput
