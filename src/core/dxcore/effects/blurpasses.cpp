#include "core/dxcore/effects/blurpasses.h"

#include "platform/gfx/program.h"

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define BLUR_AVX2 1
#endif

namespace blurpasses {
namespace {

constexpr float kWeights[9] = {0.0162162f, 0.0540541f, 0.121622f,  0.194595f, 0.227027f,
                               0.194595f,  0.121622f,  0.0540541f, 0.0162162f};

// Four channels (b, g, r, a as stored) in 0..255.
#if defined(__SSE2__)
struct V4
{
    __m128 v;
    static V4 zero() { return {_mm_setzero_ps()}; }
    static V4 load(const float *p) { return {_mm_loadu_ps(p)}; }
    static V4 unpack(std::uint32_t p)
    {
        const __m128i z = _mm_setzero_si128();
        const __m128i b = _mm_cvtsi32_si128(int(p));
        return {_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, z), z))};
    }
    void store(float *p) const { _mm_storeu_ps(p, v); }
    V4 operator+(V4 o) const { return {_mm_add_ps(v, o.v)}; }
    V4 operator-(V4 o) const { return {_mm_sub_ps(v, o.v)}; }
    V4 operator*(float s) const { return {_mm_mul_ps(v, _mm_set1_ps(s))}; }
};
#else
struct V4
{
    float v[4];
    static V4 zero() { return {{0, 0, 0, 0}}; }
    static V4 load(const float *p) { return {{p[0], p[1], p[2], p[3]}}; }
    static V4 unpack(std::uint32_t p)
    {
        return {{float(p & 255u), float((p >> 8) & 255u), float((p >> 16) & 255u), float(p >> 24)}};
    }
    void store(float *p) const
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }
    V4 operator+(V4 o) const
    {
        return {{v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2], v[3] + o.v[3]}};
    }
    V4 operator-(V4 o) const
    {
        return {{v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2], v[3] - o.v[3]}};
    }
    V4 operator*(float s) const { return {{v[0] * s, v[1] * s, v[2] * s, v[3] * s}}; }
};
#endif

// f: b, g, r, a in 0..255.
inline std::uint32_t packChannels(const float *f, bool opaque)
{
    const float k = 1.0f / 255.0f;
    return gfx::detail::packPixel(
        gfx::float4{f[2] * k, f[1] * k, f[0] * k, opaque ? 1.0f : f[3] * k});
}

inline std::uint32_t pack(V4 c, bool opaque)
{
    float f[4];
    c.store(f);
    return packChannels(f, opaque);
}

#if defined(BLUR_AVX2)
// Two pixels per 256-bit register: the same IEEE operations lane by lane as the SSE loops (no
// fused multiply-add), so the bytes do not change.
bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// The weighted sum down the columns for pixels [x0, x1); returns where it stopped.
__attribute__((target("avx2"))) int sumRowsAvx2(const float *const *rows, const float *weights,
                                                int count, int x0, int x1, std::uint32_t *out)
{
    int x = x0;
    alignas(32) float f[16];
    for (; x + 4 <= x1; x += 4) {
        __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
        for (int n = 0; n < count; ++n) {
            const __m256 w = _mm256_set1_ps(weights[n]);
            s0 = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_loadu_ps(rows[n] + 4 * x), w));
            s1 = _mm256_add_ps(s1, _mm256_mul_ps(_mm256_loadu_ps(rows[n] + 4 * x + 8), w));
        }
        _mm256_store_ps(f, s0);
        _mm256_store_ps(f + 8, s1);
        for (int k = 0; k < 4; ++k)
            out[x + k] = packChannels(f + 4 * k, true);
    }
    return x;
}

// a + (b - a) * t for pixels [x0, x1) of two rows of channels; returns where it stopped.
__attribute__((target("avx2"))) int lerpRowsAvx2(const float *a, const float *b, float t, int x0,
                                                 int x1, std::uint32_t *out)
{
    int x = x0;
    alignas(32) float f[8];
    const __m256 w = _mm256_set1_ps(t);
    for (; x + 2 <= x1; x += 2) {
        const __m256 va = _mm256_loadu_ps(a + 4 * x);
        _mm256_store_ps(
            f, _mm256_add_ps(va, _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(b + 4 * x), va), w)));
        out[x] = packChannels(f, false);
        out[x + 1] = packChannels(f + 4, false);
    }
    return x;
}

