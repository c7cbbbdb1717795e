// The library's pixel programs drawn on 64 x 36 pictures, checked against values worked out
// from their formulas (bilinear samples of the test ramps, rounded to 8 bits).

#include "core/dxcore/programs/libraryprograms.h"
#include "core/dxcore/programs/transitionprograms.h"
#include "core/dxcore/shaderlayouts.h"
#include "programharness.h"

#include <QByteArray>
#include <QSet>
#include <QtTest>
#include <cmath>
#include <cstring>

namespace {

// Checks the library's effect, transition and caption pixel programs by drawing them through a
// shared harness and comparing the output with expected values. Each case picks its input pictures
// by id through picture(), packs a constant block as raw bytes (a Clip for the 144-byte block, or
// one of the smaller parameter structs), and calls h.draw with the program's GUID. Table-driven
// slots get their rows from the matching _data slot. Most checks allow one step of difference per
// channel, while exact and deterministic cases compare whole images. The thread-count check builds
// its own harnesses; every other slot reuses the member h.
enum Pic {
    None,
    Ramp,
    Ramp2,
    Red,
    Green,
    Blue,
    C6,
    Grey,
    Semi,
    Black,
    Transparent,
    Grey204,
    HalfBlack,
    Blue255
};

// Turns a Pic id into its input picture. None and any unknown id give a null QImage, which rows
// pass as the second input of one-input programs. Blue and Blue255 ask for the same flat colour.
QImage picture(int id)
{
    switch (id) {
    case Ramp:
        return fxtest::ramp();
    case Ramp2:
        return fxtest::ramp2();
    case Red:
        return fxtest::flat(255, 0, 0);
    case Green:
        return fxtest::flat(0, 255, 0);
    case Blue:
        return fxtest::flat(0, 0, 255);
    case C6:
        return fxtest::flat(51, 102, 153);
    case Grey:
        return fxtest::flat(102, 102, 102);
    case Semi:
        return fxtest::flat(60, 30, 0, 128);
    case Black:
        return fxtest::flat(0, 0, 0);
    case Transparent:
        return fxtest::flat(0, 0, 0, 0);
    case Grey204:
        return fxtest::flat(204, 204, 204);
    case HalfBlack:
        return fxtest::flat(0, 0, 0, 128);
    case Blue255:
        return fxtest::flat(0, 0, 255);
    default:
        return {};
    }
}

// Copies the block's raw bytes, padding included, so the byte count is exactly sizeof(T). The
// result is what h.draw takes as constants, and it has to match the catalogue's constantBytes for
// that program.
template <class T> QByteArray bytesOf(const T &block)
{
    return QByteArray(reinterpret_cast<const char *>(&block), int(sizeof(T)));
}

// The 144-byte block as the effect builder leaves it for a 64 x 36 target.
struct Clip
{
    // The raw block. Its fields are set only through the chainable setters below, and it is
    // converted to bytes only at the end.
    ClipProperties1 b;
    // Zeroes the whole block first, so padding and any field no setter touches are zero bytes,
    // then sets a 64 x 36 target with aux[0] = 2 / 64 = 0.03125, opaque black for both colours and
    // an area that covers the whole picture.
    Clip()
    {
        std::memset(&b, 0, sizeof b);
        b.txsize[0] = 64;
        b.txsize[1] = 36;
        b.aux[0] = 2.0f / 64;
        setColor(b.ucolor, 0, 0, 0, 1);
        setColor(b.ucolor2, 0, 0, 0, 1);
        area(0, 0, 1, 1);
        b.transform[3] = 1;
    }
    // Writes four consecutive floats. It fills area, gradient, transform and colour-settings slots
    // as well as colours.
    static void setColor(float *c, float r, float g, float bl, float a)
    {
        c[0] = r;
        c[1] = g;
        c[2] = bl;
        c[3] = a;
    }
    // Each setter returns *this so a row can chain them. Clip(shadow).progress(0.5f) copies an
    // existing block and then changes one field.
    Clip &progress(float p)
    {
        b.progress = p;
        return *this;
    }
    Clip &color(float r, float g, float bl, float a = 1)
    {
        setColor(b.ucolor, r, g, bl, a);
        return *this;
    }
    Clip &color2(float r, float g, float bl, float a = 1)
    {
        setColor(b.ucolor2, r, g, bl, a);
        return *this;
    }
    // Left, top, right, bottom as fractions of the picture. For example, area(0, 0, 0.5f, 1)
    // covers x below 32 on the 64-pixel target, which is why the rows probe x = 10 for inside and
    // x = 50 for outside.
    Clip &area(float l, float t, float r, float bo)
    {
        setColor(b.area, l, t, r, bo);
        return *this;
    }
    Clip &mode(unsigned m)
    {
        b.blendmode = m;
        return *this;
    }
    // The rows use this slot for per-program numbers: hue degrees for hue shift, border size for
    // inner shadow, and d3 as milliseconds for VHS, bokeh and fashion ("fashion 7.5 s" passes
    // 7500).
    Clip &d1(unsigned v)
    {
        b.dummy1 = v;
        return *this;
    }
    Clip &d2(unsigned v)
    {
        b.dummy2 = v;
        return *this;
    }
    Clip &d3(unsigned v)
    {
        b.dummy3 = v;
        return *this;
    }
    Clip &direction(unsigned v)
    {
        b.direction = v;
        return *this;
    }
    // The fourth gradient float stays 0.
    Clip &gradient(float a, float from, float to)
    {
        setColor(b.gradient_param, a, from, to, 0);
        return *this;
    }
    Clip &transform(float x, float y, float scale, float angle)
    {
        setColor(b.transform, x, y, scale, angle);
        return *this;
    }
    Clip &colorSettings(float contrast, float brightness, float hue, float saturation)
    {
        setColor(b.color_settings, contrast, brightness, hue, saturation);
        return *this;
    }
    // Lets a Clip go straight into a QByteArray test column or parameter.
    operator QByteArray() const { return bytesOf(b); }
};

// A 16-byte block: progress, one extra float and two zero floats. The elastic zoom rows pass -5 or
// 0.5 as the extra float.
QByteArray progressBlock(float p, float dummy = 0)
{
    ProgressParams b{p, dummy, 0, 0};
    return bytesOf(b);
}

// Twelve floats, 48 bytes, matching the 48-byte entries for spin and elastic fall: the 2 x 2
// matrix, two zero slots, the reference point, progress, the extra float and two zero slots.
QByteArray matrixBlock(float m11, float m12, float m21, float m22, float refx, float refy,
                       float progress, float dummy)
{
    TransitionMatrixParams b{m11, m12, m21, m22, 0, 0, refx, refy, progress, dummy, 0, 0};
    return bytesOf(b);
}

// Amount plus three zero floats gives the 16 bytes listed for the fish-eye program.
QByteArray fishEye(float amount)
{
    FishEyeParams b{amount, {0, 0, 0}};
    return bytesOf(b);
}

// Programs are looked up by these exact upper-case, braced strings. The catalogue test shows that
// a lower-case spelling is not found.
const char *const kSepia = "{3BBF7A8E-A555-4BC9-9F92-AF9736C83F31}";
const char *const kBlackWhite = "{3BBF7A8E-A555-4BC9-9F92-AF9736C83F32}";
const char *const kPixelate = "{A086471C-5A5C-4919-8321-D3E7EA22C67F}";
const char *const kIsolation = "{0E15E883-1D69-4DF2-B7FB-AF0956F26B4F}";
const char *const kHueShift = "{55A78796-DF4E-451D-9C3A-C496F5C70C86}";
const char *const kFishEye = "{56F05416-4EA9-41F0-B40C-A57D12CCF2E7}";
const char *const kColorEffect = "{592EFF77-C7EE-42E4-89BA-4F77789A367F}";
const char *const kTelescopic = "{5A0B2E25-2546-463F-9623-187B486106EB}";
const char *const kSplit = "{B33748E0-A7C9-43F9-8DDA-B0D039B026F2}";
const char *const kVintage = "{24EF3966-29E5-4FEA-88EA-9B49DBB3C729}";
const char *const kPopArt = "{078C815B-F5E3-4D57-8743-6DC5B0A61215}";
const char *const kBlurEdge = "{E4677BB5-3E0D-479D-B218-58FA172CEA71}";
const char *const kWater = "{63D9EF1B-871E-4AD5-9E03-0AF844DA1693}";
const char *const kInnerShadow = "{8114C83F-DD81-47D6-B40A-2E6B41B10D20}";
const char *const kFashion = "{5BB48D54-637A-4434-A78D-487520C2FC77}";
const char *const kVhs = "{B5A37B42-415B-459D-9BA0-A88C4E7FFF46}";
const char *const kBokeh = "{FE50D9DB-12C9-4D23-B659-774150468F3A}";
const char *const kOldMovie = "{7752C8B9-B5E1-4309-8919-7F666FD99572}";

// Two-input transition programs, checked at their middle and at both ends.
const char *const kDissolve = "{D7D80A6A-CD3E-4390-B9F2-D2BD30C5061E}";
const char *const kFade = "{4A6D681C-AC34-4027-8BA1-0EC99868FDC1}";
const char *const kWipes = "{BBFC0C65-B2F4-457F-B3BD-885B62539311}";
const char *const kZoomIn = "{E75681CF-B268-47DA-87FC-31D5B0219AC5}";
const char *const kZoomOut = "{ECF208FA-2046-454D-9DE1-AA32E2B7F19F}";
const char *const kPixelateT = "{AE5466DE-D597-4A8E-A8D7-25C25D049E11}";
const char *const kSlides = "{16C1C496-20BC-4B62-9E1F-392C3BA0376A}";
const char *const kChecker = "{5036E182-FB52-4292-8C7B-0B35D210AAB6}";
const char *const kCrossZoom = "{C844FECA-6CDD-4E96-8089-6483DC9CD014}";
const char *const kTriangles = "{868BC2F4-4FAA-470A-BBE9-F94566437F0D}";

// Programs listed under caption styles in the pixel table, mostly driven by the 144-byte block.
const char *const kOpacity = "{0B38993E-67A1-4998-AFD3-A0B328F3EB54}";
const char *const kVignette = "{0652B964-E425-4FE2-B19C-E05A27C8EC93}";
const char *const kDuotone = "{630FFB4E-1001-4A18-B03E-4B4D10643C54}";
const char *const kInvert = "{6E8E6437-D00F-42E2-976F-70642351D941}";
const char *const kAreaFade = "{916BCFC3-9823-40E2-9209-7A3C050B3BD6}";
const char *const kGrow = "{FC9A533A-B42E-44D8-8CAC-588CDF403108}";
const char *const kAreaWipe = "{30B69EFF-4DDE-43EB-8D9F-A8EC32C49E22}";
const char *const kLayerTransform = "{944897F5-8A47-4D91-B14D-544AEA47E9BA}";
const char *const kAreaAdjust = "{9DA3660A-C2EE-4A52-837E-265F1CFD3264}";
const char *const kMaskTint = "{C34D9C5A-61CC-423C-9BFD-2E33D915F554}";
const char *const kDisplace = "{BD419152-F8FE-403F-8F33-4567B73A4084}";
const char *const kCards = "{95EDE888-DF1D-4B5C-994A-57DD2D0090FC}";
const char *const kGlow = "{A6B49375-1A28-4906-8A30-910E6FB84F75}";
const char *const kBlender = "{12945A11-8730-425A-BFE1-79ACA40E4432}";
const char *const kTextured = "{9C8590AD-7857-43E1-9F49-9E8A961D2E1E}";

// Transitions that take the smaller progress or matrix blocks and sample through slot 1.
const char *const kLayout = "{F19DF3F4-7345-4085-84D1-D4D7FA4B8004}";
const char *const kElasticFall = "{7D1942E7-60D3-41CB-A5C9-DD4ADF0E1FD1}";
const char *const kElasticZoom = "{DD64BC3C-8792-4780-811E-7C771F557E18}";
const char *const kWarp = "{03990930-6FCE-440F-8BDD-3DA66C824AD1}";
const char *const kSpin = "{343E4A27-A5F5-4DC5-92A6-F03B2A685D66}";
const char *const kEdgeSimple = "{CD92A31A-E481-4FD1-AB23-24B17CC8BC8D}";
const char *const kEdgeBounce = "{E4F45859-64DD-4365-A345-7D3ADACD6ED4}";

// Programs whose constants come from BlurParams, TiltShiftParams, MotionParams and
// DirectionalBlurParams.
const char *const kBlur = "{4DA720E8-C890-4057-B409-66C0399255CE}";
const char *const kTiltMix = "{1BC1F04F-8494-4804-AF65-C76978BACD40}";
const char *const kPanZoom = "{90B3A0A6-C3AF-4F06-B11A-A1CAEB57F74E}";
const char *const kDirectional = "{7347DF16-EB79-4A89-AECA-4F51AEC6215E}";

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot of the same name without the suffix.
class TestEffectPrograms : public QObject
{
    Q_OBJECT

private slots:
    void catalogueEntries_data();
    void catalogueEntries();
    void pixels_data();
    void pixels();
    void transitionEnds_data();
    void transitionEnds();
    void pixelateEffectMakesHundredColumns();
    void fadeThroughBlack();
    void wipesHalfStripes();
    void checkerboardShowsCardsOrBlack();
    void cardsEnds();
    void vintageFlickersFewColumns();
    void vhsRunsCleanHalfTheTime();
    void oldMovieRepeatsAndKeepsAlpha();
    void innerShadowWithoutBorderIsIdentity();
    void blenderModeZeroIsIdentity();
    void texturedBlendSkipsTransparent();
    void waterColorOfFlatIsOpaque();
    void waterColorKeepsEdges();
    void growAtZeroIsEmpty();
    void lensCentreOfOddPicture();
    void cardEdgeOn();
    void samplerSlots();
    void sameBytesOnAnyThreadCount_data();
    void sameBytesOnAnyThreadCount();

private:
    // One default harness shared by all slots except sameBytesOnAnyThreadCount, which builds its
    // own with explicit thread counts.
    fxtest::Harness h;
};

void TestEffectPrograms::catalogueEntries_data()
{
    // One row for each program the catalogue must hold, named by its GUID.
    QTest::addColumn<QString>("guid");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("bytes");
    // GUID, textures, sampler slot and constant size as the shader catalogue lists them.
    const struct
    {
        // Expected texture count, sampler slot and constant size in bytes. A size of 0 means the
        // program takes no constants, and its pixel rows pass an empty array.
        const char *guid;
        int inputs, slot, bytes;
    } rows[] = {
        {kWarp, 2, 1, 16},         {kVignette, 1, 0, 144},
        {kPopArt, 1, 0, 0},        {kOpacity, 1, 0, 144},
        {kIsolation, 1, 0, 144},   {kBlender, 1, 0, 144},
        {kSlides, 2, 1, 144},      {kTiltMix, 2, 0, 16},
        {kVintage, 1, 0, 144},     {kAreaWipe, 1, 0, 144},
        {kSpin, 2, 1, 48},         {kSepia, 1, 0, 0},
        {kBlackWhite, 1, 0, 0},    {kFade, 2, 0, 144},
        {kBlur, 1, 0, 32},         {kChecker, 2, 0, 144},
        {kHueShift, 1, 0, 144},    {kFishEye, 1, 0, 16},
        {kColorEffect, 1, 0, 144}, {kTelescopic, 1, 0, 0},
        {kFashion, 1, 0, 144},     {kDuotone, 1, 0, 144},
        {kWater, 1, 0, 0},         {kInvert, 1, 0, 144},
        {kDirectional, 1, 0, 16},  {kOldMovie, 1, 0, 144},
        {kElasticFall, 2, 1, 48},  {kInnerShadow, 1, 0, 144},
        {kTriangles, 2, 1, 16},    {kPanZoom, 1, 0, 32},
        {kAreaFade, 1, 0, 144},    {kLayerTransform, 1, 0, 144},
        {kCards, 2, 0, 144},       {kTextured, 2, 0, 144},
        {kAreaAdjust, 1, 0, 144},  {kPixelate, 1, 0, 0},
        {kGlow, 1, 0, 144},        {kPixelateT, 2, 0, 144},
        {kSplit, 1, 0, 144},       {kVhs, 1, 0, 144},
        {kWipes, 2, 0, 144},       {kDisplace, 2, 0, 144},
        {kMaskTint, 2, 0, 144},    {kCrossZoom, 2, 0, 144},
        {kEdgeSimple, 2, 1, 16},   {kDissolve, 2, 0, 144},
        {kElasticZoom, 2, 1, 16},  {kBlurEdge, 1, 0, 144},
        {kEdgeBounce, 2, 1, 16},   {kZoomIn, 2, 0, 144},
        {kZoomOut, 2, 0, 144},     {kLayout, 2, 1, 16},
        {kGrow, 1, 0, 144},        {kBokeh, 1, 0, 144},
    };
    // The row name is the GUID itself, so a failure report names the program directly.
    for (const auto &r : rows)
        QTest::newRow(r.guid) << QString::fromLatin1(r.guid) << r.inputs << r.slot << r.bytes;
}

// Looks the program up and compares its catalogue metadata with the row.
void TestEffectPrograms::catalogueEntries()
{
    QFETCH(QString, guid);
    QFETCH(int, inputs);
    QFETCH(int, slot);
    QFETCH(int, bytes);
    const gfx::PixelProgram *p = nullptr;
    // QCOMPARE returns from the slot when it fails, so p is only dereferenced after lookup has
    // reported kOk.
    QCOMPARE(h.catalogue().lookup(guid, &p), plat::kOk);
    QCOMPARE(p->inputs, inputs);
    QCOMPARE(p->samplerSlot, slot);
    QCOMPARE(p->constantBytes, bytes);
    // Names are exact: the lower-case spelling is not found.
    QCOMPARE(h.catalogue().lookup(guid.toLower(), &p), plat::kNotFound);
}

void TestEffectPrograms::pixels_data()
{
    // One row per probe: program, input picture ids, constant bytes, probed pixel and expected
    // RGBA values.
    QTest::addColumn<QString>("guid");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QByteArray>("constants");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QVector<int>>("expected");

    // Wraps QTest::newRow so each row fits on one or two lines. Clip arguments convert to
    // QByteArray here.
    const auto row = [](const char *name, const char *guid, int a, int b, QByteArray c, QPoint at,
                        QVector<int> rgba) {
        QTest::newRow(name) << QString::fromLatin1(guid) << a << b << c << at << rgba;
    };
    // Empty constants for the programs whose catalogue size is 0.
    const QByteArray none;

    // Effects.
    row("sepia", kSepia, C6, None, none, {10, 10}, {127, 113, 88, 255});
    // Red alone gives grey 85 in all three channels, a third of 255.
    row("black & white of red", kBlackWhite, Red, None, none, {5, 5}, {85, 85, 85, 255});
    row("pixelate blocks", kPixelate, Ramp, None, none, {33, 20}, {132, 139, 128, 255});
    // Channel values written as bytes over 255, for example 0xf7 / 255 ≈ 0.969. The red block has
    // alpha 1 and the green block has alpha 0.
    const Clip redIso = Clip().color(0xf7 / 255.f, 0x63 / 255.f, 0, 1);
    const Clip greenIso = Clip().color(0x57 / 255.f, 0xba / 255.f, 0, 0);
    row("red isolation keeps red", kIsolation, Red, None, redIso, {3, 3}, {255, 0, 0, 255});
    row("red isolation greys green", kIsolation, Green, None, redIso, {3, 3}, {150, 150, 150, 255});
    row("green isolation keeps green", kIsolation, Green, None, greenIso, {3, 3}, {0, 255, 0, 255});
    row("green isolation greys blue", kIsolation, Blue, None, greenIso, {3, 3}, {28, 28, 28, 255});
    // A 180-degree shift takes pure red to (0, 170, 170). With 120 degrees, the C6 row shows the
    // channels rotating: (51, 102, 153) becomes (153, 51, 102).
    row("hue shift 180", kHueShift, Red, None, Clip().d1(180), {3, 3}, {0, 170, 170, 255});
    row("hue shift 120", kHueShift, C6, None, Clip().d1(120), {3, 3}, {153, 51, 102, 255});
    row("fish-eye", kFishEye, Ramp, None, fishEye(0.8f), {48, 18}, {179, 125, 128, 255});
    row("fish-eye corner", kFishEye, Ramp, None, fishEye(0.8f), {10, 30}, {52, 198, 128, 255});
    row("anti fish-eye", kFishEye, Ramp, None, fishEye(-0.1f), {48, 18}, {199, 126, 128, 255});
    row("fish-eye zero", kFishEye, Ramp, None, fishEye(0.f), {48, 18}, {192, 126, 128, 255});
    // The area is the left half. At x = 10 progress 0.5 mixes grey halfway to red: 102 + 0.5 × 153
    // ≈ 179 and 102 × 0.5 = 51. At x = 50 grey is unchanged.
    const Clip colorEffect = Clip().area(0, 0, 0.5f, 1).d1(255).color(1, 0, 0, 1).progress(0.5f);
    row("color effect inside", kColorEffect, Grey, None, colorEffect, {10, 10}, {179, 51, 51, 255});
    row("color effect outside", kColorEffect, Grey, None, colorEffect, {50, 10},
        {102, 102, 102, 255});
    row("telescopic corner", kTelescopic, Ramp, None, none, {5, 5}, {26, 40, 128, 255});
    row("telescopic centre", kTelescopic, Ramp, None, none, {32, 18}, {128, 126, 128, 255});
    row("telescopic far corner", kTelescopic, Ramp, None, none, {60, 33}, {229, 220, 128, 255});
    // With no split counts the probe keeps the plain ramp value at (20, 10). With 4 x 4 it does
    // not.
    row("split 4 x 4", kSplit, Ramp, None, Clip().d1(4).d2(4), {20, 10}, {70, 39, 128, 255});
    row("split none", kSplit, Ramp, None, Clip(), {20, 10}, {80, 70, 128, 255});
    row("popart q0 middle", kPopArt, Ramp, None, none, {10, 5}, {32, 31, 124, 255});
    row("popart q1", kPopArt, Ramp, None, none, {50, 8}, {236, 1, 123, 255});
    row("popart q2", kPopArt, Ramp, None, none, {12, 30}, {125, 66, 146, 255});
    row("popart q3 dark", kPopArt, Ramp, None, none, {40, 20}, {255, 0, 0, 255});
    row("popart q3 light", kPopArt, Ramp, None, none, {63, 35}, {255, 255, 255, 255});
    // Inside the area the semi-transparent input comes out opaque with the same colour. With the
    // area narrowed to 0.2 (12.8 pixels), x = 30 keeps alpha 128.
    row("blur edge inside", kBlurEdge, Semi, None, Clip().progress(1), {30, 10}, {60, 30, 0, 255});
    row("blur edge outside", kBlurEdge, Semi, None, Clip().progress(1).area(0, 0, 0.2f, 1),
        {30, 10}, {60, 30, 0, 128});
    row("water color flat", kWater, Semi, None, none, {32, 18}, {60, 30, 0, 255});
    // Red shadow with border 26 at full progress. The centre row shows the middle of the picture
    // untouched at grey 102.
    const Clip shadow = Clip().d1(26).color(1, 0, 0, 1).progress(1);
    row("inner shadow left edge", kInnerShadow, Grey, None, shadow, {1, 18}, {166, 59, 59, 255});
    row("inner shadow corner", kInnerShadow, Grey, None, shadow, {2, 1}, {202, 35, 35, 255});
    row("inner shadow half", kInnerShadow, Grey, None, Clip(shadow).progress(0.5f), {62, 34},
        {153, 68, 68, 255});
    row("inner shadow centre", kInnerShadow, Grey, None, shadow, {32, 18}, {102, 102, 102, 255});
    row("fashion band 1", kFashion, Ramp, None, Clip().d2(1), {10, 10}, {58, 75, 128, 255});
    row("fashion band 2", kFashion, Ramp, None, Clip().d2(1), {60, 30}, {219, 201, 128, 255});
    row("fashion band 3", kFashion, Ramp, None, Clip().d2(1), {40, 5}, {166, 44, 128, 255});
    row("fashion outside", kFashion, Ramp, None, Clip().d2(1), {2, 2}, {8, 14, 128, 255});
    // Time 7500 ms at progress 0.5 moves the centre off the plain ramp value.
    row("fashion 7.5 s", kFashion, Ramp, None, Clip().d3(7500).progress(0.5f), {30, 18},
        {120, 126, 128, 255});
    row("fashion transparent", kFashion, Transparent, None, Clip().d2(1), {10, 10}, {0, 0, 0, 0});
    // 6000 ms falls in the disturbed time range that vhsRunsCleanHalfTheTime checks, so grey and
    // ramp both change.
    row("vhs wobble grey", kVhs, Grey, None, Clip().d3(6000), {32, 18}, {108, 108, 108, 255});
    row("vhs wobble ramp", kVhs, Ramp, None, Clip().d3(6000), {20, 9}, {70, 55, 110, 255});
    // At 0 ms the ramp comes out unchanged at (80, 63, 128). At 1000 ms black input gains small
    // coloured light near the middle but not at (10, 5).
    row("bokeh at 0 ms", kBokeh, Ramp, None, Clip().d3(0), {20, 9}, {80, 63, 128, 255});
    row("bokeh centre", kBokeh, Black, None, Clip().d3(1000), {32, 18}, {7, 4, 8, 255});
    row("bokeh corner", kBokeh, Black, None, Clip().d3(1000), {10, 5}, {0, 0, 0, 255});
    row("bokeh lower right", kBokeh, Black, None, Clip().d3(1000), {50, 30}, {6, 4, 7, 255});

    // Transitions at their middle.
    row("dissolve", kDissolve, Ramp, Ramp2, Clip().progress(0.5f), {10, 10}, {126, 122, 84, 255});
    // At a quarter the outgoing picture is at half brightness, (40, 70, 128) becoming (20, 35,
    // 64). The middle is black, as fadeThroughBlack checks.
    row("fade black quarter", kFade, Ramp, Ramp2, Clip().progress(0.25f), {10, 10},
        {20, 35, 64, 255});
    // At three quarters the incoming picture lies halfway to white: (212 + 255) / 2 ≈ 234, (175 +
    // 255) / 2 = 215 and (40 + 255) / 2 ≈ 148.
    row("fade white three quarters", kFade, Ramp, Ramp2, Clip().color(1, 1, 1, 1).progress(0.75f),
        {10, 10}, {234, 215, 148, 255});
    row("zoom in half", kZoomIn, Ramp, Ramp2, Clip().progress(0.5f), {10, 10}, {83, 96, 128, 255});
    row("zoom in mixing", kZoomIn, Ramp, Ramp2, Clip().progress(0.9f), {10, 10},
        {165, 146, 84, 255});
    row("zoom out half", kZoomOut, Ramp, Ramp2, Clip().progress(0.5f), {10, 10},
        {148, 136, 40, 255});
    row("zoom out mixing", kZoomOut, Ramp, Ramp2, Clip().progress(0.3f), {10, 10},
        {87, 99, 84, 255});
    // Pixelate at its middle gives the same mix as dissolve. At a quarter the outgoing pixel is
    // unchanged.
    row("pixelate half", kPixelateT, Ramp, Ramp2, Clip().progress(0.5f), {10, 10},
        {126, 122, 84, 255});
    row("pixelate quarter", kPixelateT, Ramp, Ramp2, Clip().progress(0.25f), {10, 10},
        {40, 70, 128, 255});
    // Blue tells which picture a probe sees: 128 for the outgoing ramp and 40 for the incoming
    // one. Each slide row probes both sides of the moving edge.
    row("slide right, outgoing", kSlides, Ramp, Ramp2, Clip().direction(1).progress(0.25f),
        {10, 10}, {104, 70, 128, 255});
    row("slide right, incoming", kSlides, Ramp, Ramp2, Clip().direction(1).progress(0.25f),
        {56, 10}, {220, 175, 40, 255});
    row("slide top, incoming", kSlides, Ramp, Ramp2, Clip().direction(2).progress(0.25f), {10, 5},
        {212, 21, 40, 255});
    row("slide top, outgoing", kSlides, Ramp, Ramp2, Clip().direction(2).progress(0.25f), {10, 30},
        {40, 147, 128, 255});
    row("slide top-left, incoming", kSlides, Ramp, Ramp2, Clip().direction(6).progress(0.5f),
        {5, 5}, {104, 84, 40, 255});
    row("slide top-left, outgoing", kSlides, Ramp, Ramp2, Clip().direction(6).progress(0.5f),
        {40, 20}, {32, 14, 128, 255});
    row("slide bottom", kSlides, Ramp, Ramp2, Clip().direction(8).progress(0.25f), {10, 30},
        {212, 224, 40, 255});
    row("slide left", kSlides, Ramp, Ramp2, Clip().direction(4).progress(0.25f), {10, 10},
        {20, 175, 40, 255});
    // Red into green at the middle gives an even 128 / 128 mix.
    row("cross zoom middle", kCrossZoom, Red, Green, Clip().progress(0.5f), {20, 10},
        {128, 128, 0, 255});
    // At progress 0.25 all four triangle probes still show the outgoing picture (blue 128), though
    // slightly moved. By 0.5 the left probe shows the incoming one.
    row("triangles left", kTriangles, Ramp, Ramp2, progressBlock(0.25f), {2, 18},
        {116, 126, 128, 255});
    row("triangles bottom", kTriangles, Ramp, Ramp2, progressBlock(0.25f), {32, 34},
        {128, 112, 128, 255});
    row("triangles top", kTriangles, Ramp, Ramp2, progressBlock(0.25f), {32, 1},
        {128, 133, 128, 255});
    row("triangles right", kTriangles, Ramp, Ramp2, progressBlock(0.25f), {62, 18},
        {132, 126, 128, 255});
    row("triangles middle", kTriangles, Ramp, Ramp2, progressBlock(0.5f), {2, 18},
        {8, 119, 40, 255});
    row("triangles incoming", kTriangles, Ramp, Ramp2, progressBlock(0.75f), {2, 18},
        {116, 119, 40, 255});

    // Coded transitions with their blocks as the factory fills them.
    row("layout", kLayout, Ramp, Ramp2, progressBlock(0.6f), {32, 34}, {124, 188, 40, 255});
    // Matrices are diagonal scales: 1 / 1.25 and 1.25 on the two axes about the centre (0.5, 0.5).
    row("elastic fall incoming", kElasticFall, Ramp, Ramp2,
        matrixBlock(1 / 1.25f, 0, 0, 1.25f, 0.5f, 0.5f, 0.6f, 0), {10, 10}, {195, 6, 40, 255});
    row("elastic fall outgoing", kElasticFall, Ramp, Ramp2,
        matrixBlock(1 / 1.3f, 0, 0, 1.3f, 0.5f, 0.5f, 0.2f, 0), {40, 30}, {152, 135, 128, 255});
    // The extra float decides the sign of the distortion: -5 gives the bulge row and 0.5 the pinch
    // row. At progress 0.5 the probe already shows the incoming picture, but at 0.2 it does not.
    row("elastic zoom bulge", kElasticZoom, Ramp, Ramp2, progressBlock(0.5f, -5), {48, 10},
        {27, 201, 40, 255});
    row("elastic zoom pinch", kElasticZoom, Ramp, Ramp2, progressBlock(0.2f, 0.5f), {48, 10},
        {188, 74, 128, 255});
    row("warp first half", kWarp, Ramp, Ramp2, progressBlock(0.25f), {20, 30},
        {147, 180, 128, 255});
    row("warp second half", kWarp, Ramp, Ramp2, progressBlock(0.75f), {20, 30}, {229, 49, 40, 255});
    // (0, 1, -1, 0) is a quarter-turn rotation matrix. The same probe shows the outgoing picture
    // at progress 0.2 and the incoming one at 0.5.
    row("spin before switch", kSpin, Ramp, Ramp2, matrixBlock(0, 1, -1, 0, 1, 1, 0.2f, 0.3f),
        {50, 20}, {192, 154, 128, 255});
    row("spin after switch", kSpin, Ramp, Ramp2, matrixBlock(0, 1, -1, 0, 1, 1, 0.5f, 0.3f),
        {50, 20}, {60, 91, 40, 255});
    // The simple edge still shows the outgoing picture unchanged at exactly 0.5. The bounce
    // variant shows the incoming one at 0.51.
    row("edge before middle", kEdgeSimple, Ramp, Ramp2, progressBlock(0.5f), {10, 10},
        {40, 70, 128, 255});
    row("edge after middle", kEdgeBounce, Ramp, Ramp2, progressBlock(0.51f), {10, 10},
        {212, 175, 40, 255});

    // Caption styles.
    row("opacity", kOpacity, Ramp, None, Clip().progress(0.5f), {10, 10}, {20, 35, 64, 128});
    row("vignette rim", kVignette, Grey, None, Clip().progress(1), {56, 30}, {75, 75, 75, 255});
    row("vignette corner", kVignette, Grey, None, Clip().progress(1), {0, 0}, {0, 0, 0, 255});
    row("vignette centre", kVignette, Grey, None, Clip().progress(1), {32, 18},
        {102, 102, 102, 255});
    // Grey 102 is 0.4, and the result is 0.6 of the first colour plus 0.4 of the second: red 153
    // and blue 102.
    row("duotone", kDuotone, Grey, None, Clip().color(1, 0, 0).color2(0, 0, 1), {5, 5},
        {153, 0, 102, 255});
    // Opaque input inverts against 255: 255 - 40 = 215, 255 - 70 = 185 and 255 - 128 = 127.
    // Premultiplied input inverts against its alpha: 128 - 60 = 68, 128 - 30 = 98 and 128 - 0 =
    // 128.
    row("invert", kInvert, Ramp, None, Clip().progress(1), {10, 10}, {215, 185, 127, 255});
    row("invert premultiplied", kInvert, Semi, None, Clip().progress(1), {10, 10},
        {68, 98, 128, 128});
    row("invert outside", kInvert, Ramp, None, Clip().progress(1).area(0.5f, 0, 1, 1), {10, 10},
        {40, 70, 128, 255});
    row("area fade", kAreaFade, Ramp, None, Clip().progress(1), {16, 10}, {48, 52, 95, 189});
    // At progress 0.5 a pixel near the middle keeps ramp colours, and (2, 2) is fully transparent.
    row("grow", kGrow, Ramp, None, Clip().progress(0.5f), {16, 9}, {2, 4, 128, 255});
    row("grow outside", kGrow, Ramp, None, Clip().progress(0.5f), {2, 2}, {0, 0, 0, 0});
    // At progress 0.5 only the half toward the wipe's start is shown. Direction 4 starts from the
    // right, so (50, 10) shows ramp red 200 and (10, 10) is cleared.
    row("area wipe shown", kAreaWipe, Ramp, None, Clip().progress(0.5f), {10, 10},
        {40, 70, 128, 255});
    row("area wipe hidden", kAreaWipe, Ramp, None, Clip().progress(0.5f), {50, 10}, {0, 0, 0, 0});
    row("area wipe from right", kAreaWipe, Ramp, None, Clip().progress(0.5f).direction(4), {50, 10},
        {200, 70, 128, 255});
    row("area wipe from right hides left", kAreaWipe, Ramp, None,
        Clip().progress(0.5f).direction(4), {10, 10}, {0, 0, 0, 0});
    // A shift of (0.1, 0.05) moves the sampled ramp away from the plain (80, 70) at (20, 10). A
    // scale of 2 with angle 90 is probed at (40, 20).
    row("layer moved", kLayerTransform, Ramp, None, Clip().transform(0.1f, 0.05f, 1, 0), {20, 10},
        {54, 57, 128, 255});
    row("layer turned and scaled", kLayerTransform, Ramp, None, Clip().transform(0, 0, 2, 90),
        {40, 20}, {131, 93, 128, 255});
    // Outside an area that starts at (0.5, 0.5), the pixel at (5, 5) keeps the C6 input.
    row("area colour adjust", kAreaAdjust, C6, None, Clip().colorSettings(0.2f, 0.1f, 0, 1.5f),
        {5, 5}, {35, 127, 218, 255});
    // Hue 120 rotates C6's channels the same way as the hue shift effect.
    row("area hue", kAreaAdjust, C6, None, Clip().colorSettings(0, 0, 120, 1), {5, 5},
        {153, 51, 102, 255});
    row("area colour outside", kAreaAdjust, C6, None,
        Clip().colorSettings(0.2f, 0.1f, 0, 1.5f).area(0.5f, 0.5f, 1, 1), {5, 5},
        {51, 102, 153, 255});
    row("mask tint", kMaskTint, HalfBlack, Ramp, Clip().color(0.2f, 0, 0), {10, 10},
        {46, 35, 64, 128});
    row("displacement", kDisplace, Ramp, Green, Clip(), {10, 10}, {41, 71, 128, 255});
    // On black input the glow adds light. At progress 0.5 the far probe at (5, 5) is much dimmer.
    row("glow points", kGlow, Black, None, Clip(), {20, 17}, {192, 137, 14, 255});
    row("glow points far", kGlow, Black, None, Clip().progress(0.5f), {5, 5}, {27, 20, 2, 255});

    // Blend modes over grey 0.4 (102).
    const auto blend = [](unsigned mode, float r, float g, float b, float a = 1) {
        return Clip().mode(mode).color(r, g, b, a).progress(1);
    };
    // Worked values on grey 0.4: difference with white gives 0.6 → 153, exclusion with 0.6 gives
    // 0.4 + 0.6 - 2 × 0.24 = 0.52 → 133, darken and lighten take the per-channel minimum and
    // maximum.
    row("blend difference", kBlender, Grey, None, blend(1, 1, 1, 1), {5, 5}, {153, 153, 153, 255});
    row("blend exclusion", kBlender, Grey, None, blend(2, .6f, .6f, .6f), {5, 5},
        {133, 133, 133, 255});
    // Multiply by white inside the left-half area makes the semi-transparent input opaque with its
    // colour kept. Outside, alpha stays 128.
    row("blend multiply premultiplied", kBlender, Semi, None, blend(3, 1, 1, 1).area(0, 0, 0.5f, 1),
        {5, 5}, {60, 30, 0, 255});
    row("blend multiply outside", kBlender, Semi, None, blend(3, 1, 1, 1).area(0, 0, 0.5f, 1),
        {50, 5}, {60, 30, 0, 128});
    // Burn with 0.5: grey 0.8 gives 1 - 0.2 / 0.5 = 0.6 → 153, and grey 0.4 drops to 0.
    row("blend burn dark", kBlender, Grey, None, blend(4, .5f, .5f, .5f), {5, 5}, {0, 0, 0, 255});
    row("blend burn light", kBlender, Grey204, None, blend(4, .5f, .5f, .5f), {5, 5},
        {153, 153, 153, 255});
    row("blend darken", kBlender, Grey, None, blend(5, .2f, .6f, 1), {5, 5}, {51, 102, 102, 255});
    row("blend lighten", kBlender, Grey, None, blend(6, .2f, .6f, 1), {5, 5}, {102, 153, 255, 255});
    row("blend color of red", kBlender, Grey, None, blend(7, 1, 0, 0), {5, 5}, {204, 0, 0, 255});
    row("blend color", kBlender, C6, None, blend(7, 0, .5f, 1), {5, 5}, {0, 102, 204, 255});
    row("blend normal straight", kBlender, Semi, None, blend(8, 0, 0, 1, .5f), {5, 5},
        {45, 22, 64, 128});
    // Screen gives 1 - 0.6 × 0.4 = 0.76 (194). A weight of about 64 / 255 × 0.5 ≈ 0.125 then gives
    // 102 + 0.125 × 92 ≈ 114.
    row("blend screen half opacity", kBlender, Grey, None, blend(9, .6f, .6f, .6f, .5f).d2(64),
        {5, 5}, {114, 114, 114, 255});
    row("blend mix opacity", kBlender, Grey, None, blend(10, 1, 0, 0).d2(128), {5, 5},
        {141, 76, 76, 255});
    // Progress 0.5 mixes grey halfway to red: 102 + 0.5 × 153 ≈ 179 and 51.
    row("blend mix progress", kBlender, Grey, None, blend(10, 1, 0, 0).progress(0.5f), {5, 5},
        {179, 51, 51, 255});
    row("blend subtract", kBlender, Grey204, None, blend(11, .6f, .6f, .6f), {5, 5},
        {102, 102, 102, 255});
    // Overlay below 0.5 gives 2 × 0.4 × 0.6 = 0.48 → 122. Above 0.5 it gives 1 - 2 × 0.2 × 0.4 =
    // 0.84 → 214.
    row("blend overlay dark", kBlender, Grey, None, blend(13, .6f, .6f, .6f), {5, 5},
        {122, 122, 122, 255});
    row("blend overlay light", kBlender, Grey204, None, blend(13, .6f, .6f, .6f), {5, 5},
        {214, 214, 214, 255});
    // Mode 14 has no blend of its own here and yields opaque black.
    row("blend unknown mode", kBlender, Grey, None, blend(14, .6f, .6f, .6f), {5, 5},
        {0, 0, 0, 255});
    // Gradient mode with d1 set, running from black to white at an angle of 180. At (10, 9) it
    // gives grey 67.
    row("blend gradient", kBlender, Black, None,
        Clip().mode(12).d1(1).gradient(180, 0, 1).color(0, 0, 0).color2(1, 1, 1).progress(1),
        {10, 9}, {67, 67, 67, 255});
    // Multiplying the ramp by pure blue keeps only the blue channel, 128.
    row("textured multiply", kTextured, Ramp, Blue255, Clip().mode(3).progress(1), {10, 10},
        {0, 0, 128, 255});

    // Blur, tilt-shift and motion programs.
    BlurParams blur{1.0f / 64, 0, 0, 1, 0, {0, 0, 0}};
    row("blur ramp", kBlur, Ramp, None, bytesOf(blur), {30, 10}, {120, 70, 128, 255});
    row("blur alpha", kBlur, Semi, None, bytesOf(blur), {30, 10}, {60, 30, 0, 255});
    // Setting flags to 1 makes the semi-transparent input come out unchanged at alpha 128. The
    // default block makes it opaque.
    BlurParams inverted = blur;
    inverted.flags = 1;
    row("blur inverted band", kBlur, Semi, None, bytesOf(inverted), {30, 10}, {60, 30, 0, 128});
    // With toY at 0.5, the probe at y = 30 (0.83 of 36) lies outside the band and is unchanged.
    BlurParams band = blur;
    band.toY = 0.5f;
    row("blur outside band", kBlur, Semi, None, bytesOf(band), {30, 30}, {60, 30, 0, 128});
    // The band runs from 0.4 to 0.6 of the height, rows 14.4 to 21.6, so y = 18 is inside it. Rows
    // 2 and 33 lie at equal distance outside and give equal values.
    TiltShiftParams tilt{0.4f, 0.6f, {0, 0}};
    row("tilt-shift band", kTiltMix, Grey, C6, bytesOf(tilt), {32, 18}, {7, 109, 211, 255});
    row("tilt-shift top", kTiltMix, Grey, C6, bytesOf(tilt), {32, 2}, {86, 103, 121, 255});
    row("tilt-shift bottom", kTiltMix, Grey, C6, bytesOf(tilt), {32, 33}, {86, 103, 121, 255});
    // A transparent second picture gives transparent output even outside the band.
    row("tilt-shift transparent", kTiltMix, Grey, Transparent, bytesOf(tilt), {32, 2},
        {0, 0, 0, 0});
    // No sharp band (from = to): just above and below it the picture is mostly sharp, at the
    // top edge mostly blurred.
    TiltShiftParams noBand{0.5f, 0.5f, {0, 0}};
    row("tilt-shift no band above", kTiltMix, Grey, C6, bytesOf(noBand), {32, 17},
        {10, 109, 208, 255});
    row("tilt-shift no band below", kTiltMix, Grey, C6, bytesOf(noBand), {32, 18},
        {10, 109, 208, 255});
    row("tilt-shift no band top", kTiltMix, Grey, C6, bytesOf(noBand), {32, 0},
        {99, 102, 105, 255});
    // 2 x 2 matrix of scale 1 / 1.1, an offset of 0.02, then the reference point: the centre here,
    // and (0, 1) in the corner row.
    MotionParams pan{1 / 1.1f, 0, 0, 1 / 1.1f, 0.02f, 0, 0.5f, 0.5f};
    row("pan and zoom", kPanZoom, Ramp, None, bytesOf(pan), {10, 10}, {53, 75, 128, 255});
    MotionParams corner{1 / 1.1f, 0, 0, 1 / 1.1f, 0, 0, 0, 1};
    row("zoom about a corner", kPanZoom, Ramp, None, bytesOf(corner), {10, 10}, {36, 86, 128, 255});
    // A second field of 2 moves red at (30, 10) from 120 to 116. All zeros gives the unblurred
    // 120.
    DirectionalBlurParams dir{0, 2, 0, 0};
    row("directional", kDirectional, Ramp, None, bytesOf(dir), {30, 10}, {116, 70, 128, 255});
    DirectionalBlurParams still{0, 0, 0, 0};
    row("directional still", kDirectional, Ramp, None, bytesOf(still), {30, 10},
        {120, 70, 128, 255});
}

// Draws one row and checks the probed pixel channel by channel.
void TestEffectPrograms::pixels()
{
    QFETCH(QString, guid);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QByteArray, constants);
    QFETCH(QPoint, at);
    QFETCH(QVector<int>, expected);
    const QImage out = h.draw(guid, picture(a), picture(b), constants);
    // A null image means the draw failed, for example an unknown GUID or constants that do not
    // fit.
    QVERIFY(!out.isNull());
    const fxtest::Rgba p = fxtest::pixel(out, at.x(), at.y());
    const int got[4] = {p.r, p.g, p.b, p.a};
    for (int c = 0; c < 4; ++c) {
        // A tolerance of one step absorbs rounding of exact halves such as 122.5. QFAIL ends the
        // slot at the first channel off by more, and reports all four channels got and expected.
        if (std::abs(got[c] - expected[c]) > 1)
            QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is (%3, %4, %5, %6), expected (%7, %8, "
                                            "%9, %10)")
                                 .arg(at.x())
                                 .arg(at.y())
                                 .arg(p.r)
                                 .arg(p.g)
                                 .arg(p.b)
                                 .arg(p.a)
                                 .arg(expected[0])
                                 .arg(expected[1])
                                 .arg(expected[2])
                                 .arg(expected[3])));
    }
}

