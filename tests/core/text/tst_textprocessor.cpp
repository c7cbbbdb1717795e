/*
 * Drives TextProcessor through a Rig: a texttest::Context of its own, a processor targeted at
 * 320×180, and a sample frame uploaded as a texture. Rig::at renders a text clip over that frame
 * at a time and reads the result back as a QImage. The processor keeps state between calls: a
 * text-image cache, a texture-image cache, text rects and kept captions, while the context keeps
 * per-clip textures. The tests check when these are filled, reused and dropped, and that reuse
 * never changes a pixel. Other tests cover the preset timing windows, the cache key layout, the
 * band rectangles and empty pass lists.
 */
#include "core/text/textpresetids.h"
#include "core/text/textprocessor.h"
#include "shared/simpleimagecache.h"
#include "textfixture.h"

#include <QCryptographicHash>
#include <QTest>
#include <cstring>

namespace P = TextPresetIds;
using texttest::kSecond;

namespace {
// Every Rig and every expected picture uses this frame size.
const QSize kFrame(320, 180);

// Walks a's size and reads b at the same coordinates, so b must be at least as large as a.
int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

// The presets drawn through the raster path; the animated presets of the caption sheet are not
// among them.
QStringList rasterPresets()
{
    return {P::NoPreset, P::Glass, P::Classic,   P::Vertigo, P::Blockbuster, P::Cowboy, P::Book,
            P::Massacre, P::Stone, P::WildWest,  P::Archive, P::Mist,        P::Berry,  P::Verda,
            P::Magic,    P::Bloom, P::NightKing, P::Wild,    P::ThinSpaced};
}
// A processor on a context of its own with a sample frame.
struct Rig
{
    // The options go to the context unchanged; tests that must not reuse a kept text texture pass
    // 0.
    explicit Rig(int options = 0x31) : context(kFrame, options)
    {
        processor.setTargetSize(kFrame);
        frameImage = texttest::sampleFrame(kFrame);
        // The Rig holds one reference to this texture and releases it in the destructor. Code that
        // swaps in another frame must release the old one first.
        frame = context.frame(frameImage);
    }
    ~Rig() { frame->release(); }
    // The frame with the clip's caption at `time`; a null image when nothing is handed out.
    QImage at(const QSharedPointer<DocClip> &clip, qint64 time, plat::Result *result = nullptr,
              qint64 clipStart = -1, qint64 contentStart = -1, qint64 length = 0)
    {
        dxresource *out = nullptr;
        // The result code is written back even when nothing is handed out, so callers can tell
        // "nothing to show" (kOk with no output) from a failure.
        const plat::Result hr = processor.renderTextClip(clip, &context, frame->srv(), &out, time,
                                                         clipStart, contentStart, length);
        if (result)
            *result = hr;
        if (!out)
            return QImage();
        const QImage image = texttest::Context::image(out);
        // The processor hands out a referenced resource; it is read back and then released here.
        out->release();
        return image;
    }
    // Sums the textures the context holds across all of its per-clip entries in states.
    int keptTextures() const
    {
        int kept = 0;
        for (const auto &textures : context.states)
            kept += textures.size();
        return kept;
    }

    texttest::Context context;
    TextProcessor processor;
    QImage frameImage;
    dxresource *frame = nullptr;
};
} // namespace

class TstTextProcessor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyPresetLaysItsCaptionOver_data();
    void everyPresetLaysItsCaptionOver();
    void everyPresetKeepsItsPicture_data();
    void everyPresetKeepsItsPicture();
    void beforeClipStartNothing();
    void windowWithoutOutroKeepsCaption();
    void afterOutroNothing();
    void duringLeftTransitionNoText();
    void presetTableConsultedOnce();
    void colourChangesKeyOnlyForColourPresets();
    void targetSizeClearsTextImages();
    void textureImagesRefitLazily();
    void keptTextTextureIsReused();
    void cacheKeyIsHexDigest();
    void bandRects_data();
    void bandRects();
    void emptyPassLists();
    void keptCaptionOverTheSameFrame_data();
    void keptCaptionOverTheSameFrame();
    void clipChangeDropsKeptPictures_data();
    void clipChangeDropsKeptPictures();
    void dropClipForgetsItsTextImages();
};

