/*
 * Tests a gfx device that draws into CPU-side textures: the program catalogue keyed by braced
 * upper-case GUIDs, the map and view rules of each texture kind, the sampler's addressing and
 * filtering, and draws of a quad through test programs with viewport, scissor, clear,
 * premultiplied blending, culling and perspective. Each test program is a struct whose static
 * members state its GUID, input count, sampler slot and constant size, and whose call operator
 * returns the colour at (u, v); initTestCase registers them and each DrawCall names one through
 * the catalogue. One device serves most tests; others make their own to compare thread counts and
 * to count worker threads in /proc/self/task, and the last tests cover copies and CPU reads and
 * writes.
 */
#include "gfxtesttarget.h"
#include "platform/gfx/device.h"

#include <QDir>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using gfx::float4;

// Test programs: a texture copy through the general path, a constant colour, the coordinates.
struct TstSampleProgram
{
    // One input, read through t0 with sampler slot 0, and no constant bytes.
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-000000000001}";
    static constexpr int kInputs = 1;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;
    explicit TstSampleProgram(const gfx::ProgramInputs &in) : t0(in.t0) {}
    // Goes through the sampler, so the draw's filtering and addressing for its slot apply.
    float4 operator()(float u, float v) const { return t0.sample(u, v); }
    gfx::Sampler t0;
};

struct TstCopyProgram : TstSampleProgram
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-000000000002}";
    // Besides its GUID this is the only difference from TstSampleProgram; the copy tests compare
    // the two byte for byte.
    static constexpr bool kPlainCopy = true;
    using TstSampleProgram::TstSampleProgram;
};

struct TstColorBlock
{
    // Red, green, blue, alpha as premultiplied floats, the 16 constant bytes TstConstantProgram
    // declares.
    float rgba[4];
};

struct TstConstantProgram
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-000000000003}";
    static constexpr int kInputs = 0;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 16;
    // refusedDraws shows that a draw of this program with no constant buffer is refused.
    explicit TstConstantProgram(const gfx::ProgramInputs &in) : c(in.block<TstColorBlock>()) {}
    float4 operator()(float, float) const { return {c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]}; }
    TstColorBlock c;
};

struct TstCoordProgram
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-000000000004}";
    static constexpr int kInputs = 0;
    static constexpr int kSamplerSlot = 0;
    static constexpr int kConstantBytes = 0;
    explicit TstCoordProgram(const gfx::ProgramInputs &) {}
    // Red shows u and green v, so perspectiveCorrect reads the interpolated coordinate back from
    // the pixels.
    float4 operator()(float u, float v) const { return {u, v, 0.f, 1.f}; }
};

// Samples with the s1 sampler.
struct TstSlot1Program : TstSampleProgram
{
    static constexpr const char *kGuid = "{00000000-0000-0000-0000-000000000005}";
    // Samples t0 with the addressing set in samplers[1].
    static constexpr int kSamplerSlot = 1;
    using TstSampleProgram::TstSampleProgram;
    // Reaches a quarter of the picture beyond each edge.
    float4 operator()(float u, float v) const { return t0.sample(u * 2 - 0.5f, v * 2 - 0.5f); }
};

// A deterministic picture with varied colour and alpha (premultiplied-valid).
void fillPattern(gfx::Texture *t, quint32 seed)
{
    // Alpha lands in 128..255 and each colour in 0..a, so every pixel is valid premultiplied and
    // none is fully transparent; the hash only has to vary with position and seed.
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) {
            quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ seed * 83492791u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            const quint32 a = 128 + (h & 127);
            const quint32 r = (h >> 8) % (a + 1), g = (h >> 16) % (a + 1), b = (h >> 24) % (a + 1);
            // Packed alpha, red, green, blue from the top byte down, the layout of the hex values
            // throughout the tests.
            t->row(y)[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
}

} // namespace