// For each transition, the block for progress 0 and the block for progress 1.
void TestEffectPrograms::transitionEnds_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("end");
    const auto row = [](const char *name, const char *guid, QByteArray s, QByteArray e) {
        QTest::newRow(name) << QString::fromLatin1(guid) << s << e;
    };
    row("dissolve", kDissolve, Clip().progress(0), Clip().progress(1));
    row("fade to black", kFade, Clip().progress(0), Clip().progress(1));
    row("fade to white", kFade, Clip().color(1, 1, 1).progress(0),
        Clip().color(1, 1, 1).progress(1));
    row("wipes", kWipes, Clip().progress(0), Clip().progress(1));
    row("zoom in", kZoomIn, Clip().progress(0), Clip().progress(1));
    row("zoom out", kZoomOut, Clip().progress(0), Clip().progress(1));
    row("pixelate", kPixelateT, Clip().progress(0), Clip().progress(1));
    // Slide rows are named at run time, one for each direction the pixel rows use, so they call
    // newRow directly.
    for (unsigned d : {1u, 2u, 4u, 6u, 8u})
        QTest::newRow(qPrintable(QStringLiteral("slide %1").arg(d)))
            << QString::fromLatin1(kSlides) << QByteArray(Clip().direction(d).progress(0))
            << QByteArray(Clip().direction(d).progress(1));
    row("checkerboard", kChecker, Clip().progress(0), Clip().progress(1));
    row("cross zoom", kCrossZoom, Clip().progress(0), Clip().progress(1));
    row("four triangles", kTriangles, progressBlock(0), progressBlock(1));
    row("layout", kLayout, progressBlock(0), progressBlock(1));
    row("warp", kWarp, progressBlock(0), progressBlock(1));
    row("elastic zoom", kElasticZoom, progressBlock(0), progressBlock(1));
    row("edge", kEdgeSimple, progressBlock(0), progressBlock(1));
    // Identity matrix about the centre at both ends.
    row("elastic fall", kElasticFall, matrixBlock(1, 0, 0, 1, 0.5f, 0.5f, 0, 0),
        matrixBlock(1, 0, 0, 1, 0.5f, 0.5f, 1, 0));
}

