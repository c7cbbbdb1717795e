#pragma once

#include "platform/gfx/program.h"

// The one catalogue of pixel programs of the program, by braced upper-case GUID.
//
// shaderCatalogue() sets it up on first use (thread-safe, once) with setUpShaderCatalogue(),
// which registers the engine's own programs and then calls the registration function of the
// library's effect and transition programs: that call in shadercatalogue.cpp is the one place
// where another library's programs are added.

namespace ShaderIds {
// Read-back copy: t0 at (u, v).
constexpr const char *kCopy = "{BF42DF94-3DCD-47DE-A33B-6DA0A0C00B8C}";
// Crop pass (CropParams).
constexpr const char *kCrop = "{86C27B3D-63A9-4764-B6D2-6B18E412C84B}";
// Render pass: plain transform, colour-adjusting transform, mask, overlay (RenderParams).
constexpr const char *kRenderTransform = "{4BE968C5-B8B2-4E2D-A46B-AD794F8F3DBF}";
constexpr const char *kRenderColor = "{174B310F-1345-4AD4-9A7F-92855532AC69}";
constexpr const char *kRenderMask = "{110FDB92-0F25-46C6-B618-4CE18D5C2BB1}";
constexpr const char *kRenderOverlay = "{5E691DFE-74EC-4574-BD63-F9A4016FA565}";
// Mask together with colour adjustment: asked for by the render pass, built here.
constexpr const char *kRenderMaskColor = "{D42562A8-4D3B-4D72-9867-51F40AD53705}";
// The separable blur, drawn by the effect builder through the Gaussian blur.
constexpr const char *kBlur = "{4DA720E8-C890-4057-B409-66C0399255CE}";
} // namespace ShaderIds

const gfx::ProgramCatalogue &shaderCatalogue();

// Fills a catalogue with every program of the application (what shaderCatalogue() holds).
void setUpShaderCatalogue(gfx::ProgramCatalogue &catalogue);

// The engine's own programs: copy, crop and the render-pass family.
void registerEnginePrograms(gfx::ProgramCatalogue &catalogue);
