// Colour and distortion effects. Instantiating the row loops of many programs is the slowest
// compile of the project, so the programs are registered from several files that build in parallel.

#include "core/dxcore/programs/effectprograms.h"
#include "core/dxcore/programs/libraryprogramgroups.h"
#include "platform/gfx/program.h"

void registerEffectPrograms(gfx::ProgramCatalogue &catalogue)
{
    using namespace dxprograms;
    catalogue.add<SepiaProgram>();
    catalogue.add<BlackWhiteProgram>();
    catalogue.add<PixelateEffectProgram>();
    catalogue.add<ColorIsolationProgram>();
    catalogue.add<HueShiftProgram>();
    catalogue.add<FishEyeProgram>();
    catalogue.add<ColorEffectProgram>();
    catalogue.add<TelescopicBlurProgram>();
    catalogue.add<SplitScreenProgram>();
}
