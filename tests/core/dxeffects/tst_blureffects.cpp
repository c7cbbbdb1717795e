// The Gaussian blur (half resolution, separable passes, upscale), the effect builder's blur case
// and tilt-shift.

#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/effectbuilder.h"
#include "core/dxcore/effects/gaussianblur.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/dxcore/effects/tiltshift.h"
#include "enginefixture.h"
#include "programharness.h"

#include <QtTest>

namespace {

// Black left half, white right half, opaque.
QImage edgePicture(int w = 64, int h = 36)
{
    // For w = 64, columns 0..31 are black and 32..63 are white, so the edge lies between columns
    // 31 and 32, where the tests probe.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
    return img;
}

} // namespace

class TestBlurEffects : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test, so the library effects exist when the builder test looks one up
    // by guid.
    void initTestCase() { setUpLibraryEffects(); }
    void defaults();
    void blursAnEdge_data();
    void blursAnEdge();
    void workTexturesAreHalfSize();
    void bandLimitsTheBlur();
    void nullTargetRefused();
    void directPassesMatchProgramDraws_data();
    void directPassesMatchProgramDraws();
    void builderDrawsThroughTheBlur();
    void tiltShiftBand();
    void tiltShiftSaturatesFlatPicture();
    void tiltShiftSharpInBandBlurredOutside();
    void tiltShiftKeepsTransparency();
    void tiltShiftArguments();
    void tiltShiftReturnsItsTexture();
    void tiltShiftDrawsNothingWhenTheBlurFails();

private:
    // Shared by every test in this object: a 64 × 36 frame and two threads. Only the failure test
    // builds its own 1 × 1 engine.
    fxtest::EngineFixture fx;
};

// Checks the defaults, that the third argument of setBand switches flags between 1 and 0, and that
// paramsSize is 32.
void TestBlurEffects::defaults()
{
    gaussianBlur blur;
    QCOMPARE(blur.name, QStringLiteral("gaussian blur"));
    QCOMPARE(blur.id, QStringLiteral("{4DA720E8-C890-4057-B409-66C0399255CE}"));
    QCOMPARE(blur.radius(), 1.0f);
    QCOMPARE(blur.iterations(), 2);
    QCOMPARE(blur.block().fromY, 0.0f);
    QCOMPARE(blur.block().toY, 1.0f);
    QCOMPARE(blur.block().flags, 0u);
    QCOMPARE(blur.paramsSize(), 32);
    blur.setBand(0.2f, 0.7f, true);
    QCOMPARE(blur.block().flags, 1u);
    blur.setBand(0.2f, 0.7f, false);
    QCOMPARE(blur.block().flags, 0u);
}

void TestBlurEffects::blursAnEdge_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected");
    // Worked through: 2x2 average into 32 x 18, H, V, H, V with 8-bit rounding after each pass,
    // mirror addressing, then the bilinear upscale.
    const int rows[][2] = {{0, 0},    {24, 15},  {28, 61},  {30, 97},  {31, 117},
                           {32, 138}, {33, 158}, {35, 195}, {40, 245}, {63, 255}};
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QString::number(r[0]))) << r[0] << r[1];
}

void TestBlurEffects::blursAnEdge()
{
    QFETCH(int, x);
    QFETCH(int, expected);
    // The picture is as large as the frame, so the blur's work textures are half of 64 × 36.
    const fxtest::Picture in = fx.texture(edgePicture());
    const fxtest::Picture out = fx.texture(64, 36);
    gaussianBlur blur;
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QCOMPARE(blur.apply(fx.engine.get(), inputs, 1, out.rtv.get(), false, QRectF()), plat::kOk);
    const QImage img = out.image();
    // The picture is the same in every row, so the top, middle and bottom rows must agree, which
    // tests the mirror addressing at both edges.
    for (int y : {0, 17, 35}) {
        const fxtest::Rgba p = fxtest::pixel(img, x, y);
        QVERIFY2(std::abs(p.r - expected) <= 1, qPrintable(QString::number(p.r)));
        QCOMPARE(p.a, 255);
    }
}

