/*
 * Single-input picture effects, each a functor: the constructor takes texture t0 as a sampler and,
 * for most effects, a constant block, and precomputes the values that are fixed for the frame.
 * operator()(u, v) returns the colour at a texture coordinate. Static constants give each program
 * its GUID, input count, sampler slot and constant-block size. Some programs add an eight-lane
 * path under GFX_HAS_LANES that follows operator(). Lens is the radial warp used by
 * FishEyeProgram, and the time-driven effects read their clock from dummy3 in milliseconds.
 */
#pragma once

#include "core/dxcore/programs/programmath.h"
#include "platform/gfx/program.h"
#include "platform/gfx/sampler.h"

#include <cmath>

// One-input picture effects of the media library, each under the GUID its definitions name.
namespace dxprograms {

struct SepiaProgram
{
    static constexpr const char *kGuid = "{3BBF7A8E-A555-4BC9-9F92-AF9736C83F31}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;

    explicit SepiaProgram(const gfx::ProgramInputs &in) : a(in.t0) {}
    float4 operator()(float u, float v) const
    {
        const float4 c = a.sample(u, v);
        // Each output channel is a weighted sum of all three input channels, and alpha is kept.
        return {c.x * 0.393f + c.y * 0.769f + c.z * 0.189f,
                c.x * 0.349f + c.y * 0.686f + c.z * 0.168f,
                c.x * 0.272f + c.y * 0.534f + c.z * 0.131f, c.w};
    }
    gfx::Sampler a;
};

struct BlackWhiteProgram
{
    static constexpr const char *kGuid = "{3BBF7A8E-A555-4BC9-9F92-AF9736C83F32}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;

    explicit BlackWhiteProgram(const gfx::ProgramInputs &in) : a(in.t0) {}
    float4 operator()(float u, float v) const
    {
        const float4 c = a.sample(u, v);
        // The grey is a plain average of the channels, not luma.
        const float g = (c.x + c.y + c.z) * 0.333333f;
        return {g, g, g, c.w};
    }
    gfx::Sampler a;
};

// 100 x 100 blocks.
struct PixelateEffectProgram
{
    static constexpr const char *kGuid = "{A086471C-5A5C-4919-8321-D3E7EA22C67F}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;

