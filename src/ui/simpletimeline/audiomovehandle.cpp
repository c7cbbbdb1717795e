/*
 * Turns a left-button drag on a grip of an audio tile into placement requests for the tile's clip.
 * A press records two things: the tile's x, less the row's left content margin, and the pointer's
 * global x. Each later move turns these, with the pointer's new x, into a place through placeFor
 * and sends it as the AudioSilenceDurationHelper property through the owner tile's private part.
 * The gesture ends with a single request carrying an empty QVariant, whether it ends by release,
 * hide, deactivation, a lost grab or an explicit finishDrag. Both recorded values at -1 mean idle;
 * the cursor is then the open hand, and the closed hand while dragging.
 */
#include "ui/simpletimeline/audiomovehandle.h"

#include "document/properties.h"
#include "shared/cursorcache.h"
#include "ui/simpletimeline/audiopopup.h"
#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelineclipwidget_p.h"
#include "vordesktopapp/vorstyle.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <cstdlib>

namespace {

constexpr int kHandleButtonType = 1032;
constexpr int kOpenHandCursor = 1;
constexpr int kClosedHandCursor = 0;

// Holding any one of these makes placeFor skip snapping and follow the pointer pixel by pixel.
constexpr Qt::KeyboardModifiers kFreeMoveModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// Maps the key code of a modifier key to its flag; any other key gives NoModifier, which the
// callers read as "not a modifier key".
Qt::KeyboardModifier modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

// The AudioPopup that holds the widget, found through its top-level window; null for a tile in the
// main window or for a null widget.
AudioPopup *popupOf(QWidget *widget)
{
    return qobject_cast<AudioPopup *>(widget ? widget->window() : nullptr);
}

} // namespace

AudioMoveHandle::AudioMoveHandle(SimpleTimelineClipWidget *tile) : VorButton(tile), m_owner(tile)
{
    VorStyle::instance()->setupButton(this, kHandleButtonType, ":/svg/audio-move.svg");
    setKeepPressedOutside(true);
    // Both positions start at -1, so the handle shows the idle cursor.
    updateCursor();
}

AudioMoveHandle::~AudioMoveHandle() = default;

// Moves the tile's start by the pointer's travel, then pulls it to the nearer grid line within the
// tolerance. With a press at 500 and the tile at 100: a pointer at 572 gives 172, which is 3 from
// 169 and snaps there; a pointer at 735 gives 335, which is 3 short of 338 and snaps to 338; 620
// gives 220 and stays. Integer division truncates toward zero, so x = -3 gives q = 0 and snaps to
// 0.
int AudioMoveHandle::placeFor(int globalX, int pressGlobalX, int startX, int gridStep,
                              int tolerance, Qt::KeyboardModifiers modifiers)
{
    int x = globalX - pressGlobalX + startX;
    // A grid step of zero or less turns snapping off, which also keeps the division below from
    // dividing by zero.
    if ((modifiers & kFreeMoveModifiers) || gridStep <= 0)
        return x;
    const int q = (x / gridStep) * gridStep;
    if (std::abs(x - q) < tolerance)
        x = q;
    else if (std::abs(x - (q + gridStep)) < tolerance)
        x = q + gridStep;
    return x;
}

bool AudioMoveHandle::event(QEvent *event)
{
    // The base button handles the event first; its result is returned unchanged whatever the cases
    // below do.
    const bool result = VorButton::event(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a press of the left button with no other button down starts a drag.
        if (mouse->button() != Qt::LeftButton || mouse->buttons() != Qt::LeftButton)
            break;
        // In the popup copy, the storyboard tile that the copy stands for gives the start x, since
        // the copy's own x is inside the popup.
        SimpleTimelineClipWidget *tile = m_owner;
        if (AudioPopup *popup = popupOf(m_owner)) {
            if (popup->owner())
                tile = popup->owner();
            // Marked as dragging, the popup swallows key presses and refuses to close until
            // finishDrag clears the mark.
            popup->setDragging(true);
        }
        const QWidget *row = tile->parentWidget();
        // The start is measured from the row's content edge, the same origin as the place that
        // requestPlace derives from it.
        m_startX = tile->x() - (row ? row->contentsMargins().left() : 0);
        m_pressGlobalX = mouse->globalPos().x();
        updateCursor();
        // Pressing the grip of an unselected tile selects the tile, as a click would.
        if (!m_owner->isChecked())
            emit m_owner->clicked();
        break;
    }
    case QEvent::MouseMove:
        // Moves count only between a press and the end of its drag.
        if (m_pressGlobalX != -1) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            requestPlace(mouse->globalPos().x(), mouse->modifiers());
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The drag ends when the left button is released with no other button still down.
        if (mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::NoButton)
            finishDrag();
        break;
    }
    // The release can be lost: the gesture still ends, with its closing request.
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
        // finishDrag may run several times for one gesture; only the first call sends anything.
        finishDrag();
        break;
    default:
        break;
    }
    return result;
}

void AudioMoveHandle::requestPlace(int globalX, Qt::KeyboardModifiers modifiers)
{
    // The place is in row pixels; requestProperty drops it when the tile has no document.
    const int x =
        placeFor(globalX, m_pressGlobalX, m_startX, m_gridStep, m_snapTolerance, modifiers);
    m_owner->d->requestProperty(m_owner->clipUuid(), ClipProperties::AudioSilenceDurationHelper,
                                QVariant(x));
}

bool AudioMoveHandle::handleModifierKey(QKeyEvent *event)
{
    // Only Shift, Control or Alt during a drag are handled; anything else is left to the caller.
    if (!isDragging() || modifierOf(event->key()) == Qt::NoModifier)
        return false;
    // Whether a modifier key's own event counts it differs between window systems: the state
    // after the press or release is meant.
    Qt::KeyboardModifiers modifiers = event->modifiers();
    const Qt::KeyboardModifier own = modifierOf(event->key());
    if (event->type() == QEvent::KeyPress)
        modifiers |= own;
    else
        modifiers &= ~Qt::KeyboardModifiers(own);
    // A synthetic left-button move at the current pointer position replays the drag through
    // event(), so placeFor runs at once with the new modifiers, without waiting for the mouse to
    // move.
    const QPoint global = QCursor::pos();
    QMouseEvent move(QEvent::MouseMove, mapFromGlobal(global), global, Qt::LeftButton,
                     Qt::LeftButton, modifiers);
    QApplication::sendEvent(this, &move);
    return true;
}

void AudioMoveHandle::finishDrag()
{
    // Once idle, further calls send nothing, so a release followed by a hide ends the gesture only
    // once.
    if (m_pressGlobalX == -1 && m_startX == -1)
        return;
    m_pressGlobalX = -1;
    m_startX = -1;
    if (AudioPopup *popup = popupOf(m_owner))
        popup->setDragging(false);
    updateCursor();
    // The empty QVariant tells the receiver that the gesture is over.
    m_owner->d->requestProperty(m_owner->clipUuid(), ClipProperties::AudioSilenceDurationHelper,
                                QVariant());
}

void AudioMoveHandle::updateCursor()
{
    setCursor(CursorCache::cursor(m_pressGlobalX == -1 ? kOpenHandCursor : kClosedHandCursor));
}