class TstGfxDevice : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase with four threads and shared by most tests.
    gfx::Ref<gfx::Device> m_device;
    uint m_threadsAtStart = 0; // with the device of all tests
    // Holds the five test programs the draws look up by GUID.
    gfx::ProgramCatalogue m_catalogue;
    // A 16-byte constant buffer with one premultiplied colour, for TstConstantProgram.
    gfx::Ref<gfx::Buffer> colorBuffer(float r, float g, float b, float a)
    {
        gfx::Ref<gfx::Buffer> buf;
        m_device->createBuffer(16, &buf);
        const float c[4] = {r, g, b, a};
        buf->update(c, 16);
        return buf;
    }

    // QDir's default listing includes "." and "..", hence the 2; every other entry is one thread
    // of this process.
    static uint threadsNow() { return QDir(QStringLiteral("/proc/self/task")).count() - 2; }

private slots:
    void initTestCase()
    {
        m_device = gfx::Device::create(4);
        // Counted after m_device exists, so its workers belong to the baseline.
        m_threadsAtStart = threadsNow();
        QVERIFY(m_catalogue.add<TstSampleProgram>());
        QVERIFY(m_catalogue.add<TstCopyProgram>());
        QVERIFY(m_catalogue.add<TstConstantProgram>());
        QVERIFY(m_catalogue.add<TstCoordProgram>());
        QVERIFY(m_catalogue.add<TstSlot1Program>());
    }

    void catalogueLookup_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("found");
        // Only the braced form as registered is found; the same digits without braces are not.
        QTest::newRow("registered") << "{00000000-0000-0000-0000-000000000001}" << true;
        QTest::newRow("unknown") << "{00000000-0000-0000-0000-0000000000FF}" << false;
        QTest::newRow("no braces") << "00000000-0000-0000-0000-000000000001" << false;
        QTest::newRow("empty") << "" << false;
    }
    void catalogueLookup()
    {
        QFETCH(QString, guid);
        QFETCH(bool, found);
        const gfx::PixelProgram *p = nullptr;
        // p is set only when the lookup succeeds.
        const plat::Result r = m_catalogue.lookup(guid, &p);
        QCOMPARE(r, found ? plat::kOk : plat::kNotFound);
        QCOMPARE(p != nullptr, found);
    }

    void catalogueRegistration()
    {
        gfx::ProgramCatalogue c;
        QVERIFY(c.add<TstSampleProgram>());
        QVERIFY(!c.add<TstSampleProgram>()); // twice: refused
        // The lower-case form of a GUID is refused, the upper-case one below is taken, so the
        // catalogue ends with two programs.
        QVERIFY(!c.add<TstSampleProgram>(QStringLiteral("{abcdef00-0000-0000-0000-000000000001}")));
        QVERIFY(!c.add<TstSampleProgram>(QStringLiteral("not a guid")));
        QVERIFY(c.add<TstSampleProgram>(QStringLiteral("{ABCDEF00-0000-0000-0000-000000000001}")));
        QCOMPARE(c.size(), 2);
        const gfx::PixelProgram *p =
            c.findByResourceName(QStringLiteral("ABCDEF00000000000000000000000001"));
        QVERIFY(p);
        QCOMPARE(p->guid, QStringLiteral("{ABCDEF00-0000-0000-0000-000000000001}"));
        QVERIFY(!c.findByResourceName(QStringLiteral("abcdef00000000000000000000000001")));
        // resourceNameOf drops the braces and the four hyphens and keeps the case.
        QCOMPARE(gfx::ProgramCatalogue::resourceNameOf(
                     QStringLiteral("{174B310F-1345-4AD4-9A7F-92855532AC69}")),
                 QStringLiteral("174B310F13454AD49A7F92855532AC69"));
    }

    void textureAccess_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("srv");
        QTest::addColumn<bool>("rtv");
        // Kind 0, 1, 2 are Default, Storage and Input: Default can be drawn into and read by
        // programs but not mapped, Storage only mapped, for reading and writing, and Input written
        // by WriteDiscard and read by programs but never a target.
        QTest::newRow("Default") << 0 << false << false << true << true;
        QTest::newRow("Storage") << 1 << true << true << false << false;
        QTest::newRow("Input") << 2 << false << true << true << false;
    }
    void textureAccess()
    {
        QFETCH(int, kind);
        QFETCH(bool, read);
        QFETCH(bool, write);
        QFETCH(bool, srv);
        QFETCH(bool, rtv);
        gfx::TextureDesc desc;
        desc.width = 4;
        desc.height = 3;
        desc.kind = gfx::TextureKind(kind);
        gfx::Ref<gfx::Texture> t;
        QCOMPARE(m_device->createTexture(desc, &t), plat::kOk);
        // Four pixels of four bytes: 16 bytes a row, no padding, for every kind.
        QCOMPARE(t->rowPitch(), 16);
        gfx::MappedTexture map;
        QCOMPARE(plat::succeeded(t->map(gfx::MapMode::Read, &map)), read);
        if (read)
            t->unmap();
        QCOMPARE(plat::succeeded(t->map(gfx::MapMode::WriteDiscard, &map)), write);
        if (write) {
            QCOMPARE(map.rowPitch, 16);
            t->unmap();
        }
        gfx::Ref<gfx::ShaderResourceView> s;
        gfx::Ref<gfx::RenderTargetView> r;
        QCOMPARE(plat::succeeded(m_device->createShaderResourceView(t.get(), &s)), srv);
        QCOMPARE(plat::succeeded(m_device->createRenderTargetView(t.get(), &r)), rtv);
    }

    void byteRoundTrip()
    {
        // Every 8-bit value survives texel → float → UNORM8.
        for (quint32 v = 0; v < 256; ++v) {
            // The same value in all four channels tests every channel's conversion at once.
            const quint32 p = (v << 24) | (v << 16) | (v << 8) | v;
            // A 1x1 texture, read at its centre by sample() and directly by load(); both must pack
            // back to p.
            gfx::Sampler s(&p, 1, 1, gfx::AddressMode::Clamp);
            QCOMPARE(gfx::detail::packPixel(s.sample(0.5f, 0.5f)), p);
            QCOMPARE(gfx::detail::packPixel(s.load(0, 0)), p);
        }
    }

    void samplerAddressing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("u");
        QTest::addColumn<int>("expectTexel"); // -1: transparent black
        // 4x1 texture, texel centres at u = 0.125, 0.375, 0.625, 0.875.
        QTest::newRow("inside") << int(gfx::AddressMode::Border) << 0.375f << 1;
        QTest::newRow("border left") << int(gfx::AddressMode::Border) << -0.125f << -1;
        QTest::newRow("border right") << int(gfx::AddressMode::Border) << 1.125f << -1;
        // In texel units x = 4u − 0.5, and every row lands on a texel centre, so no blending
        // occurs: −0.125 gives x = −1, transparent black under Border and texel 0 mirrored; −0.375
        // gives −2, mirrored to 1; 1.125 gives 4, mirrored to 3; 1.875 gives 7, mirrored to 0;
        // Clamp holds 1.625, x = 6, at texel 3.
        QTest::newRow("mirror left") << int(gfx::AddressMode::Mirror) << -0.125f << 0;
        QTest::newRow("mirror left 2") << int(gfx::AddressMode::Mirror) << -0.375f << 1;
        QTest::newRow("mirror right") << int(gfx::AddressMode::Mirror) << 1.125f << 3;
        QTest::newRow("mirror far right") << int(gfx::AddressMode::Mirror) << 1.875f << 0;
        QTest::newRow("clamp") << int(gfx::AddressMode::Clamp) << 1.625f << 3;
    }
    void samplerAddressing()
    {
        QFETCH(int, mode);
        QFETCH(float, u);
        QFETCH(int, expectTexel);
        const quint32 row[4] = {0xff102030u, 0xff405060u, 0xff708090u, 0xffa0b0c0u};
        gfx::Sampler s(row, 4, 1, gfx::AddressMode(mode));
        const quint32 got = gfx::detail::packPixel(s.sample(u, 0.5f));
        QCOMPARE(got, expectTexel < 0 ? 0u : row[expectTexel]);
    }

    void bilinearHalfway()
    {
        const quint32 row[2] = {0xff000000u, 0xffc8c8c8u}; // 0 and 200
        gfx::Sampler s(row, 2, 1, gfx::AddressMode::Clamp);
        const float4 c = s.sample(0.5f, 0.5f); // halfway between the texel centres
        // 0 and 200 meet halfway at 100, 0x64, in each colour; the alpha of 255 stays.
        QCOMPARE(gfx::detail::packPixel(c), 0xff646464u);
    }

    void copyIsExact_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::newRow("fast copy path") << "{00000000-0000-0000-0000-000000000002}";
        QTest::newRow("general path") << "{00000000-0000-0000-0000-000000000001}";
    }
    void copyIsExact()
    {
        QFETCH(QString, guid);
        Target src = makeTarget(m_device.get(), 37, 23);
        fillPattern(src.texture.get(), 1);
        Target dst = makeTarget(m_device.get(), 37, 23);
        gfx::DrawCall call;
        call.target = dst.rtv.get();
        call.clear = true;
        call.program = m_catalogue.find(guid);
        call.inputs[0] = src.srv.get();
        // Border would bring transparent black into any sample off the picture, so the byte match
        // below also shows every pixel is read at its texel centre.
        call.samplers[0] = gfx::AddressMode::Border;
        QCOMPARE(m_device->draw(call), plat::kOk);
        QCOMPARE(bytesOf(dst.texture.get()), bytesOf(src.texture.get()));
    }

    void copyWithOffsetAndBlend()
    {
        // A copy shifted by whole pixels, blended over an opaque background, both paths agree.
        Target src = makeTarget(m_device.get(), 16, 16);
        fillPattern(src.texture.get(), 7);
        QByteArray results[2];
        const char *ids[2] = {TstCopyProgram::kGuid, TstSampleProgram::kGuid};
        for (int i = 0; i < 2; ++i) {
            Target dst = makeTarget(m_device.get(), 20, 20);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    dst.texture->row(y)[x] = 0xff336699u;
            gfx::DrawCall call;
            call.target = dst.rtv.get();
            call.viewport = QRectF(3, 2, 16, 16);
            // The first pass draws with the copy program, the second with the sampling one.
            call.program = m_catalogue.find(QString::fromLatin1(ids[i]));
            call.inputs[0] = src.srv.get();
            call.samplers[0] = gfx::AddressMode::Border;
            QCOMPARE(m_device->draw(call), plat::kOk);
            results[i] = bytesOf(dst.texture.get());
            // The 16x16 copy covers columns 3 to 18 and rows 2 to 17; pixel (0, 0) and pixel (5,
            // 1) lie outside and keep the background.
            QCOMPARE(dst.texture->row(0)[0], 0xff336699u);
            QCOMPARE(dst.texture->row(1)[5], 0xff336699u);
            // Over an opaque background the result stays opaque.
            QCOMPARE(dst.texture->row(2)[3] >> 24, 0xffu);
        }
        QCOMPARE(results[0], results[1]);
    }

    void blendOver()
    {
        Target dst = makeTarget(m_device.get(), 2, 1);
        dst.texture->row(0)[0] = 0xff0000ffu; // opaque blue
        // Transparent black: here out is the source itself, alpha and red 0.5 each rounding to
        // 128, 0x80800000.
        dst.texture->row(0)[1] = 0x00000000u;
        auto buf = colorBuffer(0.5f, 0.f, 0.f, 0.5f); // half-transparent red, premultiplied
        gfx::DrawCall call;
        call.target = dst.rtv.get();
        call.program = m_catalogue.find(QString::fromLatin1(TstConstantProgram::kGuid));
        call.constants = buf.get();
        QCOMPARE(m_device->draw(call), plat::kOk);
        // out = src + dst * (1 - 0.5): red 128, blue 255 * 0.5 = 127.5 → 128, alpha 1.
        QCOMPARE(dst.texture->row(0)[0], 0xff800080u);
        QCOMPARE(dst.texture->row(0)[1], 0x80800000u);
    }

    void viewportAndClear_data()
    {
        QTest::addColumn<QRectF>("viewport");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QRect>("covered");
        QTest::addColumn<QRect>("scissor");
        // An empty viewport draws over the whole target and an empty scissor limits nothing.
        QTest::newRow("whole") << QRectF() << true << QRect(0, 0, 8, 4) << QRect();
        QTest::newRow("right half") << QRectF(4, 0, 4, 4) << true << QRect(4, 0, 4, 4) << QRect();
        QTest::newRow("right half, no clear")
            << QRectF(4, 0, 4, 4) << false << QRect(4, 0, 4, 4) << QRect();
        // The viewport starts at x = 10, past the 8-wide target, so nothing is drawn, but the
        // clear still empties every pixel.
        QTest::newRow("outside") << QRectF(10, 0, 4, 4) << true << QRect() << QRect();
        // Covers x 0.5 to 4.5 and y 0.5 to 2.5; pixel centres on the left and top edges are in,
        // those on the right and bottom edges out, leaving columns 0 to 3 and rows 0 and 1.
        QTest::newRow("half-pixel edges")
            << QRectF(0.5, 0.5, 4, 2) << true << QRect(0, 0, 4, 2) << QRect();
        // A scissor limits what is drawn; a clear still clears the rest.
        QTest::newRow("scissor") << QRectF() << true << QRect(2, 1, 3, 2) << QRect(2, 1, 3, 2);
        QTest::newRow("scissor, no clear")
            << QRectF() << false << QRect(2, 1, 3, 2) << QRect(2, 1, 3, 2);
        // Viewport x 4 to 8 meets scissor x 2 to 6 and y 1 to 3: columns 4 and 5, rows 1 and 2.
        QTest::newRow("scissor and viewport")
            << QRectF(4, 0, 4, 4) << true << QRect(4, 1, 2, 2) << QRect(2, 1, 4, 2);
        // A scissor reaching past the 8x4 target is cut to (6, 2, 2, 2).
        QTest::newRow("scissor past the target")
            << QRectF() << true << QRect(6, 2, 2, 2) << QRect(6, 2, 10, 10);
        // Scissor and viewport do not meet, so nothing is drawn.
        QTest::newRow("scissor beside the viewport")
            << QRectF(4, 0, 4, 4) << true << QRect() << QRect(0, 0, 3, 4);
    }
    void viewportAndClear()
    {
        QFETCH(QRectF, viewport);
        QFETCH(bool, clear);
        QFETCH(QRect, covered);
        QFETCH(QRect, scissor);
        Target dst = makeTarget(m_device.get(), 8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                dst.texture->row(y)[x] = 0xff010203u;
        auto buf = colorBuffer(1, 1, 1, 1);
        gfx::DrawCall call;
        call.target = dst.rtv.get();
        call.clear = clear;
        call.viewport = viewport;
        call.scissor = scissor;
        call.program = m_catalogue.find(QString::fromLatin1(TstConstantProgram::kGuid));
        call.constants = buf.get();
        QCOMPARE(m_device->draw(call), plat::kOk);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // Drawn pixels are opaque white; the rest are cleared to transparent black or keep
                // their fill.
                const quint32 want =
                    covered.contains(x, y) ? 0xffffffffu : (clear ? 0u : 0xff010203u);
                QVERIFY2(dst.texture->row(y)[x] == want,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    }

    void sharedEdgesDrawOnce()
    {
        // Two quads meeting at x = 2.5 (a pixel centre): the top-left rule gives the pixel to
        // exactly one of them, so half-transparent white is laid once everywhere.
        Target dst = makeTarget(m_device.get(), 5, 3);
        auto buf = colorBuffer(0.5f, 0.5f, 0.5f, 0.5f);
        for (const QRectF &vp : {QRectF(0, 0, 2.5, 3), QRectF(2.5, 0, 2.5, 3)}) {
            gfx::DrawCall call;
            call.target = dst.rtv.get();
            call.viewport = vp;
            call.program = m_catalogue.find(QString::fromLatin1(TstConstantProgram::kGuid));
            call.constants = buf.get();
            QCOMPARE(m_device->draw(call), plat::kOk);
        }
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(dst.texture->row(y)[x], 0x80808080u);
    }

    void backFacesCulled()
    {
        Target dst = makeTarget(m_device.get(), 4, 4);
        auto buf = colorBuffer(1, 1, 1, 1);
        gfx::DrawCall call;
        call.target = dst.rtv.get();
        call.program = m_catalogue.find(QString::fromLatin1(TstConstantProgram::kGuid));
        call.constants = buf.get();
        call.vertex.worldMatrix[0] = -1.f; // mirrored: the quad shows its back
        QCOMPARE(m_device->draw(call), plat::kOk);
        // Sixteen pixels of four bytes: 64 zero bytes, so nothing was drawn.
        QCOMPARE(bytesOf(dst.texture.get()), QByteArray(64, '\0'));
        // x is restored first, because with both axes mirrored the quad would face forward again.
        call.vertex.worldMatrix[0] = 1.f;
        call.vertex.worldMatrix[5] = -1.f; // mirrored vertically
        QCOMPARE(m_device->draw(call), plat::kOk);
        QCOMPARE(bytesOf(dst.texture.get()), QByteArray(64, '\0'));
    }

    void perspectiveCorrect()
    {
        // w = 1 + 0.5 x: the screen position of model x is x / (1 + 0.5 x).
        const int w = 200, h = 4;
        Target dst = makeTarget(m_device.get(), w, h);
        gfx::DrawCall call;
        call.target = dst.rtv.get();
        call.clear = true;
        call.program = m_catalogue.find(QString::fromLatin1(TstCoordProgram::kGuid));
        call.vertex.worldMatrix[3] = 0.5f;
        QCOMPARE(m_device->draw(call), plat::kOk);
        // Right edge: model x = 1 → ndc 2/3 → screen x = 166.67.
        QVERIFY(dst.texture->row(1)[166] != 0u);
        // Pixel 166's centre, 166.5, lies left of 166.67 and is drawn; 167.5 lies right of it and
        // stays cleared.
        QCOMPARE(dst.texture->row(1)[167], 0u);
        for (int px : {0, 50, 99, 130, 166}) {
            // Inverts the projection at each pixel centre: ndc = x / (1 + 0.5 x) gives x = ndc /
            // (1 − 0.5 ndc), and u = (x + 1) / 2 is what a perspective-correct draw interpolates.
            // For px = 0: ndc = −0.995, x ≈ −0.664, u ≈ 0.168, red 43.
            const double ndc = (px + 0.5) / w * 2 - 1;
            const double x = ndc / (1 - 0.5 * ndc);
            const int u = int(std::floor((x + 1) / 2 * 255 + 0.5));
            const int red = int((dst.texture->row(1)[px] >> 16) & 255u);
            // One step of rounding either way is allowed.
            QVERIFY2(std::abs(red - u) <= 1,
                     qPrintable(QStringLiteral("%1: %2 vs %3").arg(px).arg(red).arg(u)));
        }
    }

    void samplerSlots_data()
    {
        QTest::addColumn<int>("s1");
        QTest::addColumn<quint32>("outside");
        QTest::newRow("s1 mirror") << int(gfx::AddressMode::Mirror) << 0xff102030u;
        QTest::newRow("s1 border") << int(gfx::AddressMode::Border) << 0u;
    }
    void samplerSlots()
    {
        // A program in slot s1 uses the s1 addressing, whatever s0 holds.
        QFETCH(int, s1);
        QFETCH(quint32, outside);
        Target src = makeTarget(m_device.get(), 2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                src.texture->row(y)[x] = 0xff102030u;
        Target dst = makeTarget(m_device.get(), 4, 4);
        gfx::DrawCall call;
        call.target = dst.rtv.get();
        call.clear = true;
        call.program = m_catalogue.find(QString::fromLatin1(TstSlot1Program::kGuid));
        call.inputs[0] = src.srv.get();
        call.samplers[0] = gfx::AddressMode::Border;
        call.samplers[1] = gfx::AddressMode(s1);
        QCOMPARE(m_device->draw(call), plat::kOk);
        // Pixel (0, 0)'s centre, u = 0.125, becomes 2 × 0.125 − 0.5 = −0.25 in the program, texel
        // coordinate −1 on the 2-wide source: texel 0's colour under Mirror, transparent black
        // under Border; as s0 is Border, a Mirror result can only come from s1.
        QCOMPARE(dst.texture->row(0)[0], outside);
        QCOMPARE(dst.texture->row(3)[3], outside);
        // Pixel (1, 1) reads u = 0.25, exactly texel 0's centre, inside the source whatever the
        // mode.
        QCOMPARE(dst.texture->row(1)[1], 0xff102030u);
    }

    void refusedDraws()
    {
        Target dst = makeTarget(m_device.get(), 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                dst.texture->row(y)[x] = 0xff445566u;
        const QByteArray before = bytesOf(dst.texture.get());
        gfx::DrawCall call;
        call.target = dst.rtv.get();
        // clear is set, yet the refused draws clear nothing: the target keeps its bytes, as the
        // last check shows.
        call.clear = true;
        // No program.
        QCOMPARE(m_device->draw(call), plat::kInvalidArg);
        // Constants missing / too short.
        call.program = m_catalogue.find(QString::fromLatin1(TstConstantProgram::kGuid));
        QCOMPARE(m_device->draw(call), plat::kInvalidArg);
        // Reading the target while drawing into it.
        call.program = m_catalogue.find(QString::fromLatin1(TstSampleProgram::kGuid));
        call.inputs[0] = dst.srv.get();
        QCOMPARE(m_device->draw(call), plat::kInvalidArg);
        QCOMPARE(bytesOf(dst.texture.get()), before);
    }

    void sameBytesOnAnyThreadCount()
    {
        // A rotated, scaled, perspective draw gives identical bytes on 1 and 7 threads.
        QByteArray results[2];
        const int threads[2] = {1, 7};
        for (int i = 0; i < 2; ++i) {
            auto device = gfx::Device::create(threads[i]);
            QCOMPARE(device->threadCount(), threads[i]);
            Target src = makeTarget(device.get(), 64, 48);
            fillPattern(src.texture.get(), 3);
            Target dst = makeTarget(device.get(), 97, 61);
            gfx::DrawCall call;
            call.target = dst.rtv.get();
            call.clear = true;
            call.program = m_catalogue.find(QString::fromLatin1(TstSampleProgram::kGuid));
            call.inputs[0] = src.srv.get();
            call.samplers[0] = gfx::AddressMode::Mirror;
            // A 0.3-radian rotation scaled by 0.8, with m[3] adding 0.1 x to w for perspective.
            const float c = std::cos(0.3f), s = std::sin(0.3f);
            float *m = call.vertex.worldMatrix;
            m[0] = 0.8f * c;
            m[1] = 0.8f * s;
            m[4] = -0.8f * s;
            m[5] = 0.8f * c;
            m[3] = 0.1f;
            QCOMPARE(device->draw(call), plat::kOk);
            results[i] = bytesOf(dst.texture.get());
        }
        QCOMPARE(results[0], results[1]);
        // Also not all zeros, so the match is not between two empty pictures.
        QVERIFY(results[0] != QByteArray(results[0].size(), '\0'));
    }

    void releasedDeviceLetsItsWorkersGo()
    {
        // The workers end on their own after the last reference goes, the pool with them: none
        // stays behind, also of the devices the tests before released.
        QTRY_VERIFY2_WITH_TIMEOUT(threadsNow() == m_threadsAtStart,
                                  "the devices released before to end their workers", 30000);
        const uint before = threadsNow();
        {
            auto device = gfx::Device::create(5);
            std::atomic<int> bands{0};
            // More than one callback shows that the 64 rows were split.
            device->parallelRows(64, [&](int, int) { ++bands; });
            QVERIFY(bands.load() > 1);
            // A device made with five threads adds four tasks.
            QCOMPARE(threadsNow(), before + 4);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(threadsNow() <= before,
                                  "the released device's workers and its pool to end", 30000);
    }

    void copySubresourceRegion()
    {
        Target src = makeTarget(m_device.get(), 8, 8);
        fillPattern(src.texture.get(), 9);
        Target dst = makeTarget(m_device.get(), 4, 4);
        const QRect box(2, 3, 10, 2); // clipped to the source: 6 x 2
        QCOMPARE(m_device->copySubresourceRegion(dst.texture.get(), 1, 1, src.texture.get(), &box),
                 plat::kOk);
        // dst (1, 1) receives the box's corner, src (2, 3); dst (3, 2), two columns and one row
        // on, receives src (4, 4).
        QCOMPARE(dst.texture->row(1)[1], src.texture->row(3)[2]);
        QCOMPARE(dst.texture->row(2)[3], src.texture->row(4)[4]);
        // (0, 0) lies outside the copy and (3, 3) below its two rows; both keep a new texture's
        // zeros.
        QCOMPARE(dst.texture->row(0)[0], 0u);
        QCOMPARE(dst.texture->row(3)[3], 0u);
        // A whole copy between a 4x4 and an 8x8 texture is refused.
        QCOMPARE(m_device->copyResource(dst.texture.get(), src.texture.get()), plat::kInvalidArg);
    }

    // CPU memory in and out of a render target, rows top-down or bottom-up.
    void cpuMemoryInAndOut_data()
    {
        QTest::addColumn<bool>("bottomUp");
        QTest::newRow("top-down") << false;
        QTest::newRow("bottom-up") << true;
    }
    void cpuMemoryInAndOut()
    {
        QFETCH(bool, bottomUp);
        Target src = makeTarget(m_device.get(), 7, 5);
        fillPattern(src.texture.get(), 4);
        const QRect box(2, 1, 4, 3);
        const int pitch = 5 * 4; // wider than the box: the rest stays
        // Five by three words, all set to a marker, so any word written outside the box's columns
        // shows.
        std::vector<quint32> memory(5 * 3, 0xDEADBEEFu);
        auto *bytes = reinterpret_cast<std::uint8_t *>(memory.data());
        // Bottom-up starts at the last of the three rows and steps back by the pitch, so the box's
        // first row lands in memory row 2.
        QCOMPARE(m_device->readSubresource(src.texture.get(), box,
                                           bottomUp ? bytes + 2 * pitch : bytes,
                                           bottomUp ? -pitch : pitch),
                 plat::kOk);
        for (int y = 0; y < 3; ++y) {
            const int row = bottomUp ? 2 - y : y;
            for (int x = 0; x < 4; ++x)
                QCOMPARE(memory[std::size_t(row * 5 + x)], src.texture->row(1 + y)[2 + x]);
            // Column 4 lies past the 4-pixel box width and keeps the marker.
            QCOMPARE(memory[std::size_t(row * 5 + 4)], 0xDEADBEEFu);
        }
        // x 5 to 8 runs past the 7-wide source: refused, not clipped as copySubresourceRegion
        // clips its box.
        QCOMPARE(m_device->readSubresource(src.texture.get(), QRect(5, 0, 3, 1), bytes, pitch),
                 plat::kInvalidArg); // past the right edge

        Target dst = makeTarget(m_device.get(), 7, 5);
        QCOMPARE(m_device->updateSubresource(dst.texture.get(),
                                             [&](std::uint8_t *data, int rowPitch) {
                                                 for (int y = 0; y < 5; ++y)
                                                     std::memcpy(data + y * rowPitch,
                                                                 src.texture->row(y), 7 * 4);
                                                 return true;
                                             }),
                 plat::kOk);
        for (int y = 0; y < 5; ++y)
            QCOMPARE(std::memcmp(dst.texture->row(y), src.texture->row(y), 7 * 4), 0);
        // A callback returning false makes the update fail with kFail.
        QCOMPARE(m_device->updateSubresource(dst.texture.get(),
                                             [](std::uint8_t *, int) { return false; }),
                 plat::kFail);
    }
};

QTEST_GUILESS_MAIN(TstGfxDevice)
#include "tst_gfxdevice.moc"
