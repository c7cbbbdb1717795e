#pragma once

// Eight pixels at once: one float per pixel in each lane of a 256-bit register, for the row loop
// and the programs that offer an eight-pixel form. Every lane does the IEEE operations of the
// one-pixel form in the same order (no fused multiply-add), so the bytes do not change.
// Compiled for AVX2 by function attribute and chosen at run time; elsewhere the one-pixel form
// runs.

#include "platform/gfx/gfxtypes.h"
#include "platform/gfx/sampler.h"

#include <atomic>
#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#define GFX_HAS_LANES 1
#include <immintrin.h>
#endif

#if defined(GFX_HAS_LANES)

#define GFX_LANES inline __attribute__((target("avx2"), always_inline))

namespace gfx {

namespace detail {
inline std::atomic<bool> &lanesEnabled()
{
    static std::atomic<bool> on{true};
    return on;
}
} // namespace detail

// True where the CPU runs the eight-pixel forms (and they are not switched off).
inline bool lanesAvailable()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && detail::lanesEnabled().load(std::memory_order_relaxed);
}

// Tests switch the eight-pixel forms off to compare them with the one-pixel forms.
inline void setLanesEnabled(bool on)
{
    detail::lanesEnabled().store(on, std::memory_order_relaxed);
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
    // What eight taps need of a texture's size: where they fall and their weights.
    struct Taps
    {
        __m128i offA, offB;   // texel offsets of lanes (0, 1, 4, 5) and (2, 3, 6, 7)
        __m256i maskA, maskB; // their inside masks, one per 64-bit lane
        __m256i weights;      // (256 - fx, fx) as 16-bit pairs
        __m256 fy;
        int insideBits; // lanes whose four taps are all inside
    };

    // Sampler::subTexel on each lane.
    static GFX_LANES __m256i subTexel(__m256 t, float size)
    {
        t = _mm256_sub_ps(_mm256_mul_ps(t, _mm256_set1_ps(size)), _mm256_set1_ps(0.5f));
        t = _mm256_mul_ps(t, _mm256_set1_ps(256.0f));
        return _mm256_cvtps_epi32(
            _mm256_min_ps(_mm256_max_ps(t, _mm256_set1_ps(-1.0e9f)), _mm256_set1_ps(1.0e9f)));
    }

    static GFX_LANES Taps taps(const Sampler &s, float8 u, float8 v)
    {
        Taps t;
        const __m256i tx = subTexel(u.v, s.m_fwidth);
        const __m256i ty = subTexel(v.v, s.m_fheight);
        const __m256i ix = _mm256_srai_epi32(tx, 8), iy = _mm256_srai_epi32(ty, 8);
        const __m256i byte = _mm256_set1_epi32(255);
        const __m256i wx = _mm256_and_si256(tx, byte);
        t.fy = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(ty, byte)),
                             _mm256_set1_ps(1.0f / 256.0f));
        const __m256i none = _mm256_set1_epi32(-1);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(ix, none),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(s.m_width - 1), ix)),
            _mm256_and_si256(_mm256_cmpgt_epi32(iy, none),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(s.m_height - 1), iy)));
        t.insideBits = _mm256_movemask_ps(_mm256_castsi256_ps(inside));
        // Gathering lanes (0, 1, 4, 5) and (2, 3, 6, 7) lets in-lane shuffles restore the order.
        const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
        const __m256i off = _mm256_permutevar8x32_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(iy, _mm256_set1_epi32(s.m_width)), ix), order);
        const __m256i m = _mm256_permutevar8x32_epi32(inside, order);
        t.offA = _mm256_castsi256_si128(off);
        t.offB = _mm256_extracti128_si256(off, 1);
        t.maskA = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(m));
        t.maskB = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(m, 1));
        t.weights = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), wx),
                                    _mm256_slli_epi32(wx, 16));
        return t;
    }

    // Sampler::subTexel of one coordinate along the width (or the height).
    static int tapX(const Sampler &s, float u) { return Sampler::subTexel(u * s.m_fwidth - 0.5f); }
    static int tapY(const Sampler &s, float v) { return Sampler::subTexel(v * s.m_fheight - 0.5f); }

    static const std::uint32_t *texels(const Sampler &s) { return s.m_pixels; }

    static GFX_LANES __m256i gather(const std::uint32_t *pixels, __m128i idx, __m256i mask)
    {
        return _mm256_mask_i32gather_epi64(
            _mm256_setzero_si256(), reinterpret_cast<const long long *>(pixels), idx, mask, 4);
    }

    // One row of taps: channel c of the left texel in the low 16 bits of each lane, of the
    // right one in the high 16 bits, for the four channels b, g, r, a.
    static GFX_LANES void pairs(__m256i a, __m256i b, __m256i out[4])
    {
        // a holds (left, right) of lanes 0, 1 | 4, 5; b of lanes 2, 3 | 6, 7.
        const __m256i bg =
            _mm256_setr_epi8(0, -1, 4, -1, 8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1, 0, -1, 4, -1,
                             8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1);
        const __m256i ra =
            _mm256_setr_epi8(2, -1, 6, -1, 10, -1, 14, -1, 3, -1, 7, -1, 11, -1, 15, -1, 2, -1, 6,
                             -1, 10, -1, 14, -1, 3, -1, 7, -1, 11, -1, 15, -1);
        const __m256i a0 = _mm256_shuffle_epi8(a, bg), b0 = _mm256_shuffle_epi8(b, bg);
        const __m256i a1 = _mm256_shuffle_epi8(a, ra), b1 = _mm256_shuffle_epi8(b, ra);
        out[0] = _mm256_unpacklo_epi64(a0, b0);
        out[1] = _mm256_unpackhi_epi64(a0, b0);
        out[2] = _mm256_unpacklo_epi64(a1, b1);
        out[3] = _mm256_unpackhi_epi64(a1, b1);
    }

    // Horizontal blend in integers, exact as in the one-pixel form; vertical in float.
    static GFX_LANES void filter(const __m256i top[4], const __m256i bottom[4], __m256i weights,
                                 __m256 fy, __m256 ch[4])
    {
        const __m256 k = _mm256_set1_ps(detail::k255 * 256.0f);
        for (int c = 0; c < 4; ++c) {
            const __m256 a = _mm256_cvtepi32_ps(_mm256_madd_epi16(top[c], weights));
            const __m256 b = _mm256_cvtepi32_ps(_mm256_madd_epi16(bottom[c], weights));
            ch[c] = _mm256_div_ps(_mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), fy)), k);
        }
    }

    // Sampler::sample on each lane; see there for the arithmetic.
    static GFX_LANES color8 fetch(const Sampler &s, const Taps &t, float8 u, float8 v)
    {
        if (!s.m_pixels)
            return zero8();
        __m256 ch[4];
        if (t.insideBits != 0) {
            const __m128i down = _mm_set1_epi32(s.m_width);
            const std::uint32_t *p = s.m_pixels;
            __m256i top[4], bottom[4];
            pairs(gather(p, t.offA, t.maskA), gather(p, t.offB, t.maskB), top);
            pairs(gather(p, _mm_add_epi32(t.offA, down), t.maskA),
                  gather(p, _mm_add_epi32(t.offB, down), t.maskB), bottom);
            filter(top, bottom, t.weights, t.fy, ch);
        } else {
            ch[0] = ch[1] = ch[2] = ch[3] = _mm256_setzero_ps();
        }
        if (t.insideBits != 0xff) {
            // Taps at or past an edge: the one-pixel form, lane by lane.
            alignas(32) float us[8], vs[8], c[4][8];
            _mm256_store_ps(us, u.v);
            _mm256_store_ps(vs, v.v);
            for (int i = 0; i < 4; ++i)
                _mm256_store_ps(c[i], ch[i]);
            for (int i = 0; i < 8; ++i) {
                if (t.insideBits & (1 << i))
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

    // Eight taps inside the picture from the rows row0 and row0 + width: texel columns ix[0..7],
    // their weights, one vertical weight. `near`: ix[k] - ix[0] is in 0..7 and ix[0] + 9 texels
    // fit in the row, so two plain loads and a permutation replace the gathers.
    static GFX_LANES color8 twoRows(const std::uint32_t *row0, int width, const std::int32_t *ix,
                                    const std::uint32_t *weights, bool near, __m256 fy)
    {
        __m256i pair[2][4];
        rowPairs(row0, width, ix, near, pair);
        __m256 ch[4];
        filter(pair[0], pair[1], _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights)), fy,
               ch);
        return {{ch[2]}, {ch[1]}, {ch[0]}, {ch[3]}};
    }

    // twoRows with fy = fy256 / 256, straight to stored pixels: packLanes(twoRows(...)) bit for
    // bit, in integers. Each channel of the float form is unorm8(n / 256 / (255 * 256)) with the
    // integer n = 256 a + (b - a) fy256 (a and b the rows' horizontal blends): every step before
    // the division is exact in float, so the byte depends on n alone, and for every n it can
    // take it is (n + 32768) >> 16 (checked for all of them by tst_gfxlanes).
    static GFX_LANES __m256i twoRowsPacked(const std::uint32_t *row0, int width,
                                           const std::int32_t *ix, const std::uint32_t *weights,
                                           bool near, int fy256)
    {
        __m256i top[2], bottom[2];
        rowBlends(row0, ix, weights, near, top);
        rowBlends(row0 + width, ix, weights, near, bottom);
        return packedFromBlends(top, bottom, verticalWeights(fy256));
    }

    // The horizontal blends a (0 .. 65280) of one row's eight taps, less 32768 so that they fit
    // 16 signed bits: channels 0, 1 in out[0] and 2, 3 in out[1], each vector holding
    // (c pixels 0-3, c + 1 pixels 0-3 | c pixels 4-7, c + 1 pixels 4-7).
    static GFX_LANES void rowBlends(const std::uint32_t *row, const std::int32_t *ix,
                                    const std::uint32_t *weights, bool near, __m256i out[2])
    {
        __m256i pair[4];
        rowPair(row, ix, near, pair);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights));
        const __m256i bias = _mm256_set1_epi32(32768);
        __m256i a[4];
        for (int c = 0; c < 4; ++c)
            a[c] = _mm256_sub_epi32(_mm256_madd_epi16(pair[c], w), bias);
        out[0] = _mm256_packs_epi32(a[0], a[1]);
        out[1] = _mm256_packs_epi32(a[2], a[3]);
    }

    // (256 - fy256, fy256) in every pair of 16-bit lanes.
    static GFX_LANES __m256i verticalWeights(int fy256)
    {
        return _mm256_set1_epi32(int((256 - fy256) | (fy256 << 16)));
    }

    // The stored pixels of two rows' blends (rowBlends) at the vertical weights k
    // (verticalWeights): per channel n = 256 a + (b - a) fy256, made as (a - 32768)(256 - fy256)
    // + (b - 32768) fy256 = n - 8388608, then (n + 32768) >> 16 as in twoRowsPacked.
    static GFX_LANES __m256i packedFromBlends(const __m256i top[2], const __m256i bottom[2],
                                              __m256i k)
    {
        const __m256i add = _mm256_set1_epi32(8388608 + 32768);
        __m256i ch[4];
        for (int h = 0; h < 2; ++h) {
            // Interleaving the rows pairs a with b, in pixel order 0-3 | 4-7 per channel.
            const __m256i ab[2] = {_mm256_unpacklo_epi16(top[h], bottom[h]),
                                   _mm256_unpackhi_epi16(top[h], bottom[h])};
            for (int j = 0; j < 2; ++j)
                ch[2 * h + j] =
                    _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(ab[j], k), add), 16);
        }
        // Bytes (c0 p0-3, c1 p0-3, c2 p0-3, c3 p0-3 | the same of p4-7), then pixel by pixel.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(ch[0], ch[1]),
                                                  _mm256_packus_epi32(ch[2], ch[3]));
        const __m256i order =
            _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1,
                             5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return _mm256_shuffle_epi8(bytes, order);
    }

    // The channel pairs (see pairs) of the taps ix[0..7] on the rows row0 and row0 + width.
    static GFX_LANES void rowPairs(const std::uint32_t *row0, int width, const std::int32_t *ix,
                                   bool near, __m256i pair[2][4])
    {
        rowPair(row0, ix, near, pair[0]);
        rowPair(row0 + width, ix, near, pair[1]);
    }

    // The channel pairs of the taps ix[0..7] on one row.
    static GFX_LANES void rowPair(const std::uint32_t *row, const std::int32_t *ix, bool near,
                                  __m256i pair[4])
    {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ix));
        if (near) {
            const __m256i d = _mm256_sub_epi32(idx, _mm256_set1_epi32(ix[0]));
            const std::uint32_t *p = row + ix[0];
            const __m256i l = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), d);
            const __m256i rt = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1)), d);
            pairs(_mm256_unpacklo_epi32(l, rt), _mm256_unpackhi_epi32(l, rt), pair);
        } else {
            const __m256i off =
                _mm256_permutevar8x32_epi32(idx, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
            const __m256i all = _mm256_set1_epi32(-1);
            pairs(gather(row, _mm256_castsi256_si128(off), all),
                  gather(row, _mm256_extracti128_si256(off, 1), all), pair);
        }
    }

    // Eight taps on one pair of rows, within nine texels and inside the picture: most draws
    // that neither turn nor shear place a program's taps so. Then two plain loads per row
    // replace the gathers, with the same texels and the same filter.
    struct RowTaps
    {
        alignas(32) std::int32_t ix[8];
        alignas(32) std::uint32_t weights[8];
        int iy = 0;
        __m256 fy;
    };
    static GFX_LANES bool rowTaps(const Sampler &s, float8 u, float8 v, RowTaps *out)
    {
        const __m256i ty = subTexel(v.v, s.m_fheight);
        const int ty0 = _mm256_cvtsi256_si32(ty);
        const int iy = ty0 >> 8;
        if (_mm256_movemask_ps(
                _mm256_castsi256_ps(_mm256_cmpeq_epi32(ty, _mm256_set1_epi32(ty0)))) != 0xff ||
            !(unsigned(iy) < unsigned(s.m_height - 1)))
            return false;
        const __m256i tx = subTexel(u.v, s.m_fwidth);
        const __m256i ix = _mm256_srai_epi32(tx, 8);
        const int ix0 = _mm256_cvtsi256_si32(ix);
        const __m256i d = _mm256_sub_epi32(ix, _mm256_set1_epi32(ix0));
        const __m256i near = _mm256_and_si256(_mm256_cmpgt_epi32(d, _mm256_set1_epi32(-1)),
                                              _mm256_cmpgt_epi32(_mm256_set1_epi32(8), d));
        if (_mm256_movemask_ps(_mm256_castsi256_ps(near)) != 0xff || ix0 < 0 || ix0 + 9 > s.m_width)
            return false;
        const __m256i wx = _mm256_and_si256(tx, _mm256_set1_epi32(255));
        _mm256_store_si256(reinterpret_cast<__m256i *>(out->ix), ix);
        _mm256_store_si256(reinterpret_cast<__m256i *>(out->weights),
                           _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), wx),
                                           _mm256_slli_epi32(wx, 16)));
        out->iy = iy;
        out->fy = _mm256_set1_ps(float(ty0 & 255) * (1.0f / 256.0f));
        return true;
    }
    static GFX_LANES color8 fetchRow(const Sampler &s, const RowTaps &t)
    {
        return twoRows(s.m_pixels + std::size_t(t.iy) * s.m_width, s.m_width, t.ix, t.weights, true,
                       t.fy);
    }

    static GFX_LANES color8 sample(const Sampler &s, float8 u, float8 v)
    {
        if (!s.m_pixels)
            return zero8();
        RowTaps row;
        if (rowTaps(s, u, v, &row))
            return fetchRow(s, row);
        return fetch(s, taps(s, u, v), u, v);
    }

    static GFX_LANES void samplePair(const Sampler &a, const Sampler &b, float8 u, float8 v,
                                     color8 *ca, color8 *cb)
    {
        if (a.m_width != b.m_width || a.m_height != b.m_height || !a.m_pixels || !b.m_pixels) {
            *ca = sample(a, u, v);
            *cb = sample(b, u, v);
            return;
        }
        RowTaps row;
        if (rowTaps(a, u, v, &row)) {
            *ca = fetchRow(a, row);
            *cb = fetchRow(b, row);
            return;
        }
        const Taps t = taps(a, u, v);
        *ca = fetch(a, t, u, v);
        *cb = fetch(b, t, u, v);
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

// sample8 of two samplers at the same points; where their sizes match, the points are placed
// once.
GFX_LANES void sample8(const Sampler &a, const Sampler &b, float8 u, float8 v, color8 *ca,
                       color8 *cb)
{
    detail::SamplerLanes::samplePair(a, b, u, v, ca, cb);
}

} // namespace gfx

#endif // GFX_HAS_LANES
