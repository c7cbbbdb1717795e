#pragma once

// Pixel programs: what a compiled pixel shader is on a GPU, written here as C++.
//
// HOW TO ADD A PROGRAM
//   1. Write a class with these static members and two functions:
//
//        struct FadeProgram
//        {
//            static constexpr const char *kGuid = "{4A6D681C-AC34-4027-8BA1-0EC99868FDC1}";
//            static constexpr int kInputs = 2;        // t0, t1 that the program samples
//            static constexpr int kSamplerSlot = 0;   // 0: s0 (border with the default sampler
//                                                     //    type), 1: s1 (mirror)
//            static constexpr int kConstantBytes = 144; // bytes it reads from b0 (0: none)
//
//            explicit FadeProgram(const gfx::ProgramInputs &in)   // once per band of rows
//                : a(in.t0), b(in.t1), c(in.block<ClipProperties1>()) {}
//            gfx::float4 operator()(float u, float v) const       // once per pixel
//            {
//                return gfx::lerp(a.sample(u, v), b.sample(u, v), c.progress);
//            }
//            gfx::Sampler a, b;
//            ClipProperties1 c;   // a struct with the exact byte layout of the constant block
//        };
//
//      (u, v) is the pixel's texture coordinate, perspective-correct, (0, 0) the top-left corner
//      of the quad. Samplers already carry the addressing the draw chose for kSamplerSlot.
//      The result is premultiplied RGBA in 0..1 (x = r, y = g, z = b, w = a); the device blends
//      it "over" the target, saturates it and rounds it to 8 bits.
//      Keep everything inline (no virtual call per pixel): the row loop is instantiated for the
//      class by ProgramCatalogue::add<P>(), so the compiler inlines operator() into it.
//   2. Register it explicitly in a function of your library:
//        void registerLibraryPrograms(gfx::ProgramCatalogue &catalogue)
//        { catalogue.add<FadeProgram>(); ... }
//      No static-initialiser self-registration: static libraries drop such objects.
//   3. The one catalogue of the program is set up in src/core/dxcore/shadercatalogue.cpp
//      (setUpShaderCatalogue). The engine's own programs are registered there, and that function
//      is the single place where the call for the library's effect and transition programs is
//      added (registerLibraryPrograms). Sources with programs must be compiled with
//      vve_exact_float_target (-O3 -ffp-contract=off) so that pictures are the same bytes in
//      every build and on every thread count.
//   Look-ups use the braced upper-case GUID exactly as written (case-sensitive); an unknown GUID
//   answers plat::kNotFound (0x80070490).

#include "platform/gfx/gfxtypes.h"
#include "platform/gfx/lanes.h"
#include "platform/gfx/sampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__GNUC__)
#define GFX_FLATTEN __attribute__((flatten))
#else
#define GFX_FLATTEN
#endif

namespace gfx {

// What a program sees of one draw.
struct ProgramInputs
{
    Sampler t0, t1;
    const std::uint8_t *constants = nullptr; // the bound block, constantBytes long
    int constantBytes = 0;
    int targetWidth = 0;
    int targetHeight = 0;

    // The constant block as a struct (missing bytes read as zero).
    template <class T> T block() const
    {
        static_assert(std::is_trivially_copyable<T>::value, "constant blocks are plain bytes");
        T b;
        std::memset(static_cast<void *>(&b), 0, sizeof(T));
        if (constants)
            std::memcpy(static_cast<void *>(&b), constants,
                        sizeof(T) < std::size_t(constantBytes) ? sizeof(T)
                                                               : std::size_t(constantBytes));
        return b;
    }
};

namespace detail {

struct AxisColumns;

struct Edge
{
    double a = 0, b = 0, c = 0; // inside when a*px + b*py + c > 0 (or == 0 on a top-left edge)
    bool topLeft = false;
};

// One draw, prepared by the device for its row bands.
struct RasterJob
{
    ProgramInputs inputs;
    std::uint32_t *target = nullptr;
    int targetStride = 0; // in pixels
    // (u*w, v*w, w) = q * (px, py, 1) at the pixel centre (px, py).
    double q[9] = {};
    bool perspective = false;
    bool cleared = false; // the target is zero where this draw writes: no need to blend
    Edge edges[4];
    int clipX0 = 0, clipX1 = 0; // pixel columns allowed by the viewport and the target
    // The column taps of an axis-aligned draw, placed once for all its bands (see
    // PixelProgram::prepare); null when the draw has none and each band places its own.
    const AxisColumns *columns = nullptr;
};

// The pixels [*x0, *x1) of row y that the quad covers; false when none.
bool rowSpan(const RasterJob &job, int y, int *x0, int *x1);

#if defined(__SSE2__)
// r, g, b, a lanes to the memory order b, g, r, a (and back: the same swap).
GFX_INLINE __m128 swapRedBlue(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));
}

