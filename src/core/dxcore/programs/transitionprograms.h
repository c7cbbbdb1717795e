/*
 * Per-pixel two-input transition programs. Each constructor reads the ClipProperties1 block and
 * the two samplers once and turns progress into the few scalars the pixel function needs, such as
 * blend weights, block counts or offsets. The const operator() then maps a texture coordinate to a
 * colour using only those cached fields, so per-frame state lives in the object and pixels never
 * reread the block. The static constants give each program its GUID, input count, sampler slot and
 * constant size. CrossZoomProgram also has an eight-pixel lane path, compiled when GFX_HAS_LANES
 * is defined.
 */
#pragma once

#include "core/dxcore/programs/programmath.h"
#include "platform/gfx/program.h"
#include "platform/gfx/sampler.h"

#include <cmath>

// Two-input transitions of the media library: t0 is the outgoing picture A, t1 the incoming B,
// `progress` p runs from 0 (only A) to 1 (only B).
namespace dxprograms {

struct DissolveProgram
{
    static constexpr const char *kGuid = "{D7D80A6A-CD3E-4390-B9F2-D2BD30C5061E}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit DissolveProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), p(in.block<ClipProperties1>().progress)
    {}
    float4 operator()(float u, float v) const
    {
        const float4 x = a.sample(u, v);
        // Linear mix A + (B - A) * p; at p = 0.25 the result is 75% A and 25% B.
        return x + (b.sample(u, v) - x) * p;
    }
    gfx::Sampler a, b;
    float p = 0.f;
};

// Through ucolor: A fades to the colour in the first half, B out of it in the second.
struct FadeProgram
{
    static constexpr const char *kGuid = "{4A6D681C-AC34-4027-8BA1-0EC99868FDC1}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit FadeProgram(const gfx::ProgramInputs &in) : a(in.t0), b(in.t1)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        p = c.progress;
        color = colorOf(c.ucolor);
    }
    float4 operator()(float u, float v) const
    {
        // The factor 1 - 2p runs from 1 to 0 over the first half, so at p = 0.25 the result lies
        // halfway between A and the colour. At p = 0.5 the second branch gives exactly the colour,
        // with factor 0.
        if (p < 0.5f)
            return color + (a.sample(u, v) - color) * (1.0f - 2.0f * p);
        return color + (b.sample(u, v) - color) * (2.0f * p - 1.0f);
    }
    gfx::Sampler a, b;
    float p = 0.f;
    float4 color;
};

// Six vertical stripes, each filled from its left edge.
struct WipesProgram
{
    static constexpr const char *kGuid = "{BBFC0C65-B2F4-457F-B3BD-885B62539311}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit WipesProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), p(in.block<ClipProperties1>().progress)
    {}
    float4 operator()(float u, float v) const
    {
        // frac(6u) is the position inside a stripe. For u = 0.25 it is frac(1.5) = 0.5, so that
        // pixel turns to B once p > 0.5. At p = 0 no pixel passes the test, and at p = 1 every
        // pixel does.
        return gfx::frac(6.0f * u) < p ? b.sample(u, v) : a.sample(u, v);
    }
    gfx::Sampler a, b;
    float p = 0.f;
};

struct ZoomInProgram
{
    static constexpr const char *kGuid = "{E75681CF-B268-47DA-87FC-31D5B0219AC5}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit ZoomInProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), p(in.block<ClipProperties1>().progress)
    {
        // m stays 0 until p = 0.8, then rises linearly to 1 at p = 1; at p = 0.9, m = 0.5.
        m = gfx::saturate(5.0f * (p - 0.8f));
    }
    float4 operator()(float u, float v) const
    {
        // Scaling the coordinate about the centre by k = 1 - p magnifies A; at p = 0.5 only A's
        // middle half fills the frame. At p = 1 every pixel samples A's centre, but m is then 1,
        // so only B shows.
        const float k = 1.0f - p;
        const float4 z = a.sample(0.5f + (u - 0.5f) * k, 0.5f + (v - 0.5f) * k);
        // Before the crossfade starts, this skips sampling B.
        if (m == 0.0f)
            return z;
        return z + (b.sample(u, v) - z) * m;
    }
    gfx::Sampler a, b;
    float p = 0.f, m = 0.f;
};

