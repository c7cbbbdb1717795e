// Pan-and-zoom, directional blur and the transformation swing.

#include "core/dxcore/effects/motion.h"
#include "core/dxcore/matrixfunctions.h"
#include "enginefixture.h"
#include "programharness.h"

#include <QtTest>
#include <cstring>

namespace {
// Checks the pan/zoom, directional and transformation effects: how they read properties, the
// parameter blocks they fill, the pan/zoom matrix over a table of modes, directions and progress
// values, and sample pixels of what they draw. The two id strings pick the programs used for
// pan/zoom and directional. draw renders one effect over one input on the fixture fx, which every
// test in the class shares, so tests that change the engine's world matrix or aspect put them back
// before returning.
const QString kPanZoom = QStringLiteral("{90B3A0A6-C3AF-4F06-B11A-A1CAEB57F74E}");
const QString kDirectional = QStringLiteral("{7347DF16-EB79-4A89-AECA-4F51AEC6215E}");

// Builds the hash that setProperties reads, using the key names from MotionProperties.
QVariantHash motionProps(int mode, int direction)
{
    QVariantHash h;
    h.insert(QLatin1String(MotionProperties::kMode), mode);
    h.insert(QLatin1String(MotionProperties::kDirection), direction);
    return h;
}
} // namespace

class TestMotionEffects : public QObject
{
    Q_OBJECT

private slots:
    void properties();
    void matrices_data();
    void matrices();
    void pictures_data();
    void pictures();
    void directionalBlock();
    void directionalPictures();
    void transformationBlock();
    void transformationRestoresEngine();

private:
    QImage draw(dxeffect &effect, const QImage &source);
    fxtest::EngineFixture fx;
};

// Single input, with the output the same size as the source. Returns a null image when apply
// fails, which the tests check with isNull.
QImage TestMotionEffects::draw(dxeffect &effect, const QImage &source)
{
    const fxtest::Picture in = fx.texture(source);
    const fxtest::Picture out = fx.texture(source.width(), source.height());
    gfx::ShaderResourceView *inputs[1] = {in.srv.get()};
    if (plat::failed(effect.apply(fx.engine.get(), inputs, 1, out.rtv.get(), true, QRectF())))
        return {};
    return out.image();
}

void TestMotionEffects::properties()
{
    motion m(kPanZoom);
    QCOMPARE(m.name, QStringLiteral("motion effect"));
    QCOMPARE(m.zoom(), 1.0f);
    m.setProperties(motionProps(128, 8));
    QCOMPARE(m.mode(), 128);
    QCOMPARE(m.direction(), 8);
    QCOMPARE(m.zoom(), 1.1f);
    // An empty hash resets mode and direction to 0 instead of keeping the previous values.
    m.setProperties(QVariantHash());
    QCOMPARE(m.mode(), 0);
    QCOMPARE(m.direction(), 0);
    // The pan/zoom parameter block is 32 bytes.
    QCOMPARE(m.paramsSize(), 32);
}

