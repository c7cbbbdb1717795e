/*
 * Builds the whole program library into one catalogue by calling each group's registration
 * function in a fixed order.
 */
#include "core/dxcore/programs/libraryprograms.h"

#include "core/dxcore/programs/libraryprogramgroups.h"

void registerLibraryPrograms(gfx::ProgramCatalogue &catalogue)
{
    registerEffectPrograms(catalogue);
    registerStylisedEffectPrograms(catalogue);
    registerTransitionPrograms(catalogue);
    registerTextStylePrograms(catalogue);
    registerCodedTransitionPrograms(catalogue);
    registerBlurPrograms(catalogue);
}