void TstTextProcessor::initTestCase()
{
    // All later tests draw captions and need these resources to be registered.
    QVERIFY(texttest::registerCaptionResources());
}

void TstTextProcessor::everyPresetLaysItsCaptionOver_data()
{
    QTest::addColumn<QString>("preset");
    for (const QString &p : rasterPresets())
        QTest::newRow(qPrintable(p)) << p;
}

void TstTextProcessor::everyPresetLaysItsCaptionOver()
{
    QFETCH(QString, preset);
    Rig rig;
    // Counted before drawing, so any texture left taken afterwards must be one the clip keeps.
    const int baseline = rig.context.texturesInUse();
    plat::Result hr = plat::kFail;
    const QImage shown = rig.at(
        texttest::textClip(preset, QStringLiteral("Caption"), 0, 4 * kSecond), 2 * kSecond, &hr);
    QCOMPARE(hr, plat::kOk);
    QVERIFY(!shown.isNull());
    const int changed = differingPixels(shown, rig.frameImage);
    // More than 200 changed pixels shows that a caption was really laid over the frame; the count
    // is printed on failure.
    QVERIFY2(changed > 200, qPrintable(QString::number(changed)));
    // only the clip's kept textures stay taken
    QCOMPARE(rig.context.texturesInUse(), baseline + rig.keptTextures());
}

// The bytes of each preset's caption through its intro, steady part and outro, as drawn before
// the passes, the glow and the caches were made faster: a faster path that changes one pixel
// fails here.
void TstTextProcessor::everyPresetKeepsItsPicture_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("digest");
    // The table comes from the included file. A row with no entry there gets an empty digest from
    // value().
    static const QHash<QString, QString> digests = {
#include "captiondigests.inc"
    };
    const QStringList presets = rasterPresets();
    for (const QString &p : presets) {
        // With a 4 s clip, the intro ends at 1.2 s and the outro starts at 3.2 s. So 0.3 s, 2 s
        // and 3.8 s fall in the intro, the steady part and the outro.
        for (const qint64 time : {kSecond * 3 / 10, 2 * kSecond, kSecond * 38 / 10}) {
            // The row name, the preset and the time in ticks, is also the key into the digest
            // table.
            const QString name = QStringLiteral("%1 %2").arg(p).arg(time);
            QTest::newRow(qPrintable(name)) << p << time << digests.value(name);
        }
    }
}

void TstTextProcessor::everyPresetKeepsItsPicture()
{
    QFETCH(QString, preset);
    QFETCH(qint64, time);
    QFETCH(QString, digest);
    Rig rig;
    const QImage shown = rig.at(
        texttest::textClip(preset, QStringLiteral("A caption\nover two lines"), 0, 4 * kSecond),
        time);
    QVERIFY(!shown.isNull());
    QByteArray bytes;
    for (int y = 0; y < shown.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(shown.constScanLine(y)), shown.width() * 4);
    const QString actual = QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
    // When the digest is missing, the failure message prints a ready-made table line holding this
    // row's tag and the actual digest.
    QVERIFY2(!digest.isEmpty(), qPrintable(QStringLiteral("DIGEST {QStringLiteral(\"%1\"), "
                                                          "QStringLiteral(\"%2\")},")
                                               .arg(QString::fromLatin1(QTest::currentDataTag()),
                                                    actual)));
    QCOMPARE(actual, digest);
}

void TstTextProcessor::beforeClipStartNothing()
{
    Rig rig;
    plat::Result hr = plat::kFail;
    // The clip starts at 5 s and is asked for at 4 s. Nothing is handed out, the call still
    // succeeds, and no text image is cached.
    auto clip = texttest::textClip(P::Classic, QStringLiteral("x"), 5 * kSecond, 4 * kSecond);
    QVERIFY(rig.at(clip, 4 * kSecond, &hr).isNull());
    QCOMPARE(hr, plat::kOk);
    QCOMPARE(rig.processor.textImageCache()->count(), 0);
}

