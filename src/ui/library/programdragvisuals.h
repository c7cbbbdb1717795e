#pragma once

#include "ui/library/librarydragvisuals.h"

// Library drags shown through the main window's drag picture (the UI root's visualiser).
// Without a UI root, or before the main window exists, the calls do nothing.
class ProgramDragVisuals : public LibraryDragVisuals
{
public:
    void setDragParams(const Params &params) override;
    void resetDragParams() override;
    void setDragIconEnabled(bool enabled) override;

    // Plugs the one process-wide adapter in unless another one is plugged in already.
    static void install();
};
