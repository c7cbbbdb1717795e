/*
 * Handles keys in the popup copy of a narrow audio tile. While a handle drag runs, every key press
 * is swallowed. Escape closes the popup through VorPopup and starts the owner tile's reopen block.
 * Any other key is resent to the focus widget outside the popup; if that widget accepts it, the
 * popup deletes itself, again with the reopen block. The popup keeps its owner in a QPointer and
 * is deleted when closed.
 */
#include "ui/simpletimeline/audiopopup.h"

#include "ui/simpletimeline/simpletimelineclipwidget.h"
#include "ui/simpletimeline/simpletimelineclipwidget_p.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
// Milliseconds during which hovering the tile does not open the popup again, as showAudioPopup
// checks the timer.
constexpr int kReopenBlockMsec = 1000;
} // namespace

AudioPopup::AudioPopup(SimpleTimelineClipWidget *tile) : VorPopup(0, tile), m_owner(tile)
{
    addPassThroughWidget(tile);
    setAttribute(Qt::WA_DeleteOnClose);
}

AudioPopup::~AudioPopup() = default;

void AudioPopup::keyPressEvent(QKeyEvent *event)
{
    // A drag inside owns the keyboard: its modifiers reach the handle through the tile.
    if (m_dragging) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cancel)) {
        if (m_owner)
            m_owner->d->reopenBlockTimer.start(kReopenBlockMsec);
        VorPopup::keyPressEvent(event);
        return;
    }
    // Marked as ignored first: when no other widget takes the key, the popup stays open.
    event->ignore();
    QWidget *focus = QApplication::focusWidget();
    // There is nothing to forward when no widget has focus or the focus is inside the popup
    // itself.
    if (!focus || focus->window() == this)
        return;
    // A fresh copy is sent; its accepted flag then tells whether the focus widget used the key.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), ushort(event->count()));
    QApplication::sendEvent(focus, &copy);
    if (!copy.isAccepted())
        return;
    if (m_owner)
        m_owner->d->reopenBlockTimer.start(kReopenBlockMsec);
    deleteLater();
}
