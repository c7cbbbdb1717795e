/*
 * Builds three ordered lists of shader passes for each caption preset id: background, text and
 * overlay. Each pass is a TextEffectEntry naming a shader id from TextShaderIds and a property
 * hash keyed by TextEffectKeys. Texture passes also carry child passes. Helpers in the anonymous
 * namespace build the common Blender, gradient and texture passes, and the range values stored as
 * QVariants (a QPointF for progress, TransformRanges, ColorSettingsRange). builtinTextEffects runs
 * the three fill functions on a fresh object, so each call returns lists shared with no other
 * call.
 */
#include "core/text/builtintexteffects.h"

#include "core/text/texteffectranges.h"
#include "core/text/textpresetids.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

namespace TextEffectKeys {
const QString BlendMode = QStringLiteral("{487F6BE5-FD33-4B94-9488-753DD498CF25}");
const QString Dummy1 = QStringLiteral("{B598E4AD-8751-49E2-9E86-FDA957245D56}");
const QString Dummy2 = QStringLiteral("{C6BD5A2F-9123-4AC3-B677-F0FCF6358931}");
const QString Time = QStringLiteral("{F8E11A8E-38C0-4E24-BA73-866403222B91}");
const QString Color = QStringLiteral("{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}");
const QString Color2 = QStringLiteral("{9F314EBC-1AFA-4B24-8F2E-2750FD9427F6}");
const QString GradientX = QStringLiteral("{0FF89B0E-AFCA-48F2-9321-8CA7F36D92CC}");
const QString GradientY = QStringLiteral("{3656B173-606D-4AC2-8706-0C0EACED2662}");
const QString GradientZ = QStringLiteral("{69784D41-6060-4808-B284-6531A172D59D}");
const QString Direction = QStringLiteral("{56AFDD84-4CDF-4A2F-A6B9-00B1DCBB13D3}");
const QString Area = QStringLiteral("{44E5FA15-AE25-4EAA-96B0-ED25C77750EC}");
const QString TextureImage = QStringLiteral("{E783FB4B-7BA1-4B84-B537-000735F8F310}");
const QString ProgressRange = QStringLiteral("{F63D5BFF-D80B-40B8-ACF6-048EBB1F3B26}");
const QString TransformRange = QStringLiteral("{2B4D1C68-9487-4A41-B875-000C6DEB77B0}");
const QString ColorSettingsRange = QStringLiteral("{76AD0077-D8DC-4FC2-9187-F4D436DBCF15}");
const QString Transform = QStringLiteral("{3DC03A18-CEA3-4194-A8CC-3195F85EC731}");
const QString ColorSettings = QStringLiteral("{FEF0BCF3-6325-4C2C-A374-DE3E0B123DB9}");
} // namespace TextEffectKeys

namespace TextShaderIds {
// shadermanager::getShader turns each of these ids into a resource path by dropping braces and
// dashes while keeping case.
const QString Blender = QStringLiteral("{12945A11-8730-425A-BFE1-79ACA40E4432}");
const QString BlurEdge = QStringLiteral("{E4677BB5-3E0D-479D-B218-58FA172CEA71}");
const QString InnerShadowBox = QStringLiteral("{8114C83F-DD81-47D6-B40A-2E6B41B10D20}");
const QString Fashion = QStringLiteral("{5BB48D54-637A-4434-A78D-487520C2FC77}");
const QString Transform = QStringLiteral("{944897F5-8A47-4D91-B14D-544AEA47E9BA}");
const QString TextureBlend = QStringLiteral("{9C8590AD-7857-43E1-9F49-9E8A961D2E1E}");
const QString ColorSettings = QStringLiteral("{9DA3660A-C2EE-4A52-837E-265F1CFD3264}");
const QString Duotone = QStringLiteral("{630FFB4E-1001-4A18-B03E-4B4D10643C54}");
const QString Wipe = QStringLiteral("{6E8E6437-D00F-42E2-976F-70642351D941}");
const QString TextureMask = QStringLiteral("{C34D9C5A-61CC-423C-9BFD-2E33D915F554}");
const QString DefaultText = QStringLiteral("{0B38993E-67A1-4998-AFD3-A0B328F3EB54}");
const QString DirectionalWipe = QStringLiteral("{30B69EFF-4DDE-43EB-8D9F-A8EC32C49E22}");
const QString TwoTextureReveal = QStringLiteral("{95EDE888-DF1D-4B5C-994A-57DD2D0090FC}");
const QString Overlay3D9 = QStringLiteral("{A6B49375-1A28-4906-8A30-910E6FB84F75}");
const QString StoneOverlay = QStringLiteral("{0652B964-E425-4FE2-B19C-E05A27C8EC93}");
const QString Dissolve = QStringLiteral("{D7D80A6A-CD3E-4390-B9F2-D2BD30C5061E}");
} // namespace TextShaderIds

