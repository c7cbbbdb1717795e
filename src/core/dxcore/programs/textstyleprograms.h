/*
 * Defines the caption-style pixel programs. Each one is built once from the program inputs,
 * reading sampler t0 (and t1 when kInputs is 2) and the ClipProperties1 block, and works out its
 * constants in the constructor. After that, operator() answers one colour per (u, v). With
 * GFX_HAS_LANES, most programs also offer lanes(), an eight-pixel form that repeats the scalar
 * float operations in the same order so both paths round alike. In lanes(), area tests become lane
 * masks, and the work is skipped when no lane is inside. The blend namespace holds the blend-mode
 * arithmetic shared by BlenderProgram and TexturedBlendProgram, and apply8 covers only the modes
 * hasLanes lists.
 */
#pragma once

#include "core/dxcore/programs/programmath.h"
#include "core/dxcore/programs/transitionprograms.h"
#include "platform/gfx/program.h"
#include "platform/gfx/sampler.h"

#include <cmath>

// Programs of the caption styles: fades, wipes and colour passes over a caption layer or the
// frame, mostly limited to `area`.
namespace dxprograms {

// Scales all four channels of the sample by progress. At progress 0.5, (0.8, 0.4, 0.2, 1) becomes
// (0.4, 0.2, 0.1, 0.5), and progress 0 gives transparent black.
struct OpacityProgram
{
    static constexpr const char *kGuid = "{0B38993E-67A1-4998-AFD3-A0B328F3EB54}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit OpacityProgram(const gfx::ProgramInputs &in)
        : a(in.t0), p(in.block<ClipProperties1>().progress)
    {}
    float4 operator()(float u, float v) const { return a.sample(u, v) * p; }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        return shade(gfx::sample8(a, u, v));
    }
    // lanes() is the eight-pixel sample followed by shade(), and affineSample() reports that same
    // read of `a` with coefficients 1, 0, 0, 0, 1, 0, so shade() has to hold all the per-pixel
    // work beyond the sample.
    static constexpr bool kAffineSample = true;
    gfx::AffineSample affineSample() const { return {&a, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}; }
    GFX_LANES gfx::color8 shade(gfx::color8 c) const { return c * p; }
#endif
    gfx::Sampler a;
    float p = 0.f;
};

// Darkens colour but not alpha by distance from the frame centre. Within radius − soft a pixel is
// untouched, at radius and beyond it is scaled by 1 − progress, and a smoothstep joins the two.
struct VignetteProgram
{
    static constexpr const char *kGuid = "{0652B964-E425-4FE2-B19C-E05A27C8EC93}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit VignetteProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        p = c.progress;
        // dummy1 and dummy2 carry radius and softness in 255ths, with 0 meaning the default. For
        // example, dummy1 = 51 gives radius 0.2, and dummy2 = 0 keeps softness 0.2.
        radius = c.dummy1 == 0u ? 0.65f : float(c.dummy1) / 255.0f;
        soft = c.dummy2 == 0u ? 0.2f : float(c.dummy2) / 255.0f;
    }
    float4 operator()(float u, float v) const { return shade(a.sample(u, v), u, v); }
    float4 shade(float4 x, float u, float v) const
    {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // With the defaults, the centre (d = 0) gives 0.65 / 0.2 = 3.25, clamped to 1, so k = 1. A
        // corner (d ≈ 0.707) gives a negative ratio, so t = 0 and k = 1 − progress.
        const float t = gfx::saturate((radius - d) / soft);
        const float s = t * t * (3.0f - 2.0f * t);
        const float k = 1.0f - p * (1.0f - s);
        return {x.x * k, x.y * k, x.z * k, x.w};
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::color8 x = gfx::sample8(a, u, v);
        const gfx::float8 dx = u - 0.5f, dy = v - 0.5f;
        const gfx::float8 d{_mm256_sqrt_ps((dx * dx + dy * dy).v)};
        // saturate: NaN and below zero to 0, above one to 1.
        const gfx::float8 q = (radius - d) / soft;
        const gfx::float8 t = gfx::select8(
            gfx::less8(gfx::splat8(0.0f), q),
            gfx::select8(gfx::less8(q, gfx::splat8(1.0f)), q, gfx::splat8(1.0f)),
            gfx::splat8(0.0f));
        // The same smoothstep and k as shade(), written on lanes so both paths give the same
        // numbers.
        const gfx::float8 s = t * t * (3.0f - 2.0f * t);
        const gfx::float8 k = 1.0f - p * (1.0f - s);
        return {x.x * k, x.y * k, x.z * k, x.w};
    }
#endif
    gfx::Sampler a;
    float p = 0.f, radius = 0.65f, soft = 0.2f;
};

