#pragma once

// Eight pixels at once: one float per pixel in each lane of a 256-bit register, for the row loop
// and the programs that offer an eight-pixel form. Every lane does the IEEE operations of the
// one-pixel form in the same order (no fused multiply-add), so the bytes do not change.
// Compiled for AVX2 by function attribute and chosen at run time; elsewhere the one-pixel form
// runs.

#include "platform/gfx/gfxtypes.h"
#include "platform/gfx/sampler.h"

#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#define GFX_HAS_LANES 1
#include <immintrin.h>
#endif

#if defined(GFX_HAS_LANES)

#define GFX_LANES inline __attribute__((target("avx2"), always_inline))

namespace gfx {

// True where the CPU runs the eight-pixel forms.
inline bool lanesAvailable()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

struct float8
{
    __m256 v;
};

struct color8
{
    float8 x, y, z, w;
};

GFX_LANES float8 splat8(float s)
{
    return {_mm256_set1_ps(s)};
}
GFX_LANES color8 zero8()
{
    const float8 z{_mm256_setzero_ps()};
    return {z, z, z, z};
}
GFX_LANES color8 splat8(float4 c)
{
    return {splat8(c.x), splat8(c.y), splat8(c.z), splat8(c.w)};
}

GFX_LANES float8 operator+(float8 a, float8 b)
{
    return {_mm256_add_ps(a.v, b.v)};
}
GFX_LANES float8 operator-(float8 a, float8 b)
{
    return {_mm256_sub_ps(a.v, b.v)};
}
GFX_LANES float8 operator*(float8 a, float8 b)
{
    return {_mm256_mul_ps(a.v, b.v)};
}
GFX_LANES float8 operator/(float8 a, float8 b)
{
    return {_mm256_div_ps(a.v, b.v)};
}
GFX_LANES float8 operator+(float8 a, float s)
{
    return {_mm256_add_ps(a.v, _mm256_set1_ps(s))};
}
GFX_LANES float8 operator+(float s, float8 a)
{
    return {_mm256_add_ps(_mm256_set1_ps(s), a.v)};
}
GFX_LANES float8 operator-(float8 a, float s)
{
    return {_mm256_sub_ps(a.v, _mm256_set1_ps(s))};
}
GFX_LANES float8 operator-(float s, float8 a)
{
    return {_mm256_sub_ps(_mm256_set1_ps(s), a.v)};
}
GFX_LANES float8 operator*(float8 a, float s)
{
    return {_mm256_mul_ps(a.v, _mm256_set1_ps(s))};
}
GFX_LANES float8 operator*(float s, float8 a)
{
    return {_mm256_mul_ps(_mm256_set1_ps(s), a.v)};
}
GFX_LANES float8 operator/(float8 a, float s)
{
    return {_mm256_div_ps(a.v, _mm256_set1_ps(s))};
}

// The float4 operators lane by lane: a colour times a scalar multiplies (colour, scalar) in
// that order, as float4's operators do.
GFX_LANES color8 operator+(color8 a, color8 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
GFX_LANES color8 operator-(color8 a, color8 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
GFX_LANES color8 operator*(color8 a, color8 b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
GFX_LANES color8 operator*(color8 a, float8 s)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
GFX_LANES color8 operator*(color8 a, float s)
{
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
GFX_LANES color8 operator/(color8 a, float s)
{
    return {a.x / s, a.y / s, a.z / s, a.w / s};
}

// All bits set in the lanes where a < b (false where either is NaN, as in C++).
GFX_LANES float8 less8(float8 a, float8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)};
}
GFX_LANES float8 lessEqual8(float8 a, float8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ)};
}
GFX_LANES float8 and8(float8 a, float8 b)
{
    return {_mm256_and_ps(a.v, b.v)};
}
GFX_LANES float8 not8(float8 mask)
{
    return {_mm256_xor_ps(mask.v, _mm256_castsi256_ps(_mm256_set1_epi32(-1)))};
}
GFX_LANES bool all8(float8 mask)
{
    return _mm256_movemask_ps(mask.v) == 0xff;
}
GFX_LANES bool any8(float8 mask)
{
    return _mm256_movemask_ps(mask.v) != 0;
}

// Lanes where mask is set take a, the others b.
GFX_LANES float8 select8(float8 mask, float8 a, float8 b)
{
    return {_mm256_blendv_ps(b.v, a.v, mask.v)};
}
GFX_LANES color8 select8(float8 mask, color8 a, color8 b)
{
    return {select8(mask, a.x, b.x), select8(mask, a.y, b.y), select8(mask, a.z, b.z),
            select8(mask, a.w, b.w)};
}

// A one-pixel function of two floats on each lane (for what has no lane form, like sin).
template <class F> GFX_LANES float8 eachLane(float8 a, float8 b, F f)
{
    alignas(32) float x[8], y[8], r[8];
    _mm256_store_ps(x, a.v);
    _mm256_store_ps(y, b.v);
    for (int i = 0; i < 8; ++i)
        r[i] = f(x[i], y[i]);
    return {_mm256_load_ps(r)};
}

namespace detail {

struct SamplerLanes
{
    // Sampler::subTexel on each lane.
    static GFX_LANES __m256i subTexel(__m256 t, float size)
    {
        t = _mm256_sub_ps(_mm256_mul_ps(t, _mm256_set1_ps(size)), _mm256_set1_ps(0.5f));
        t = _mm256_mul_ps(t, _mm256_set1_ps(256.0f));
        return _mm256_cvtps_epi32(
            _mm256_min_ps(_mm256_max_ps(t, _mm256_set1_ps(-1.0e9f)), _mm256_set1_ps(1.0e9f)));
    }
    static GFX_LANES __m256 gather(const std::uint32_t *pixels, __m128i idx, __m256i mask)
    {
        return _mm256_castsi256_ps(_mm256_mask_i32gather_epi64(
            _mm256_setzero_si256(), reinterpret_cast<const long long *>(pixels), idx, mask, 4));
    }
    // Channel c of l in the low 16 bits, of r in the high 16 bits.
    static GFX_LANES __m256i pair(__m256i l, __m256i r, int c)
    {
        const __m256i byte = _mm256_set1_epi32(255), high = _mm256_set1_epi32(0xff0000);
        switch (c) {
        case 0:
            return _mm256_or_si256(_mm256_and_si256(l, byte),
                                   _mm256_and_si256(_mm256_slli_epi32(r, 16), high));
        case 1:
            return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(l, 8), byte),
                                   _mm256_and_si256(_mm256_slli_epi32(r, 8), high));
        case 2:
            return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(l, 16), byte),
                                   _mm256_and_si256(r, high));
        default:
            return _mm256_or_si256(_mm256_srli_epi32(l, 24),
                                   _mm256_and_si256(_mm256_srli_epi32(r, 8), high));
        }
    }

    // Sampler::sample on each lane; see there for the arithmetic.
    static GFX_LANES color8 sample(const Sampler &s, float8 u, float8 v)
    {
        if (!s.m_pixels)
            return zero8();
        const __m256i tx = subTexel(u.v, s.m_fwidth);
        const __m256i ty = subTexel(v.v, s.m_fheight);
        const __m256i ix = _mm256_srai_epi32(tx, 8), iy = _mm256_srai_epi32(ty, 8);
        const __m256i byte = _mm256_set1_epi32(255);
        const __m256i wx = _mm256_and_si256(tx, byte);
        const __m256 fy = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(ty, byte)),
                                        _mm256_set1_ps(1.0f / 256.0f));
        const __m256i none = _mm256_set1_epi32(-1);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(ix, none),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(s.m_width - 1), ix)),
            _mm256_and_si256(_mm256_cmpgt_epi32(iy, none),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(s.m_height - 1), iy)));
        const int insideBits = _mm256_movemask_ps(_mm256_castsi256_ps(inside));

        __m256 ch[4];
        if (insideBits != 0) {
            // Left and right texels of both rows by 64-bit gathers. Gathering lanes
            // (0, 1, 4, 5) and (2, 3, 6, 7) lets one in-lane shuffle restore the order.
            const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
            const __m256i off = _mm256_permutevar8x32_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(iy, _mm256_set1_epi32(s.m_width)), ix), order);
            const __m256i m = _mm256_permutevar8x32_epi32(inside, order);
            const __m128i offA = _mm256_castsi256_si128(off),
                          offB = _mm256_extracti128_si256(off, 1);
            const __m128i down = _mm_set1_epi32(s.m_width);
            const __m256i mA = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(m));
            const __m256i mB = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(m, 1));
            const std::uint32_t *p = s.m_pixels;
            const __m256 t0 = gather(p, offA, mA), t1 = gather(p, offB, mB);
            const __m256 b0 = gather(p, _mm_add_epi32(offA, down), mA);
            const __m256 b1 = gather(p, _mm_add_epi32(offB, down), mB);
            const __m256i tl =
                _mm256_castps_si256(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m256i tr =
                _mm256_castps_si256(_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m256i bl =
                _mm256_castps_si256(_mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m256i br =
                _mm256_castps_si256(_mm256_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1)));
            // Horizontal blend in integers: (left, right) · (256 - f, f), exact as in the
            // one-pixel form; the vertical one in float.
            const __m256i weights = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), wx),
                                                    _mm256_slli_epi32(wx, 16));
            const __m256 k = _mm256_set1_ps(detail::k255 * 256.0f);
            for (int c = 0; c < 4; ++c) {
                const __m256 top = _mm256_cvtepi32_ps(_mm256_madd_epi16(pair(tl, tr, c), weights));
                const __m256 bottom =
                    _mm256_cvtepi32_ps(_mm256_madd_epi16(pair(bl, br, c), weights));
                ch[c] = _mm256_div_ps(
                    _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), fy)), k);
            }
        } else {
            ch[0] = ch[1] = ch[2] = ch[3] = _mm256_setzero_ps();
        }
        if (insideBits != 0xff) {
            // Taps at or past an edge: the one-pixel form, lane by lane.
            alignas(32) float us[8], vs[8], c[4][8];
            _mm256_store_ps(us, u.v);
            _mm256_store_ps(vs, v.v);
            for (int i = 0; i < 4; ++i)
                _mm256_store_ps(c[i], ch[i]);
            for (int i = 0; i < 8; ++i) {
                if (insideBits & (1 << i))
                    continue;
                const float4 p = s.sample(us[i], vs[i]);
                c[0][i] = p.z;
                c[1][i] = p.y;
                c[2][i] = p.x;
                c[3][i] = p.w;
            }
            for (int i = 0; i < 4; ++i)
                ch[i] = _mm256_load_ps(c[i]);
        }
        return {{ch[2]}, {ch[1]}, {ch[0]}, {ch[3]}};
    }
};