// Saturate, scale to 255, round half up: UNORM8, from lanes in memory order.
GFX_INLINE std::uint32_t packBgra(__m128 v)
{
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f)); // NaN → 0
    v = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    __m128i i = _mm_cvttps_epi32(v);
    i = _mm_packs_epi32(i, i);
    i = _mm_packus_epi16(i, i);
    return std::uint32_t(_mm_cvtsi128_si32(i));
}
#endif

// Saturate, scale to 255, round half up: UNORM8.
GFX_INLINE std::uint32_t packPixel(float4 c)
{
#if defined(__SSE2__)
    // Built lane by lane from the members: as fast as a shuffle where the compiler sees through
    // the sampler's own shuffle, and faster in the render passes than one.
    return packBgra(_mm_set_ps(c.w, c.x, c.y, c.z)); // memory order b, g, r, a
#else
    const auto q = [](float v) { return std::uint32_t(saturate(v) * 255.0f + 0.5f); };
    return (q(c.w) << 24) | (q(c.x) << 16) | (q(c.y) << 8) | q(c.z);
#endif
}

// Premultiplied over: out = src + dst * (1 - src.a).
GFX_INLINE std::uint32_t blendPixel(float4 c, std::uint32_t dst)
{
    if (dst == 0u)
        return packPixel(c); // dst * (1 - a) adds exact zeros
    const float k = k255;
    const float ia = 1.0f - c.w;
#if defined(__SSE2__)
    // The same divisions, products and sums as below, one channel per lane.
    const __m128i z = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(dst));
    const __m128 d = _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, z), z)),
                                _mm_set1_ps(k));
    return packBgra(_mm_add_ps(swapRedBlue(toVec(c)), _mm_mul_ps(d, _mm_set1_ps(ia))));
#else
    const float4 d{float((dst >> 16) & 255u) / k, float((dst >> 8) & 255u) / k,
                   float(dst & 255u) / k, float(dst >> 24) / k};
    return packPixel(float4{c.x + d.x * ia, c.y + d.y * ia, c.z + d.z * ia, c.w + d.w * ia});
#endif
}

template <bool kPerspective>
GFX_INLINE void pixelCoord(const double *q, double ur, double vr, double wr, int x, float *u,
                           float *v)
{
    const double px = double(x) + 0.5;
    if (kPerspective) {
        const double w = q[6] * px + wr;
        *u = float((q[0] * px + ur) / w);
        *v = float((q[3] * px + vr) / w);
    } else {
        *u = float(q[0] * px + ur);
        *v = float(q[3] * px + vr);
    }
}

template <class P, bool kPerspective, bool kBlend>
inline void runRow(const P &prog, const RasterJob &job, std::uint32_t *dst, double py, int x0,
                   int x1)
{
    const double *q = job.q;
    const double ur = q[1] * py + q[2], vr = q[4] * py + q[5], wr = q[7] * py + q[8];
    int x = x0;
    // Four independent pixels per step keep more of the long sampling chain in flight.
    for (; x + 4 <= x1; x += 4) {
        float u[4], v[4];
        for (int k = 0; k < 4; ++k)
            pixelCoord<kPerspective>(q, ur, vr, wr, x + k, &u[k], &v[k]);
        const float4 c0 = prog(u[0], v[0]);
        const float4 c1 = prog(u[1], v[1]);
        const float4 c2 = prog(u[2], v[2]);
        const float4 c3 = prog(u[3], v[3]);
        dst[x] = kBlend ? blendPixel(c0, dst[x]) : packPixel(c0);
        dst[x + 1] = kBlend ? blendPixel(c1, dst[x + 1]) : packPixel(c1);
        dst[x + 2] = kBlend ? blendPixel(c2, dst[x + 2]) : packPixel(c2);
        dst[x + 3] = kBlend ? blendPixel(c3, dst[x + 3]) : packPixel(c3);
    }
    for (; x < x1; ++x) {
        float u, v;
        pixelCoord<kPerspective>(q, ur, vr, wr, x, &u, &v);
        const float4 c = prog(u, v);
        dst[x] = kBlend ? blendPixel(c, dst[x]) : packPixel(c);
    }
}

