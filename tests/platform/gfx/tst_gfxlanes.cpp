// The eight-pixel forms against the one-pixel ones, bit for bit: the sampler at edges, specials
// and random points in every addressing mode, and whole draws (affine, perspective, blended over
// a target with transparent and opaque pixels, rows that are not a multiple of eight).

#include "gfxtesttarget.h"
#include "platform/gfx/device.h"
#include "platform/gfx/lanes.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using gfx::float4;

// A 32-bit xorshift generator with a fixed starting state, so every run and every test draws the
// same sequence of values.
struct Random
{
    // State; the three shift steps map a zero state to zero forever, so it has to stay non-zero.
    quint32 s = 2463534242u;
    quint32 next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // next() % 1000003 lies in 0 .. 1000002, and dividing by 1000003 gives a fraction in [0, 1),
    // so the result lies in [lo, hi); for example, range(-0.5f, 1.5f) with a fraction of 0.5 gives
    // 0.5.
    float range(float lo, float hi)
    {
        return lo + (hi - lo) * float(next() % 1000003u) / 1000003.f;
    }
};

// Builds a w by h image in which each colour channel is at most the alpha in the top byte, and
// about a quarter of the pixels are fully transparent; the same seed always gives the same image.
std::vector<quint32> texels(int w, int h, quint32 seed)
{
    Random rnd;
    // Offsetting the fixed state by the seed gives each image its own sequence, so two sources
    // built with different seeds differ.
    rnd.s += seed;
    std::vector<quint32> t(std::size_t(w) * h);
    for (quint32 &p : t) {
        // One draw in four forces alpha to 0; otherwise alpha is 0 .. 255, and 0 can still come
        // up.
        const quint32 a = rnd.next() % 4 == 0 ? 0u : rnd.next() % 256u;
        // Each colour channel is drawn from 0 .. a, and it is 0 when a is 0.
        const auto c = [&] { return a ? rnd.next() % (a + 1) : 0u; };
        p = a << 24 | c() << 16 | c() << 8 | c();
    }
    return t;
}

// One formula, in its one-pixel and its eight-pixel form: a warped sample of t0 mixed with t1.
struct TstWarp
{
    static constexpr int kInputs = 2;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;
    // Binds the two samplers to inputs t0 and t1, which the call sets up in input slots 0 and 1.
    explicit TstWarp(const gfx::ProgramInputs &in) : a(in.t0), b(in.t1) {}
    // One-pixel form: warps (u, v) linearly, so u = v = 0.5 gives x = 0.6 and y = 0.625; it then
    // mixes that sample of t0 three to one with a sample of t1 at the swapped point (v, u).
    float4 operator()(float u, float v) const
    {
        const float x = u * 1.3f - 0.1f * v, y = v * 1.2f + 0.05f * u;
        return a.sample(x, y) * 0.75f + b.sample(v, u) * 0.25f;
    }
    gfx::Sampler a, b;
};

// Declares no kLanes, so it offers only the one-pixel operator; the draws test registers it under
// its own guid as the reference.
struct TstWarpScalar : TstWarp
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-0000000000A1}";
    using TstWarp::TstWarp;
};

// Same formula, with an eight-pixel form added; draws compares its output byte for byte with
// TstWarpScalar.
struct TstWarpLanes : TstWarp
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-0000000000A2}";
    static constexpr bool kLanes = true;
    using TstWarp::TstWarp;
#if defined(GFX_HAS_LANES)
    // Mirrors the one-pixel formula operation by operation in the same order, so each lane can
    // round exactly as the one-pixel form does.
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 x = u * 1.3f - 0.1f * v, y = v * 1.2f + 0.05f * u;
        return gfx::sample8(a, x, y) * 0.75f + gfx::sample8(b, v, u) * 0.25f;
    }
#endif
};

// A scaled and moved sample of t0 with an opacity: the shape of the render transform pass, which
// axis-aligned draws run through the two-row form. The map is set by the test before each draw.
struct FitMap
{
    // Defaults to the identity map (u and v unchanged) at full opacity.
    float ax = 1, bx = 0, cx = 0, ay = 0, by = 1, cy = 0, opacity = 1;
};
// TstFit copies this at construction, so it must hold the wanted map before the program is built.
FitMap g_fit;

