/*
 * Qt Test cases for the render pass. Each slot uses make to set up a dxengine sized to the target
 * plus source and destination textures, configures a render (transform, rotation, flips, fit,
 * sampler, colour), draws, and checks either the parameter block the pass fills or the pixels it
 * writes. draw and drawTwoInputs take the engine, source view, target view, a clear flag, a source
 * rectangle and a normalised viewport; empty rectangles mean the whole source or target.
 * drawTwoInputs also takes a second input, such as a mask, and an opacity. Several slots compare
 * two runs that must agree byte for byte: lanes on and off, or one and five device threads.
 */
#include "core/dxcore/dxengine.h"
#include "core/dxcore/render.h"
#include "core/dxcore/shadercatalogue.h"
#include "core/shadermanager.h"
#include "dxtesthelpers.h"
#include "platform/gfx/lanes.h"

#include <QtTest>
#include <cmath>

class TstRenderPass : public QObject
{
    Q_OBJECT

    gfx::Ref<gfx::Device> m_device = gfx::Device::create(4);

    // Owns the engine. src holds the picture and dst is the render target, each at the size passed
    // to make.
    struct Setup
    {
        std::unique_ptr<dxengine> engine;
        TstTexture src, dst;
    };
    // The engine is created at the target's size. Without a picture, the source gets the test
    // gradient; dst is created but not loaded.
    Setup make(QSize source, QSize target, const QImage &picture = QImage())
    {
        Setup s;
        s.engine.reset(dxengine::create(m_device.get(), target));
        s.src = tstMakeTexture(m_device.get(), source.width(), source.height());
        s.src.load(picture.isNull() ? tstGradient(source.width(), source.height()) : picture);
        s.dst = tstMakeTexture(m_device.get(), target.width(), target.height());
        return s;
    }
    // Counts the pixels in one row whose alpha byte is 0xff, so partly covered edge pixels are not
    // counted.
    static int opaqueColumns(const TstTexture &t, int row)
    {
        int n = 0;
        for (int x = 0; x < t.texture->width(); ++x)
            n += (t.at(x, row) >> 24) == 0xffu;
        return n;
    }

private slots:
    void identityIsOneToOne()
    {
        Setup s = make(QSize(192, 108), QSize(192, 108));
        render r;
        // A fresh render has an identity matrix and a last block value of 1, which maskAndOpacity
        // shows is the opacity. A draw between equal sizes must therefore copy the source exactly.
        QCOMPARE(r.name, QStringLiteral("basic render"));
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        const RenderParams &b = r.block();
        QCOMPARE(b.m11, 1.f);
        QCOMPARE(b.m22, 1.f);
        QCOMPARE(b.m12, 0.f);
        QCOMPARE(b.m31, 0.f);
        QCOMPARE(b.dummy3, 1.f);
        QCOMPARE(s.dst.image(), s.src.image());
    }