// Maps luminance onto a ramp from ucolor (luma 0) to ucolor2 (luma 1), premultiplied by the
// sample's alpha. A pixel of luma 0.5 lands halfway between the two colours.
struct DuotoneProgram
{
    static constexpr const char *kGuid = "{630FFB4E-1001-4A18-B03E-4B4D10643C54}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit DuotoneProgram(const gfx::ProgramInputs &in) : a(in.t0), c(in.block<ClipProperties1>())
    {
        // The difference is worked out once rather than per pixel. Only three channels are used,
        // so the alpha of ucolor and ucolor2 plays no part.
        for (int i = 0; i < 3; ++i)
            span[i] = c.ucolor2[i] - c.ucolor[i];
    }
    float4 operator()(float u, float v) const
    {
        const float4 x = a.sample(u, v);
        const float l = luma(x);
        return {(c.ucolor[0] + l * span[0]) * x.w, (c.ucolor[1] + l * span[1]) * x.w,
                (c.ucolor[2] + l * span[2]) * x.w, x.w};
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        return shade(gfx::sample8(a, u, v));
    }
    static constexpr bool kAffineSample = true;
    gfx::AffineSample affineSample() const { return {&a, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}; }
    GFX_LANES gfx::color8 shade(gfx::color8 x) const
    {
        // The luma() weights from programmath, written out on lanes.
        const gfx::float8 l = 0.3f * x.x + 0.59f * x.y + 0.11f * x.z;
        return {(c.ucolor[0] + l * span[0]) * x.w, (c.ucolor[1] + l * span[1]) * x.w,
                (c.ucolor[2] + l * span[2]) * x.w, x.w};
    }
#endif
    gfx::Sampler a;
    ClipProperties1 c;
    float span[3] = {}; // ucolor2 - ucolor
};

// Inside the area, towards the inverted premultiplied colour.
struct InvertAreaProgram
{
    static constexpr const char *kGuid = "{6E8E6437-D00F-42E2-976F-70642351D941}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit InvertAreaProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<ClipProperties1>())
    {}
    float4 operator()(float u, float v) const { return shade(a.sample(u, v), u, v); }
    float4 shade(float4 x, float u, float v) const
    {
        if (!insideArea(c.area, u, v))
            return x;
        const float p = c.progress;
        // Each channel moves from x towards w − x as progress runs. At p = 0.5 with x = 0.2 and w
        // = 1, the channel becomes 0.2 + 0.5·0.6 = 0.5.
        return {x.x + p * (x.w - 2.0f * x.x), x.y + p * (x.w - 2.0f * x.y),
                x.z + p * (x.w - 2.0f * x.z), x.w};
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::color8 x = gfx::sample8(a, u, v);
        const gfx::float8 inside = insideArea8(c.area, u, v);
        // With no lane inside, the arithmetic is skipped; otherwise select8 keeps the plain sample
        // in outside lanes, as the scalar early return does.
        if (!gfx::any8(inside))
            return x;
        const float p = c.progress;
        const gfx::color8 out{x.x + p * (x.w - 2.0f * x.x), x.y + p * (x.w - 2.0f * x.y),
                              x.z + p * (x.w - 2.0f * x.z), x.w};
        return gfx::select8(inside, out, x);
    }
#endif
    gfx::Sampler a;
    ClipProperties1 c;
};

// Inside the area, faded from its left edge to its right edge.
struct AreaFadeProgram
{
    static constexpr const char *kGuid = "{916BCFC3-9823-40E2-9209-7A3C050B3BD6}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit AreaFadeProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<ClipProperties1>())
    {}
    float4 operator()(float u, float v) const
    {
        const float4 x = a.sample(u, v);
        if (!insideArea(c.area, u, v))
            return x;
        // The factor falls linearly from progress at the left edge to 0 at the right edge and
        // scales alpha too. With area 0.2–0.6, u = 0.4 and progress 1, it is 0.5; pixels outside
        // the area keep the full sample.
        return x * (1.0f - (u - c.area[0]) / (c.area[2] - c.area[0])) * c.progress;
    }
    gfx::Sampler a;
    ClipProperties1 c;
};

// The picture grows out of the area's centre with progress.
struct GrowProgram
{
    static constexpr const char *kGuid = "{FC9A533A-B42E-44D8-8CAC-588CDF403108}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit GrowProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        cx = (c.area[0] + c.area[2]) * 0.5f;
        cy = (c.area[1] + c.area[3]) * 0.5f;
        // Only a progress of exactly 0 sets the flag; k is then left at 0 and never read.
        empty = c.progress == 0.0f;
        k = empty ? 0.0f : 1.0f / c.progress;
    }
    float4 operator()(float u, float v) const
    {
        // At progress 0 the picture has no size yet (the scale would be infinite).
        if (empty)
            return {};
        // A pixel's offset from the area centre is enlarged by 1/progress and looked up around the
        // picture centre 0.5. At progress 0.5, the span cx ± 0.25 maps onto 0 to 1.
        return a.sample(k * (u - cx) + 0.5f, k * (v - cy) + 0.5f);
    }
    gfx::Sampler a;
    float cx = 0.5f, cy = 0.5f, k = 1.f;
    bool empty = false;
};