// A program with an eight-pixel form declares `static constexpr bool kLanes = true;` and
//     GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const;
// whose lane i is operator()(u[i], v[i]) bit for bit.
template <class P, class = void> struct HasLanes : std::false_type
{
};
template <class P> struct HasLanes<P, std::enable_if_t<P::kLanes>> : std::true_type
{
};

// A program whose colour depends only on one sample of t0 at an affine map of (u, v),
//     su = ax·u + bx·v + cx,  sv = ay·u + by·v + cy,
// also declares `static constexpr bool kAffineSample = true;`, `AffineSample affineSample() const`
// and `GFX_LANES color8 shade(color8 sampled) const` (lanes() = shade(sample8(...))). A draw that
// only scales and moves (no rotation, shear or perspective) then places the column taps once per
// band and blends two source rows per target row, with the same bytes.
struct AffineSample
{
    const Sampler *sampler = nullptr;
    float ax = 0, bx = 0, cx = 0, ay = 0, by = 0, cy = 0;
    // shade() gives back what it is given: the filtered texels are the result as they are.
    bool plainShade = false;
};

template <class P, class = void> struct HasAffineSample : std::false_type
{
};
template <class P> struct HasAffineSample<P, std::enable_if_t<P::kAffineSample>> : std::true_type
{
};

#if defined(GFX_HAS_LANES)
// pixelCoord for the pixels x + first .. x + first + 3, in the same double arithmetic.
template <bool kPerspective>
GFX_LANES void pixelCoords4(const double *q, double ur, double vr, double wr, int x, __m128 *u,
                            __m128 *v)
{
    const __m256d px = _mm256_add_pd(
        _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3))),
        _mm256_set1_pd(0.5));
    const __m256d a = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(q[0]), px), _mm256_set1_pd(ur));
    const __m256d b = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(q[3]), px), _mm256_set1_pd(vr));
    if (kPerspective) {
        const __m256d w =
            _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(q[6]), px), _mm256_set1_pd(wr));
        *u = _mm256_cvtpd_ps(_mm256_div_pd(a, w));
        *v = _mm256_cvtpd_ps(_mm256_div_pd(b, w));
    } else {
        *u = _mm256_cvtpd_ps(a);
        *v = _mm256_cvtpd_ps(b);
    }
}

// pixelCoord for the pixels x .. x + 7.
template <bool kPerspective>
GFX_LANES void pixelCoords8(const double *q, double ur, double vr, double wr, int x, float8 *u,
                            float8 *v)
{
    __m128 u0, v0, u1, v1;
    pixelCoords4<kPerspective>(q, ur, vr, wr, x, &u0, &v0);
    pixelCoords4<kPerspective>(q, ur, vr, wr, x + 4, &u1, &v1);
    u->v = _mm256_set_m128(u1, u0);
    v->v = _mm256_set_m128(v1, v0);
}

template <class P, bool kPerspective, bool kBlend>
GFX_LANES void runRowLanes(const P &prog, const RasterJob &job, std::uint32_t *dst, double py,
                           int x0, int x1)
{
    const double *q = job.q;
    const double ur = q[1] * py + q[2], vr = q[4] * py + q[5], wr = q[7] * py + q[8];
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        float8 u, v;
        pixelCoords8<kPerspective>(q, ur, vr, wr, x, &u, &v);
        const color8 c = prog.lanes(u, v);
        auto *out = reinterpret_cast<__m256i *>(dst + x);
        _mm256_storeu_si256(out, kBlend ? blendLanes(c, _mm256_loadu_si256(out)) : packLanes(c));
    }
    for (; x < x1; ++x) {
        float u, v;
        pixelCoord<kPerspective>(q, ur, vr, wr, x, &u, &v);
        const float4 c = prog(u, v);
        dst[x] = kBlend ? blendPixel(c, dst[x]) : packPixel(c);
    }
}

#endif

