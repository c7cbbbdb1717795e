// Stylised effects. Instantiating the row loops of many programs is the slowest compile of the
// project, so the programs are registered from several files that build in parallel.

#include "core/dxcore/programs/effectprograms.h"
#include "core/dxcore/programs/libraryprogramgroups.h"
#include "platform/gfx/program.h"

void registerStylisedEffectPrograms(gfx::ProgramCatalogue &catalogue)
{
    using namespace dxprograms;
    catalogue.add<VintageProgram>();
    catalogue.add<PopArtProgram>();
    catalogue.add<BlurEdgeProgram>();
    catalogue.add<WaterColorProgram>();
    catalogue.add<InnerShadowBoxProgram>();
    catalogue.add<FashionProgram>();
    catalogue.add<VhsRandomProgram>();
    catalogue.add<ColorBokehProgram>();
    catalogue.add<OldMovieProgram>();
}
