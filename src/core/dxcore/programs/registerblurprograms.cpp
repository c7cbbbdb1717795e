// Blur, tilt-shift and motion. Instantiating the row loops of many programs is the slowest compile
// of the project, so the programs are registered from several files that build in parallel.

#include "core/dxcore/programs/blurprograms.h"
#include "core/dxcore/programs/libraryprogramgroups.h"
#include "platform/gfx/program.h"

void registerBlurPrograms(gfx::ProgramCatalogue &catalogue)
{
    using namespace dxprograms;
    catalogue.add<SeparableBlurProgram>();
    catalogue.add<TiltShiftMixProgram>();
    catalogue.add<PanZoomProgram>();
    catalogue.add<DirectionalBlurProgram>();
}