void TestMotionEffects::matrices_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("direction");
    QTest::addColumn<float>("t");
    QTest::addColumn<float>("scale"); // m11 = m22
    QTest::addColumn<float>("m31");
    QTest::addColumn<float>("m32");
    QTest::addColumn<float>("refx");
    QTest::addColumn<float>("refy");
    // With the 1.1 zoom checked in properties(), z = 1/1.1 ≈ 0.9091 and d = 0.05/1.1 ≈ 0.04545. In
    // the pan rows, m31 moves from -d at t = 0 through 0 at t = 0.5 to +d at t = 1. The zoom rows
    // move the scale between 1 and z with no translation, and only the reference point changes
    // with direction. The "no mode" row still expects scale z.
    const float z = 1.0f / 1.1f, d = 0.1f * 0.5f / 1.1f;
    QTest::newRow("zoom in center start") << 32 << 4 << 0.0f << 1.0f << 0.f << 0.f << .5f << .5f;
    QTest::newRow("zoom in center end") << 32 << 4 << 1.0f << z << 0.f << 0.f << .5f << .5f;
    QTest::newRow("zoom in right") << 32 << 2 << 1.0f << z << 0.f << 0.f << 1.f << .5f;
    QTest::newRow("zoom out left start") << 64 << 8 << 0.0f << z << 0.f << 0.f << 0.f << .5f;
    QTest::newRow("zoom out left end") << 64 << 8 << 1.0f << 1.0f << 0.f << 0.f << 0.f << .5f;
    QTest::newRow("pan right start") << 128 << 8 << 0.0f << z << -d << 0.f << .5f << .5f;
    QTest::newRow("pan right middle") << 128 << 8 << 0.5f << z << 0.f << 0.f << .5f << .5f;
    QTest::newRow("pan right end") << 128 << 8 << 1.0f << z << d << 0.f << .5f << .5f;
    QTest::newRow("pan left end") << 128 << 2 << 1.0f << z << -d << 0.f << .5f << .5f;
    QTest::newRow("tilt up end") << 128 << 16 << 1.0f << z << 0.f << -d << .5f << .5f;
    QTest::newRow("tilt down end") << 128 << 1 << 1.0f << z << 0.f << d << .5f << .5f;
    QTest::newRow("no mode") << 0 << 0 << 0.3f << z << 0.f << 0.f << .5f << .5f;
}

void TestMotionEffects::matrices()
{
    QFETCH(int, mode);
    QFETCH(int, direction);
    QFETCH(float, t);
    QFETCH(float, scale);
    QFETCH(float, m31);
    QFETCH(float, m32);
    QFETCH(float, refx);
    QFETCH(float, refy);
    motion m(kPanZoom);
    m.setProperties(motionProps(mode, direction));
    m.setProgress(t);
    // The block is read after updateMatrix, so these checks cover the matrix that call builds from
    // the properties and progress.
    m.updateMatrix();
    const MotionParams &b = m.block();
    // A tolerance is used because z and d are not exact in float.
    QVERIFY(std::fabs(b.m11 - scale) < 1e-6f);
    QVERIFY(std::fabs(b.m22 - scale) < 1e-6f);
    QCOMPARE(b.m12, 0.0f);
    QCOMPARE(b.m21, 0.0f);
    QVERIFY2(std::fabs(b.m31 - m31) < 1e-6f, qPrintable(QString::number(b.m31)));
    QVERIFY2(std::fabs(b.m32 - m32) < 1e-6f, qPrintable(QString::number(b.m32)));
    QCOMPARE(b.refx, refx);
    QCOMPARE(b.refy, refy);
}

void TestMotionEffects::pictures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("direction");
    QTest::addColumn<float>("t");
    QTest::addColumn<QVector<int>>("expected"); // pixel (10, 10)
    QTest::newRow("zoom in center start") << 32 << 4 << 0.0f << QVector<int>{40, 70, 128, 255};
    QTest::newRow("zoom in center end") << 32 << 4 << 1.0f << QVector<int>{48, 75, 128, 255};
    QTest::newRow("pan right start") << 128 << 8 << 0.0f << QVector<int>{36, 75, 128, 255};
    QTest::newRow("pan right end") << 128 << 8 << 1.0f << QVector<int>{59, 75, 128, 255};
    QTest::newRow("zoom out left start") << 64 << 8 << 0.0f << QVector<int>{36, 75, 128, 255};
}

// Samples pixel (10, 10) of the ramp after the effect. Red and green may be off by one from the
// expected values; blue and alpha must match exactly.
void TestMotionEffects::pictures()
{
    QFETCH(int, mode);
    QFETCH(int, direction);
    QFETCH(float, t);
    QFETCH(QVector<int>, expected);
    motion m(kPanZoom);
    m.setProperties(motionProps(mode, direction));
    m.setProgress(t);
    const fxtest::Rgba p = fxtest::pixel(draw(m, fxtest::ramp()), 10, 10);
    QVERIFY2(std::abs(p.r - expected[0]) <= 1 && std::abs(p.g - expected[1]) <= 1 &&
                 p.b == expected[2] && p.a == expected[3],
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(p.r).arg(p.g).arg(p.b).arg(p.a)));
}

