#pragma once

namespace gfx {
class ProgramCatalogue;
}

// The library's programs by group; registerLibraryPrograms calls them all in this order.
void registerEffectPrograms(gfx::ProgramCatalogue &catalogue);
void registerStylisedEffectPrograms(gfx::ProgramCatalogue &catalogue);
void registerTransitionPrograms(gfx::ProgramCatalogue &catalogue);
void registerTextStylePrograms(gfx::ProgramCatalogue &catalogue);
void registerCodedTransitionPrograms(gfx::ProgramCatalogue &catalogue);
void registerBlurPrograms(gfx::ProgramCatalogue &catalogue);
