// The seven coded transitions: eased constants, the quad's world matrix, and their pictures at
// the start, middle and end.

#include "core/dxcore/effects/transitionfactory.h"
#include "core/dxcore/matrixfunctions.h"
#include "core/dxcore/shadercatalogue.h"
#include "enginefixture.h"
#include "programharness.h"

#include <QEasingCurve>
#include <QtTest>
#include <cmath>
#include <cstring>

namespace {

const QString kAll[] = {
    QString::fromLatin1(transitionFactory::kLayout),
    QString::fromLatin1(transitionFactory::kElasticFall),
    QString::fromLatin1(transitionFactory::kElasticZoom),
    QString::fromLatin1(transitionFactory::kWarpSimple),
    QString::fromLatin1(transitionFactory::kSpin180),
    QString::fromLatin1(transitionFactory::kEdgeSimple),
    QString::fromLatin1(transitionFactory::kEdgeBounce),
};

float eased(QEasingCurve::Type type, float p)
{
    return float(QEasingCurve(type).valueForProgress(p));
}

} // namespace

class TestTransitionFactory : public QObject
{
    Q_OBJECT

private slots:
    void supported();
    void programsInTheApplicationCatalogue();
    void ends_data();
    void ends();
    void layoutBlock();
    void elasticFallStretchesWhileOvershooting();
    void elasticZoomBlock_data();
    void elasticZoomBlock();
    void warpBlock();
    void spinBlock();
    void edgeSimpleTurnsAboutLeftThenRight();
    void edgeBounceTurnsAboutBottom();
    void engineStateRestored();
    void progressOutsideRangeIgnored();
    void middlePictures_data();
    void middlePictures();

private:
    QImage draw(const QString &id, float p);
    fxtest::EngineFixture fx;
};

QImage TestTransitionFactory::draw(const QString &id, float p)
{
    const fxtest::Picture a = fx.texture(fxtest::ramp());
    const fxtest::Picture b = fx.texture(fxtest::ramp2());
    const fxtest::Picture out = fx.texture(64, 36);
    transitionFactory t(id);
    t.setProgress(p);
    gfx::ShaderResourceView *inputs[2] = {a.srv.get(), b.srv.get()};
    if (plat::failed(t.apply(fx.engine.get(), inputs, 2, out.rtv.get(), true, QRectF())))
        return {};
    return out.image();
}

void TestTransitionFactory::supported()
{
    for (const QString &id : kAll) {
        QVERIFY(transitionFactory(id).isSupported());
        QVERIFY(!transitionFactory(id.toLower()).isSupported());
    }
    QVERIFY(
        !transitionFactory::isSupported(QStringLiteral("{D7D80A6A-CD3E-4390-B9F2-D2BD30C5061E}")));
    QCOMPARE(transitionFactory(kAll[0]).name, QStringLiteral("transition factory"));
}

void TestTransitionFactory::programsInTheApplicationCatalogue()
{
    // The library's programs sit beside the engine's own in the one catalogue of the program.
    const gfx::ProgramCatalogue &catalogue = shaderCatalogue();
    for (const QString &id : kAll)
        QVERIFY(catalogue.find(id));
    QVERIFY(catalogue.find(QStringLiteral("{868BC2F4-4FAA-470A-BBE9-F94566437F0D}")));
    QVERIFY(catalogue.find(QStringLiteral("{C844FECA-6CDD-4E96-8089-6483DC9CD014}")));
    QVERIFY(catalogue.find(QStringLiteral("{12945A11-8730-425A-BFE1-79ACA40E4432}")));
    QVERIFY(catalogue.find(QStringLiteral("{4BE968C5-B8B2-4E2D-A46B-AD794F8F3DBF}")));
}

void TestTransitionFactory::ends_data()
{
    QTest::addColumn<QString>("id");
    for (const QString &id : kAll)
        QTest::newRow(qPrintable(id)) << id;
}

void TestTransitionFactory::ends()
{
    // Outgoing picture unmoved at 0, incoming unmoved at 1 (Layout and Warp through mirroring).
    QFETCH(QString, id);
    const QImage start = draw(id, 0.0f), end = draw(id, 1.0f);
    QVERIFY(!start.isNull() && !end.isNull());
    QVERIFY2(fxtest::maxDifference(start, fxtest::ramp()) <= 1,
             qPrintable(QString::number(fxtest::maxDifference(start, fxtest::ramp()))));
    QVERIFY2(fxtest::maxDifference(end, fxtest::ramp2()) <= 1,
             qPrintable(QString::number(fxtest::maxDifference(end, fxtest::ramp2()))));
}

