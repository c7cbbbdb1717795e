// The pixel programs the engine's own passes draw with: read-back copy, crop and the render-pass
// family (plain transform, colour adjustment, mask, overlay, mask with colour adjustment).

#include "core/dxcore/shadercatalogue.h"
#include "core/dxcore/shaderlayouts.h"

#include <cmath>

namespace {

using gfx::float4;

// Reads t0 at the target's own coordinate, with no constant block.
struct EngineCopyProgram
{
    static constexpr const char *kGuid = "{BF42DF94-3DCD-47DE-A33B-6DA0A0C00B8C}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;
    static constexpr bool kPlainCopy = true;

    explicit EngineCopyProgram(const gfx::ProgramInputs &in) : t0(in.t0) {}
    float4 operator()(float u, float v) const { return t0.sample(u, v); }

    gfx::Sampler t0;
};

// Crops and repositions t0: pixels inside the margins read a scaled, shifted spot of the source,
// the rest stay transparent.
struct EngineCropProgram
{
    static constexpr const char *kGuid = "{86C27B3D-63A9-4764-B6D2-6B18E412C84B}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 32;

    explicit EngineCropProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), p(in.block<CropParams>()),
          vScale(float(double(p.scale) * p.saspect / p.daspect))
    {}
    float4 operator()(float u, float v) const
    {
        // The margins are exclusive and the test is negated, so a pixel exactly on a margin, or
        // with a NaN coordinate, is transparent: with cropx = 0.1, u = 0.1 gives zero and u = 0.11
        // samples.
        if (!(u > p.cropx && u < 1.f - p.cropx && v > p.cropy && v < 1.f - p.cropy))
            return {};
        // Centred mapping: u = 0.5 samples at offsetx; with scale 0.5 and offsetx 0.5, u from 0 to
        // 1 reads 0.25 to 0.75, a twofold zoom on the centre.
        return t0.sample((u - 0.5f) * p.scale + p.offsetx, (v - 0.5f) * vScale + p.offsety);
    }

    gfx::Sampler t0;
    CropParams p;
    float vScale; // scale · saspect / daspect, once per draw
};

// Texture coordinate of the target → sampling point in the source, as the render pass builds it:
// p = (u - 0.5, (v - 0.5) / daspect, 1); q.x = p·(m11, m21, m31); q.y = p·(m12, m22, m32)·saspect;
// sample at q + 0.5. Folded once per draw (in double) into one affine map of (u, v).
struct RenderMapping
{
    explicit RenderMapping(const RenderParams &r) : p(r)
    {
        // Expanded, su = m11 u + (m21 / da) v + 0.5 - 0.5 m11 - 0.5 m21 / da + m31, and sv
        // likewise scaled by sa; identity with da = sa = 1 gives su = u, sv = v, while da = 2
        // gives sv = 0.5 v + 0.25.
        const double da = r.daspect, sa = r.saspect;
        ax = float(r.m11);
        bx = float(double(r.m21) / da);
        cx = float(0.5 - 0.5 * r.m11 - 0.5 * double(r.m21) / da + r.m31);
        ay = float(double(r.m12) * sa);
        by = float(double(r.m22) * sa / da);
        cy = float(0.5 + (-0.5 * r.m12 - 0.5 * double(r.m22) / da + r.m32) * sa);
    }
    void map(float u, float v, float *su, float *sv) const
    {
        *su = ax * u + bx * v + cx;
        *sv = ay * u + by * v + cy;
    }
#if defined(GFX_HAS_LANES)
    // The same map on eight coordinates at once, with the same coefficients.
    GFX_LANES void map(gfx::float8 u, gfx::float8 v, gfx::float8 *su, gfx::float8 *sv) const
    {
        *su = ax * u + bx * v + cx;
        *sv = ay * u + by * v + cy;
    }
#endif
    // Packs the six coefficients with a pointer to s, so the result is only usable while s lives.
    gfx::AffineSample of(const gfx::Sampler &s) const
    {
        gfx::AffineSample a;
        a.sampler = &s;
        a.ax = ax, a.bx = bx, a.cx = cx, a.ay = ay, a.by = by, a.cy = cy;
        return a;
    }
    RenderParams p;
    float ax, bx, cx, ay, by, cy;
};

