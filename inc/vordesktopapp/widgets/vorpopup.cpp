/*
 * Implements a frameless Qt::Popup window that steers mouse presses itself. A press first goes to
 * the current mouse grabber and then to any pass-through widget. Otherwise it closes popups
 * according to what lies under the cursor. While the popup holds the mouse, a zero-interval
 * single-shot timer, restarted on moves, enters, shows and hides, sends synthetic enter and leave
 * events to widgets of other windows, so their hover looks stay in step. Escape behaviour comes
 * from a mode number.
 */
#include "vordesktopapp/widgets/vorpopup.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

class VorPopup::Private
{
public:
    explicit Private(VorPopup *q) : q(q) {}

    bool forwardToGrabber(QMouseEvent *event);
    bool isPassThrough(QWidget *widget) const;
    void updateHover();
    // The event at the same global position, in the target's coordinates; true if accepted.
    static bool sendMapped(QWidget *target, QMouseEvent *event);
    static void sendEnter(QWidget *widget, const QPoint &globalPos);
    static void sendLeave(QWidget *widget);

    VorPopup *q;
    // The widget of another window that was last sent a synthetic enter; it gets the matching
    // leave.
    QPointer<QWidget> hoverWidget;
    QTimer hoverTimer;
    // Guarded pointers: a destroyed widget's entry becomes null and never matches.
    QList<QPointer<QWidget>> passThroughWidgets;
    // 1 by default: Escape closes only this popup.
    int escapeMode = 1;
};

bool VorPopup::Private::forwardToGrabber(QMouseEvent *event)
{
    // A grabber that is this popup gets nothing forwarded, so its events are never sent back to
    // itself.
    QWidget *grabber = QWidget::mouseGrabber();
    if (!grabber || grabber == q)
        return false;
    // If the grabber ignores the event, the event's original accepted state is put back, so the
    // caller's handling goes on unchanged.
    const bool wasAccepted = event->isAccepted();
    event->setAccepted(false);
    if (sendMapped(grabber, event)) {
        event->accept();
        return true;
    }
    event->setAccepted(wasAccepted);
    return false;
}

bool VorPopup::Private::sendMapped(QWidget *target, QMouseEvent *event)
{
    // Only the local position is recomputed for the target; window and screen positions, buttons
    // and modifiers are copied from the original event.
    QMouseEvent mapped(event->type(), target->mapFromGlobal(event->globalPos()), event->windowPos(),
                       event->screenPos(), event->button(), event->buttons(), event->modifiers());
    mapped.setAccepted(false);
    QApplication::sendEvent(target, &mapped);
    return mapped.isAccepted();
}

bool VorPopup::Private::isPassThrough(QWidget *widget) const
{
    for (const QPointer<QWidget> &entry : passThroughWidgets) {
        // A null widget never matches, even though dead entries are null.
        if (widget && entry == widget)
            return true;
    }
    return false;
}

void VorPopup::Private::sendEnter(QWidget *widget, const QPoint &globalPos)
{
    // Each synthetic enter is sent at most once while the widget counts as under the mouse.
    if (widget->testAttribute(Qt::WA_UnderMouse))
        return;
    QWidget *active = QApplication::activePopupWidget();
    // While a popup is active, widgets of other windows get no mouse events of their own, so the
    // flag that drives their hover look is set here by hand.
    if (active && widget->window() != active)
        widget->setAttribute(Qt::WA_UnderMouse, true);
    QEnterEvent enter(widget->mapFromGlobal(globalPos), widget->window()->mapFromGlobal(globalPos),
                      globalPos);
    QApplication::sendEvent(widget, &enter);
}