// A wipe across the area, from its right edge when `direction` has 4 and not 1.
struct AreaWipeProgram
{
    static constexpr const char *kGuid = "{30B69EFF-4DDE-43EB-8D9F-A8EC32C49E22}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit AreaWipeProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<ClipProperties1>())
    {
        // The wipe comes from the right only when direction has bit 4 and not bit 1. Values 4 and
        // 6 wipe from the right, while 0, 1 and 5 wipe from the left.
        fromRight = (c.direction & 4u) && !(c.direction & 1u);
        width = c.area[2] - c.area[0];
    }
    float4 operator()(float u, float v) const
    {
        // Outside the area the answer is transparent, not the untouched sample as in the other
        // area programs.
        if (!insideArea(c.area, u, v))
            return {};
        // The shown band grows by progress·width from the start edge; with area 0.2–0.6 and
        // progress 0.5, a left wipe shows u ≤ 0.4. Both tests include the edge, so at progress 0
        // pixels lying exactly on the start edge still pass.
        const bool shown =
            fromRight ? u >= c.area[2] - c.progress * width : u <= c.area[0] + c.progress * width;
        return shown ? a.sample(u, v) : float4{};
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        // The threshold is the scalar expression splatted, so both paths choose the same band, and
        // sampling happens only when some lane is shown.
        const gfx::float8 shown =
            gfx::and8(insideArea8(c.area, u, v),
                      fromRight ? gfx::lessEqual8(gfx::splat8(c.area[2] - c.progress * width), u)
                                : gfx::lessEqual8(u, gfx::splat8(c.area[0] + c.progress * width)));
        if (!gfx::any8(shown))
            return gfx::zero8();
        return gfx::select8(shown, gfx::sample8(a, u, v), gfx::zero8());
    }
#endif
    gfx::Sampler a;
    ClipProperties1 c;
    bool fromRight = false;
    float width = 0.f;
};

// The layer moved by the transform's point, turned by its angle (degrees) about the area's
// centre and scaled by its scale.
struct LayerTransformProgram
{
    static constexpr const char *kGuid = "{944897F5-8A47-4D91-B14D-544AEA47E9BA}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit LayerTransformProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        // Horizontal offsets are multiplied by this txsize[0] / txsize[1] ratio before the
        // rotation and divided by it after, so the turn is done in a unit shared by both axes.
        aspect = c.txsize[0] / c.txsize[1];
        mx = (c.area[0] + c.area[2]) * 0.5f;
        my = (c.area[1] + c.area[3]) * 0.5f;
        ox = c.transform[0];
        oy = c.transform[1];
        // Each output pixel is mapped back to where it came from, so the scale is inverted here:
        // scale 2 gives k = 0.5, and the layer appears twice as large.
        k = 1.0f / c.transform[2];
        const float theta = c.transform[3] * 3.14159265f / 180.0f;
        cs = std::cos(theta);
        sn = std::sin(theta);
        csAspect = cs * aspect;
        snAspect = -sn * aspect;
    }
    float4 operator()(float u, float v) const
    {
        // With angle 0 and scale 1, x = aspect·dx and y = dy, so the lookup reduces to (u − ox, v
        // − oy) and the layer appears moved by (ox, oy).
        const float dx = u - ox - mx, dy = v - oy - my;
        const float x = csAspect * dx + sn * dy;
        const float y = snAspect * dx + cs * dy;
        return a.sample(mx + k * x / aspect, my + k * y);
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 dx = u - ox - mx, dy = v - oy - my;
        const gfx::float8 x = csAspect * dx + sn * dy;
        const gfx::float8 y = snAspect * dx + cs * dy;
        // The same (k·x)/aspect order as operator(), so both paths round alike.
        return gfx::sample8(a, mx + k * x / aspect, my + k * y);
    }
#endif
    gfx::Sampler a;
    float aspect = 1.f, mx = 0.5f, my = 0.5f, ox = 0.f, oy = 0.f, k = 1.f, cs = 1.f, sn = 0.f;
    float csAspect = 1.f, snAspect = 0.f; // the products the rotation starts with
};

