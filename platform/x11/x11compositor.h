#pragma once

#include <QByteArray>

namespace plat::x11 {

// True when a compositing manager runs on the display the application shows its windows on:
// the _NET_WM_CM_S<screen> selection has an owner. Always false on a platform other than xcb
// (offscreen, wayland), where the toolkit draws no translucent shadow windows.
bool isCompositorRunning();

// The same question for an explicit display name (empty: $DISPLAY) and screen number, without
// looking at the Qt platform; false when the display cannot be opened.
bool isCompositorRunningOn(const QByteArray &displayName, int screen);

} // namespace plat::x11
