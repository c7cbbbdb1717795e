/*
 * Sends synthetic left-button mouse events straight to a widget through QApplication::sendEvent,
 * so the events are handled before each call returns. press and release build on send, and click
 * runs them in order at one point.
 */
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Mouse events sent straight to a widget, as the window system would deliver them.
namespace WidgetMouse {

inline void send(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton which,
                 Qt::MouseButtons held)
{
    // The global position is derived from the local one with mapToGlobal, so handlers that read
    // either position see a consistent pair.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), which, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget *widget, const QPoint &pos = QPoint(5, 5))
{
    send(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}

inline void release(QWidget *widget, const QPoint &pos = QPoint(5, 5))
{
    // On release no button is held any more, so the held state is NoButton while the button that
    // changed is still the left one.
    send(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

inline void click(QWidget *widget, const QPoint &pos = QPoint(1, 1))
{
    // click's default point (1, 1) differs from the (5, 5) that press and release use alone.
    press(widget, pos);
    release(widget, pos);
}

} // namespace WidgetMouse