// The render pass's colour adjustment inside the area; color_settings holds (contrast,
// brightness, hue, saturation).
struct AreaColorAdjustProgram
{
    static constexpr const char *kGuid = "{9DA3660A-C2EE-4A52-837E-265F1CFD3264}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    // hue is built from c.color_settings[2], so c must stay declared before hue. Members are
    // initialised in declaration order, and swapping those fields would read c before it is set.
    explicit AreaColorAdjustProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<ClipProperties1>()), hue(c.color_settings[2])
    {}
    float4 operator()(float u, float v) const { return shade(a.sample(u, v), u, v); }
    float4 shade(float4 x, float u, float v) const
    {
        if (!insideArea(c.area, u, v))
            return x;
        // With contrast 0, brightness 0, hue 0 and saturation 1, the colour comes back unchanged
        // up to rounding, and saturation 0 gives the weighted-luminance grey. Alpha passes
        // through, and colour is not divided by it.
        return colorAdjust(x, hue, c.color_settings[0], c.color_settings[1], c.color_settings[3]);
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::color8 x = gfx::sample8(a, u, v);
        const gfx::float8 inside = insideArea8(c.area, u, v);
        if (!gfx::any8(inside))
            return x;
        return gfx::select8(inside, colorAdjust8(x), x);
    }
    // colorAdjust on each lane, operation for operation.
    GFX_LANES gfx::color8 colorAdjust8(gfx::color8 p) const
    {
        // contrast + 1 is formed once and is the same float the scalar colorAdjust forms per
        // channel, so the two paths match.
        const float contrast = c.color_settings[0] + 1.0f;
        const float brightness = c.color_settings[1];
        const float saturation = c.color_settings[3];
        gfx::color8 q{hue.a * p.x + hue.b * p.y + hue.c * p.z,
                      hue.c * p.x + hue.a * p.y + hue.b * p.z,
                      hue.b * p.x + hue.c * p.y + hue.a * p.z, p.w};
        q.x = (q.x - 0.5f) * contrast + brightness + 0.5f;
        q.y = (q.y - 0.5f) * contrast + brightness + 0.5f;
        q.z = (q.z - 0.5f) * contrast + brightness + 0.5f;
        const gfx::float8 l = 0.2125f * q.x + 0.7154f * q.y + 0.0721f * q.z;
        return {l + saturation * (q.x - l), l + saturation * (q.y - l), l + saturation * (q.z - l),
                p.w};
    }
#endif
    gfx::Sampler a;
    ClipProperties1 c;
    HueRotation hue;
};

// B masked by A's alpha and tinted by ucolor.
struct MaskTintProgram
{
    static constexpr const char *kGuid = "{C34D9C5A-61CC-423C-9BFD-2E33D915F554}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit MaskTintProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), c(in.block<ClipProperties1>())
    {}
    float4 operator()(float u, float v) const
    {
        // For example, B = (0.2, 0.2, 0.2, 1) under A alpha 0.5 gives m = (0.1, 0.1, 0.1, 0.5),
        // and ucolor (0.4, 0, 0) then yields (0.3, 0.1, 0.1, 0.5). The tint is weighted by m's
        // alpha, so it vanishes where the mask is clear.
        const float4 m = b.sample(u, v) * a.sample(u, v).w;
        return {m.x + c.ucolor[0] * m.w, m.y + c.ucolor[1] * m.w, m.z + c.ucolor[2] * m.w, m.w};
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        gfx::color8 ca, cb;
        // Both samplers are fetched for the eight pixels in one call.
        gfx::sample8(a, b, u, v, &ca, &cb);
        const gfx::color8 m = cb * ca.w;
        return {m.x + c.ucolor[0] * m.w, m.y + c.ucolor[1] * m.w, m.z + c.ucolor[2] * m.w, m.w};
    }
#endif
    gfx::Sampler a, b;
    ClipProperties1 c;
};

// A displaced by the green channel of B.
struct DisplacementProgram
{
    static constexpr const char *kGuid = "{BD419152-F8FE-403F-8F33-4567B73A4084}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    // B is read 0.2·progress further along both axes, so the displacement pattern slides
    // diagonally as progress runs. At progress 1, B is read at (u + 0.2, v + 0.2).
    explicit DisplacementProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), shift(0.2f * in.block<ClipProperties1>().progress)
    {}
    float4 operator()(float u, float v) const
    {
        const float g = b.sample(u + shift, v + shift).y;
        // A green of 1 nudges A by 0.002 on both axes, and a green of 0 leaves it in place.
        return a.sample(u + 0.002f * g, v + 0.002f * g);
    }
    gfx::Sampler a, b;
    float shift = 0.f;
};

