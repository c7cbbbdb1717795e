/*
 * Converts a BGRA picture to planar 4:2:0 YUV, in full or limited range, with BT.709 weights in
 * 15-bit fixed point. Each pair of rows yields two luma rows and one row of U and V, each chroma
 * sample coming from the sum of a 2x2 block. When the CPU has AVX2 and the runtime switch is on,
 * the vector path handles 16-column chunks and returns where it stopped, and the plain path
 * finishes the rest of the row. The remaining helpers size, split and blank a contiguous I420
 * buffer.
 */
#include "platform/media/bgratoyuv.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#define MEDIA_HAS_AVX2 1
#include <immintrin.h>
#endif

namespace plat::media {

namespace {

// Coefficients scaled by 2^15, in memory order of a pixel (B, G, R). Each row of Y sums to the
// range's scale and each chroma row sums to 0, so white and grey come out exact.
struct Matrix
{
    // Full-range Y weights sum to 32768 (2366 + 23436 + 6966), so grey 128 gives (128 * 32768 +
    // 16384) >> 15 = 128.
    std::int16_t y[3], u[3], v[3];
    int yOffset; // 16 or 0
};

// Y = 0.2126 R + 0.7152 G + 0.0722 B; U = (B - Y) / 1.8556; V = (R - Y) / 1.5748.
constexpr Matrix kFull = {{2366, 23436, 6966}, {16384, -12630, -3754}, {-1502, -14882, 16384}, 0};
// The same scaled by 219/255 (Y) and 224/255 (U, V).
constexpr Matrix kLimited = {
    {2032, 20127, 5983}, {14392, -11094, -3298}, {-1319, -13073, 14392}, 16};

constexpr int kShift = 15;

inline std::uint8_t clampByte(int v)
{
    return std::uint8_t(std::clamp(v, 0, 255));
}

inline int dot(const std::int16_t k[3], int b, int g, int r)
{
    return k[0] * b + k[1] * g + k[2] * r;
}

// Columns [x0, width) of one pair of rows.
void rowPairPlain(const std::uint8_t *row0, const std::uint8_t *row1, int x0, int width,
                  std::uint8_t *y0, std::uint8_t *y1, std::uint8_t *u, std::uint8_t *v,
                  const Matrix &m)
{
    // The offset is scaled into fixed point and half a unit is added for rounding; limited white
    // gives (28142 * 255 + 524288 + 16384) >> 15 = 235.
    const int yAdd = (m.yOffset << kShift) + (1 << (kShift - 1));
    // Chroma works on the sum of four pixels, so its scale is 2^17; an all-grey block dots to 0
    // and comes out as exactly 128.
    const int cAdd = (128 << (kShift + 2)) + (1 << (kShift + 1));
    // Each step reads a 2x2 block at columns x and x + 1 and writes one U and one V at x / 2.
    for (int x = x0; x < width; x += 2) {
        const std::uint8_t *p[4] = {row0 + 4 * x, row0 + 4 * x + 4, row1 + 4 * x, row1 + 4 * x + 4};
        int b = 0, g = 0, r = 0;
        for (int i = 0; i < 4; ++i) {
            // The first two taps belong to row 0 and the last two to row 1; i & 1 picks the
            // column.
            const int value = (dot(m.y, p[i][0], p[i][1], p[i][2]) + yAdd) >> kShift;
            (i < 2 ? y0 : y1)[x + (i & 1)] = clampByte(value);
            b += p[i][0];
            g += p[i][1];
            r += p[i][2];
        }
        u[x / 2] = clampByte((dot(m.u, b, g, r) + cAdd) >> (kShift + 2));
        v[x / 2] = clampByte((dot(m.v, b, g, r) + cAdd) >> (kShift + 2));
    }
}

// A function-local static; relaxed ordering is enough because the flag is only a switch read once
// per conversion.
std::atomic<bool> &lanesEnabled()
{
    static std::atomic<bool> on{true};
    return on;
}

#if defined(MEDIA_HAS_AVX2)

#define MEDIA_AVX2 __attribute__((target("avx2")))

// (B, G, R, A) coefficient quadruples for madd over 16-bit pixels.
MEDIA_AVX2 inline __m256i weights(const std::int16_t k[3])
{
    // The alpha weight is 0, so madd gives B*k0 + G*k1 and R*k2 per pixel and ignores alpha.
    return _mm256_setr_epi16(k[0], k[1], k[2], 0, k[0], k[1], k[2], 0, k[0], k[1], k[2], 0, k[0],
                             k[1], k[2], 0);
}

// Eight pixels' luma as int32, in pixel order, from their 16-bit unpacked halves.
MEDIA_AVX2 inline __m256i luma8(__m256i lo, __m256i hi, __m256i k, __m256i add)
{
    // hadd joins each pixel's two partial sums within a 128-bit lane: lo holds pixels 0,1 | 4,5
    // and hi 2,3 | 6,7, so the result reads 0-3 | 4-7.
    const __m256i sum = _mm256_hadd_epi32(_mm256_madd_epi16(lo, k), _mm256_madd_epi16(hi, k));
    return _mm256_srai_epi32(_mm256_add_epi32(sum, add), kShift);
}

// Sixteen luma bytes of one row.
MEDIA_AVX2 inline void storeLuma16(__m256i lo0, __m256i hi0, __m256i lo1, __m256i hi1, __m256i k,
                                   __m256i add, std::uint8_t *out)
{
    // Lane order after the packs: 0-3 8-11 | 4-7 12-15.
    __m256i w = _mm256_packs_epi32(luma8(lo0, hi0, k, add), luma8(lo1, hi1, k, add));
    // Reordering the 64-bit quarters 0, 2, 1, 3 puts the sixteen values in order before packus
    // saturates them to bytes, which also clamps to 0..255.
    w = _mm256_permute4x64_epi64(w, _MM_SHUFFLE(3, 1, 2, 0));
    w = _mm256_packus_epi16(w, w);
    // After the byte pack each lane holds its eight bytes twice; taking quarters 0 and 2 gives
    // pixels 0-15.
    w = _mm256_permute4x64_epi64(w, _MM_SHUFFLE(2, 0, 2, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(w));
}

// Eight chroma values (int32, in order) from the two-row sums of sixteen pixels.
MEDIA_AVX2 inline __m256i chroma8(__m256i sLo0, __m256i sHi0, __m256i sLo1, __m256i sHi1, __m256i k,
                                  __m256i add)
{
    const __m256i a =
        _mm256_hadd_epi32(_mm256_madd_epi16(sLo0, k), _mm256_madd_epi16(sHi0, k)); // px 0-3|4-7
    const __m256i b =
        _mm256_hadd_epi32(_mm256_madd_epi16(sLo1, k), _mm256_madd_epi16(sHi1, k)); // 8-11|12-15
    __m256i c = _mm256_hadd_epi32(a, b); // blocks 0 1 4 5 | 2 3 6 7
    // Restores block order 0-7.
    c = _mm256_permutevar8x32_epi32(c, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    return _mm256_srai_epi32(_mm256_add_epi32(c, add), kShift + 2);
}

MEDIA_AVX2 int rowPairAvx2(const std::uint8_t *row0, const std::uint8_t *row1, int width,
                           std::uint8_t *y0, std::uint8_t *y1, std::uint8_t *u, std::uint8_t *v,
                           const Matrix &m)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ky = weights(m.y), ku = weights(m.u), kv = weights(m.v);
    const __m256i yAdd = _mm256_set1_epi32((m.yOffset << kShift) + (1 << (kShift - 1)));
    const __m256i cAdd = _mm256_set1_epi32((128 << (kShift + 2)) + (1 << (kShift + 1)));
    int x = 0;
    // Only whole 16-pixel chunks; the returned x is the first column the plain path must handle.
    for (; x + 16 <= width; x += 16) {
        const __m256i *p0 = reinterpret_cast<const __m256i *>(row0 + 4 * x);
        const __m256i *p1 = reinterpret_cast<const __m256i *>(row1 + 4 * x);
        const __m256i a0 = _mm256_loadu_si256(p0), a1 = _mm256_loadu_si256(p0 + 1);
        const __m256i b0 = _mm256_loadu_si256(p1), b1 = _mm256_loadu_si256(p1 + 1);
        // Pixels 0,1 | 4,5 and 2,3 | 6,7 of each 8 as 16-bit B G R A.
        const __m256i a0l = _mm256_unpacklo_epi8(a0, zero), a0h = _mm256_unpackhi_epi8(a0, zero);
        const __m256i a1l = _mm256_unpacklo_epi8(a1, zero), a1h = _mm256_unpackhi_epi8(a1, zero);
        const __m256i b0l = _mm256_unpacklo_epi8(b0, zero), b0h = _mm256_unpackhi_epi8(b0, zero);
        const __m256i b1l = _mm256_unpacklo_epi8(b1, zero), b1h = _mm256_unpackhi_epi8(b1, zero);
        storeLuma16(a0l, a0h, a1l, a1h, ky, yAdd, y0 + x);
        storeLuma16(b0l, b0h, b1l, b1h, ky, yAdd, y1 + x);
        // Vertical pair sums fit in 16 bits (at most 510); the horizontal pairing happens in
        // chroma8's last hadd.
        const __m256i s0l = _mm256_add_epi16(a0l, b0l), s0h = _mm256_add_epi16(a0h, b0h);
        const __m256i s1l = _mm256_add_epi16(a1l, b1l), s1h = _mm256_add_epi16(a1h, b1h);
        __m256i w =
            _mm256_packs_epi32(chroma8(s0l, s0h, s1l, s1h, ku, cAdd),
                               chroma8(s0l, s0h, s1l, s1h, kv, cAdd)); // u0-3 v0-3|u4-7 v4-7
        w = _mm256_permute4x64_epi64(w, _MM_SHUFFLE(3, 1, 2, 0));      // u0-7 | v0-7
        w = _mm256_packus_epi16(w, w);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(u + x / 2), _mm256_castsi256_si128(w));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(v + x / 2), _mm256_extracti128_si256(w, 1));
    }
    return x;
}

bool cpuHasAvx2()
{
    // The CPU query is made once and cached.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

#else

bool cpuHasAvx2()
{
    return false;
}

#endif

} // namespace

bool yuvLanesAvailable()
{
    return cpuHasAvx2() && lanesEnabled().load(std::memory_order_relaxed);
}

void setYuvLanesEnabled(bool on)
{
    lanesEnabled().store(on, std::memory_order_relaxed);
}

void bgraToYuv420(const std::uint8_t *bgra, int stride, int width, int height, const YuvPlanes &out,
                  bool fullRange)
{
    const Matrix &m = fullRange ? kFull : kLimited;
    const bool lanes = yuvLanesAvailable();
    // With an odd height the last row is not converted.
    for (int row = 0; row + 1 < height; row += 2) {
        const std::uint8_t *row0 = bgra + std::ptrdiff_t(row) * stride;
        const std::uint8_t *row1 = row0 + stride;
        std::uint8_t *y0 = out.data[0] + std::ptrdiff_t(row) * out.stride[0];
        std::uint8_t *y1 = y0 + out.stride[0];
        std::uint8_t *u = out.data[1] + std::ptrdiff_t(row / 2) * out.stride[1];
        std::uint8_t *v = out.data[2] + std::ptrdiff_t(row / 2) * out.stride[2];
        int x = 0;
#if defined(MEDIA_HAS_AVX2)
        if (lanes)
            x = rowPairAvx2(row0, row1, width, y0, y1, u, v, m);
#else
        (void)lanes;
#endif
        rowPairPlain(row0, row1, x, width, y0, y1, u, v, m);
    }
}

std::size_t i420Size(int width, int height)
{
    // Y takes width * height bytes and U and V a quarter each; 1920x1080 needs 3110400 bytes.
    return std::size_t(width) * height * 3 / 2;
}

YuvPlanes i420Planes(std::uint8_t *picture, int width, int height)
{
    YuvPlanes p;
    const std::size_t luma = std::size_t(width) * height;
    p.data[0] = picture;
    p.data[1] = picture + luma;
    // V follows U, which is luma / 4 bytes long.
    p.data[2] = picture + luma + luma / 4;
    p.stride[0] = width;
    p.stride[1] = width / 2;
    p.stride[2] = width / 2;
    return p;
}

void fillI420Black(std::uint8_t *picture, int width, int height, bool fullRange)
{
    const std::size_t luma = std::size_t(width) * height;
    // Black is 16 in limited range and 0 in full; 128 is neutral chroma, and luma / 2 covers both
    // quarter-size planes.
    std::memset(picture, fullRange ? 0 : 16, luma);
    std::memset(picture + luma, 128, luma / 2);
}

} // namespace plat::media
