// Transitions. Instantiating the row loops of many programs is the slowest compile of the
// project, so the programs are registered from several files that build in parallel.

#include "core/dxcore/programs/libraryprogramgroups.h"
#include "core/dxcore/programs/transitionprograms.h"
#include "platform/gfx/program.h"

void registerTransitionPrograms(gfx::ProgramCatalogue &catalogue)
{
    using namespace dxprograms;
    catalogue.add<DissolveProgram>();
    catalogue.add<FadeProgram>();
    catalogue.add<WipesProgram>();
    catalogue.add<ZoomInProgram>();
    catalogue.add<ZoomOutProgram>();
    catalogue.add<PixelateTransitionProgram>();
    catalogue.add<SlidesProgram>();
    catalogue.add<CheckerboardProgram>();
    catalogue.add<CrossZoomProgram>();
}
