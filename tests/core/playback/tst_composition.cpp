#include "compositiontestsupport.h"
#include "core/dxcore/effectbuilder.h"
#include "core/dxcore/effects/gaussianblur.h"
#include "core/dxcore/effects/motion.h"
#include "core/dxcore/effects/tiltshift.h"
#include "core/dxcore/render.h"
#include "platform/media/bgratoyuv.h"
#include "playbacktestdoc.h"
#include "testfixtures.h"
#include "tests/core/text/textfixture.h"

#include <QLinearGradient>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr qint64 S = PlaybackDoc::Sec;
const QString kShaderKey = QStringLiteral("{CAD03A6F-589E-4051-B38F-3E32BC0430C0}");
const QString kDissolve = QStringLiteral("{D7D80A6A-CD3E-4390-B9F2-D2BD30C5061E}");

QRgb centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

void setBrush(const QSharedPointer<DocClip> &clip, const QColor &color)
{
    clip->setProperty("Brush", QVariant::fromValue(QBrush(color)));
}
} // namespace

class TstComposition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_framecount = comptest::framecountFixture();
        QVERIFY(!m_framecount.isEmpty());
        QVERIFY(texttest::registerCaptionResources());
    }

    void sizeForPixelCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::newRow("16:9") << 518400 << 16.0 / 9.0 << QSize(960, 540);
        QTest::newRow("4:3") << 518400 << 4.0 / 3.0 << QSize(830, 624);
        QTest::newRow("zero") << 0 << 1.0 << QSize();
        QTest::newRow("negative") << -5 << 1.0 << QSize();
    }

    void sizeForPixelCount()
    {
        QFETCH(int, count);
        QFETCH(double, ratio);
        QFETCH(QSize, size);
        QCOMPARE(videoprocessor::sizeForPixelCount(count, ratio), size);
    }

    void typeNames()
    {
        QCOMPARE(VideoProcessorContext::typeName(2), QStringLiteral("Play"));
        QCOMPARE(VideoProcessorContext::typeName(4), QStringLiteral("Crop"));
        QCOMPARE(VideoProcessorContext::typeName(7), QStringLiteral("Undefined"));
    }

    void emptyPositionFailsWithoutFrame()
    {
        auto context = comptest::makeContext();
        QVERIFY(context && context->isReady());
        PlaybackDoc d;
        d.addTrack(Enums::VideoTrack);
        plat::Result r = plat::kOk;
        QVERIFY(comptest::compose(context.get(), d.doc, 0, &r).isNull());
        QCOMPARE(r, plat::kFail);
    }

    void stillClipIsCachedPerContextType()
    {
        auto context = comptest::makeContext();
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto c = d.addClip(track, Enums::ColorClip, "c", 0, S);
        setBrush(c, Qt::red);
        d.addClip(track, Enums::ColorClip, "other", 2 * S, S);
        QImage first = comptest::compose(context.get(), d.doc, 0);
        QCOMPARE(centre(first), qRgb(255, 0, 0));
        QVERIFY(videoprocessor::hasStillTexture(context.get(), "c", "play"));
        // The stored picture serves the next frame, even after the brush changed.
        setBrush(c, Qt::blue);
        QCOMPARE(centre(comptest::compose(context.get(), d.doc, S / 2)), qRgb(255, 0, 0));
        // A frame without the clip drops its state; it is drawn afresh afterwards.
        comptest::compose(context.get(), d.doc, 2 * S);
        QVERIFY(!videoprocessor::hasStillTexture(context.get(), "c", "play"));
        QCOMPARE(centre(comptest::compose(context.get(), d.doc, S / 2)), qRgb(0, 0, 255));
    }

    void frameAccuracy_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("leftTrim");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("frame");
        // The clip starts at 1 s on the timeline.
        QTest::newRow("start") << S << qint64(0) << 1.0 << false << 0;
        QTest::newRow("inside") << S + S / 2 << qint64(0) << 1.0 << false << 15;
        QTest::newRow("trimmed") << S + S / 3 << S / 2 << 1.0 << false << 25;
        QTest::newRow("speed 2") << S + S / 2 << qint64(0) << 2.0 << false << 30;
        QTest::newRow("back to the start") << S << qint64(0) << 1.0 << false << 0;
    }

    void frameAccuracy()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, leftTrim);
        QFETCH(double, speed);
        QFETCH(int, frame);
        auto context = comptest::makeContext();
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto v = d.addClip(track, Enums::VideoClip, "v", S, 2 * S, m_framecount, 2 * S);
        v->setProperty("LeftTrimSize", QVariant::fromValue(Time(leftTrim)));
        v->setProperty("Speed", speed);
        // A frame well before, then the position: a seek backwards inside the reader too.
        comptest::compose(context.get(), d.doc, S + S * 9 / 10);
        const QImage image = comptest::compose(context.get(), d.doc, position);
        QVERIFY(!image.isNull());
        QCOMPARE(comptest::frameNumber(centre(image)), frame);
    }

    void readersFollowTheirClips()
    {
        auto context = comptest::makeContext();
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        d.addClip(track, Enums::VideoClip, "a", 0, S, m_framecount, 2 * S);
        d.addClip(track, Enums::VideoClip, "b", S, S, m_framecount, 2 * S);
        d.addClip(track, Enums::ColorClip, "c", 2 * S, S);
        comptest::compose(context.get(), d.doc, S / 2);
        QVERIFY(context->readers.contains("a"));
        mfreadervideo *reader = context->readers.value("a");
        comptest::compose(context.get(), d.doc, S + S / 2);
        // The next clip of the same file takes the reader over without reopening.
        QCOMPARE(context->readers.value("b"), reader);
        QVERIFY(!context->readers.contains("a"));
        comptest::compose(context.get(), d.doc, 2 * S + S / 2);
        QVERIFY(context->readers.isEmpty());
        QVERIFY(context->parkedReaders.isEmpty());
    }

    void missingFileDrawsNothing()
    {
        auto context = comptest::makeContext();
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        d.addClip(track, Enums::VideoClip, "gone", 0, S, "/nonexistent/gone.mp4", S);
        plat::Result r = plat::kOk;
        QVERIFY(comptest::compose(context.get(), d.doc, 0, &r).isNull() || plat::failed(r));
        QVERIFY(context->readers.isEmpty());
        QVERIFY(!videoprocessor::isMediaFileAvailable(d.doc->clip("gone")));
    }

    void dissolveBlendsSavedAndMainFrame_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("main clip 1 first") << true;
        QTest::newRow("main clip 2 first") << false;
    }

    void dissolveBlendsSavedAndMainFrame()
    {
        QFETCH(bool, forward);
        auto context = comptest::makeContext();
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString transitions = d.addTrack(Enums::TransitionsTrack);
        auto a = d.addClip(video, Enums::ColorClip, "a", 0, 4 * S);
        setBrush(a, Qt::red);
        auto b = d.addClip(video, Enums::ColorClip, "b", 3 * S, 4 * S);
        setBrush(b, Qt::blue);
        auto t = d.addClip(transitions, Enums::TransitionClip, "t", 3 * S, S, {}, 0, "{dissolve}");
        t->setProperty("EffectProperties", QVariantHash{{kShaderKey, kDissolve}});
        t->setProperty("TransitionPath", forward ? QStringLiteral("a_b") : QStringLiteral("b_a"));
        PlaybackDoc::setTransition(a, "RightTransition", S, "b", "t");
        PlaybackDoc::setTransition(b, "LeftTransition", S, "a", "t");
        VideoPlayInfo info;
        info.position = 3 * S + S / 4;
        info.buildForVideo(d.doc, nullptr, false);
        const QString main1 = info.mainUuid;
        QVERIFY(info.clips.contains("t"));
        context->document = d.doc;
        dxresource *frame = nullptr;
        QCOMPARE(videoprocessor::composeFrame(info, context.get(), &frame), plat::kOk);
        const QRgb c = centre(comptest::pixels(frame));
        frame->release();
        // Outgoing = the path's first clip, blended 25 % towards the second.
        const bool redOutgoing = forward;
        const int red = redOutgoing ? 191 : 64;
        QVERIFY2(qAbs(qRed(c) - red) <= 1 && qAbs(qBlue(c) - (255 - red)) <= 1,
                 qPrintable(QStringLiteral("%1 %2 main %3").arg(qRed(c)).arg(qBlue(c)).arg(main1)));
        // Every texture taken went back, but the two stored still pictures.
        context->releaseUnusedReaders({});
        QCOMPARE(context->engine->resourceManager()->totalCount() -
                     context->engine->resourceManager()->freeCount(),
                 0);
    }

    void effectClassByShaderId_data()
    {
        QTest::addColumn<QString>("shader");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("className");
        QTest::newRow("swing, upper case") << "POWERWAVE.HLSL"
                                           << ""
                                           << "transformation";
        QTest::newRow("directional blur") << "directionalblur.hlsl"
                                          << ""
                                          << "directional";
        QTest::newRow("motion kind") << "{90B3A0A6-C3AF-4F06-B11A-A1CAEB57F74E}"
                                     << "{A3B445C3-868C-452E-8818-447A27B8DCF0}"
                                     << "motion";
        QTest::newRow("tilt-shift without band") << "{1BC1F04F-8494-4804-AF65-C76978BACD40}"
                                                 << ""
                                                 << "";
        QTest::newRow("library program") << "{3BBF7A8E-A555-4BC9-9F92-AF9736C83F32}"
                                         << ""
                                         << "effectBuilder";
    }

    void effectClassByShaderId()
    {
        QFETCH(QString, shader);
        QFETCH(QString, kind);
        QFETCH(QString, className);
        auto context = comptest::makeContext();
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString fx = d.addTrack(Enums::VideoTrack);
        auto m = d.addClip(video, Enums::ColorClip, "m", 0, 10 * S);
        setBrush(m, QColor(200, 100, 50));
        auto e = d.addClip(fx, Enums::EffectClip, "e", 0, 10 * S);
        QVariantHash props{{kShaderKey, shader}};
        if (!kind.isEmpty())
            props.insert("{4A671068-EC02-4AA9-9E81-DBBCF613DAE8}", kind);
        e->setProperty("EffectProperties", props);
        m->setProperty("VideoEffects", QStringList{"e"});
        const QImage image = comptest::compose(context.get(), d.doc, S * 5 / 2);
        QVERIFY(!image.isNull());
        const auto state = context->existingClipState("e");
        QVERIFY(state);
        effect *object = state->effect.get();
        if (className.isEmpty()) {
            QVERIFY(!object);
            QCOMPARE(centre(image), qRgb(200, 100, 50)); // nothing drawn over the frame
        } else if (className == "transformation") {
            QVERIFY(dynamic_cast<transformation *>(object));
            QCOMPARE(object->id, QStringLiteral("{BF42DF94-3DCD-47DE-A33B-6DA0A0C00B8C}"));
        } else if (className == "directional") {
            QVERIFY(dynamic_cast<directional *>(object));
            QCOMPARE(object->id, QStringLiteral("{7347DF16-EB79-4A89-AECA-4F51AEC6215E}"));
            QCOMPARE(static_cast<directional *>(object)->progress(), 0.25f);
        } else if (className == "motion") {
            QVERIFY(dynamic_cast<motion *>(object));
        } else {
            auto *b = dynamic_cast<effectBuilder *>(object);
            QVERIFY(b);
            const QRgb c = centre(image);
            QVERIFY(qAbs(qRed(c) - qGreen(c)) <= 1); // black & white
        }
    }

    void effectProgressAndElapsedTime()
    {
        auto context = comptest::makeContext();
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString fx = d.addTrack(Enums::VideoTrack);
        auto m = d.addClip(video, Enums::ColorClip, "m", 0, 20 * S);
        auto e = d.addClip(fx, Enums::EffectClip, "e", 5 * S, 10 * S);
        e->setProperty("EffectProperties",
                       QVariantHash{{kShaderKey, "{3BBF7A8E-A555-4BC9-9F92-AF9736C83F32}"},
                                    {"{F8E11A8E-38C0-4E24-BA73-866403222B91}", 0}});
        m->setProperty("VideoEffects", QStringList{"e"});
        comptest::compose(context.get(), d.doc, 5 * S + 25 * S / 10);
        const auto state = context->existingClipState("e");
        auto *b = dynamic_cast<effectBuilder *>(state ? state->effect.get() : nullptr);
        QVERIFY(b);
        QCOMPARE(b->block().progress, 0.25f);
        QCOMPARE(b->block().dummy3, 2500u); // milliseconds since the clip's start
        // A zero-length effect clip changes nothing.
        auto zero = d.addClip(fx, Enums::EffectClip, "z", 0, 0);
        dxresource *frame = nullptr;
        QVERIFY(plat::succeeded(
            context->engine->resourceManager()->getResource(&frame, dxresource::Default)));
        dxresource *before = frame;
        QCOMPARE(videoprocessor::applyEffectClip(S, zero, context.get(), &frame), plat::Result(1));
        QCOMPARE(frame, before);
        frame->release();
    }

    void overlayOpacity_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<float>("opacity");
        QTest::newRow("short never fades") << S / 2 << qint64(0) << false << 1.0f;
        QTest::newRow("75 ms in") << 3 * S << qint64(750000) << false << 0.5f;
        QTest::newRow("30 ms before end") << 3 * S << 3 * S - 300000 << false << 0.2f;
        QTest::newRow("middle") << 3 * S << S << false << 1.0f;
        QTest::newRow("editing") << 3 * S << qint64(750000) << true << 1.0f;
    }

    void overlayOpacity()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, offset);
        QFETCH(bool, editing);
        QFETCH(float, opacity);
        PlaybackDoc d;
        auto c = d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "o", S, duration);
        QCOMPARE(videoprocessor::overlayOpacity(c, S + offset, editing), opacity);
    }

    void circleMaskGeometry()
    {
        ClipProperties::PiPGeometryStruct g;
        g.x = 0.5;
        g.y = 0.5;
        g.width = 0.5;
        g.height = 0.5;
        g.shape = Enums::PiPShapeType::Circle;
        const QImage mask = videoprocessor::overlayMask(g, QSize(960, 540));
        // An ellipse of 270 x 270 centred at (480, 270).
        QCOMPARE(qAlpha(mask.pixel(480, 270)), 255);
        QCOMPARE(qAlpha(mask.pixel(480 - 130, 270)), 255);
        QCOMPARE(qAlpha(mask.pixel(480 - 140, 270)), 0);
        QCOMPARE(qAlpha(mask.pixel(480, 270 + 140)), 0);
        QCOMPARE(qAlpha(mask.pixel(480 + 96, 270 + 96)), 0); // outside the circle, inside its box
    }

    void overlayScaleSwapsRotatedMedia()
    {
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto plain = d.addClip(track, Enums::PhotoClip, "p", 0, S, {}, 0, {}, QSize(400, 200));
        ClipProperties::PiPGeometryStruct g;
        g.width = 0.5;
        g.height = 0.4;
        // 400x200 fits 960x540 as 960x480: k = max(540/960, 540/480) = 1.125.
        QCOMPARE(videoprocessor::overlayScale(plain, g, QSize(960, 540)), 1.125 * 0.4);
    }

    // The blurred fill is left out only where the picture hides it: the picture pass then gives
    // what drawing the fill and laying the picture over it gives.
    // An export's frame that is one clip as it was decoded is made straight into the encoder's
    // 4:2:0 picture; whatever the composition would change in it keeps the frame on the
    // composition's way, with nothing written.
    void straightTo420OnlyForAClipAsDecoded_data()
    {
        QTest::addColumn<QVariantHash>("properties");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("straight");
        const QVariantHash none;
        const auto turned = [](int angle, bool h, bool v) {
            ClipProperties::RotateFlipStruct rf;
            rf.angle = angle;
            rf.hFlip = h;
            rf.vFlip = v;
            return QVariant::fromValue(rf);
        };
        QTest::newRow("as decoded") << none << QString() << true;
        QTest::newRow("turned a full turn")
            << QVariantHash{{"RotateFlip", turned(360, false, false)}} << QString() << true;
        QTest::newRow("fitted, crop kept aside")
            << QVariantHash{{"FrameScaleStrategy", int(Enums::Fit)},
                            {"CropRect", QRectF(0.1, 0.1, 0.5, 0.5)}}
            << QString() << true;
        QTest::newRow("brightness") << QVariantHash{{"Brightness", 10}} << QString() << false;
        QTest::newRow("contrast") << QVariantHash{{"Contrast", -5}} << QString() << false;
        QTest::newRow("saturation") << QVariantHash{{"Saturation", 20}} << QString() << false;
        QTest::newRow("hue") << QVariantHash{{"Hue", 30}} << QString() << false;
        QTest::newRow("turned") << QVariantHash{{"RotateFlip", turned(180, false, false)}}
                                << QString() << false;
        QTest::newRow("mirrored") << QVariantHash{{"RotateFlip", turned(0, true, false)}}
                                  << QString() << false;
        QTest::newRow("upside down")
            << QVariantHash{{"RotateFlip", turned(0, false, true)}} << QString() << false;
        QTest::newRow("cropped") << QVariantHash{{"FrameScaleStrategy", int(Enums::Crop)},
                                                 {"CropRect", QRectF(0.1, 0.1, 0.5, 0.5)}}
                                 << QString() << false;
        QTest::newRow("reversed") << QVariantHash{{"Reverse", true}} << QString() << false;
        QTest::newRow("picture in picture") << QVariantHash{{"PiP", true}} << QString() << false;
        QTest::newRow("a caption over it") << none << QStringLiteral("caption") << false;
        QTest::newRow("played, not exported") << none << QStringLiteral("play") << false;
        QTest::newRow("frame of another size") << none << QStringLiteral("size") << false;
        QTest::newRow("a photo") << none << QStringLiteral("photo") << false;
    }
    void straightTo420OnlyForAClipAsDecoded()
    {
        QFETCH(QVariantHash, properties);
        QFETCH(QString, variant);
        QFETCH(bool, straight);
        const QSize size = variant == QLatin1String("size") ? QSize(64, 48) : QSize(64, 64);
        auto context = comptest::makeContext(size, variant == QLatin1String("play")
                                                       ? VideoProcessorContext::Play
                                                       : VideoProcessorContext::Encoding);
        QVERIFY(context);
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const bool photo = variant == QLatin1String("photo");
        auto v = photo ? d.addClip(video, Enums::PhotoClip, "v", 0, 2 * S,
                                   TestFixtures::path(QStringLiteral("photo.png")))
                       : d.addClip(video, Enums::VideoClip, "v", 0, 2 * S, m_framecount, 2 * S);
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            v->setProperty(it.key(), it.value());
        if (variant == QLatin1String("caption")) {
            auto t = d.addClip(d.addTrack(Enums::TextTrack), Enums::TextClip, "t", 0, 2 * S);
            t->setProperty("Html", QStringLiteral("<p>MMMM</p>"));
            v->setProperty("TextEffects", QStringList{"t"});
        }
        context->document = d.doc;
        VideoPlayInfo info;
        info.position = S / 2;
        info.buildForVideo(d.doc, nullptr, false);
        const std::size_t bytes = plat::media::i420Size(size.width(), size.height());
        QByteArray picture(int(bytes), char(7));
        QCOMPARE(videoprocessor::composeI420(info, context.get(),
                                             reinterpret_cast<uchar *>(picture.data()), true),
                 straight);
        if (!straight) {
            QCOMPARE(picture, QByteArray(int(bytes), char(7)));
            return;
        }
        // Frame 15 of the fixture, a flat grey of luma 16 + 3 * 15, in full range.
        const int luma = qRound((16 + 3 * 15 - 16) * 255.0 / 219.0);
        for (int i = 0; i < size.width() * size.height(); ++i)
            QVERIFY2(qAbs(int(uchar(picture.at(i))) - luma) <= 1, qPrintable(QString::number(i)));
        for (int i = size.width() * size.height(); i < int(bytes); ++i)
            QVERIFY(qAbs(int(uchar(picture.at(i))) - 128) <= 1);
    }

    void blurredFillOnlyWhereItShows_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("fillShows"); // -1: either way
        QTest::addColumn<bool>("alpha");    // a video whose pictures are half transparent
        QTest::newRow("same shape") << QSize(160, 120) << 0 << false;
        QTest::newRow("pillarbox") << QSize(160, 90) << 1 << false;
        QTest::newRow("letterbox") << QSize(120, 120) << 1 << false;
        QTest::newRow("nearly the same shape") << QSize(161, 121) << -1 << false;
        QTest::newRow("same shape, enlarged") << QSize(640, 480) << -1 << false;
        QTest::newRow("same shape and size") << QSize(320, 240) << 0 << false;
        QTest::newRow("same shape and size, with alpha") << QSize(320, 240) << 1 << true;
    }

    void blurredFillOnlyWhereItShows()
    {
        QFETCH(QSize, frame);
        QFETCH(int, fillShows);
        QFETCH(bool, alpha);
        QString path = TestFixtures::path(QStringLiteral("clip_h264_aac.mp4"));
        QTemporaryDir dir;
        if (alpha) {
            path = dir.filePath(QStringLiteral("alpha.mkv"));
            QString err;
            QVERIFY2(
                TestFixtures::runFfmpeg({"-v", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc2=size=320x240:rate=30:duration=2,format=rgba,"
                                         "colorchannelmixer=aa=0.5",
                                         "-c:v", "png", path},
                                        &err),
                qPrintable(err));
        }
        auto context = comptest::makeContext(frame);
        QVERIFY(context);
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        auto v =
            d.addClip(video, Enums::VideoClip, "v", 0, 2 * S, path, 2 * S, {}, QSize(320, 240));
        v->setProperty("BlurBackground", true);
        context->document = d.doc;
        dxengine *engine = context->engine;
        dxresourcemanager *pool = engine->resourceManager();
        dxresource *picture = nullptr;
        dxresource *composed = nullptr;
        dxresource *work = nullptr;
        dxresource *reference = nullptr;
        dxresource *bare = nullptr;
        for (dxresource **t : {&picture, &work, &reference, &bare})
            QVERIFY(plat::succeeded(pool->getResource(t, dxresource::Default)));
        QVERIFY(videoprocessor::getClipFrameView2(S / 2, context.get(), v, picture));
        const QRect shown = picture->rect();
        QCOMPARE(
            videoprocessor::drawClipPicture(context.get(), v, picture->srv(), &composed, shown),
            plat::kOk);

        const QRectF larger(-0.0025, -0.0025, 1.005, 1.005);
        render fill;
        fill.setSamplerType(1);
        fill.setFitInside(false);
        fill.draw(engine, picture->srv(), work->rtv(), true, shown, QRectF());
        gaussianBlur blur;
        blur.setRadius(2.0f);
        gfx::ShaderResourceView *inputs[] = {work->srv()};
        blur.apply(engine, inputs, 1, reference->rtv(), true, QRectF());
        render over;
        over.setFitInside(true);
        over.draw(engine, picture->srv(), reference->rtv(), false, shown, larger);
        render alone;
        alone.setFitInside(true);
        alone.draw(engine, picture->srv(), bare->rtv(), true, shown, larger);

        const QImage expected = comptest::pixels(reference);
        QCOMPARE(comptest::pixels(composed), expected);
        if (fillShows >= 0)
            QCOMPARE(comptest::pixels(bare) != expected, fillShows == 1);
        for (dxresource *t : {picture, composed, work, reference, bare})
            t->release();
    }

    void pictureInPictureIsPlacedOverMain()
    {
        auto context = comptest::makeContext(QSize(96, 54));
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString over = d.addTrack(Enums::VideoTrack, {{"Muted", true}});
        auto m = d.addClip(video, Enums::ColorClip, "m", 0, 10 * S);
        setBrush(m, Qt::blue);
        auto p = d.addClip(over, Enums::ColorClip, "pip", 0, 10 * S);
        setBrush(p, Qt::green);
        p->setProperty("PiP", true);
        ClipProperties::PiPGeometryStruct g;
        g.x = 0.25;
        g.y = 0.5;
        g.width = 0.4;
        g.height = 0.4;
        g.shape = Enums::PiPShapeType::Rect;
        p->setProperty("PiPGeometry", QVariant::fromValue(g));
        m->setProperty("LinkedClips", QStringList{"pip"});
        const QImage image = comptest::compose(context.get(), d.doc, 5 * S);
        QCOMPARE(image.pixel(24, 27), qRgb(0, 255, 0));
        QCOMPARE(image.pixel(80, 27), qRgb(0, 0, 255));

        // The mask is kept with the clip while its geometry stays, and follows a new geometry.
        const auto masks = [&] {
            int n = 0;
            const auto state = context->existingClipState("pip");
            for (const QString &name : state->textures.keys())
                n += name.startsWith(QLatin1String("pipMask"));
            return n;
        };
        QCOMPARE(masks(), 1);
        g.x = 0.75;
        g.shape = Enums::PiPShapeType::Circle;
        p->setProperty("PiPGeometry", QVariant::fromValue(g));
        const QImage moved = comptest::compose(context.get(), d.doc, 5 * S);
        QCOMPARE(moved.pixel(72, 27), qRgb(0, 255, 0));
        QCOMPARE(moved.pixel(24, 27), qRgb(0, 0, 255));
        QCOMPARE(moved.pixel(72 - 9, 27 - 9), qRgb(0, 0, 255)); // outside the circle
        QCOMPARE(masks(), 1);
        QCOMPARE(comptest::compose(context.get(), d.doc, 5 * S), moved);
        auto fresh = comptest::makeContext(QSize(96, 54));
        QCOMPARE(comptest::compose(fresh.get(), d.doc, 5 * S), moved);
    }

    void rasterCaptionGoesThroughTheTextProcessor()
    {
        auto context = comptest::makeContext(QSize(160, 90));
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString text = d.addTrack(Enums::TextTrack);
        auto m = d.addClip(video, Enums::ColorClip, "m", 0, 10 * S);
        setBrush(m, Qt::blue);
        auto t = d.addClip(text, Enums::TextClip, "t", 0, 4 * S);
        t->setProperty("Html", QStringLiteral("<p>MMMM WWWW</p>"));
        t->setProperty("TextPreset", QStringLiteral("{443A2A1F-F836-4EE8-BF3D-85B0A264E1D8}"));
        t->setProperty("TextColor", QColor(Qt::white));
        m->setProperty("TextEffects", QStringList{"t"});
        const QImage image = comptest::compose(context.get(), d.doc, 2 * S);
        QVERIFY(!image.isNull());
        int changed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                changed += image.pixel(x, y) != qRgb(0, 0, 255);
        QVERIFY2(changed > 20,
                 qPrintable(QString::number(changed))); // the caption lies over the frame
        const auto state = context->existingClipState("t");
        QVERIFY(state && !state->effect); // raster preset: no animated effect object
        // An empty text draws nothing.
        t->setProperty("Html", QString());
        dxresource *frame = nullptr;
        QVERIFY(plat::succeeded(
            context->engine->resourceManager()->getResource(&frame, dxresource::Default)));
        QCOMPARE(videoprocessor::drawTextClip(2 * S, t, context.get(), &frame), plat::Result(1));
        frame->release();
    }

    void autoLevelsStretchesRange()
    {
        QImage image(4, 1, QImage::Format_ARGB32_Premultiplied);
        image.setPixel(0, 0, qRgb(64, 64, 64));
        image.setPixel(1, 0, qRgb(64, 64, 64));
        image.setPixel(2, 0, qRgb(128, 128, 128));
        image.setPixel(3, 0, qRgb(128, 128, 128));
        videoprocessor::autoLevels(image);
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(2, 0), qRgb(255, 255, 255));
        // One level only: left as it is.
        QImage flat(2, 2, QImage::Format_ARGB32_Premultiplied);
        flat.fill(qRgb(90, 90, 90));
        videoprocessor::autoLevels(flat);
        QCOMPARE(flat.pixel(1, 1), qRgb(90, 90, 90));
    }

    void gradientSpansTheShorterSide()
    {
        PlaybackDoc d;
        auto c = d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "g", 0, S);
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::white);
        c->setProperty("Brush", QVariant::fromValue(QBrush(gradient)));
        const QImage wide = videoprocessor::colorClipImage(c, QSize(160, 90), true);
        // 90 pixels of ramp centred at x = 80: black left of 35, white right of 125.
        QCOMPARE(wide.pixel(20, 45), qRgb(0, 0, 0));
        QCOMPARE(wide.pixel(140, 45), qRgb(255, 255, 255));
        QVERIFY(qAbs(qRed(wide.pixel(80, 45)) - 128) < 8);
    }

    void colourCoversEveryPixelExactly_data()
    {
        QTest::addColumn<QBrush>("brush");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("opaque colour") << QBrush(QColor(200, 30, 40)) << qRgba(200, 30, 40, 255);
        QTest::newRow("translucent colour")
            << QBrush(QColor(255, 0, 0, 128)) << qRgba(255, 0, 0, 128);
        QLinearGradient even(0, 0, 1, 0);
        even.setColorAt(0, QColor(0, 0, 255, 64));
        even.setColorAt(1, QColor(0, 0, 255, 64));
        QTest::newRow("translucent gradient") << QBrush(even) << qRgba(0, 0, 255, 64);
        QTest::newRow("no brush") << QBrush() << qRgba(0, 0, 0, 0);
    }

    void colourCoversEveryPixelExactly()
    {
        QFETCH(QBrush, brush);
        QFETCH(QRgb, expected);
        PlaybackDoc d;
        auto c = d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "c", 0, S);
        c->setProperty("Brush", QVariant::fromValue(brush));
        const QSize size(160, 90);
        // The picture's memory is not cleared for it: a block just freed with other content is
        // what it most likely gets, and that content must not show through.
        {
            QImage used(size, QImage::Format_ARGB32);
            used.fill(qRgb(255, 255, 255));
        }
        const QImage image = videoprocessor::colorClipImage(c, size, true);
        QCOMPARE(image.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAbs(qRed(p) - qRed(expected)) > 1 || qAbs(qGreen(p) - qGreen(expected)) > 1 ||
                    qAbs(qBlue(p) - qBlue(expected)) > 1 || qAbs(qAlpha(p) - qAlpha(expected)) > 1)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(p, 8, 16, QLatin1Char('0'))
                                         .arg(expected, 8, 16, QLatin1Char('0'))));
            }
        }
    }

private:
    QString m_framecount;
};

QTEST_MAIN(TstComposition)
#include "tst_composition.moc"