// An 8 x 8 grid of cards turning from B (progress 0) to A (progress 0.9 and later).
struct CardsProgram
{
    static constexpr const char *kGuid = "{95EDE888-DF1D-4B5C-994A-57DD2D0090FC}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit CardsProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), p(in.block<ClipProperties1>().progress)
    {}
    float4 operator()(float u, float v) const
    {
        // c and r are the card's column and row, so rnd(c, r) is one value per card, and the cards
        // start turning at different progress.
        const float c = std::floor(8.0f * u), r = std::floor(8.0f * v);
        // For a card with rnd 0.5, t = 1.25·(0.9 − p)/0.6 stays 1 up to p ≈ 0.42 and reaches 0 at
        // p = 0.9. At p = 0 every card has t = 1, because the ratio is at least 1.125/1.1.
        const float t = gfx::saturate(1.25f * (0.9f - p) / (1.1f - rnd(c, r)));
        const float s = t * t * (3.0f - 2.0f * t);
        // w is 0.5 when s is 0 or 1 and 0 at s = 0.5. cardPoint also gets the column centre cx and
        // the pixel's offset within its card, 8u − c − 0.5, from −0.5 to 0.5.
        const float w = std::fabs(s - 0.5f);
        const float cx = c / 8.0f + 1.0f / 16.0f;
        float x = 0.f;
        // Where cardPoint answers false, the pixel shows A at its own place. Otherwise it reads at
        // the x written back, from A while s ≤ 0.5 and from B above that.
        if (!cardPoint(u, 8.0f * u - c - 0.5f, cx, w, &x))
            return a.sample(u, v);
        return s <= 0.5f ? a.sample(x, v) : b.sample(x, v);
    }
    gfx::Sampler a, b;
    float p = 0.f;
};

// Four glowing points added to the picture.
struct GlowPointsProgram
{
    static constexpr const char *kGuid = "{A6B49375-1A28-4906-8A30-910E6FB84F75}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit GlowPointsProgram(const gfx::ProgramInputs &in)
        : a(in.t0), p(in.block<ClipProperties1>().progress)
    {
        // k sets each glow's falloff through 1/(1 + k·r), and it grows with progress, the first
        // point's twice as fast. At progress 0, a pixel 0.1 from a point has a denominator of 11.
        k[0] = 100.0f + 200.0f * p;
        k[1] = k[2] = k[3] = 100.0f + 100.0f * p;
    }
    float4 operator()(float u, float v) const
    {
        static constexpr float kPoints[4][2] = {
            {0.3f, 0.48f}, {0.4f, 0.5f}, {0.5f, 0.48f}, {0.6f, 0.48f}};
        float g = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float dx = u - kPoints[i][0], dy = v - kPoints[i][1];
            const float r = std::sqrt(dx * dx + dy * dy);
            // The numerator rises with progress and carries a small angular ripple. Right on a
            // point, r = 0 and the term is 1 + p + 0.1·sin(2.2).
            g += (1.0f + p + 0.1f * r + 0.1f * std::sin(22.0f * (std::atan(dx) + 0.1f))) /
                 (1.0f + k[i] * r);
        }
        const float4 x = a.sample(u, v);
        // Red, green and blue gain the glow with weights 1.4, 1.0 and 0.1. Nothing clamps the sum,
        // and alpha is unchanged.
        return {x.x + 1.4f * g, x.y + 1.0f * g, x.z + 0.1f * g, x.w};
    }
    gfx::Sampler a;
    float p = 0.f;
    float k[4] = {};
};