// Saturate, scale to 255, round half up, as packPixel, for eight pixels.
GFX_LANES __m256i unorm8(float8 v)
{
    __m256 f = _mm256_min_ps(_mm256_max_ps(v.v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    f = _mm256_add_ps(_mm256_mul_ps(f, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
    return _mm256_cvttps_epi32(f);
}
GFX_LANES __m256i packLanes(color8 c)
{
    return _mm256_or_si256(
        _mm256_or_si256(unorm8(c.z), _mm256_slli_epi32(unorm8(c.y), 8)),
        _mm256_or_si256(_mm256_slli_epi32(unorm8(c.x), 16), _mm256_slli_epi32(unorm8(c.w), 24)));
}

// Premultiplied over, as blendPixel, for eight pixels; a zero destination takes the colour as
// it is.
// Channel at `shift` of eight stored pixels in 0..1.
GFX_LANES float8 unpackChannel(__m256i p, int shift)
{
    return {_mm256_div_ps(
        _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(255))),
        _mm256_set1_ps(detail::k255))};
}
GFX_LANES __m256i blendLanes(color8 c, __m256i dst)
{
    const __m256 zero = _mm256_castsi256_ps(_mm256_cmpeq_epi32(dst, _mm256_setzero_si256()));
    const float8 ia = 1.0f - c.w;
    const color8 over{c.x + unpackChannel(dst, 16) * ia, c.y + unpackChannel(dst, 8) * ia,
                      c.z + unpackChannel(dst, 0) * ia, c.w + unpackChannel(dst, 24) * ia};
    return packLanes(select8(float8{zero}, c, over));
}

} // namespace detail

// Bilinear samples at eight points: lane i equals s.sample(u[i], v[i]) bit for bit.
GFX_LANES color8 sample8(const Sampler &s, float8 u, float8 v)
{
    return detail::SamplerLanes::sample(s, u, v);
}

} // namespace gfx

#endif // GFX_HAS_LANES