struct ZoomOutProgram
{
    static constexpr const char *kGuid = "{ECF208FA-2046-454D-9DE1-AA32E2B7F19F}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit ZoomOutProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), p(in.block<ClipProperties1>().progress)
    {
        // m ramps from 0 at p = 0.2 to 1 at p = 0.4; before that only A is sampled.
        m = gfx::saturate(5.0f * (p - 0.2f));
    }
    float4 operator()(float u, float v) const
    {
        const float4 x = a.sample(u, v);
        if (m == 0.0f)
            return x;
        // k = p * p narrows B's sampling window about the centre. At p = 0.3, k = 0.09, so B
        // appears strongly magnified, and it relaxes to its normal size at p = 1.
        const float k = p * p;
        const float4 z = b.sample(0.5f + (u - 0.5f) * k, 0.5f + (v - 0.5f) * k);
        return x + (z - x) * m;
    }
    gfx::Sampler a, b;
    float p = 0.f, m = 0.f;
};

struct PixelateTransitionProgram
{
    static constexpr const char *kGuid = "{AE5466DE-D597-4A8E-A8D7-25C25D049E11}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit PixelateTransitionProgram(const gfx::ProgramInputs &in) : a(in.t0), b(in.t1)
    {
        const float p = in.block<ClipProperties1>().progress;
        // q falls from 1 to 0 at p = 0.5 and climbs back to 1, so n gives 1005 blocks per unit at
        // the ends and 5 at the midpoint. At p = 0.25, q = 0.5 and n = 255.
        const float q = p < 0.5f ? 1.0f - 2.0f * p : 2.0f * p - 1.0f;
        n = 1000.0f * q * q + 5.0f;
        // The A-to-B mix runs over p from 0.4 to 0.6, around the coarsest blocks.
        m = gfx::saturate(5.0f * (p - 0.4f));
    }
    float4 operator()(float u, float v) const
    {
        // Nearest integer, ties to even (the default rounding mode).
        const float x = std::nearbyint(n * u) / n;
        const float y = std::nearbyint(n * v) / n;
        const float4 pa = a.sample(x, y);
        if (m == 0.0f)
            return pa;
        return pa + (b.sample(x, y) - pa) * m;
    }
    gfx::Sampler a, b;
    float n = 5.f, m = 0.f;
};

// Direction bits: 1 from the right, 2 from the top, 4 from the left, 8 from the bottom.
struct SlidesProgram
{
    static constexpr const char *kGuid = "{16C1C496-20BC-4B62-9E1F-392C3BA0376A}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 1;
    static constexpr int kConstantBytes = 144;

    explicit SlidesProgram(const gfx::ProgramInputs &in) : a(in.t0), b(in.t1)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        p = c.progress;
        // If both opposite bits are set, bit 1 wins over 4 and bit 2 over 8. With no bits set, the
        // offset is zero and A stays in place.
        dx = (c.direction & 1u) ? 1.0f : ((c.direction & 4u) ? -1.0f : 0.0f);
        dy = (c.direction & 2u) ? -1.0f : ((c.direction & 8u) ? 1.0f : 0.0f);
    }
    float4 operator()(float u, float v) const
    {
        // With direction 1, p = 0.3 and u = 0.8, x = 1.1 falls outside A, so B is sampled at
        // frac(1.1) = 0.1. The bounds test is inclusive on both edges.
        const float x = u + p * dx, y = v + p * dy;
        if (x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)
            return a.sample(x, y);
        return b.sample(gfx::frac(x), gfx::frac(y));
    }
    gfx::Sampler a, b;
    float p = 0.f, dx = 0.f, dy = 0.f;
};

// The card turn shared by the checkerboard transition and the 8 x 8 text-style wipe: a pixel
// of a card of centre line cx and half-width w shows its picture squeezed, or nothing.
inline bool cardPoint(float u, float cellU, float cx, float w, float *x)
{
    // cellU is the pixel's offset from the card's centre line in cell widths. The negated test
    // also rejects NaN. Pixels beyond the half-width w lie outside the turned card.
    if (!(std::fabs(cellU) <= w))
        return false;
    *x = w > 0.0f ? cx + (u - cx) * 0.5f / w : cx;
    return true;
}