// Progress 0 has to reproduce the outgoing picture exactly. Progress 1 may differ from the
// incoming one by one step.
void TestEffectPrograms::transitionEnds()
{
    QFETCH(QString, guid);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, end);
    const QImage a = fxtest::ramp(), b = fxtest::ramp2();
    QCOMPARE(fxtest::maxDifference(h.draw(guid, a, b, start), a), 0);
    QVERIFY(fxtest::maxDifference(h.draw(guid, a, b, end), b) <= 1);
}

// Red is x % 256 and green is x / 256, so all 400 input columns differ. 100 distinct output
// colours along row 1 therefore means blocks of four columns.
void TestEffectPrograms::pixelateEffectMakesHundredColumns()
{
    QImage ramp(400, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 400; ++x)
            ramp.setPixel(x, y, qRgba(x % 256, x / 256, 0, 255));
    const QImage out = h.draw(kPixelate, ramp, {}, {});
    QSet<QRgb> columns;
    for (int x = 0; x < out.width(); ++x)
        columns.insert(out.pixel(x, 1));
    QCOMPARE(columns.size(), 100);
}

// At the exact middle the whole picture is black, with no difference allowed.
void TestEffectPrograms::fadeThroughBlack()
{
    const QImage out = h.draw(kFade, fxtest::ramp(), fxtest::ramp2(), Clip().progress(0.5f));
    QCOMPARE(fxtest::maxDifference(out, fxtest::flat(0, 0, 0)), 0);
}

