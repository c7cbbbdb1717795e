// Coded transitions. Instantiating the row loops of many programs is the slowest compile of the
// project, so the programs are registered from several files that build in parallel.

#include "core/dxcore/programs/codedtransitionprograms.h"
#include "core/dxcore/programs/libraryprogramgroups.h"
#include "platform/gfx/program.h"

void registerCodedTransitionPrograms(gfx::ProgramCatalogue &catalogue)
{
    using namespace dxprograms;
    catalogue.add<LayoutProgram>();
    catalogue.add<LayoutProgram>(QString::fromLatin1(LayoutProgram::kFourTrianglesGuid));
    catalogue.add<ElasticFallProgram>();
    catalogue.add<ElasticZoomProgram>();
    catalogue.add<WarpSimpleProgram>();
    catalogue.add<Spin180Program>();
    catalogue.add<EdgeProgram>();
    catalogue.add<EdgeProgram>(QString::fromLatin1(EdgeProgram::kBounceGuid));
}
