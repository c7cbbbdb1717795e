/*
 * Qt Test cases for the text engine and its animated text effects, each drawn into a 640x360
 * target and read back as an image. Setup builds a test context, initialises a textengine on that
 * context's graphics engine and takes one default resource as the drawing target. Each test
 * renders an effect at a time fraction through Setup::draw. It then judges the picture by counting
 * or boxing pixels with alpha, so most checks concern where and how much ink lands rather than
 * exact colours. initTestCase registers the caption resources and library effects before any test
 * function runs. The earthquake tests additionally pin repeatable shakes and exact bytes.
 */
#include "core/directwrite/blurtext.h"
#include "core/directwrite/earthquake.h"
#include "core/directwrite/resourcefontcontext.h"
#include "core/directwrite/texteffect.h"
#include "core/directwrite/textengine.h"
#include "core/dxcore/effects/libraryeffects.h"
#include "core/text/textpresetids.h"
#include "textfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace P = TextPresetIds;

namespace {
// Size given to every Setup's context; scratchSurface expects the target texture to have exactly
// this size, and summerAtRest uses half its width as the frame centre.
const QSize kFrame(640, 360);

// Counts pixels with any coverage (alpha above 0), so faint anti-aliased edges count too and 0
// means nothing was drawn. Reads each pixel through QImage::pixel, so a 640x360 frame costs 230400
// calls.
int inked(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                ++n;
    return n;
}

// Bounding box of pixels with alpha above 64, which leaves faint edges out. The union starts from
// a null QRect, and QRect's union with a null rectangle gives the other one, so an image without
// such a pixel yields an empty box.
QRect inkBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 64)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Per-test fixture holding a context sized to kFrame, a textengine initialised on that context's
// engine, and one default resource as target. The destructor releases the target, so every draw
// through target must happen while the Setup is alive.
struct Setup
{
    Setup() : context(kFrame)
    {
        engine.init(context.engine.get(), 1.0f);
        // The resource acquired here is the target every draw renders into, and it is released in
        // ~Setup.
        context.engine->resourceManager()->getResource(&target, dxresource::Default);
    }
    ~Setup() { target->release(); }
    // Draws the effect at `time` and returns the target's picture.
    QImage draw(texteffect &effect, float time)
    {
        effect.render(&engine, target, time, true);
        return texttest::Context::image(target);
    }
    texttest::Context context;
    textengine engine;
    dxresource *target = nullptr;
};
} // namespace

// Each private slot is a Qt Test function; a slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
class TstTextEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void alignments_data();
    void alignments();
    void formatSizeAndFamilies();
    void scratchSurface();
    void resourceFontFolder();
    void builderTable_data();
    void builderTable();
    void ranges();
    void layoutBoxAndEmptyText();
    void everyAnimatedPresetDraws_data();
    void everyAnimatedPresetDraws();
    void barcodeStartsLeftAndHidden();
    void summerAtRest();
    void blurtextRanges();
    void earthquakeShakeIsRepeatable();
    void earthquakeKeptShakeIsTheDrawnOne_data();
    void earthquakeKeptShakeIsTheDrawnOne();
    void earthquakeFramesKeepTheirPicture_data();
    void earthquakeFramesKeepTheirPicture();
    void shadowScalesWithOutput();
    void drawWithoutClearKeepsTarget();
    void animationFraction_data();
    void animationFraction();
};

// Runs once before all test functions; a failed registration fails the run, and
// formatSizeAndFamilies later relies on the resource fonts being present.
void TstTextEngine::initTestCase()
{
    QVERIFY(texttest::registerCaptionResources());
    setUpLibraryEffects();
}

// Expected alignments for positions 0 to 10 as plain ints, read from two parallel 11-entry arrays;
// position 7, for example, expects text 0 and paragraph 1.
void TstTextEngine::alignments_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("paragraph");
    const int text[] = {2, 0, 2, 1, 0, 2, 1, 0, 2, 1, 2};
    const int paragraph[] = {2, 0, 0, 0, 2, 2, 2, 1, 1, 1, 2};
    // Inclusive bound: the arrays hold one entry for each of the 11 positions.
    for (int p = 0; p <= 10; ++p)
        QTest::addRow("position %d", p) << p << text[p] << paragraph[p];
}

void TstTextEngine::alignments()
{
    QFETCH(int, position);
    QTEST(textAlignmentForPosition(position), "text");
    QTEST(paragraphAlignmentForPosition(position), "paragraph");
}