    // m holds the block in the order m11 m12 m21 m22 m31 m32. Scale 0.5 gives 2 on the diagonal,
    // the inverse of the placement. The offset is the centre's distance from 0.5, negated and
    // divided by the scale: x 0.75 at scale 0.5 gives -0.25 / 0.5 = -0.5. The vertical offset is
    // also divided by the 160/90 = 16/9 aspect.
    void matrices_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<bool>("flipV");
        QTest::addColumn<QVector<float>>("m"); // m11 m12 m21 m22 m31 m32
        QTest::newRow("identity") << 0.5 << 0.5 << 1.0 << 0 << false << false
                                  << QVector<float>{1, 0, 0, 1, 0, 0};
        QTest::newRow("half size")
            << 0.5 << 0.5 << 0.5 << 0 << false << false << QVector<float>{2, 0, 0, 2, 0, 0};
        QTest::newRow("centre right, half size")
            << 0.75 << 0.5 << 0.5 << 0 << false << false << QVector<float>{2, 0, 0, 2, -0.5f, 0};
        QTest::newRow("centre low") << 0.5 << 0.75 << 1.0 << 0 << false << false
                                    << QVector<float>{1, 0, 0, 1, 0, -0.25f / (16.f / 9.f)};
        QTest::newRow("flip h") << 0.5 << 0.5 << 1.0 << 0 << true << false
                                << QVector<float>{-1, 0, 0, 1, 0, 0};
        QTest::newRow("flip v") << 0.5 << 0.5 << 1.0 << 0 << false << true
                                << QVector<float>{1, 0, 0, -1, 0, 0};
        QTest::newRow("180") << 0.5 << 0.5 << 1.0 << 180 << false << false
                             << QVector<float>{-1, 0, 0, -1, 0, 0};
    }
    void matrices()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, scale);
        QFETCH(int, rotation);
        QFETCH(bool, flipH);
        QFETCH(bool, flipV);
        QFETCH(QVector<float>, m);
        Setup s = make(QSize(160, 90), QSize(160, 90));
        render r;
        r.setTransform(true, x, y, scale, 0);
        r.setRotation(rotation);
        r.setFlip(flipH, flipV);
        // updateMatrices fills the block without drawing.
        QCOMPARE(r.updateMatrices(s.src.srv.get(), QRect(), s.dst.rtv.get()), plat::kOk);
        const RenderParams &b = r.block();
        const float got[] = {b.m11, b.m12, b.m21, b.m22, b.m31, b.m32};
        // The values are compared with a tolerance because the expected ones come from float
        // division, such as -0.25 / (16/9).
        for (int i = 0; i < 6; ++i)
            QVERIFY2(std::fabs(got[i] - m[i]) < 1e-6f,
                     qPrintable(QStringLiteral("m[%1] = %2").arg(i).arg(double(got[i]))));
        // m13 and m33 keep the third column at (0, 0, 1), the form of a 2D affine matrix.
        QCOMPARE(b.m13, 0.f);
        QCOMPARE(b.m33, 1.f);
        // Both aspects are width over height of the 160x90 source and target.
        QCOMPARE(b.saspect, 160.f / 90.f);
        QCOMPARE(b.daspect, 160.f / 90.f);
    }

    // mirrorX and mirrorY are the QImage::mirrored arguments the result must equal. A half turn is
    // both mirrors, so a half turn plus a horizontal flip leaves only the vertical mirror.
    void flipsAndHalfTurnAreExact_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("flipH");
        QTest::addColumn<bool>("flipV");
        QTest::addColumn<bool>("mirrorX");
        QTest::addColumn<bool>("mirrorY");
        QTest::newRow("flip h") << 0 << true << false << true << false;
        QTest::newRow("flip v") << 0 << false << true << false << true;
        QTest::newRow("both") << 0 << true << true << true << true;
        QTest::newRow("180") << 180 << false << false << true << true;
        QTest::newRow("180 and flip h") << 180 << true << false << false << true;
    }
    void flipsAndHalfTurnAreExact()
    {
        QFETCH(int, rotation);
        QFETCH(bool, flipH);
        QFETCH(bool, flipV);
        QFETCH(bool, mirrorX);
        QFETCH(bool, mirrorY);
        Setup s = make(QSize(64, 36), QSize(64, 36));
        render r;
        r.setRotation(rotation);
        r.setFlip(flipH, flipV);
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        const QImage want = s.src.image().mirrored(mirrorX, mirrorY);
        QCOMPARE(s.dst.image(), want);
    }

    void quarterTurns_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("90") << 90;
        QTest::newRow("270") << 270;
    }
    void quarterTurns()
    {
        // A landscape picture turned a quarter fills a portrait target; the turn is exact.
        QFETCH(int, rotation);
        // The 36x64 target takes the turned 64x36 picture exactly, with no fitting.
        Setup s = make(QSize(64, 36), QSize(36, 64));
        render r;
        r.setRotation(rotation);
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        const QImage src = s.src.image();
        const QImage out = s.dst.image();
        // Mismatches are counted over all 36x64 pixels, so one compare covers the whole turn. For
        // 270 the source pixel is (63 - y, x): the target's top row is the source's right column,
        // read top down.
        int mismatches = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 36; ++x) {
                // Clockwise for 90: the target's top row is the source's left column, bottom up.
                const QPoint from = rotation == 90 ? QPoint(y, 35 - x) : QPoint(63 - y, x);
                mismatches += out.pixel(x, y) != src.pixel(from);
            }
        QCOMPARE(mismatches, 0);
    }

    // Fit scales by 108/192 = 0.5625, giving a picture 60.75 px wide, of which 60 columns are
    // fully opaque. Mirror addressing repeats the picture across the row. Fill scales by 192/108,
    // so the width is covered and the height is cropped.
    void portraitFit_data()
    {
        QTest::addColumn<int>("sampler");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("opaque"); // opaque pixels in a middle row
        // 1080 x 1920 into 1920 x 1080, scaled down 10 times: picture 60.75 px wide.
        QTest::newRow("fit, border") << int(dxbaseengine::BorderSampler) << false << 60;
        QTest::newRow("fit, mirror") << int(dxbaseengine::MirrorSampler) << false << 192;
        QTest::newRow("fill") << int(dxbaseengine::BorderSampler) << true << 192;
    }
    void portraitFit()
    {
        QFETCH(int, sampler);
        QFETCH(bool, fill);
        QFETCH(int, opaque);
        Setup s = make(QSize(108, 192), QSize(192, 108));
        render r;
        r.setSamplerType(sampler);
        r.setFitInside(!fill);
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        QCOMPARE(opaqueColumns(s.dst, 54), opaque);
        // Only fit with border addressing leaves transparent sides. The picture still spans every
        // row, which is checked at the top and bottom of column 96.
        if (!fill && sampler == dxbaseengine::BorderSampler) {
            QCOMPARE(s.dst.at(0, 54), 0u);
            QCOMPARE(s.dst.at(191, 54), 0u);
            QCOMPARE(s.dst.at(96, 0) >> 24, 0xffu); // full height
            QCOMPARE(s.dst.at(96, 107) >> 24, 0xffu);
        }
        if (fill) {
            // Width fully covered, cropped top and bottom: the middle row of the picture is in
            // the middle of the target.
            QCOMPARE(opaqueColumns(s.dst, 0), 192);
        }
    }

    void centreAndScale()
    {
        // Centre (0.75, 0.5) with scale 0.5: a half-size picture in the right half.
        Setup s = make(QSize(160, 90), QSize(160, 90));
        render r;
        // The half-size picture is 80x45, centred on (120, 45), so it covers x 80 to 160 and y
        // 22.5 to 67.5.
        r.setTransform(true, 0.75, 0.5, 0.5, 0);
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        // (40, 45) is in the left half, and (120, 10) and (120, 80) are above and below the
        // picture, so all three stay cleared.
        QCOMPARE(s.dst.at(40, 45), 0u);
        QCOMPARE(s.dst.at(120, 10), 0u);
        QCOMPARE(s.dst.at(120, 80), 0u);
        // These pixels are just inside opposite corners: pixel 23's centre 23.5 and pixel 66's
        // centre 66.5 both lie within 22.5 to 67.5.
        QCOMPARE(s.dst.at(81, 23) >> 24, 0xffu);
        QCOMPARE(s.dst.at(158, 66) >> 24, 0xffu);
        // The middle row crosses the picture's whole 80-pixel width.
        QCOMPARE(opaqueColumns(s.dst, 45), 80);
    }

    void transformSameInEightPixelForm_data()
    {
        // The blended rows draw without clearing, so blending over the existing target is compared
        // as well as the plain draw.
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("mask");
        QTest::newRow("opaque, cleared") << 1.0 << true << false << false;
        QTest::newRow("opacity 0.6, blended") << 0.6 << false << false << false;
        QTest::newRow("colour, cleared") << 1.0 << true << true << false;
        QTest::newRow("colour, opacity 0.6, blended") << 0.6 << false << true << false;
        // A picture-in-picture shape: the mask's alpha shapes the picture.
        QTest::newRow("mask, cleared") << 1.0 << true << false << true;
        QTest::newRow("mask, opacity 0.6, blended") << 0.6 << false << false << true;
        QTest::newRow("mask, colour, blended") << 1.0 << false << true << true;
    }
    void transformSameInEightPixelForm()
    {
        // A rotated, scaled draw (with colour settings or not) gives the same bytes eight pixels
        // at a time as one at a time.
#if defined(GFX_HAS_LANES)
        if (!gfx::lanesAvailable())
            QSKIP("this CPU runs the one-pixel forms only");
        QFETCH(double, opacity);
        QFETCH(bool, clear);
        QFETCH(bool, colour);
        QFETCH(bool, mask);
        // Varied alpha, transparent pixels included.
        const auto varied = [](int w, int h) {
            QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Alpha cycles through 0 to 255 across the picture. Each colour channel is
                    // alpha times a fraction below 1 (x / w, y / h or 1/2), so every pixel is
                    // valid premultiplied colour.
                    const uint a = uint(x * 7 + y * 3) & 255u;
                    picture.setPixel(x, y,
                                     qRgba(int(a * uint(x) / uint(w)), int(a * uint(y) / uint(h)),
                                           int(a / 2), int(a)));
                }
            return picture;
        };
        // 97 and 131 are not multiples of eight, so rows end with 1 and 3 pixels left over after
        // the whole groups of eight.
        const QImage picture = varied(97, 61);
        QImage results[2];
        for (int i = 0; i < 2; ++i) {
            // results[0] is drawn with lanes and results[1] without.
            gfx::setLanesEnabled(i == 0);
            Setup s = make(QSize(97, 61), QSize(131, 77), picture);
            TstTexture shape;
            if (mask) {
                shape = tstMakeTexture(m_device.get(), 131, 77);
                // The mask uses the same varied pattern, turned around in both directions.
                shape.load(varied(131, 77).mirrored(true, true));
            }
            // The target starts as a mirrored gradient, so the uncleared draws blend over varied
            // pixels.
            s.dst.load(tstGradient(131, 77).mirrored(true, false));
            render r;
            r.setTransform(true, 0.45, 0.55, 0.8, 0.3);
            if (colour) {
                r.setBrightness(20);
                r.setContrast(15);
                r.setSaturation(30);
                r.setHue(25.f);
            }
            const plat::Result hr =
                r.drawTwoInputs(s.engine.get(), s.src.srv.get(), mask ? shape.srv.get() : nullptr,
                                s.dst.rtv.get(), clear, QRect(), QRectF(), opacity);
            // Lanes are switched back on before QCOMPARE, which returns from the slot on failure
            // and would otherwise leave them off for later slots.
            gfx::setLanesEnabled(true);
            QCOMPARE(hr, plat::kOk);
            results[i] = s.dst.image();
        }
        QCOMPARE(results[0], results[1]);
