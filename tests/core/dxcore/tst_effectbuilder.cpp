/*
 * Tests effectBuilder, which turns a property hash into a 144-byte constant block, or into a float
 * vector padded to 16 bytes once setParameterVector or a legacy parameter is used. It then draws
 * through dxengine with the program its shader id names. The tests read the block back at fixed
 * byte offsets through floatAt and uintAt and check the defaults, the property conversions,
 * progress rejection and per-pass texel steps. They also check that a draw with a missing program,
 * too-short constants or no blur handler is refused and leaves the target untouched. A recording
 * function is installed as the static blur handler to check that blur is delegated.
 */
#include "core/dxcore/dxengine.h"
#include "core/dxcore/effectbuilder.h"
#include "core/dxcore/shadercatalogue.h"
#include "document/effectpropertydata.h"
#include "dxtesthelpers.h"

#include <QtTest>
#include <cmath>
#include <cstring>

namespace {
using MediaItemsUuids::Effects::Properties::Data::ColorSettings;
using MediaItemsUuids::Effects::Properties::Data::Transform;

// Record of the calls the test blur handler received, reset before use.
struct TstBlurCall
{
    int calls = 0;
    gfx::ShaderResourceView *input = nullptr;
    bool clear = false;
};
// Global because the handler is a plain function pointer with no context argument.
TstBlurCall g_blurCall;

// Records the call, ignores the target and rect, and reports success.
plat::Result tstBlur(dxengine *, gfx::ShaderResourceView *input, gfx::RenderTargetView *,
                     bool clear, const QRectF &)
{
    ++g_blurCall.calls;
    g_blurCall.input = input;
    g_blurCall.clear = clear;
    return plat::kOk;
}

// memcpy reads four bytes at any offset without alignment or aliasing problems on the raw block.
float floatAt(const void *block, int offset)
{
    float f;
    std::memcpy(&f, static_cast<const char *>(block) + offset, 4);
    return f;
}
quint32 uintAt(const void *block, int offset)
{
    quint32 v;
    std::memcpy(&v, static_cast<const char *>(block) + offset, 4);
    return v;
}
} // namespace

class TstEffectBuilder : public QObject
{
    Q_OBJECT