void TestBlurEffects::workTexturesAreHalfSize()
{
    const fxtest::Picture in = fx.texture(fxtest::ramp(1921, 1081));
    const fxtest::Picture out = fx.texture(1921, 1081);
    gaussianBlur blur;
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QCOMPARE(blur.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF()), plat::kOk);
    // Half sizes round down: 1921 gives 960, and 1081 gives 540.
    QCOMPARE(blur.workTexture(0)->width(), 960);
    QCOMPARE(blur.workTexture(0)->height(), 540);
    QCOMPARE(blur.workTexture(1)->width(), 960);
    // The work textures live outside the pool.
    QCOMPARE(fx.engine->resourceManager()->totalCount(), 0);
    // Kept for the next draw, even into a larger target.
    dxio *first = blur.workTexture(0);
    const fxtest::Picture big = fx.texture(2000, 1200);
    QCOMPARE(blur.apply(fx.engine.get(), inputs, 1, big.rtv.get(), true, QRectF()), plat::kOk);
    QCOMPARE(blur.workTexture(0), first);
}

void TestBlurEffects::bandLimitsTheBlur()
{
    const fxtest::Picture in = fx.texture(edgePicture());
    const fxtest::Picture out = fx.texture(64, 36);
    gaussianBlur blur;
    // The band covers the top half of the frame; row 2 is inside it and row 34 is outside.
    blur.setBand(0.0f, 0.5f, false);
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QCOMPARE(blur.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF()), plat::kOk);
    QImage img = out.image();
    QVERIFY(std::abs(fxtest::pixel(img, 31, 2).r - 117) <= 1); // blurred in the band
    // Outside the band only the half-size average and the bilinear upscale soften the edge, giving
    // about 64 and 191, which add up to 255.
    QVERIFY(std::abs(fxtest::pixel(img, 31, 34).r - 64) <= 1); // only resampled outside
    QVERIFY(std::abs(fxtest::pixel(img, 32, 34).r - 191) <= 1);

    // With the third argument true the result is reversed: row 2 is only resampled and row 34 is
    // blurred.
    blur.setBand(0.0f, 0.5f, true);
    QCOMPARE(blur.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF()), plat::kOk);
    img = out.image();
    QVERIFY(std::abs(fxtest::pixel(img, 31, 2).r - 64) <= 1);
    QVERIFY(std::abs(fxtest::pixel(img, 31, 34).r - 117) <= 1);
}

void TestBlurEffects::directPassesMatchProgramDraws_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<bool>("band");
    QTest::newRow("64 x 36") << QSize(64, 36) << 1.0f << 2 << false;
    QTest::newRow("odd size") << QSize(67, 39) << 1.0f << 2 << false;
    QTest::newRow("other aspect") << QSize(101, 37) << 2.0f << 1 << false;
    QTest::newRow("radius 2, band") << QSize(160, 90) << 2.0f << 2 << true;
    QTest::newRow("three iterations") << QSize(96, 54) << 1.5f << 3 << false;
}

