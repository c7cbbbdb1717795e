// Passes the composition leaves out where they cannot change the picture: the blurred fill
// under an opaque picture of the frame's exact shape, and the crop pass of a whole frame of the
// target's own size. Each shortcut must give the same bytes as the pass it replaces.
#include "compositiontestsupport.h"
#include "core/dxcore/croprender.h"
#include "core/mfvideohelper2.h"
#include "platform/media/mediatypes.h"
#include "playbacktestdoc.h"
#include "testfixtures.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

constexpr qint64 S = PlaybackDoc::Sec;

gfx::Ref<gfx::RenderTargetView> renderTarget(gfx::Device *device, const QSize &size)
{
    gfx::TextureDesc desc;
    desc.width = size.width();
    desc.height = size.height();
    desc.kind = gfx::TextureKind::Default;
    gfx::Ref<gfx::Texture> texture;
    gfx::Ref<gfx::RenderTargetView> view;
    if (plat::failed(device->createTexture(desc, &texture)) ||
        plat::failed(device->createRenderTargetView(texture.get(), &view)))
        return {};
    return view;
}

QImage pixels(gfx::Texture *t)
{
    QImage image(t->width(), t->height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), t->row(y), std::size_t(image.width()) * 4);
    return image;
}

} // namespace

class TstSkippedPasses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { comptest::framecountFixture(); }

    // The frame with the blurred fill and without it: equal where the picture covers the frame,
    // different where the fill shows at an edge.
    void blurredFill_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QSize>("output");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("same size") << "clip_h264_aac.mp4" << QSize(320, 240) << true;
        QTest::newRow("same shape, smaller") << "clip_h264_aac.mp4" << QSize(64, 48) << true;
        QTest::newRow("photo of the same shape") << "photo.png" << QSize(64, 48) << true;
        // Enlarged, the picture's outermost pixels take in some of the transparent border.
        QTest::newRow("same shape, larger") << "clip_h264_aac.mp4" << QSize(400, 300) << false;
        QTest::newRow("nearly the same shape") << "clip_h264_aac.mp4" << QSize(64, 49) << false;
        QTest::newRow("letterboxed") << "clip_h264_aac.mp4" << QSize(64, 36) << false;
    }
    void blurredFill()
    {
        QFETCH(QString, fixture);
        QFETCH(QSize, output);
        QFETCH(bool, hidden);
        QImage frames[2];
        for (int fill = 0; fill < 2; ++fill) {
            auto context = comptest::makeContext(output);
            QVERIFY(context);
            PlaybackDoc d;
            const bool photo = fixture.endsWith(QLatin1String(".png"));
            auto v = photo ? d.addClip(d.addTrack(Enums::VideoTrack), Enums::PhotoClip, "p", 0, S,
                                       TestFixtures::path(fixture), 0, {}, QSize(640, 480))
                           : d.addClip(d.addTrack(Enums::VideoTrack), Enums::VideoClip, "v", 0, S,
                                       TestFixtures::path(fixture), 2 * S);
            v->setProperty("BlurBackground", fill == 1);
            frames[fill] = comptest::compose(context.get(), d.doc, S / 2);
            QVERIFY(!frames[fill].isNull());
            QCOMPARE(frames[fill].size(), output);
        }
        if (hidden)
            QVERIFY(frames[0] == frames[1]);
        else
            QVERIFY(frames[0] != frames[1]);
    }

    void wholeFrameOfTheTargetSizeIsCopied()
    {
        const QSize size(64, 48);
        auto context = comptest::makeContext(size);
        QVERIFY(context);
        gfx::Device *device = context->device.get();
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                row[x] = random.generate() | 0xFF000000u;
        }
        const plat::media::VideoSamplePtr sample =
            plat::media::VideoSample::fromImage(picture, 0, S / 30);
        mfvideohelper2 helper(device, size);
        const gfx::Ref<gfx::RenderTargetView> copied = renderTarget(device, size);
        const gfx::Ref<gfx::RenderTargetView> drawn = renderTarget(device, size);
        QVERIFY(copied && drawn);

        QRectF whole(0, 0, 1, 1);
        QRect copiedRect(QPoint(0, 0), size);
        QVERIFY(plat::succeeded(
            helper.render(sample, copied.get(), &copiedRect, size, &whole, Qt::KeepAspectRatio)));
        // The crop pass itself on the same frame texture.
        gfx::Ref<gfx::ShaderResourceView> view;
        QRect valid;
        QVERIFY(plat::succeeded(helper.textureFromDxgiBuffer(sample, size, &view, &valid)));
        croprender crop(device);
        QRect drawnRect(QPoint(0, 0), size);
        QVERIFY(plat::succeeded(
            crop.drawNormalized(view.get(), drawn.get(), whole, &drawnRect, Qt::KeepAspectRatio)));

        QCOMPARE(copiedRect, drawnRect);
        QVERIFY(pixels(copied->texture()) == pixels(drawn->texture()));
        QVERIFY(pixels(copied->texture()) == picture);
    }
};

QTEST_MAIN(TstSkippedPasses)
#include "tst_skippedpasses.moc"