    explicit PixelateEffectProgram(const gfx::ProgramInputs &in) : a(in.t0) {}
    float4 operator()(float u, float v) const
    {
        // floor(u * 100) * 0.01 snaps to the block's left edge and + 0.005 moves to its centre;
        // e.g. u = 0.237 samples 0.235.
        return a.sample(std::floor(u * 100.0f) * 0.01f + 0.005f,
                        std::floor(v * 100.0f) * 0.01f + 0.005f);
    }
    gfx::Sampler a;
};

// Keeps the pixels whose hue lies near ucolor.r * 360 degrees (tolerance ucolor.g * 60), greys
// the rest.
struct ColorIsolationProgram
{
    static constexpr const char *kGuid = "{0E15E883-1D69-4DF2-B7FB-AF0956F26B4F}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit ColorIsolationProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<ClipProperties1>())
    {
        // ucolor[0] in 0..1 becomes a hue angle in degrees, and ucolor[1] becomes a tolerance of
        // up to 60 degrees.
        h0 = c.ucolor[0] * 360.0f;
        tol = c.ucolor[1] * 60.0f;
    }
    static float hueOf(float4 p)
    {
        // The max and min channels give the hue, and grey (d = 0) returns 0.
        const float mx = hmax(p.x, hmax(p.y, p.z));
        const float mn = hmin(p.x, hmin(p.y, p.z));
        const float d = mx - mn;
        if (d == 0.0f)
            return 0.0f;
        // This branch needs mx != p.y, so a red and green tie takes the green formula. Red-max
        // hues fall between -60 and 60.
        if (mx == p.x && mx != p.y)
            return 60.0f * (p.y - p.z) / d;
        if (mx == p.y)
            return 60.0f * (2.0f + (p.z - p.x) / d);
        return 60.0f * (4.0f + (p.x - p.y) / d);
    }
    float4 operator()(float u, float v) const
    {
        const float4 p = a.sample(u, v);
        const float h = hueOf(p);
        // h2 is h moved one turn toward h0, so hues across the 0/360 seam still match; e.g. h0 =
        // 350 and h = 5 give h2 = 365, 15 degrees away.
        const float h2 = h0 < h ? h - 360.0f : h + 360.0f;
        if (std::fabs(h - h0) < tol || std::fabs(h2 - h0) < tol)
            return p;
        // Pixels outside the tolerance become grey at their luma and keep their alpha.
        const float l = luma(p);
        return {l, l, l, p.w};
    }
    gfx::Sampler a;
    ClipProperties1 c;
    float h0 = 0.f, tol = 0.f;
};

struct HueShiftProgram
{
    static constexpr const char *kGuid = "{55A78796-DF4E-451D-9C3A-C496F5C70C86}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit HueShiftProgram(const gfx::ProgramInputs &in)
        : a(in.t0), hue(float(in.block<ClipProperties1>().dummy1))
    {}
    // The HueRotation is built once from dummy1 and applied to each sample.
    float4 operator()(float u, float v) const { return hue.apply(a.sample(u, v)); }
    gfx::Sampler a;
    HueRotation hue;
};

// The lens warp shared by Fish-Eye, Anti Fish-Eye and Elastic Zoom: z > 0 pinches, z < 0
// bulges. The centre itself (r = 0) stays where it is, the limit of both formulas.
struct Lens
{
    // k is z * 1.41421356, so the thresholds below compare |k| with 0.0001; smaller values leave
    // kind 0, the identity.
    explicit Lens(float z) : k(z * 1.41421356f)
    {
        // The pinch divides by tan(big * k) so that radius big, 0.707107, maps to itself. The
        // bulge uses atan and keeps radius 0.5.
        if (z > 0.0000707107f) {
            kind = 1;
            big = 0.707107f;
            denominator = std::tan(big * k);
        } else if (z < -0.0000707107f) {
            kind = -1;
            big = 0.5f;
            denominator = std::atan(-10.0f * k * big);
        }
    }
    float2 point(float u, float v) const
    {
        if (kind == 0)
            return {u, v};
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r == 0.0f)
            return {u, v};
        const float nx = dx / r, ny = dy / r;
        // The sample stays on the same ray from the centre at the remapped radius f.
        const float f = kind > 0 ? big * std::tan(r * k) / denominator
                                 : big * std::atan(-10.0f * k * r) / denominator;
        return {0.5f + nx * f, 0.5f + ny * f};
    }
    float k = 0.f, big = 0.f, denominator = 1.f;
    int kind = 0;
};

// The fish-eye reads one float, the legacy parameter `amount`.
struct FishEyeProgram
{
    static constexpr const char *kGuid = "{56F05416-4EA9-41F0-B40C-A57D12CCF2E7}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 16;

    explicit FishEyeProgram(const gfx::ProgramInputs &in)
        : a(in.t0), lens(in.block<FishEyeParams>().amount)
    {}
    float4 operator()(float u, float v) const
    {
        const float2 p = lens.point(u, v);
        return a.sample(p.x, p.y);
    }
    gfx::Sampler a;
    Lens lens;
};

struct ColorEffectProgram
{
    static constexpr const char *kGuid = "{592EFF77-C7EE-42E4-89BA-4F77789A367F}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit ColorEffectProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<ClipProperties1>())
    {
        // dummy1 scaled by the colour's alpha over 255 gives the tint strength; e.g. dummy1 = 128
        // with alpha 1 gives about 0.5.
        f = float(c.dummy1) * c.ucolor[3] / 255.0f;
    }
    float4 operator()(float u, float v) const
    {
        const float4 p = a.sample(u, v);
        // Outside the area the pixel is unchanged.
        if (!insideArea(c.area, u, v))
            return p;
        const float4 m = p * (1.0f - f) + colorOf(c.ucolor) * f;
        // progress fades from the original (0) to the tinted colour (1).
        return p + (m - p) * c.progress;
    }
    gfx::Sampler a;
    ClipProperties1 c;
    float f = 0.f;
};

struct TelescopicBlurProgram
{
    static constexpr const char *kGuid = "{5A0B2E25-2546-463F-9623-187B486106EB}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;