// The rows [y0, y1) of a band, each by Rows::run<kPerspective, kBlend> (a row loop).
template <class Rows, class P>
GFX_INLINE void runRows(const P &prog, const RasterJob &job, int y0, int y1)
{
    for (int y = y0; y < y1; ++y) {
        int x0 = 0, x1 = 0;
        if (!rowSpan(job, y, &x0, &x1))
            continue;
        std::uint32_t *dst = job.target + std::size_t(y) * job.targetStride;
        const double py = double(y) + 0.5;
        if (job.perspective) {
            if (job.cleared)
                Rows::template run<true, false>(prog, job, dst, py, x0, x1);
            else
                Rows::template run<true, true>(prog, job, dst, py, x0, x1);
        } else {
            if (job.cleared)
                Rows::template run<false, false>(prog, job, dst, py, x0, x1);
            else
                Rows::template run<false, true>(prog, job, dst, py, x0, x1);
        }
    }
}

struct OnePixelRows
{
    template <bool kPerspective, bool kBlend, class P>
    static GFX_INLINE void run(const P &prog, const RasterJob &job, std::uint32_t *dst, double py,
                               int x0, int x1)
    {
        runRow<P, kPerspective, kBlend>(prog, job, dst, py, x0, x1);
    }
};

#if defined(GFX_HAS_LANES)
struct LaneRows
{
    // Not always_inline: runRows is generic code; flatten in runBandLanes inlines it there.
    template <bool kPerspective, bool kBlend, class P>
    static inline __attribute__((target("avx2"))) void
    run(const P &prog, const RasterJob &job, std::uint32_t *dst, double py, int x0, int x1)
    {
        runRowLanes<P, kPerspective, kBlend>(prog, job, dst, py, x0, x1);
    }
};

template <class P>
__attribute__((target("avx2"), flatten, noinline)) void runBandLanes(const RasterJob &job, int y0,
                                                                     int y1)
{
    runRows<LaneRows>(P(job.inputs), job, y0, y1);
}
#endif

#if defined(GFX_HAS_LANES)
// The taps of the columns [clipX0, clipX1) of an axis-aligned draw: u does not change down a
// column, nor v along a row, so neither do the taps. Empty answer: the draw is not axis-aligned
// (or a coordinate is not finite) and takes the general rows.
struct AxisColumns
{
    std::vector<float> u;               // the pixel's u, as pixelCoord gives it on every row
    std::vector<std::int32_t> ix;       // left texel column
    std::vector<std::uint32_t> weights; // (256 - fx, fx) as 16-bit pairs
    // Per column x: 0 when a tap of x .. x + 7 is at or past an edge, 1 when all are inside, 2
    // when they are also near each other (see SamplerLanes::twoRows).
    std::vector<std::uint8_t> group;
};
bool axisColumns(const RasterJob &job, const AffineSample &a, int y0, AxisColumns *out);

// The horizontal blends (SamplerLanes::rowBlends) of the source rows that a band's target rows
// read, each row made once: the target rows of a draw that barely scales read a source row
// twice, once as their upper row and once as their lower one.
class RowBlendCache
{
public:
    // One chunk of eight columns: SamplerLanes::rowBlends.
    struct Blends
    {
        __m256i half[2];
    };

    // The blends of source row iy of the sampler for the chunks of eight columns from x0 on
    // (chunks whose taps are not all inside are left out). `keep`: blends the caller still
    // needs, not to be replaced.
    GFX_LANES const Blends *row(const Sampler &s, const AxisColumns &cols, int clipX0, int iy,
                                int x0, int x1, const Blends *keep)
    {
        for (Row &r : m_rows)
            if (r.iy == iy && r.x0 == x0 && r.x1 == x1)
                return r.data.get();
        Row &r = m_rows[0].data.get() == keep ? m_rows[1] : m_rows[0];
        const std::size_t chunks = std::size_t(std::max(0, (x1 - x0) / 8));
        if (r.capacity < chunks) {
            r.data.reset(new Blends[chunks]);
            r.capacity = chunks;
        }
        r.iy = iy;
        r.x0 = x0;
        r.x1 = x1;
        const std::uint32_t *texels = SamplerLanes::texels(s) + std::size_t(iy) * s.width();
        for (std::size_t k = 0; k < chunks; ++k) {
            const std::size_t i = std::size_t(x0 - clipX0) + 8 * k;
            if (const int g = cols.group[i])
                SamplerLanes::rowBlends(texels, &cols.ix[i], &cols.weights[i], g == 2,
                                        r.data[k].half);
        }
        return r.data.get();
    }

private:
    struct Row
    {
        int iy = -1, x0 = 0, x1 = 0;
        std::size_t capacity = 0;
        std::unique_ptr<Blends[]> data;
    };
    Row m_rows[2];
};