void TestTransitionFactory::layoutBlock()
{
    transitionFactory t(transitionFactory::kLayout);
    t.setProgress(0.3f);
    t.update();
    QCOMPARE(t.paramsSize(), 16);
    QCOMPARE(t.block()[0], eased(QEasingCurve::InOutCubic, 0.3f));
    QCOMPARE(t.block()[0], 4.0f * 0.3f * 0.3f * 0.3f);
}

void TestTransitionFactory::elasticFallStretchesWhileOvershooting()
{
    transitionFactory t(transitionFactory::kElasticFall);
    t.setProgress(0.1f);
    t.update();
    QCOMPARE(t.paramsSize(), 48);
    const float e = eased(QEasingCurve::InOutBack, 0.1f);
    QVERIFY(e < 0.0f);
    const float b = std::fabs(e) + 1.0f;
    const float *k = t.block(); // m11 m12 m21 m22 m31 m32 refx refy progress
    QCOMPARE(k[0], 1.0f / b);
    QCOMPARE(k[3], b);
    QVERIFY(k[3] > 1.0f);
    QCOMPARE(k[1], 0.0f);
    QCOMPARE(k[6], 0.5f);
    QCOMPARE(k[7], 0.5f);
    QCOMPARE(k[8], e);
    // Beyond 1 near the end: b = e.
    t.setProgress(0.9f);
    t.update();
    const float e2 = eased(QEasingCurve::InOutBack, 0.9f);
    QVERIFY(e2 > 1.0f);
    QCOMPARE(t.block()[3], e2);
}

void TestTransitionFactory::elasticZoomBlock_data()
{
    QTest::addColumn<float>("p");
    QTest::newRow("start") << 0.1f;
    QTest::newRow("middle") << 0.5f;
    QTest::newRow("end") << 0.8f;
}

void TestTransitionFactory::elasticZoomBlock()
{
    QFETCH(float, p);
    transitionFactory t(transitionFactory::kElasticZoom);
    t.setProgress(p);
    t.update();
    QEasingCurve curve(QEasingCurve::InOutBack);
    curve.setOvershoot(1.2);
    const float c = float(curve.valueForProgress(p <= 0.5f ? p : 1.0f - p));
    QCOMPARE(t.block()[0], p);
    QCOMPARE(t.block()[1], -20.0f * c);
    QCOMPARE(t.paramsSize(), 16);
}

void TestTransitionFactory::warpBlock()
{
    transitionFactory t(transitionFactory::kWarpSimple);
    t.setProgress(0.25f);
    t.update();
    QCOMPARE(t.block()[0], eased(QEasingCurve::InOutCirc, 0.25f));
}

void TestTransitionFactory::spinBlock()
{
    transitionFactory t(transitionFactory::kSpin180);
    t.setProgress(0.5f);
    t.update();
    const float *k = t.block();
    // Half a turn's half: 90 degrees, shrunk to 90 %, about the right corner (e >= 0.3).
    QVERIFY(std::fabs(k[0]) < 1e-6f);
    QVERIFY(std::fabs(k[1] - 0.9f) < 1e-6f);
    QVERIFY(std::fabs(k[2] + 0.9f) < 1e-6f);
    QVERIFY(std::fabs(k[3]) < 1e-6f);
    QCOMPARE(k[6], 1.0f);
    QCOMPARE(k[7], 1.0f);
    QCOMPARE(k[8], 0.5f);
    QCOMPARE(k[9], 0.3f);
    t.setProgress(0.2f);
    t.update();
    QCOMPARE(t.block()[6], 0.0f); // left corner before e reaches 0.3
    float s = 0, c = 0;
    const float e = eased(QEasingCurve::InOutCubic, 0.2f);
    sinCosApprox(e * 3.14159265f, &s, &c);
    const float scale = 1.0f - (1.0f - eased(QEasingCurve::InCubic, 0.6f)) / 10.0f;
    QCOMPARE(t.block()[0], scale * c);
    QCOMPARE(t.block()[1], scale * s);
}

void TestTransitionFactory::edgeSimpleTurnsAboutLeftThenRight()
{
    // OutCubic(p) = 0.5 at p = 1 - 0.5^(1/3): the turn is the full 65 degrees.
    const float p = 1.0f - std::cbrt(0.5f);
    transitionFactory t(transitionFactory::kEdgeSimple);
    t.setProgress(p);
    t.update();
    QVERIFY(t.block()[0] <= 0.5f);
    const QImage turned = draw(transitionFactory::kEdgeSimple, p);
    // The door swings towards the viewer about the left edge: that edge stays where it was,
    // the rest of the outgoing picture is magnified beyond the right edge of the target.
    const fxtest::Rgba left = fxtest::pixel(turned, 0, 18);
    QVERIFY(left.r <= 4 && std::abs(left.g - 126) <= 2 && left.b == 128 && left.a == 255);
    const fxtest::Rgba far = fxtest::pixel(turned, 63, 18);
    QVERIFY(far.b == 128 && far.a == 255 && far.r < 220);

    // Just after the middle the incoming picture hangs on the right edge.
    const QImage after = draw(transitionFactory::kEdgeSimple, p + 0.02f);
    const fxtest::Rgba right = fxtest::pixel(after, 63, 18);
    QVERIFY(right.r <= 4 && right.b == 40 && right.a == 255);
    const fxtest::Rgba near = fxtest::pixel(after, 0, 18);
    QVERIFY(near.b == 40 && near.r < 240);
}