    gfx::Ref<gfx::Device> m_device = gfx::Device::create(2);

private slots:
    void defaults()
    {
        // A builder for this id starts with the full 144-byte block and sampler type 2.
        effectBuilder b(QStringLiteral("{0E15E883-1D69-4DF2-B7FB-AF0956F26B4F}"));
        QCOMPARE(b.name, QStringLiteral("effects builder"));
        QCOMPARE(b.paramsSize(), 144);
        QCOMPARE(b.samplerType(), 2);
        // Empty properties, pass 0 and time 0.25: with no progress key, progress takes the time.
        b.setProperties({}, 0, 0.25f);
        const void *p = b.params();
        QCOMPARE(uintAt(p, 24), 0u);     // direction
        QCOMPARE(floatAt(p, 28), 0.25f); // progress = time
        const float black[] = {0, 0, 0, 1};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(floatAt(p, 32 + 4 * i), black[i]); // ucolor
            QCOMPARE(floatAt(p, 48 + 4 * i), black[i]); // ucolor2
        }
        const float area[] = {0, 0, 1, 1};
        const float transform[] = {0, 0, 0, 1};
        for (int i = 0; i < 4; ++i) {
            // The default area covers the whole frame: 0, 0, 1, 1.
            QCOMPARE(floatAt(p, 64 + 4 * i), area[i]);
            QCOMPARE(floatAt(p, 96 + 4 * i), 0.f); // gradient
            QCOMPARE(floatAt(p, 112 + 4 * i), transform[i]);
            QCOMPARE(floatAt(p, 128 + 4 * i), 0.f); // colour settings
        }
        QCOMPARE(uintAt(p, 80), 0u); // blendmode
        // The floats at 16 and 20 stay zero.
        QCOMPARE(floatAt(p, 16), 0.f);
        QCOMPARE(floatAt(p, 20), 0.f);
    }

    void propertiesToBytes()
    {
        registerEffectPropertyDataTypes();
        QVariantHash props;
        props.insert(QStringLiteral("{56AFDD84-4CDF-4A2F-A6B9-00B1DCBB13D3}"), 3);
        // Each channel is divided by 255: 51 / 255 = 0.2 and 102 / 255 = 0.4, checked at offsets
        // 32 to 44.
        props.insert(QStringLiteral("{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}"),
                     QColor(255, 0, 51, 102));
        props.insert(QStringLiteral("{9F314EBC-1AFA-4B24-8F2E-2750FD9427F6}"),
                     QStringLiteral("#00ff00"));
        // The rect is stored as left, top, right, bottom: 0.25, 0.5, 0.25 + 0.5 = 0.75, 0.5 + 0.25
        // = 0.75.
        props.insert(QStringLiteral("{44E5FA15-AE25-4EAA-96B0-ED25C77750EC}"),
                     QRectF(0.25, 0.5, 0.5, 0.25));
        // Blend mode at 80; the three ints below go to 84, 88 and 92.
        props.insert(QStringLiteral("{487F6BE5-FD33-4B94-9488-753DD498CF25}"), 5u);
        props.insert(QStringLiteral("{B598E4AD-8751-49E2-9E86-FDA957245D56}"), 11);
        props.insert(QStringLiteral("{C6BD5A2F-9123-4AC3-B677-F0FCF6358931}"), 12);
        props.insert(QStringLiteral("{F8E11A8E-38C0-4E24-BA73-866403222B91}"), 13);
        // These three doubles become the first three gradient floats at 96; the fourth stays 0.
        props.insert(QStringLiteral("{0FF89B0E-AFCA-48F2-9321-8CA7F36D92CC}"), 0.5);
        props.insert(QStringLiteral("{3656B173-606D-4AC2-8706-0C0EACED2662}"), 0.25);
        props.insert(QStringLiteral("{69784D41-6060-4808-B284-6531A172D59D}"), 2.0);
        Transform t;
        t.rotation = 30.f;
        t.offset = QPointF(0.125, -0.5);
        t.scale = 1.5f;
        props.insert(QStringLiteral("{3DC03A18-CEA3-4194-A8CC-3195F85EC731}"),
                     QVariant::fromValue(t));
        ColorSettings c;
        c.brightness = 1;
        c.contrast = 2;
        c.saturation = 3;
        c.hue = 4;
        props.insert(QStringLiteral("{FEF0BCF3-6325-4C2C-A374-DE3E0B123DB9}"),
                     QVariant::fromValue(c));
        props.insert(QStringLiteral("progress"), 0.75);

        effectBuilder b(QStringLiteral("{0E15E883-1D69-4DF2-B7FB-AF0956F26B4F}"));
        // The pass given here is what pass() returns.
        b.setProperties(props, 1, 0.1f);
        QCOMPARE(b.pass(), 1);
        const void *p = b.params();
        QCOMPARE(uintAt(p, 24), 3u);
        QCOMPARE(floatAt(p, 28), 0.75f); // "progress" wins over the time
        QCOMPARE(floatAt(p, 32), 1.f);
        QCOMPARE(floatAt(p, 36), 0.f);
        QCOMPARE(floatAt(p, 40), 0.2f);
        QCOMPARE(floatAt(p, 44), 0.4f);
        QCOMPARE(floatAt(p, 52), 1.f); // ucolor2 green from a colour name
        const float area[] = {0.25f, 0.5f, 0.75f, 0.75f};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(floatAt(p, 64 + 4 * i), area[i]);
        QCOMPARE(uintAt(p, 80), 5u);
        QCOMPARE(uintAt(p, 84), 11u);
        QCOMPARE(uintAt(p, 88), 12u);
        QCOMPARE(uintAt(p, 92), 13u);
        const float gradient[] = {0.5f, 0.25f, 2.f, 0.f};
        // The transform is stored as offset x, offset y, scale, rotation.
        const float transform[] = {0.125f, -0.5f, 1.5f, 30.f};
        // The colour settings are stored as contrast, brightness, hue, saturation: 2, 1, 4, 3.
        const float colour[] = {2.f, 1.f, 4.f, 3.f};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(floatAt(p, 96 + 4 * i), gradient[i]);
            QCOMPARE(floatAt(p, 112 + 4 * i), transform[i]);
            QCOMPARE(floatAt(p, 128 + 4 * i), colour[i]);
        }

        // Without the blend-mode key the previous value stays; the others return to defaults.
        b.setProperties({}, 0, 0.f);
        QCOMPARE(uintAt(b.params(), 80), 5u);
        QCOMPARE(uintAt(b.params(), 84), 0u);
        QCOMPARE(uintAt(b.params(), 24), 0u);
    }

    // A string where a Transform is expected and a point where ColorSettings is expected; neither
    // converts.
    void unconvertibleValuesCountAsDefaults()
    {
        QVariantHash props;
        props.insert(QStringLiteral("{3DC03A18-CEA3-4194-A8CC-3195F85EC731}"),
                     QStringLiteral("junk"));
        props.insert(QStringLiteral("{FEF0BCF3-6325-4C2C-A374-DE3E0B123DB9}"), QPointF(1, 2));
        effectBuilder b;
        b.setProperties(props, 0, 0.f);
        // An unconvertible transform is written as offset 0, 0, scale 1, rotation 0, and the
        // colour settings as zeros.
        const float transform[] = {0, 0, 1, 0};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(floatAt(b.params(), 112 + 4 * i), transform[i]);
            QCOMPARE(floatAt(b.params(), 128 + 4 * i), 0.f);
        }
    }

    void legacyParameter()
    {
        QVariantHash props;
        // This key switches the builder to the 16-byte vector, and -0.1 becomes its first float;
        // the direction key and the 0.5 time do not reach the block.
        props.insert(QStringLiteral("{0FAD26EA-19C0-42B4-9E90-6C27909876F9}"), -0.1);
        props.insert(QStringLiteral("{56AFDD84-4CDF-4A2F-A6B9-00B1DCBB13D3}"), 7);
        effectBuilder b(QStringLiteral("{56F05416-4EA9-41F0-B40C-A57D12CCF2E7}"));
        b.setProperties(props, 0, 0.5f);
        QCOMPARE(b.paramsSize(), 16);
        QCOMPARE(floatAt(b.params(), 0), -0.1f);
        QCOMPARE(floatAt(b.params(), 4), 0.f);
        QCOMPARE(floatAt(b.params(), 12), 0.f);
        QCOMPARE(b.block().direction, 0u); // the 144-byte block is not touched
        QCOMPARE(b.block().progress, 0.f);
        // Once switched, the vector stays the constant block.
        b.setProperties({}, 0, 0.5f);
        QCOMPARE(b.paramsSize(), 16);
    }

    // The vector is padded up to a multiple of 16 bytes: 5 floats are 20 bytes, padded to 32, and
    // no floats stay at 0 bytes.
    void parameterVectorPadding_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one") << 1 << 16;
        QTest::newRow("four") << 4 << 16;
        QTest::newRow("five") << 5 << 32;
    }
    void parameterVectorPadding()
    {
        QFETCH(int, count);
        QFETCH(int, bytes);
        effectBuilder b;
        b.setParameterVector(QVector<float>(count, 2.f));
        QCOMPARE(b.paramsSize(), bytes);
        // parameters() returns the padded vector, bytes / 4 floats.
        QCOMPARE(b.parameters().size(), bytes / 4);
    }

    // Values outside 0 to 1, and NaN, are rejected and the earlier 0.25 is kept; the bounds 0 and
    // 1 themselves are accepted.
    void setProgress_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("stored");
        QTest::newRow("1.5") << 1.5f << 0.25f;
        QTest::newRow("-0.2") << -0.2f << 0.25f;
        QTest::newRow("nan") << std::nanf("") << 0.25f;
        QTest::newRow("1.0") << 1.0f << 1.0f;
        QTest::newRow("0") << 0.f << 0.f;
    }
    void setProgress()
    {
        QFETCH(float, value);
        QFETCH(float, stored);
        effectBuilder b;
        b.setProgress(0.25f);
        b.setProgress(value);
        QCOMPARE(b.progress(), stored);
    }

    // aux is two texels of the target, along x on even passes and along y on odd ones: 2 / 1920
    // for passes 0 and 2, 2 / 1080 for pass 1.
    void texelStep_data()
    {
        QTest::addColumn<int>("pass");
        QTest::addColumn<float>("auxX");
        QTest::addColumn<float>("auxY");
        QTest::newRow("pass 0") << 0 << float(2.0 / 1920) << 0.f;
        QTest::newRow("pass 1") << 1 << 0.f << float(2.0 / 1080);
        QTest::newRow("pass 2") << 2 << float(2.0 / 1920) << 0.f;
    }
    void texelStep()
    {
        QFETCH(int, pass);
        QFETCH(float, auxX);
        QFETCH(float, auxY);
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(1920, 1080)));
        TstTexture src = tstMakeTexture(m_device.get(), 16, 9);
        TstTexture dst = tstMakeTexture(m_device.get(), 1920, 1080);
        effectBuilder b(QString::fromLatin1(ShaderIds::kCopy));
        b.setProperties({}, pass, 0.f);
        gfx::ShaderResourceView *in[] = {src.srv.get()};
        // txsize matches the 1920 x 1080 target, not the 16 x 9 source.
        QCOMPARE(b.apply(engine.get(), in, 1, dst.rtv.get(), true, QRectF()), plat::kOk);
        QCOMPARE(b.block().txsize[0], 1920.f);
        QCOMPARE(b.block().txsize[1], 1080.f);
        QCOMPARE(b.block().aux[0], auxX);
        QCOMPARE(b.block().aux[1], auxY);
        // 2 / 1920 = 0.0010417 and 2 / 1080 = 0.0018519.
        QVERIFY(std::fabs(b.block().aux[0] + b.block().aux[1] -
                          (pass % 2 ? 0.0018519f : 0.0010417f)) < 1e-7f);
    }

    // Drawing with the copy program must reproduce the source gradient exactly.
    void drawsWithItsProgram()
    {
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(8, 8)));
        TstTexture src = tstMakeTexture(m_device.get(), 8, 8);
        src.load(tstGradient(8, 8));
        TstTexture dst = tstMakeTexture(m_device.get(), 8, 8);
        effectBuilder b(QString::fromLatin1(ShaderIds::kCopy));
        b.setProperties({}, 0, 0.f);
        gfx::ShaderResourceView *in[] = {src.srv.get()};
        QCOMPARE(b.apply(engine.get(), in, 1, dst.rtv.get(), true, QRectF()), plat::kOk);
        QCOMPARE(dst.image(), src.image());
    }

    void missingProgramIsNotDrawn()
    {
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(8, 8)));
        TstTexture src = tstMakeTexture(m_device.get(), 8, 8);
        src.fill(0xffffffffu);
        TstTexture dst = tstMakeTexture(m_device.get(), 8, 8);
        dst.fill(0xff112233u);
        // A draw before binds a program; the failing effect must not reuse it.
        effectBuilder ok(QString::fromLatin1(ShaderIds::kCopy));
        gfx::ShaderResourceView *in[] = {src.srv.get()};
        TstTexture other = tstMakeTexture(m_device.get(), 8, 8);
        QCOMPARE(ok.apply(engine.get(), in, 1, other.rtv.get(), true, QRectF()), plat::kOk);

        // This id has no program, so apply returns kNotFound, logs a warning, and the target keeps
        // its fill.
        effectBuilder b(QStringLiteral("{12345678-1234-1234-1234-123456789ABC}"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*not drawn.*")));
        QCOMPARE(b.apply(engine.get(), in, 1, dst.rtv.get(), true, QRectF()), plat::kNotFound);
        QCOMPARE(dst.at(3, 3), 0xff112233u);
    }

    void constantsTooShortAreNotDrawn()
    {
        // The crop program reads 32 bytes; a 16-byte legacy block cannot feed it.
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(8, 8)));
        TstTexture src = tstMakeTexture(m_device.get(), 8, 8);
        TstTexture dst = tstMakeTexture(m_device.get(), 8, 8);
        dst.fill(0xff112233u);
        effectBuilder b(QString::fromLatin1(ShaderIds::kCrop));
        // One float, padded to a 16-byte vector.
        b.setParameterVector({1.f});
        gfx::ShaderResourceView *in[] = {src.srv.get()};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Draw refused.*")));
        QVERIFY(plat::failed(b.apply(engine.get(), in, 1, dst.rtv.get(), true, QRectF())));
        QCOMPARE(dst.at(3, 3), 0xff112233u);
    }

    // Blur is delegated to a static handler. Without one, apply returns kNotImplemented and draws
    // nothing; with one, it passes on the first input and the clear flag.
    void blurGoesThroughTheBlurHandler()
    {
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(8, 8)));
        TstTexture src = tstMakeTexture(m_device.get(), 8, 8);
        TstTexture dst = tstMakeTexture(m_device.get(), 8, 8);
        dst.fill(0xff112233u);
        effectBuilder b(QString::fromLatin1(ShaderIds::kBlur));
        b.setProperties({}, 0, 0.f);
        gfx::ShaderResourceView *in[] = {src.srv.get(), nullptr};
        // The global handler is saved here and restored at the end, so later tests see it
        // unchanged.
        const auto previous = effectBuilder::blurHandler();
        effectBuilder::setBlurHandler(nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*not drawn.*")));
        QCOMPARE(b.apply(engine.get(), in, 2, dst.rtv.get(), true, QRectF()),
                 plat::kNotImplemented);
        QCOMPARE(dst.at(0, 0), 0xff112233u);

        effectBuilder::setBlurHandler(&tstBlur);
        // Clears the record so that exactly one call from this apply is counted.
        g_blurCall = {};
        QCOMPARE(b.apply(engine.get(), in, 2, dst.rtv.get(), true, QRectF()), plat::kOk);
        QCOMPARE(g_blurCall.calls, 1);
        QCOMPARE(g_blurCall.input, src.srv.get());
        QVERIFY(g_blurCall.clear);
        effectBuilder::setBlurHandler(previous);
    }
};

QTEST_MAIN(TstEffectBuilder)
#include "tst_effectbuilder.moc"
