#include "core/dxcore/shadercatalogue.h"

#include "core/dxcore/programs/libraryprograms.h"

void setUpShaderCatalogue(gfx::ProgramCatalogue &catalogue)
{
    registerEnginePrograms(catalogue);
    // The library's effect and transition programs are registered here, by one call:
    registerLibraryPrograms(catalogue);
}

const gfx::ProgramCatalogue &shaderCatalogue()
{
    static const gfx::ProgramCatalogue *const catalogue = [] {
        auto *c = new gfx::ProgramCatalogue; // lives until exit: programs are used to the end
        setUpShaderCatalogue(*c);
        return c;
    }();
    return *catalogue;
}
