/*
 * Points the effect builder's blur case at gaussianBlur::drawForBuilder.
 */
#include "core/dxcore/effects/libraryeffects.h"

#include "core/dxcore/effectbuilder.h"
#include "core/dxcore/effects/gaussianblur.h"

void setUpLibraryEffects()
{
    effectBuilder::setBlurHandler(&gaussianBlur::drawForBuilder);
}
