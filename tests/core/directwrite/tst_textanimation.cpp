/*
 * Tests per-glyph text animation. TextAnimationTrack looks up keyframes; TextAnimator::progressAt
 * maps a glyph index to a progress value through slots, windows, word grouping, seeded order,
 * amount and easing; AnimatedTextRenderer::applyAnimations turns an animator's property tracks
 * into matrices, opacity and blur. The window helper builds animators from track defaults only, so
 * at time 0 progress depends on the glyph index alone.
 */
#include "core/directwrite/animatedtextrenderer.h"
#include "core/directwrite/textanimationcollection.h"
#include "core/directwrite/textanimator.h"

#include <QTest>
#include <memory>

namespace P = TextAnimationProperty;

namespace {
// The start, end and offset tracks get no keyframes, so valueAt returns these defaults at any
// time. Below, shape 0 is used as a square window and shape 1 as a ramp.
TextAnimator window(float start, float end, float offset, int count, int shape = 0)
{
    TextAnimator a;
    a.startTrack.defaultValue = start;
    a.endTrack.defaultValue = end;
    a.offsetTrack.defaultValue = offset;
    a.count = count;
    a.shape = shape;
    return a;
}
// Owns the raw pointer filled in by create and deletes it at scope end. The tests set and read its
// matrices, opacity and blur directly.
struct Renderer
{
    Renderer() { AnimatedTextRenderer::create(1.f, &r); }
    ~Renderer() { delete r; }
    AnimatedTextRenderer *r = nullptr;
};
} // namespace

class TstTextAnimation : public QObject
{
    Q_OBJECT
private slots:
    void trackValues_data();
    void trackValues();
    void squareWindow_data();
    void squareWindow();
    void ramp_data();
    void ramp();
    void zeroWidthRampIsAStep();
    void noSlotsIsOneSlot();
    void words();
    void seededOrders();
    void amountAndEasing();
    void collection();
    void applyOffsetsAndScale();
    void opacityModes_data();
    void opacityModes();
    void laterAnimatorReplacesMatrices();
    void animationTimeTruncates_data();
    void animationTimeTruncates();
};

void TstTextAnimation::trackValues_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<float>("value");
    // With keys 0→0 and 600→1, time 300 interpolates to 0.5. Times outside the keys clamp to the
    // nearest key's value.
    QTest::newRow("middle") << 300 << 0.5f;
    QTest::newRow("before first") << -10 << 0.f;
    QTest::newRow("after last") << 900 << 1.f;
    QTest::newRow("at last") << 600 << 1.f;
    QTest::newRow("at first") << 0 << 0.f;
}

void TstTextAnimation::trackValues()
{
    // The third argument is the default that valueAt returns while the track has no keyframes.
    TextAnimationTrack t(0.f, 1.f, 0.25f);
    QCOMPARE(t.valueAt(123), 0.25f); // no keyframes: the default
    t.setKeyframe(0, 0.f);
    t.setKeyframe(600, 1.f);
    QFETCH(int, time);
    QTEST(t.valueAt(time), "value");
}

void TstTextAnimation::squareWindow_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("end");
    QTest::addColumn<int>("glyph");
    QTest::addColumn<float>("progress");
    // With 10 slots, glyph i covers i/10..(i+1)/10, and progress is the fraction of that slot
    // inside the window. Glyph 6's slot, 0.6..0.7, lies past the end. A window from 0.35 covers
    // half of glyph 3's slot, 0.3..0.4, giving 0.5.
    QTest::newRow("glyph 3 inside") << 0.2f << 0.6f << 3 << 1.f;
    QTest::newRow("glyph 1 before") << 0.2f << 0.6f << 1 << 0.f;
    QTest::newRow("glyph 5 inside") << 0.2f << 0.6f << 5 << 1.f;
    QTest::newRow("glyph 6 after") << 0.2f << 0.6f << 6 << 0.f;
    QTest::newRow("half covered") << 0.35f << 0.6f << 3 << 0.5f;
    QTest::newRow("start after end: swapped") << 0.6f << 0.2f << 3 << 1.f;
}

void TstTextAnimation::squareWindow()
{
    QFETCH(float, start);
    QFETCH(float, end);
    QFETCH(int, glyph);
    QFETCH(float, progress);
    TextAnimator a = window(start, end, 0.f, 10);
    QVERIFY(qAbs(a.progressAt(glyph, 0) - progress) < 1e-5f);
}

void TstTextAnimation::ramp_data()
{
    QTest::addColumn<int>("glyph");
    QTest::addColumn<float>("progress");
    // Glyph 0's slot centre 0.125, shifted by offset 0.1, over the 0.35 window gives about 0.071.
    // Glyph 2's centre 0.625 gives 1.5, which comes out clamped to 1.
    QTest::newRow("glyph 0") << 0 << float((0.125 - 0.1) / 0.35);
    QTest::newRow("glyph 2") << 2 << 1.f;
}

