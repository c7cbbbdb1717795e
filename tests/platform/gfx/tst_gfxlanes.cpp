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

struct Random
{
    quint32 s = 2463534242u;
    quint32 next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float range(float lo, float hi)
    {
        return lo + (hi - lo) * float(next() % 1000003u) / 1000003.f;
    }
};

std::vector<quint32> texels(int w, int h, quint32 seed)
{
    Random rnd;
    rnd.s += seed;
    std::vector<quint32> t(std::size_t(w) * h);
    for (quint32 &p : t) {
        const quint32 a = rnd.next() % 4 == 0 ? 0u : rnd.next() % 256u;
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
    explicit TstWarp(const gfx::ProgramInputs &in) : a(in.t0), b(in.t1) {}
    float4 operator()(float u, float v) const
    {
        const float x = u * 1.3f - 0.1f * v, y = v * 1.2f + 0.05f * u;
        return a.sample(x, y) * 0.75f + b.sample(v, u) * 0.25f;
    }
    gfx::Sampler a, b;
};

struct TstWarpScalar : TstWarp
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-0000000000A1}";
    using TstWarp::TstWarp;
};

struct TstWarpLanes : TstWarp
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-0000000000A2}";
    static constexpr bool kLanes = true;
    using TstWarp::TstWarp;
#if defined(GFX_HAS_LANES)
    GFX_LANES gfx::color8 lanes(gfx::float8 u, gfx::float8 v) const
    {
        const gfx::float8 x = u * 1.3f - 0.1f * v, y = v * 1.2f + 0.05f * u;
        return gfx::sample8(a, x, y) * 0.75f + gfx::sample8(b, v, u) * 0.25f;
    }
#endif
};

#if defined(GFX_HAS_LANES)
// Eight samples into out[channel][lane] (x, y, z, w).
__attribute__((target("avx2"))) void sampleLanes(const gfx::Sampler &s, const float *u,
                                                 const float *v, float out[4][8])
{
    const gfx::color8 c =
        gfx::sample8(s, gfx::float8{_mm256_loadu_ps(u)}, gfx::float8{_mm256_loadu_ps(v)});
    _mm256_storeu_ps(out[0], c.x.v);
    _mm256_storeu_ps(out[1], c.y.v);
    _mm256_storeu_ps(out[2], c.z.v);
    _mm256_storeu_ps(out[3], c.w.v);
}
#endif

} // namespace

class TstGfxLanes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#if defined(GFX_HAS_LANES)
        if (!gfx::lanesAvailable())
            QSKIP("this CPU runs the one-pixel forms only");
#else
        QSKIP("no eight-pixel forms on this platform");
#endif
    }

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

    void sampler()
    {
#if defined(GFX_HAS_LANES)
        QFETCH(int, mode);
        QFETCH(int, w);
        QFETCH(int, h);
        const std::vector<quint32> pixels = texels(w, h, quint32(w * 31 + h));
        const gfx::Sampler s(pixels.data(), w, h, gfx::AddressMode(mode));
        std::vector<float> us, vs;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const float specials[] = {0.f,  1.f,   -1.f,   0.5f,  nan,   inf,
                                  -inf, 1e20f, -1e20f, 2.25f, -0.75f};
        for (float u : specials)
            for (float v : specials) {
                us.push_back(u);
                vs.push_back(v);
            }
        for (int y = -2; y < h + 2; ++y)
            for (int x = -2; x < w + 2; ++x)
                for (float d : {-1e-4f, 0.f, 1e-4f, 0.5f}) {
                    us.push_back((float(x) + 0.5f + d) / float(w));
                    vs.push_back((float(y) + 0.5f - d) / float(h));
                }
        Random rnd;
        for (int i = 0; i < 4000; ++i) {
            us.push_back(rnd.range(-0.5f, 1.5f));
            vs.push_back(rnd.range(-0.5f, 1.5f));
        }
        while (us.size() % 8) {
            us.push_back(0.25f);
            vs.push_back(0.75f);
        }
        for (std::size_t i = 0; i < us.size(); i += 8) {
            float out[4][8];
            sampleLanes(s, &us[i], &vs[i], out);
            for (int k = 0; k < 8; ++k) {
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
        Target a = makeTarget(device.get(), 64, 48), b = makeTarget(device.get(), 33, 20);
        const std::vector<quint32> pa = texels(64, 48, 1), pb = texels(33, 20, 2);
        std::memcpy(a.texture->pixels(), pa.data(), pa.size() * 4);
        std::memcpy(b.texture->pixels(), pb.data(), pb.size() * 4);
        QByteArray results[2];
        const char *guids[2] = {TstWarpScalar::kGuid, TstWarpLanes::kGuid};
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
            const float c = std::cos(0.3f), s = std::sin(0.3f);
            float *m = call.vertex.worldMatrix;
            m[0] = 0.9f * c;
            m[1] = 0.9f * s;
            m[4] = -0.9f * s;
            m[5] = 0.9f * c;
            if (perspective)
                m[3] = 0.2f;
            QCOMPARE(device->draw(call), plat::kOk);
            results[i] = bytesOf(dst.texture.get());
        }
        QCOMPARE(results[1], results[0]);
    }
};

QTEST_GUILESS_MAIN(TstGfxLanes)
#include "tst_gfxlanes.moc"