    explicit TelescopicBlurProgram(const gfx::ProgramInputs &in) : a(in.t0) {}
    float4 operator()(float u, float v) const
    {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r2 = dx * dx + dy * dy;
        // s grows with the fourth power of the distance from the centre, so the centre stays
        // sharp. E.g. r² = 0.25 gives s = 0.156, and the samples pull inward to k = 1 - 16s/30.
        const float s = 2.5f * (r2 * r2);
        float4 sum;
        for (int i = 0; i <= 16; ++i) {
            const float k = 1.0f - s * float(i) / 30.0f;
            sum = sum + a.sample(0.5f + dx * k, 0.5f + dy * k);
        }
        // Samples i = 0..16 give seventeen, equally weighted.
        return sum / 17.0f;
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 dx = u - 0.5f, dy = v - 0.5f;
        const gfx::float8 r2 = dx * dx + dy * dy;
        const gfx::float8 s = 2.5f * (r2 * r2);
        gfx::color8 sum = gfx::zero8();
        for (int i = 0; i <= 16; ++i) {
            const gfx::float8 k = 1.0f - s * float(i) / 30.0f;
            sum = sum + gfx::sample8(a, 0.5f + dx * k, 0.5f + dy * k);
        }
        return sum / 17.0f;
    }
#endif
    gfx::Sampler a;
};

// The picture repeated in dummy2 columns and dummy1 rows.
struct SplitScreenProgram
{
    static constexpr const char *kGuid = "{B33748E0-A7C9-43F9-8DDA-B0D039B026F2}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit SplitScreenProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        // Counts of 0 and 1 both give a single copy.
        nx = float(c.dummy2 > 1u ? c.dummy2 : 1u);
        ny = float(c.dummy1 > 1u ? c.dummy1 : 1u);
    }
    float4 operator()(float u, float v) const
    {
        // frac wraps each scaled coordinate into its tile; e.g. nx = 3 and u = 0.4 read u = 0.2.
        return a.sample(gfx::frac(u * nx), gfx::frac(v * ny));
    }
    gfx::Sampler a;
    float nx = 1.f, ny = 1.f;
};

struct VintageProgram
{
    static constexpr const char *kGuid = "{24EF3966-29E5-4FEA-88EA-9B49DBB3C729}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit VintageProgram(const gfx::ProgramInputs &in)
        : a(in.t0), progress(in.block<ClipProperties1>().progress)
    {}
    float4 operator()(float u, float v) const
    {
        const float4 p = a.sample(u, v);
        // Each channel is rescaled about 0.5 by its own factor (blue flattened most) and recentred
        // on 0.61, and alpha is forced to 1.
        float4 o{(p.x - 0.5f) * 1.19f + 0.61f, (p.y - 0.5f) * 1.14333f + 0.61f,
                 (p.z - 0.5f) * 0.284667f + 0.61f, 1.0f};
        // v is not passed to rnd, so the brightened pixels form whole columns chosen by u and
        // progress.
        if (rnd(u + progress, 1.0f) > 0.99f) {
            o.x *= 1.5f;
            o.y *= 1.5f;
            o.z *= 1.5f;
        }
        return o;
    }
    gfx::Sampler a;
    float progress = 0.f;
};

// Four quarter-size copies, each posterised into three colours of its own.
struct PopArtProgram
{
    static constexpr const char *kGuid = "{078C815B-F5E3-4D57-8743-6DC5B0A61215}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;

    explicit PopArtProgram(const gfx::ProgramInputs &in) : a(in.t0) {}
    float4 operator()(float u, float v) const
    {
        static constexpr float kTable[4][3][3] = {
            {{0.549f, 0.698f, 0.114f}, {0.125f, 0.122f, 0.486f}, {1.0f, 0.98f, 0.0275f}},
            {{0.996f, 0.984f, 0.00784f}, {0.925f, 0.00392f, 0.482f}, {0.0118f, 0.475f, 0.918f}},
            {{0.49f, 0.733f, 0.957f}, {0.49f, 0.259f, 0.573f}, {0.933f, 0.525f, 0.0314f}},
            {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}};
        const bool right = u >= 0.5f;
        const bool bottom = v >= 0.5f;
        // q counts the right half as 1 and the bottom half as 2, choosing one row block of kTable.
        const int q = (right ? 1 : 0) + (bottom ? 2 : 0);
        // Doubling maps each quadrant back over the whole picture; e.g. u = 0.75 reads u = 0.5.
        const float su = right ? 2.0f * u - 1.0f : 2.0f * u;
        const float sv = bottom ? 2.0f * v - 1.0f : 2.0f * v;
        const float l = luma(a.sample(su, sv));
        // Luma splits into three levels at 0.3 and 0.6, and each level picks one of the quadrant's
        // three colours.
        const int level = l < 0.3f ? 0 : (l < 0.6f ? 1 : 2);
        const float *c = kTable[q][level];
        return {c[0], c[1], c[2], 1.0f};
    }
    gfx::Sampler a;
};