void TstTextProcessor::windowWithoutOutroKeepsCaption()
{
    // a 2 s clip: no outro, so after the window the caption stays (fade-out runs at progress 1)
    Rig rig;
    const QImage shown =
        rig.at(texttest::textClip(P::Classic, QStringLiteral("Stay"), 0, 2 * kSecond), 3 * kSecond);
    QVERIFY(!shown.isNull());
    QVERIFY(differingPixels(shown, rig.frameImage) > 100);
}

void TstTextProcessor::afterOutroNothing()
{
    Rig rig;
    auto clip = texttest::textClip(P::Classic, QStringLiteral("Gone"), 0, 10 * kSecond);
    // in the outro the caption is dissolved, after the 5 s window it is gone
    QVERIFY(!rig.at(clip, 45000000).isNull());
    plat::Result hr = plat::kFail;
    QVERIFY(rig.at(clip, 6 * kSecond, &hr).isNull());
    QCOMPARE(hr, plat::kOk);
}

void TstTextProcessor::duringLeftTransitionNoText()
{
    Rig rig;
    // the preset has no background or overlay pass: with no text, nothing is handed out
    auto clip = texttest::textClip(P::NoPreset, QStringLiteral("Later"), 0, 4 * kSecond);
    plat::Result hr = plat::kFail;
    // The clip starts at 0, but its content starts at 1 s, so the time of 0.5 s comes before any
    // text.
    QVERIFY(rig.at(clip, kSecond / 2, &hr, 0, kSecond, 4 * kSecond).isNull());
    QCOMPARE(hr, plat::kOk);
}

void TstTextProcessor::presetTableConsultedOnce()
{
    Rig rig;
    // An unknown preset still draws with the fallback passes. Across two frames the preset table
    // is consulted only once.
    auto clip =
        texttest::textClip(QStringLiteral("{unknown}"), QStringLiteral("u"), 0, 4 * kSecond);
    QVERIFY(!rig.at(clip, 2 * kSecond).isNull());
    QVERIFY(!rig.at(clip, 3 * kSecond).isNull());
    QCOMPARE(rig.processor.presetEffectsCount(), 1);
}

void TstTextProcessor::colourChangesKeyOnlyForColourPresets()
{
    for (const QString &preset : {QString(P::Classic), QString(P::Berry)}) {
        Rig rig(0); // no kept text texture: every frame from the image
        auto clip = texttest::textClip(preset, QStringLiteral("Colour"), 0, 4 * kSecond);
        QImage shown[2];
        for (int i = 0; i < 2; ++i) {
            clip->setProperty(ClipProperties::TextColor,
                              i == 0 ? QColor(Qt::red) : QColor(Qt::blue));
            shown[i] = rig.at(clip, 2 * kSecond);
            QVERIFY(!shown[i].isNull());
        }
        // Only Classic's cache key includes the colour. Berry draws the same image for red and
        // blue, so a single cache entry serves both frames.
        const bool colourPreset = preset == P::Classic;
        QCOMPARE(rig.processor.textImageCache()->count(), colourPreset ? 2 : 1);
        QCOMPARE(shown[0] != shown[1], colourPreset);
    }
}

void TstTextProcessor::targetSizeClearsTextImages()
{
    Rig rig;
    QVERIFY(
        !rig.at(texttest::textClip(P::Stone, QStringLiteral("Size"), 0, 4 * kSecond), 2 * kSecond)
             .isNull());
    TextProcessor &processor = rig.processor;
    // One caption gives one cached text image and one text rect.
    QCOMPARE(processor.textImageCache()->count(), 1);
    QCOMPARE(processor.textRectCount(), 1);
    const int textures = processor.textureImageCache()->count();
    QVERIFY(textures > 0);
    // A new target size drops the text images and rects but keeps the texture images; those refit
    // only when next used.
    processor.setTargetSize(QSize(160, 90));
    QCOMPARE(processor.textImageCache()->count(), 0);
    QCOMPARE(processor.textRectCount(), 0);
    QCOMPARE(processor.textureImageCache()->count(), textures);
    QCOMPARE(processor.targetSize(), QSize(160, 90));
}