struct TstFit
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-0000000000A3}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;
    explicit TstFit(const gfx::ProgramInputs &in) : a(in.t0), f(g_fit) {}
    float4 operator()(float u, float v) const
    {
        // The source point is (ax u + bx v + cx, ay u + by v + cy); the test's "sheared" and
        // "tall" cases make bx or ay non-zero.
        const float4 c = a.sample(f.ax * u + f.bx * v + f.cx, f.ay * u + f.by * v + f.cy);
        // At opacity 1 the colour is returned untouched; shade() makes the same choice, so both
        // forms take the same branch.
        return f.opacity == 1.f ? c : c * f.opacity;
    }
#if defined(GFX_HAS_LANES)
    static constexpr bool kLanes = true;
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        return shade(gfx::sample8(a, f.ax * u + f.bx * v + f.cx, f.ay * u + f.by * v + f.cy));
    }
    static constexpr bool kAffineSample = true;
    // Hands the two-row path the sampler and the six map terms; plainShade tells it that shade()
    // would return its input unchanged.
    gfx::AffineSample affineSample() const
    {
        gfx::AffineSample s;
        s.sampler = &a;
        s.ax = f.ax, s.bx = f.bx, s.cx = f.cx, s.ay = f.ay, s.by = f.by, s.cy = f.cy;
        s.plainShade = f.opacity == 1.f;
        return s;
    }
    GFX_LANES gfx::color8 shade(gfx::color8 c) const
    {
        return f.opacity == 1.f ? c : c * f.opacity;
    }
#endif
    gfx::Sampler a;
    FitMap f;
};

#if defined(GFX_HAS_LANES)
// Eight samples into out[channel][lane] (x, y, z, w).
__attribute__((target("avx2"))) void sampleLanes(const gfx::Sampler &s, const float *u,
                                                 const float *v, float out[4][8])
{
    // Unaligned loads, so u and v only need eight readable floats each, with no alignment.
    const gfx::color8 c =
        gfx::sample8(s, gfx::float8{_mm256_loadu_ps(u)}, gfx::float8{_mm256_loadu_ps(v)});
    // Stores one channel per row, so out[ch][k] is channel ch of lane k and can be set beside the
    // one-pixel sample k.
    _mm256_storeu_ps(out[0], c.x.v);
    _mm256_storeu_ps(out[1], c.y.v);
    _mm256_storeu_ps(out[2], c.z.v);
    _mm256_storeu_ps(out[3], c.w.v);
}
#endif

#if defined(GFX_HAS_LANES)
using gfx::detail::SamplerLanes;

// Eight taps of rows row0 and row0 + width, filtered and packed by the float form and by the
// integer one.
__attribute__((target("avx2"))) void twoRowsBothWays(const quint32 *row0, int width,
                                                     const qint32 *ix, const quint32 *weights,
                                                     bool near, int fy256, quint32 out[2][8])
{
    // The float form receives the vertical weight as a fraction (for example, fy256 = 64 gives
    // 0.25), and the integer form receives fy256 itself, so both start from the same weight.
    const __m256 fy = _mm256_set1_ps(float(fy256) * (1.0f / 256.0f));
    // out[0] holds the float form's result packed by packLanes, and out[1] holds the integer
    // form's packed result.
    _mm256_storeu_si256(
        reinterpret_cast<__m256i *>(out[0]),
        gfx::detail::packLanes(SamplerLanes::twoRows(row0, width, ix, weights, near, fy)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out[1]),
                        SamplerLanes::twoRowsPacked(row0, width, ix, weights, near, fy256));
}

// The float form's steps after the two rows are blended (divide, saturate, scale, round half
// up) on eight values n / 256, as filter and packLanes take them.
__attribute__((target("avx2"))) void floatBytes(const qint32 *n, qint32 *out)
{
    // Turns each integer n into n / 256 as a float, the scale at which the blended rows reach the
    // float steps.
    const __m256 v =
        _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(n))),
                      _mm256_set1_ps(1.0f / 256.0f));
    // Divides by k255 * 256 before unorm8 saturates, scales and rounds, as the float path does
    // after blending.
    const __m256 c = _mm256_div_ps(v, _mm256_set1_ps(gfx::detail::k255 * 256.0f));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), gfx::detail::unorm8(gfx::float8{c}));
}
#endif

} // namespace