// A 9-tap blur inside the area along the builder's texel step.
struct BlurEdgeProgram
{
    static constexpr const char *kGuid = "{E4677BB5-3E0D-479D-B218-58FA172CEA71}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit BlurEdgeProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<ClipProperties1>())
    {
        // k is 2.5 * progress over the texture size on the axis in use: height when aux[1] > 0,
        // otherwise width. aux gives the direction, so progress 1 at width 1920 steps about 0.0013
        // per tap.
        const float k =
            c.aux[1] > 0.0f ? 2.5f * c.progress / c.txsize[1] : 2.5f * c.progress / c.txsize[0];
        sx = k * c.aux[0];
        sy = k * c.aux[1];
    }
    float4 operator()(float u, float v) const
    {
        if (!insideArea(c.area, u, v))
            return a.sample(u, v);
        float4 sum;
        for (int i = -4; i <= 4; ++i)
            sum = sum + a.sample(u + float(i) * sx, v + float(i) * sy) * kBlurWeights[i + 4];
        // Blurred pixels inside the area are made opaque.
        sum.w = 1.0f;
        return sum;
    }
#if defined(GFX_HAS_LANES)
    // A caption's background pass runs this over the whole frame: eight pixels at a time.
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 inside = insideArea8(c.area, u, v);
        const bool all = gfx::all8(inside);
        // As in the separable blur, each sample set is skipped when the mask makes it unused.
        const gfx::color8 plain = all ? gfx::zero8() : gfx::sample8(a, u, v);
        if (!gfx::any8(inside))
            return plain;
        gfx::color8 sum = gfx::zero8();
        for (int i = -4; i <= 4; ++i)
            sum = sum + gfx::sample8(a, u + float(i) * sx, v + float(i) * sy) * kBlurWeights[i + 4];
        sum.w = gfx::splat8(1.0f);
        return all ? sum : gfx::select8(inside, sum, plain);
    }
#endif
    gfx::Sampler a;
    ClipProperties1 c;
    float sx = 0.f, sy = 0.f;
};

// Kuwahara filter of radius 2 on a fixed 640 x 360 grid.
struct WaterColorProgram
{
    static constexpr const char *kGuid = "{63D9EF1B-871E-4AD5-9E03-0AF844DA1693}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;

    explicit WaterColorProgram(const gfx::ProgramInputs &in) : a(in.t0) {}
    float4 operator()(float u, float v) const
    {
        // The 5x5 neighbourhood is sampled once and shared by four overlapping 3x3 windows.
        float4 s[5][5]; // [j + 2][i + 2]
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
                s[j + 2][i + 2] = a.sample(u + float(i) / 640.0f, v + float(j) / 360.0f);
        // Window origins (i0, j0) in the order the filter tries them.
        static constexpr int kOrigin[4][2] = {{-2, -2}, {0, -2}, {-2, 0}, {0, 0}};
        // Each window is one corner of the grid, and all four contain the centre pixel.
        float best = 0.f;
        float4 bestMean;
        for (int w = 0; w < 4; ++w) {
            float4 m, sq;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const float4 p = s[kOrigin[w][1] + 2 + j][kOrigin[w][0] + 2 + i];
                    m = m + p;
                    sq = sq + p * p;
                }
            m = m / 9.0f;
            sq = sq / 9.0f;
            // sigma is the sum of the per-channel variances, E[p²] - E[p]².
            const float sigma = (sq.x - m.x * m.x) + (sq.y - m.y * m.y) + (sq.z - m.z * m.z);
            // The strict comparison keeps the earlier window on ties. The output is the mean of
            // the least varied window, with alpha 1.
            if (w == 0 || sigma < best) {
                best = sigma;
                bestMean = m;
            }
        }
        return {bestMean.x, bestMean.y, bestMean.z, 1.0f};
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        gfx::color8 s[5][5];
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
                s[j + 2][i + 2] = gfx::sample8(a, u + float(i) / 640.0f, v + float(j) / 360.0f);
        static constexpr int kOrigin[4][2] = {{-2, -2}, {0, -2}, {-2, 0}, {0, 0}};
        gfx::float8 best = gfx::splat8(0.0f);
        gfx::color8 bestMean = gfx::zero8();
        for (int w = 0; w < 4; ++w) {
            gfx::color8 m = gfx::zero8(), sq = gfx::zero8();
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const gfx::color8 p = s[kOrigin[w][1] + 2 + j][kOrigin[w][0] + 2 + i];
                    m = m + p;
                    sq = sq + p * p;
                }
            m = m / 9.0f;
            sq = sq / 9.0f;
            const gfx::float8 sigma = (sq.x - m.x * m.x) + (sq.y - m.y * m.y) + (sq.z - m.z * m.z);
            if (w == 0) {
                best = sigma;
                bestMean = m;
            } else {
                // Lanes switch window only on a strictly lower sigma, matching the scalar tie
                // rule.
                const gfx::float8 lower = gfx::less8(sigma, best);
                best = gfx::select8(lower, sigma, best);
                bestMean = gfx::select8(lower, m, bestMean);
            }
        }
        return {bestMean.x, bestMean.y, bestMean.z, gfx::splat8(1.0f)};
    }
