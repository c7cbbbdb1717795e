#include "platform/media/yuvfit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#define YUVFIT_HAS_AVX2 1
#include <immintrin.h>
#endif

namespace plat::media {

// Named rather than anonymous: YuvFit::Private holds these types.
namespace yuvfitdetail {

// Fitted samples carry 7 fraction bits (value * 128): the colour step after them then stays well
// within a step of the exact result, and 255 * 128 still fits a signed 16-bit lane.
constexpr int kHalf = 1 << 14; // 128 in those units

// Edge copies on either side of a blended source row, so that taps need no clamping and the
// 16-byte loads of the AVX2 form stay inside the row.
constexpr int kPad = 16;

// Where output sample i of n reads a source axis of m texels, in 1/256 texel. Positions beyond
// [-1, m] read the same edge texels as those ends, so they are held there.
long tapPosition(int i, int n, int m, double start, double size)
{
    double t = ((i + 0.5) / n - start) / size * m - 0.5;
    if (!(t >= -1.0)) // NaN too
        t = -1.0;
    t = std::min(t, double(m)) * 256.0;
    // std::lround without the library call (halves away from zero); the conversion truncates.
    double r = double(long(t));
    if (std::abs(t - r) >= 0.5)
        r += t < 0 ? -1.0 : 1.0;
    return long(r);
}

// An output row's two source rows and the weight of the second.
struct RowTap
{
    int row0, row1, weight;
};

RowTap rowTap(int i, int n, int m, double start, double size)
{
    const long t = tapPosition(i, n, m, start, size);
    const int index = int(t >> 8);
    return {std::clamp(index, 0, m - 1), std::clamp(index + 1, 0, m - 1), int(t & 255)};
}

// Sixteen outputs whose taps lie within a few texels: AVX2 gathers them with one byte shuffle per
// half instead of a gather.
struct Block
{
    std::int8_t mask[32];
    std::int16_t weight[16]; // weight << 7, for the rounding high multiply
    int base[2];             // first texel of each half
    bool lanes;
};

// The column taps of one plane: the left tap's texel (-1 for the left edge copy) and the right
// one's weight.
struct Columns
{
    int count = 0;
    std::vector<int> index;
    std::vector<std::uint8_t> weight;
    std::vector<Block> blocks;

