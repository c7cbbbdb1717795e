#include "core/dxcore/programs/libraryprograms.h"

#include "core/dxcore/programs/blurprograms.h"
#include "core/dxcore/programs/codedtransitionprograms.h"
#include "core/dxcore/programs/effectprograms.h"
#include "core/dxcore/programs/textstyleprograms.h"
#include "core/dxcore/programs/transitionprograms.h"
#include "platform/gfx/program.h"

void registerLibraryPrograms(gfx::ProgramCatalogue &catalogue)
{
    using namespace dxprograms;

    // Effects.
    catalogue.add<SepiaProgram>();
    catalogue.add<BlackWhiteProgram>();
    catalogue.add<PixelateEffectProgram>();
    catalogue.add<ColorIsolationProgram>();
    catalogue.add<HueShiftProgram>();
    catalogue.add<FishEyeProgram>();
    catalogue.add<ColorEffectProgram>();
    catalogue.add<TelescopicBlurProgram>();
    catalogue.add<SplitScreenProgram>();
    catalogue.add<VintageProgram>();
    catalogue.add<PopArtProgram>();
    catalogue.add<BlurEdgeProgram>();
    catalogue.add<WaterColorProgram>();
    catalogue.add<InnerShadowBoxProgram>();
    catalogue.add<FashionProgram>();
    catalogue.add<VhsRandomProgram>();
    catalogue.add<ColorBokehProgram>();
    catalogue.add<OldMovieProgram>();

    // Transitions.
    catalogue.add<DissolveProgram>();
    catalogue.add<FadeProgram>();
    catalogue.add<WipesProgram>();
    catalogue.add<ZoomInProgram>();
    catalogue.add<ZoomOutProgram>();
    catalogue.add<PixelateTransitionProgram>();
    catalogue.add<SlidesProgram>();
    catalogue.add<CheckerboardProgram>();
    catalogue.add<CrossZoomProgram>();

    // Caption styles and blend modes.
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

    // Coded transitions.
    catalogue.add<LayoutProgram>();
    catalogue.add<LayoutProgram>(QString::fromLatin1(LayoutProgram::kFourTrianglesGuid));
    catalogue.add<ElasticFallProgram>();
    catalogue.add<ElasticZoomProgram>();
    catalogue.add<WarpSimpleProgram>();
    catalogue.add<Spin180Program>();
    catalogue.add<EdgeProgram>();
    catalogue.add<EdgeProgram>(QString::fromLatin1(EdgeProgram::kBounceGuid));

    // Blur, tilt-shift and motion.
    catalogue.add<SeparableBlurProgram>();
    catalogue.add<TiltShiftMixProgram>();
    catalogue.add<PanZoomProgram>();
    catalogue.add<DirectionalBlurProgram>();
}