#else
        QSKIP("no eight-pixel forms on this platform");
#endif
    }

    void sourceRectangle()
    {
        // The right half of the source fills the target (fit: same aspect).
        const QImage picture = tstGradient(128, 36);
        // The right-half rectangle is exactly the 64x36 target's size, so the copy is one to one.
        Setup s = make(QSize(128, 36), QSize(64, 36), picture);
        render r;
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true,
                        QRect(64, 0, 64, 36), QRectF()),
                 plat::kOk);
        QCOMPARE(s.dst.image(), picture.copy(64, 0, 64, 36));
    }

    // block holds the expected contrast, brightness, saturation and hue fields. Brightness and
    // contrast are divided by 400 (40 gives 0.1, -40 gives -0.1), saturation becomes 1 + s/100 (50
    // gives 1.5), and hue passes through in degrees.
    void colourSettings_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<float>("hue");
        QTest::addColumn<bool>("colourProgram");
        QTest::addColumn<QVector<float>>("block"); // contrast brightness saturation hue
        QTest::newRow("neutral") << 0 << 0 << 0 << 0.f << false << QVector<float>{0, 0, 1, 0};
        QTest::newRow("brightness") << 40 << 0 << 0 << 0.f << true << QVector<float>{0, 0.1f, 1, 0};
        QTest::newRow("contrast") << 0 << -40 << 0 << 0.f << true << QVector<float>{-0.1f, 0, 1, 0};
        QTest::newRow("saturation") << 0 << 0 << 50 << 0.f << true << QVector<float>{0, 0, 1.5f, 0};
        QTest::newRow("hue") << 0 << 0 << 0 << 30.f << true << QVector<float>{0, 0, 1, 30};
    }
    void colourSettings()
    {
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(int, saturation);
        QFETCH(float, hue);
        QFETCH(bool, colourProgram);
        QFETCH(QVector<float>, block);
        Setup s = make(QSize(16, 9), QSize(16, 9));
        render r;
        r.setBrightness(brightness);
        r.setContrast(contrast);
        r.setSaturation(saturation);
        r.setHue(hue);
        // Only the all-neutral row leaves colour adjustment off.
        QCOMPARE(r.colorAdjustmentActive(), colourProgram);
        QCOMPARE(r.block().contrast, block[0]);
        QCOMPARE(r.block().brightness, block[1]);
        QCOMPARE(r.block().saturation, block[2]);
        QCOMPARE(r.block().hue, block[3]);
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        // The program the draw cached shows which one it used: the first id with colour active,
        // the second without.
        shadermanager *m = s.engine->shaderManager();
        QCOMPARE(m->isCached(QStringLiteral("{174B310F-1345-4AD4-9A7F-92855532AC69}")),
                 colourProgram);
        QCOMPARE(m->isCached(QStringLiteral("4BE968C5B8B24E2DA46BAD794F8F3DBF")), !colourProgram);
        QCOMPARE(r.id, QStringLiteral("{174B310F-1345-4AD4-9A7F-92855532AC69}")); // put back
    }

    void colourResults_data()
    {
        QTest::addColumn<quint32>("pixel");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<quint32>("result");
        // Grey 128 + 0.25: (128/255 - 0.5) + 0.25 + 0.5 → 191.75 → 192.
        QTest::newRow("brighter grey") << 0xff808080u << 100 << 0 << 0xffc0c0c0u;
        // Red fully desaturated: L = 0.2125 → 54.19 → 54.
        QTest::newRow("grey red") << 0xffff0000u << 0 << -100 << 0xff363636u;
        // Transparent stays transparent (no brightness where there is no picture).
        QTest::newRow("transparent") << 0x00000000u << 100 << 0 << 0x00000000u;
        // Half-transparent grey: adjusted as straight colour, premultiplied again.
        QTest::newRow("half grey") << 0x80404040u << 100 << 0 << 0x80606060u;
    }
    // Brightness 100 adds 100/400 = 0.25. In the half-grey row, the straight value 64/128 = 0.5
    // becomes 0.75, and 0.75 * 128 = 96 = 0x60 after premultiplying.
    void colourResults()
    {
        QFETCH(quint32, pixel);
        QFETCH(int, brightness);
        QFETCH(int, saturation);
        QFETCH(quint32, result);
        Setup s = make(QSize(4, 4), QSize(4, 4));
        s.src.fill(pixel);
        render r;
        r.setBrightness(brightness);
        r.setSaturation(saturation);
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        QCOMPARE(s.dst.at(1, 1), result);
    }

    void hueRotation()
    {
        // 180 degrees: A = -1/3, B = C = 2/3, so red becomes (0, 2/3, 2/3).
        Setup s = make(QSize(4, 4), QSize(4, 4));
        // Two thirds of 255 is 170, or 0xaa, and the red channel's -1/3 ends as 0.
        s.src.fill(0xffff0000u);
        render r;
        r.setHue(180.f);
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        QCOMPARE(s.dst.at(2, 2), 0xff00aaaau);
    }

    // The portrait picture leaves transparent side bars. With brightness 100 they must stay 0,
    // because no brightness is added where alpha is 0.
    void letterboxStaysTransparentWithColour()
    {
        Setup s = make(QSize(108, 192), QSize(192, 108));
        render r;
        r.setBrightness(100);
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(), QRectF()),
                 plat::kOk);
        QCOMPARE(s.dst.at(5, 54), 0u);
        QCOMPARE(s.dst.at(186, 54), 0u);
    }

    void maskAndOpacity_data()
    {
        QTest::addColumn<bool>("withMask");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<double>("opacity");
        QTest::newRow("mask") << true << 0 << 1.0;
        QTest::newRow("mask, half opacity") << true << 0 << 0.5;
        QTest::newRow("mask and colour") << true << 60 << 1.0;
        QTest::newRow("mask and colour, half opacity") << true << 60 << 0.5;
        QTest::newRow("no mask, half opacity") << false << 0 << 0.5;
        QTest::newRow("no mask, colour") << false << 60 << 1.0;
    }
    void maskAndOpacity()
    {
        QFETCH(bool, withMask);
        QFETCH(int, brightness);
        QFETCH(double, opacity);
        Setup s = make(QSize(32, 18), QSize(32, 18));
        TstTexture mask = tstMakeTexture(m_device.get(), 32, 18);
        // The mask is opaque black on the left 16 columns and fully transparent on the right. The
        // picture shows only on the left, so the mask's alpha shapes the picture while its colour
        // does not appear.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 32; ++x)
                mask.texture->row(y)[x] = x < 16 ? 0xff000000u : 0u;
        // What the picture looks like without mask and opacity (the colour pass alone).
        Setup plain = make(QSize(32, 18), QSize(32, 18));
        // ref draws with the same brightness into its own engine and target, and its output is the
        // baseline for each pixel.
        render ref;
        ref.setBrightness(brightness);
        QCOMPARE(ref.draw(plain.engine.get(), plain.src.srv.get(), plain.dst.rtv.get(), true,
                          QRect(), QRectF()),
                 plat::kOk);

        render r;
        r.setBrightness(brightness);
        QCOMPARE(r.drawTwoInputs(s.engine.get(), s.src.srv.get(),
                                 withMask ? mask.srv.get() : nullptr, s.dst.rtv.get(), true,
                                 QRect(), QRectF(), opacity),
                 plat::kOk);
        // The opacity is stored in the block's dummy3 field.
        QCOMPARE(r.block().dummy3, float(opacity));
        // The expected alpha is opacity * 255 rounded: 0.5 gives floor(128.0) = 128.
        const int a = int(std::floor(opacity * 255 + 0.5));
        // Columns 15 and 16 are sampled because they sit on either side of the mask edge.
        for (int y : {0, 9, 17})
            for (int x : {0, 7, 15, 16, 31}) {
                const quint32 got = s.dst.at(x, y);
                if (withMask && x >= 16) {
                    QCOMPARE(got, 0u);
                    continue;
                }
                QCOMPARE(int(got >> 24), a);
                const quint32 want = plain.dst.at(x, y);
                for (int sh : {0, 8, 16}) {
                    // Each colour channel should be the baseline scaled by opacity and rounded,
                    // with one step of difference allowed.
                    const int wantC = int(std::floor(((want >> sh) & 255) * opacity + 0.5));
                    QVERIFY2(std::abs(int((got >> sh) & 255) - wantC) <= 1,
                             qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
            }
    }

    void sameBytesOnAnyThreadCount()
    {
        // A rotated, scaled, colour-adjusted placement is the same on 1 and 5 threads.
        QImage results[2];
        // Each run creates its own device with that thread count, along with its own engine and
        // textures.
        const int threads[2] = {1, 5};
        for (int i = 0; i < 2; ++i) {
            auto device = gfx::Device::create(threads[i]);
            std::unique_ptr<dxengine> engine(dxengine::create(device.get(), QSize(200, 120)));
            TstTexture src = tstMakeTexture(device.get(), 160, 90);
            src.load(tstGradient(160, 90));
            TstTexture dst = tstMakeTexture(device.get(), 200, 120);
            render r;
            r.setTransform(true, 0.45, 0.55, 0.9, 0.4);
            r.setBrightness(30);
            r.setHue(40.f);
            r.setSaturation(-20);
            QCOMPARE(r.draw(engine.get(), src.srv.get(), dst.rtv.get(), true, QRect(), QRectF()),
                     plat::kOk);
            results[i] = dst.image();
        }
        QCOMPARE(results[0], results[1]);
    }

    void applyDrawsNothing()
    {
        Setup s = make(QSize(4, 4), QSize(4, 4));
        s.dst.fill(0xff010101u);
        render r;
        gfx::ShaderResourceView *in[] = {s.src.srv.get()};
        // apply with one input returns kOk but leaves the target untouched even with clear set, so
        // neither a clear nor a draw happens.
        QCOMPARE(r.apply(s.engine.get(), in, 1, s.dst.rtv.get(), true, QRectF()), plat::kOk);
        QCOMPARE(s.dst.at(0, 0), 0xff010101u);
    }

    void viewportPlacesThePicture()
    {
        Setup s = make(QSize(32, 18), QSize(64, 36));
        render r;
        // The viewport (0.5, 0.5, 0.5, 0.5) of the 64x36 target is the 32x18 block from (32, 18),
        // the source's exact size.
        QCOMPARE(r.draw(s.engine.get(), s.src.srv.get(), s.dst.rtv.get(), true, QRect(),
                        QRectF(0.5, 0.5, 0.5, 0.5)),
                 plat::kOk);
        // The viewport is a quarter of the target with the same aspect: a one-to-one copy.
        QCOMPARE(s.dst.image().copy(32, 18, 32, 18), s.src.image());
        // (10, 10) lies outside the viewport, so it stays cleared.
        QCOMPARE(s.dst.at(10, 10), 0u);
    }
};

QTEST_MAIN(TstRenderPass)
#include "tst_renderpass.moc"
