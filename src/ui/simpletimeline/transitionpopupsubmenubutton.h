#pragma once

#include "vordesktopapp/widgets/vorpopupmenubutton.h"

// A folder entry of the transition popup that opens the folder's transitions beside it. The
// base unchecks the entry whenever its popup closes; the entry checked because it holds the
// current transition gets its check back afterwards.
class TransitionPopupSubmenuButton : public VorPopupMenuButton
{
    Q_OBJECT

public:
    explicit TransitionPopupSubmenuButton(QWidget *parent = nullptr);
    ~TransitionPopupSubmenuButton() override;

    void aboutToShowPopup(bool *allow) override;
    void popupHidden() override;

private:
    bool m_savedChecked = false;
};