// A 96 x 8 picture gives six stripes of 16 pixels. Blue 40 marks the incoming ramp and 128 the
// outgoing one.
void TestEffectPrograms::wipesHalfStripes()
{
    const QImage out =
        h.draw(kWipes, fxtest::ramp(96, 8), fxtest::ramp2(96, 8), Clip().progress(0.5f));
    // 96 pixels: six stripes of 16, the left 8 of each show the incoming picture.
    for (int x = 0; x < 96; ++x) {
        const bool incoming = (x % 16) < 8;
        QCOMPARE(fxtest::pixel(out, x, 3).b, incoming ? 40 : 128);
    }
}

// Each pixel must be opaque and either black or a column of one of the two pictures from the same
// row. The green 7 × y and 245 - 7 × y identify the row. Anything else fails.
void TestEffectPrograms::checkerboardShowsCardsOrBlack()
{
    const QImage out = h.draw(kChecker, fxtest::ramp(), fxtest::ramp2(), Clip().progress(0.5f));
    int black = 0, a = 0, b = 0;
    // The outermost columns mix with the transparent border; the rest is exact.
    for (int y = 0; y < 36; ++y)
        for (int x = 1; x < 63; ++x) {
            const fxtest::Rgba p = fxtest::pixel(out, x, y);
            QCOMPARE(p.a, 255);
            if (p.r == 0 && p.g == 0 && p.b == 0)
                ++black;
            else if (p.b == 128 && p.g == 7 * y)
                ++a; // a squeezed column of the outgoing picture, same row
            else if (p.b == 40 && p.g == 245 - 7 * y)
                ++b;
            else
                QFAIL(qPrintable(QStringLiteral("unexpected pixel at %1, %2").arg(x).arg(y)));
        }
    // At the middle both black and picture pixels have to appear.
    QVERIFY(black > 0);
    QVERIFY(a + b > 0);
}