void TestMotionEffects::directionalBlock()
{
    directional d(kDirectional);
    QCOMPARE(d.name, QStringLiteral("motion effect"));
    d.setProperties(motionProps(32, 4));
    QCOMPARE(d.mode(), 32);
    d.setProgress(0.75f);
    // The block is read after a draw, so these are the values apply wrote. An amount of 1.5 at
    // progress 0.75 and 1 at 0.5 both match twice the progress.
    QVERIFY(!draw(d, fxtest::ramp()).isNull());
    QCOMPARE(d.block().angle, 0.0f);
    QCOMPARE(d.block().amount, 1.5f);
    QCOMPARE(d.block().offsetx, 0.0f);
    QCOMPARE(d.block().offsety, 0.0f);
    QCOMPARE(d.paramsSize(), 32);
}

void TestMotionEffects::directionalPictures()
{
    directional d(kDirectional);
    d.setProgress(0.0f);
    // At progress 0 the picture must come back byte for byte unchanged.
    QCOMPARE(fxtest::maxDifference(draw(d, fxtest::ramp()), fxtest::ramp()), 0);
    // Progress 0.5: amount 1 texel, 16 samples from 7 texels ahead to 8 behind.
    d.setProgress(0.5f);
    const fxtest::Rgba p = fxtest::pixel(draw(d, fxtest::ramp()), 30, 10);
    QVERIFY(std::abs(p.r - 118) <= 1 && p.g == 70 && p.b == 128 && p.a == 255);
}

void TestMotionEffects::transformationBlock()
{
    transformation t(QStringLiteral("powerwave.hlsl"));
    QCOMPARE(t.name, QStringLiteral("transformation test effect"));
    // The transformation block holds a 4x4 float matrix, 64 bytes.
    QCOMPARE(t.paramsSize(), 64);
    float world[16];
    t.setProgress(0.0f);
    t.update(world);
    // theta = 0: only the depth shift of -1/3 remains.
    float expected[16];
    identityMatrix4x4(expected);
    // In the 16-float array read four to a row, index 14 is row 3, column 2.
    expected[14] = -1.0f / 3.0f;
    for (int i = 0; i < 16; ++i)
        QVERIFY2(std::fabs(t.block()[i] - expected[i]) < 1e-6f, qPrintable(QString::number(i)));
    // At progress 1 the block turns half a turn about x: rows 1 and 2 negated.
    t.setProgress(1.0f);
    t.update(world);
    QVERIFY(std::fabs(t.block()[5] + 1.0f) < 1e-5f);
    QVERIFY(std::fabs(t.block()[10] + 1.0f) < 1e-5f);
}

void TestMotionEffects::transformationRestoresEngine()
{
    // Non-default values are used (translation 0.125 at index 13, aspect 1.25) so a true restore
    // can be told apart from a reset to identity and 1.0.
    float world[16];
    identityMatrix4x4(world);
    world[13] = 0.125f;
    std::memcpy(fx.engine->worldMatrix(), world, sizeof world);
    fx.engine->setAspect(1.25f);
    // A program that exists: the swing is drawn; the engine state comes back afterwards.
    transformation t(QStringLiteral("{3BBF7A8E-A555-4BC9-9F92-AF9736C83F32}"));
    t.setProgress(0.2f);
    QVERIFY(!draw(t, fxtest::ramp()).isNull());
    QCOMPARE(std::memcmp(fx.engine->worldMatrix(), world, sizeof world), 0);
    QCOMPARE(fx.engine->aspect(), 1.25f);
    // The effect clip's id names no program: nothing drawn, state restored all the same.
    transformation missing(QStringLiteral("powerwave.hlsl"));
    QVERIFY(draw(missing, fxtest::ramp()).isNull());
    QCOMPARE(std::memcmp(fx.engine->worldMatrix(), world, sizeof world), 0);
    QCOMPARE(fx.engine->aspect(), 1.25f);
    // Puts the shared engine back to the identity matrix and aspect 1, so later tests start from
    // the default state.
    identityMatrix4x4(fx.engine->worldMatrix());
    fx.engine->setAspect(1.0f);
}

QTEST_GUILESS_MAIN(TestMotionEffects)
#include "tst_motioneffects.moc"
