#pragma once

// Painting helpers shared by the toolkit's widgets.
namespace VorPainting {

// The state a widget is drawn in, one bit each; the checked states are the plain ones << 4.
enum WidgetState {
    Normal = 1,
    Hover = 2,
    Pressed = 4,
    Disabled = 8,
    Checked = 16,
    CheckedHover = 32,
    CheckedPressed = 64,
    CheckedDisabled = 128
};

} // namespace VorPainting