// Progress 0 gives the second picture (within one step), and progress 0.9 gives the first exactly.
void TestEffectPrograms::cardsEnds()
{
    const QImage a = fxtest::ramp(), b = fxtest::ramp2();
    QVERIFY(fxtest::maxDifference(h.draw(kCards, a, b, Clip().progress(0)), b) <= 1);
    QCOMPARE(fxtest::maxDifference(h.draw(kCards, a, b, Clip().progress(0.9f)), a), 0);
}

// A 400-pixel-wide input lets enough columns be drawn to count the few bright ones.
void TestEffectPrograms::vintageFlickersFewColumns()
{
    const QImage out =
        h.draw(kVintage, fxtest::flat(51, 102, 153, 128, 400, 4), {}, Clip().progress(0.3f));
    // (A - 0.5) * k + 0.61 on premultiplied (0.2, 0.4, 0.6), alpha 1; a few columns 1.5 times.
    int plain = 0, bright = 0;
    for (int x = 0; x < 400; ++x) {
        const fxtest::Rgba p = fxtest::pixel(out, x, 2);
        QCOMPARE(p.a, 255);
        if (p.r == 65 && p.g == 126 && p.b == 163)
            ++plain;
        else if (p.r == 97 && p.g == 190 && p.b == 244)
            ++bright;
        else
            QFAIL(qPrintable(
                QStringLiteral("column %1: %2 %3 %4").arg(x).arg(p.r).arg(p.g).arg(p.b)));
    }
    // The else branch already fails on any other colour, so the sum only confirms that all 400
    // columns were seen.
    QVERIFY(bright < 20);
    QCOMPARE(plain + bright, 400);
}

