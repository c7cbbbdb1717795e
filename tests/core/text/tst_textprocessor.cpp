#include "core/text/textpresetids.h"
#include "core/text/textprocessor.h"
#include "shared/simpleimagecache.h"
#include "textfixture.h"

#include <QCryptographicHash>
#include <QTest>

namespace P = TextPresetIds;
using texttest::kSecond;

namespace {
const QSize kFrame(320, 180);

int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

QStringList rasterPresets()
{
    return {P::NoPreset, P::Glass, P::Classic,   P::Vertigo, P::Blockbuster, P::Cowboy, P::Book,
            P::Massacre, P::Stone, P::WildWest,  P::Archive, P::Mist,        P::Berry,  P::Verda,
            P::Magic,    P::Bloom, P::NightKing, P::Wild,    P::ThinSpaced};
}
} // namespace

class TstTextProcessor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyPresetLaysItsCaptionOver_data();
    void everyPresetLaysItsCaptionOver();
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
};

void TstTextProcessor::initTestCase()
{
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
    texttest::Context context(kFrame);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    const QImage frameImage = texttest::sampleFrame(kFrame);
    dxresource *frame = context.frame(frameImage);
    const int baseline = context.texturesInUse();
    auto clip = texttest::textClip(preset, QStringLiteral("Caption"), 0, 4 * kSecond);
    dxresource *out = nullptr;
    const plat::Result hr =
        processor.renderTextClip(clip, &context, frame->srv(), &out, 2 * kSecond, -1, -1, 0);
    QCOMPARE(hr, plat::kOk);
    QVERIFY(out);
    const QImage result = texttest::Context::image(out);
    QVERIFY2(differingPixels(result, frameImage) > 200,
             qPrintable(QString::number(differingPixels(result, frameImage))));
    out->release();
    // only the clip's kept textures stay taken
    int kept = 0;
    for (const auto &textures : context.states)
        kept += textures.size();
    QCOMPARE(context.texturesInUse(), baseline + kept);
    frame->release();
}

void TstTextProcessor::beforeClipStartNothing()
{
    texttest::Context context(kFrame);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    auto clip = texttest::textClip(P::Classic, QStringLiteral("x"), 5 * kSecond, 4 * kSecond);
    dxresource *out = nullptr;
    QCOMPARE(processor.renderTextClip(clip, &context, frame->srv(), &out, 4 * kSecond, -1, -1, 0),
             plat::kOk);
    QVERIFY(!out);
    QCOMPARE(processor.textImageCache()->count(), 0);
    frame->release();
}

void TstTextProcessor::windowWithoutOutroKeepsCaption()
{
    // a 2 s clip: no outro, so after the window the caption stays (fade-out runs at progress 1)
    texttest::Context context(kFrame);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    const QImage frameImage = texttest::sampleFrame(kFrame);
    dxresource *frame = context.frame(frameImage);
    auto clip = texttest::textClip(P::Classic, QStringLiteral("Stay"), 0, 2 * kSecond);
    dxresource *out = nullptr;
    QCOMPARE(processor.renderTextClip(clip, &context, frame->srv(), &out, 3 * kSecond, -1, -1, 0),
             plat::kOk);
    QVERIFY(out);
    QVERIFY(differingPixels(texttest::Context::image(out), frameImage) > 100);
    out->release();
    frame->release();
}

void TstTextProcessor::afterOutroNothing()
{
    texttest::Context context(kFrame);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    auto clip = texttest::textClip(P::Classic, QStringLiteral("Gone"), 0, 10 * kSecond);
    dxresource *out = nullptr;
    // in the outro the caption is dissolved, after the 5 s window it is gone
    QCOMPARE(processor.renderTextClip(clip, &context, frame->srv(), &out, 45000000, -1, -1, 0),
             plat::kOk);
    QVERIFY(out);
    out->release();
    out = nullptr;
    QCOMPARE(processor.renderTextClip(clip, &context, frame->srv(), &out, 6 * kSecond, -1, -1, 0),
             plat::kOk);
    QVERIFY(!out);
    frame->release();
}