// The blend modes shared by the blender (a colour or a gradient) and the textured blend (B).
namespace blend {

// Per-channel formulas by mode: 1 is |a − c|, 2 is a + c − 2ac written about 0.5, 3 is the
// product, 4 is a colour burn floored at 0, 5 and 6 are the smaller and the larger value, 9 is a
// screen, 11 is a + c − 1 without a floor, 12 is a + c capped at 1, and 13 splits on a. Any other
// number answers 0.
inline float modeChannel(unsigned mode, float a, float c)
{
    switch (mode) {
    case 1:
        return std::fabs(a - c);
    case 2:
        return 0.5f - 2.0f * (a - 0.5f) * (c - 0.5f);
    case 3:
        return a * c;
    case 4:
        // With c = 0, an a below 1 makes the quotient −inf and a = 1 makes it NaN; hmax turns both
        // into 0.
        return hmax(1.0f - (1.0f - a) / c, 0.0f);
    case 5:
        return hmin(a, c);
    case 6:
        return hmax(a, c);
    case 9:
        return 1.0f - (1.0f - a) * (1.0f - c);
    case 11:
        return a + c - 1.0f;
    case 12:
        return hmin(a + c, 1.0f);
    case 13:
        return a < 0.5f ? 2.0f * a * c : 1.0f - 2.0f * (1.0f - a) * (1.0f - c);
    default:
        return 0.0f;
    }
}

// Hue and saturation of c with the lightness of a.
inline float4 colorMode(float4 a, float4 c)
{
    const float mn = hmin(c.x, hmin(c.y, c.z));
    const float mx = hmax(c.x, hmax(c.y, c.z));
    const float d = mx - mn;
    float s = 0.0f, h = 0.0f;
    if (d > 1.0f / 256.0f) {
        s = mx + mn < 1.0f ? d / (mx + mn) : d / (2.0f - mx - mn);
        // h comes out negative when red leads and blue exceeds green, which is harmless because
        // each use of it goes through frac.
        if (mx == c.x)
            h = (c.y - c.z) / d;
        else if (mx == c.y)
            h = (c.z - c.x) / d + 2.0f;
        else
            h = (c.x - c.y) / d + 4.0f;
        h = h / 6.0f;
    }
    const float l = (hmax(a.x, hmax(a.y, a.z)) + hmin(a.x, hmin(a.y, a.z))) / 2.0f;
    // Grey answers, including every c whose channels span at most 1/256, put the lightness of a on
    // all three channels. Both returns set alpha to 1.
    if (s < 1.0f / 256.0f)
        return {l, l, l, 1.0f};
    // For example, c = (1, 0, 0) gives s = 1 and h = 0. With a mid-grey a, l = 0.5, q = 1 and p =
    // 0, and the lookups at 1/3, 0 and 2/3 answer 1, 0, 0.
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    const auto hue = [p, q](float t) {
        if (t < 1.0f / 6.0f)
            return p + 6.0f * (q - p) * t;
        if (t < 1.0f / 2.0f)
            return q;
        if (t < 2.0f / 3.0f)
            return p + 6.0f * (q - p) * (2.0f / 3.0f - t);
        return p;
    };
    return {hue(gfx::frac(h + 1.0f / 3.0f)), hue(gfx::frac(h)), hue(gfx::frac(h - 1.0f / 3.0f)),
            1.0f};
}

// X of the table, before the opacity.
inline float4 blended(unsigned mode, float4 a, float4 c, float opacity)
{
    // Modes 7, 8 and 10 work on whole colours; every other mode goes channel by channel and sets
    // alpha to 1.
    switch (mode) {
    case 7:
        return colorMode(a, c);
    case 8: {
        // Alphas are divided out, floored at 1/256, A's colour is mixed towards C's by C's alpha,
        // and the result is premultiplied by the larger alpha. For example, a red 0.25 at alpha
        // 0.5 under c red 1 at alpha 1 gives m = 1 and red 1·(0.5 + 1·(1 − 0.5)) = 1.
        const float ia = hmax(a.w, 1.0f / 256.0f), ic = hmax(c.w, 1.0f / 256.0f);
        const float m = hmax(a.w, c.w);
        return {m * (a.x / ia + c.w * (c.x / ic - a.x / ia)),
                m * (a.y / ia + c.w * (c.y / ic - a.y / ia)),
                m * (a.z / ia + c.w * (c.z / ic - a.z / ia)), m};
    }
    case 10: {
        // C's alpha is already in this mix, which is why apply weights mode 10 by progress alone.
        const float k = c.w * opacity;
        return {a.x * (1.0f - k) + c.x * k, a.y * (1.0f - k) + c.y * k, a.z * (1.0f - k) + c.z * k,
                1.0f};
    }
    default:
        return {modeChannel(mode, a.x, c.x), modeChannel(mode, a.y, c.y),
                modeChannel(mode, a.z, c.z), 1.0f};
    }
}

// Steps 3 to 5 of the blend: mode 0 leaves A; opacity o = dummy2 / 255 (1 when 0).
inline float4 apply(unsigned mode, unsigned dummy2, float progress, float4 a, float4 c)
{
    if (mode == 0u)
        return a;
    // dummy2 = 128 gives o ≈ 0.502.
    const float o = dummy2 == 0u ? 1.0f : float(dummy2) / 255.0f;
    float4 x = blended(mode, a, c, o);
    // Below full opacity the blended colour is pulled back towards A, while alpha keeps the
    // blended value.
    if (o < 1.0f) {
        x.x = a.x * (1.0f - o) + x.x * o;
        x.y = a.y * (1.0f - o) + x.y * o;
        x.z = a.z * (1.0f - o) + x.z * o;
    }
    // For example, mode 3 with o = 1 and progress 0.5, a red 0.8 at alpha 1 and c red 0.5 at alpha
    // 1, gives x = 0.4 and the result 0.8 + (0.4 − 0.8)·0.5 = 0.6.
    const float k = mode == 10u ? progress : progress * c.w;
    return a + (x - a) * k;
}

#if defined(GFX_HAS_LANES)
// The modes apply8 answers in lanes; the others run apply on each lane.
inline bool hasLanes(unsigned mode)
{
    return mode == 2u || mode == 3u || mode == 8u || mode == 9u || mode == 10u || mode == 11u;
}

GFX_LANES gfx::float8 modeChannel8(unsigned mode, gfx::float8 a, gfx::float8 c)
{
    switch (mode) {
    case 2:
        return 0.5f - 2.0f * (a - 0.5f) * (c - 0.5f);
    case 3:
        return a * c;
    case 9:
        return 1.0f - (1.0f - a) * (1.0f - c);
    // Callers pass only hasLanes modes, and apply8 handles 8 and 10 before calling, so this
    // default is met only by 11.
    default: // 11
        return a + c - 1.0f;
    }
}

// apply on each lane, operation for operation, for a mode of hasLanes (never 0).
GFX_LANES gfx::color8 apply8(unsigned mode, unsigned dummy2, float progress, gfx::color8 a,
                             gfx::color8 c)
{
    const float o = dummy2 == 0u ? 1.0f : float(dummy2) / 255.0f;
    gfx::color8 x;
    if (mode == 10u) {
        const gfx::float8 k = c.w * o;
        const gfx::float8 ik = 1.0f - k;
        x = {a.x * ik + c.x * k, a.y * ik + c.y * k, a.z * ik + c.z * k, gfx::splat8(1.0f)};
    } else if (mode == 8u) {
        // The operands are samples, never NaN: max is fmax here.
        const gfx::float8 ia{_mm256_max_ps(a.w.v, _mm256_set1_ps(1.0f / 256.0f))};
        const gfx::float8 ic{_mm256_max_ps(c.w.v, _mm256_set1_ps(1.0f / 256.0f))};
        const gfx::float8 m{_mm256_max_ps(a.w.v, c.w.v)};
        x = {m * (a.x / ia + c.w * (c.x / ic - a.x / ia)),
             m * (a.y / ia + c.w * (c.y / ic - a.y / ia)),
             m * (a.z / ia + c.w * (c.z / ic - a.z / ia)), m};
    } else {
        x = {modeChannel8(mode, a.x, c.x), modeChannel8(mode, a.y, c.y),
             modeChannel8(mode, a.z, c.z), gfx::splat8(1.0f)};
    }
    if (o < 1.0f) {
        x.x = a.x * (1.0f - o) + x.x * o;
        x.y = a.y * (1.0f - o) + x.y * o;
        x.z = a.z * (1.0f - o) + x.z * o;
    }
    // Matches apply's last step: progress alone for mode 10, and progress times C's alpha per lane
    // otherwise.
    const gfx::float8 k = mode == 10u ? gfx::splat8(progress) : progress * c.w;
    return a + (x - a) * k;
}
#endif

} // namespace blend

