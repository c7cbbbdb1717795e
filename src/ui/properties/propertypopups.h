#pragma once

#include <Qt>

class QWidget;
class VorPopupMenu;
class VorWidget;

// What the clip popups (silence, crop, duration, motion) share: one instance each, parented to
// the main window, placed beside the button that opened it, pausing the player while shown.
namespace PropertyPopups {

// The main window, or null while there is none (the popup is then a window of its own).
QWidget *popupParent();

// Menu type, border and width the clip popups all use.
void setupMenu(VorPopupMenu *popup);

// Shows the popup on the side of the button, on the opposite side when it would cover it.
void placeNear(VorPopupMenu *popup, QWidget *button, Qt::Edge edge, Qt::AlignmentFlag alignment,
               int gap);

// The player stops while the popup is shown, so that what the popup changes is what is seen.
void pausePlayerOnShow(VorWidget *popup, Qt::ConnectionType type);

} // namespace PropertyPopups