// `cache`: given when the program shades nothing and the target is cleared; the filter's bytes
// then come straight from integers, from the cached blends of the two source rows.
template <class P, bool kBlend>
GFX_LANES void runRowAxis(const P &prog, const RasterJob &job, const AffineSample &a,
                          const AxisColumns &cols, std::uint32_t *dst, double py, int x0, int x1,
                          RowBlendCache *cache)
{
    const double *q = job.q;
    float u0, v;
    pixelCoord<false>(q, q[1] * py + q[2], q[4] * py + q[5], 0.0, x0, &u0, &v);
    const Sampler &s = *a.sampler;
    const int ty = SamplerLanes::tapY(s, a.ay * 0.f + a.by * v + a.cy);
    const int iy = ty >> 8;
    if (!std::isfinite(v) || !(unsigned(iy) < unsigned(s.height() - 1))) {
        runRowLanes<P, false, kBlend>(prog, job, dst, py, x0, x1);
        return;
    }
    const __m256 fy = _mm256_set1_ps(float(ty & 255) * (1.0f / 256.0f));
    const std::uint32_t *row0 = SamplerLanes::texels(s) + std::size_t(iy) * s.width();
    const float8 vv = splat8(v);
    const RowBlendCache::Blends *top = nullptr, *bottom = nullptr;
    __m256i k = _mm256_setzero_si256();
    if (cache) {
        top = cache->row(s, cols, job.clipX0, iy, x0, x1, nullptr);
        bottom = cache->row(s, cols, job.clipX0, iy + 1, x0, x1, top);
        k = SamplerLanes::verticalWeights(ty & 255);
    }
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        const std::size_t i = std::size_t(x - job.clipX0);
        const int g = cols.group[i];
        auto *out = reinterpret_cast<__m256i *>(dst + x);
        if (cache && g) {
            const std::size_t at = std::size_t((x - x0) / 8);
            _mm256_storeu_si256(out,
                                SamplerLanes::packedFromBlends(top[at].half, bottom[at].half, k));
            continue;
        }
        const color8 c = g ? prog.shade(SamplerLanes::twoRows(row0, s.width(), &cols.ix[i],
                                                              &cols.weights[i], g == 2, fy))
                           : prog.lanes(float8{_mm256_loadu_ps(&cols.u[i])}, vv);
        _mm256_storeu_si256(out, kBlend ? blendLanes(c, _mm256_loadu_si256(out)) : packLanes(c));
    }
    for (; x < x1; ++x) {
        const float4 c = prog(cols.u[std::size_t(x - job.clipX0)], v);
        dst[x] = kBlend ? blendPixel(c, dst[x]) : packPixel(c);
    }
}

template <class P>
__attribute__((target("avx2"), flatten, noinline)) void runBandAxis(const RasterJob &job, int y0,
                                                                    int y1)
{
    const P prog(job.inputs);
    const AffineSample a = prog.affineSample();
    AxisColumns own;
    if (!job.columns && !axisColumns(job, a, y0, &own)) {
        runRows<LaneRows>(prog, job, y0, y1);
        return;
    }
    const AxisColumns &cols = job.columns ? *job.columns : own;
    RowBlendCache cache;
    // Nothing to shade or blend: the bytes come from the cached rows' integers.
    RowBlendCache *packed = job.cleared && a.plainShade ? &cache : nullptr;
    for (int y = y0; y < y1; ++y) {
        int x0 = 0, x1 = 0;
        if (!rowSpan(job, y, &x0, &x1))
            continue;
        std::uint32_t *dst = job.target + std::size_t(y) * job.targetStride;
        const double py = double(y) + 0.5;
        if (job.cleared)
            runRowAxis<P, false>(prog, job, a, cols, dst, py, x0, x1, packed);
        else
            runRowAxis<P, true>(prog, job, a, cols, dst, py, x0, x1, nullptr);
    }
}
#endif

