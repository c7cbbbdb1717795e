#include "ui/widgets/overlaywindow.h"

OverlayWindow::OverlayWindow(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The input flag empties the window's input region on the X server, so clicks reach the
    // window below rather than being swallowed here.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                   Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

OverlayWindow::~OverlayWindow() = default;

void OverlayWindow::applyStyle() {}