    Columns(int n, int m, double start, double size) : count(n), index(n), weight(n)
    {
        for (int x = 0; x < n; ++x) {
            const long t = tapPosition(x, n, m, start, size);
            index[x] = std::min(int(t >> 8), m - 1);
            weight[x] = std::uint8_t(t & 255);
        }
        blocks.resize(n / 16);
        for (int b = 0; b < n / 16; ++b) {
            Block &k = blocks[b];
            k.lanes = true;
            for (int half = 0; half < 2; ++half) {
                const int x0 = 16 * b + 8 * half;
                k.base[half] = index[x0];
                for (int i = 0; i < 8; ++i) {
                    const int rel = index[x0 + i] - k.base[half];
                    k.lanes = k.lanes && rel >= 0 && rel < 8;
                    k.mask[16 * half + 2 * i] = std::int8_t(2 * std::clamp(rel, 0, 7));
                    k.mask[16 * half + 2 * i + 1] = std::int8_t(2 * std::clamp(rel, 0, 7) + 1);
                    k.weight[8 * half + i] = std::int16_t(weight[x0 + i] << 7);
                }
            }
        }
    }
};

// The colour step in fixed point: Q14 coefficients on Q7 samples, sums in Q6. Between these
// matrices and ranges no coefficient reaches 1.2 and a luma sum stays below 24000 in its 16-bit
// lane.
struct Conversion
{
    bool active = false;
    int yGain = 0;              // output luma per source luma; applied by a 16-bit high multiply
    int yFromU = 0, yFromV = 0; // output luma per source chroma
    int yAdd = 0;               // in 2^6, with the rounding of the final shift
    int uFromU = 0, uFromV = 0, uAdd = 0;
    int vFromU = 0, vFromV = 0, vAdd = 0;
    int yMin = 0, yMax = 255, cMin = 0, cMax = 255;
};

// R'G'B' to Y'CbCr (rows Y, Cb, Cr) and back, for one matrix.
void yccFromRgb(YuvMatrix matrix, double m[3][3])
{
    const double kr = matrix == YuvMatrix::Bt601 ? 0.299 : 0.2126;
    const double kb = matrix == YuvMatrix::Bt601 ? 0.114 : 0.0722;
    const double kg = 1.0 - kr - kb;
    const double rows[3][3] = {{kr, kg, kb},
                               {-kr / (2 * (1 - kb)), -kg / (2 * (1 - kb)), 0.5},
                               {0.5, -kg / (2 * (1 - kr)), -kb / (2 * (1 - kr))}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &m[0][0]);
}

void rgbFromYcc(YuvMatrix matrix, double m[3][3])
{
    const double kr = matrix == YuvMatrix::Bt601 ? 0.299 : 0.2126;
    const double kb = matrix == YuvMatrix::Bt601 ? 0.114 : 0.0722;
    const double kg = 1.0 - kr - kb;
    const double rows[3][3] = {{1, 0, 2 * (1 - kr)},
                               {1, -2 * kb * (1 - kb) / kg, -2 * kr * (1 - kr) / kg},
                               {1, 2 * (1 - kb), 0}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &m[0][0]);
}

int q(double v, int bits)
{
    return int(std::lround(v * double(1 << bits)));
}

Conversion conversion(const YuvColour &from, const YuvColour &to)
{
    Conversion c;
    c.yMin = to.fullRange ? 0 : 16;
    c.yMax = to.fullRange ? 255 : 235;
    c.cMin = to.fullRange ? 0 : 16;
    c.cMax = to.fullRange ? 255 : 240;
    if (from == to)
        return c;
    c.active = true;
    // Normalised Y'CbCr in, normalised Y'CbCr out; one matrix only when the matrices differ.
    double n[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (from.matrix != to.matrix) {
        double toRgb[3][3], toYcc[3][3];
        rgbFromYcc(from.matrix, toRgb);
        yccFromRgb(to.matrix, toYcc);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                n[i][j] = 0;
                for (int k = 0; k < 3; ++k)
                    n[i][j] += toYcc[i][k] * toRgb[k][j];
            }
    }
    const double inScale[3] = {from.fullRange ? 255.0 : 219.0, from.fullRange ? 255.0 : 224.0,
                               from.fullRange ? 255.0 : 224.0};
    const double outScale[3] = {to.fullRange ? 255.0 : 219.0, to.fullRange ? 255.0 : 224.0,
                                to.fullRange ? 255.0 : 224.0};
    // On bytes: out = m * (in - inOffset) + outOffset. Chroma does not depend on luma (grey stays
    // grey under either matrix), so its luma column is left out.
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = outScale[i] * n[i][j] / inScale[j];
    const double yIn = from.fullRange ? 0.0 : 16.0, yOut = to.fullRange ? 0.0 : 16.0;
    // Chroma enters centred on 128, luma as it is.
    const double yConst = yOut - m[0][0] * yIn;
    c.yGain = q(m[0][0], 14);
    c.yFromU = q(m[0][1], 14);
    c.yFromV = q(m[0][2], 14);
    c.yAdd = q(yConst, 6) + 32;
    c.uFromU = q(m[1][1], 14);
    c.uFromV = q(m[1][2], 14);
    c.uAdd = (128 << 6) + 32;
    c.vFromU = q(m[2][1], 14);
    c.vFromV = q(m[2][2], 14);
    c.vAdd = (128 << 6) + 32;
    return c;
}

// Two source rows blended into a padded row of Q7 samples.
void blendRowPlain(const std::uint8_t *r0, const std::uint8_t *r1, int weight, int from, int n,
                   std::int16_t *out)
{
    for (int i = from; i < n; ++i)
        out[i] = std::int16_t((r0[i] * (256 - weight) + r1[i] * weight + 1) >> 1);
}

void padRow(std::int16_t *row, int n)
{
    std::fill(row - kPad, row, row[0]);
    std::fill(row + n, row + n + kPad, row[n - 1]);
}

inline int fitOne(const std::int16_t *row, int index, int weight)
{
    const int l = row[index], r = row[index + 1];
    return l + (((r - l) * weight + 128) >> 8);
}

inline std::uint8_t lumaOne(int fitted, int chromaTerm, const Conversion &c)
{
    if (!c.active)
        return std::uint8_t((fitted + 64) >> 7);
    const int scaled = int((unsigned(fitted * 2) * unsigned(c.yGain)) >> 16);
    return std::uint8_t(std::clamp((scaled + chromaTerm) >> 6, c.yMin, c.yMax));
}

void lumaPlain(const std::int16_t *row, const Columns &cols, const std::int16_t *chromaTerm,
               const Conversion &c, int from, std::uint8_t *out)
{
    for (int x = from; x < cols.count; ++x)
        out[x] = lumaOne(fitOne(row, cols.index[x], cols.weight[x]), chromaTerm[x], c);
}

void fitPlain(const std::int16_t *row, const Columns &cols, int from, int to, std::int16_t *out)
{
    for (int x = from; x < to; ++x)
        out[x] = std::int16_t(fitOne(row, cols.index[x], cols.weight[x]));
}

// A Q7 sample times a Q14 coefficient in Q6, rounded: what the rounding high multiply gives.
inline int mulRound(int sample, int k)
{
    return (sample * k + (1 << 14)) >> 15;
}

// The output chroma of fitted U, V, and the chroma term of the luma of both columns of each block.
void chromaPlain(const std::int16_t *u7, const std::int16_t *v7, const Conversion &c, int from,
                 int n, std::uint8_t *u, std::uint8_t *v, std::int16_t *chromaTerm)
{
    for (int x = from; x < n; ++x) {
        if (!c.active) {
            u[x] = std::uint8_t((u7[x] + 64) >> 7);
            v[x] = std::uint8_t((v7[x] + 64) >> 7);
            continue;
        }
        const int cu = u7[x] - kHalf, cv = v7[x] - kHalf;
        const int su = mulRound(cu, c.uFromU) + mulRound(cv, c.uFromV) + c.uAdd;
        const int sv = mulRound(cu, c.vFromU) + mulRound(cv, c.vFromV) + c.vAdd;
        u[x] = std::uint8_t(std::clamp(su >> 6, c.cMin, c.cMax));
        v[x] = std::uint8_t(std::clamp(sv >> 6, c.cMin, c.cMax));
        chromaTerm[2 * x] = chromaTerm[2 * x + 1] =
            std::int16_t(mulRound(cu, c.yFromU) + mulRound(cv, c.yFromV) + c.yAdd);
    }
}

#if defined(YUVFIT_HAS_AVX2)

#define YUVFIT_AVX2 __attribute__((target("avx2")))

YUVFIT_AVX2 int blendRowAvx2(const std::uint8_t *r0, const std::uint8_t *r1, int weight, int n,
                             std::int16_t *out)
{
    // The sum reaches 65280: computed modulo 2^16 and shifted unsigned.
    const __m256i w0 = _mm256_set1_epi16(std::int16_t(256 - weight));
    const __m256i w1 = _mm256_set1_epi16(std::int16_t(weight));
    const __m256i one = _mm256_set1_epi16(1);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(r0 + i)));
        const __m256i b =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(r1 + i)));
        __m256i s = _mm256_add_epi16(_mm256_mullo_epi16(a, w0), _mm256_mullo_epi16(b, w1));
        s = _mm256_srli_epi16(_mm256_add_epi16(s, one), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), s);
    }
    return i;
}