// Opacity: multiplying by exactly 1 changes nothing, so it is skipped.
inline float4 withOpacity(float4 c, float opacity)
{
    return opacity == 1.f ? c : c * opacity;
}

#if defined(GFX_HAS_LANES)
GFX_LANES gfx::color8 withOpacity(gfx::color8 c, float opacity)
{
    return opacity == 1.f ? c : c * opacity;
}
#endif

// Hue rotation about the grey axis, contrast, brightness and saturation on straight colour.
struct ColorAdjust
{
    // Hue rotation, contrast with brightness, and saturation are together one affine map of the
    // colour: out = M · rgb + t, composed here once per draw in double precision.
    explicit ColorAdjust(const RenderParams &r)
    {
        // The hue part is a rotation about the grey axis (1, 1, 1) by r.hue degrees, built from
        // half the angle h: hue 0 gives identity, and hue 120 (s = c = 0.5) gives a = b = 0, cc =
        // 1, so red takes blue's value, green red's and blue green's.
        const double h = double(r.hue) * 3.14159265358979323846 / 360.0;
        const double s = std::sin(h) / std::sqrt(3.0), c = std::cos(h);
        const double a = 1 - 4 * s * s, b = 2 * (s * s - s * c), cc = 2 * (s * s + s * c);
        const double hueM[3][3] = {{a, b, cc}, {cc, a, b}, {b, cc, a}};
        // Contrast pivots on 0.5: with contrast 1 (k = 2) and brightness 0, off = -0.5, so 0.5
        // stays 0.5 and 0.75 becomes 1.
        const double k = double(r.contrast) + 1.0;
        const double off = 0.5 - 0.5 * k + double(r.brightness);
        const double sat = r.saturation;
        const double lum[3] = {0.2125, 0.7154, 0.0721};
        // Saturation: x' = L + sat (x - L) = sat x + (1 - sat) L, L = lum · x.
        double satM[3][3];
        // For example sat = 0.5 makes the red row about (0.606, 0.358, 0.036).
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                satM[i][j] = (i == j ? sat : 0.0) + (1 - sat) * lum[j];
        // m = satM · k · hueM and t = satM · off, so hue turns first, then contrast and
        // brightness, then saturation; each satM row sums to 1, so every t[i] equals off up to
        // rounding.
        for (int i = 0; i < 3; ++i) {
            double rowOffset = 0;
            for (int j = 0; j < 3; ++j) {
                double v = 0;
                for (int n = 0; n < 3; ++n)
                    v += satM[i][n] * k * hueM[n][j];
                m[i][j] = float(v);
                rowOffset += satM[i][j] * off;
            }
            t[i] = float(rowOffset);
        }
    }
    // Premultiplied in and out: the adjustment works on the straight colour so that transparent
    // pixels stay transparent and colour never exceeds alpha.
    float4 operator()(float4 c) const
    {
        // Zero, negative or NaN alpha gives transparent black, which also keeps the division below
        // away from 0.
        if (!(c.w > 0.f))
            return {};
        // Alpha exactly 1 skips the division; (0.25, 0.25, 0.25, 0.5) becomes straight grey 0.5,
        // is adjusted, clamped to 0..1 and multiplied back by 0.5.
        const float k = c.w == 1.f ? 1.f : 1.f / c.w;
        const float r0 = c.x * k, g0 = c.y * k, b0 = c.z * k;
        const float r = m[0][0] * r0 + m[0][1] * g0 + m[0][2] * b0 + t[0];
        const float g = m[1][0] * r0 + m[1][1] * g0 + m[1][2] * b0 + t[1];
        const float b = m[2][0] * r0 + m[2][1] * g0 + m[2][2] * b0 + t[2];
        return {gfx::saturate(r) * c.w, gfx::saturate(g) * c.w, gfx::saturate(b) * c.w, c.w};
    }
#if defined(GFX_HAS_LANES)
    // The same on eight pixels; max(v, 0) answers 0 for NaN and -0, as saturate does.
    static GFX_LANES gfx::float8 saturate(gfx::float8 v)
    {
        return {_mm256_min_ps(_mm256_max_ps(v.v, _mm256_setzero_ps()), _mm256_set1_ps(1.f))};
    }
    GFX_LANES gfx::color8 operator()(gfx::color8 c) const
    {
        // Lanes whose alpha is above 0; NaN compares false.
        const __m256 visible = _mm256_cmp_ps(c.w.v, _mm256_setzero_ps(), _CMP_GT_OQ);
        // k is computed in every lane, even where alpha is 0 and 1 / alpha is infinite; those
        // lanes are replaced by zero at the end.
        const gfx::float8 k =
            gfx::select8(gfx::float8{_mm256_cmp_ps(c.w.v, _mm256_set1_ps(1.f), _CMP_EQ_OQ)},
                         gfx::splat8(1.f), gfx::splat8(1.f) / c.w);
        const gfx::float8 r0 = c.x * k, g0 = c.y * k, b0 = c.z * k;
        const gfx::float8 r = m[0][0] * r0 + m[0][1] * g0 + m[0][2] * b0 + t[0];
        const gfx::float8 g = m[1][0] * r0 + m[1][1] * g0 + m[1][2] * b0 + t[1];
        const gfx::float8 b = m[2][0] * r0 + m[2][1] * g0 + m[2][2] * b0 + t[2];
        const gfx::color8 out{saturate(r) * c.w, saturate(g) * c.w, saturate(b) * c.w, c.w};
        return gfx::select8(gfx::float8{visible}, out, gfx::zero8());
    }
#endif
    float m[3][3];
    float t[3];
};

