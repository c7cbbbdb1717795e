/*
 * Tests animated text captions in composed frames. CaptionDoc builds a blue colour clip with a
 * caption clip tied to it through the main clip's TextEffects list, and comptest::compose renders
 * a position into a QImage. The main check compares a composed frame with directCaption and
 * demands identical pixels. directCaption draws the same preset straight through textengine, at
 * the fraction texteffect::animationFraction gives, over a frame composed without the caption.
 * Other tests cover motion and then rest, reuse of one effect and one kept texture, raster
 * presets, rich text, a shake that repeats, every preset, and the context's scale reaching the
 * text engine.
 */
#include "compositiontestsupport.h"
#include "core/directwrite/earthquake.h"
#include "core/directwrite/texteffect.h"
#include "core/directwrite/textengine.h"
#include "core/dxcore/render.h"
#include "core/text/textpresetids.h"
#include "playbacktestdoc.h"
#include "tests/core/text/textfixture.h"

#include <QDir>
#include <QPainter>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 S = PlaybackDoc::Sec;
const QSize kFrame(320, 180);
// A yellow far from the blue background, so caption pixels stand out from it.
const QColor kCaptionColour(255, 220, 40);
namespace P = TextPresetIds;

// A blue picture under a caption clip of `preset` attached to it.
struct CaptionDoc
{
    explicit CaptionDoc(const QString &preset, qint64 captionLength = 8 * S,
                        const QString &html = QStringLiteral("Summer holiday"),
                        const QString &uuid = QStringLiteral("{caption}"))
    {
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString text = d.addTrack(Enums::TextTrack);
        main = d.addClip(video, Enums::ColorClip, QStringLiteral("m"), 0, 10 * S);
        main->setProperty("Brush", QVariant::fromValue(QBrush(Qt::blue)));
        caption = d.addClip(text, Enums::TextClip, uuid, 0, captionLength);
        caption->setProperty("Html", html);
        caption->setProperty("TextPreset", preset);
        caption->setProperty("TextColor", kCaptionColour);
        caption->setProperty("TextSize", 0.5);
        main->setProperty("TextEffects", QStringList{uuid});
    }
    PlaybackDoc d;
    QSharedPointer<DocClip> main;
    QSharedPointer<DocClip> caption;
};