void TestTransitionFactory::edgeBounceTurnsAboutBottom()
{
    // OutBounce reaches 0.5 early; just before, the quad turns about its bottom edge.
    float p = 0.0f;
    while (eased(QEasingCurve::OutBounce, p + 0.001f) <= 0.5f)
        p += 0.001f;
    const QImage turned = draw(transitionFactory::kEdgeBounce, p);
    const fxtest::Rgba bottom = fxtest::pixel(turned, 32, 35);
    QVERIFY(std::abs(bottom.g - 245) <= 6 && bottom.b == 128);
    const fxtest::Rgba top = fxtest::pixel(turned, 32, 0);
    QVERIFY(top.b == 128 && top.g > 20); // the top rows have swung out of the target
}

void TestTransitionFactory::engineStateRestored()
{
    float world[16];
    identityMatrix4x4(world);
    world[12] = 0.25f;
    std::memcpy(fx.engine->worldMatrix(), world, sizeof world);
    fx.engine->setAspect(1.5f);
    for (const QString &id : kAll) {
        QVERIFY(!draw(id, 0.3f).isNull());
        QCOMPARE(std::memcmp(fx.engine->worldMatrix(), world, sizeof world), 0);
        QCOMPARE(fx.engine->aspect(), 1.5f);
    }
    identityMatrix4x4(fx.engine->worldMatrix());
    fx.engine->setAspect(1.0f);
}

void TestTransitionFactory::progressOutsideRangeIgnored()
{
    transitionFactory t(transitionFactory::kLayout);
    t.setProgress(0.4f);
    for (float bad : {1.5f, -0.2f, std::nanf("")}) {
        t.setProgress(bad);
        QCOMPARE(t.progress(), 0.4f);
    }
}

void TestTransitionFactory::middlePictures_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<float>("p");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QVector<int>>("expected");
    // Layout at p = 0.5: e = 0.5, the incoming picture pushed a whole width: mirrored.
    QTest::newRow("layout middle") << QString::fromLatin1(transitionFactory::kLayout) << 0.5f
                                   << QPoint(10, 18) << QVector<int>{40, 119, 40, 255};
    // Warp at p = 0.5: e = 0.5, first half (k = 0.5, shift 0.5), incoming.
    QTest::newRow("warp middle") << QString::fromLatin1(transitionFactory::kWarpSimple) << 0.5f
                                 << QPoint(20, 30) << QVector<int>{37, 94, 40, 255};
    // Elastic Fall at p = 0.5: e = 0.5, b = 1, the incoming picture moved up a whole height.
    QTest::newRow("elastic fall middle")
        << QString::fromLatin1(transitionFactory::kElasticFall) << 0.5f << QPoint(10, 10)
        << QVector<int>{212, 70, 40, 255};
    // Elastic Zoom at p = 0.5: dummy = -20 * 0.5, a bulge, incoming.
    QTest::newRow("elastic zoom middle")
        << QString::fromLatin1(transitionFactory::kElasticZoom) << 0.5f << QPoint(48, 10)
        << QVector<int>{27, 201, 40, 255};
    // Spin 180 at p = 0.5: a quarter turn at 90 % about the bottom-right corner, incoming.
    QTest::newRow("spin middle") << QString::fromLatin1(transitionFactory::kSpin180) << 0.5f
                                 << QPoint(50, 20) << QVector<int>{54, 82, 40, 255};
}

void TestTransitionFactory::middlePictures()
{
    QFETCH(QString, id);
    QFETCH(float, p);
    QFETCH(QPoint, at);
    QFETCH(QVector<int>, expected);
    const fxtest::Rgba px = fxtest::pixel(draw(id, p), at.x(), at.y());
    QVERIFY2(std::abs(px.r - expected[0]) <= 1 && std::abs(px.g - expected[1]) <= 1 &&
                 std::abs(px.b - expected[2]) <= 1 && std::abs(px.a - expected[3]) <= 1,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(px.r).arg(px.g).arg(px.b).arg(px.a)));
}

QTEST_GUILESS_MAIN(TestTransitionFactory)
#include "tst_transitionfactory.moc"