void TstTextProcessor::duringLeftTransitionNoText()
{
    texttest::Context context(kFrame);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    // the preset has no background or overlay pass: with no text, nothing is handed out
    auto clip = texttest::textClip(P::NoPreset, QStringLiteral("Later"), 0, 4 * kSecond);
    dxresource *out = nullptr;
    QCOMPARE(processor.renderTextClip(clip, &context, frame->srv(), &out, kSecond / 2, 0, kSecond,
                                      4 * kSecond),
             plat::kOk);
    QVERIFY(!out);
    frame->release();
}

void TstTextProcessor::presetTableConsultedOnce()
{
    texttest::Context context(kFrame);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    auto clip =
        texttest::textClip(QStringLiteral("{unknown}"), QStringLiteral("u"), 0, 4 * kSecond);
    for (int i = 0; i < 2; ++i) {
        dxresource *out = nullptr;
        processor.renderTextClip(clip, &context, frame->srv(), &out, (2 + i) * kSecond, -1, -1, 0);
        QVERIFY(out);
        out->release();
    }
    QCOMPARE(processor.presetEffectsCount(), 1);
    frame->release();
}

void TstTextProcessor::colourChangesKeyOnlyForColourPresets()
{
    for (const QString &preset : {QString(P::Classic), QString(P::Berry)}) {
        texttest::Context context(kFrame, 0); // no kept text texture: every frame from the image
        TextProcessor processor;
        processor.setTargetSize(kFrame);
        dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
        auto clip = texttest::textClip(preset, QStringLiteral("Colour"), 0, 4 * kSecond);
        QImage shown[2];
        for (int i = 0; i < 2; ++i) {
            clip->setProperty(ClipProperties::TextColor,
                              i == 0 ? QColor(Qt::red) : QColor(Qt::blue));
            dxresource *out = nullptr;
            processor.renderTextClip(clip, &context, frame->srv(), &out, 2 * kSecond, -1, -1, 0);
            QVERIFY(out);
            shown[i] = texttest::Context::image(out);
            out->release();
        }
        const bool colourPreset = preset == P::Classic;
        QCOMPARE(processor.textImageCache()->count(), colourPreset ? 2 : 1);
        QCOMPARE(shown[0] != shown[1], colourPreset);
        frame->release();
    }
}

void TstTextProcessor::targetSizeClearsTextImages()
{
    texttest::Context context(kFrame);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    auto clip = texttest::textClip(P::Stone, QStringLiteral("Size"), 0, 4 * kSecond);
    dxresource *out = nullptr;
    processor.renderTextClip(clip, &context, frame->srv(), &out, 2 * kSecond, -1, -1, 0);
    QVERIFY(out);
    out->release();
    QCOMPARE(processor.textImageCache()->count(), 1);
    QCOMPARE(processor.textRectCount(), 1);
    const int textures = processor.textureImageCache()->count();
    QVERIFY(textures > 0);
    processor.setTargetSize(QSize(160, 90));
    QCOMPARE(processor.textImageCache()->count(), 0);
    QCOMPARE(processor.textRectCount(), 0);
    QCOMPARE(processor.textureImageCache()->count(), textures);
    QCOMPARE(processor.targetSize(), QSize(160, 90));
    frame->release();
}

void TstTextProcessor::textureImagesRefitLazily()
{
    texttest::Context context(kFrame, 0);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    auto clip = texttest::textClip(P::Stone, QStringLiteral("Refit"), 0, 4 * kSecond);
    const QString path = QStringLiteral(":/textures/rango-dirty.jpg");
    dxresource *out = nullptr;
    processor.renderTextClip(clip, &context, frame->srv(), &out, 2 * kSecond, -1, -1, 0);
    out->release();
    QCOMPARE(processor.textureImageCache()->get(path).size(), kFrame);
    // a smaller target: the cached image no longer fits and is decoded again at the new size
    processor.setTargetSize(QSize(160, 90));
    out = nullptr;
    processor.renderTextClip(clip, &context, frame->srv(), &out, 2 * kSecond, -1, -1, 0);
    QVERIFY(out);
    out->release();
    QCOMPARE(processor.textureImageCache()->get(path).size(), QSize(160, 90));
    // a taller target of the same width: the image still fits and stays
    processor.setTargetSize(QSize(160, 120));
    out = nullptr;
    processor.renderTextClip(clip, &context, frame->srv(), &out, 2 * kSecond, -1, -1, 0);
    out->release();
    QCOMPARE(processor.textureImageCache()->get(path).size(), QSize(160, 90));
    frame->release();
}

