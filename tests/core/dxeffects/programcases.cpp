/*
 * Builds, once, the table of library programs that the contact sheet and the benchmark run. Each
 * row gives a display name, a program guid, an input count, whether the program is a transition,
 * whether it is heavy, and a function that packs the constant block for a progress and a picture
 * size. Most rows start from clip(), a zeroed ClipProperties1 with neutral defaults, and change a
 * few fields. Other rows pack one of the smaller parameter structs. Every packer returns the
 * struct's raw memory, so the field order and sizes come straight from the shader layout header.
 */
#include "programcases.h"

#include "core/dxcore/shaderlayouts.h"

#include <cstring>

namespace fxtest {
namespace {

// Copies sizeof(T) bytes of the object as they lie in memory, so T must be trivially copyable and
// its layout must already match what the program reads.
template <class T> QByteArray bytes(const T &b)
{
    return QByteArray(reinterpret_cast<const char *>(&b), int(sizeof(T)));
}

// Common starting block for the ClipProperties1 programs. For p = 0.5 on a 64 × 36 picture, txsize
// is (64, 36), aux[0] is 2/64 = 0.03125, progress is 0.5, both colours have alpha 1, area is (0,
// 0, 1, 1), transform[2] is 1, and every other field is zero.
ClipProperties1 clip(float p, int w, int h)
{
    ClipProperties1 b;
    // Zeroing the whole block first leaves every field not set below at zero, and also any
    // padding, so the same arguments always give the same bytes.
    std::memset(&b, 0, sizeof b);
    b.txsize[0] = float(w);
    b.txsize[1] = float(h);
    b.aux[0] = 2.0f / float(w);
    b.progress = p;
    b.ucolor[3] = 1;
    b.ucolor2[3] = 1;
    b.area[2] = 1;
    b.area[3] = 1;
    b.transform[2] = 1;
    return b;
}

// Writes four consecutive floats, so c must point at a field of at least four floats.
void rgba(float *c, float r, float g, float b, float a)
{
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

// Used by the rows whose programs need only the defaults from clip().
QByteArray plain(float p, int w, int h)
{
    return bytes(clip(p, w, h));
}
// An empty array makes Harness::draw skip creating a constant buffer, so these programs are drawn
// with no constants bound.
QByteArray none(float, int, int)
{
    return {};
}
// Progress in the first float and the other three zero.
QByteArray progressOnly(float p, int, int)
{
    const ProgressParams b{p, 0, 0, 0};
    return bytes(b);
}

} // namespace

// The vector is built by the lambda on the first call only; later calls return the same object.
const QVector<ProgramCase> &programCases()
{
    static const QVector<ProgramCase> cases = [] {
        QVector<ProgramCase> c;
        // k is a plain function pointer, so each lambda passed below must be captureless to
        // convert to it.
        const auto add = [&c](const char *name, const char *guid, int inputs, bool transition,
                              bool heavy, QByteArray (*k)(float, int, int)) {
            // Brace order follows ProgramCase: name, guid, inputs, transition, heavy, constants.
            c.push_back({QString::fromLatin1(name), QString::fromLatin1(guid), inputs, transition,
                         heavy, k});
        };
        // Effects, with the values of their definitions.
        add("Sepia", "{3BBF7A8E-A555-4BC9-9F92-AF9736C83F31}", 1, false, false, none);
        add("Black & White", "{3BBF7A8E-A555-4BC9-9F92-AF9736C83F32}", 1, false, false, none);
        add("Pixelate", "{A086471C-5A5C-4919-8321-D3E7EA22C67F}", 1, false, false, none);
        // The colour is given as byte values scaled into 0..1, with full alpha.
        add("Red Isolation", "{0E15E883-1D69-4DF2-B7FB-AF0956F26B4F}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                rgba(b.ucolor, 0xf7 / 255.f, 0x63 / 255.f, 0, 1);
                return bytes(b);
            });
        // dummy1 is set to 180 here; every other field keeps the clip() defaults.
        add("Hue Shift", "{55A78796-DF4E-451D-9C3A-C496F5C70C86}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.dummy1 = 180;
                return bytes(b);
            });
        add("Fish-Eye", "{56F05416-4EA9-41F0-B40C-A57D12CCF2E7}", 1, false, false,
            [](float, int, int) {
                // Progress is ignored, so this row draws the same picture at every progress.
                return bytes(FishEyeParams{0.8f, {0, 0, 0}});
            });
        // Same guid as Fish-Eye: the same program, run with a negative first value instead of 0.8.
        add("Anti Fish-Eye", "{56F05416-4EA9-41F0-B40C-A57D12CCF2E7}", 1, false, false,
            [](float, int, int) {
                return bytes(FishEyeParams{-0.1f, {0, 0, 0}});
            });
        // ucolor is opaque red, and dummy1 is 128.
        add("Color Effect", "{592EFF77-C7EE-42E4-89BA-4F77789A367F}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                rgba(b.ucolor, 1, 0, 0, 1);
                b.dummy1 = 128;
                return bytes(b);
            });
        add("Telescopic Blur", "{5A0B2E25-2546-463F-9623-187B486106EB}", 1, false, false, none);
        // dummy1 and dummy2 are both 4.
        add("Split screen", "{B33748E0-A7C9-43F9-8DDA-B0D039B026F2}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.dummy1 = 4;
                b.dummy2 = 4;
                return bytes(b);
            });
        add("Vintage", "{24EF3966-29E5-4FEA-88EA-9B49DBB3C729}", 1, false, false, plain);
        add("PopArt", "{078C815B-F5E3-4D57-8743-6DC5B0A61215}", 1, false, false, none);
        // Only the third value of area changes from the defaults, from 1 to 0.3.
        add("Blur Edge", "{E4677BB5-3E0D-479D-B218-58FA172CEA71}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                rgba(b.area, 0, 0, 0.3f, 1);
                return bytes(b);
            });
        // The vertical pass of a caption band: lanes cross its left, right, top and bottom.
        add("Blur Edge band", "{E4677BB5-3E0D-479D-B218-58FA172CEA71}", 1, false, false,
            [](float p, int w, int h) {
                // Same guid as Blur Edge. Progress is scaled by 400, so p = 0.5 gives 200. The
                // step moves from aux[0] to aux[1]: on a 36-row picture aux[1] = 2/36 ≈ 0.056, and
                // aux[0] becomes 0.
                ClipProperties1 b = clip(p * 400.0f, w, h);
                b.aux[0] = 0.0f;
                b.aux[1] = 2.0f / float(h);
                rgba(b.area, 0.13f, 0.2f, 0.71f, 0.65f);
                return bytes(b);
            });
        // Marked heavy, like Color Bokeh, Old Movie and Cross Zoom.
        add("Water Color", "{63D9EF1B-871E-4AD5-9E03-0AF844DA1693}", 1, false, true, none);
        add("Inner Shadow Box", "{8114C83F-DD81-47D6-B40A-2E6B41B10D20}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                // All four channels come from byte values, so the alpha is 0x4f/255 rather than 1.
                rgba(b.ucolor, 0xd9 / 255.f, 0xcc / 255.f, 0xbc / 255.f, 0x4f / 255.f);
                b.dummy1 = 30;
                return bytes(b);
            });
        add("Fashion", "{5BB48D54-637A-4434-A78D-487520C2FC77}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                // Truncated to an integer: p = 0.5 gives 5000, and p = 0 gives 0.
                b.dummy3 = unsigned(p * 10000);
                return bytes(b);
            });
        add("VHS Random", "{B5A37B42-415B-459D-9BA0-A88C4E7FFF46}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                // Ranges from 2000 at p = 0 to 6000 at p = 1; p = 0.25 gives 3000.
                b.dummy3 = 2000u + unsigned(p * 4000);
                return bytes(b);
            });
        add("Color Bokeh", "{FE50D9DB-12C9-4D23-B659-774150468F3A}", 1, false, true,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                // Ranges from 0 at p = 0 to 20000 at p = 1.
                b.dummy3 = unsigned(p * 20000);
                return bytes(b);
            });
        add("Old Movie", "{7752C8B9-B5E1-4309-8919-7F666FD99572}", 1, false, true, plain);
        // Caption styles and blends.
        add("Opacity", "{0B38993E-67A1-4998-AFD3-A0B328F3EB54}", 1, false, false, plain);
        add("Vignette", "{0652B964-E425-4FE2-B19C-E05A27C8EC93}", 1, false, false, plain);
        // Sets both colours, unlike most rows, which change only ucolor.
        add("Duotone", "{630FFB4E-1001-4A18-B03E-4B4D10643C54}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                rgba(b.ucolor, 0.1f, 0.0f, 0.3f, 1);
                rgba(b.ucolor2, 1.0f, 0.8f, 0.3f, 1);
                return bytes(b);
            });
        add("Invert area", "{6E8E6437-D00F-42E2-976F-70642351D941}", 1, false, false, plain);
        add("Area fade", "{916BCFC3-9823-40E2-9209-7A3C050B3BD6}", 1, false, false, plain);
        add("Grow", "{FC9A533A-B42E-44D8-8CAC-588CDF403108}", 1, false, false, plain);
        add("Area wipe", "{30B69EFF-4DDE-43EB-8D9F-A8EC32C49E22}", 1, false, false, plain);
        add("Layer transform", "{944897F5-8A47-4D91-B14D-544AEA47E9BA}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                // The fourth value grows with progress: p = 0.5 gives 10, and p = 1 gives 20.
                rgba(b.transform, 0.05f, 0.0f, 0.8f, 20.0f * p);
                return bytes(b);
            });
        add("Area colour", "{9DA3660A-C2EE-4A52-837E-265F1CFD3264}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                // color_settings is zero in every other row; here it is set to (0.3, 0.05, 90,
                // 1.4).
                rgba(b.color_settings, 0.3f, 0.05f, 90.0f, 1.4f);
                return bytes(b);
            });
        add("Glow points", "{A6B49375-1A28-4906-8A30-910E6FB84F75}", 1, false, false, plain);
        // blendmode 3 with an orange ucolor; the other blend rows differ in blendmode, dummy1,
        // dummy2 and the colours.
        add("Blender multiply", "{12945A11-8730-425A-BFE1-79ACA40E4432}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 3;
                rgba(b.ucolor, 1.0f, 0.6f, 0.2f, 1);
                return bytes(b);
            });
        // A caption's darkened band: half-transparent black, full opacity, inside an area.
        add("Blender dim band", "{12945A11-8730-425A-BFE1-79ACA40E4432}", 1, false, false,
            [](float p, int w, int h) {
                // Same guid as Blender multiply, with a different blendmode, dummy2 at 255, a
                // black ucolor with alpha 128/255 ≈ 0.502, and a smaller area.
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 10;
                b.dummy2 = 255;
                rgba(b.ucolor, 0, 0, 0, 128 / 255.0f);
                rgba(b.area, 0.1f, 0.3f, 0.83f, 0.77f);
                return bytes(b);
            });
        // dummy1 = 1 with two colours and gradient_param, whose first value is 135.
        add("Blender gradient", "{12945A11-8730-425A-BFE1-79ACA40E4432}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 7;
                b.dummy1 = 1;
                rgba(b.ucolor, 1.0f, 0.0f, 0.0f, 1);
                rgba(b.ucolor2, 0.0f, 0.0f, 1.0f, 1);
                rgba(b.gradient_param, 135, 0, 1, 0);
                return bytes(b);
            });
        // The first row with two inputs; Harness::draw uploads the second picture as input 1.
        add("Mask tint", "{C34D9C5A-61CC-423C-9BFD-2E33D915F554}", 2, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                rgba(b.ucolor, 0.2f, 0.0f, 0.2f, 1);
                return bytes(b);
            });
        add("Displacement", "{BD419152-F8FE-403F-8F33-4567B73A4084}", 2, false, false, plain);
        add("Textured blend", "{9C8590AD-7857-43E1-9F49-9E8A961D2E1E}", 2, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 9;
                return bytes(b);
            });
        // The eight-pixel forms of the caption passes: bands whose edges cut through lanes,
        // blend modes with an opacity below one, a gradient.
        add("Blender screen gradient band", "{12945A11-8730-425A-BFE1-79ACA40E4432}", 1, false,
            false, [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 9;
                b.dummy1 = 1;
                b.dummy2 = 229;
                rgba(b.ucolor, 0.31f, 0.33f, 0.37f, 1);
                rgba(b.ucolor2, 0.67f, 0.76f, 0.74f, 0.5f);
                rgba(b.gradient_param, 180, 0.1f, 0.9f, 0);
                rgba(b.area, 0.13f, 0.2f, 0.71f, 0.65f);
                return bytes(b);
            });
        // blendmode 2 with dummy2 at 128 and an opaque red colour, with no area change.
        add("Blender exclusion faint", "{12945A11-8730-425A-BFE1-79ACA40E4432}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 2;
                b.dummy2 = 128;
                rgba(b.ucolor, 1.0f, 0.0f, 0.0f, 1);
                return bytes(b);
            });
        add("Blender dim faint band", "{12945A11-8730-425A-BFE1-79ACA40E4432}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 10;
                b.dummy2 = 100;
                rgba(b.ucolor, 0.49f, 0.73f, 0.96f, 65 / 255.0f);
                rgba(b.area, 0.3f, 0.1f, 0.9f, 0.5f);
                return bytes(b);
            });
        // Two inputs, with the same area values as the other band rows.
        add("Textured blend band", "{9C8590AD-7857-43E1-9F49-9E8A961D2E1E}", 2, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 8;
                b.dummy2 = 204;
                rgba(b.area, 0.13f, 0.2f, 0.71f, 0.65f);
                return bytes(b);
            });
        add("Textured blend burn faint", "{9C8590AD-7857-43E1-9F49-9E8A961D2E1E}", 2, false,
            false, [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.blendmode = 11;
                b.dummy2 = 128;
                return bytes(b);
            });
        // direction is zero in clip(); here it is 4.
        add("Area wipe from the right band", "{30B69EFF-4DDE-43EB-8D9F-A8EC32C49E22}", 1, false,
            false, [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.direction = 4;
                rgba(b.area, 0.13f, 0.2f, 0.71f, 0.65f);
                return bytes(b);
            });
        add("Inner Shadow Box band", "{8114C83F-DD81-47D6-B40A-2E6B41B10D20}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                rgba(b.ucolor, 0, 0, 0, 1);
                b.dummy1 = 12;
                rgba(b.area, 0.13f, 0.2f, 0.71f, 0.65f);
                return bytes(b);
            });
        add("Area colour band", "{9DA3660A-C2EE-4A52-837E-265F1CFD3264}", 1, false, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                rgba(b.color_settings, 0.2f, 0.0f, 0.0f, 1.0f);
                rgba(b.area, 0.13f, 0.2f, 0.71f, 0.65f);
                return bytes(b);
            });
        // Flagged as a transition with two inputs even though it is listed with the effects.
        add("Cards", "{95EDE888-DF1D-4B5C-994A-57DD2D0090FC}", 2, true, false, plain);
        // Library transitions.
        add("Dissolve", "{D7D80A6A-CD3E-4390-B9F2-D2BD30C5061E}", 2, true, false, plain);
        add("Fade to Black", "{4A6D681C-AC34-4027-8BA1-0EC99868FDC1}", 2, true, false, plain);
        add("Wipes", "{BBFC0C65-B2F4-457F-B3BD-885B62539311}", 2, true, false, plain);
        add("Zoom In", "{E75681CF-B268-47DA-87FC-31D5B0219AC5}", 2, true, false, plain);
        add("Zoom Out", "{ECF208FA-2046-454D-9DE1-AA32E2B7F19F}", 2, true, false, plain);
        add("Pixelate (transition)", "{AE5466DE-D597-4A8E-A8D7-25C25D049E11}", 2, true, false,
            plain);
        // Like Wipes and the others, but direction is set to 6.
        add("Slide from top-left", "{16C1C496-20BC-4B62-9E1F-392C3BA0376A}", 2, true, false,
            [](float p, int w, int h) {
                ClipProperties1 b = clip(p, w, h);
                b.direction = 6;
                return bytes(b);
            });
        add("Checkerboard", "{5036E182-FB52-4292-8C7B-0B35D210AAB6}", 2, true, false, plain);
        add("Cross Zoom", "{C844FECA-6CDD-4E96-8089-6483DC9CD014}", 2, true, true, plain);
        // Like the coded transitions below, this row uses only the four-float ProgressParams
        // block.
        add("Four triangles", "{868BC2F4-4FAA-470A-BBE9-F94566437F0D}", 2, true, false,
            progressOnly);
        // Programs of the coded transitions, blur and motion, with simple blocks.
        add("Layout (program)", "{F19DF3F4-7345-4085-84D1-D4D7FA4B8004}", 2, true, false,
            progressOnly);
        add("Warp Simple (program)", "{03990930-6FCE-440F-8BDD-3DA66C824AD1}", 2, true, false,
            progressOnly);
        add("Elastic Zoom (program)", "{DD64BC3C-8792-4780-811E-7C771F557E18}", 2, true, false,
            [](float p, int, int) {
                // The second value follows progress: p = 0.5 gives −4, and p = 1 gives −8.
                return bytes(ProgressParams{p, -8.0f * p, 0, 0});
            });
        add("Elastic Fall (program)", "{7D1942E7-60D3-41CB-A5C9-DD4ADF0E1FD1}", 2, true, false,
            [](float p, int, int) {
                // Twelve floats, with progress in the ninth; the rest are fixed whatever p is.
                return bytes(
                    TransitionMatrixParams{0.8f, 0, 0, 1.25f, 0, 0, 0.5f, 0.5f, p, 0, 0, 0});
            });
        add("Spin 180 (program)", "{343E4A27-A5F5-4DC5-92A6-F03B2A685D66}", 2, true, false,
            [](float p, int, int) {
                // Same layout as Elastic Fall, with progress in the ninth float and 0.3 in the
                // tenth.
                return bytes(TransitionMatrixParams{0, 0.9f, -0.9f, 0, 0, 0, 1, 1, p, 0.3f, 0, 0});
            });
        add("Edge (program)", "{CD92A31A-E481-4FD1-AB23-24B17CC8BC8D}", 2, true, false,
            progressOnly);
        add("Blur pass", "{4DA720E8-C890-4057-B409-66C0399255CE}", 1, false, false,
            [](float, int w, int) {
                // The first value is one step of 2/width, for example 2/64 = 0.03125; progress is
                // ignored.
                return bytes(BlurParams{2.0f / float(w), 0, 0, 1, 0, {0, 0, 0}});
            });
        add("Tilt-shift mix", "{1BC1F04F-8494-4804-AF65-C76978BACD40}", 2, false, false,
            [](float, int, int) {
                // 0.4 and 0.6 are the values that tiltshift::setBand(102, 153) produces in the
                // blur tests.
                return bytes(TiltShiftParams{0.4f, 0.6f, {0, 0}});
            });
        add("Pan and zoom", "{90B3A0A6-C3AF-4F06-B11A-A1CAEB57F74E}", 1, false, false,
            [](float p, int, int) {
                // m = 1/1.1 ≈ 0.909. The fifth value is 0 at p = 0.5, −0.045 at p = 0 and +0.045
                // at p = 1.
                const float m = 1.0f / 1.1f;
                return bytes(MotionParams{m, 0, 0, m, 0.09f * (p - 0.5f), 0, 0.5f, 0.5f});
            });
        add("Directional blur", "{7347DF16-EB79-4A89-AECA-4F51AEC6215E}", 1, false, false,
            [](float p, int, int) {
                // The first value stays 30 and the second grows with progress: p = 0.5 gives 4.
                return bytes(DirectionalBlurParams{30, 8.0f * p, 0, 0});
            });
        return c;
    }();
    return cases;
}

} // namespace fxtest