void TstTextEngine::formatSizeAndFamilies()
{
    Setup s;
    s.engine.setScale(0.5f);
    s.engine.setTextScale(1.5f);
    std::unique_ptr<textlayer::TextFormat> format;
    // 128 must come out as 96, the product 128 × 0.5 × 1.5, so the format size carries both the
    // output scale and the text scale.
    QCOMPARE(s.engine.createTextFormat(QStringLiteral("Six Caps"), 128, &format), plat::kOk);
    QCOMPARE(format->size(), 96.f);
    // not on the machine: the caption font's stand-in from the resource file
    QCOMPARE(format->family(), QStringLiteral("Roboto Condensed"));
    // on the machine: taken from there, case-insensitively
    s.engine.createTextFormat(QStringLiteral("dejavu sans"), 10, &format);
    QCOMPARE(format->family(), QStringLiteral("DejaVu Sans"));
    // found nowhere: the name stays and the font database falls back
    s.engine.createTextFormat(QStringLiteral("No Such Family"), 10, &format);
    QCOMPARE(format->family(), QStringLiteral("No Such Family"));
    // The resource collection must list at least one family, or the first lookup above would have
    // had nothing to map to.
    QVERIFY(!s.engine.resourceFonts().families().isEmpty());
}

// Target size is 0x0 until a texture is set. It then takes the texture's size, and a null texture
// returns kPointer and drops the previous texture as well.
void TstTextEngine::scratchSurface()
{
    Setup s;
    QCOMPARE(s.engine.targetSize(), QSizeF(0, 0));
    QCOMPARE(s.engine.setTargetTexture(s.target->texture()), plat::kOk);
    QCOMPARE(s.engine.targetSize(), QSizeF(kFrame));
    QCOMPARE(s.engine.setTargetTexture(nullptr), plat::kPointer);
    QCOMPARE(s.engine.targetSize(), QSizeF(0, 0)); // the old one is gone
}

// Builds a folder with a font at the top, a copy in a subfolder with an upper-case extension, an
// empty .ttf and a text file. The expected three paths show the scan goes into subfolders, matches
// the extension case-insensitively and keeps zero-byte .ttf files.
void TstTextEngine::resourceFontFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(QFile::copy(QStringLiteral(VVE_DEJAVU_FONT), dir.filePath(QStringLiteral("a.ttf"))));
    QVERIFY(
        QFile::copy(QStringLiteral(VVE_DEJAVU_FONT), dir.filePath(QStringLiteral("sub/B.TTF"))));
    QFile empty(dir.filePath(QStringLiteral("empty.ttf")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile other(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    ResourceFontContext context;
    textlayer::FontCollection collection;
    QCOMPARE(context.createFontCollection(dir.path(), &collection), plat::kOk);
    QCOMPARE(context.fontPaths().size(), 3); // both fonts and the empty file, not the notes
    // Two copies of one font give a single family, and the empty file adds none.
    QCOMPARE(collection.families(), QStringList{QStringLiteral("DejaVu Sans")});
    QTemporaryDir none;
    ResourceFontContext emptyContext;
    // An empty folder is not an error. The reused collection must come back with no families, so
    // its previous contents are replaced rather than added to.
    QCOMPARE(emptyContext.createFontCollection(none.path(), &collection), plat::kOk);
    QVERIFY(collection.families().isEmpty());
}

// Expected family and size for each animated preset. An empty family marks rows where the builder
// must return null: a raster preset and a lower-cased id, so ids are matched case-sensitively.
void TstTextEngine::builderTable_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("family");
    QTest::addColumn<float>("size");
    QTest::newRow("Barcode") << QString(P::Barcode) << "Six Caps" << 128.f;
    QTest::newRow("Adventure") << QString(P::Adventure) << "Amatic SC" << 96.f;
    QTest::newRow("Strobe") << QString(P::Strobe) << "Patrick Hand" << 128.f;
    QTest::newRow("Earthquake") << QString(P::Earthquake) << "Patrick Hand" << 128.f;
    QTest::newRow("Blur") << QString(P::Blur) << "Comic Sans MS" << 64.f;
    QTest::newRow("Summer") << QString(P::Summer) << "Permanent Marker" << 84.f;
    QTest::newRow("Vacation") << QString(P::Vacation) << "Gidugu" << 128.f;
    QTest::newRow("raster preset") << QString(P::Classic) << "" << 0.f;
    QTest::newRow("lower case") << QString(P::Barcode).toLower() << "" << 0.f;
}

void TstTextEngine::builderTable()
{
    QFETCH(QString, preset);
    QFETCH(QString, family);
    std::unique_ptr<texteffect> effect(textBuilder::create(preset));
    if (family.isEmpty()) {
        QVERIFY(!effect);
        return;
    }
    QVERIFY(effect);
    QCOMPARE(effect->family(), family);
    QTEST(effect->size(), "size");
    // Only these two presets expect a shadow, offset (5, 5); every other one expects a null point.
    const bool shadow = preset == P::Summer || preset == P::Vacation;
    QCOMPARE(effect->shadow(), shadow ? QPointF(5, 5) : QPointF());
}

// rangesOf splits animations at their start and end points. Identical spans merge into one range
// listing both animators in input order. {0,4},{4,6},{0,10} gives [0,4) and [4,10), each with its
// half plus the whole.
void TstTextEngine::ranges()
{
    // Builds animations from (start, length) pairs, each with a default-constructed animator.
    const auto make = [](std::initializer_list<std::pair<int, int>> list) {
        QVector<TextAnimation> v;
        for (auto [start, length] : list)
            v.append(TextAnimation{start, length, TextAnimator()});
        return v;
    };
    QVector<TextAnimation> same = make({{0, 10}, {0, 10}});
    auto r = texteffect::rangesOf(same);
    QCOMPARE(r.size(), 1);
    // Ranges hold pointers into the vector passed in, so same, halves and inner must not be
    // resized while r is in use.
    QCOMPARE(r[0].animators, (QVector<TextAnimator *>{&same[0].animator, &same[1].animator}));

    QVector<TextAnimation> halves = make({{0, 4}, {4, 6}, {0, 10}});
    r = texteffect::rangesOf(halves);
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].end, 4);
    QCOMPARE(r[0].animators, (QVector<TextAnimator *>{&halves[0].animator, &halves[2].animator}));
    QCOMPARE(r[1].animators, (QVector<TextAnimator *>{&halves[1].animator, &halves[2].animator}));

    // With a span nested in a longer one the expected ranges start at 0, 3 and 5, with only the
    // inner animator in the middle range and none in the last.
    QVector<TextAnimation> inner = make({{0, 10}, {3, 2}});
    r = texteffect::rangesOf(inner);
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[1].start, 3);
    QCOMPARE(r[1].animators, QVector<TextAnimator *>{&inner[1].animator});
    QCOMPARE(r[2].start, 5);
    QVERIFY(r[2].animators.isEmpty());
}