class TstGfxLanes : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase skips every test in the class, so no test runs unless the eight-pixel
    // forms are built and the CPU can run them.
    void initTestCase()
    {
#if defined(GFX_HAS_LANES)
        if (!gfx::lanesAvailable())
            QSKIP("this CPU runs the one-pixel forms only");
#else
        QSKIP("no eight-pixel forms on this platform");
#endif
    }

    // Three addressing modes times five sizes give 15 rows; the 1 by 1 and 1 by 5 sizes make every
    // neighbour tap fall on an edge.
    void sampler_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        const struct
        {
            const char *name;
            gfx::AddressMode mode;
        } modes[] = {{"border", gfx::AddressMode::Border},
                     {"mirror", gfx::AddressMode::Mirror},
                     {"clamp", gfx::AddressMode::Clamp}};
        const int sizes[][2] = {{1, 1}, {1, 5}, {2, 3}, {37, 19}, {256, 9}};
        for (const auto &m : modes)
            for (const auto &s : sizes)
                QTest::addRow("%s %dx%d", m.name, s[0], s[1]) << int(m.mode) << s[0] << s[1];
    }

    // Compares each lane's four channels with memcmp rather than ==, so a NaN, an infinity or a
    // zero of the other sign must also match bit for bit.
    void sampler()
    {
#if defined(GFX_HAS_LANES)
        QFETCH(int, mode);
        QFETCH(int, w);
        QFETCH(int, h);
        // The seed comes from the size, so 37 by 19 uses 37 * 31 + 19 = 1166 and each size has its
        // own texels.
        const std::vector<quint32> pixels = texels(w, h, quint32(w * 31 + h));
        const gfx::Sampler s(pixels.data(), w, h, gfx::AddressMode(mode));
        std::vector<float> us, vs;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // All 121 pairs of these eleven values are sampled, covering NaN, both infinities, huge
        // magnitudes and values just past the [0, 1] range.
        const float specials[] = {0.f,  1.f,   -1.f,   0.5f,  nan,   inf,
                                  -inf, 1e20f, -1e20f, 2.25f, -0.75f};
        for (float u : specials)
            for (float v : specials) {
                us.push_back(u);
                vs.push_back(v);
            }
        // Walks two texels past each edge and samples at each texel centre, 1e-4 to either side of
        // it, and on the texel boundary (d = 0.5); for w = 4 and x = 0 the centre is u = 0.125.
        // The v offset has the opposite sign, so the two axes move apart.
        for (int y = -2; y < h + 2; ++y)
            for (int x = -2; x < w + 2; ++x)
                for (float d : {-1e-4f, 0.f, 1e-4f, 0.5f}) {
                    us.push_back((float(x) + 0.5f + d) / float(w));
                    vs.push_back((float(y) + 0.5f - d) / float(h));
                }
        Random rnd;
        // 4000 random points in [-0.5, 1.5), many of them outside the texture, so every addressing
        // mode takes part.
        for (int i = 0; i < 4000; ++i) {
            us.push_back(rnd.range(-0.5f, 1.5f));
            vs.push_back(rnd.range(-0.5f, 1.5f));
        }
        // Pads the list to a multiple of eight because sampleLanes always reads eight coordinates.
        while (us.size() % 8) {
            us.push_back(0.25f);
            vs.push_back(0.75f);
        }
        for (std::size_t i = 0; i < us.size(); i += 8) {
            float out[4][8];
            sampleLanes(s, &us[i], &vs[i], out);
            for (int k = 0; k < 8; ++k) {
                // The one-pixel sampler gives the expected value for lane k.
                const float4 e = s.sample(us[i + k], vs[i + k]);
                const float expected[4] = {e.x, e.y, e.z, e.w};
                for (int ch = 0; ch < 4; ++ch)
                    QVERIFY2(std::memcmp(&out[ch][k], &expected[ch], 4) == 0,
                             qPrintable(QStringLiteral("(%1, %2) channel %3: %4 vs %5")
                                            .arg(double(us[i + k]))
                                            .arg(double(vs[i + k]))
                                            .arg(ch)
                                            .arg(double(out[ch][k]))
                                            .arg(double(expected[ch]))));
            }
        }
#endif
    }

    // 2 * 2 * 2 * 3 = 24 rows; the 8 by 3 and 5 by 7 sizes give rows of exactly eight and of fewer
    // than eight pixels.
    void draws_data()
    {
        QTest::addColumn<bool>("perspective");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        for (bool p : {false, true})
            for (bool c : {true, false})
                for (int m : {int(gfx::AddressMode::Border), int(gfx::AddressMode::Mirror)})
                    for (QSize s : {QSize(97, 61), QSize(8, 3), QSize(5, 7)})
                        QTest::addRow("%s %s %s %dx%d", p ? "perspective" : "affine",
                                      c ? "cleared" : "blended", m == 1 ? "border" : "mirror",
                                      s.width(), s.height())
                            << p << c << m << s;
    }

    // Registers the formula twice, once as a one-pixel program and once as an eight-pixel one,
    // runs the same call with each, and requires identical bytes.
    void draws()
    {
        QFETCH(bool, perspective);
        QFETCH(bool, clear);
        QFETCH(int, mode);
        QFETCH(QSize, size);
        gfx::ProgramCatalogue catalogue;
        QVERIFY(catalogue.add<TstWarpScalar>());
        QVERIFY(catalogue.add<TstWarpLanes>());
        auto device = gfx::Device::create(3);
        // Two sources of different sizes, so the two samplers take different steps per pixel.
        Target a = makeTarget(device.get(), 64, 48), b = makeTarget(device.get(), 33, 20);
        const std::vector<quint32> pa = texels(64, 48, 1), pb = texels(33, 20, 2);
        std::memcpy(a.texture->pixels(), pa.data(), pa.size() * 4);
        std::memcpy(b.texture->pixels(), pb.data(), pb.size() * 4);
        QByteArray results[2];
        const char *guids[2] = {TstWarpScalar::kGuid, TstWarpLanes::kGuid};
        // A fresh destination filled with the same seed-3 texels for each program, so both passes
        // start from the same pixels.
        for (int i = 0; i < 2; ++i) {
            Target dst = makeTarget(device.get(), size.width(), size.height());
            // Half of the destination transparent (the blend's shortcut), half not.
            const std::vector<quint32> under = texels(size.width(), size.height(), 3);
            std::memcpy(dst.texture->pixels(), under.data(), under.size() * 4);
            gfx::DrawCall call;
            call.target = dst.rtv.get();
            call.clear = clear;
            call.program = catalogue.find(QString::fromLatin1(guids[i]));
            call.inputs[0] = a.srv.get();
            call.inputs[1] = b.srv.get();
            call.samplers[0] = gfx::AddressMode(mode);
            // The upper-left two by two terms scale by 0.9 and rotate by 0.3 radians, so neither
            // axis of the warp lines up with the pixel grid.
            const float c = std::cos(0.3f), s = std::sin(0.3f);
            float *m = call.vertex.worldMatrix;
            m[0] = 0.9f * c;
            m[1] = 0.9f * s;
            m[4] = -0.9f * s;
            m[5] = 0.9f * c;
            // A non-zero m[3] gives the rows labelled perspective; the other rows leave it at the
            // value the call starts with.
            if (perspective)
                m[3] = 0.2f;
            QCOMPARE(device->draw(call), plat::kOk);
            results[i] = bytesOf(dst.texture.get());
        }
        // Index 1 holds the eight-pixel program's bytes and index 0 the one-pixel reference.
        QCOMPARE(results[1], results[0]);
    }

    // Opaque draws that only scale and move are filtered in integers: the same bytes as the
    // float form for every blend of two texel rows, both ways of fetching the taps.
    void integerFilter()
    {
#if defined(GFX_HAS_LANES)
        // Every value the integer form can meet: n = 256 a + (b - a) fy with a and b in
        // 0 .. 255 * 256.
        std::vector<qint32> n(8), got(8);
        // Covers n from 0 to 256 * 65280 in batches of eight. Clamping the last batch repeats the
        // maximum rather than passing the range. The integer answer is n / 65536 rounded half up:
        // n = 32767 gives 0 and n = 32768 gives 1.
        for (qint32 base = 0; base <= 256 * 65280; base += 8) {
            for (int k = 0; k < 8; ++k)
                n[std::size_t(k)] = std::min(base + k, 256 * 65280);
            floatBytes(n.data(), got.data());
            for (int k = 0; k < 8; ++k)
                if (got[std::size_t(k)] != (n[std::size_t(k)] + 32768) >> 16)
                    QFAIL(qPrintable(QStringLiteral("n = %1: float %2, integer %3")
                                         .arg(n[std::size_t(k)])
                                         .arg(got[std::size_t(k)])
                                         .arg((n[std::size_t(k)] + 32768) >> 16)));
        }
        // Every vertical and horizontal weight on random texels, extremes among them.
        Random rnd;
        // Two rows of 24 texels; passing 24 as the width makes row0 + width the second row.
        std::vector<quint32> rows(2 * 24);
        for (int fy = 0; fy < 256; ++fy) {
            for (int fx = 0; fx < 256; ++fx) {
                for (quint32 &t : rows) {
                    // One texel in eight is 0 and one in eight is all ones, so fully transparent
                    // and fully opaque extremes appear often among the random texels.
                    const quint32 pick = rnd.next() % 8;
                    t = pick == 0 ? 0u : pick == 1 ? 0xffffffffu : rnd.next();
                }
                qint32 ix[8];
                quint32 weights[8];
                for (int k = 0; k < 8; ++k) {
                    // Each weight packs 256 - w in the low half and w in the high half, so the two
                    // always sum to 256; with fx = 0, lane 1 gets w = 37, that is 219 and 37.
                    const quint32 w = quint32(fx + 37 * k) & 255u;
                    weights[k] = (256u - w) | (w << 16);
                }
                for (bool near : {true, false}) {
                    for (int k = 0; k < 8; ++k)
                        ix[k] = near ? k - k / 3 : int(rnd.next() % 23);
                    quint32 out[2][8];
                    twoRowsBothWays(rows.data(), 24, ix, weights, near, fy, out);
                    for (int k = 0; k < 8; ++k)
                        if (out[1][k] != out[0][k])
                            QFAIL(qPrintable(QStringLiteral("fy %1 fx %2 lane %3: %4 vs %5")
                                                 .arg(fy)
                                                 .arg(weights[k] >> 16)
                                                 .arg(k)
                                                 .arg(out[1][k], 8, 16)
                                                 .arg(out[0][k], 8, 16)));
                }
            }
        }
#endif
    }

    // Scaled and moved draws (the two-row form) against the one-pixel form: enlarged, reduced,
    // one to one, mirrored, offsets past the edges, a fractional viewport, sheared or rotated
    // maps (the general rows), opacity, cleared and blended targets, every addressing mode.
    void axisAligned_data()
    {
        // 16 cases times three modes times two opacities give 96 rows.
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("viewport");
        QTest::addColumn<float>("scale");        // world matrix, both axes
        QTest::addColumn<QVector<float>>("map"); // ax, bx, cx, ay, by, cy
        QTest::addColumn<float>("opacity");
        QTest::addColumn<int>("mode");
        const QVector<float> plain{1, 0, 0, 0, 1, 0};
        const struct
        {
            const char *name;
            QSize source, size;
            QRectF viewport;
            float scale;
            QVector<float> map;
        } cases[] = {
            {"one to one", {64, 48}, {64, 48}, {}, 1.f, plain},
            {"enlarged slightly", {64, 48}, {97, 61}, {}, 1.005f, plain},
            {"enlarged", {37, 19}, {131, 77}, {}, 1.f, plain},
            {"reduced", {256, 96}, {61, 43}, {}, 1.f, plain},
            {"reduced much", {256, 96}, {13, 9}, {}, 0.9f, plain},
            {"world scale", {64, 48}, {97, 61}, {}, 0.6f, plain},
            {"fractional viewport", {64, 48}, {97, 61}, QRectF(3.3, -2.7, 80.5, 70.25), 1.f, plain},
            {"offset past edges", {64, 48}, {97, 61}, {}, 1.f, {1.3f, 0, -0.2f, 0, 0.7f, 0.4f}},
            {"mirrored map", {64, 48}, {97, 61}, {}, 1.f, {-1.f, 0, 1.f, 0, -1.1f, 1.05f}},
            {"texel centres", {64, 48}, {64, 48}, {}, 1.f, {1, 0, 0.5f / 64, 0, 1, 0.5f / 48}},
            {"zero sized map", {64, 48}, {40, 30}, {}, 1.f, {0, 0, 0.5f, 0, 0, 0.25f}},
            {"sheared map", {64, 48}, {97, 61}, {}, 1.f, {1, 0.2f, 0, 0, 1, 0}},
            {"tall map", {64, 48}, {97, 61}, {}, 1.f, {1, 0, 0, 0.1f, 1, 0}},
            {"narrow source", {2, 2}, {23, 11}, {}, 1.f, plain},
            {"one texel wide", {1, 5}, {23, 11}, {}, 1.f, plain},
            {"target narrower than eight", {64, 48}, {5, 7}, {}, 1.f, plain},
        };
        for (const auto &c : cases)
            for (int m : {0, 1, 2})
                for (float opacity : {1.f, 0.6f})
                    QTest::addRow("%s %s %s", c.name,
                                  m == 0   ? "clamp"
                                  : m == 1 ? "border"
                                           : "mirror",
                                  opacity == 1.f ? "opaque" : "0.6")
                        << c.source << c.size << c.viewport << c.scale << c.map << opacity << m;
    }

    // Draws the same map with eight-pixel forms off and then on, into a cleared and into a blended
    // target, and compares the two runs for each target.
    void axisAligned()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, size);
        QFETCH(QRectF, viewport);
        QFETCH(float, scale);
        QFETCH(QVector<float>, map);
        QFETCH(float, opacity);
        QFETCH(int, mode);
        // g_fit is set before the catalogue builds TstFit, which copies it; the six map values go
        // in the order ax, bx, cx, ay, by, cy.
        g_fit = {map[0], map[1], map[2], map[3], map[4], map[5], opacity};
        gfx::ProgramCatalogue catalogue;
        QVERIFY(catalogue.add<TstFit>());
        auto device = gfx::Device::create(3);
        Target a = makeTarget(device.get(), source.width(), source.height());
        const std::vector<quint32> pa = texels(source.width(), source.height(), 4);
        std::memcpy(a.texture->pixels(), pa.data(), pa.size() * 4);
        QByteArray results[2][2];
        for (int lanes = 0; lanes < 2; ++lanes) {
            // Pass 0 runs with eight-pixel forms disabled and gives the one-pixel reference.
            gfx::setLanesEnabled(lanes == 1);
            for (int clear = 0; clear < 2; ++clear) {
                Target dst = makeTarget(device.get(), size.width(), size.height());
                const std::vector<quint32> under = texels(size.width(), size.height(), 5);
                std::memcpy(dst.texture->pixels(), under.data(), under.size() * 4);
                gfx::DrawCall call;
                call.target = dst.rtv.get();
                call.clear = clear == 1;
                call.viewport = viewport;
                call.program = catalogue.find(QString::fromLatin1(TstFit::kGuid));
                call.inputs[0] = a.srv.get();
                call.samplers[0] = gfx::AddressMode(mode);
                // Only the diagonal of the world matrix is set, so the draw only scales, and the
                // fractional viewport also moves it.
                call.vertex.worldMatrix[0] = scale;
                call.vertex.worldMatrix[5] = scale;
                QCOMPARE(device->draw(call), plat::kOk);
                results[lanes][clear] = bytesOf(dst.texture.get());
            }
        }
        // Turned back on before the comparisons, so a failing compare does not leave the
        // eight-pixel forms off for the tests after it.
        gfx::setLanesEnabled(true);
        QCOMPARE(results[1][0], results[0][0]);
        QCOMPARE(results[1][1], results[0][1]);
    }
};

// Runs the class without a GUI application object.
QTEST_GUILESS_MAIN(TstGfxLanes)
#include "tst_gfxlanes.moc"