void TestBlurEffects::directPassesMatchProgramDraws()
{
    QFETCH(QSize, size);
    QFETCH(float, radius);
    QFETCH(int, iterations);
    QFETCH(bool, band);
    QImage src = fxtest::scene(size.width(), size.height());
    // Every third pixel of the middle row is made fully transparent, so the comparison also covers
    // alpha.
    for (int x = 0; x < size.width(); x += 3)
        src.setPixel(x, size.height() / 2, qRgba(0, 0, 0, 0)); // some transparency too
    const fxtest::Picture in = fx.texture(src);
    const fxtest::Picture direct = fx.texture(size.width(), size.height());
    const fxtest::Picture drawn = fx.texture(size.width(), size.height());
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    // A fresh blur with the same settings draws each way, and the two results must then agree
    // within 1 in every channel.
    for (bool useDirect : {true, false}) {
        gaussianBlur blur;
        blur.setDirectPasses(useDirect);
        blur.setRadius(radius);
        blur.setIterations(iterations);
        if (band)
            blur.setBand(0.3f, 0.6f, true);
        QCOMPARE(blur.apply(fx.engine.get(), inputs, 1, (useDirect ? direct : drawn).rtv.get(),
                            true, QRectF()),
                 plat::kOk);
    }
    QVERIFY2(fxtest::maxDifference(direct.image(), drawn.image()) <= 1,
             qPrintable(QString::number(fxtest::maxDifference(direct.image(), drawn.image()))));
}

void TestBlurEffects::nullTargetRefused()
{
    gaussianBlur blur;
    const fxtest::Picture in = fx.texture(edgePicture());
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    // A null target is refused with kInvalidArg.
    QCOMPARE(blur.apply(fx.engine.get(), inputs, 1, nullptr, true, QRectF()), plat::kInvalidArg);
}

void TestBlurEffects::builderDrawsThroughTheBlur()
{
    const fxtest::Picture in = fx.texture(edgePicture());
    const fxtest::Picture viaBuilder = fx.texture(64, 36), direct = fx.texture(64, 36);
    // The builder is given the blur's guid. Its picture must equal the direct blur byte for byte
    // and match the 117 expected at column 31.
    effectBuilder builder(QStringLiteral("{4DA720E8-C890-4057-B409-66C0399255CE}"));
    builder.setProperties(QVariantHash(), 0, 0.5f);
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QCOMPARE(builder.apply(fx.engine.get(), inputs, 1, viaBuilder.rtv.get(), true, QRectF()),
             plat::kOk);
    gaussianBlur blur;
    QCOMPARE(blur.apply(fx.engine.get(), inputs, 1, direct.rtv.get(), true, QRectF()), plat::kOk);
    QCOMPARE(viaBuilder.image(), direct.image());
    QVERIFY(std::abs(fxtest::pixel(direct.image(), 31, 10).r - 117) <= 1);
}

void TestBlurEffects::tiltShiftBand()
{
    tiltshift t;
    QCOMPARE(t.name, QStringLiteral("tilt shift"));
    QCOMPARE(t.id, QStringLiteral("{1BC1F04F-8494-4804-AF65-C76978BACD40}"));
    QCOMPARE(t.paramsSize(), 32);
    // 102/255 = 0.4 and 153/255 = 0.6, so band limits are given as 0..255 and stored as fractions.
    t.setBand(102, 153);
    QCOMPARE(t.block().from, 0.4f);
    QCOMPARE(t.block().to, 0.6f);
}

void TestBlurEffects::tiltShiftSaturatesFlatPicture()
{
    // A flat picture blurs to itself: everywhere the colour with its saturation doubled.
    const fxtest::Picture in = fx.texture(fxtest::flat(51, 102, 153));
    const fxtest::Picture out = fx.texture(64, 36);
    tiltshift t;
    t.setBand(102, 153);
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QCOMPARE(t.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF()), plat::kOk);
    // A tolerance of 1 per channel allows for rounding in the blur and the mix.
    QVERIFY(fxtest::maxDifference(out.image(), fxtest::flat(7, 109, 211)) <= 1);
}