namespace {
namespace K = TextEffectKeys;
namespace S = TextShaderIds;

// Properties and children both default to empty, so entry(S::BlurEdge) is a pass with no settings
// and no children.
TextEffectEntry entry(const QString &shader, const QVariantHash &properties = {},
                      const QList<TextEffectEntry> &children = {})
{
    return TextEffectEntry{shader, properties, children};
}

// Lets table rows read as four channel values, each 0..255 as QColor takes them.
QColor rgba(int r, int g, int b, int a)
{
    return QColor(r, g, b, a);
}

// QColor parses a "#RRGGBB" name and gives it full alpha.
QColor hex(const char *name)
{
    return QColor(QLatin1String(name));
}

// A single-colour Blender pass: blend mode, the Dummy2 value and one colour. Dummy1 and the
// gradient keys stay unset.
TextEffectEntry solidPass(uint blend, uint dummy2, const QColor &colour)
{
    return entry(S::Blender, {{K::BlendMode, blend}, {K::Dummy2, dummy2}, {K::Color, colour}});
}

// Like solidPass, but it also sets Dummy1 to 1, adds a second colour and stores three gradient
// values. gx is stored as given, while gy and gz are divided by 100; Berry's (180, 0, 100) is
// stored as 180, 0 and 1.
TextEffectEntry gradientPass(uint blend, uint dummy2, const QColor &c, const QColor &c2, float gx,
                             float gy, float gz)
{
    return entry(S::Blender, {{K::BlendMode, blend},
                              {K::Dummy1, 1u},
                              {K::Dummy2, dummy2},
                              {K::Color, c},
                              {K::Color2, c2},
                              {K::GradientX, gx},
                              {K::GradientY, gy / 100.f},
                              {K::GradientZ, gz / 100.f}});
}

// Stored as a QPointF with x = from and y = to; for example, Blockbuster's background uses (0.8,
// 1.0).
QVariant progressRange(double from, double to)
{
    return QPointF(from, to);
}

// Only the scale pair is set; rotation and position keep the defaults of TransformRanges.
QVariant scaleRange(float from, float to)
{
    TransformRanges r;
    r.scaleFrom = from;
    r.scaleTo = to;
    return QVariant::fromValue(r);
}

// The struct is named with :: to keep it apart from the key TextEffectKeys::ColorSettingsRange of
// the same name.
QVariant colourRange(float a0, float a1, float b0, float b1)
{
    ::ColorSettingsRange r;
    r.a0 = a0;
    r.a1 = a1;
    r.b0 = b0;
    r.b1 = b1;
    return QVariant::fromValue(r);
}

// A black-to-white Duotone pass, used as a child of texture passes and directly in Stone's text
// list.
TextEffectEntry blackWhiteDuotone()
{
    return entry(S::Duotone, {{K::Color, hex("#000000")}, {K::Color2, hex("#FFFFFF")}});
}

// A TextureBlend pass over an image resource, with blend mode, Dummy2 and a progress range. The
// children are passed through untouched.
TextEffectEntry texturePass(const char *path, uint blend, uint dummy2, double from, double to,
                            const QList<TextEffectEntry> &children)
{
    return entry(S::TextureBlend,
                 {{K::TextureImage, QString::fromLatin1(path)},
                  {K::BlendMode, blend},
                  {K::Dummy2, dummy2},
                  {K::ProgressRange, progressRange(from, to)}},
                 children);
}

// Appends the preset's background passes in list order. An id that no branch names leaves the list
// as the caller gave it, which builtinTextEffects gives empty.
void fillBackground(const QString &id, QList<TextEffectEntry> &list)
{
    using namespace TextPresetIds;
    if (id == Classic) {
        // Classic: a half-transparent black fill, an edge blur, then an opaque black inner shadow
        // box with Dummy1 set to 12.
        list << solidPass(10, 255, rgba(0, 0, 0, 128)) << entry(S::BlurEdge)
             << entry(S::InnerShadowBox, {{K::Color, rgba(0, 0, 0, 255)}, {K::Dummy1, 12}});
    } else if (id == Cowboy) {
        list << solidPass(10, 255, rgba(158, 90, 10, 76)) << entry(S::BlurEdge)
             << entry(S::InnerShadowBox, {{K::Color, rgba(170, 82, 0, 255)}});
    } else if (id == Berry) {
        // Berry: three Blender passes, two solid fills and then a gradient whose second colour has
        // zero alpha.
        list << solidPass(9, 255, rgba(20, 20, 20, 20)) << solidPass(9, 255, hex("#F30505"))
             << gradientPass(9, 255, hex("#8025F4"), rgba(255, 255, 255, 0), 180, 0, 100);
    } else if (id == Book) {
        list << entry(S::BlurEdge)
             << entry(S::Blender, {{K::BlendMode, 7}, {K::Color, rgba(217, 204, 188, 255)}});
    } else if (id == Wild) {
        list << entry(S::Blender, {{K::BlendMode, 2}, {K::Color, rgba(255, 0, 0, 255)}});
    } else if (id == Magic) {
        list << entry(S::Blender, {{K::BlendMode, 3}, {K::Color, rgba(141, 71, 212, 255)}});
    } else if (id == NightKing) {
        list << entry(S::Blender, {{K::BlendMode, 4}, {K::Color, rgba(56, 119, 241, 255)}});
    } else if (id == Verda) {
        list << entry(S::BlurEdge)
             << entry(S::Blender, {{K::BlendMode, 5}, {K::Color, rgba(178, 242, 114, 255)}});
    } else if (id == Blockbuster) {
        // Blockbuster: a single Blender pass that carries its own progress range (0.8, 1.0), which
        // solidPass cannot set.
        list << entry(S::Blender, {{K::BlendMode, 10},
                                   {K::Color, rgba(0, 0, 0, 128)},
                                   {K::ProgressRange, progressRange(0.8, 1.0)}});
    } else if (id == Bloom) {
        // Bloom: after an edge blur, five gradient passes that share blend mode 6, Dummy2 178 and
        // a transparent second colour. Only the first colour and the gradient triple differ, and
        // gradientPass scales gy and gz, so -1.72 is stored as -0.0172.
        const QColor clear = rgba(255, 255, 255, 0);
        list << entry(S::BlurEdge)
             << gradientPass(6, 178, hex("#00C2FF"), clear, 85.27f, 45.03f, 100.17f)
             << gradientPass(6, 178, hex("#00FF75"), clear, 57.34f, -1.72f, 89.28f)
             << gradientPass(6, 178, hex("#80FF00"), clear, 312.72f, 16.89f, 62.07f)
             << gradientPass(6, 178, hex("#FFB800"), clear, 212.58f, 13.64f, 73.41f)
             << gradientPass(6, 178, hex("#FF0000"), clear, 133.77f, 9.09f, 53.87f);
    } else if (id == Mist) {
        // gradientPass sets no progress range, so Mist adds (0.7, 1.0) to the gradient afterwards,
        // matching the Blender pass placed before it.
        TextEffectEntry gradient =
            gradientPass(9, 229, hex("#50535F"), hex("#AAC3BD"), 180, 0, 100);
        gradient.properties.insert(K::ProgressRange, progressRange(0.7, 1.0));
        list << entry(S::Blender, {{K::BlendMode, 10},
                                   {K::Color, rgba(125, 187, 244, 65)},
                                   {K::ProgressRange, progressRange(0.7, 1.0)}})
             << gradient;
    } else if (id == Stone) {
        // Stone: one texture pass whose children are a Wipe with the same (0.8, 1.0) range as the
        // parent and a ColorSettings pass.
        list << texturePass(
            ":/textures/rango-dirty.jpg", 8, 204, 0.8, 1.0,
            {entry(S::Wipe, {{K::ProgressRange, progressRange(0.8, 1.0)}}),
             entry(S::ColorSettings, {{K::ColorSettingsRange, colourRange(0.2f, 0.2f, 0, 0)}})});
    } else if (id == Archive) {
        // Archive: the texture pass's children duotone the image and scale it from 1.15 to 1.0.
        // The trailing ColorSettings pass is a sibling, later in the list, with range (0.9, 1.0).
        list << texturePass(":/textures/bluetexture.jpg", 8, 204, 0.9, 1.0,
                            {blackWhiteDuotone(),
                             entry(S::Transform, {{K::TransformRange, scaleRange(1.15f, 1.0f)}})})
             << entry(S::ColorSettings, {{K::ColorSettingsRange, colourRange(0, 0, 0.1f, 0.5f)},
                                         {K::ProgressRange, progressRange(0.9, 1.0)}});
    } else if (id == WildWest) {
        // dirt1 and dirt2 are set field by field because scaleRange fills only the scale pair.
        // dirt1 keeps a fixed rotation of 183 and moves along x. dirt2 moves along x while its
        // scale goes from 1.2 to 1.4.
        TransformRanges dirt1;
        dirt1.rotationFrom = dirt1.rotationTo = 183.f;
        dirt1.positionFrom = QPointF(-0.08, 0.1);
        dirt1.positionTo = QPointF(0.1, 0.1);
        TransformRanges dirt2;
        dirt2.positionFrom = QPointF(-0.02, -0.1);
        dirt2.positionTo = QPointF(0.08, -0.1);
        dirt2.scaleFrom = 1.2f;
        dirt2.scaleTo = 1.4f;
        // WildWest: three texture passes, one background image and then the same dirt image twice.
        // The two dirt passes differ only in the transform given to their duotoned texture.
        list << texturePass(":/textures/hateful-background.jpg", 8, 204, 0.9, 1.0,
                            {entry(S::ColorSettings, {{K::ColorSettingsRange,
                                                       colourRange(0.8f, 0.8f, -0.125f, -0.125f)}}),
                             entry(S::Transform, {{K::TransformRange, scaleRange(1.0f, 1.2f)}})})
             << texturePass(
                    ":/textures/top-dirt-background.jpg", 4, 66, 0.9, 1.0,
                    {blackWhiteDuotone(),
                     entry(S::Transform, {{K::TransformRange, QVariant::fromValue(dirt1)}})})
             << texturePass(
                    ":/textures/top-dirt-background.jpg", 4, 66, 0.9, 1.0,
                    {blackWhiteDuotone(),
                     entry(S::Transform, {{K::TransformRange, QVariant::fromValue(dirt2)}})});
    } else if (id == Vertigo) {
        // Vertigo's background is a single Transform pass over the unit Area, rotating from -90 to
        // 0 while scaling from 3 to 1. No other preset sets Area.
        TransformRanges r;
        r.rotationFrom = -90.f;
        r.rotationTo = 0.f;
        r.scaleFrom = 3.0f;
        r.scaleTo = 1.0f;
        list << entry(S::Transform,
                      {{K::TransformRange, QVariant::fromValue(r)}, {K::Area, QRectF(0, 0, 1, 1)}});
    }
}

// Appends the preset's text passes. Unlike the other two fills, every branch adds at least one
// pass, and an id that no branch names gets one DefaultText pass.
void fillText(const QString &id, QList<TextEffectEntry> &list)
{
    using namespace TextPresetIds;
    // A Transform pass that only scales; for example, Classic's text scales from 0.2 to 1.0.
    const auto transform = [](float from, float to) {
        return entry(S::Transform, {{K::TransformRange, scaleRange(from, to)}});
    };
    // Builds a TextureMask pass with an image and a colour. The extra keys are inserted
    // afterwards, so on a clash they replace the image or colour. The children go into the entry
    // as given.
    const auto mask = [](const char *path, const QColor &colour, const QVariantHash &extra = {},
                         const QList<TextEffectEntry> &children = {}) {
        QVariantHash p{{K::TextureImage, QString::fromLatin1(path)}, {K::Color, colour}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            p.insert(it.key(), it.value());
        return entry(S::TextureMask, p, children);
    };
    if (id == Classic) {
        list << transform(0.2f, 1.0f);
    } else if (id == Cowboy) {
        list << entry(S::DirectionalWipe, {{K::Direction, 1}});
    } else if (id == Verda) {
        list << entry(S::TwoTextureReveal);
    } else if (id == Berry) {
        list << entry(S::DefaultText);
    } else if (id == Massacre) {
        // Massacre has no background branch, so its background list stays empty. Its text differs
        // from WildWest's only in the mask colour, red here and black there.
        list << mask(":/textures/survivor-background.jpg", rgba(255, 0, 0, 255))
             << entry(S::DefaultText) << transform(0.95f, 1.0f);
    } else if (id == Blockbuster) {
        list << entry(S::DefaultText) << transform(0.8f, 1.0f);
    } else if (id == Mist) {
        // Mist: the child Transform turns the mask texture from 350 to 20 at a fixed scale of 2.
        // The mask and DefaultText passes carry the range (0.9, 1.0), while the Duotone and the
        // final scale pass carry none.
        TransformRanges turn;
        turn.rotationFrom = 350.f;
        turn.rotationTo = 20.f;
        turn.scaleFrom = turn.scaleTo = 2.0f;
        list << mask(":/textures/incredible-title-background.jpg", rgba(0, 0, 0, 255),
                     {{K::ProgressRange, progressRange(0.9, 1.0)}},
                     {entry(S::Transform, {{K::TransformRange, QVariant::fromValue(turn)}})})
             << entry(S::Duotone, {{K::Color, hex("#4BAAA7")}, {K::Color2, hex("#580B47")}})
             << entry(S::DefaultText, {{K::ProgressRange, progressRange(0.9, 1.0)}})
             << transform(0.95f, 1.0f);
    } else if (id == Stone) {
        list << mask(":/textures/dirtyglass-backgroud.jpg", rgba(0, 0, 0, 255))
             << blackWhiteDuotone() << entry(S::DirectionalWipe, {{K::Direction, 1}});
    } else if (id == Archive) {
        list << transform(0.85f, 1.0f);
    } else if (id == WildWest) {
        list << mask(":/textures/survivor-background.jpg", rgba(0, 0, 0, 255))
             << entry(S::DefaultText) << transform(0.95f, 1.0f);
    } else if (id == Vertigo) {
        // The same form as Vertigo's background transform, but the text turns from 90 rather than
        // -90 and scales from 2 rather than 3.
        TransformRanges r;
        r.scaleFrom = 2.0f;
        r.scaleTo = 1.0f;
        r.rotationFrom = 90.f;
        r.rotationTo = 0.f;
        list << entry(S::Transform, {{K::TransformRange, QVariant::fromValue(r)}});
    } else {
        list << entry(S::DefaultText);
    }
}

// Adds passes only for Glass, ThinSpaced, Mist and Stone; any other id leaves the overlay list
// empty. Glass and ThinSpaced appear in no other fill, so their background list is empty and their
// text list gets the default pass.
void fillOverlay(const QString &id, QList<TextEffectEntry> &list)
{
    using namespace TextPresetIds;
    if (id == Glass) {
        list << entry(S::Fashion, {{K::Time, 1}});
    } else if (id == ThinSpaced) {
        list << entry(S::Overlay3D9);
    } else if (id == Mist) {
        // Built inline rather than through texturePass because it sets no Dummy2 and has no
        // children.
        list << entry(S::TextureBlend,
                      {{K::BlendMode, 11},
                       {K::TextureImage, QStringLiteral(":/textures/incredible-background.jpg")},
                       {K::ProgressRange, progressRange(0.7, 1.0)}});
    } else if (id == Stone) {
        list << entry(S::StoneOverlay);
    }
}
} // namespace

QSharedPointer<TextPresetEffects> builtinTextEffects(const QString &presetUuid)
{
    // Runs on every call, before any fill function wraps a TransformRanges or ColorSettingsRange
    // value in a QVariant.
    registerTextEffectTypes();
    auto effects = QSharedPointer<TextPresetEffects>::create();
    // Each fill reads only the id and writes only its own list, so the order of these three calls
    // does not change the result.
    fillBackground(presetUuid, effects->backgroundEntries);
    fillText(presetUuid, effects->textEntries);
    fillOverlay(presetUuid, effects->overlayEntries);
    return effects;
}