void TstTextAnimation::ramp()
{
    QFETCH(int, glyph);
    QFETCH(float, progress);
    TextAnimator a = window(0.f, 0.35f, 0.1f, 4, 1);
    QVERIFY(qAbs(a.progressAt(glyph, 0) - progress) < 1e-4f);
}

void TstTextAnimation::zeroWidthRampIsAStep()
{
    // Start equals end, so the ramp has zero width. It must act as a step rather than divide by
    // zero; glyph 1 checks that no NaN comes out.
    TextAnimator a = window(0.5f, 0.5f, 0.f, 4, 1);
    QCOMPARE(a.progressAt(0, 0), 0.f); // centre 0.125, before the step
    QCOMPARE(a.progressAt(3, 0), 1.f); // centre 0.875, past it
    QVERIFY(!qIsNaN(a.progressAt(1, 0)));
}

void TstTextAnimation::noSlotsIsOneSlot()
{
    // A count of 0 behaves as a single slot spanning 0..1, so a 0..1 window fully covers glyph 0.
    TextAnimator a = window(0.f, 1.f, 0.f, 0);
    QCOMPARE(a.progressAt(0, 0), 1.f);
    QVERIFY(!qIsNaN(window(0.2f, 0.4f, 0.f, 0).progressAt(3, 0)));
}

void TstTextAnimation::words()
{
    // The list ends with the string length: 9 here, and 0 for an empty string. A word starts at
    // the first non-space character after spaces.
    QCOMPARE(computeWordStarts(QStringLiteral("ab  cdefg")), (QVector<int>{0, 4, 9}));
    QCOMPARE(computeWordStarts(QString()), (QVector<int>{0}));
    // a combining mark does not start a word
    QCOMPARE(computeWordStarts(QStringLiteral(" \u0301a b")), (QVector<int>{2, 4, 5}));
    TextAnimator a = window(0.f, 0.5f, 0.f, 9);
    // With word grouping, the two words split the 0..1 range, so glyph 5 in "cdefg" falls outside
    // the 0..0.5 window.
    a.basis = 3;
    a.wordStarts = computeWordStarts(QStringLiteral("ab  cdefg"));
    QCOMPARE(a.progressAt(0, 0), 1.f); // first word: slot 0..0.5
    QCOMPARE(a.progressAt(1, 0), 1.f);
    QCOMPARE(a.progressAt(5, 0), 0.f); // second word: slot 0.5..1
}

void TstTextAnimation::seededOrders()
{
    // The order depends only on the seed and is a permutation of 0..n-1; the sort below checks
    // every index appears once.
    const std::vector<int> zero = shuffledOrder(0, 10);
    const std::vector<int> fifteen = shuffledOrder(15, 10);
    QCOMPARE(shuffledOrder(0, 10), zero);
    QVERIFY(zero != fifteen);
    std::vector<int> sorted = zero;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 10; ++i)
        QCOMPARE(sorted[std::size_t(i)], i);
    // seed -1: text order and an empty cache
    TextAnimator a = window(0.f, 0.1f, 0.f, 10);
    QCOMPARE(a.progressAt(0, 0), 1.f);
    QVERIFY(a.order.empty());
    // Once a seed is set, the next progressAt fills and caches order with shuffledOrder(seed,
    // count).
    a.seed = 0;
    a.progressAt(0, 0);
    QCOMPARE(a.order, zero);
    // glyph i takes slot order[i]
    const int slotZeroGlyph = int(std::find(zero.begin(), zero.end(), 0) - zero.begin());
    QCOMPARE(a.progressAt(slotZeroGlyph, 0), 1.f);
}

void TstTextAnimation::amountAndEasing()
{
    TextAnimator a = window(0.f, 1.f, 0.f, 1);
    // A fully covered glyph returns the amount itself, so amount multiplies progress and may be
    // negative.
    a.amountTrack.defaultValue = -0.63f;
    QCOMPARE(a.progressAt(0, 0), -0.63f);
    a.amountTrack.defaultValue = 1.f;
    a.shape = 7;
    QCOMPARE(a.progressAt(0, 0), 0.f);
    TextAnimator ramp = window(0.f, 1.f, 0.f, 4, 1);
    // The easing curve is applied to the ramp's linear value, 0.125 for glyph 0 of 4.
    ramp.easing = QEasingCurve(QEasingCurve::InBack);
    const float p = ramp.progressAt(0, 0); // linear 0.125
    QCOMPARE(p, float(QEasingCurve(QEasingCurve::InBack).valueForProgress(0.125)));
    QVERIFY(p < 0.f); // InBack dips below zero
}

