#pragma once

#include "core/dxcore/shaderlayouts.h"
#include "platform/gfx/gfxtypes.h"
#include "platform/gfx/lanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Small float helpers shared by the library's pixel programs. Everything is single precision,
// evaluated in the written order, so a picture repeats bit for bit.
namespace dxprograms {

using gfx::float2;
using gfx::float4;

inline float4 colorOf(const float c[4])
{
    return {c[0], c[1], c[2], c[3]};
}

// HLSL's min and max answer the other operand when one is NaN.
inline float hmax(float a, float b)
{
    return std::fmax(a, b);
}
inline float hmin(float a, float b)
{
    return std::fmin(a, b);
}

inline float luma(float4 c)
{
    return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
}

// The pseudo-random value of the library programs.
inline float rnd(float x, float y)
{
    return gfx::frac(std::sin(12.9898f * x + 78.233f * y) * 43758.5453f);
}

inline bool insideArea(const float area[4], float u, float v)
{
    return area[0] <= u && u <= area[2] && area[1] <= v && v <= area[3];
}

#if defined(GFX_HAS_LANES)
// insideArea for eight pixels: a lane mask.
GFX_LANES gfx::float8 insideArea8(const float area[4], gfx::float8 u, gfx::float8 v)
{
    using gfx::and8;
    using gfx::lessEqual8;
    using gfx::splat8;
    return and8(and8(lessEqual8(splat8(area[0]), u), lessEqual8(u, splat8(area[2]))),
                and8(lessEqual8(splat8(area[1]), v), lessEqual8(v, splat8(area[3]))));
}

// The lane form of a program that samples `t` once per pixel at (u, v) and works on that
// colour with program.shade(colour, u, v): the eight samples are fetched together, then the
// same one-pixel code runs on each lane.
template <class P>
GFX_LANES gfx::color8 shadeEachLane(const P &program, const gfx::Sampler &t, gfx::float8 u,
                                    gfx::float8 v)
{
    const gfx::color8 c = gfx::sample8(t, u, v);
    alignas(32) float x[8], y[8], z[8], w[8], us[8], vs[8];
    _mm256_store_ps(x, c.x.v);
    _mm256_store_ps(y, c.y.v);
    _mm256_store_ps(z, c.z.v);
    _mm256_store_ps(w, c.w.v);
    _mm256_store_ps(us, u.v);
    _mm256_store_ps(vs, v.v);
    for (int i = 0; i < 8; ++i) {
        const float4 r = program.shade(float4{x[i], y[i], z[i], w[i]}, us[i], vs[i]);
        x[i] = r.x;
        y[i] = r.y;
        z[i] = r.z;
        w[i] = r.w;
    }
    return {{_mm256_load_ps(x)}, {_mm256_load_ps(y)}, {_mm256_load_ps(z)}, {_mm256_load_ps(w)}};
}
#endif

inline float4 withRgb(float4 a, float r, float g, float b)
{
    return {r, g, b, a.w};
}

// Rotation of a colour about the grey axis by `degrees` (the render pass's hue rotation).
struct HueRotation
{
    float a = 1.f, b = 0.f, c = 0.f;

    explicit HueRotation(float degrees)
    {
        const float h = degrees * 3.14159265f / 360.0f;
        const float s = std::sin(h) / 1.7320508f;
        const float co = std::cos(h);
        a = 1.0f - 4.0f * s * s;
        b = 2.0f * (s * s - s * co);
        c = 2.0f * (s * s + s * co);
    }
    float4 apply(float4 p) const
    {
        return {a * p.x + b * p.y + c * p.z, c * p.x + a * p.y + b * p.z,
                b * p.x + c * p.y + a * p.z, p.w};
    }
};

// Hue, then contrast and brightness about mid-grey, then saturation about the luminance.
inline float4 colorAdjust(float4 p, const HueRotation &hue, float contrast, float brightness,
                          float saturation)
{
    float4 q = hue.apply(p);
    q.x = (q.x - 0.5f) * (contrast + 1.0f) + brightness + 0.5f;
    q.y = (q.y - 0.5f) * (contrast + 1.0f) + brightness + 0.5f;
    q.z = (q.z - 0.5f) * (contrast + 1.0f) + brightness + 0.5f;
    const float l = 0.2125f * q.x + 0.7154f * q.y + 0.0721f * q.z;
    return {l + saturation * (q.x - l), l + saturation * (q.y - l), l + saturation * (q.z - l),
            p.w};
}

// Weights of the 9-tap separable blur, from -4 to +4.
constexpr float kBlurWeights[9] = {0.0162162f, 0.0540541f, 0.121622f,  0.194595f, 0.227027f,
                                   0.194595f,  0.121622f,  0.0540541f, 0.0162162f};

} // namespace dxprograms
