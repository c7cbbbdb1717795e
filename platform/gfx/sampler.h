#pragma once

#include "platform/gfx/gfxtypes.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define GFX_INLINE inline __attribute__((always_inline))
#else
#define GFX_INLINE inline
#endif

namespace gfx {

namespace detail {
struct SamplerLanes;
}

// How coordinates outside 0..1 are answered.
// Border: transparent black. Mirror: the picture flipped at every edge. Clamp: the edge texel,
// which is what a program gets in a sampler slot the draw left unbound.
enum class AddressMode { Clamp = 0, Border = 1, Mirror = 2 };

// One bound input texture with its sampler: bilinear filtering, texel centres at +0.5.
// A default-constructed (unbound) sampler reads (0, 0, 0, 0) everywhere.
class Sampler
{
public:
    Sampler() = default;
    Sampler(const std::uint32_t *pixels, int width, int height, AddressMode mode)
        : m_pixels(pixels), m_width(width), m_height(height), m_fwidth(float(width)),
          m_fheight(float(height)), m_mode(mode)
    {}

    bool bound() const { return m_pixels != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    AddressMode addressMode() const { return m_mode; }

    float4 sample(float2 uv) const { return sample(uv.x, uv.y); }
    float4 sample(float u, float v) const;

    // One texel by integer position, addressed but not filtered.
    float4 load(int x, int y) const;

private:
    friend struct detail::SamplerLanes;

    static int mirrorIndex(int i, int n)
    {
        const int period = 2 * n;
        i %= period;
        if (i < 0)
            i += period;
        return i < n ? i : period - 1 - i;
    }
    // Index of a tap, or -1 for the border.
    int address(int i, int n) const
    {
        if (i >= 0 && i < n)
            return i;
        switch (m_mode) {
        case AddressMode::Border:
            return -1;
        case AddressMode::Mirror:
            return mirrorIndex(i, n);
        case AddressMode::Clamp:
        default:
            return i < 0 ? 0 : n - 1;
        }
    }
    std::uint32_t texel(int x, int y) const
    {
        return (x < 0 || y < 0) ? 0u : m_pixels[std::size_t(y) * m_width + x];
    }
    // Texel coordinate in 1/256 units, rounded to nearest; NaN and huge values are clamped.
    static int subTexel(float t)
    {
#if defined(__SSE2__)
        // Round to nearest (the default rounding mode); NaN and huge values are clamped.
        const __m128 v = _mm_set_ss(t * 256.0f);
        return _mm_cvtss_si32(_mm_min_ss(_mm_max_ss(v, _mm_set_ss(-1.0e9f)), _mm_set_ss(1.0e9f)));
#else
        float s = t * 256.0f;
        s = s > -1.0e9f ? (s < 1.0e9f ? s : 1.0e9f) : -1.0e9f;
        return int(std::nearbyint(s));
#endif
    }

    const std::uint32_t *m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    float m_fwidth = 0.f;
    float m_fheight = 0.f;
    AddressMode m_mode = AddressMode::Clamp;
};

namespace detail {
// 8-bit values become floats by a true division, so that 255 is exactly 1.0.
constexpr float k255 = 255.0f;

// Horizontal filter weights per sub-texel position: 256 - f for the left texel's four
// channels, f for the right one's.
struct BilinearWeights
{
    alignas(16) std::uint16_t w[256][8];
    constexpr BilinearWeights() : w()
    {
        for (int f = 0; f < 256; ++f)
            for (int c = 0; c < 8; ++c)
                w[f][c] = std::uint16_t(c < 4 ? 256 - f : f);
    }
};
inline constexpr BilinearWeights kBilinearWeights{};
} // namespace detail

GFX_INLINE float4 Sampler::load(int x, int y) const
{
    if (!m_pixels)
        return {};
    const std::uint32_t p = texel(address(x, m_width), address(y, m_height));
    const float k = detail::k255;
    return {float((p >> 16) & 255u) / k, float((p >> 8) & 255u) / k, float(p & 255u) / k,
            float(p >> 24) / k};
}

GFX_INLINE float4 Sampler::sample(float u, float v) const
{
    if (!m_pixels)
        return {};
    // Filter weights have 8 bits of sub-texel precision, as on graphics hardware: sampling a
    // hair away from a texel centre reads that texel exactly.
    const int tx = subTexel(u * m_fwidth - 0.5f);
    const int ty = subTexel(v * m_fheight - 0.5f);
    const int ix = tx >> 8;
    const int iy = ty >> 8;
    const int wx = tx & 255;
    const float fy = float(ty & 255) * (1.0f / 256.0f);
    const bool inside =
        unsigned(ix) < unsigned(m_width - 1) && unsigned(iy) < unsigned(m_height - 1);
#if defined(__SSE2__)
    // Two texels per row in one register; the horizontal blend in 16-bit integers is exactly
    // 256 times the float blend (products stay below 65536), the vertical one in float.
    __m128i row0, row1;
    if (inside) {
        const std::uint32_t *r0 = m_pixels + std::size_t(iy) * m_width + ix;
        row0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0));
        row1 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0 + m_width));
    } else {
        if (m_mode == AddressMode::Border &&
            (ix < -1 || ix >= m_width || iy < -1 || iy >= m_height))
            return {}; // all four taps in the border
        const int x0 = address(ix, m_width), x1 = address(ix + 1, m_width);
        const int y0 = address(iy, m_height), y1 = address(iy + 1, m_height);
        row0 = _mm_set_epi32(0, 0, int(texel(x1, y0)), int(texel(x0, y0)));
        row1 = _mm_set_epi32(0, 0, int(texel(x1, y1)), int(texel(x0, y1)));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights =
        _mm_load_si128(reinterpret_cast<const __m128i *>(detail::kBilinearWeights.w[wx]));
    __m128i t = _mm_mullo_epi16(_mm_unpacklo_epi8(row0, zero), weights);
    __m128i b = _mm_mullo_epi16(_mm_unpacklo_epi8(row1, zero), weights);
    t = _mm_add_epi16(t, _mm_srli_si128(t, 8));
    b = _mm_add_epi16(b, _mm_srli_si128(b, 8));
    const __m128 top = _mm_cvtepi32_ps(_mm_unpacklo_epi16(t, zero));
    const __m128 bottom = _mm_cvtepi32_ps(_mm_unpacklo_epi16(b, zero));
    const __m128 r =
        _mm_div_ps(_mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), _mm_set1_ps(fy))),
                   _mm_set1_ps(detail::k255 * 256.0f));
    return detail::fromVec(_mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 0, 1, 2))); // b, g, r, a → rgba
#else
    std::uint32_t p00, p10, p01, p11;
    if (inside) {
        const std::uint32_t *r0 = m_pixels + std::size_t(iy) * m_width + ix;
        p00 = r0[0];
        p10 = r0[1];
        p01 = r0[m_width];
        p11 = r0[m_width + 1];
    } else {
        const int x0 = address(ix, m_width), x1 = address(ix + 1, m_width);
        const int y0 = address(iy, m_height), y1 = address(iy + 1, m_height);
        p00 = texel(x0, y0);
        p10 = texel(x1, y0);
        p01 = texel(x0, y1);
        p11 = texel(x1, y1);
    }
    const float fx = float(wx) * (1.0f / 256.0f);
    float out[4];
    for (int c = 0; c < 4; ++c) {
        const int s = c * 8;
        const float a00 = float((p00 >> s) & 255u), a10 = float((p10 >> s) & 255u);
        const float a01 = float((p01 >> s) & 255u), a11 = float((p11 >> s) & 255u);
        const float top = a00 + (a10 - a00) * fx;
        const float bottom = a01 + (a11 - a01) * fx;
        out[c] = (top + (bottom - top) * fy) / detail::k255;
    }
    return {out[2], out[1], out[0], out[3]};
#endif
}

} // namespace gfx