void TstTextAnimation::collection()
{
    TextAnimationCollection *c = nullptr;
    // create hands back an object holding one reference: addRef raises it to 2, and the two
    // releases return 1 and then 0. at past the end gives nullptr.
    TextAnimationCollection::create(&c);
    QVERIFY(c);
    TextAnimator a, b;
    c->add(&a);
    c->add(&b);
    QCOMPARE(c->count(), 2);
    QCOMPARE(c->at(1), &b);
    QCOMPARE(c->at(5), nullptr);
    c->addRef();
    QCOMPARE(c->release(), 1);
    QCOMPARE(c->release(), 0);
}

void TstTextAnimation::applyOffsetsAndScale()
{
    Renderer r;
    TextAnimator a;
    a.properties.insert(P::Offset, TextAnimationTrack(0, 0, 10.f));
    a.properties.insert(P::OffsetY, TextAnimationTrack(0, 0, -4.f));
    a.properties.insert(P::Scale, TextAnimationTrack(0, 0, 0.f));
    // Offset values scale with progress: 10 × 0.5 gives dx 5, and -4 × 0.5 gives dy -2.
    r.r->applyAnimations(a, 0, QPointF(100, 50), 0.5f);
    QCOMPARE(r.r->translateMatrix.dx(), 5.0);
    QCOMPARE(r.r->translateMatrix.dy(), -2.0);
    // scale 1 - q + q * 0 = 0.5 about the pivot: the pivot stays put
    QCOMPARE(r.r->scaleMatrix.map(QPointF(100, 50)), QPointF(100, 50));
    QCOMPARE(r.r->scaleMatrix.m11(), 0.5);
    TextAnimator turn;
    turn.properties.insert(P::Rotation, TextAnimationTrack(0, 0, 90.f));
    r.r->applyAnimations(turn, 0, QPointF(0, 0), 1.f);
    const QPointF p = r.r->rotateMatrix.map(QPointF(10, 0)); // clockwise on screen: +x to +y
    QVERIFY(qAbs(p.x()) < 1e-9 && qAbs(p.y() - 10) < 1e-9);
}

void TstTextAnimation::opacityModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("result"); // starting at 0.8, value 0.3, progress 0.5
    // Add gives 0.8 + (-0.2) = 0.6 and subtract gives 1.0. Modes 3, 4 and 9 produce the minimum,
    // the maximum and the value itself.
    QTest::newRow("add") << 0 << 0.8f + (0.3f - 0.5f);
    QTest::newRow("subtract") << 1 << 0.8f - (0.3f - 0.5f);
    QTest::newRow("minimum") << 3 << 0.3f;
    QTest::newRow("maximum") << 4 << 0.8f;
    QTest::newRow("replace") << 9 << 0.3f;
}

void TstTextAnimation::opacityModes()
{
    QFETCH(int, mode);
    Renderer r;
    TextAnimator a;
    a.properties.insert(P::Opacity, TextAnimationTrack(0, 1, 0.3f));
    a.opacityMode = mode;
    r.r->opacity = 0.8f;
    r.r->applyAnimations(a, 0, QPointF(), 0.5f);
    QTEST(r.r->opacity, "result");
}

void TstTextAnimation::laterAnimatorReplacesMatrices()
{
    Renderer r;
    TextAnimator first, second;
    first.properties.insert(P::OffsetX, TextAnimationTrack(0, 0, 10.f));
    second.properties.insert(P::OffsetX, TextAnimationTrack(0, 0, 3.f));
    first.properties.insert(P::Blur, TextAnimationTrack(0, 1, 0.25f));
    second.properties.insert(P::Blur, TextAnimationTrack(0, 1, 0.5f));
    // The second call rebuilds the translation from its own offset, so dx is 3 and not 13. Blur
    // adds across calls, 0.25 + 0.5.
    r.r->applyAnimations(first, 0, QPointF(), 1.f);
    r.r->applyAnimations(second, 0, QPointF(), 1.f);
    QCOMPARE(r.r->translateMatrix.dx(), 3.0);
    QCOMPARE(r.r->blur, 0.75f); // blur accumulates
}

void TstTextAnimation::animationTimeTruncates_data()
{
    QTest::addColumn<float>("fraction");
    QTest::addColumn<int>("time");
    // The fraction is scaled by 1000 and truncated toward zero. -0.5 becomes 0, and 999.9 becomes
    // 999.
    QTest::newRow("negative truncates to 0") << -0.0005f << 0;
    QTest::newRow("half") << 0.5f << 500;
    QTest::newRow("end") << 1.f << 1000;
    QTest::newRow("0.9999") << 0.9999f << 999;
}

void TstTextAnimation::animationTimeTruncates()
{
    QFETCH(float, fraction);
    QTEST(animationTime(fraction), "time");
}

QTEST_GUILESS_MAIN(TstTextAnimation)
#include "tst_textanimation.moc"