// Clean at 0, 1999, 4000, 5999 and 8000 ms, disturbed at 2000, 3000, 6000 and 7999 ms. The tested
// times fit a 4000 ms cycle whose second half is disturbed.
void TestEffectPrograms::vhsRunsCleanHalfTheTime()
{
    const QImage a = fxtest::ramp();
    for (unsigned t : {0u, 1999u, 4000u, 5999u, 8000u})
        QCOMPARE(fxtest::maxDifference(h.draw(kVhs, a, {}, Clip().d3(t)), a), 0);
    for (unsigned t : {2000u, 3000u, 6000u, 7999u}) {
        const QImage out = h.draw(kVhs, a, {}, Clip().d3(t));
        QVERIFY2(fxtest::maxDifference(out, a) > 0, qPrintable(QString::number(t)));
    }
}

// Equal progress gives equal output, a small change of progress changes it, and the input alpha of
// 200 survives on every pixel.
void TestEffectPrograms::oldMovieRepeatsAndKeepsAlpha()
{
    const QImage a = fxtest::flat(120, 60, 30, 200);
    const QImage one = h.draw(kOldMovie, a, {}, Clip().progress(0.37f));
    const QImage two = h.draw(kOldMovie, a, {}, Clip().progress(0.37f));
    QCOMPARE(one, two);
    QVERIFY(fxtest::maxDifference(one, h.draw(kOldMovie, a, {}, Clip().progress(0.38f))) > 0);
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            QCOMPARE(fxtest::pixel(one, x, y).a, 200);
    // Black stays black whatever the scratches and blotches do.
    const QImage black = h.draw(kOldMovie, fxtest::flat(0, 0, 0), {}, Clip().progress(0.6f));
    QCOMPARE(fxtest::maxDifference(black, fxtest::flat(0, 0, 0)), 0);
}

