#pragma once

namespace gfx {
class ProgramCatalogue;
}

// Registers every pixel program of the library's effects, transitions, caption styles and
// blend modes, and of the coded transitions, blurs and motion effects, under their GUIDs.
void registerLibraryPrograms(gfx::ProgramCatalogue &catalogue);