struct BlenderProgram
{
    static constexpr const char *kGuid = "{12945A11-8730-425A-BFE1-79ACA40E4432}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit BlenderProgram(const gfx::ProgramInputs &in) : a(in.t0), c(in.block<ClipProperties1>())
    {
        // dummy1 = 1 selects the ramp from ucolor to ucolor2, and any other value blends with flat
        // ucolor. gradient_param holds the angle in degrees, then the from and to positions of the
        // ramp.
        gradient = c.dummy1 == 1u;
        const float theta = c.gradient_param[0] * 3.14159265f / 180.0f;
        sn = std::sin(theta);
        cs = std::cos(theta);
        cx = (c.area[0] + c.area[2]) * 0.5f;
        cy = (c.area[1] + c.area[3]) * 0.5f;
    }
    float4 colorAt(float u, float v) const
    {
        if (!gradient)
            return colorOf(c.ucolor);
        // At angle 0, t = 1 − v, so t is 1 at v = 0 and 0 at v = 1, and other angles turn that
        // axis about the area centre. With from 0.2, to 0.8 and v = 0.5, f = 0.5, which gives the
        // midpoint colour.
        const float t = 1.0f - cy + sn * (u - cx) - cs * (v - cy);
        const float from = c.gradient_param[1], to = c.gradient_param[2];
        // The t ≤ from test comes first, so when from ≥ to the colour steps straight from ucolor
        // to ucolor2 and the division is never reached.
        const float f = t <= from ? 0.0f : (t >= to ? 1.0f : (t - from) / (to - from));
        return colorOf(c.ucolor) + (colorOf(c.ucolor2) - colorOf(c.ucolor)) * f;
    }
    float4 operator()(float u, float v) const { return shade(a.sample(u, v), u, v); }
    float4 shade(float4 x, float u, float v) const
    {
        if (!insideArea(c.area, u, v) || c.blendmode == 0u)
            return x;
        return blend::apply(c.blendmode, c.dummy2, c.progress, x, colorAt(u, v));
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        // Modes without a lane form run shade() pixel by pixel, which also covers mode 0 and the
        // area test.
        if (!blend::hasLanes(c.blendmode))
            return shadeEachLane(*this, a, u, v);
        const gfx::color8 x = gfx::sample8(a, u, v);
        const gfx::float8 inside = insideArea8(c.area, u, v);
        if (!gfx::any8(inside))
            return x;
        return gfx::select8(
            inside, blend::apply8(c.blendmode, c.dummy2, c.progress, x, colorAt8(u, v)), x);
    }
    // colorAt on each lane.
    GFX_LANES gfx::color8 colorAt8(gfx::float8 u, gfx::float8 v) const
    {
        if (!gradient)
            return gfx::splat8(colorOf(c.ucolor));
        const gfx::float8 t = (1.0f - cy) + sn * (u - cx) - cs * (v - cy);
        const float from = c.gradient_param[1], to = c.gradient_param[2];
        // The outer select tests t ≤ from first, as the scalar chain does, so the two agree even
        // when from ≥ to.
        const gfx::float8 f = gfx::select8(
            gfx::lessEqual8(t, gfx::splat8(from)), gfx::splat8(0.0f),
            gfx::select8(gfx::lessEqual8(gfx::splat8(to), t), gfx::splat8(1.0f),
                         (t - from) / (to - from)));
        const float4 c1 = colorOf(c.ucolor), d = colorOf(c.ucolor2) - c1;
        return {c1.x + d.x * f, c1.y + d.y * f, c1.z + d.z * f, c1.w + d.w * f};
    }
#endif
    gfx::Sampler a;
    ClipProperties1 c;
    bool gradient = false;
    float sn = 0.f, cs = 1.f, cx = 0.5f, cy = 0.5f;
};