// Draws t0 through the render mapping with opacity, one pixel or eight at a time.
struct RenderTransformProgram
{
    static constexpr const char *kGuid = "{4BE968C5-B8B2-4E2D-A46B-AD794F8F3DBF}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderTransformProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), m(in.block<RenderParams>())
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        // dummy3 acts as the opacity, multiplying all four channels.
        return withOpacity(t0.sample(su, sv), m.p.dummy3);
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        gfx::float8 su, sv;
        m.map(u, v, &su, &sv);
        return shade(gfx::sample8(t0, su, sv));
    }
    static constexpr bool kAffineSample = true;
    gfx::AffineSample affineSample() const
    {
        gfx::AffineSample a = m.of(t0);
        // plainShade is set only when the opacity is exactly 1, the one case where shade returns
        // the colour unchanged.
        a.plainShade = m.p.dummy3 == 1.f;
        return a;
    }
    GFX_LANES gfx::color8 shade(gfx::color8 c) const
    {
        return withOpacity(c, m.p.dummy3);
    }
#endif

    gfx::Sampler t0;
    RenderMapping m;
};

struct RenderColorProgram
{
    static constexpr const char *kGuid = "{174B310F-1345-4AD4-9A7F-92855532AC69}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderColorProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), m(in.block<RenderParams>()), adjust(m.p)
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        // Opacity scales all four channels before adjust divides by alpha, so the straight colour
        // it adjusts is unchanged and only the alpha it multiplies back by is lower.
        return adjust(withOpacity(t0.sample(su, sv), m.p.dummy3));
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        gfx::float8 su, sv;
        m.map(u, v, &su, &sv);
        return shade(gfx::sample8(t0, su, sv));
    }
    static constexpr bool kAffineSample = true;
    gfx::AffineSample affineSample() const
    {
        // plainShade is not set here, since shade always applies the colour adjustment.
        return m.of(t0);
    }
    GFX_LANES gfx::color8 shade(gfx::color8 c) const
    {
        return adjust(withOpacity(c, m.p.dummy3));
    }