void TstTextProcessor::textureImagesRefitLazily()
{
    Rig rig(0);
    auto clip = texttest::textClip(P::Stone, QStringLiteral("Refit"), 0, 4 * kSecond);
    const QString path = QStringLiteral(":/textures/rango-dirty.jpg");
    simpleimagecache *images = rig.processor.textureImageCache();
    rig.at(clip, 2 * kSecond);
    // The texture image is first decoded at the 320×180 target.
    QCOMPARE(images->get(path).size(), kFrame);
    // a smaller target: the cached image no longer fits and is decoded again at the new size
    rig.processor.setTargetSize(QSize(160, 90));
    QVERIFY(!rig.at(clip, 2 * kSecond).isNull());
    QCOMPARE(images->get(path).size(), QSize(160, 90));
    // a taller target of the same width: the image still fits and stays
    rig.processor.setTargetSize(QSize(160, 120));
    rig.at(clip, 2 * kSecond);
    QCOMPARE(images->get(path).size(), QSize(160, 90));
}

void TstTextProcessor::keptTextTextureIsReused()
{
    Rig rig; // options 0x31
    auto clip = texttest::textClip(P::Stone, QStringLiteral("Keep"), 0, 4 * kSecond);
    const QImage first = rig.at(clip, 2 * kSecond);
    QVERIFY(!first.isNull());
    // The context keeps both the clip's text texture and its texture image under the clip's id.
    QVERIFY(rig.context.clipTexture(clip->uuid(), QStringLiteral("text")));
    QVERIFY(rig.context.clipTexture(clip->uuid(), QStringLiteral(":/textures/rango-dirty.jpg")));
    rig.processor.clearTextImages(); // the kept texture serves: the image is not needed
    QCOMPARE(rig.at(clip, 2 * kSecond), first);
    QCOMPARE(rig.processor.textImageCache()->count(), 1);
}

void TstTextProcessor::cacheKeyIsHexDigest()
{
    // The key is the clip id, the MD5 hex of the text, the preset, the position, then "_" and the
    // size. A valid colour is appended as "#" and its hex name. For example, 7, 1.5 and red give
    // "{p}7_1.5#ff0000".
    const QString key =
        TextProcessor::textCacheKey(QStringLiteral("{c}"), QStringLiteral("abc"),
                                    QStringLiteral("{p}"), 7, 1.5f, QColor(Qt::red));
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("abc"), QCryptographicHash::Md5).toHex());
    QCOMPARE(key, QStringLiteral("{c}") + md5 + QStringLiteral("{p}7_1.5#ff0000"));
    // An invalid colour adds nothing, and the size 1.0 prints as "1".
    QCOMPARE(TextProcessor::textCacheKey(QStringLiteral("{c}"), QStringLiteral("abc"),
                                         QStringLiteral("{p}"), 5, 1.0f, QColor()),
             QStringLiteral("{c}") + md5 + QStringLiteral("{p}5_1"));
    // Two texts whose digests start with a zero byte: read as text, both digests would be empty
    // and the two captions would share one image.
    QStringList zeroLed;
    // About one text in 256 has an MD5 whose first byte is 0, so two are found well within the
    // 100,000-try bound.
    for (int i = 0; zeroLed.size() < 2 && i < 100000; ++i) {
        const QString text = QStringLiteral("caption %1").arg(i);
        if (QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).at(0) == 0)
            zeroLed << text;
    }
    QCOMPARE(zeroLed.size(), 2);
    QVERIFY(TextProcessor::textCacheKey(QStringLiteral("{c}"), zeroLed[0], QStringLiteral("{p}"), 5,
                                        1.f, QColor()) !=
            TextProcessor::textCacheKey(QStringLiteral("{c}"), zeroLed[1], QStringLiteral("{p}"), 5,
                                        1.f, QColor()));
}

