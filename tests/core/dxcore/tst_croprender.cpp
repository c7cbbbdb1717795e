/*
 * Tests croprender's placement parameters and pixels and the texture utilities: uploads into
 * mapped and viewed textures, staging readback and render texture creation. All tests share one
 * device built with the class. inputTexture makes the Input-kind textures that the upload tests
 * write into.
 */
#include "core/dxcore/croprender.h"
#include "dxtesthelpers.h"

#include <QtTest>

class TstCropRender : public QObject
{
    Q_OBJECT

    gfx::Ref<gfx::Device> m_device = gfx::Device::create(4);

    static gfx::Ref<gfx::Texture> inputTexture(gfx::Device *d, int w, int h)
    {
        gfx::TextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.kind = gfx::TextureKind::Input;
        gfx::Ref<gfx::Texture> t;
        d->createTexture(desc, &t);
        return t;
    }

private slots:
    // For 1920x1080 fitted into 640x640, cropy 0.21875 is 140/640, the band above a 360-row
    // picture, and the reported rectangle runs from row 141 to 498. For fill, scale 0.5625 is
    // 1080/1920, and cropx is (1 − 1137.78/640)/2, negative because the picture is wider than the
    // target. A quarter source rect centred at (300, 50) gives offsets 300/400 = 0.75 and 50/200 =
    // 0.25.
    void cropNumbers_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRect>("sourceRect");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("scale");
        QTest::addColumn<float>("cropx");
        QTest::addColumn<float>("cropy");
        QTest::addColumn<float>("offsetx");
        QTest::addColumn<float>("offsety");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("landscape into square, fit")
            << QSize(1920, 1080) << QRect() << QSize(640, 640) << int(Qt::KeepAspectRatio) << 1.f
            << 0.f << 0.21875f << 0.5f << 0.5f << QRect(0, 141, 640, 358);
        QTest::newRow("landscape into square, fill")
            << QSize(1920, 1080) << QRect() << QSize(640, 640)
            << int(Qt::KeepAspectRatioByExpanding) << 0.5625f << float((1 - 1137.7777777 / 640) / 2)
            << 0.f << 0.5f << 0.5f << QRect(0, 0, 640, 640);
        QTest::newRow("same aspect")
            << QSize(320, 180) << QRect() << QSize(640, 360) << int(Qt::KeepAspectRatio) << 1.f
            << 0.f << 0.f << 0.5f << 0.5f << QRect(0, 0, 640, 360);
        QTest::newRow("quarter of the source")
            << QSize(400, 200) << QRect(200, 0, 200, 100) << QSize(400, 200)
            << int(Qt::KeepAspectRatio) << 0.5f << 0.f << 0.f << 0.75f << 0.25f
            << QRect(0, 0, 400, 200);
        QTest::newRow("portrait into landscape")
            << QSize(1080, 1920) << QRect() << QSize(1920, 1080) << int(Qt::KeepAspectRatio)
            << float(1 / (0.5625 / 1.7777777)) << float((1 - 607.5 / 1920) / 2) << 0.f << 0.5f
            << 0.5f << QRect(657, 0, 606, 1080);
    }
    void cropNumbers()
    {
        QFETCH(QSize, source);
        QFETCH(QRect, sourceRect);
        QFETCH(QSize, target);
        QFETCH(int, mode);
        QFETCH(float, scale);
        QFETCH(float, cropx);
        QFETCH(float, cropy);
        QFETCH(float, offsetx);
        QFETCH(float, offsety);
        QFETCH(QRect, placed);
        croprender crop(m_device.get());
        TstTexture src = tstMakeTexture(m_device.get(), source.width(), source.height());
        src.fill(0xff204060u);
        TstTexture dst = tstMakeTexture(m_device.get(), target.width(), target.height());
        // Prefilled white, so zeros found outside the placed rectangle show the target was
        // cleared.
        dst.fill(0xffffffffu);
        QRect rect;
        QCOMPARE(
            crop.draw(src.srv.get(), dst.rtv.get(), sourceRect, &rect, Qt::AspectRatioMode(mode)),
            plat::kOk);
        // Scale and crop are compared with tolerances; the offsets must match exactly.
        QVERIFY(qFuzzyCompare(crop.params().scale, scale));
        QVERIFY(std::fabs(crop.params().cropx - cropx) < 1e-6f);
        QVERIFY(std::fabs(crop.params().cropy - cropy) < 1e-6f);
        QCOMPARE(crop.params().offsetx, offsetx);
        QCOMPARE(crop.params().offsety, offsety);
        QCOMPARE(crop.params().saspect, float(source.width()) / float(source.height()));
        QCOMPARE(crop.params().daspect, float(target.width()) / float(target.height()));
        QCOMPARE(rect, placed);
        // Inside the placed rectangle the picture, outside transparent black (cleared).
        const QRect inner = placed.adjusted(1, 1, -1, -1);
        for (const QPoint &p : {inner.topLeft(), inner.bottomRight(), inner.center()})
            QCOMPARE(dst.at(p.x(), p.y()), 0xff204060u);
        // Probes two pixels beyond the top or left edge, only where the band is wide enough to
        // hold them.
        if (placed.top() > 1)
            QCOMPARE(dst.at(target.width() / 2, placed.top() - 2), 0u);
        if (placed.left() > 1)
            QCOMPARE(dst.at(placed.left() - 2, target.height() / 2), 0u);
    }

    void cropRowsOutsideAreTransparent()
    {
        croprender crop(m_device.get());
        TstTexture src = tstMakeTexture(m_device.get(), 1920, 1080);
        src.load(tstGradient(1920, 1080));
        TstTexture dst = tstMakeTexture(m_device.get(), 640, 640);
        QRect rect;
        QCOMPARE(crop.draw(src.srv.get(), dst.rtv.get(), QRect(), &rect, Qt::KeepAspectRatio),
                 plat::kOk);
        // Rows 0 to 139 and 500 to 639 must be transparent at column 320, while every row of the
        // reported rectangle is opaque because the gradient's alpha is 255.
        for (int y = 0; y < 140; ++y)
            QCOMPARE(dst.at(320, y), 0u);
        for (int y = 500; y < 640; ++y)
            QCOMPARE(dst.at(320, y), 0u);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            QCOMPARE(dst.at(320, y) >> 24, 0xffu);
    }

    // The normalised rect times 1000x500 is (100, 50, 500, 250), and the offsets are its centre
    // over the source size: 350/1000 and 175/500, both 0.35.
    void drawNormalizedTruncates()
    {
        croprender crop(m_device.get());
        TstTexture src = tstMakeTexture(m_device.get(), 1000, 500);
        TstTexture dst = tstMakeTexture(m_device.get(), 100, 50);
        QRect rect;
        QCOMPARE(crop.drawNormalized(src.srv.get(), dst.rtv.get(), QRectF(0.1, 0.1, 0.5, 0.5),
                                     &rect, Qt::KeepAspectRatio),
                 plat::kOk);
        // (100, 50, 500, 250): centre (350, 175).
        QCOMPARE(crop.params().offsetx, 0.35f);
        QCOMPARE(crop.params().offsety, 0.35f);
    }

    // A non-empty rectangle passed in is the drawing area. The 10x10 source fits the 20x20 square
    // at (20, 0), so (30, 10) is green while (10, 10) and (30, 30) read 0.
    void drawingAreaIsTheTargetRectangle()
    {
        croprender crop(m_device.get());
        TstTexture src = tstMakeTexture(m_device.get(), 10, 10);
        src.fill(0xff00ff00u);
        TstTexture dst = tstMakeTexture(m_device.get(), 40, 40);
        QRect area(20, 0, 20, 20);
        QCOMPARE(crop.draw(src.srv.get(), dst.rtv.get(), QRect(), &area, Qt::KeepAspectRatio),
                 plat::kOk);
        QCOMPARE(dst.at(30, 10), 0xff00ff00u);
        QCOMPARE(dst.at(10, 10), 0u);
        QCOMPARE(dst.at(30, 30), 0u);
    }

    void uploadPlacement_data()
    {
        // Expected texture row holding the image's first row: 5 top-down and 4 bottom-up, while
        // the reported rectangle starts at row 4 in both cases.
        QTest::addColumn<bool>("topDown");
        QTest::addColumn<int>("firstRow");
        QTest::newRow("top-down") << true << 5;
        QTest::newRow("bottom-up") << false << 4;
    }
    void uploadPlacement()
    {
        QFETCH(bool, topDown);
        QFETCH(int, firstRow);
        const QImage img = tstGradient(100, 51);
        auto tex = inputTexture(m_device.get(), 100, 60);
        QRect placed;
        QCOMPARE(uploadImageToMappedTexture(m_device.get(), img, tex.get(), &placed, topDown),
                 plat::kOk);
        QCOMPARE(placed, QRect(0, 4, 100, 51));
        for (int r = 0; r < 60; ++r) {
            const int i = r - firstRow;
            if (i < 0 || i >= 51) {
                QCOMPARE(tex->row(r)[37], 0u);
                continue;
            }
            // Bottom-up uploads flip the rows, so texture row firstRow + i holds image row 50 − i.
            const int y = topDown ? i : 50 - i;
            QCOMPARE(tex->row(r)[37], quint32(img.pixel(37, y)));
        }
    }

    void uploadMarginsAndFormat()
    {
        // 90 columns in a 100-column texture leave margins of 5 on each side. Red 255 at alpha 128
        // premultiplies to 0x80800000, so columns 5 and 94 hold that value and 4 and 95 stay 0.
        QImage img(90, 60, QImage::Format_ARGB32); // straight alpha: converted on the way
        img.fill(qRgba(255, 0, 0, 128));
        auto tex = inputTexture(m_device.get(), 100, 60);
        QRect placed;
        QCOMPARE(uploadImageToMappedTexture(m_device.get(), img, tex.get(), &placed, true),
                 plat::kOk);
        QCOMPARE(placed, QRect(5, 0, 90, 60));
        QCOMPARE(tex->row(10)[4], 0u);
        QCOMPARE(tex->row(10)[5], 0x80800000u);
        QCOMPARE(tex->row(10)[94], 0x80800000u);
        QCOMPARE(tex->row(10)[95], 0u);
    }

    // Every row must be refused with kInvalidArg: a null image, an image wider or higher than the
    // 100x60 texture, or a Default-kind texture.
    void uploadRefusals_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("kind");
        QTest::newRow("null image") << QSize() << int(gfx::TextureKind::Input);
        QTest::newRow("too wide") << QSize(101, 10) << int(gfx::TextureKind::Input);
        QTest::newRow("too high") << QSize(10, 61) << int(gfx::TextureKind::Input);
        QTest::newRow("no CPU write") << QSize(10, 10) << int(gfx::TextureKind::Default);
    }
    void uploadRefusals()
    {
        QFETCH(QSize, image);
        QFETCH(int, kind);
        gfx::TextureDesc desc;
        desc.width = 100;
        desc.height = 60;
        desc.kind = gfx::TextureKind(kind);
        gfx::Ref<gfx::Texture> tex;
        m_device->createTexture(desc, &tex);
        QImage img;
        if (image.isValid()) {
            img = QImage(image, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::white);
        }
        QRect placed(1, 2, 3, 4);
        QCOMPARE(uploadImageToMappedTexture(m_device.get(), img, tex.get(), &placed, true),
                 plat::kInvalidArg);
    }

    // Images are scaled to fit 1920x1080 with their aspect kept, then centred. 1280x720 grows ×1.5
    // to fill, and 1920x800 keeps its size at y 140 = (1080 − 800)/2. 540x960 grows ×1.125 to
    // 607.5 wide, reported as 607 at x 656.
    void uploadToViewScales_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("720p scaled up") << QSize(1280, 720) << QRect(0, 0, 1920, 1080);
        QTest::newRow("full width kept") << QSize(1920, 800) << QRect(0, 140, 1920, 800);
        QTest::newRow("full height kept") << QSize(1000, 1080) << QRect(460, 0, 1000, 1080);
        QTest::newRow("portrait fitted") << QSize(540, 960) << QRect(656, 0, 607, 1080);
    }
    void uploadToViewScales()
    {
        QFETCH(QSize, image);
        QFETCH(QRect, placed);
        gfx::TextureDesc desc;
        desc.width = 1920;
        desc.height = 1080;
        desc.kind = gfx::TextureKind::Input;
        gfx::Ref<gfx::Texture> tex;
        m_device->createTexture(desc, &tex);
        gfx::Ref<gfx::ShaderResourceView> view;
        m_device->createShaderResourceView(tex.get(), &view);
        QImage img(image, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::red);
        QRect where;
        QCOMPARE(uploadImageToTexture(m_device.get(), img, view.get(), &where, true), plat::kOk);
        QCOMPARE(where, placed);
    }

    void readBack()
    {
        gfx::Ref<gfx::Texture> staging;
        QCOMPARE(createStagingTexture(m_device.get(), 20, 10, &staging), plat::kOk);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                staging->row(y)[x] = 0xff000000u | quint32(y << 8) | quint32(x);
        QImage img(20, 10, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(readStagingToImage(m_device.get(), staging.get(), &img, true), plat::kOk);
        QCOMPARE(img.pixel(3, 2), 0xff000203u);
        // With false the rows are flipped: image row 2 gets staging row 10 − 1 − 2 = 7.
        QCOMPARE(readStagingToImage(m_device.get(), staging.get(), &img, false), plat::kOk);
        QCOMPARE(img.pixel(3, 2), 0xff000703u);

        QImage large(21, 10, QImage::Format_ARGB32_Premultiplied);
        large.fill(0xff123456u);
        // A larger image is refused and left untouched, and so is a texture that is not a staging
        // texture.
        QCOMPARE(readStagingToImage(m_device.get(), staging.get(), &large, true),
                 plat::kInvalidArg);
        QCOMPARE(large.pixel(0, 0), 0xff123456u);

        TstTexture notStaging = tstMakeTexture(m_device.get(), 20, 10);
        QCOMPARE(readStagingToImage(m_device.get(), notStaging.texture.get(), &img, true),
                 plat::kInvalidArg);
    }

    void renderTextureOutputs()
    {
        gfx::Ref<gfx::ShaderResourceView> srv;
        // At least one output is needed: only the view succeeds, none gives kInvalidArg. The
        // view's description reports width 8 and the shared flag, and a null view is refused.
        QCOMPARE(createRenderTexture(m_device.get(), 8, 8, nullptr, &srv, nullptr), plat::kOk);
        QVERIFY(srv);
        QCOMPARE(createRenderTexture(m_device.get(), 8, 8, nullptr, nullptr, nullptr),
                 plat::kInvalidArg);
        gfx::TextureDesc desc;
        QCOMPARE(textureDescOfView(srv.get(), &desc), plat::kOk);
        QCOMPARE(desc.width, 8);
        QVERIFY(desc.shared);
        QCOMPARE(textureDescOfView(nullptr, &desc), plat::kInvalidArg);
    }
};

QTEST_MAIN(TstCropRender)
#include "tst_croprender.moc"