struct CheckerboardProgram
{
    static constexpr const char *kGuid = "{5036E182-FB52-4292-8C7B-0B35D210AAB6}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit CheckerboardProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), p(in.block<ClipProperties1>().progress)
    {}
    float4 operator()(float u, float v) const
    {
        // Outside p in [0.1, 0.9] no card is turning, so the full A or B is returned directly.
        if (p < 0.1f)
            return a.sample(u, v);
        if (p >= 0.9f)
            return b.sample(u, v);
        const float c = std::floor(4.0f * u), r = std::floor(4.0f * v);
        // 1.25 * (p - 0.1) covers 0 to 1 over the turning range. The divisor depends only on the 4
        // x 4 cell index through rnd, so each cell keeps its own pace for the whole transition.
        // The saturate call holds finished cells at 1.
        const float t = gfx::saturate(1.25f * (p - 0.1f) / (1.1f - rnd(c, r)));
        // Smoothstep easing: s = 3t² - 2t³.
        const float s = t * t * (3.0f - 2.0f * t);
        // The half-width is 0.5 when the card lies flat (s = 0 or 1) and 0 when it is edge-on (s =
        // 0.5). The picture changes from A to B as s passes 0.5.
        const float w = std::fabs(s - 0.5f);
        const float cx = c / 4.0f + 0.125f;
        float x = 0.f;
        if (!cardPoint(u, 4.0f * u - c - 0.5f, cx, w, &x))
            return {0.0f, 0.0f, 0.0f, 1.0f};
        return s <= 0.5f ? a.sample(x, v) : b.sample(x, v);
    }
    gfx::Sampler a, b;
    float p = 0.f;
};

// 26 taps along the line to the centre, blending A into B with an exponential in-out mix.
struct CrossZoomProgram
{
    static constexpr const char *kGuid = "{C844FECA-6CDD-4E96-8089-6483DC9CD014}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit CrossZoomProgram(const gfx::ProgramInputs &in) : a(in.t0), b(in.t1)
    {
        const float p = in.block<ClipProperties1>().progress;
        // Exponential ease in-out. The endpoints are set exactly because the formula alone gives
        // 0.5 * 2^-10 at p = 0, not 0. At p = 0.25, m = 0.5 * 2^-5 = 0.015625, and both branches
        // meet at 0.5.
        if (p == 0.0f)
            m = 0.0f;
        else if (p == 1.0f)
            m = 1.0f;
        else if (p < 0.5f)
            m = 0.5f * std::exp2(10.0f * (2.0f * p - 1.0f));
        else
            m = (2.0f - std::exp2(-10.0f * (2.0f * p - 1.0f))) * 0.5f;
        // 2π times p: strength is 0 at both ends and peaks at 0.4 at p = 0.5.
        strength = 0.2f * (1.0f - std::cos(6.2831855f * p));
    }
    float4 colorAt(float x, float y) const
    {
        // At the exact endpoints only one input is sampled.
        if (m == 0.0f)
            return a.sample(x, y);
        if (m == 1.0f)
            return b.sample(x, y);
        return a.sample(x, y) * (1.0f - m) + b.sample(x, y) * m;
    }
    float4 operator()(float u, float v) const
    {
        const float tx = 0.5f - u, ty = 0.5f - v;
        const float r = rnd(u, v);
        float4 sum;
        float total = 0.0f;
        // There are 26 taps, t = 0..25, with f = (r + t) / 25, each pulled toward the centre by f
        // * strength of the distance. The weight 4(f - f²) peaks at 1 for f = 0.5 and is 0 at f =
        // 0 and f = 1. The sum is divided by the total weight, and alpha is forced to 1.
        for (int t = 0; t <= 25; ++t) {
            const float f = (r + float(t)) / 25.0f;
            const float w = 4.0f * (f - f * f);
            const float fs = f * strength;
            sum = sum + colorAt(u + tx * fs, v + ty * fs) * w;
            total += w;
        }
        return {sum.x / total, sum.y / total, sum.z / total, 1.0f};
    }
#if defined(GFX_HAS_LANES)
    // Eight pixels at once, mirroring colorAt and operator() step for step. The m tests use the
    // scalar member, so all lanes take the same branch. r is built per lane from rnd through
    // gfx::eachLane, matching the scalar r.
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 colorAt8(gfx::float8 x, gfx::float8 y) const
    {
        if (m == 0.0f)
            return gfx::sample8(a, x, y);
        if (m == 1.0f)
            return gfx::sample8(b, x, y);
        gfx::color8 ca, cb;
        gfx::sample8(a, b, x, y, &ca, &cb);
        return ca * (1.0f - m) + cb * m;
    }
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 tx = 0.5f - u, ty = 0.5f - v;
        const gfx::float8 r = gfx::eachLane(u, v, rnd);
        gfx::color8 sum = gfx::zero8();
        gfx::float8 total = gfx::splat8(0.0f);
        for (int t = 0; t <= 25; ++t) {
            const gfx::float8 f = (r + float(t)) / 25.0f;
            const gfx::float8 w = 4.0f * (f - f * f);
            const gfx::float8 fs = f * strength;
            sum = sum + colorAt8(u + tx * fs, v + ty * fs) * w;
            total = total + w;
        }
        return {sum.x / total, sum.y / total, sum.z / total, gfx::splat8(1.0f)};
    }
#endif
    gfx::Sampler a, b;
    float m = 0.f, strength = 0.f;
};

} // namespace dxprograms
