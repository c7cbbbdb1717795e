/*
 * Checks mfvideohelper2, which turns decoded video samples into textures, images and rendered
 * output on a gfx device. Samples are made from QImages with VideoSample::fromImage. Results are
 * read back from the device by copying through a staging texture. Tests cover the device managers
 * it hands out, reuse of the per-frame texture while an earlier frame's view is still held,
 * conversion to images with a size limit and row order, and rendering into a target with aspect
 * fitting and a source rectangle.
 */
#include "core/dxcore/dxtextureutils.h"
#include "core/mfreadervideo.h"
#include "core/mfvideohelper2.h"
#include "testfixtures.h"

#include <QPainter>
#include <QtTest>

namespace {

// Copies the texture into a new staging texture and reads that into a premultiplied ARGB image.
// Any failed step returns a null image, which then fails the comparison at the caller.
QImage readBack(gfx::Device *device, gfx::Texture *texture)
{
    gfx::Ref<gfx::Texture> staging;
    if (plat::failed(createStagingTexture(device, texture->width(), texture->height(), &staging)))
        return {};
    if (plat::failed(device->copyResource(staging.get(), texture)))
        return {};
    QImage image(texture->width(), texture->height(), QImage::Format_ARGB32_Premultiplied);
    if (plat::failed(readStagingToImage(device, staging.get(), &image, true)))
        return {};
    return image;
}

// A deterministic gradient in which neighbouring pixels differ, so a shifted, mirrored or
// truncated copy compares unequal; components wrap at 256.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return img;
}

} // namespace