YUVFIT_AVX2 inline __m256i loadHalves(const std::int16_t *lo, const std::int16_t *hi)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lo));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

// Sixteen fitted Q7 samples of one block.
YUVFIT_AVX2 inline __m256i fit16(const std::int16_t *row, const Block &k)
{
    const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(k.mask));
    const __m256i l = _mm256_shuffle_epi8(loadHalves(row + k.base[0], row + k.base[1]), mask);
    const __m256i r =
        _mm256_shuffle_epi8(loadHalves(row + k.base[0] + 1, row + k.base[1] + 1), mask);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(k.weight));
    // mulhrs of d and w << 7 is (d * w + 128) >> 8.
    return _mm256_add_epi16(l, _mm256_mulhrs_epi16(_mm256_sub_epi16(r, l), w));
}

// Sixteen int16 saturated to bytes, in order, in the low half.
YUVFIT_AVX2 inline __m128i packBytes(__m256i v)
{
    const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), _MM_SHUFFLE(3, 1, 2, 0));
    return _mm256_castsi256_si128(p);
}

// Sixteen luma values (int16) of fitted samples, before saturation.
YUVFIT_AVX2 inline __m256i luma16(__m256i fitted, const std::int16_t *chromaTerm, __m256i gain2,
                                  bool active)
{
    if (!active)
        return _mm256_srli_epi16(_mm256_add_epi16(fitted, _mm256_set1_epi16(64)), 7);
    // (2 f * gain) >> 16 with the doubling in the gain: it stays below 2^16.
    const __m256i s = _mm256_mulhi_epu16(fitted, gain2);
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(chromaTerm));
    return _mm256_srai_epi16(_mm256_add_epi16(s, t), 6);
}

