#pragma once

#include "vordesktopapp/widgets/vorbutton.h"

#include <memory>

class VorPopupMenu;

// A button that owns a popup menu and opens it beside itself: on a click (open mode 0: the
// checked state follows the popup), on hover (1), or only when code asks (any other mode).
class VorPopupMenuButton : public VorButton
{
    Q_OBJECT

public:
    VorPopupMenuButton(int buttonType, int openMode, int edge, int alignment,
                       QWidget *parent = nullptr, bool deferOffset = false);
    ~VorPopupMenuButton() override;

    VorPopupMenu *popup() const;
    bool isPopupVisible() const;
    void closePopup();
    void showPopup();
    void showPopupNow();
    // A set offset is kept by updatePopupOffset.
    void setPopupOffset(int x, int y);
    QPoint popupOffset() const;
    void setPopupEdge(int edge);
    void setPopupAlignment(int alignment);
    int openMode() const;

    virtual void updatePopupOffset();
    // Called before every showing; clearing allow cancels it.
    virtual void aboutToShowPopup(bool *allow);
    // Called after the popup hid and the button was unchecked.
    virtual void popupHidden();

signals:
    // For subclasses that let listeners veto a showing; never emitted here.
    void showPopupRequested(bool *allow);

protected:
    bool event(QEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