class TstMfVideoHelper2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_device = gfx::Device::create(2); }

    void deviceManagers()
    {
        mfvideohelper2 h(m_device.get(), QSize(640, 360));
        plat::media::DeviceManagerPtr a, b, c;
        QCOMPARE(h.createDX11DeviceManager(&a), plat::kOk);
        QCOMPARE(h.createDX11DeviceManager(&b), plat::kOk);
        QCOMPARE(a.get(), b.get()); // made once
        QCOMPARE(a->kind(), plat::media::DeviceManager::Kind::Dxgi);
        QCOMPARE(h.createDX9DeviceManager(&c), plat::kOk);
        QCOMPARE(c->kind(), plat::media::DeviceManager::Kind::Dx9);
        mfvideohelper2 none(nullptr, QSize(640, 360));
        // Without a device no DX11 manager can be made. a was set above, so the next check shows
        // the output is cleared on failure.
        QCOMPARE(none.createDX11DeviceManager(&a), plat::kFail);
        QVERIFY(!a);
    }

    void noDirect3D9Interop()
    {
        mfvideohelper2 h(m_device.get(), QSize(640, 360));
        QTest::ignoreMessage(QtWarningMsg, "Can't open device handle");
        // The helper reports no compatibility and logs the warning, which ignoreMessage requires
        // to appear.
        QVERIFY(!h.checkCompatibility());
    }

    void textureOfAFrame()
    {
        mfvideohelper2 h(m_device.get(), QSize(640, 360));
        const QImage img = pattern(320, 240);
        auto sample = plat::media::VideoSample::fromImage(img, 0, 333333);
        gfx::Ref<gfx::ShaderResourceView> view;
        QRect valid;
        // An empty size is passed here; the valid rectangle still covers the whole 320 x 240
        // frame.
        QCOMPARE(h.textureFromDxgiBuffer(sample, QSize(), &view, &valid), plat::kOk);
        QCOMPARE(valid, QRect(0, 0, 320, 240));
        QCOMPARE(readBack(m_device.get(), view->texture()), img);
        QCOMPARE(h.textureFromDxgiBuffer(nullptr, QSize(), &view, &valid), plat::kInvalidArg);
    }

    // The frame texture is refilled by the next frame once its view is let go, and never while
    // someone still shows the previous frame.
    void frameTextureReusedOnlyWhenReleased()
    {
        mfvideohelper2 h(m_device.get(), QSize(640, 360));
        const QImage first = pattern(64, 48);
        const QImage second = first.mirrored(true, true);
        gfx::Ref<gfx::ShaderResourceView> held;
        QRect valid;
        QCOMPARE(h.textureFromDxgiBuffer(plat::media::VideoSample::fromImage(first, 0, 1), QSize(),
                                         &held, &valid),
                 plat::kOk);
        gfx::Texture *const firstTexture = held->texture();

        gfx::Ref<gfx::ShaderResourceView> next;
        QCOMPARE(h.textureFromDxgiBuffer(plat::media::VideoSample::fromImage(second, 1, 1), QSize(),
                                         &next, &valid),
                 plat::kOk);
        QVERIFY(next->texture() != firstTexture); // the first frame is still held
        QCOMPARE(readBack(m_device.get(), held->texture()), first);
        QCOMPARE(readBack(m_device.get(), next->texture()), second);

        gfx::Texture *const secondTexture = next->texture();
        // Dropping next releases the only outside reference to the second texture, so the helper
        // may fill it again.
        next.reset();
        // Takes the memory of a texture freed just now, so an equal address below means reuse.
        gfx::TextureDesc desc;
        desc.width = 64;
        desc.height = 48;
        desc.kind = gfx::TextureKind::Input;
        gfx::Ref<gfx::Texture> other;
        QCOMPARE(m_device->createTexture(desc, &other), plat::kOk);
        gfx::Ref<gfx::ShaderResourceView> third;
        QCOMPARE(h.textureFromDxgiBuffer(plat::media::VideoSample::fromImage(first, 2, 1), QSize(),
                                         &third, &valid),
                 plat::kOk);
        QCOMPARE(third->texture(), secondTexture); // reused, not made again
        QCOMPARE(readBack(m_device.get(), third->texture()), first);
        // Reusing the second texture left the held first one untouched.
        QCOMPARE(readBack(m_device.get(), held->texture()), first);

        third.reset();
        const QImage bigger = pattern(80, 48);
        QCOMPARE(h.textureFromDxgiBuffer(plat::media::VideoSample::fromImage(bigger, 3, 1), QSize(),
                                         &third, &valid),
                 plat::kOk);
        // A width of 80 instead of 64 cannot use the 64 x 48 texture.
        QCOMPARE(valid, QRect(0, 0, 80, 48)); // another size: a texture of its own
        QCOMPARE(readBack(m_device.get(), third->texture()), bigger);
    }

    void sampleToImage_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<bool>("topDown");
        QTest::addColumn<bool>("fits");
        QTest::newRow("top-down") << QSize(64, 48) << true << true;
        QTest::newRow("bottom-up") << QSize(64, 48) << false << true;
        // 960 x 960 equals the size given to the helper and is the largest that still converts;
        // one column more gives a null image.
        QTest::newRow("exactly the target") << QSize(960, 960) << true << true;
        QTest::newRow("too wide") << QSize(961, 10) << true << false;
    }

    void sampleToImage()
    {
        QFETCH(QSize, frame);
        QFETCH(bool, topDown);
        QFETCH(bool, fits);
        mfvideohelper2 h(m_device.get(), QSize(960, 960));
        const QImage img = pattern(frame.width(), frame.height());
        const QImage out =
            h.sampleToImage(plat::media::VideoSample::fromImage(img, 0, 1), frame, topDown);
        if (!fits) {
            QVERIFY(out.isNull());
            return;
        }
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        // A bottom-up sample comes out flipped, so it equals the pattern mirrored top to bottom.
        QCOMPARE(out, topDown ? img : img.mirrored(false, true));
    }

    void decodedFrameToImage()
    {
        mfreadervideo r;
        QCOMPARE(r.open(TestFixtures::path("clip_h264_aac.mp4"), false, false, -1), plat::kOk);
        mfreadervideo::Sample s;
        // 5000000 units is 0.5 s into the clip.
        QCOMPARE(r.getVideoFrame3(5000000, &s), plat::kOk);
        mfvideohelper2 h(m_device.get(), QSize(960, 960));
        // Passing the reader's native size and top-down order gives the same picture that the
        // sample itself returns.
        QCOMPARE(h.sampleToImage(s, r.originalSize(), true), s->image());
    }

    // 1920 x 1080 into a 640 x 640 target keeping the aspect ratio: a band of 640 x 358.
    void renderFitsIntoTarget()
    {
        mfvideohelper2 h(m_device.get(), QSize(640, 640));
        QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        img.fill(qRgb(0, 0, 255));
        gfx::Ref<gfx::RenderTargetView> target;
        gfx::Ref<gfx::Texture> texture;
        QCOMPARE(createRenderTexture(m_device.get(), 640, 640, &texture, nullptr, &target),
                 plat::kOk);
        QRect placed;
        QRectF source(0, 0, 1, 1);
        QCOMPARE(h.render(plat::media::VideoSample::fromImage(img, 0, 1), target.get(), &placed,
                          QSize(1920, 1080), &source, Qt::KeepAspectRatio),
                 plat::kOk);
        // The 358-row band is centred vertically: (640 - 358) / 2 = 141, so rows 141 to 498 hold
        // the picture.
        QCOMPARE(placed, QRect(0, 141, 640, 358));
        const QImage out = readBack(m_device.get(), texture.get());
        QCOMPARE(out.pixel(320, 320), qRgb(0, 0, 255));
        // Rows 10 and 630 lie outside that band.
        QCOMPARE(out.pixel(320, 10), 0u); // transparent black outside the picture
        QCOMPARE(out.pixel(320, 630), 0u);
    }

    // A 1088-row decoder surface shown through the source rectangle of its 1080 picture rows.
    void renderSourceRectangleHidesPadding()
    {
        mfvideohelper2 h(m_device.get(), QSize(1920, 1080));
        QImage img(1920, 1088, QImage::Format_ARGB32_Premultiplied);
        img.fill(qRgb(0, 0, 255));
        QPainter(&img).fillRect(0, 1080, 1920, 8, Qt::red);
        gfx::Ref<gfx::RenderTargetView> target;
        gfx::Ref<gfx::Texture> texture;
        QCOMPARE(createRenderTexture(m_device.get(), 1920, 1080, &texture, nullptr, &target),
                 plat::kOk);
        QRect placed;
        // The normalised height 1080 / 1088, about 0.9926, keeps the source above row 1080, where
        // the red padding starts.
        QRectF source(0, 0, 1, 1080.0 / 1088.0);
        QCOMPARE(h.render(plat::media::VideoSample::fromImage(img, 0, 1), target.get(), &placed,
                          QSize(1920, 1088), &source, Qt::IgnoreAspectRatio),
                 plat::kOk);
        const QImage out = readBack(m_device.get(), texture.get());
        QVERIFY(qRed(out.pixel(960, 1070)) == 0);
        // The last row only has to be mostly free of red, which leaves room for filtering at the
        // edge, while row 1070 must have none.
        QVERIFY(qRed(out.pixel(960, 1079)) < 128);
    }

private:
    gfx::Ref<gfx::Device> m_device;
};

QTEST_GUILESS_MAIN(TstMfVideoHelper2)
#include "tst_mfvideohelper2.moc"