YUVFIT_AVX2 void lumaAvx2(const std::int16_t *row, const Columns &cols,
                          const std::int16_t *chromaTerm, const Conversion &c, std::uint8_t *out)
{
    const __m256i gain2 = _mm256_set1_epi16(std::int16_t(2 * c.yGain));
    const __m256i lo = _mm256_set1_epi8(char(c.yMin)), hi = _mm256_set1_epi8(char(c.yMax));
    const bool active = c.active;
    const Block *blocks = cols.blocks.data();
    const int count = int(cols.blocks.size());
    for (int b = 0; b < count; ++b) {
        const int x = b * 16;
        // Two blocks at a time share the packing and the clamp.
        if (b + 1 < count && blocks[b].lanes && blocks[b + 1].lanes) {
            const __m256i v0 = luma16(fit16(row, blocks[b]), chromaTerm + x, gain2, active);
            const __m256i v1 =
                luma16(fit16(row, blocks[b + 1]), chromaTerm + x + 16, gain2, active);
            __m256i bytes =
                _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), _MM_SHUFFLE(3, 1, 2, 0));
            if (active)
                bytes = _mm256_min_epu8(_mm256_max_epu8(bytes, lo), hi);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), bytes);
            ++b;
        } else if (blocks[b].lanes) {
            __m128i bytes = packBytes(luma16(fit16(row, blocks[b]), chromaTerm + x, gain2, active));
            if (active)
                bytes = _mm_min_epu8(_mm_max_epu8(bytes, _mm256_castsi256_si128(lo)),
                                     _mm256_castsi256_si128(hi));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), bytes);
        } else {
            for (int i = x; i < x + 16; ++i)
                out[i] = lumaOne(fitOne(row, cols.index[i], cols.weight[i]), chromaTerm[i], c);
        }
    }
}

// Sixteen sums in Q6 of one output from centred chroma.
YUVFIT_AVX2 inline __m256i dot16(__m256i cu, __m256i cv, int fromU, int fromV, int add)
{
    const __m256i s =
        _mm256_add_epi16(_mm256_mulhrs_epi16(cu, _mm256_set1_epi16(std::int16_t(fromU))),
                         _mm256_mulhrs_epi16(cv, _mm256_set1_epi16(std::int16_t(fromV))));
    return _mm256_add_epi16(s, _mm256_set1_epi16(std::int16_t(add)));
}