// With a border of 0, even a red shadow at full progress leaves the ramp unchanged.
void TestEffectPrograms::innerShadowWithoutBorderIsIdentity()
{
    const QImage a = fxtest::ramp();
    QCOMPARE(fxtest::maxDifference(
                 h.draw(kInnerShadow, a, {}, Clip().d1(0).color(1, 0, 0).progress(1)), a),
             0);
}

// Mode 0 ignores the colour and progress and returns the input exactly.
void TestEffectPrograms::blenderModeZeroIsIdentity()
{
    const QImage a = fxtest::ramp();
    QCOMPARE(fxtest::maxDifference(
                 h.draw(kBlender, a, {}, Clip().mode(0).color(1, 0, 1, 1).progress(0.7f)), a),
             0);
}

// A transparent second picture leaves the first unchanged under mode 6.
void TestEffectPrograms::texturedBlendSkipsTransparent()
{
    const QImage a = fxtest::ramp();
    QCOMPARE(fxtest::maxDifference(
                 h.draw(kTextured, a, fxtest::flat(0, 0, 0, 0), Clip().mode(6).progress(1)), a),
             0);
}

// A flat semi-transparent input comes out opaque with its colour kept. Only a two-pixel margin is
// skipped.
void TestEffectPrograms::waterColorOfFlatIsOpaque()
{
    const QImage out = h.draw(kWater, fxtest::flat(60, 30, 0, 128), {}, {});
    // The 5 x 5 neighbourhood spans 2/640 and 2/360 of the picture: interior pixels are flat.
    for (int y = 2; y < 34; ++y)
        for (int x = 2; x < 62; ++x) {
            const fxtest::Rgba p = fxtest::pixel(out, x, y);
            QVERIFY(p.r == 60 && p.g == 30 && p.b == 0 && p.a == 255);
        }
}