#endif
    gfx::Sampler a;
};

// A border of `dummy1`/255 inside the area, shaded towards ucolor with the distance from the
// inner rectangle.
struct InnerShadowBoxProgram
{
    static constexpr const char *kGuid = "{8114C83F-DD81-47D6-B40A-2E6B41B10D20}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit InnerShadowBoxProgram(const gfx::ProgramInputs &in)
        : a(in.t0), c(in.block<ClipProperties1>())
    {
        // aspect is width over height, so scaling the vertical border by it gives both borders the
        // same thickness in pixels. w in u units is w * width pixels, and aspect * w in v units is
        // the same.
        const float aspect = c.txsize[0] / c.txsize[1];
        const float w = float(c.dummy1) / 255.0f;
        x1 = c.area[0] + w;
        x2 = c.area[2] - w;
        y1 = c.area[1] + aspect * w;
        y2 = c.area[3] - aspect * w;
    }
    static float dist(float u, float v, float x, float y)
    {
        const float dx = u - x, dy = v - y;
        return std::sqrt(dx * dx + dy * dy);
    }
    float distance(float u, float v) const
    {
        // These four tests split the area into nine regions: corners measure to the inner corner,
        // sides to the inner edge, and the inner rectangle gives 0.
        const bool left = u<x1, right = u> x2, top = v<y1, bottom = v> y2;
        if (left && top)
            return dist(u, v, x1, y1);
        if (right && top)
            return dist(u, v, x2, y1);
        if (left && bottom)
            return dist(u, v, x1, y2);
        if (right && bottom)
            return dist(u, v, x2, y2);
        if (top)
            return std::fabs(v - y1);
        if (left)
            return std::fabs(u - x1);
        if (bottom)
            return std::fabs(v - y2);
        if (right)
            return std::fabs(u - x2);
        return 0.0f;
    }
    float4 operator()(float u, float v) const { return shade(a.sample(u, v), u, v); }
    float4 shade(float4 p, float u, float v) const
    {
        if (!insideArea(c.area, u, v))
            return p;
        // The distance is capped at 1. A zero result and a NaN both fail e > 0 and return the
        // pixel unchanged.
        const float e = hmin(distance(u, v), 1.0f);
        if (!(e > 0.0f))
            return p;
        // The ease-out 1 - 2^(-10e) rises quickly; e = 0.1 gives 0.5, and e = 1 is set to exactly
        // 1.
        const float k = e == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * e);
        // The pixel moves toward ucolor by k scaled by progress.
        return p + (colorOf(c.ucolor) - p) * (k * c.progress);
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        // Lanes inside the inner rectangle, or outside the area, keep their colour: most of a
        // frame-wide box.
        using gfx::lessEqual8;
        using gfx::splat8;
        const gfx::float8 inner =
            gfx::and8(gfx::and8(lessEqual8(splat8(x1), u), lessEqual8(u, splat8(x2))),
                      gfx::and8(lessEqual8(splat8(y1), v), lessEqual8(v, splat8(y2))));
        // kept marks lanes that are inside the inner rectangle or outside the area.
        const gfx::float8 kept{_mm256_or_ps(inner.v, gfx::not8(insideArea8(c.area, u, v)).v)};
        if (gfx::all8(kept))
            return gfx::sample8(a, u, v);
        return shadeEachLane(*this, a, u, v);
    }