#endif

    gfx::Sampler t0;
    RenderMapping m;
    ColorAdjust adjust;
};

struct RenderMaskProgram
{
    static constexpr const char *kGuid = "{110FDB92-0F25-46C6-B618-4CE18D5C2BB1}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderMaskProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), t1(in.t1), m(in.block<RenderParams>())
    {}
    // The picture is sampled through the mapping but the mask at the untransformed (u, v), so the
    // mask stays fixed on the target while the picture moves.
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        const float4 s = t0.sample(su, sv);
        const float k = t1.sample(u, v).w * m.p.dummy3;
        // The output alpha is mask alpha times opacity and the picture's own alpha is not used: s
        // = (1, 0, 0, 1), mask alpha 0.5 and opacity 1 give (0.5, 0, 0, 0.5).
        return {s.x * k, s.y * k, s.z * k, k};
    }
#if defined(GFX_HAS_LANES)
    // A picture-in-picture's shape over every frame: eight pixels at a time.
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        gfx::float8 su, sv;
        m.map(u, v, &su, &sv);
        const gfx::color8 s = gfx::sample8(t0, su, sv);
        const gfx::float8 k = gfx::sample8(t1, u, v).w * m.p.dummy3;
        return {s.x * k, s.y * k, s.z * k, k};
    }
#endif

    gfx::Sampler t0, t1;
    RenderMapping m;
};

struct RenderMaskColorProgram
{
    static constexpr const char *kGuid = "{D42562A8-4D3B-4D72-9867-51F40AD53705}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderMaskColorProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), t1(in.t1), m(in.block<RenderParams>()), adjust(m.p)
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        // Here the colour adjustment runs before masking and the opacity goes only into the mask
        // factor k.
        const float4 s = adjust(t0.sample(su, sv));
        const float k = t1.sample(u, v).w * m.p.dummy3;
        return {s.x * k, s.y * k, s.z * k, k};
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        gfx::float8 su, sv;
        m.map(u, v, &su, &sv);
        const gfx::color8 s = adjust(gfx::sample8(t0, su, sv));
        const gfx::float8 k = gfx::sample8(t1, u, v).w * m.p.dummy3;
        return {s.x * k, s.y * k, s.z * k, k};
    }
#endif

    gfx::Sampler t0, t1;
    RenderMapping m;
    ColorAdjust adjust;
};

struct RenderOverlayProgram
{
    static constexpr const char *kGuid = "{5E691DFE-74EC-4574-BD63-F9A4016FA565}";
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 64;

    explicit RenderOverlayProgram(const gfx::ProgramInputs &in)
        : t0(in.t0), t1(in.t1), m(in.block<RenderParams>())
    {}
    float4 operator()(float u, float v) const
    {
        float su, sv;
        m.map(u, v, &su, &sv);
        const float4 over = t1.sample(u, v);
        // Premultiplied over: the overlay t1, read at the untransformed (u, v), covers the
        // transformed picture scaled by opacity; over.w = 1 shows only the overlay, over.w = 0
        // gives the picture times opacity plus the overlay's colour.
        return t0.sample(su, sv) * (m.p.dummy3 * (1.f - over.w)) + over;
    }

    gfx::Sampler t0, t1;
    RenderMapping m;
};

} // namespace

// Adds each of the seven program types; their static members give the GUID, input count, sampler
// slot and constant-block size.
void registerEnginePrograms(gfx::ProgramCatalogue &catalogue)
{
    catalogue.add<EngineCopyProgram>();
    catalogue.add<EngineCropProgram>();
    catalogue.add<RenderTransformProgram>();
    catalogue.add<RenderColorProgram>();
    catalogue.add<RenderMaskProgram>();
    catalogue.add<RenderMaskColorProgram>();
    catalogue.add<RenderOverlayProgram>();
}