struct TexturedBlendProgram
{
    static constexpr const char *kGuid = "{9C8590AD-7857-43E1-9F49-9E8A961D2E1E}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit TexturedBlendProgram(const gfx::ProgramInputs &in)
        : a(in.t0), b(in.t1), c(in.block<ClipProperties1>())
    {}
    float4 operator()(float u, float v) const
    {
        const float4 x = a.sample(u, v);
        if (!insideArea(c.area, u, v) || c.blendmode == 0u)
            return x;
        return shade(x, b.sample(u, v));
    }
    float4 shade(float4 x, float4 col) const
    {
        // Without this test, only mode 10 would change a pixel under fully clear B, since its
        // final weight is progress alone; every other mode is weighted by C's alpha of 0.
        if (col.x == 0.0f && col.y == 0.0f && col.z == 0.0f && col.w == 0.0f)
            return x;
        return blend::apply(c.blendmode, c.dummy2, c.progress, x, col);
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 inside = insideArea8(c.area, u, v);
        // With mode 0, or with no lane inside the area, B is never fetched.
        if (c.blendmode == 0u || !gfx::any8(inside))
            return gfx::sample8(a, u, v);
        gfx::color8 x, col;
        gfx::sample8(a, b, u, v, &x, &col);
        if (blend::hasLanes(c.blendmode)) {
            const __m256 zero = _mm256_setzero_ps();
            // This marks lanes whose B sample is exactly zero in all four channels, and the
            // ordered compare never counts NaN as zero, as in shade(). Those lanes and the outside
            // lanes keep A.
            const __m256 clear = _mm256_and_ps(
                _mm256_and_ps(_mm256_cmp_ps(col.x.v, zero, _CMP_EQ_OQ),
                              _mm256_cmp_ps(col.y.v, zero, _CMP_EQ_OQ)),
                _mm256_and_ps(_mm256_cmp_ps(col.z.v, zero, _CMP_EQ_OQ),
                              _mm256_cmp_ps(col.w.v, zero, _CMP_EQ_OQ)));
            const gfx::float8 blended{_mm256_andnot_ps(clear, inside.v)};
            if (!gfx::any8(blended))
                return x;
            return gfx::select8(blended,
                                blend::apply8(c.blendmode, c.dummy2, c.progress, x, col), x);
        }
        // For modes without lanes, movemask packs lane i's inside flag into bit i, and only those
        // lanes run shade(); the other lanes keep A's sample.
        const int mask = _mm256_movemask_ps(inside.v);
        alignas(32) float xs[4][8], cs[4][8];
        const gfx::float8 *xv[4] = {&x.x, &x.y, &x.z, &x.w};
        const gfx::float8 *cv[4] = {&col.x, &col.y, &col.z, &col.w};
        for (int i = 0; i < 4; ++i) {
            _mm256_store_ps(xs[i], xv[i]->v);
            _mm256_store_ps(cs[i], cv[i]->v);
        }
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1 << i)))
                continue;
            const float4 r = shade(float4{xs[0][i], xs[1][i], xs[2][i], xs[3][i]},
                                   float4{cs[0][i], cs[1][i], cs[2][i], cs[3][i]});
            xs[0][i] = r.x;
            xs[1][i] = r.y;
            xs[2][i] = r.z;
            xs[3][i] = r.w;
        }
        return {{_mm256_load_ps(xs[0])},
                {_mm256_load_ps(xs[1])},
                {_mm256_load_ps(xs[2])},
                {_mm256_load_ps(xs[3])}};
    }
#endif
    gfx::Sampler a, b;
    ClipProperties1 c;
};

} // namespace dxprograms
