// Guards the sampler and the pixel programs against any change of output: the raw float bits of
// many bilinear samples, and every library program's picture, are compared with digests taken
// from a known-good build. Any speed-up of the row loop or the sampler must keep them all.

#include "platform/gfx/sampler.h"
#include "programcases.h"
#include "programharness.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QtTest>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Known-good digests: the first 16 hex digits of the SHA-1 of the outputs.
const QHash<QString, QString> &knownDigests()
{
    // Built once, on the first call, from the included table of key and digest pairs; a row whose
    // key is not in it fails with a message shaped like a table entry, so the entry can be pasted
    // in.
    static const QHash<QString, QString> digests = {
#include "programdigests.inc"
    };
    return digests;
}

// SHA-1 of the bytes as lowercase hex, cut to its first 16 characters, so each digest string is 16
// hex digits long.
QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

// A small deterministic generator (xorshift32).
struct Random
{
    // A fixed seed makes every run draw the same sequence. It must not be zero, because the shifts
    // and xors below would keep a zero state at zero forever.
    std::uint32_t s = 2463534242u;
    std::uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Maps next() modulo 1000003 to a fraction in [0, 1) and scales it into [lo, hi). For example,
    // lo -2.5, hi 3.5 and a remainder of 500000 give about 0.49999.
    float range(float lo, float hi)
    {
        return lo + (hi - lo) * float(next() % 1000003u) / 1000003.f;
    }
};

// Writes the four floats' raw bytes in x, y, z, w order and in the machine's byte order. A change
// of NaN payload or of the sign of a zero therefore changes the digest.
void append(QByteArray *out, gfx::float4 c)
{
    out->append(reinterpret_cast<const char *>(&c.x), 4);
    out->append(reinterpret_cast<const char *>(&c.y), 4);
    out->append(reinterpret_cast<const char *>(&c.z), 4);
    out->append(reinterpret_cast<const char *>(&c.w), 4);
}

// Copies width * 4 bytes of each row and skips any padding at the end of a scan line, so it suits
// only 4-byte-per-pixel formats.
QByteArray imageBytes(const QImage &image)
{
    QByteArray b;
    for (int y = 0; y < image.height(); ++y)
        b.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    return b;
}

} // namespace

class TestProgramDigests : public QObject
{
    Q_OBJECT

private slots:
    void samplerBits_data();
    void samplerBits();
    void programs_data();
    void programs();
};

// Three address modes times four sizes make 12 rows, tagged like "mirror 37x19". The mode travels
// as an int and is cast back in samplerBits.
void TestProgramDigests::samplerBits_data()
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
    const int sizes[][2] = {{1, 1}, {2, 3}, {37, 19}, {256, 9}};
    for (const auto &m : modes)
        for (const auto &s : sizes)
            QTest::addRow("%s %dx%d", m.name, s[0], s[1]) << int(m.mode) << s[0] << s[1];
}

