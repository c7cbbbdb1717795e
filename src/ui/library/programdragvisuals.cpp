/*
 * Forwards library drag visuals to the drag visualiser of the program's UI root, copying each
 * field of Params into the visualiser's DragParams. Each call looks the visualiser up again, so it
 * always reaches the current one. install keeps one function-local static adapter and registers it
 * only when no adapter is set yet.
 */
#include "ui/library/programdragvisuals.h"

#include "ui.h"
#include "ui/widgets/dndvisualizer.h"

namespace {

DndVisualizer *visualizer()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    return ui ? ui->dndVisualizer() : nullptr;
}

} // namespace

void ProgramDragVisuals::setDragParams(const Params &params)
{
    DndVisualizer *target = visualizer();
    if (!target)
        return;
    DragParams drag;
    // The library's drag type is cast straight to the visualiser's enum, so the two enums must
    // keep matching values.
    drag.dragType = DndVisualizer::DragType(params.type);
    drag.hasGraphic = params.graphic;
    drag.hasAudio = params.audio;
    drag.pixmap = params.pixmap;
    drag.hotSpot = params.hotSpot;
    target->setDragParams(drag);
}

void ProgramDragVisuals::resetDragParams()
{
    if (DndVisualizer *target = visualizer())
        target->resetDragParams();
}

void ProgramDragVisuals::setDragIconEnabled(bool enabled)
{
    if (DndVisualizer *target = visualizer())
        target->setDragIconEnabled(enabled);
}

void ProgramDragVisuals::install()
{
    static ProgramDragVisuals visuals;
    if (!LibraryDragVisuals::instance())
        LibraryDragVisuals::setInstance(&visuals);
}