// The two source rows mixed into a line of channels for texels [c0, c1); returns where it stopped.
__attribute__((target("avx2"))) int mixRowsAvx2(const std::uint32_t *r0, const std::uint32_t *r1,
                                                float t, int c0, int c1, float *line)
{
    int c = c0;
    const __m256 w = _mm256_set1_ps(t);
    for (; c + 2 <= c1; c += 2) {
        const __m256 a = _mm256_cvtepi32_ps(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0 + c))));
        const __m256 b = _mm256_cvtepi32_ps(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r1 + c))));
        _mm256_storeu_ps(line + 4 * c, _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), w)));
    }
    return c;
}
#endif

int mirror(int i, int n)
{
    const int period = 2 * n;
    i %= period;
    if (i < 0)
        i += period;
    return i < n ? i : period - 1 - i;
}

// Bilinear taps along one axis: the two texels and the weight of the second.
struct Tap
{
    int i0, i1;
    float f;
};

Tap tapAt(float t, int n)
{
    const float tx = t * float(n) - 0.5f;
    const float fl = std::floor(tx);
    const int i = int(fl);
    return {mirror(i, n), mirror(i + 1, n), tx - fl};
}

// The nine bilinear taps of one output column (or row) folded into weights per texel: taps that
// share a texel (neighbouring taps one texel apart) add their weights.
struct Footprint
{
    int count = 0;
    int index[18];
    float weight[18];

    void add(int i, float w)
    {
        for (int n = 0; n < count; ++n)
            if (index[n] == i) {
                weight[n] += w;
                return;
            }
        index[count] = i;
        weight[count] = w;
        ++count;
    }
};

Footprint footprint(float t, float step, int n)
{
    Footprint f;
    for (int k = -4; k <= 4; ++k) {
        const Tap tap = tapAt(t + float(k) * step, n);
        f.add(tap.i0, (1.0f - tap.f) * kWeights[k + 4]);
        f.add(tap.i1, tap.f * kWeights[k + 4]);
    }
    return f;
}

// Texture coordinate of the centre of pixel i of n, as the rasterizer computes it.
float centre(int i, int n)
{
    return float((double(i) + 0.5) / double(n));
}

bool inBlur(const BlurParams &p, float v)
{
    const bool band = p.fromY <= v && v < p.toY;
    return band != ((p.flags & 1u) != 0u);
}

inline V4 lerp(const float *a, const float *b, float f)
{
    const V4 x = V4::load(a);
    return x + (V4::load(b) - x) * f;
}

// Horizontal pass: per output row the two source rows are mixed once into a line, then each
// tap is two weighted entries of it.
void horizontal(gfx::Device *device, const gfx::Texture &src, gfx::Texture &dst,
                const BlurParams &p)
{
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    std::vector<Footprint> taps(static_cast<std::size_t>(dw));
    std::vector<Tap> plain(static_cast<std::size_t>(dw));
    for (int x = 0; x < dw; ++x) {
        const float u = centre(x, dw);
        taps[std::size_t(x)] = footprint(u, p.hstep, sw);
        plain[std::size_t(x)] = tapAt(u, sw);
    }
    device->parallelRows(dh, [&](int y0, int y1) {
        std::vector<float> line(std::size_t(sw) * 4);
        for (int y = y0; y < y1; ++y) {
            const float v = centre(y, dh);
            const Tap row = tapAt(v, sh);
            const std::uint32_t *r0 = src.row(row.i0), *r1 = src.row(row.i1);
            int c = 0;
#if defined(BLUR_AVX2)
            if (hasAvx2())
                c = mixRowsAvx2(r0, r1, row.f, 0, sw, line.data());
#endif
            for (; c < sw; ++c) {
                const V4 a = V4::unpack(r0[c]);
                (a + (V4::unpack(r1[c]) - a) * row.f).store(&line[std::size_t(c) * 4]);
            }
            const float *l = line.data();
            std::uint32_t *out = dst.row(y);
            if (!inBlur(p, v)) {
                for (int x = 0; x < dw; ++x) {
                    const Tap &t = plain[std::size_t(x)];
                    out[x] = pack(lerp(l + 4 * t.i0, l + 4 * t.i1, t.f), false);
                }
                continue;
            }
            for (int x = 0; x < dw; ++x) {
                const Footprint &f = taps[std::size_t(x)];
                V4 sum = V4::zero();
                for (int n = 0; n < f.count; ++n)
                    sum = sum + V4::load(l + 4 * f.index[n]) * f.weight[n];
                out[x] = pack(sum, true);
            }
        }
    });
}

