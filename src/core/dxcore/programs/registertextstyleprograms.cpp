// Caption styles and blend modes. Instantiating the row loops of many programs is the slowest
// compile of the project, so the programs are registered from several files that build in parallel.

#include "core/dxcore/programs/libraryprogramgroups.h"
#include "core/dxcore/programs/textstyleprograms.h"
#include "platform/gfx/program.h"

void registerTextStylePrograms(gfx::ProgramCatalogue &catalogue)
{
    using namespace dxprograms;
    catalogue.add<OpacityProgram>();
    catalogue.add<VignetteProgram>();
    catalogue.add<DuotoneProgram>();
    catalogue.add<InvertAreaProgram>();
    catalogue.add<AreaFadeProgram>();
    catalogue.add<GrowProgram>();
    catalogue.add<AreaWipeProgram>();
    catalogue.add<LayerTransformProgram>();
    catalogue.add<AreaColorAdjustProgram>();
    catalogue.add<MaskTintProgram>();
    catalogue.add<DisplacementProgram>();
    catalogue.add<CardsProgram>();
    catalogue.add<GlowPointsProgram>();
    catalogue.add<BlenderProgram>();
    catalogue.add<TexturedBlendProgram>();
}
