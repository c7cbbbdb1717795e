/*
 * Starts a private Xvfb server on a display the server picks itself, and opens one xcb connection
 * to it that every later call uses. findWindow, closeWindow and grab return at once while there is
 * no connection, so start() has to succeed first. findWindow walks the window tree from the root,
 * depth first, and matches a window by its _NET_WM_NAME or, failing that, its WM_NAME. closeWindow
 * sends the close request a window manager would send, and grab reads the root window's pixels
 * over the same connection. The destructor closes the connection before it stops the server.
 */
#include "xvfbsession.h"

#include <QStandardPaths>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

XvfbSession::XvfbSession() = default;

XvfbSession::~XvfbSession()
{
    // The connection goes first, while its server still runs.
    if (m_connection)
        xcb_disconnect(m_connection);
    // Asks the server to end, and kills it only if it is still running after ten seconds.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
    }
}

bool XvfbSession::start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // Empty when no Xvfb is on PATH.
    if (xvfb.isEmpty())
        return false;
    // The server picks a free display and writes its number to the descriptor given.
    m_server.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000))
        return false;
    // With -displayfd 1 the number arrives on standard output as one line, and this waits until
    // the line is complete. It gives up after 30 s of silence; a line "99\n" becomes ":99".
    while (!m_server.canReadLine()) {
        if (!m_server.waitForReadyRead(30000))
            return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
    // xcb_connect hands back a connection object even when it fails, so the error is checked, and
    // that object still has to be disconnected.
    m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    }
    return true;
}

QString XvfbSession::display() const
{
    return m_display;
}

quint32 XvfbSession::atom(const char *name)
{
    // Gives 0 when there is no reply; with only_if_exists 0 the server creates an atom it does not
    // yet know.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const quint32 value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}

QString XvfbSession::windowTitle(quint32 window)
{
    // The first property with a non-empty value wins, and both are read as UTF-8.
    for (const quint32 property : {atom("_NET_WM_NAME"), quint32(XCB_ATOM_WM_NAME)}) {
        // Reads at most 1024 32-bit units, so a title is cut at 4096 bytes.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        QString title;
        if (reply && xcb_get_property_value_length(reply) > 0) {
            title = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                      xcb_get_property_value_length(reply));
        }
        std::free(reply);
        if (!title.isEmpty())
            return title;
    }
    return QString();
}

quint32 XvfbSession::searchTree(quint32 parent, const QString &prefix)
{
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
    if (!tree)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    quint32 found = 0;
    // Stops at the first match; a window whose title does not match, or that is not viewable, is
    // still searched through its children.
    for (int i = 0; i < count && !found; ++i) {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        const QString title = viewable ? windowTitle(children[i]) : QString();
        if (!title.isEmpty() && title.startsWith(prefix))
            found = children[i];
        else
            found = searchTree(children[i], prefix);
    }
    std::free(tree);
    return found;
}

quint32 XvfbSession::findWindow(const QString &titlePrefix)
{
    if (!m_connection)
        return 0;
    // Only the first screen is searched.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    return searchTree(screen->root, titlePrefix);
}

bool XvfbSession::closeWindow(quint32 window)
{
    if (!m_connection || !window)
        return false;
    // Zeroed so that the fields not set here go out as zeros.
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    // A WM_DELETE_WINDOW request is a WM_PROTOCOLS client message that carries the protocol atom
    // and a timestamp in its first two words.
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With no event mask and no propagation, the event goes to the client that created the window.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    // True only means the request left; whether the window closes is up to its program.
    return xcb_flush(m_connection) > 0;
}

QImage XvfbSession::grab()
{
    if (!m_connection)
        return QImage();
    // Read over the test's own connection: a grabber started as a process takes seconds to
    // come up on a loaded machine, longer than a splash is on the screen.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, ~0u),
        nullptr);
    QImage image;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    // The size check expects four bytes a pixel, so the 1280x1024 screen needs at least 5,242,880
    // bytes; any other depth gives a null image.
    if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) >= width * height * 4) {
        // The copy is needed because the QImage only wraps the reply's buffer, which is freed
        // below.
        image = QImage(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32)
                    .copy();
    }
    std::free(reply);
    return image;
}

bool XvfbSession::screenshot(const QString &path)
{
    const QImage image = grab();
    // QImage::save picks the format from the path's suffix.
    return !image.isNull() && image.save(path);
}