// Vertical pass (and the stretch): the source is first resampled across into `cols` (one
// column tap per output column), then each output pixel sums weighted entries down a column.
void vertical(gfx::Device *device, const gfx::Texture &src, gfx::Texture &dst, const BlurParams &p,
              bool neverBlur, Scratch *scratch)
{
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    std::vector<Tap> columns(static_cast<std::size_t>(dw));
    for (int x = 0; x < dw; ++x)
        columns[std::size_t(x)] = tapAt(centre(x, dw), sw);
    const std::size_t stride = std::size_t(dw) * 4;
    float *const cols = scratch->get(std::size_t(sh) * stride);
    device->parallelRows(sh, [&](int r0, int r1) {
        for (int r = r0; r < r1; ++r) {
            const std::uint32_t *in = src.row(r);
            float *out = &cols[std::size_t(r) * stride];
            for (int x = 0; x < dw; ++x) {
                const Tap &t = columns[std::size_t(x)];
                const V4 a = V4::unpack(in[t.i0]);
                (a + (V4::unpack(in[t.i1]) - a) * t.f).store(out + 4 * x);
            }
        }
    });
    device->parallelRows(dh, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const float v = centre(y, dh);
            std::uint32_t *out = dst.row(y);
            if (neverBlur || !inBlur(p, v)) {
                const Tap t = tapAt(v, sh);
                const float *a = &cols[std::size_t(t.i0) * stride];
                const float *b = &cols[std::size_t(t.i1) * stride];
                int x = 0;
#if defined(BLUR_AVX2)
                if (hasAvx2())
                    x = lerpRowsAvx2(a, b, t.f, 0, dw, out);
#endif
                for (; x < dw; ++x)
                    out[x] = pack(lerp(a + 4 * x, b + 4 * x, t.f), false);
                continue;
            }
            const Footprint f = footprint(v, p.vstep, sh);
            const float *rows[18];
            for (int n = 0; n < f.count; ++n)
                rows[n] = &cols[std::size_t(f.index[n]) * stride];
            int x = 0;
#if defined(BLUR_AVX2)
            if (hasAvx2())
                x = sumRowsAvx2(rows, f.weight, f.count, 0, dw, out);
#endif
            for (; x < dw; ++x) {
                V4 sum = V4::zero();
                for (int n = 0; n < f.count; ++n)
                    sum = sum + V4::load(rows[n] + 4 * x) * f.weight[n];
                out[x] = pack(sum, true);
            }
        }
    });
}

} // namespace

float *Scratch::get(std::size_t floats)
{
    if (floats > m_size) {
        m_data.reset(new float[floats]); // not cleared: every entry is written before it is read
        m_size = floats;
    }
    return m_data.get();
}

bool separablePass(gfx::Device *device, const gfx::Texture &src, gfx::Texture &dst,
                   const BlurParams &params, Scratch *scratch)
{
    if (params.vstep == 0.0f)
        horizontal(device, src, dst, params);
    else if (params.hstep == 0.0f)
        vertical(device, src, dst, params, false, scratch);
    else
        return false;
    return true;
}

void upscale(gfx::Device *device, const gfx::Texture &src, gfx::Texture &dst, Scratch *scratch)
{
    vertical(device, src, dst, BlurParams{}, true, scratch);
}

} // namespace blurpasses