// Empty text still yields a layout and draws no ink. Afterwards the engine's context size is empty
// again.
void TstTextEngine::layoutBoxAndEmptyText()
{
    Setup s;
    std::unique_ptr<texteffect> effect(textBuilder::create(P::Strobe));
    effect->setText(QString());
    const QImage img = s.draw(*effect, 0.5f);
    QVERIFY(effect->textLayout());
    QCOMPARE(inked(img), 0);
    QCOMPARE(s.engine.contextSize(), QSizeF()); // the target is let go after drawing
}

void TstTextEngine::everyAnimatedPresetDraws_data()
{
    QTest::addColumn<QString>("preset");
    // Seven animated presets; the raster preset is left out because the builder returns null for
    // it.
    for (const QLatin1String p :
         {P::Barcode, P::Adventure, P::Strobe, P::Earthquake, P::Blur, P::Summer, P::Vacation})
        QTest::newRow(p.data()) << QString(p);
}

void TstTextEngine::everyAnimatedPresetDraws()
{
    QFETCH(QString, preset);
    Setup s;
    // The deleter accepts null and releases the extra surface on every exit, including the early
    // return of a failed QVERIFY.
    std::unique_ptr<dxresource, void (*)(dxresource *)> scratch(nullptr, [](dxresource *t) {
        if (t)
            t->release();
    });
    dxresource *surface = nullptr;
    s.context.engine->resourceManager()->getResource(&surface, dxresource::Default);
    scratch.reset(surface);
    // The extra surface is bound as the engine's target texture, while s.draw still renders into
    // s.target.
    s.engine.setTargetTexture(surface->texture());
    std::unique_ptr<texteffect> effect(textBuilder::create(preset));
    effect->setText(QStringLiteral("Summer holiday"));
    effect->setColor(QColor(255, 230, 120));
    const QImage img = s.draw(*effect, 0.45f);
    // At 0.45 each preset must show more than 300 inked pixels; the count is printed when it does
    // not.
    QVERIFY2(inked(img) > 300, qPrintable(QString::number(inked(img))));
    // at the very end every preset has faded or flown out
    const QImage end = s.draw(*effect, 1.0f);
    QVERIFY2(inked(end) < inked(img), qPrintable(QString::number(inked(end))));
}