void TestProgramDigests::samplerBits()
{
    QFETCH(int, mode);
    QFETCH(int, w);
    QFETCH(int, h);
    Random rnd;
    std::vector<std::uint32_t> texels(std::size_t(w) * h);
    for (std::uint32_t &t : texels) {
        // Premultiplied: colour channels never above alpha; some fully transparent.
        const std::uint32_t a = rnd.next() % 4 == 0 ? 0u : rnd.next() % 256u;
        // With alpha a, each colour channel is drawn from 0..a, so the texel stays premultiplied.
        // A zero alpha forces all channels to zero.
        const auto c = [&] { return a ? rnd.next() % (a + 1) : 0u; };
        t = a << 24 | c() << 16 | c() << 8 | c();
    }
    const gfx::Sampler s(texels.data(), w, h, gfx::AddressMode(mode));
    QByteArray out;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, the infinities and ±1e20 push the address mode through inputs it cannot wrap to a
    // normal coordinate.
    const float specials[] = {0.f, 1.f, -1.f, 0.5f, nan, inf, -inf, 1e20f, -1e20f, 2.25f, -0.75f};
    for (float u : specials)
        for (float v : specials)
            append(&out, s.sample(u, v));
    // Texel centres and points a hair either side of them.
    for (int y = -2; y < h + 2; ++y)
        for (int x = -2; x < w + 2; ++x)
            for (float d : {-1e-4f, 0.f, 1e-4f, 0.5f})
                append(&out, s.sample((float(x) + 0.5f + d) / float(w),
                                      (float(y) + 0.5f - d) / float(h)));
    // The range [-2.5, 3.5) spans several repeats beyond [0, 1). The float2 overload is sampled at
    // a second point: v * 0.3 + 0.3 maps that range to about [-0.45, 1.35).
    for (int i = 0; i < 20000; ++i) {
        const float u = rnd.range(-2.5f, 3.5f), v = rnd.range(-2.5f, 3.5f);
        append(&out, s.sample(u, v));
        append(&out, s.sample(gfx::float2{v * 0.3f + 0.3f, u * 0.3f + 0.3f}));
    }
    // Integer loads three texture sizes out on each side. For 37x19, x runs from -111 to 108 in
    // steps of 3, which is 74 columns, over 114 rows.
    for (int y = -3 * h; y < 3 * h; ++y)
        for (int x = -3 * w; x < 3 * w; x += 3)
            append(&out, s.load(x, y));
    const QString actual = digestOf(out);
    // Sampler digests share the table with the program digests, kept apart by the "sampler "
    // prefix on the data tag.
    const QString key = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY2(knownDigests().contains(QStringLiteral("sampler ") + key),
             qPrintable(QStringLiteral("DIGEST \"sampler %1\", \"%2\"").arg(key, actual)));
    QCOMPARE(actual, knownDigests().value(QStringLiteral("sampler ") + key));
}

// Each case gets an unscaled row and a scaled row. Transitions also get their two end points,
// progress 0 and 1.
void TestProgramDigests::programs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("progress");
    QTest::addColumn<QSize>("input");
    QTest::addColumn<QSize>("output");
    const QVector<fxtest::ProgramCase> &cases = fxtest::programCases();
    for (int i = 0; i < cases.size(); ++i) {
        const QByteArray name = cases[i].name.toUtf8();
        // Same size (texel centres on pixel centres), a scaled draw with odd sizes.
        QTest::addRow("%s 0.4 97x61", name.constData()) << i << 0.4f << QSize(97, 61) << QSize();
        QTest::addRow("%s 0.7 97x61->131x77", name.constData())
            << i << 0.7f << QSize(97, 61) << QSize(131, 77);
        if (cases[i].transition) {
            QTest::addRow("%s 0 64x36", name.constData()) << i << 0.f << QSize(64, 36) << QSize();
            QTest::addRow("%s 1 64x36", name.constData()) << i << 1.f << QSize(64, 36) << QSize();
        }
    }
}

void TestProgramDigests::programs()
{
    QFETCH(int, index);
    QFETCH(float, progress);
    QFETCH(QSize, input);
    QFETCH(QSize, output);
    // Created on the first row and reused by every later row of this test.
    static fxtest::Harness harness(3);
    const fxtest::ProgramCase &c = fxtest::programCases().at(index);
    // An invalid (default) output size means the program draws at the input size.
    const QSize size = output.isValid() ? output : input;
    // Constants are computed for the size actually drawn, not for the input.
    const QByteArray k =
        c.constants ? c.constants(progress, size.width(), size.height()) : QByteArray();
    const QImage a = fxtest::scene(input.width(), input.height());
    // Only programs with more than one input get the second picture; the others get a null image.
    const QImage b = c.inputs > 1 ? fxtest::ramp2(input.width(), input.height()) : QImage();
    const QImage picture = harness.draw(c.guid, a, b, k, output);
    QVERIFY(!picture.isNull());
    const QString actual = digestOf(imageBytes(picture));
    const QString key = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY2(knownDigests().contains(key),
             qPrintable(QStringLiteral("DIGEST \"%1\", \"%2\"").arg(key, actual)));
    QCOMPARE(actual, knownDigests().value(key));
}

// Runs without a GUI application; no window is needed.
QTEST_GUILESS_MAIN(TestProgramDigests)
#include "tst_programdigests.moc"
