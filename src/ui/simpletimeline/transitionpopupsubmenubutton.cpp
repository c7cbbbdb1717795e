/*
 * Folder entry of the transition popup whose checked state, saved as its popup opens, is put back
 * once the popup closes.
 */
#include "ui/simpletimeline/transitionpopupsubmenubutton.h"

namespace {
constexpr int kSubmenuButtonType = 1036;
// Opened by the menu's hover, beside the entry's right edge, top edges aligned.
constexpr int kSubmenuOpenOnRequest = 2;
constexpr int kSubmenuRightEdge = 4;
constexpr int kSubmenuAlignTop = 32;
} // namespace

TransitionPopupSubmenuButton::TransitionPopupSubmenuButton(QWidget *parent)
    : VorPopupMenuButton(kSubmenuButtonType, kSubmenuOpenOnRequest, kSubmenuRightEdge,
                         kSubmenuAlignTop, parent)
{}

TransitionPopupSubmenuButton::~TransitionPopupSubmenuButton() = default;

void TransitionPopupSubmenuButton::aboutToShowPopup(bool *)
{
    m_savedChecked = isChecked();
}

void TransitionPopupSubmenuButton::popupHidden()
{
    // Put back without a signal, then cleared until the next opening saves it again.
    setCheckedNoSignal(m_savedChecked);
    m_savedChecked = false;
}
