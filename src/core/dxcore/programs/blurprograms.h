/*
 * Four one-input pixel programs, each a functor built once from the program inputs and then called
 * for each output coordinate (u, v) in texture space. The constructor keeps the samplers and the
 * constant block and derives per-frame values. operator() then only samples and does arithmetic.
 * Static constants give the GUID, the input count, the sampler slot and the constant-block size.
 * The two blurs also have an eight-lane path under GFX_HAS_LANES that follows operator() lane by
 * lane.
 */
#pragma once

#include "core/dxcore/programs/programmath.h"
#include "platform/gfx/program.h"
#include "platform/gfx/sampler.h"

#include <cmath>
#include <cstdint>

// The separable blur, the tilt-shift mix, the pan-and-zoom and the directional blur.
namespace dxprograms {

// Nine taps along (hstep, vstep) inside the band fromY <= v < toY (bit 0 of flags inverts the
// band); the input unchanged outside.
struct SeparableBlurProgram
{
    static constexpr const char *kGuid = "{4DA720E8-C890-4057-B409-66C0399255CE}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 32;

    explicit SeparableBlurProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<BlurParams>())
    {
        // Decoding the flag once here leaves the per-pixel test a single comparison.
        invert = (c.flags & 1u) != 0u;
    }
    float4 operator()(float u, float v) const
    {
        const bool band = c.fromY <= v && v < c.toY;
        // The pixel is blurred when band and invert differ: inside a plain band, or outside an
        // inverted one.
        if (band == invert)
            return a.sample(u, v);
        float4 sum;
        // Taps k = -4..4 are weighted by kBlurWeights[k + 4], and alpha is then forced opaque.
        for (int k = -4; k <= 4; ++k)
            sum = sum +
                  a.sample(u + float(k) * c.hstep, v + float(k) * c.vstep) * kBlurWeights[k + 4];
        sum.w = 1.0f;
        return sum;
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 band =
            gfx::and8(gfx::lessEqual8(gfx::splat8(c.fromY), v), gfx::less8(v, gfx::splat8(c.toY)));
        const gfx::float8 blurred = invert ? gfx::not8(band) : band;
        // When every lane is blurred the plain sample is never used, so it is skipped. When no
        // lane is, the nine taps are skipped.
        const bool all = gfx::all8(blurred);
        const gfx::color8 plain = all ? gfx::zero8() : gfx::sample8(a, u, v);
        if (!gfx::any8(blurred))
            return plain;
        gfx::color8 sum = gfx::zero8();
        for (int k = -4; k <= 4; ++k)
            sum = sum + gfx::sample8(a, u + float(k) * c.hstep, v + float(k) * c.vstep) *
                            kBlurWeights[k + 4];
        sum.w = gfx::splat8(1.0f);
        // Mixed vectors take the blurred colour in the set lanes and the plain sample elsewhere.
        return all ? sum : gfx::select8(blurred, sum, plain);
    }
#endif
    gfx::Sampler a;
    BlurParams c;
    bool invert = false;
};

// t0 the blurred picture, t1 the sharp one: sharp inside the band, fading to blurred towards
// the top and bottom edges, saturation doubled.
struct TiltShiftMixProgram
{
    static constexpr const char *kGuid = "{1BC1F04F-8494-4804-AF65-C76978BACD40}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 16;

