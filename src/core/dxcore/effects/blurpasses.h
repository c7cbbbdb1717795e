#pragma once

#include "core/dxcore/shaderlayouts.h"
#include "platform/gfx/device.h"

#include <cstddef>
#include <memory>

// Direct row passes of the Gaussian blur: the same sums as the blur program and the render
// pass's plain transform (bilinear, mirror addressing), computed with the bilinear weights of a
// row or a column worked out once instead of per tap. Results agree with the program draws to
// within one 8-bit level (the interpolation runs in another order).
namespace blurpasses {

// Working memory kept between draws; grows, never shrinks.
class Scratch
{
public:
    float *get(std::size_t floats);

private:
    std::unique_ptr<float[]> m_data;
    std::size_t m_size = 0;
};

// One pass of the blur program from `src` into the whole of `dst`. Only passes along one axis
// (hstep or vstep zero) are handled; false otherwise (nothing written).
bool separablePass(gfx::Device *device, const gfx::Texture &src, gfx::Texture &dst,
                   const BlurParams &params, Scratch *scratch);

// `src` stretched over the whole of `dst` with bilinear filtering and mirror addressing: the
// render pass's fit-inside draw when both have the same aspect ratio.
void upscale(gfx::Device *device, const gfx::Texture &src, gfx::Texture &dst, Scratch *scratch);

} // namespace blurpasses