void TstTextEngine::barcodeStartsLeftAndHidden()
{
    Setup s;
    std::unique_ptr<texteffect> effect(textBuilder::create(P::Barcode));
    effect->setText(QStringLiteral("Barcode"));
    QCOMPARE(inked(s.draw(*effect, 0.f)), 0); // no word revealed yet
    QVERIFY(inked(s.draw(*effect, 0.9f)) > 0);
}

void TstTextEngine::summerAtRest()
{
    Setup s;
    std::unique_ptr<texteffect> effect(textBuilder::create(P::Summer));
    effect->setText(QStringLiteral("Sun"));
    QCOMPARE(inked(s.draw(*effect, 0.f)), 0); // scale 0: invisible
    // Box of the strongly inked pixels at 0.45; its centre must lie within 12 pixels of x = 320.
    const QRect rest = inkBox(s.draw(*effect, 0.45f));
    QVERIFY(!rest.isEmpty());
    // centred at rest (the shadow adds a little on the right and bottom)
    QVERIFY2(qAbs(rest.center().x() - kFrame.width() / 2) < 12,
             qPrintable(QString::number(rest.center().x())));
}

// blurtext fills six animations once it has drawn. For 3 characters all start at 0. For 12 they
// start at 0, 2, 4, 6, 8 and 0. Entry 4 runs to the end (12 − 8 = 4 characters) with seed 19, and
// entry 5 covers the whole text.
void TstTextEngine::blurtextRanges()
{
    Setup s;
    for (const auto &[text, starts] :
         {std::make_pair(QStringLiteral("abc"), QVector<int>{0, 0, 0, 0, 0, 0}),
          std::make_pair(QStringLiteral("abcdefghijkl"), QVector<int>{0, 2, 4, 6, 8, 0})}) {
        blurtext effect;
        effect.setText(text);
        s.draw(effect, 0.5f);
        const QVector<TextAnimation> &list = effect.animationList();
        QCOMPARE(list.size(), 6);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(list[k].start, starts[k]);
        QCOMPARE(list[4].length, text.size() - list[4].start);
        QCOMPARE(list[4].animator.seed, 19);
        QCOMPARE(list[5].length, text.size());
    }
}

// Two runs in fresh fixtures with the same seed must record identical shake values over 15
// renders, so the shake depends only on the seed and the render count.
void TstTextEngine::earthquakeShakeIsRepeatable()
{
    QVector<double> runs[2];
    for (auto &values : runs) {
        Setup s;
        earthquake effect;
        effect.setShakeSeed(qHash(QStringLiteral("{clip-1}")));
        effect.setText(QStringLiteral("Shake"));
        for (int frame = 0; frame < 15; ++frame) {
            effect.render(&s.engine, s.target, frame / 15.f, true);
            values.append(effect.shake());
        }
    }
    QCOMPARE(runs[0], runs[1]);
    // a new value every fifth render, kept in between
    QCOMPARE(runs[0][1], runs[0][0]);
    QCOMPARE(runs[0][4], runs[0][0]);
    // Either of two later blocks differing is enough, so one new value that happens to equal the
    // old one does not fail the test.
    QVERIFY(runs[0][5] != runs[0][0] || runs[0][10] != runs[0][5]);
}

// A shake repeated within its block of five frames is the picture kept from the frame before:
// byte for byte what an effect that never drew it draws, also while the text fades.
void TstTextEngine::earthquakeKeptShakeIsTheDrawnOne_data()
{
    // Rows give a seed string, a start time and a per-frame step. Step 0 holds time still, and
    // "fading" runs from 0.9 to 0.9 + 24 × 0.004 = 0.996.
    QTest::addColumn<QString>("clip");
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("step");
    QTest::newRow("steady") << QStringLiteral("{clip-1}") << 0.5f << 0.f;
    QTest::newRow("steady, other shakes") << QStringLiteral("{clip-7}") << 0.3f << 0.f;
    QTest::newRow("moving time, steady text") << QStringLiteral("{clip-3}") << 0.1f << 0.01f;
    QTest::newRow("fading") << QStringLiteral("{clip-4}") << 0.9f << 0.004f;
}