#endif
    gfx::Sampler a;
    ClipProperties1 c;
    float x1 = 0.f, x2 = 0.f, y1 = 0.f, y2 = 0.f;
};

// Slanted bands of a shifted, shrunk copy sweep over the picture with a 10 s triangle wave.
struct FashionProgram
{
    static constexpr const char *kGuid = "{5BB48D54-637A-4434-A78D-487520C2FC77}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit FashionProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        const float t = float(c.dummy3);
        // n counts 5000 ms halves and r is the fraction within the current one. x0 rises from 0 to
        // 1 on even halves and falls on odd ones; e.g. t = 7500 gives n = 1, r = 0.5, x0 = 0.5.
        const float n = std::floor(t / 5000.0f);
        const float r = (t - 5000.0f * n) / 5000.0f;
        x0 = std::fmod(n, 2.0f) == 0.0f ? r : 1.0f - r;
        // dummy2 == 1 takes the full shift and shrink. Otherwise both scale with progress, and
        // progress 0 gives o = 0, s = 1: no change.
        if (c.dummy2 == 1u) {
            o = 0.04f;
            s = 0.9f;
        } else {
            o = 0.04f * c.progress;
            s = 1.0f - 0.1f * c.progress;
        }
    }
    float4 operator()(float u, float v) const
    {
        const float4 p = a.sample(u, v);
        // Transparent pixels pass through with alpha 0.
        if (p.w == 0.0f)
            return {p.x, p.y, p.z, 0.0f};
        const float c = 0.176327f;
        // w is constant along slanted lines, so band tests on w draw slanted stripes.
        const float w = u + c * v;
        const float sv = (v - 0.5f) * s + 0.5f;
        // Two bands follow x0 and the middle one moves the opposite way. Inside a band the copy is
        // shifted by ±o and shrunk by s about the centre.
        if (x0 + c <= w && w <= x0 + 0.2f + c)
            return a.sample((u + o - 0.5f) * s + 0.5f, sv);
        if (0.9f - x0 + c <= w && w <= 1.0f - x0 + c)
            return a.sample((u - o - 0.5f) * s + 0.5f, sv);
        if (x0 + 0.3f + c <= w && w <= x0 + 0.55f + c)
            return a.sample((u + o - 0.5f) * s + 0.5f, sv);
        return p;
    }
    gfx::Sampler a;
    float x0 = 0.f, o = 0.f, s = 1.f;
};

// 2 s clean, 2 s glitched; the glitch alternates between a jittered colour split and a wobble.
struct VhsRandomProgram
{
    static constexpr const char *kGuid = "{B5A37B42-415B-459D-9BA0-A88C4E7FFF46}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    explicit VhsRandomProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        t = float(c.dummy3);
        height = c.txsize[1];
        const float n = std::floor(t / 4000.0f);
        // Each 4000 ms period starts with 2000 ms clean, and even flips the glitch style from one
        // period to the next.
        clean = t - 4000.0f * n < 2000.0f;
        even = std::fmod(n, 2.0f) == 0.0f;
        sinT = std::sin(0.001f * t);
        // These time-only sines are computed once per frame, and their absolute sum sets the
        // wobble frequency.
        const float sum = std::sin(0.001f * t) + std::sin(0.002f * t) + std::sin(0.0003f * t) +
                          std::sin(0.0014f * t) + std::cos(0.0007f * t) + std::cos(0.0013f * t);
        absSum = std::fabs(sum);
    }
    float4 operator()(float u, float v) const
    {
        if (clean)
            return a.sample(u, v);
        if (even) {
            // The picture scrolls vertically with time, and frac wraps it.
            const float y = gfx::frac(v + 0.0015f * t);
            const float j =
                0.015f * rnd(0.02f * t, 80.0f * y) * std::sin(0.001f * t * 80.0f * y / 35.0f) +
                0.02f * rnd(0.001f * t, 25.0f * y) * std::sin(0.001f * t * 25.0f * y / 35.0f);
            const float x = u + j;
            const float line = 0.03f * std::sin(y * height);
            // Red is read 0.01 to the left and blue 0.01 to the right. line subtracts a banding
            // that follows y * height.
            return {a.sample(x - 0.01f, y).x - line, a.sample(x, y).y - line,
                    a.sample(x + 0.01f, y).z - line, 1.0f};
        }
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float rho = std::sqrt(dx * dx + dy * dy);
        // The horizontal wobble depends on v and on time.
        const float x = u + 0.02f * std::sin(4.0f * absSum * (sinT + v));
        const float y = gfx::frac(v + 0.004f * t);
        const float line = 0.08f * std::sin(y * height);
        // Darkening grows with the distance from the centre: k = 1 there, about 0.65 at the
        // corners.
        const float k = 1.0f - 0.5f * rho;
        return {k * (a.sample(x + 0.005f, y).x - line), k * (a.sample(x, y).y - line),
                k * (a.sample(x - 0.005f, y).z - line), 1.0f};
    }
    gfx::Sampler a;
    float t = 0.f, height = 0.f, sinT = 0.f, absSum = 0.f;
    bool clean = true, even = true;
};