int differing(const QImage &a, const QImage &b)
{
    // Returning -1 for unequal sizes makes a size mismatch fail both the "> n" checks and the
    // comparisons with 0.
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int largestChannelDifference(const QImage &a, const QImage &b)
{
    // Reads b at a's coordinates, so callers compare sizes first.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                              qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// The caption drawn straight through the text engine at `fraction` of its animation, laid over
// the composed picture without caption.
QImage directCaption(const QString &preset, const QString &clipUuid, float fraction, int place,
                     const QImage &background)
{
    auto context = comptest::makeContext(kFrame);
    if (!context)
        return {};
    dxresourcemanager *pool = context->engine->resourceManager();
    dxresource *frame = nullptr;
    dxresource *work = nullptr;
    dxresource *surface = nullptr;
    pool->getResource(&frame, dxresource::Default);
    pool->getResource(&work, dxresource::Default);
    // The background rows are copied as 4 bytes a pixel, so it must be a composed frame of
    // kFrame's size.
    for (int y = 0; y < background.height(); ++y)
        std::memcpy(frame->texture()->row(y), background.constScanLine(y),
                    std::size_t(background.width()) * 4);
    textengine engine;
    engine.init(context->engine, 1.0f);
    // The scale is 180 x 0.5 / 540, about 0.167.
    engine.setTextScale(float(kFrame.height() * 0.5 / 540.0));
    const double factor = double(engine.textScale());
    // At that scale the target is ceil(13.3) = 14 by ceil(33.3) = 34 pixels.
    pool->allocateUnpooled(&surface, int(std::ceil(80 * factor)), int(std::ceil(200 * factor)));
    engine.setTargetTexture(surface->texture());
    pool->destroyResource(surface);
    std::unique_ptr<texteffect> effect(textBuilder::create(preset));
    // The shake is seeded from the hash of the clip uuid, so the composed caption has to shake the
    // same way for the pixels to match.
    if (auto *shaking = dynamic_cast<earthquake *>(effect.get()))
        shaking->setShakeSeed(qHash(clipUuid));
    effect->setColor(kCaptionColour);
    effect->setText(QStringLiteral("Summer holiday"));
    effect->setTextAlignment(textAlignmentForPosition(place));
    effect->setParagraphAlignment(paragraphAlignmentForPosition(place));
    effect->render(&engine, work, fraction, true);
    render pass;
    // The rendered caption is laid over the background with one render pass, giving the frame the
    // composition must equal.
    pass.draw(context->engine, work->srv(), frame->rtv(), false, QRect(), QRectF());
    const QImage image = comptest::pixels(frame);
    work->release();
    frame->release();
    return image;
}
} // namespace

class TstAnimatedCaptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // TransitionInfo is registered by name before any document stores or reads it in a
        // QVariant.
        qRegisterMetaType<TransitionInfo>("TransitionInfo");
        // Caption resources must be registered before any preset draws.
        QVERIFY(texttest::registerCaptionResources());
    }

    // The composed caption is the preset drawn at the clip's animation fraction: its duration
    // ("TextDuration", else 4 s or 6 s for Blur and Adventure) over its speed, at most the clip's
    // length, and held at 1 after the end.
    void composedCaptionMatchesDirectRender_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<qint64>("captionLength");
        QTest::addColumn<double>("speed");        // 0: no "TextAnimationSpeed"
        QTest::addColumn<qint64>("textDuration"); // 0: no "TextDuration"
        QTest::addColumn<int>("place");           // 0: no "TextPosition"
        QTest::addColumn<qint64>("time");
        QTest::addColumn<double>("fraction");
        // Summer lasts 4 s by default, so 0.4 s gives 0.1 and 1.8 s gives 0.45; after 4 s the
        // fraction holds at 1.
        QTest::newRow("Summer, 4 s, early")
            << QString(P::Summer) << 8 * S << 0.0 << 0LL << 0 << 4 * S / 10 << 0.1;
        QTest::newRow("Summer, 4 s, at rest")
            << QString(P::Summer) << 8 * S << 0.0 << 0LL << 0 << 18 * S / 10 << 0.45;
        QTest::newRow("Summer, bottom centre")
            << QString(P::Summer) << 8 * S << 0.0 << 0LL << 8 << 18 * S / 10 << 0.45;
        QTest::newRow("Summer, after the end")
            << QString(P::Summer) << 8 * S << 0.0 << 0LL << 0 << 6 * S << 1.0;
        // The 2 s clip caps the 4 s duration at 2 s, so 1 s gives 0.5.
        QTest::newRow("Summer, clip of 2 s")
            << QString(P::Summer) << 2 * S << 0.0 << 0LL << 0 << S << 0.5;
        // Blur's 6 s at speed 2 lasts 3 s, so 0.9 s gives 0.3.
        QTest::newRow("Blur, speed 2: 3 s")
            << QString(P::Blur) << 8 * S << 2.0 << 0LL << 0 << 9 * S / 10 << 0.3;
        QTest::newRow("Adventure, 6 s")
            << QString(P::Adventure) << 8 * S << 0.0 << 0LL << 0 << 27 * S / 10 << 0.45;
        // TextDuration replaces the default: 1.5 s of 2 s is 0.75.
        QTest::newRow("Barcode, TextDuration 2 s")
            << QString(P::Barcode) << 8 * S << 0.0 << 2 * S << 0 << 15 * S / 10 << 0.75;
        QTest::newRow("Strobe") << QString(P::Strobe) << 8 * S << 0.0 << 0LL << 0 << 2 * S << 0.5;
        QTest::newRow("Earthquake")
            << QString(P::Earthquake) << 8 * S << 0.0 << 0LL << 0 << 2 * S << 0.5;
        // Position 1 is the top left and 8 the bottom centre; 1.4 s of 4 s is 0.35.
        QTest::newRow("Vacation, left top")
            << QString(P::Vacation) << 8 * S << 0.0 << 0LL << 1 << 14 * S / 10 << 0.35;
    }

    void composedCaptionMatchesDirectRender()
    {
        QFETCH(QString, preset);
        QFETCH(qint64, captionLength);
        QFETCH(double, speed);
        QFETCH(qint64, textDuration);
        QFETCH(int, place);
        QFETCH(qint64, time);
        QFETCH(double, fraction);
        CaptionDoc doc(preset, captionLength);
        if (speed > 0)
            doc.caption->setProperty("TextAnimationSpeed", speed);
        if (textDuration > 0)
            doc.caption->setProperty("TextDuration", QVariant::fromValue(textDuration));
        if (place > 0)
            doc.caption->setProperty("TextPosition", place);
        // Checking the fraction first separates a timing error from a pixel mismatch.
        QCOMPARE(texteffect::animationFraction(*doc.caption, time), float(fraction));

        auto context = comptest::makeContext(kFrame);
        QVERIFY(context);
        const QImage composed = comptest::compose(context.get(), doc.d.doc, time);
        QVERIFY(!composed.isNull());
        const auto state = context->existingClipState(QStringLiteral("{caption}"));
        // A texteffect in the caption's clip state shows that the animated path drew it.
        QVERIFY(state && std::dynamic_pointer_cast<texteffect>(state->effect));

        // The same document without TextEffects on the main clip gives the background that
        // directCaption draws on.
        CaptionDoc plain(preset, captionLength);
        plain.main->setProperty("TextEffects", QStringList());
        // A separate context leaves the caption context's state untouched.
        auto other = comptest::makeContext(kFrame);
        const QImage background = comptest::compose(other.get(), plain.d.doc, time);
        const QImage expected =
            directCaption(preset, QStringLiteral("{caption}"), float(fraction), place, background);
        QCOMPARE(composed.size(), expected.size());
        QCOMPARE(largestChannelDifference(composed, expected), 0);
    }

    // Along the animation the caption's pixels change; once it is over the picture stands still.
    void captionMovesThenStandsStill()
    {
        CaptionDoc doc(QString(P::Summer));
        auto context = comptest::makeContext(kFrame);
        QVERIFY(context);
        const QImage blue = [&] {
            CaptionDoc plain(QString(P::Summer));
            plain.main->setProperty("TextEffects", QStringList());
            auto other = comptest::makeContext(kFrame);
            return comptest::compose(other.get(), plain.d.doc, S);
        }();
        QImage previous;
        // 0.2 s to 1.4 s in steps of 0.4 s lie inside Summer's 4 s animation, at fractions 0.05 to
        // 0.35.
        for (const qint64 t : {2 * S / 10, 6 * S / 10, 10 * S / 10, 14 * S / 10}) {
            const QImage frame = comptest::compose(context.get(), doc.d.doc, t);
            QVERIFY2(differing(frame, blue) > 50, qPrintable(QString::number(t)));
            if (!previous.isNull())
                QVERIFY2(differing(frame, previous) > 20, qPrintable(QString::number(t)));
            previous = frame;
        }
        // The same text effect serves every frame of the clip.
        const auto state = context->existingClipState(QStringLiteral("{caption}"));
        QVERIFY(state);
        const EffectPtr effect = state->effect;
        QVERIFY(effect);
        // At 5 s and 7 s the animation is over and the fraction holds at 1, so both frames match.
        const QImage late1 = comptest::compose(context.get(), doc.d.doc, 5 * S);
        const QImage late2 = comptest::compose(context.get(), doc.d.doc, 7 * S);
        QCOMPARE(differing(late1, late2), 0);
        QCOMPARE(context->existingClipState(QStringLiteral("{caption}"))->effect, effect);
        // Past its end the caption is drawn from the one picture kept for that time.
        int kept = 0;
        for (const QString &name : state->textures.keys())
            kept += name.startsWith(QLatin1String("caption "));
        QCOMPARE(kept, 1);
        // Leaving the frame drops the effect with the clip's render state.
        comptest::compose(context.get(), doc.d.doc, 9 * S);
        QVERIFY(!context->existingClipState(QStringLiteral("{caption}")));
    }

    // A raster preset's caption stands still through its steady part and has no animated
    // effect object.
    void stillCaption()
    {
        CaptionDoc doc(QString(P::Classic), 8 * S, QStringLiteral("<p>Still caption</p>"));
        auto context = comptest::makeContext(kFrame);
        QVERIFY(context);
        CaptionDoc plain(QString(P::Classic));
        plain.main->setProperty("TextEffects", QStringList());
        auto other = comptest::makeContext(kFrame);
        const QImage blue = comptest::compose(other.get(), plain.d.doc, 3 * S);
        const QImage a = comptest::compose(context.get(), doc.d.doc, 3 * S);
        const QImage b = comptest::compose(context.get(), doc.d.doc, 4 * S);
        QVERIFY(differing(a, blue) > 50);
        // Between 3 s and 4 s the raster caption does not change, so both frames are identical.
        QCOMPARE(differing(a, b), 0);
        // The second frame drew its text from the kept text layer: as a fresh render does.
        auto fresh = comptest::makeContext(kFrame);
        QCOMPARE(differing(b, comptest::compose(fresh.get(), doc.d.doc, 4 * S)), 0);
        const auto state = context->existingClipState(QStringLiteral("{caption}"));
        // A raster caption keeps a clip state but no effect object.
        QVERIFY(state && !state->effect);
    }

    // The animated layout draws words, not tags: rich text reads as its plain text.
    void richTextDrawsItsWords()
    {
        CaptionDoc rich(QString(P::Summer), 8 * S, QStringLiteral("<p>Summer holiday</p>"));
        CaptionDoc plain(QString(P::Summer), 8 * S, QStringLiteral("Summer holiday"));
        auto a = comptest::makeContext(kFrame);
        auto b = comptest::makeContext(kFrame);
        const QImage richFrame = comptest::compose(a.get(), rich.d.doc, 18 * S / 10);
        const QImage plainFrame = comptest::compose(b.get(), plain.d.doc, 18 * S / 10);
        // Identical pixels show that the tags are stripped and not drawn as text.
        QCOMPARE(differing(richFrame, plainFrame), 0);
    }

    // The shake follows the clip: two plays of the same project shake alike.
    void earthquakeRepeatsAcrossPlays()
    {
        CaptionDoc doc(QString(P::Earthquake));
        // A fresh context for each play means the shake cannot come from state kept inside one
        // context.
        QVector<QImage> plays[2];
        for (auto &frames : plays) {
            auto context = comptest::makeContext(kFrame);
            QVERIFY(context);
            for (qint64 t = 0; t < 12; ++t)
                frames.append(comptest::compose(context.get(), doc.d.doc, S / 2 + t * 333333));
        }
        for (int i = 0; i < plays[0].size(); ++i)
            QCOMPARE(differing(plays[0][i], plays[1][i]), 0);
    }

    // Every animated preset draws in the composed frame; the frames go into a sheet in the build
    // folder for a look (rows: presets; columns: 15 %, 45 % and 97 % of the animation).
    void everyPresetInTheComposition()
    {
        const QList<QLatin1String> presets{P::Barcode, P::Adventure, P::Strobe,  P::Earthquake,
                                           P::Blur,    P::Summer,    P::Vacation};
        const QList<double> fractions{0.15, 0.45, 0.97};
        // Each cell is the frame with a 2-pixel border on every side, 324 x 184, making a 972 x
        // 1288 sheet for 3 columns and 7 rows.
        QImage sheet((kFrame.width() + 4) * fractions.size(),
                     (kFrame.height() + 4) * presets.size(), QImage::Format_RGB32);
        sheet.fill(Qt::darkGray);
        QPainter painter(&sheet);
        for (int row = 0; row < presets.size(); ++row) {
            CaptionDoc doc(QString(presets.at(row)));
            // The same duration, size and position for every preset make the rows comparable.
            doc.caption->setProperty("TextDuration", QVariant::fromValue(qint64(4 * S)));
            doc.caption->setProperty("TextSize", 1.0);
            doc.caption->setProperty("TextPosition", 5);
            CaptionDoc plain(QString(presets.at(row)));
            plain.main->setProperty("TextEffects", QStringList());
            auto other = comptest::makeContext(kFrame);
            const QImage blue = comptest::compose(other.get(), plain.d.doc, S);
            auto context = comptest::makeContext(kFrame);
            QVERIFY(context);
            for (int column = 0; column < fractions.size(); ++column) {
                // t = fraction x 4 s: 0.6 s, 1.8 s and 3.88 s.
                const qint64 t = qint64(fractions.at(column) * 4 * S);
                const QImage frame = comptest::compose(context.get(), doc.d.doc, t);
                // Only the 45 % column is checked against the background.
                if (column == 1)
                    QVERIFY2(differing(frame, blue) > 100, presets.at(row).data());
                painter.drawImage(column * (kFrame.width() + 4) + 2,
                                  row * (kFrame.height() + 4) + 2, frame);
            }
        }
        painter.end();
        // The sheet goes to the working directory, which is the build folder when the tests run
        // there.
        QVERIFY(sheet.save(QDir::currentPath() + QStringLiteral("/animatedcaptions_sheet.png")));
    }

    // The context's output scale reaches the text engine, made once per context.
    void textEngineFollowsScaleFactor()
    {
        auto context = comptest::makeContext(kFrame);
        QVERIFY(context);
        // The scale is set before the first textEngine() call, which makes the engine.
        context->setScaleFactor(0.5f);
        textengine *engine = context->textEngine();
        QVERIFY(engine);
        QCOMPARE(engine->scale(), 0.5f);
        // Later calls return the same engine instead of making another.
        QCOMPARE(context->textEngine(), engine);
        context->setScaleFactor(2.0f);
        // A later scale change reaches the existing engine.
        QCOMPARE(engine->scale(), 2.0f);
    }
};

QTEST_MAIN(TstAnimatedCaptions)
#include "tst_animatedcaptions.moc"