void TestEffectPrograms::waterColorKeepsEdges()
{
    // At 640 x 360 the filter's step is one texel: beside a black/white edge every pixel takes
    // the mean of the window that lies on its own side.
    QImage edge(640, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 640; ++x)
            edge.setPixel(x, y, x < 320 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
    // Columns 316 to 323 straddle the edge at 320. None may pick up the other side's colour.
    const QImage out = h.draw(kWater, edge, {}, {});
    for (int x = 316; x < 324; ++x)
        QCOMPARE(fxtest::pixel(out, x, 4).r, x < 320 ? 0 : 255);
}

// 63 x 35 puts the middle pixel at (31, 17). Fish-eye is checked with a positive and a negative
// amount. For elastic zoom only red, green and alpha are compared with the centre.
void TestEffectPrograms::lensCentreOfOddPicture()
{
    // On a picture of odd size the middle pixel lies exactly on the lens centre (r = 0): it
    // keeps its own colour instead of a direction of 0 / 0.
    const QImage a = fxtest::ramp(63, 35);
    const fxtest::Rgba centre = fxtest::pixel(a, 31, 17);
    for (float amount : {0.8f, -0.1f}) {
        const fxtest::Rgba p = fxtest::pixel(h.draw(kFishEye, a, {}, fishEye(amount)), 31, 17);
        QVERIFY(p.r == centre.r && p.g == centre.g && p.b == centre.b && p.a == 255);
    }
    const fxtest::Rgba z = fxtest::pixel(
        h.draw(kElasticZoom, a, fxtest::ramp2(63, 35), progressBlock(0.2f, -5)), 31, 17);
    QVERIFY(z.r == centre.r && z.g == centre.g && z.a == 255);
}

void TestEffectPrograms::cardEdgeOn()
{
    // A card seen edge-on (half-width 0) shows only its centre line, sampled there, never at
    // 0 / 0.
    float x = -1.0f;
    QVERIFY(dxprograms::cardPoint(0.375f, 0.0f, 0.375f, 0.0f, &x));
    QCOMPARE(x, 0.375f);
    // With half-width 0, a point just off the centre line (0.38 against 0.375) is not on the card.
    QVERIFY(!dxprograms::cardPoint(0.38f, 0.02f, 0.375f, 0.0f, &x));
    // Worked value: 0.375 + 0.025 × 0.5 / 0.25 = 0.425.
    QVERIFY(dxprograms::cardPoint(0.4f, 0.1f, 0.375f, 0.25f, &x));
    QCOMPARE(x, 0.375f + 0.025f * 0.5f / 0.25f);
}

// At progress 0 grow leaves nothing: every pixel is transparent black.
void TestEffectPrograms::growAtZeroIsEmpty()
{
    const QImage out = h.draw(kGrow, fxtest::ramp(), {}, Clip().progress(0));
    QCOMPARE(fxtest::maxDifference(out, fxtest::flat(0, 0, 0, 0)), 0);
}

// Grow samples through slot 0 and layout through slot 1, as the catalogue test lists.
void TestEffectPrograms::samplerSlots()
{
    // s0 programs see transparent black outside the picture, s1 programs a mirrored picture.
    const QImage a = fxtest::ramp(), b = fxtest::ramp2();
    const QImage border =
        h.draw(kGrow, a, {}, Clip().progress(0.5f)); // doubled: the rim is outside
    QCOMPARE(fxtest::pixel(border, 0, 0).a, 0);
    const QImage mirror = h.draw(kLayout, a, b, progressBlock(0.25f)); // pushed half a width out
    QCOMPARE(fxtest::pixel(mirror, 2, 18).a, 255);
    QCOMPARE(fxtest::pixel(mirror, 62, 18).a, 255);
}

// Rows cover time- or progress-driven programs and water, which takes no constants.
void TestEffectPrograms::sameBytesOnAnyThreadCount_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QByteArray>("constants");
    QTest::newRow("old movie") << QString::fromLatin1(kOldMovie)
                               << QByteArray(Clip().progress(0.4f));
    QTest::newRow("bokeh") << QString::fromLatin1(kBokeh) << QByteArray(Clip().d3(2500));
    QTest::newRow("cross zoom") << QString::fromLatin1(kCrossZoom)
                                << QByteArray(Clip().progress(0.4f));
    QTest::newRow("water") << QString::fromLatin1(kWater) << QByteArray();
}

// Harnesses with 1 and 4 threads must give identical images for a 160 x 90 scene. QImage equality
// compares every pixel exactly.
void TestEffectPrograms::sameBytesOnAnyThreadCount()
{
    QFETCH(QString, guid);
    QFETCH(QByteArray, constants);
    fxtest::Harness one(1), four(4);
    const QImage a = fxtest::scene(160, 90), b = fxtest::ramp2(160, 90);
    QCOMPARE(one.draw(guid, a, b, constants), four.draw(guid, a, b, constants));
}

QTEST_GUILESS_MAIN(TestEffectPrograms)
#include "tst_effectprograms.moc"
