#pragma once

#include "vordesktopapp/widgets/vorwindow.h"

#include <memory>

// A frameless popup window. A press outside closes every open popup, except on pass-through
// widgets (typically the button that opened it), which get the press instead; a mouse grabber
// inside gets mouse events first; widgets of other windows keep their hover looks; Escape
// closes all popups (mode 0), only this one (mode 1) or none (other modes).
class VorPopup : public VorWindow
{
public:
    explicit VorPopup(int flags = 0, QWidget *parent = nullptr);
    ~VorPopup() override;

    void addPassThroughWidget(QWidget *widget);
    void removePassThroughWidget(QWidget *widget);
    void setEscapeMode(int mode);
    int escapeMode() const;

    static void closeAllPopups();
    // Below a 1 x 1 rectangle at the cursor.
    static void showAtCursor(QWidget *popup);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
