// The composition's rule tables: warnings of a failing frame fetch, photo reader status, the
// caption pass, the picture pass's rotation, colour corrections and crop, and the area of a
// transition.
#include "compositiontestsupport.h"
#include "core/text/textpresetids.h"
#include "playbacktestdoc.h"
#include "testfixtures.h"
#include "tests/core/text/textfixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

namespace {
// Clip starts, durations and compose times below are all multiples of S.
constexpr qint64 S = PlaybackDoc::Sec;
// Key in a transition's EffectProperties hash whose value picks the transition's shader;
// transitionArea sets it to kBlender.
const QString kShaderKey = QStringLiteral("{CAD03A6F-589E-4051-B38F-3E32BC0430C0}");
// Key of the photo clip's cached value that holds the reader status bits checked by
// photoReaderStatus.
const QString kReaderStatusKey = QStringLiteral("{EEBE5134-C69A-498C-BA87-163FAA2168AB}");
// The shader value stored under kShaderKey in transitionArea, paired with the three blend keys
// below.
const QString kBlender = QStringLiteral("{12945A11-8730-425A-BFE1-79ACA40E4432}");
const QString kBlendMode = QStringLiteral("{487F6BE5-FD33-4B94-9488-753DD498CF25}");
const QString kBlendOpacity = QStringLiteral("{C6BD5A2F-9123-4AC3-B677-F0FCF6358931}");
const QString kColour = QStringLiteral("{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}");

// Warnings of the frame fetch, counted while a test runs.
QStringList g_warnings;
// Handler that was installed before collect; messages collect does not keep are passed on to it,
// and the test reinstalls it after the fetch loop.
QtMessageHandler g_previous = nullptr;
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only warnings with this text are kept, and they are not forwarded; every other message goes
    // to the earlier handler when there is one.
    if (type == QtWarningMsg && message.contains(QLatin1String("Can't get frame view for clip")))
        g_warnings.append(message);
    else if (g_previous)
        g_previous(type, context, message);
}

// A pooled texture of the context's size holding `image` scaled to it, rows top-down.
dxresource *textureOf(VideoProcessorContext *context, const QImage &image)
{
    // Takes a texture from the engine's pool; the caller gets the reference and must release it.
    dxresource *t = nullptr;
    context->engine->resourceManager()->getResource(&t, dxresource::Default);
    // When the pool hands out no texture the helper returns null without touching the image.
    if (!t)
        return nullptr;
    // scaled() ignores the aspect ratio by default, so any source is stretched to exactly the
    // texture's size before the rows are copied.
    const QImage img =
        image.scaled(t->width(), t->height()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Each row is copied as width times 4 bytes, one 32-bit ARGB pixel per 4 bytes, with row 0 of
    // the image going to row 0 of the texture.
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(t->texture()->row(y), img.constScanLine(y), std::size_t(img.width()) * 4);
    return t;
}

// An opaque single-colour image, used both as a source and as the reference that changedPixels
// compares against.
QImage filled(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Red, green, blue and white quarters, from the top left in reading order.
QImage quarters(QSize size)
{
    // With a 64 by 64 image, w and h are 32, so (5,5) is red, (58,5) green, (5,58) blue and
    // (58,58) white.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           y < h ? (x < w ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                 : (x < w ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return image;
}

// The quarter colour a pixel shows: "R", "G", "B", "W" or "?".
QString quarterAt(const QImage &image, int x, int y)
{
    // A channel matches when it lies within 23 of the target value, so each of the four checks
    // accepts a small box of colours around its quarter colour.
    const QRgb c = image.pixel(x, y);
    const auto near = [&](int r, int g, int b) {
        return qAbs(qRed(c) - r) < 24 && qAbs(qGreen(c) - g) < 24 && qAbs(qBlue(c) - b) < 24;
    };
    // The four target boxes do not overlap, so the order of the checks does not change the answer.
    if (near(255, 255, 255))
        return QStringLiteral("W");
    if (near(255, 0, 0))
        return QStringLiteral("R");
    if (near(0, 255, 0))
        return QStringLiteral("G");
    if (near(0, 0, 255))
        return QStringLiteral("B");
    return QStringLiteral("?");
}

// The four corners' quarters, reading order.
QString corners(const QImage &image)
{
    // Samples sit 5 pixels in from each edge, e.g. x = 58 on a 64-pixel-wide image, away from the
    // border pixels.
    const int r = image.width() - 6;
    const int b = image.height() - 6;
    return quarterAt(image, 5, 5) + quarterAt(image, r, 5) + quarterAt(image, 5, b) +
           quarterAt(image, r, b);
}

// `source` drawn by the picture pass of `clip`; a null image when the pass failed.
QImage picturePass(VideoProcessorContext *context, const QSharedPointer<DocClip> &clip,
                   const QImage &source)
{
    // The source texture is filled by textureOf, and drawClipPicture writes its output into a
    // separate texture returned through target.
    dxresource *input = textureOf(context, source);
    dxresource *target = nullptr;
    // An empty QRect is passed as the last argument.
    const plat::Result r =
        videoprocessor::drawClipPicture(context, clip, input->srv(), &target, QRect());
    // Pixels are read back only on success; on failure the null image tells the caller the pass
    // failed.
    const QImage image = plat::succeeded(r) ? comptest::pixels(target) : QImage();
    // Both textures are released here after their pixels have been read; target may still be null
    // when the pass made none.
    input->release();
    if (target)
        target->release();
    return image;
}

// Counts exact pixel mismatches over a's size, so b must be at least as large as a.
int changedPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}
} // namespace

class TstCompositionTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must run before any test that composes a transition, so the transition value can be
        // stored in clip properties.
        comptest::framecountFixture(); // registers the transition value type
        QVERIFY(texttest::registerCaptionResources());
    }

    // A clip whose frames cannot be fetched is reported on its 1st, 11th and 51st failure in a
    // row, and never again.
    void frameFetchWarnings_data()
    {
        // failures is the number of fetches that fail in a row, warnings the number of warnings
        // they log, and nextLogAt the clip state's threshold afterwards.
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<int>("nextLogAt");
        QTest::newRow("first") << 1 << 1 << 10;
        QTest::newRow("ten") << 10 << 1 << 10;
        // The 11th failure logs the second warning and moves the threshold from 10 to 50.
        QTest::newRow("eleventh") << 11 << 2 << 50;
        QTest::newRow("fifty") << 50 << 2 << 50;
        // The 51st failure logs the third warning; the threshold stays 50, so failure 200 logs
        // nothing more.
        QTest::newRow("fifty-first") << 51 << 3 << 50;
        QTest::newRow("two hundred") << 200 << 3 << 50;
    }
    void frameFetchWarnings()
    {
        QFETCH(int, failures);
        QFETCH(int, warnings);
        QFETCH(int, nextLogAt);
        // The clip's file path does not exist, so every fetch must fail.
        auto context = comptest::makeContext();
        PlaybackDoc d;
        auto clip = d.addClip(d.addTrack(Enums::VideoTrack), Enums::VideoClip, "gone", 0, 10 * S,
                              "/nonexistent/gone.mp4", 10 * S);
        context->document = d.doc;
        g_warnings.clear();
        // The handler goes in just before the loop so that only warnings from these fetches are
        // counted.
        g_previous = qInstallMessageHandler(collect);
        // Each call asks for a later time, i * 333333, and any texture it still hands back is
        // released.
        for (int i = 0; i < failures; ++i) {
            dxresource *target = nullptr;
            QVERIFY(!videoprocessor::getClipView(i * 333333, context.get(), clip, &target));
            if (target)
                target->release();
        }
        qInstallMessageHandler(g_previous);
        QCOMPARE(g_warnings.size(), warnings);
        // The clip state keyed by the clip's name keeps the failure count and the next logging
        // threshold across fetches.
        const auto state = context->existingClipState("gone");
        QVERIFY(state);
        QCOMPARE(state->failCount, failures);
        QCOMPARE(state->nextLogAt, nextLogAt);
        // Repeat warnings carry the words "event count", while the first warning never does.
        if (warnings > 1)
            QVERIFY2(g_warnings.last().contains(QLatin1String("event count")),
                     qPrintable(g_warnings.last()));
        QVERIFY(!g_warnings.first().contains(QLatin1String("event count")));
    }

    // The reader status of a photo: bit 0x1 probed, 0x2 or 0x4 with it unusable. An unusable
    // photo draws black; an unprobed one is probed once and remembered.
    void photoReaderStatus_data()
    {
        // status is the value stored before composing, broken picks a truncated file, shown tells
        // whether the photo appears, and after is the status expected once composing is done.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("after");
        QTest::newRow("unprobed, good") << 0 << false << true << 1;
        QTest::newRow("probed, good") << 1 << false << true << 1;
        QTest::newRow("probed, unusable 3") << 3 << false << false << 3;
        QTest::newRow("probed, unusable 5") << 5 << false << false << 5;
        QTest::newRow("probed, unusable 7") << 7 << false << false << 7;
        // A status of 0 on a file that cannot be read ends as 7 once it is probed, and the photo
        // is not shown.
        QTest::newRow("unprobed, broken file") << 0 << true << false << 7;
    }
    void photoReaderStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, broken);
        QFETCH(bool, shown);
        QFETCH(int, after);
        QString file = TestFixtures::path(QStringLiteral("photo.png"));
        QVERIFY(QFileInfo::exists(file));
        // The temporary directory lives until the test returns, so the truncated file is still
        // there when composing reads it.
        QTemporaryDir dir;
        if (broken) {
            // A picture's header with the rest of the file missing.
            QFile whole(file);
            QVERIFY(whole.open(QIODevice::ReadOnly));
            // Only the first 64 bytes are kept.
            const QByteArray head = whole.read(64);
            file = dir.filePath(QStringLiteral("broken.png"));
            // cut is closed and flushed when it goes out of scope at the end of this block, before
            // composing opens the file.
            QFile cut(file);
            QVERIFY(cut.open(QIODevice::WriteOnly));
            cut.write(head);
        }
        auto context = comptest::makeContext();
        PlaybackDoc d;
        auto photo = d.addClip(d.addTrack(Enums::VideoTrack), Enums::PhotoClip, "p", 0, 10 * S,
                               file, 0, {}, QSize(640, 480));
        // The status is set before composing, so the stored value decides whether the photo is
        // probed again.
        photo->setCachedValue(kReaderStatusKey, status);
        const QImage image = comptest::compose(context.get(), d.doc, S);
        QVERIFY(!image.isNull());
        const QImage black = filled(image.size(), Qt::black);
        // The photo counts as shown when more than a quarter of the frame's pixels differ from
        // pure black.
        QCOMPARE(changedPixels(image, black) > image.width() * image.height() / 4, shown);
        QCOMPARE(photo->cachedValue(kReaderStatusKey).toInt(), after);
    }

    // When a caption is drawn, and which path draws it.
    void captionPassRules_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("html");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("time");
        // result is the int value that drawTextClip returns; the rows expect 0, or 1 when the text
        // is empty.
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("kept");
        const QString classic = TextPresetIds::Classic;
        const QString summer = TextPresetIds::Summer;
        const QString shaking = TextPresetIds::Earthquake;
        const QString text = QStringLiteral("MMMM WWWW");
        // The Classic preset draws on the frame, leaves no effect in the clip state and keeps no
        // caption texture.
        QTest::newRow("raster") << classic << text << 0ll << 4 * S << 2 * S << 0 << true << false
                                << false;
        QTest::newRow("raster, rich text") << classic << QStringLiteral("<p><b>MMMM</b></p>") << 0ll
                                           << 4 * S << 2 * S << 0 << true << false << false;
        QTest::newRow("raster, empty text")
            << classic << QString() << 0ll << 4 * S << 2 * S << 1 << false << false << false;
        // The caption starts at 3 S and the frame is asked for at 2 S, so nothing is drawn, yet
        // the call still returns 0.
        QTest::newRow("raster, before its start")
            << classic << text << 3 * S << 4 * S << 2 * S << 0 << false << false << false;
        // Summer draws through an effect and keeps a caption texture in the clip state; Earthquake
        // also uses an effect but keeps none.
        QTest::newRow("animated") << summer << text << 0ll << 8 * S << 2 * S << 0 << true << true
                                  << true;
        QTest::newRow("animated, empty text")
            << summer << QString() << 0ll << 8 * S << 2 * S << 1 << false << false << false;
        QTest::newRow("animated, shaking")
            << shaking << text << 0ll << 8 * S << 2 * S << 0 << true << true << false;
    }
    void captionPassRules()
    {
        QFETCH(QString, preset);
        QFETCH(QString, html);
        QFETCH(qint64, start);
        QFETCH(qint64, duration);
        QFETCH(qint64, time);
        QFETCH(int, result);
        QFETCH(bool, drawn);
        QFETCH(bool, animated);
        QFETCH(bool, kept);
        auto context = comptest::makeContext(QSize(160, 90));
        PlaybackDoc d;
        auto caption =
            d.addClip(d.addTrack(Enums::TextTrack), Enums::TextClip, "t", start, duration);
        caption->setProperty("Html", html);
        caption->setProperty("TextPreset", preset);
        caption->setProperty("TextColor", QColor(Qt::white));
        const QImage blue = filled(QSize(160, 90), Qt::blue);
        // A blue background; any text pixel drawn on it in white shows up as a change.
        dxresource *frame = textureOf(context.get(), blue);
        QVERIFY(frame);
        // drawTextClip receives the frame pointer by address, so the frame read back and released
        // below is whatever pointer it leaves there.
        QCOMPARE(int(videoprocessor::drawTextClip(time, caption, context.get(), &frame)), result);
        const QImage image = comptest::pixels(frame);
        frame->release();
        // More than 20 changed pixels counts as drawn, which ignores a few stray edge pixels.
        QCOMPARE(changedPixels(image, blue) > 20, drawn);
        const auto state = context->existingClipState("t");
        // A clip state that holds an effect marks the animated path; a missing state counts as not
        // animated.
        QCOMPARE(bool(state && state->effect), animated);
        bool captionKept = false;
        if (state) {
            // A caption counts as kept when any texture entry whose key starts with "caption " has
            // a non-null value.
            for (auto it = state->textures.cbegin(); it != state->textures.cend(); ++it)
                captionKept |= it.key().startsWith(QLatin1String("caption ")) && it.value();
        }
        QCOMPARE(captionKept, kept);
    }

    // Quarter turns and mirrors of the picture pass: which quarter of the source lands in each
    // corner of a square frame.
    void picturePassRotation_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("hFlip");
        QTest::addColumn<bool>("vFlip");
        QTest::addColumn<QString>("corners");
        // With no turn and no mirrors, the corners read red, green, blue, white as in quarters().
        QTest::newRow("as it is") << 0 << false << false << "RGBW";
        // A horizontal mirror swaps left and right: RGBW becomes GRWB.
        QTest::newRow("mirrored") << 0 << true << false << "GRWB";
        QTest::newRow("upside down") << 0 << false << true << "BWRG";
        QTest::newRow("half turn") << 180 << false << false << "WBGR";
        QTest::newRow("half turn, both mirrors") << 180 << true << true << "RGBW";
        // A turn of 90 moves the source's bottom-left blue to the top left and its top-left red to
        // the top right, which is a clockwise turn: BRWG.
        QTest::newRow("quarter turn") << 90 << false << false << "BRWG";
        QTest::newRow("three quarters") << 270 << false << false << "GWRB";
        // 90 with both mirrors equals 90 plus a half turn, so it matches 270.
        QTest::newRow("quarter turn, half more") << 90 << true << true << "GWRB";
        // An angle that is not a multiple of 90 leaves the picture as it is.
        QTest::newRow("not a quarter turn") << 45 << false << false << "RGBW";
    }
    void picturePassRotation()
    {
        QFETCH(int, angle);
        QFETCH(bool, hFlip);
        QFETCH(bool, vFlip);
        QFETCH(QString, corners);
        // A square frame keeps the turned picture the same size, so the corner samples stay inside
        // each quarter.
        auto context = comptest::makeContext(QSize(64, 64));
        PlaybackDoc d;
        // A colour clip only carries the RotateFlip property here; picturePass draws the quarters
        // image, not the clip's own colour.
        auto clip = d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "c", 0, S);
        ClipProperties::RotateFlipStruct rf;
        rf.angle = angle;
        rf.hFlip = hFlip;
        rf.vFlip = vFlip;
        clip->setProperty("RotateFlip", QVariant::fromValue(rf));
        const QImage image = picturePass(context.get(), clip, quarters(QSize(64, 64)));
        // The leading :: picks the helper function, since the local QString named corners hides
        // it.
        QCOMPARE(::corners(image), corners);
    }

    // Brightness, contrast, saturation and hue of the picture pass on one colour.
    void picturePassColour_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("expected");
        // Every row starts from the colour (200, 100, 50).
        const QColor c(200, 100, 50);
        QTest::newRow("neutral") << "Brightness" << 0 << c;
        // Brightness 40 adds 25 to each channel, e.g. 200 becomes 225; -40 subtracts 25.
        QTest::newRow("brighter") << "Brightness" << 40 << QColor(225, 125, 75);
        QTest::newRow("darker") << "Brightness" << -40 << QColor(175, 75, 25);
        // Contrast 100 spreads the channels apart, 200 to 218 and 50 to 31, and -100 pulls them
        // together, 200 to 182.
        QTest::newRow("more contrast") << "Contrast" << 100 << QColor(218, 93, 31);
        QTest::newRow("less contrast") << "Contrast" << -100 << QColor(182, 107, 69);
        // Saturation -100 gives a grey of 118 in every channel.
        QTest::newRow("grey") << "Saturation" << -100 << QColor(118, 118, 118);
        QTest::newRow("hue half turn") << "Hue" << 180 << QColor(33, 133, 183);
    }
    void picturePassColour()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(QColor, expected);
        // The source is one flat colour, so the centre pixel (16, 16) stands for the whole frame.
        auto context = comptest::makeContext(QSize(32, 32));
        PlaybackDoc d;
        auto clip = d.addClip(d.addTrack(Enums::VideoTrack), Enums::ColorClip, "c", 0, S);
        clip->setProperty(property, value);
        const QImage image =
            picturePass(context.get(), clip, filled(QSize(32, 32), QColor(200, 100, 50)));
        QVERIFY(!image.isNull());
        const QRgb got = image.pixel(16, 16);
        // The message shows the actual channels when a comparison fails.
        const QString text =
            QStringLiteral("got %1 %2 %3").arg(qRed(got)).arg(qGreen(got)).arg(qBlue(got));
        // Each channel may differ from the expected value by up to 3.
        QVERIFY2(qAbs(qRed(got) - expected.red()) <= 3, qPrintable(text));
        QVERIFY2(qAbs(qGreen(got) - expected.green()) <= 3, qPrintable(text));
        QVERIFY2(qAbs(qBlue(got) - expected.blue()) <= 3, qPrintable(text));
    }

    // The crop rectangle a clip is fetched with.
    void clipCropRect_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<QRectF>("expected");
        const QRectF whole(0, 0, 1, 1);
        const QRectF part(0.25, 0.1, 0.5, 0.6);
        // Only the Crop strategy uses the clip's CropRect; any other value, e.g. Crop + 1, gives
        // the whole frame.
        QTest::newRow("cropped") << int(Enums::Crop) << part << part;
        // A crop rectangle that is empty, or has no width, falls back to the whole frame (0, 0, 1,
        // 1).
        QTest::newRow("cropped, empty rectangle") << int(Enums::Crop) << QRectF() << whole;
        QTest::newRow("cropped, no width") << int(Enums::Crop) << QRectF(0.2, 0.2, 0, 0.5) << whole;
        QTest::newRow("fitted") << int(Enums::Crop) + 1 << part << whole;
    }
    void clipCropRect()
    {
        QFETCH(int, strategy);
        QFETCH(QRectF, crop);
        QFETCH(QRectF, expected);
        PlaybackDoc d;
        auto clip = d.addClip(d.addTrack(Enums::VideoTrack), Enums::PhotoClip, "p", 0, S);
        clip->setProperty("FrameScaleStrategy", strategy);
        clip->setProperty("CropRect", crop);
        QCOMPARE(videoprocessor::clipCropRect(clip), expected);
        // A null clip also gives the whole frame.
        QCOMPARE(videoprocessor::clipCropRect({}), QRectF(0, 0, 1, 1));
    }

    // A transition's "Area" reaches its shader; an empty one leaves the shader's whole frame.
    // A colour blend shows where the shader works: inside the area the outgoing picture is
    // tinted, outside it stays.
    void transitionArea_data()
    {
        QTest::addColumn<QRectF>("area");
        QTest::addColumn<bool>("tintedInside");
        QTest::addColumn<bool>("tintedOutside");
        // In every row with a real area, the point (20, 30) on the 100 by 100 frame lies inside
        // the area and (80, 80) lies outside it.
        QTest::newRow("left half") << QRectF(0, 0, 0.5, 1) << true << false;
        QTest::newRow("top left") << QRectF(0.1, 0.1, 0.4, 0.4) << true << false;
        // An empty area, or one with no height, makes the shader cover the whole frame, so both
        // points are tinted.
        QTest::newRow("empty") << QRectF() << true << true;
        QTest::newRow("no height") << QRectF(0, 0, 0.5, 0) << true << true;
    }
    void transitionArea()
    {
        QFETCH(QRectF, area);
        QFETCH(bool, tintedInside);
        QFETCH(bool, tintedOutside);
        auto context = comptest::makeContext(QSize(100, 100));
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString transitions = d.addTrack(Enums::TransitionsTrack);
        // Red a runs from 0 to 4 S and blue b from 3 S to 7 S, so they overlap from 3 S to 4 S,
        // where the transition clip lies.
        auto a = d.addClip(video, Enums::ColorClip, "a", 0, 4 * S);
        a->setProperty("Brush", QVariant::fromValue(QBrush(Qt::red)));
        auto b = d.addClip(video, Enums::ColorClip, "b", 3 * S, 4 * S);
        b->setProperty("Brush", QVariant::fromValue(QBrush(Qt::blue)));
        auto t = d.addClip(transitions, Enums::TransitionClip, "t", 3 * S, S, {}, 0, "{tint}");
        // Green is the blend colour, so a green channel above 40 marks where the shader ran; the
        // red and blue clips have none.
        t->setProperty("EffectProperties", QVariantHash{{kShaderKey, kBlender},
                                                        {kBlendMode, 10u},
                                                        {kBlendOpacity, 255u},
                                                        {kColour, QColor(0, 255, 0)}});
        t->setProperty("TransitionPath", QStringLiteral("a_b"));
        t->setProperty("Area", area);
        // Both clips name each other and the transition clip t, for the overlap of length S.
        PlaybackDoc::setTransition(a, "RightTransition", S, "b", "t");
        PlaybackDoc::setTransition(b, "LeftTransition", S, "a", "t");
        // Composed halfway through the overlap, at 3.5 S.
        const QImage image = comptest::compose(context.get(), d.doc, 3 * S + S / 2);
        QVERIFY(!image.isNull());
        const auto tinted = [&](int x, int y) { return qGreen(image.pixel(x, y)) > 40; };
        QCOMPARE(tinted(20, 30), tintedInside);
        QCOMPARE(tinted(80, 80), tintedOutside);
        // Outside the area the outgoing picture stays as it was.
        if (!tintedOutside)
            QCOMPARE(image.pixel(80, 80), qRgb(255, 0, 0));
    }
};

QTEST_MAIN(TstCompositionTables)
#include "tst_compositiontables.moc"