void TstTextProcessor::bandRects_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QRectF>("band");
    // text at l 0.1, t 0.2, r 0.4, b 0.3
    QTest::newRow("left column") << 4 << QRectF(0, 0, 0.5, 1);
    QTest::newRow("top centre") << 2 << QRectF(0, 0, 1, 0.5);
    // For a right column the band starts at l − (1 − r) = 0.1 − 0.6 = −0.5 and stretches to the
    // right edge, for a width of 1.5.
    QTest::newRow("right column") << 9 << QRectF(0.1 - 0.6, 0, 1 - (0.1 - 0.6), 1);
    QTest::newRow("centre") << 5 << QRectF(0, 0, 1, 1);
    // For a bottom band, y = t − (1 − b) = 0.2 − 0.7 = −0.5 and the height is 1.5.
    QTest::newRow("bottom centre") << 8 << QRectF(0, 0.2 - 0.7, 1, 1 - (0.2 - 0.7));
    // Positions not handled here fall back to the whole unit rectangle.
    QTest::newRow("other") << 0 << QRectF(0, 0, 1, 1);
}

void TstTextProcessor::bandRects()
{
    QFETCH(int, position);
    QFETCH(QRectF, band);
    const QRectF got = TextProcessor::textBandRect(position, 0.1, 0.2, 0.4, 0.3);
    // The expected values are built with the same subtractions, so a tight tolerance holds; the
    // values are printed on failure.
    QVERIFY2(qAbs(got.x() - band.x()) < 1e-12 && qAbs(got.y() - band.y()) < 1e-12 &&
                 qAbs(got.width() - band.width()) < 1e-12 &&
                 qAbs(got.height() - band.height()) < 1e-12,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(got.x())
                            .arg(got.y())
                            .arg(got.width())
                            .arg(got.height())));
    // clamps
    QCOMPARE(TextProcessor::textBandRect(1, 0.6, 0, 0.9, 1).width(), 1.0);
}

void TstTextProcessor::emptyPassLists()
{
    Rig rig;
    TextProcessor &processor = rig.processor;
    dxresource *frame = rig.frame;
    // The slot starts out holding the frame; an empty pass list must leave it unchanged.
    dxresource *slot = frame;
    QCOMPARE(processor.renderEffectEntries(&rig.context, QStringLiteral("{c}"), QRectF(0, 0, 1, 1),
                                           0, true, {}, 0.5f, &slot),
             plat::kOk);
    QCOMPARE(slot, frame);
    dxresource *out = frame; // overwritten without being looked at
    QCOMPARE(processor.renderEffectEntriesFromView(&rig.context, QStringLiteral("{c}"),
                                                   QRectF(0, 0, 1, 1), 0, true, frame->srv(), {},
                                                   0.5f, &out),
             plat::kOk);
    // The variant that works from a view sets its output to null when there is nothing to draw.
    QVERIFY(!out);
}

// Over the same frame with the same inputs the caption is the kept picture: byte for byte what
// a processor that never saw the clip draws. A frame that changed in place is drawn anew.
void TstTextProcessor::keptCaptionOverTheSameFrame_data()
{
    QTest::addColumn<QString>("preset");
    for (const QString &p : rasterPresets())
        QTest::newRow(qPrintable(p)) << p;
}

void TstTextProcessor::keptCaptionOverTheSameFrame()
{
    QFETCH(QString, preset);
    auto clip = texttest::textClip(preset, QStringLiteral("Kept caption"), 0, 10 * kSecond);
    // 4 s appears twice, so the repeat must come from the kept caption. 2 s + 10,000 ticks tests a
    // time close to an earlier one.
    const QList<qint64> times{kSecond / 2, 2 * kSecond, 2 * kSecond + 10000, 3 * kSecond,
                              4 * kSecond, 4 * kSecond, 9 * kSecond};
    Rig rig;
    for (qint64 time : times) {
        // A Rig that never saw the clip gives the reference picture for each time.
        Rig fresh;
        const QImage expected = fresh.at(clip, time);
        QCOMPARE(rig.at(clip, time), expected);
    }
    QVERIFY(rig.processor.hasKeptCaption(clip->uuid()));

    // The same texture with other pixels: not the kept caption.
    QImage other = texttest::sampleFrame(kFrame).mirrored(true, true);
    Rig changed;
    // The Rig's own frame is released before it is replaced, so the destructor releases only the
    // new one.
    changed.frame->release();
    changed.frame = changed.context.frame(other);
    const QImage expected = changed.at(clip, 3 * kSecond);
    dxresource *scratch = rig.context.frame(other);
    // This overwrites the pixels of the same texture object in place; both frames have the same
    // size, so the byte counts match.
    std::memcpy(rig.frame->texture()->row(0), scratch->texture()->row(0),
                scratch->texture()->sizeInBytes());
    scratch->release();
    // The kept caption must not be reused: the result must equal what a fresh Rig draws over the
    // mirrored frame.
    QCOMPARE(rig.at(clip, 3 * kSecond), expected);
}