void TstTextProcessor::keptTextTextureIsReused()
{
    texttest::Context context(kFrame); // options 0x31
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    auto clip = texttest::textClip(P::Stone, QStringLiteral("Keep"), 0, 4 * kSecond);
    QImage shown[2];
    for (int i = 0; i < 2; ++i) {
        dxresource *out = nullptr;
        processor.renderTextClip(clip, &context, frame->srv(), &out, 2 * kSecond, -1, -1, 0);
        QVERIFY(out);
        shown[i] = texttest::Context::image(out);
        out->release();
        if (i == 0) {
            QVERIFY(context.clipTexture(clip->uuid(), QStringLiteral("text")));
            QVERIFY(
                context.clipTexture(clip->uuid(), QStringLiteral(":/textures/rango-dirty.jpg")));
            processor.clearTextImages(); // the kept texture serves: the image is not needed
        }
    }
    QCOMPARE(shown[1], shown[0]);
    QCOMPARE(processor.textImageCache()->count(), 1);
    frame->release();
}

void TstTextProcessor::cacheKeyIsHexDigest()
{
    const QString key =
        TextProcessor::textCacheKey(QStringLiteral("{c}"), QStringLiteral("abc"),
                                    QStringLiteral("{p}"), 7, 1.5f, QColor(Qt::red));
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("abc"), QCryptographicHash::Md5).toHex());
    QCOMPARE(key, QStringLiteral("{c}") + md5 + QStringLiteral("{p}7_1.5#ff0000"));
    QCOMPARE(TextProcessor::textCacheKey(QStringLiteral("{c}"), QStringLiteral("abc"),
                                         QStringLiteral("{p}"), 5, 1.0f, QColor()),
             QStringLiteral("{c}") + md5 + QStringLiteral("{p}5_1"));
    // Two texts whose digests start with a zero byte: read as text, both digests would be empty
    // and the two captions would share one image.
    QStringList zeroLed;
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
    QTest::newRow("right column") << 9 << QRectF(0.1 - 0.6, 0, 1 - (0.1 - 0.6), 1);
    QTest::newRow("centre") << 5 << QRectF(0, 0, 1, 1);
    QTest::newRow("bottom centre") << 8 << QRectF(0, 0.2 - 0.7, 1, 1 - (0.2 - 0.7));
    QTest::newRow("other") << 0 << QRectF(0, 0, 1, 1);
}

void TstTextProcessor::bandRects()
{
    QFETCH(int, position);
    QFETCH(QRectF, band);
    const QRectF got = TextProcessor::textBandRect(position, 0.1, 0.2, 0.4, 0.3);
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
    texttest::Context context(kFrame);
    TextProcessor processor;
    processor.setTargetSize(kFrame);
    dxresource *frame = context.frame(texttest::sampleFrame(kFrame));
    dxresource *slot = frame;
    QCOMPARE(processor.renderEffectEntries(&context, QStringLiteral("{c}"), QRectF(0, 0, 1, 1), 0,
                                           true, {}, 0.5f, &slot),
             plat::kOk);
    QCOMPARE(slot, frame);
    dxresource *out = frame; // overwritten without being looked at
    QCOMPARE(processor.renderEffectEntriesFromView(&context, QStringLiteral("{c}"),
                                                   QRectF(0, 0, 1, 1), 0, true, frame->srv(), {},
                                                   0.5f, &out),
             plat::kOk);
    QVERIFY(!out);
    frame->release();
}

QTEST_MAIN(TstTextProcessor)
#include "tst_textprocessor.moc"