    explicit TiltShiftMixProgram(const gfx::ProgramInputs &in)
        : blurred(in.t0), sharp(in.t1), c(in.block<TiltShiftParams>())
    {}
    float4 operator()(float u, float v) const
    {
        const float4 s = sharp.sample(u, v);
        // Fully transparent sharp pixels come back with alpha 0, without blending or added
        // saturation.
        if (s.w == 0.0f)
            return {s.x, s.y, s.z, 0.0f};
        float4 col = s;
        if (!(c.from <= v && v < c.to)) {
            // The blurred weight grows linearly away from the band: 0 at its edge, 1 at v = 0
            // above it or v = 1 below it. E.g. from = 0.4 and v = 0.2 give 0.5.
            const float w =
                v <= c.from ? std::fabs(v - c.from) / c.from : std::fabs(c.to - v) / (1.0f - c.to);
            const float4 b = blurred.sample(u, v);
            col = s * (1.0f - w) + b * w;
        }
        // l is the luma of the mixed colour. Moving each channel twice as far from l doubles the
        // saturation, and alpha comes from the sharp pixel.
        const float l = 0.2125f * col.x + 0.7154f * col.y + 0.0721f * col.z;
        return {l + 2.0f * (col.x - l), l + 2.0f * (col.y - l), l + 2.0f * (col.z - l), s.w};
    }
    gfx::Sampler blurred, sharp;
    TiltShiftParams c;
};

// A zoom about (refx, refy) and a pan of the zoomed picture.
struct PanZoomProgram
{
    static constexpr const char *kGuid = "{90B3A0A6-C3AF-4F06-B11A-A1CAEB57F74E}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 32;

    explicit PanZoomProgram(const gfx::ProgramInputs &in) : a(in.t0), m(in.block<MotionParams>()) {}
    float4 operator()(float u, float v) const
    {
        const float px = u - m.refx, py = v - m.refy;
        // The point is shifted to the reference, multiplied as a row vector by the 2x3 matrix, and
        // shifted back. So (refx, refy) samples itself plus (m31, m32).
        return a.sample(px * m.m11 + py * m.m21 + m.m31 + m.refx,
                        px * m.m12 + py * m.m22 + m.m32 + m.refy);
    }
    gfx::Sampler a;
    MotionParams m;
};

// 16 samples stepping back along `angle` (degrees) by `amount` texels each.
struct DirectionalBlurProgram
{
    static constexpr const char *kGuid = "{7347DF16-EB79-4A89-AECA-4F51AEC6215E}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 16;

    explicit DirectionalBlurProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        const DirectionalBlurParams c = in.block<DirectionalBlurParams>();
        const float rad = c.angle * 3.14159265f / 180.0f;
        // Zero-sized textures fall back to 1 so the step divisions stay finite.
        const float w = in.t0.width() > 0 ? float(in.t0.width()) : 1.0f;
        const float h = in.t0.height() > 0 ? float(in.t0.height()) : 1.0f;
        // The steps are in texture units: amount texels along the angle, divided by the texture
        // size on each axis.
        sx = std::cos(rad) * c.amount / w;
        sy = std::sin(rad) * c.amount / h;
        ox = c.offsetx;
        oy = c.offsety;
        still = sx == 0.0f && sy == 0.0f;
    }
    float4 operator()(float u, float v) const
    {
        // Starting 8 steps ahead makes samples i = 1..16 cover +7 to -8 steps around the offset
        // pixel; e.g. i = 1 reads u + 7 sx + ox.
        const float x0 = u + 8.0f * sx + ox, y0 = v + 8.0f * sy + oy;
        if (still)
            return a.sample(x0, y0); // sixteen samples of one point
        float4 sum;
        for (int i = 1; i <= 16; ++i)
            sum = sum + a.sample(x0 - float(i) * sx, y0 - float(i) * sy);
        return sum / 16.0f;
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 x0 = u + 8.0f * sx + ox, y0 = v + 8.0f * sy + oy;
        if (still)
            return gfx::sample8(a, x0, y0);
        gfx::color8 sum = gfx::zero8();
        for (int i = 1; i <= 16; ++i)
            sum = sum + gfx::sample8(a, x0 - float(i) * sx, y0 - float(i) * sy);
        return sum / 16.0f;
    }
#endif
    gfx::Sampler a;
    float sx = 0.f, sy = 0.f, ox = 0.f, oy = 0.f;
    bool still = false;
};

} // namespace dxprograms