// Twenty soft coloured discs drifting over the picture.
struct ColorBokehProgram
{
    static constexpr const char *kGuid = "{FE50D9DB-12C9-4D23-B659-774150468F3A}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;
    static constexpr int kDiscs = 20;

    struct Disc
    {
        // A centre, the radii of the solid core and the outer edge, and the colour the disc adds.
        float cx, cy, inner, outer, r, g, b;
    };

    explicit ColorBokehProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        const ClipProperties1 c = in.block<ClipProperties1>();
        const float t = float(c.dummy3);
        // Discs live in a space where x spans ±aspect and y spans ±1, matching px and py below.
        aspect = c.txsize[0] / c.txsize[1];
        // phi turns the whole layout slowly as t grows.
        const float phi = 0.1f - 0.00002f * t;
        const float cp = std::cos(phi), sp = std::sin(phi);
        for (int i = 0; i < kDiscs; ++i) {
            const float f = float(i);
            const float g = 0.5f * std::tan(6.0f * f + 1.0f) + 0.5f;
            const float qb = 0.5f * std::cos(2.4f * f + 5.0f) + 0.5f;
            const float q = qb * qb;
            const float z = aspect * std::cos(3.55f * f + 4.1f);
            const float radius = 0.3f + 0.12f * std::sin(f);
            const float s = 0.00004f * t * (0.8f * q * q + 0.2f) + g;
            // As the fraction of s goes from 0 to 1, x runs from -(radius + 1) to radius + 1 and
            // then wraps.
            const float x = (2.0f * radius + 2.0f) * (s - std::trunc(s)) - radius - 1.0f;
            const float y = std::sin(t / 15000.0f + g + q * q) + z;
            const float w = 0.002f * t * z;
            const float k = 0.65f + 0.2f * std::sin(w);
            const float m = 0.5f + 0.5f * std::sin(f * std::sin(0.03f * w) + 1.9f);
            const float amp = 0.2f;
            const float lift = 1.0f - std::cos(w);
            Disc &d = discs[i];
            // The layout is rotated by phi, with the swept x feeding cy and y feeding cx.
            d.cx = cp * y + sp * x;
            d.cy = cp * x - sp * y;
            d.inner = radius * k;
            d.outer = radius;
            // m blends between two endpoint colours. lift = 1 - cos(w) lies in 0..2, so each disc
            // pulses.
            d.r = amp * lift * (0.996078f + m * -0.505882f);
            d.g = amp * lift * (0.984314f + m * -0.72549f);
            d.b = amp * lift * (0.00784314f + m * 0.564706f);
        }
    }
    float4 operator()(float u, float v) const
    {
        float4 p = a.sample(u, v);
        const float px = aspect * (2.0f * u - 1.0f), py = 2.0f * v - 1.0f;
        for (const Disc &d : discs) {
            const float dx = px - d.cx, dy = py - d.cy;
            const float e = std::sqrt(dx * dx + dy * dy);
            if (e >= d.outer)
                continue; // smoothstep is 1 there: the disc adds nothing
            // 1 - smoothstep gives full weight inside the core, falling to 0 at the outer radius.
            const float k = 1.0f - gfx::smoothstep(d.inner, d.outer, e);
            p.x += k * d.r;
            p.y += k * d.g;
            p.z += k * d.b;
        }
        return p;
    }
    gfx::Sampler a;
    float aspect = 1.f;
    Disc discs[kDiscs];
};

// Jitter, vignette, flicker, scratches, blotches and grain; every random value depends on
// progress alone, so a frame repeats.
struct OldMovieProgram
{
    static constexpr const char *kGuid = "{7752C8B9-B5E1-4309-8919-7F666FD99572}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 144;