void TestBlurEffects::tiltShiftSharpInBandBlurredOutside()
{
    const fxtest::Picture in = fx.texture(edgePicture());
    const fxtest::Picture out = fx.texture(64, 36);
    tiltshift t;
    t.setBand(102, 153);
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QCOMPARE(t.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF()), plat::kOk);
    const QImage img = out.image();
    // In the band (rows 15..21) the sharp edge; grey stays grey under the saturation boost.
    QCOMPARE(fxtest::pixel(img, 31, 18).r, 0);
    QCOMPARE(fxtest::pixel(img, 32, 18).r, 255);
    // Top row: v = 1/72, w = (0.4 - v) / 0.4, mostly the blurred picture.
    const double w = (0.4 - 0.5 / 36) / 0.4;
    const int expected = int(117 * w + 0.5);
    QVERIFY2(std::abs(fxtest::pixel(img, 31, 0).r - expected) <= 2,
             qPrintable(QString::number(fxtest::pixel(img, 31, 0).r)));
}

void TestBlurEffects::tiltShiftKeepsTransparency()
{
    QImage img = fxtest::flat(51, 102, 153);
    // Pixel value 0 makes the left 20 columns fully transparent; the output alpha must stay 0
    // there.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, 0);
    const fxtest::Picture in = fx.texture(img);
    const fxtest::Picture out = fx.texture(64, 36);
    tiltshift t;
    t.setBand(102, 153);
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QCOMPARE(t.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF()), plat::kOk);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 20; ++x)
            QCOMPARE(fxtest::pixel(out.image(), x, y).a, 0);
}

void TestBlurEffects::tiltShiftArguments()
{
    const fxtest::Picture in = fx.texture(edgePicture());
    const fxtest::Picture out = fx.texture(64, 36);
    tiltshift t;
    gfx::ShaderResourceView *two[2] = {in.srv.get(), in.srv.get()};
    // Two inputs, a null input, and a null target are each refused with kInvalidArg.
    QCOMPARE(t.apply(fx.engine.get(), two, 2, out.rtv.get(), true, QRectF()), plat::kInvalidArg);
    gfx::ShaderResourceView *none[1] = {nullptr};
    QCOMPARE(t.apply(fx.engine.get(), none, 1, out.rtv.get(), true, QRectF()), plat::kInvalidArg);
    QCOMPARE(t.apply(fx.engine.get(), two, 1, nullptr, true, QRectF()), plat::kInvalidArg);
}

void TestBlurEffects::tiltShiftReturnsItsTexture()
{
    const fxtest::Picture in = fx.texture(edgePicture());
    const fxtest::Picture out = fx.texture(64, 36);
    tiltshift t;
    t.setBand(102, 153);
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QCOMPARE(t.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF()), plat::kOk);
    dxresourcemanager *pool = fx.engine->resourceManager();
    // Once apply has returned, every pool texture must be free again, and a second apply must not
    // grow the pool.
    const int total = pool->totalCount();
    QCOMPARE(pool->freeCount(), total);
    QCOMPARE(t.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF()), plat::kOk);
    QCOMPARE(pool->totalCount(), total);
}

void TestBlurEffects::tiltShiftDrawsNothingWhenTheBlurFails()
{
    // A 1 x 1 frame has no half-size work texture: the blur fails, and the mix is not drawn
    // over a picture that was never blurred.
    fxtest::EngineFixture tiny(QSize(1, 1));
    const fxtest::Picture in = tiny.texture(fxtest::flat(51, 102, 153, 255, 1, 1));
    const fxtest::Picture out = tiny.texture(1, 1);
    // The sentinel is written straight into the texture memory; it must still be there after the
    // failed apply, showing that nothing was drawn.
    out.texture->row(0)[0] = 0x11223344u;
    tiltshift t;
    t.setBand(102, 153);
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    QVERIFY(plat::failed(t.apply(tiny.engine.get(), inputs, 1, out.rtv.get(), true, QRectF())));
    QCOMPARE(out.texture->row(0)[0], 0x11223344u);
    // The failure must still return every borrowed pool texture.
    QCOMPARE(tiny.engine->resourceManager()->freeCount(),
             tiny.engine->resourceManager()->totalCount());
}

// Runs the tests without a GUI application, since nothing here needs a display.
QTEST_GUILESS_MAIN(TestBlurEffects)
#include "tst_blureffects.moc"
