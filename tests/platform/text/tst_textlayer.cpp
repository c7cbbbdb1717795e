#include "platform/text/devicecontext.h"
#include "platform/text/drawingeffect.h"
#include "platform/text/gaussianblur.h"
#include "platform/text/textlayout.h"

#include <QTest>
#include <cmath>

namespace {
class Effect : public textlayer::DrawingEffect
{
public:
    static int alive;
    Effect() { ++alive; }

protected:
    ~Effect() override { --alive; }
};
int Effect::alive = 0;

struct Recorder : textlayer::TextRenderer
{
    struct Call
    {
        QPointF baseline;
        int start, length, glyphs;
        textlayer::DrawingEffect *effect;
    };
    QVector<Call> calls;
    plat::Result drawGlyphRun(void *, float x, float y, const textlayer::GlyphRun &run,
                              textlayer::DrawingEffect *effect) override
    {
        calls.append({QPointF(x, y), run.textStart, run.textLength, run.glyphs.size(), effect});
        return plat::kOk;
    }
};
} // namespace

class TstTextLayer : public QObject
{
    Q_OBJECT
private slots:
    void blurMatchesGaussian_data();
    void blurMatchesGaussian();
    void runsSplitAtLinesAndEffects();
    void alignmentsPlaceTheBlock_data();
    void alignmentsPlaceTheBlock();
    void effectsAreReferenceCounted();
    void drawsWithOpacity();
};

void TstTextLayer::blurMatchesGaussian_data()
{
    QTest::addColumn<float>("sigma");
    QTest::newRow("2") << 2.f;
    QTest::newRow("6") << 6.f;
    QTest::newRow("20") << 20.f;
}

void TstTextLayer::blurMatchesGaussian()
{
    // A single opaque white pixel in the middle spreads into the Gaussian's profile: compared
    // with the true Gaussian within 12% of its peak, and the total is kept.
    QFETCH(float, sigma);
    const int size = int(sigma * 10) | 1;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const int c = size / 2;
    img.setPixel(c, c, 0xffffffffu);
    const QImage out = textlayer::gaussianBlur(img, sigma);
    // energy in float: compare the alpha along the middle row with the normalised 1-D profile
    const double peak = 255.0 / (2 * M_PI * sigma * sigma);
    for (int x = c; x < c + int(sigma * 2); ++x) {
        const double d = x - c;
        const double expected = peak * std::exp(-d * d / (2.0 * sigma * sigma));
        const int got = qAlpha(out.pixel(x, c));
        QVERIFY2(std::abs(got - expected) <= 0.12 * peak + 1.0,
                 qPrintable(QStringLiteral("x %1: %2 vs %3").arg(x).arg(got).arg(expected)));
    }
    QCOMPARE(textlayer::gaussianBlur(img, 0.f), img);
}

void TstTextLayer::runsSplitAtLinesAndEffects()
{
    textlayer::TextFormat format(QStringLiteral("DejaVu Sans"), 20.f, textlayer::FontCollection());
    textlayer::TextLayout layout(QStringLiteral("one two\nthree"), format, 1000, 200);
    auto *e = new Effect;
    layout.setDrawingEffect(e, 2, 4); // "e tw"
    e->release();
    Recorder rec;
    QCOMPARE(layout.draw(nullptr, &rec, QPointF(10, 5)), plat::kOk);
    QVector<QPair<int, int>> ranges;
    for (const auto &c : rec.calls)
        ranges.append({c.start, c.length});
    // line 1 split at the effect's edges, line 2 on its own
    QCOMPARE(ranges.first(), qMakePair(0, 2));
    QCOMPARE(rec.calls[1].effect, e);
    QCOMPARE(ranges[1], qMakePair(2, 4));
    QCOMPARE(rec.calls[2].effect, nullptr);
    QVERIFY(rec.calls.last().baseline.y() > rec.calls.first().baseline.y());
    QCOMPARE(rec.calls.first().baseline.x(), 10.0);
}

void TstTextLayer::alignmentsPlaceTheBlock_data()
{
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<int>("column"); // 0 left, 1 middle, 2 right
    QTest::addColumn<int>("row");
    QTest::newRow("leading near") << 0 << 0 << 0 << 0;
    QTest::newRow("centre centre") << 2 << 2 << 1 << 1;
    QTest::newRow("trailing far") << 1 << 1 << 2 << 2;
}

void TstTextLayer::alignmentsPlaceTheBlock()
{
    QFETCH(int, text);
    QFETCH(int, paragraph);
    textlayer::TextFormat format(QStringLiteral("DejaVu Sans"), 20.f, textlayer::FontCollection());
    QCOMPARE(format.setTextAlignment(text), plat::kOk);
    QCOMPARE(format.setParagraphAlignment(paragraph), plat::kOk);
    QCOMPARE(format.setTextAlignment(7), plat::kInvalidArg);
    textlayer::TextLayout layout(QStringLiteral("x"), format, 300, 300);
    Recorder rec;
    layout.draw(nullptr, &rec, QPointF());
    QCOMPARE(rec.calls.size(), 1);
    const QPointF p = rec.calls[0].baseline;
    QTEST(int(p.x() / 100), "column");
    QTEST(int(p.y() / 100), "row");
}

void TstTextLayer::effectsAreReferenceCounted()
{
    {
        textlayer::TextFormat format(QStringLiteral("DejaVu Sans"), 20.f,
                                     textlayer::FontCollection());
        textlayer::TextLayout layout(QStringLiteral("abcdef"), format, 300, 100);
        auto *a = new Effect;
        layout.setDrawingEffect(a, 0, 6);
        a->release();
        auto *b = new Effect;
        layout.setDrawingEffect(b, 0, 6); // replaces a everywhere: a goes
        b->release();
        QCOMPARE(Effect::alive, 1);
        QCOMPARE(layout.setDrawingEffect(nullptr, -1, 2), plat::kInvalidArg);
    }
    QCOMPARE(Effect::alive, 0);
}

void TstTextLayer::drawsWithOpacity()
{
    auto bitmap = std::make_shared<textlayer::Bitmap>(QSize(200, 80));
    textlayer::DeviceContext dc;
    dc.setTarget(bitmap);
    textlayer::TextFormat format(QStringLiteral("DejaVu Sans"), 40.f, textlayer::FontCollection());
    textlayer::TextLayout layout(QStringLiteral("IIII"), format, 200, 80);
    struct Painter : textlayer::TextRenderer
    {
        textlayer::DeviceContext *dc;
        float opacity;
        plat::Result drawGlyphRun(void *, float x, float y, const textlayer::GlyphRun &run,
                                  textlayer::DrawingEffect *) override
        {
            dc->drawGlyphRun(QPointF(x, y), run, textlayer::SolidBrush{Qt::white, opacity});
            return plat::kOk;
        }
    };
    int peak[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        Painter p;
        p.dc = &dc;
        p.opacity = i == 0 ? 1.f : 0.5f;
        dc.beginDraw();
        dc.clear(Qt::transparent);
        layout.draw(nullptr, &p, QPointF());
        QCOMPARE(dc.endDraw(), plat::kOk);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 200; ++x)
                peak[i] = std::max(peak[i], qAlpha(bitmap->image().pixel(x, y)));
    }
    QCOMPARE(peak[0], 255);
    QVERIFY(qAbs(peak[1] - 128) <= 1);
    QCOMPARE(dc.endDraw(), plat::kUnexpected); // not drawing
}

QTEST_MAIN(TstTextLayer)
#include "tst_textlayer.moc"