    struct Scratch
    {
        float a, b, c;
        bool bright; // R(s + 3) > 0.4: l is used as it is
    };
    struct Blotch
    {
        // The centre, the squared radius and the darkest light factor.
        float x, y, z2, k;
    };

    explicit OldMovieProgram(const gfx::ProgramInputs &in) : a(in.t0)
    {
        // Every random value comes from R(k) = rnd(progress + k, 1), so equal progress gives an
        // identical frame.
        progress = in.block<ClipProperties1>().progress;
        jx = 0.002f * R(0.0f);
        jy = 0.002f * R(23.0f);
        flicker = 0.7f + 0.3f * R(0.5f);
        flicker2 = 0.4f * R(8.0f);
        // The loops also stop at the array sizes, 7 scratches and 5 blotches.
        scratches = int(std::floor(8.0f * R(7.0f)));
        for (int i = 0; i < scratches && i < 7; ++i) {
            // Seeds step by 17 per scratch and by 19 per blotch, giving each item its own run of
            // offsets.
            const float s = 6.0f + 17.0f * float(i);
            scratch[i] = {R(s + 1.0f), 0.01f * R(s), R(s + 2.0f) - 0.5f, R(s + 3.0f) > 0.4f};
        }
        // hmax with 0 keeps the blotch count from going negative.
        blotches = int(std::floor(hmax(8.0f * R(18.0f) - 2.0f, 0.0f)));
        for (int i = 0; i < blotches && i < 5; ++i) {
            const float s = 6.0f + 19.0f * float(i);
            const float z = 0.01f * R(s + 2.0f);
            blotch[i] = {R(s), R(s + 1.0f), z * z, 0.3f + 0.2f * (1.0f - 0.5f * R(s + 2.0f))};
        }
    }
    float R(float k) const { return rnd(progress + k, 1.0f); }
    float4 operator()(float u, float v) const
    {
        const float4 j = a.sample(u + jx, v + jy);
        // vig is 1 at the centre and 0 on the edges; e.g. u = v = 0.25 gives 0.5625.
        const float vig = 16.0f * u * (1.0f - u) * v * (1.0f - v);
        float light = std::pow(vig, 0.4f) * (1.0f + vig * flicker + flicker2);
        for (int i = 0; i < scratches && i < 7; ++i) {
            const Scratch &s = scratch[i];
            // l is near 0 on the line a u + b v + c = 0, and its eighth root climbs fast away from
            // it. With bright set, light drops toward half on the line; otherwise 2 - l lifts it
            // up to 1.5 times.
            float l = std::pow(std::fabs(s.a * u + s.b * v + s.c), 1.0f / 8.0f);
            if (!s.bright)
                l = 2.0f - l;
            light *= 0.5f + 0.5f * l;
        }
        for (int i = 0; i < blotches && i < 5; ++i) {
            const Blotch &b = blotch[i];
            const float dx = b.x - u, dy = b.y - v;
            // Scaling dx by 16/9 measures distance in equal units on a 16:9 frame.
            const float sx = 16.0f / 9.0f * dx;
            const float d = sx * sx + dy * dy;
            const float theta = std::atan(dy / sx);
            // The sine of the angle makes the blotch's edge ripple.
            const float t = b.z2 * (1.0f + 0.1f * std::sin(6.2831f * theta * b.x));
            // Inside the threshold the weight is 0.2. Outside, the sixteenth root approaches 1
            // quickly.
            const float w = d < t ? 0.2f : std::pow(d - t, 1.0f / 16.0f);
            // Light falls to k + 0.2(1 - k) inside a blotch.
            light *= b.k + (1.0f - b.k) * w;
        }
        // Grain changes with each pixel and with progress.
        const float g = rnd(u + 0.01f * progress, v + 0.01f * progress);
        const float grain = 1.0f + 0.15f * (g - 0.2f);
        // Alpha is taken from the unjittered position.
        const float alpha = a.sample(u, v).w;
        return {j.x * light * grain, j.y * light * grain, j.z * light * grain, alpha};
    }
    gfx::Sampler a;
    float progress = 0.f;
    float jx = 0.f, jy = 0.f, flicker = 0.f, flicker2 = 0.f;
    int scratches = 0, blotches = 0;
    Scratch scratch[7] = {};
    Blotch blotch[5] = {};
};

} // namespace dxprograms
