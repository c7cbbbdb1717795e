#include "platform/x11/x11compositor.h"

#include <QGuiApplication>
#include <QString>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace plat::x11 {

bool isCompositorRunningOn(const QByteArray &displayName, int screen)
{
    // A short-lived connection of our own: one round trip, independent of Qt's private API.
    int defaultScreen = 0;
    xcb_connection_t *connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &defaultScreen);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> guard(connection,
                                                                                xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection))
        return false;
    const QByteArray name =
        "_NET_WM_CM_S" + QByteArray::number(screen < 0 ? defaultScreen : screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
        nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false; // nobody ever claimed it
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

bool isCompositorRunning()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return isCompositorRunningOn(QByteArray(), -1);
}

} // namespace plat::x11