// flatten: the program's operator() and the sampler are inlined into the row loop.
template <class P> GFX_FLATTEN void runBand(const RasterJob &job, int y0, int y1)
{
#if defined(GFX_HAS_LANES)
    if constexpr (HasLanes<P>::value) {
        if (lanesAvailable()) {
            if constexpr (HasAffineSample<P>::value)
                runBandAxis<P>(job, y0, y1);
            else
                runBandLanes<P>(job, y0, y1);
            return;
        }
    }
#endif
    runRows<OnePixelRows>(P(job.inputs), job, y0, y1);
}

using BandFn = void (*)(const RasterJob &, int y0, int y1);
using PrepareFn = bool (*)(const RasterJob &, AxisColumns *);

#if defined(GFX_HAS_LANES)
// The column taps of a draw for all of its bands: they are the same on every row, and placing
// them is as much work as a few rows. False when the draw takes another path.
template <class P>
__attribute__((target("avx2"), noinline)) bool prepareColumns(const RasterJob &job,
                                                              AxisColumns *out)
{
    return lanesAvailable() && axisColumns(job, P(job.inputs).affineSample(), 0, out);
}
#endif

template <class P, class = void> struct IsPlainCopy : std::false_type
{
};
template <class P> struct IsPlainCopy<P, std::enable_if_t<P::kPlainCopy>> : std::true_type
{
};

} // namespace detail

using detail::AffineSample;

// A registered program: the stand-in for a compiled pixel shader object. Entries live as long
// as their catalogue.
class PixelProgram
{
public:
    QString guid;         // "{174B310F-1345-4AD4-9A7F-92855532AC69}"
    QString resourceName; // "174B310F13454AD49A7F92855532AC69"
    int inputs = 1;
    int samplerSlot = 0;
    int constantBytes = 0;
    // The program returns t0 sampled at (u, v), nothing else: the device may copy texels
    // directly when the draw maps texels one to one.
    bool plainCopy = false;
    detail::BandFn run = nullptr;
    // Work shared by every band of a draw, done once before the bands run; null when none.
    detail::PrepareFn prepare = nullptr;
};

class ProgramCatalogue
{
public:
    ProgramCatalogue() = default;
    ProgramCatalogue(const ProgramCatalogue &) = delete;
    ProgramCatalogue &operator=(const ProgramCatalogue &) = delete;

    // Registers P under P::kGuid. False (and nothing changed) for a malformed GUID or one that
    // is already registered.
    template <class P> bool add() { return add<P>(QString::fromLatin1(P::kGuid)); }
    // Registers P under another GUID (one program class serving several GUIDs).
    template <class P> bool add(const QString &guid)
    {
        static_assert(P::kInputs >= 0 && P::kInputs <= 2, "at most two inputs");
        static_assert(P::kSamplerSlot == 0 || P::kSamplerSlot == 1, "sampler slot s0 or s1");
        static_assert(P::kConstantBytes % 16 == 0, "constant blocks are multiples of 16 bytes");
        auto entry = std::make_unique<PixelProgram>();
        entry->guid = guid;
        entry->inputs = P::kInputs;
        entry->samplerSlot = P::kSamplerSlot;
        entry->constantBytes = P::kConstantBytes;
        entry->plainCopy = detail::IsPlainCopy<P>::value;
        entry->run = &detail::runBand<P>;
#if defined(GFX_HAS_LANES)
        if constexpr (detail::HasLanes<P>::value && detail::HasAffineSample<P>::value)
            entry->prepare = &detail::prepareColumns<P>;
#endif
        return insert(std::move(entry));
    }

    // The program of a braced upper-case GUID, or null.
    const PixelProgram *find(const QString &guid) const;
    // The program of a resource name: the GUID's 32 digits without braces and dashes, or null.
    const PixelProgram *findByResourceName(const QString &name) const;
    // find() as a result: kOk, or kNotFound (0x80070490) for an unknown GUID.
    plat::Result lookup(const QString &guid, const PixelProgram **out) const;

    int size() const { return int(m_entries.size()); }
    QStringList guids() const;

    // "{174B310F-...}" → "174B310F13454AD49A7F92855532AC69"; empty when not a braced GUID.
    static QString resourceNameOf(const QString &guid);

private:
    bool insert(std::unique_ptr<PixelProgram> entry);

    std::vector<std::unique_ptr<PixelProgram>> m_entries;
    QHash<QString, const PixelProgram *> m_byGuid;
    QHash<QString, const PixelProgram *> m_byResource;
};

} // namespace gfx