// The blocks of a chroma row pair fitted and converted at once; returns the columns done. Blocks
// the shuffles cannot take are fitted plainly through u7 and v7.
YUVFIT_AVX2 int chromaAvx2(const std::int16_t *rowU, const std::int16_t *rowV, const Columns &cols,
                           const Conversion &c, std::uint8_t *u, std::uint8_t *v,
                           std::int16_t *chromaTerm, std::int16_t *u7, std::int16_t *v7)
{
    const __m256i half = _mm256_set1_epi16(kHalf);
    const __m256i lo = _mm256_set1_epi8(char(c.cMin)), hi = _mm256_set1_epi8(char(c.cMax));
    const __m256i round7 = _mm256_set1_epi16(64);
    const int count = int(cols.blocks.size());
    for (int k = 0; k < count; ++k) {
        const int x = 16 * k;
        __m256i a, b;
        if (cols.blocks[k].lanes) {
            a = fit16(rowU, cols.blocks[k]);
            b = fit16(rowV, cols.blocks[k]);
        } else {
            fitPlain(rowU, cols, x, x + 16, u7);
            fitPlain(rowV, cols, x, x + 16, v7);
            a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(u7 + x));
            b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(v7 + x));
        }
        if (!c.active) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(u + x),
                             packBytes(_mm256_srli_epi16(_mm256_add_epi16(a, round7), 7)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(v + x),
                             packBytes(_mm256_srli_epi16(_mm256_add_epi16(b, round7), 7)));
            continue;
        }
        const __m256i cu = _mm256_sub_epi16(a, half), cv = _mm256_sub_epi16(b, half);
        const __m256i outU = _mm256_srai_epi16(dot16(cu, cv, c.uFromU, c.uFromV, c.uAdd), 6);
        const __m256i outV = _mm256_srai_epi16(dot16(cu, cv, c.vFromU, c.vFromV, c.vAdd), 6);
        // U 0-7 V 0-7 | U 8-15 V 8-15, then U | V.
        __m256i bytes = _mm256_packus_epi16(outU, outV);
        bytes = _mm256_permute4x64_epi64(bytes, _MM_SHUFFLE(3, 1, 2, 0));
        bytes = _mm256_min_epu8(_mm256_max_epu8(bytes, lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(u + x), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(v + x), _mm256_extracti128_si256(bytes, 1));
        const __m256i term = dot16(cu, cv, c.yFromU, c.yFromV, c.yAdd);
        // Each term twice, for both luma columns of its block.
        const __m256i d0 = _mm256_unpacklo_epi16(term, term),
                      d1 = _mm256_unpackhi_epi16(term, term);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(chromaTerm + 2 * x),
                            _mm256_permute2x128_si256(d0, d1, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(chromaTerm + 2 * x + 16),
                            _mm256_permute2x128_si256(d0, d1, 0x31));
    }
    return 16 * count;
}

#endif

// One plane's source rows blended for an output row.
void blendRow(const YuvSource &src, int plane, const RowTap &t, int width, bool lanes,
              std::int16_t *out)
{
    const std::uint8_t *r0 = src.data[plane] + std::ptrdiff_t(t.row0) * src.stride[plane];
    const std::uint8_t *r1 = src.data[plane] + std::ptrdiff_t(t.row1) * src.stride[plane];
    int from = 0;
#if defined(YUVFIT_HAS_AVX2)
    if (lanes)
        from = blendRowAvx2(r0, r1, t.weight, width, out);
#else
    (void)lanes;
#endif
    blendRowPlain(r0, r1, t.weight, from, width, out);
    padRow(out, width);
}

} // namespace yuvfitdetail

struct YuvFit::Private
{
    Private(const YuvSource &src, int outWidth, int outHeight, YuvColour outColour,
            const YuvFitRect &place)
        : srcW{src.width, (src.width + 1) / 2}, srcH{src.height, (src.height + 1) / 2},
          outW{outWidth & ~1, (outWidth & ~1) / 2}, outH{outHeight & ~1, (outHeight & ~1) / 2},
          from(src.colour), top(place.top), height(place.height),
          c(yuvfitdetail::conversion(src.colour, outColour)),
          cols{yuvfitdetail::Columns(outW[0], srcW[0], place.left, place.width),
               yuvfitdetail::Columns(outW[1], srcW[1], place.left, place.width)}
    {}
    const int srcW[2], srcH[2], outW[2], outH[2];
    const YuvColour from;
    const double top, height;
    const yuvfitdetail::Conversion c;
    const yuvfitdetail::Columns cols[2];
};