void VorPopup::Private::sendLeave(QWidget *widget)
{
    if (!widget->testAttribute(Qt::WA_UnderMouse))
        return;
    QWidget *active = QApplication::activePopupWidget();
    if (active && widget->window() != active)
        widget->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

void VorPopup::Private::updateHover()
{
    const QPoint pos = QCursor::pos();
    // The widget under the cursor is looked up once per timer shot, so a burst of moves costs one
    // lookup.
    QWidget *widget = QApplication::widgetAt(pos);
    if (widget == hoverWidget)
        return;
    if (hoverWidget) {
        sendLeave(hoverWidget);
        hoverWidget = nullptr;
    }
    // No widget under the cursor leaves nothing hovered after the leave.
    if (!widget || !widget->window())
        return;
    // Widgets in this popup's own window get real mouse events, so they are skipped and never
    // become hoverWidget.
    if (widget->window() != q->window()) {
        sendEnter(widget, pos);
        hoverWidget = widget;
    }
}

VorPopup::VorPopup(int flags, QWidget *parent) : VorWindow(flags, parent), d(new Private(this))
{
    // Mouse tracking makes moves arrive with no button held, which keeps the hover updates
    // running.
    setMouseTracking(true);
    // The flags given to VorWindow are replaced here.
    setWindowFlags(Qt::Popup | Qt::NoDropShadowWindowHint);
    // Interval 0 and single shot: each start defers one updateHover to the event loop, and starts
    // in between merge into it.
    d->hoverTimer.setInterval(0);
    d->hoverTimer.setSingleShot(true);
    connect(&d->hoverTimer, &QTimer::timeout, this, [this]() { d->updateHover(); });
}

VorPopup::~VorPopup() = default;

// Adding the same widget twice needs two removals.
void VorPopup::addPassThroughWidget(QWidget *widget)
{
    d->passThroughWidgets.append(widget);
}

void VorPopup::removePassThroughWidget(QWidget *widget)
{
    for (int i = 0; i < d->passThroughWidgets.size(); ++i) {
        // Only the first matching entry is removed.
        if (d->passThroughWidgets.at(i).data() == widget) {
            d->passThroughWidgets.removeAt(i);
            return;
        }
    }
}

void VorPopup::setEscapeMode(int mode)
{
    d->escapeMode = mode;
}

int VorPopup::escapeMode() const
{
    return d->escapeMode;
}

void VorPopup::closeAllPopups()
{
    // Bounded, so a popup refusing to close cannot hang the program.
    for (int i = 0; i < 1024; ++i) {
        // Closing the top popup makes the next one active, until none is left.
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}

void VorPopup::showAtCursor(QWidget *popup)
{
    // Only VorWindow popups are placed; any other widget is left where it is.
    auto *window = qobject_cast<VorWindow *>(popup);
    if (!window)
        return;
    // The reference window is the popup's parent window if it has a parent, otherwise the active
    // window; the cast gives null if that window is not a VorWindow.
    QWidget *related = QApplication::activeWindow();
    if (popup->parentWidget())
        related = popup->parentWidget()->window();
    window->placeNearRect(qobject_cast<VorWindow *>(related), QRect(QCursor::pos(), QSize(1, 1)),
                          Qt::BottomEdge, Qt::AlignLeft, true, QPoint(0, 0), 1);
}

void VorPopup::mousePressEvent(QMouseEvent *event)
{
    if (d->forwardToGrabber(event))
        return;
    QWidget *widget = QApplication::widgetAt(event->globalPos());
    // A press over no widget of the program closes every popup.
    if (!widget) {
        closeAllPopups();
        return;
    }
    // The pass-through widget gets the press and the popups stay open.
    if (d->isPassThrough(widget)) {
        Private::sendMapped(widget, event);
        return;
    }
    // This popup is itself a Qt::Popup window, so a press on its own widgets also falls under the
    // check below and closes nothing.
    QWidget *window = widget->window();
    // Popup, tool, tool-tip and splash windows all carry these bits; a press there closes nothing.
    if (window && (int(window->windowFlags()) & 9) != 9)
        closeAllPopups();
}

void VorPopup::mouseReleaseEvent(QMouseEvent *event)
{
    if (d->forwardToGrabber(event))
        return;
    // A release never closes popups; it only reaches a grabber or a pass-through widget.
    QWidget *widget = QApplication::widgetAt(event->globalPos());
    if (d->isPassThrough(widget))
        Private::sendMapped(widget, event);
}

void VorPopup::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is handled as a release, so it closes nothing.
    mouseReleaseEvent(event);
}

void VorPopup::mouseMoveEvent(QMouseEvent *event)
{
    d->forwardToGrabber(event);
    // Forwarded or not, the move also gets the base handling, and a hover update is scheduled.
    QWidget::mouseMoveEvent(event);
    d->hoverTimer.start();
}

void VorPopup::keyPressEvent(QKeyEvent *event)
{
    // Keys other than Cancel are left to the default handling.
    if (!event->matches(QKeySequence::Cancel))
        return;
    if (d->escapeMode == 0)
        closeAllPopups();
    else if (d->escapeMode == 1)
        close();
    // Cancel is accepted in every mode, including the modes that close nothing.
    event->accept();
}

void VorPopup::enterEvent(QEvent *event)
{
    VorWindow::enterEvent(event);
    d->hoverTimer.start();
}

void VorPopup::showEvent(QShowEvent *event)
{
    VorWindow::showEvent(event);
    d->hoverTimer.start();
}

void VorPopup::hideEvent(QHideEvent *event)
{
    VorWindow::hideEvent(event);
    d->hoverTimer.start();
}
