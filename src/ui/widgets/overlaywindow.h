#pragma once

#include <QWidget>

// A floating, frameless, translucent top-level window that takes neither the mouse nor the
// focus: clicks reach whatever lies below it, and showing it leaves the active window alone.
class OverlayWindow : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayWindow(QWidget *parent = nullptr);
    ~OverlayWindow() override;

    // Subclasses take their colours from the style here.
    virtual void applyStyle();
};