YuvFit::YuvFit(const YuvSource &src, int outWidth, int outHeight, YuvColour outColour,
               const YuvFitRect &place)
    : d(std::make_unique<Private>(src, outWidth, outHeight, outColour, place))
{}

YuvFit::~YuvFit() = default;

void YuvFit::run(const YuvSource &src, const YuvPlanes &out, int y0, int y1) const
{
    const int *srcW = d->srcW, *srcH = d->srcH, *outW = d->outW, *outH = d->outH;
    y0 = std::max(y0, 0) & ~1;
    y1 = std::min(y1, outH[0]);
    if (src.width != srcW[0] || src.height != srcH[0] || src.colour != d->from || srcW[0] <= 0 ||
        srcH[0] <= 0 || outW[0] <= 0 || y0 >= y1)
        return;
    using namespace yuvfitdetail;
    const bool lanes = yuvLanesAvailable();
    const Conversion &c = d->c;
    const Columns *cols = d->cols;

    // One allocation for the call: three padded rows, fitted U and V, the luma's chroma terms.
    const int rowY = srcW[0] + 2 * kPad, rowC = srcW[1] + 2 * kPad;
    std::vector<std::int16_t> scratch(std::size_t(rowY) + 2 * rowC + 2 * outW[1] + outW[0] + 16);
    std::int16_t *lumaRow = scratch.data() + kPad;
    std::int16_t *chromaRow[2] = {lumaRow + rowY, lumaRow + rowY + rowC};
    std::int16_t *fitted[2] = {scratch.data() + rowY + 2 * rowC, nullptr};
    fitted[1] = fitted[0] + outW[1];
    std::int16_t *chromaTerm = fitted[1] + outW[1];

    for (int y = y0; y < y1; y += 2) {
        const int cy = y / 2;
        const RowTap ct = rowTap(cy, outH[1], srcH[1], d->top, d->height);
        for (int p = 0; p < 2; ++p)
            blendRow(src, 1 + p, ct, srcW[1], lanes, chromaRow[p]);
        std::uint8_t *u = out.data[1] + std::ptrdiff_t(cy) * out.stride[1];
        std::uint8_t *v = out.data[2] + std::ptrdiff_t(cy) * out.stride[2];
        int from = 0;
#if defined(YUVFIT_HAS_AVX2)
        if (lanes)
            from = chromaAvx2(chromaRow[0], chromaRow[1], cols[1], c, u, v, chromaTerm, fitted[0],
                              fitted[1]);
#endif
        for (int p = 0; p < 2; ++p)
            fitPlain(chromaRow[p], cols[1], from, outW[1], fitted[p]);
        chromaPlain(fitted[0], fitted[1], c, from, outW[1], u, v, chromaTerm);

        for (int row = y; row < std::min(y + 2, y1); ++row) {
            blendRow(src, 0, rowTap(row, outH[0], srcH[0], d->top, d->height), srcW[0], lanes,
                     lumaRow);
            std::uint8_t *dst = out.data[0] + std::ptrdiff_t(row) * out.stride[0];
            int x = 0;
#if defined(YUVFIT_HAS_AVX2)
            if (lanes) {
                lumaAvx2(lumaRow, cols[0], chromaTerm, c, dst);
                x = int(cols[0].blocks.size()) * 16;
            }
#endif
            lumaPlain(lumaRow, cols[0], chromaTerm, c, x, dst);
        }
    }
}

void fitYuv420(const YuvSource &src, const YuvPlanes &out, int outWidth, int outHeight,
               YuvColour outColour, const YuvFitRect &place, int y0, int y1)
{
    YuvFit(src, outWidth, outHeight, outColour, place).run(src, out, y0, y1);
}

} // namespace plat::media