// Whatever of the caption's clip changes, the next frame shows the change: nothing kept for the
// old clip is laid over the frame.
void TstTextProcessor::clipChangeDropsKeptPictures_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << QString(P::Stone) << QString(ClipProperties::Html)
                          << QVariant(QStringLiteral("Another"));
    QTest::newRow("text, plain preset") << QString(P::NoPreset) << QString(ClipProperties::Html)
                                        << QVariant(QStringLiteral("Another"));
    QTest::newRow("preset") << QString(P::Stone) << QString(ClipProperties::TextPreset)
                            << QVariant(QString(P::Magic));
    QTest::newRow("size") << QString(P::Classic) << QString(ClipProperties::TextSize)
                          << QVariant(0.5);
    QTest::newRow("position") << QString(P::Classic) << QString(ClipProperties::TextPosition)
                              << QVariant(7);
    QTest::newRow("colour") << QString(P::Classic) << QString(ClipProperties::TextColor)
                            << QVariant(QColor(Qt::green));
}

void TstTextProcessor::clipChangeDropsKeptPictures()
{
    QFETCH(QString, preset);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    auto clip = texttest::textClip(preset, QStringLiteral("Caption"), 0, 10 * kSecond);
    Rig rig;
    const QImage before = rig.at(clip, 3 * kSecond);
    // The second draw of the same frame gives the same picture.
    QCOMPARE(rig.at(clip, 3 * kSecond), before);
    clip->setProperty(property, value);
    Rig fresh;
    const QImage expected = fresh.at(clip, 3 * kSecond);
    // Guards the test itself: the changed property must really alter the picture.
    QVERIFY(expected != before);
    QCOMPARE(rig.at(clip, 3 * kSecond), expected);
}

void TstTextProcessor::dropClipForgetsItsTextImages()
{
    Rig rig;
    auto one = texttest::textClip(P::Classic, QStringLiteral("One"), 0, 4 * kSecond,
                                  QStringLiteral("{one}"));
    auto two = texttest::textClip(P::Classic, QStringLiteral("Two"), 0, 4 * kSecond,
                                  QStringLiteral("{two}"));
    // A caption is kept once its frame comes again.
    const QImage first = rig.at(one, 2 * kSecond);
    rig.at(two, 2 * kSecond);
    // After a single draw, the caption of {one} is not kept yet.
    QVERIFY(!rig.processor.hasKeptCaption(QStringLiteral("{one}")));
    QCOMPARE(rig.at(one, 2 * kSecond), first);
    rig.at(two, 2 * kSecond);
    // Each clip has its own cached text image.
    QCOMPARE(rig.processor.textImageCache()->count(), 2);
    QVERIFY(rig.processor.hasKeptCaption(QStringLiteral("{one}")));
    // Dropping {one} removes its text image, its rect and its kept caption, and leaves everything
    // of {two} alone.
    rig.processor.dropClip(QStringLiteral("{one}"));
    QCOMPARE(rig.processor.textImageCache()->count(), 1);
    QCOMPARE(rig.processor.textRectCount(), 1);
    QVERIFY(!rig.processor.hasKeptCaption(QStringLiteral("{one}")));
    QVERIFY(rig.processor.hasKeptCaption(QStringLiteral("{two}")));
    // Drawn again from the start, the same picture.
    QCOMPARE(rig.at(one, 2 * kSecond), first);
}

QTEST_MAIN(TstTextProcessor)
#include "tst_textprocessor.moc"
