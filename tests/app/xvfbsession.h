#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <memory>

struct xcb_connection_t;

// A private X server for one test with what a user does to windows from outside the program:
// find a window by its title, close it as a window manager's close button does, take a
// screenshot of the screen.
class XvfbSession
{
public:
    XvfbSession();
    ~XvfbSession();

    // False when Xvfb is not installed or does not start.
    bool start();
    // ":N"
    QString display() const;

    // The first viewable window with a title that starts with the prefix, or 0.
    quint32 findWindow(const QString &titlePrefix);
    QString windowTitle(quint32 window);
    // Sends WM_DELETE_WINDOW.
    bool closeWindow(quint32 window);
    // The whole screen as the X server holds it now; null when it cannot be read.
    QImage grab();
    // A PNG of the whole screen.
    bool screenshot(const QString &path);

private:
    quint32 atom(const char *name);
    quint32 searchTree(quint32 parent, const QString &prefix);

    QProcess m_server;
    QString m_display;
    xcb_connection_t *m_connection = nullptr;
};