void TstTextEngine::earthquakeKeptShakeIsTheDrawnOne()
{
    QFETCH(QString, clip);
    QFETCH(float, from);
    QFETCH(float, step);
    Setup kept;
    earthquake effect;
    effect.setShakeSeed(qHash(clip));
    effect.setText(QStringLiteral("Shake"));
    int compared = 0;
    for (int frame = 0; frame < 25; ++frame) {
        const float time = from + step * float(frame);
        // Read before the draw, so k is this render's place in its block of five. With the counter
        // starting at 0 and rising by one per render, k is 0 on frames 0, 5, 10, 15 and 20, which
        // leaves the 20 comparisons checked at the end.
        const int k = effect.frameCounter % 5;
        const QImage image = kept.draw(effect, time);
        if (k == 0)
            continue; // a new shake: drawn anyway
        Setup fresh;
        earthquake drawn;
        drawn.setText(QStringLiteral("Shake"));
        drawn.frameCounter = k;
        // The fresh effect gets no seed; it is given the kept effect's counter position and shake
        // value directly, so both draws should use the same shake.
        drawn.shakeValue = effect.shake();
        QCOMPARE(fresh.draw(drawn, time), image);
        ++compared;
    }
    QCOMPARE(compared, 20);
}

// The bytes of thirty shaken frames of three clips (every kind of shake among them), as drawn
// before the blur passes were limited to the text's reach.
void TstTextEngine::earthquakeFramesKeepTheirPicture_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("digest");
    QTest::newRow("clip 1") << QStringLiteral("{clip-1}") << QStringLiteral("f9547fa2c513db21");
    QTest::newRow("clip 3") << QStringLiteral("{clip-3}") << QStringLiteral("5c68a9226067e8fc");
    QTest::newRow("clip 7") << QStringLiteral("{clip-7}") << QStringLiteral("95719c506d8dafde");
}

// Hashes the raw pixels of 30 consecutive renders with SHA-1 and compares the first 16 hex digits.
// Any change to a single byte of any frame changes the digest.
void TstTextEngine::earthquakeFramesKeepTheirPicture()
{
    QFETCH(QString, clip);
    QFETCH(QString, digest);
    Setup s;
    earthquake effect;
    effect.setShakeSeed(qHash(clip));
    effect.setText(QStringLiteral("Shake it"));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QSet<int> kinds;
    for (int frame = 0; frame < 30; ++frame) {
        const QImage image = s.draw(effect, 0.3f + 0.01f * float(frame));
        const double v = effect.shake();
        // Buckets the shake value: up to 0.4 is 0, below 0.6 is 1, below 0.8 is 2, else 3; 0.55
        // lands in 1. At least two buckets must appear.
        kinds.insert(v <= 0.4 ? 0 : v < 0.6 ? 1 : v < 0.8 ? 2 : 3);
        for (int y = 0; y < image.height(); ++y)
            hash.addData(reinterpret_cast<const char *>(image.constScanLine(y)),
                         image.width() * 4);
    }
    QVERIFY(kinds.size() >= 2);
    QCOMPARE(QString::fromLatin1(hash.result().toHex().left(16)), digest);
}

// Output scale 1 with text scale 1 against 0.5 with 2 keeps the product, and so the font size, the
// same. With transparent text only the shadow inks, so the left edges differ by the shadow offset
// alone.
void TstTextEngine::shadowScalesWithOutput()
{
    QRect boxes[2];
    for (int i = 0; i < 2; ++i) {
        Setup s;
        s.engine.setScale(i == 0 ? 1.0f : 0.5f);
        s.engine.setTextScale(i == 0 ? 1.0f : 2.0f); // same font size both times
        std::unique_ptr<texteffect> effect(textBuilder::create(P::Summer));
        effect->setText(QStringLiteral("I"));
        effect->setColor(QColor(0, 0, 0, 0)); // only the shadow shows
        boxes[i] = inkBox(s.draw(*effect, 0.45f));
    }
    QVERIFY(!boxes[0].isEmpty());
    // shadow offset 5 at scale 1, 2.5 at scale 0.5
    QVERIFY2(qAbs((boxes[0].left() - boxes[1].left()) - 2.5) <= 1.0,
             qPrintable(QStringLiteral("%1 %2").arg(boxes[0].left()).arg(boxes[1].left())));
}

