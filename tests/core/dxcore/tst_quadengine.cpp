/*
 * Qt Test cases for the quad engine and the image renderer. The slots build a dxengine or
 * dximagerender on the shared device, fill small textures through the test helpers, and check the
 * pixels or sizes that come back. An engine draw needs a pixel program and its input bound first,
 * which bindCopy does, and then exec draws onto a render target view. The renderer slots read
 * textures back into QImage and compare them with the picture that was loaded. Each *_data
 * function declares columns and rows, and the slot of the same name QFETCHes one row per run.
 */
#include "core/dxcore/dxengine.h"
#include "core/dxcore/dximagerender.h"
#include "core/dxcore/dxresourcemanager.h"
#include "core/dxcore/shadercatalogue.h"
#include "dxtesthelpers.h"

#include <QtTest>

class TstQuadEngine : public QObject
{
    Q_OBJECT

    gfx::Ref<gfx::Device> m_device = gfx::Device::create(3);

    // Looks up the copy program in the shader catalogue and binds source as the only pixel-shader
    // input. exec refuses to draw unless a program has been bound for that draw.
    void bindCopy(dxbaseengine *engine, gfx::ShaderResourceView *source)
    {
        engine->setPixelShader(shaderCatalogue().find(QString::fromLatin1(ShaderIds::kCopy)));
        engine->setPixelShaderResources(&source, 1, 0);
    }

private slots:
    void initialState()
    {
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(32, 16)));
        QVERIFY(engine->isInitialized());
        QVERIFY(engine->shaderManager());
        QCOMPARE(engine->resourceManager()->width(), 32);
        QCOMPARE(engine->resourceManager()->height(), 16);
        // The aspect reads 1 even though the engine is 32x16, so it does not follow the size
        // passed to create.
        QCOMPARE(engine->aspect(), 1.f);
        const gfx::VertexBlock &b = engine->matrixBuffer();
        // i % 5 == 0 picks 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so all three matrices
        // start as identity.
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(b.worldMatrix[i], (i % 5 == 0) ? 1.f : 0.f);
            QCOMPARE(b.viewMatrix[i], (i % 5 == 0) ? 1.f : 0.f);
            QCOMPARE(b.projMatrix[i], (i % 5 == 0) ? 1.f : 0.f);
        }
        // The byte offsets of the vertex block.
        QCOMPARE(int(offsetof(gfx::VertexBlock, viewMatrix)), 64);
        // 64 bytes is 16 four-byte floats, so the three matrices sit back to back with no padding,
        // and aspect follows at 3 * 64.
        QCOMPARE(int(offsetof(gfx::VertexBlock, projMatrix)), 128);
        QCOMPARE(int(offsetof(gfx::VertexBlock, aspect)), 192);
    }

    // The viewport is in fractions of the target, and a null QRectF means the whole target. On the
    // 8x4 target, x 0.5 with width 0.5 gives columns 4 to 7, and y 0.75 with height 0.25 gives row
    // 3 only.
    void execViewport_data()
    {
        QTest::addColumn<QRectF>("viewport");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QRect>("covered");
        QTest::newRow("null = whole") << QRectF() << true << QRect(0, 0, 8, 4);
        QTest::newRow("right half") << QRectF(0.5, 0, 0.5, 1) << true << QRect(4, 0, 4, 4);
        QTest::newRow("right half over") << QRectF(0.5, 0, 0.5, 1) << false << QRect(4, 0, 4, 4);
        QTest::newRow("bottom quarter") << QRectF(0, 0.75, 1, 0.25) << true << QRect(0, 3, 8, 1);
    }
    void execViewport()
    {
        QFETCH(QRectF, viewport);
        QFETCH(bool, clear);
        QFETCH(QRect, covered);
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(8, 4)));
        TstTexture src = tstMakeTexture(m_device.get(), 1, 1);
        src.fill(0x80400000u); // half-transparent red
        TstTexture dst = tstMakeTexture(m_device.get(), 8, 4);
        dst.fill(0xff0000ffu);
        bindCopy(engine.get(), src.srv.get());
        // Mirror addressing makes the 1x1 source the same colour everywhere.
        QCOMPARE(engine->exec(dst.rtv.get(), clear, viewport, dxbaseengine::MirrorSampler),
                 plat::kOk);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                // With clear, pixels outside the viewport end as transparent zero; without it,
                // they keep the blue fill.
                quint32 want = clear ? 0u : 0xff0000ffu;
                // Inside the viewport, a cleared target gets the source exactly. An uncleared one
                // gets source-over blending: alpha 128 + 255 * (1 - 128/255) = 255, with red 0x40
                // kept.
                if (covered.contains(x, y))
                    want =
                        clear ? 0x80400000u : 0xff40007fu; // over blue: 255 * (1 - 128/255) = 127
                QCOMPARE(dst.at(x, y), want);
            }
    }

    void drawWithoutProgramIsRefused()
    {
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(4, 4)));
        TstTexture dst = tstMakeTexture(m_device.get(), 4, 4);
        dst.fill(0xff112233u);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Draw refused.*")));
        // No program has been bound, so the draw fails with a warning. The target also keeps its
        // fill, which shows that the clear is not done before the refusal.
        QVERIFY(plat::failed(engine->exec(dst.rtv.get(), true, QRectF(), 0)));
        QCOMPARE(dst.at(2, 2), 0xff112233u);
        // A program bound for one draw does not stay for the next.
        TstTexture src = tstMakeTexture(m_device.get(), 4, 4);
        bindCopy(engine.get(), src.srv.get());
        // After this successful draw the program binding is gone, so the next exec without
        // bindCopy fails again.
        QCOMPARE(engine->exec(dst.rtv.get(), true, QRectF(), 0), plat::kOk);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Draw refused.*")));
        QVERIFY(plat::failed(engine->exec(dst.rtv.get(), true, QRectF(), 0)));
    }

    void execWithoutTargetDescription()
    {
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(4, 4)));
        QTest::ignoreMessage(QtCriticalMsg, "Can't get resource description!!!");
        // A null target has no description to read, so exec logs the critical message and returns
        // kInvalidArg.
        QCOMPARE(engine->exec(nullptr, true, QRectF(), 0), plat::kInvalidArg);
    }

    // For KeepAspectRatio, size bounds the longer side; for KeepAspectRatioByExpanding it bounds
    // the shorter side. So 1920x1080 into 1080 gives 1080 x 607.5, rounded to 608, and 400x200
    // expanded to 300 gives 600x300. The rows expect a square target of at least 640 per side, and
    // a source that is too large gives a null image and a 0x0 target.
    void toImageSizes_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("target");
        QTest::newRow("1080p into 1080") << QSize(1920, 1080) << 1080 << int(Qt::KeepAspectRatio)
                                         << QSize(1080, 608) << QSize(1080, 1080);
        QTest::newRow("small") << QSize(320, 200) << 160 << int(Qt::KeepAspectRatio)
                               << QSize(160, 100) << QSize(640, 640);
        QTest::newRow("expanding") << QSize(400, 200) << 300 << int(Qt::KeepAspectRatioByExpanding)
                                   << QSize(600, 300) << QSize(640, 640);
        QTest::newRow("too large")
            << QSize(4000, 4000) << 4000 << int(Qt::KeepAspectRatio) << QSize(0, 0) << QSize(0, 0);
    }
    void toImageSizes()
    {
        QFETCH(QSize, source);
        QFETCH(int, size);
        QFETCH(int, mode);
        QFETCH(QSize, image);
        QFETCH(QSize, target);
        dximagerender r(m_device.get());
        TstTexture src = tstMakeTexture(m_device.get(), source.width(), source.height());
        src.fill(0xff808080u);
        QRect rect;
        const QImage img = r.toImage(src.srv.get(), &rect, size, Qt::AspectRatioMode(mode), true);
        // rect comes in null and is filled with the whole source in every row, including the
        // too-large one.
        QCOMPARE(rect, QRect(QPoint(0, 0), source));
        QCOMPARE(img.size(), image);
        QCOMPARE(r.targetSize(), target);
        // Only a real image has a format and pixels to check, and its mid-grey fill must come back
        // unchanged.
        if (!img.isNull()) {
            QCOMPARE(img.format(), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(img.pixel(img.width() / 2, img.height() / 2), 0xff808080u);
        }
    }

    void toImageOneToOneIsExact_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("topDown");
        QTest::newRow("whole, top-down") << QRect() << true;
        QTest::newRow("whole, bottom-up") << QRect() << false;
        QTest::newRow("region") << QRect(10, 20, 100, 50) << true;
    }
    // The requested size equals the region's width, so nothing is scaled and the read-back must
    // match the picture byte for byte. A bottom-up result is the region turned upside down.
    void toImageOneToOneIsExact()
    {
        QFETCH(QRect, rect);
        QFETCH(bool, topDown);
        dximagerender r(m_device.get());
        const QImage picture = tstGradient(300, 200);
        TstTexture src = tstMakeTexture(m_device.get(), 300, 200);
        src.load(picture);
        QRect used = rect;
        // used goes in as the region to read, and a null one means the whole 300x200 texture.
        const int size = rect.isNull() ? 300 : rect.width();
        const QImage img = r.toImage(src.srv.get(), &used, size, Qt::KeepAspectRatio, topDown);
        const QRect region = rect.isNull() ? QRect(0, 0, 300, 200) : rect;
        QImage want = picture.copy(region);
        if (!topDown)
            want = want.mirrored(false, true);
        QCOMPARE(img, want);
    }

    // toImagePooled takes its working textures from the engine's pool and must hand every one
    // back, both on success and on failure.
    void toImagePooled()
    {
        std::unique_ptr<dxengine> engine(dxengine::create(m_device.get(), QSize(64, 48)));
        dxresourcemanager *pool = engine->resourceManager();
        dximagerender r(m_device.get());
        const QImage picture = tstGradient(64, 48);
        TstTexture src = tstMakeTexture(m_device.get(), 64, 48);
        src.load(picture);
        QImage img(64, 48, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(r.toImagePooled(pool, src.srv.get(), &img, true), plat::kOk);
        QCOMPARE(img, picture);
        QCOMPARE(pool->freeCount(), pool->totalCount());

        // This image is one column wider than the 64x48 engine, so the pooled read fails with
        // kFail.
        QImage tooLarge(65, 48, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(r.toImagePooled(pool, src.srv.get(), &tooLarge, true), plat::kFail);
        QCOMPARE(pool->freeCount(), pool->totalCount()); // nothing kept
    }

    void regionToImage()
    {
        dximagerender r(m_device.get());
        const QImage picture = tstGradient(40, 30);
        TstTexture src = tstMakeTexture(m_device.get(), 40, 30);
        src.load(picture);
        // regionToImage must copy the 7x8 block at (5, 6) exactly.
        QCOMPARE(r.regionToImage(src.srv.get(), QRect(5, 6, 7, 8)), picture.copy(5, 6, 7, 8));
        // A width of 20 on the 40x30 source keeps the 4:3 aspect, which gives 20x15.
        const QImage scaled = r.toImageScaled(src.srv.get(), 20, true);
        QCOMPARE(scaled.size(), QSize(20, 15));
    }
};

QTEST_MAIN(TstQuadEngine)
#include "tst_quadengine.moc"