// Fills the target with an opaque colour and then draws through bindTarget, setTarget and
// drawLayout with false as the last argument. A pixel far from the text must keep the fill, and
// some pixel in the top-left 200x100 must be pure white.
void TstTextEngine::drawWithoutClearKeepsTarget()
{
    Setup s;
    for (int y = 0; y < kFrame.height(); ++y)
        for (int x = 0; x < kFrame.width(); ++x)
            s.target->texture()->row(y)[x] = 0xff102030u;
    std::shared_ptr<textlayer::Bitmap> bitmap;
    // bindTarget wraps the target's render view in a bitmap, which setTarget makes current for the
    // direct drawLayout call below.
    QCOMPARE(s.engine.bindTarget(s.target->rtv(), &bitmap), plat::kOk);
    s.engine.setTarget(bitmap);
    std::unique_ptr<textlayer::TextFormat> format;
    s.engine.createTextFormat(QStringLiteral("DejaVu Sans"), 40, &format);
    std::unique_ptr<textlayer::TextLayout> layout;
    s.engine.createTextLayout(QStringLiteral("Over"), *format, 600, 300, &layout);
    textlayer::SolidBrush brush{Qt::white, 1.f};
    TextDrawContext context;
    context.brush = &brush;
    context.text = QStringLiteral("Over");
    QCOMPARE(s.engine.drawLayout(context, *layout, QPointF(20, 20), false), plat::kOk);
    QCOMPARE(s.target->texture()->row(300)[600], 0xff102030u); // kept
    bool white = false;
    // Both loops stop at the first white pixel found.
    for (int y = 0; y < 100 && !white; ++y)
        for (int x = 0; x < 200 && !white; ++x)
            white = s.target->texture()->row(y)[x] == 0xffffffffu;
    QVERIFY(white);
}

// Expected fraction is time × speed over the duration, capped by the clip length and clamped to 1.
// Default duration 4 s gives 2/4 = 0.5, and 6 s for the two named presets gives 3/6. Own 8 s gives
// 2/8 = 0.25, and speed 2 gives 1 × 2 / 4. A 1 s clip caps the duration, so 0.5/1 = 0.5, and 9/4
// clamps to 1.
void TstTextEngine::animationFraction_data()
{
    using texttest::kSecond;
    QTest::addColumn<QString>("preset");
    QTest::addColumn<qint64>("clipLength");
    QTest::addColumn<QVariant>("duration");
    QTest::addColumn<QVariant>("speed");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<float>("fraction");
    // A null QVariant leaves the clip property unset, so such rows test the built-in defaults.
    const QVariant none;
    QTest::newRow("4 s default") << QString(P::Strobe) << 10 * kSecond << none << none
                                 << 2 * kSecond << 0.5f;
    QTest::newRow("6 s for Blur") << QString(P::Blur) << 10 * kSecond << none << none << 3 * kSecond
                                  << 0.5f;
    QTest::newRow("6 s for Adventure")
        << QString(P::Adventure) << 10 * kSecond << none << none << 3 * kSecond << 0.5f;
    QTest::newRow("own duration") << QString(P::Strobe) << 10 * kSecond
                                  << QVariant::fromValue(Time(8 * kSecond)) << none << 2 * kSecond
                                  << 0.25f;
    QTest::newRow("speed 2") << QString(P::Strobe) << 10 * kSecond << none << QVariant(2.0)
                             << kSecond << 0.5f;
    QTest::newRow("speed 0 counts as 1")
        << QString(P::Strobe) << 10 * kSecond << none << QVariant(0.0) << 2 * kSecond << 0.5f;
    QTest::newRow("speed -3 counts as 1")
        << QString(P::Strobe) << 10 * kSecond << none << QVariant(-3.0) << 2 * kSecond << 0.5f;
    QTest::newRow("capped by the clip")
        << QString(P::Strobe) << kSecond << none << none << kSecond / 2 << 0.5f;
    QTest::newRow("at most 1") << QString(P::Strobe) << 10 * kSecond << none << none << 9 * kSecond
                               << 1.f;
    QTest::newRow("zero duration") << QString(P::Strobe) << 10 * kSecond
                                   << QVariant::fromValue(Time(0)) << none << kSecond << 1.f;
}

void TstTextEngine::animationFraction()
{
    QFETCH(QString, preset);
    QFETCH(qint64, clipLength);
    QFETCH(QVariant, duration);
    QFETCH(QVariant, speed);
    QFETCH(qint64, time);
    auto clip = texttest::textClip(preset, QStringLiteral("t"), 0, clipLength);
    if (duration.isValid())
        clip->setProperty(ClipProperties::TextDuration, duration);
    if (speed.isValid())
        clip->setProperty(ClipProperties::TextAnimationSpeed, speed);
    QTEST(texteffect::animationFraction(*clip, time), "fraction");
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TstTextEngine)
#include "tst_textengine.moc"
