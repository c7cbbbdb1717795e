#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariantHash>

// One shader pass of a raster caption preset; children run over the entry's texture image first.
struct TextEffectEntry
{
    QString shaderId;
    QVariantHash properties;
    QList<TextEffectEntry> children;
};

// The three pass lists of a raster caption preset.
struct TextPresetEffects
{
    QList<TextEffectEntry> backgroundEntries; // over the frame, before the text is laid on
    QList<TextEffectEntry> textEntries;       // over the text texture
    QList<TextEffectEntry> overlayEntries;    // over the frame with the text on it
};

// Property keys of the caption passes.
namespace TextEffectKeys {
extern const QString BlendMode;
extern const QString Dummy1;
extern const QString Dummy2;
extern const QString Time; // dummy3
extern const QString Color;
extern const QString Color2;
extern const QString GradientX;
extern const QString GradientY;
extern const QString GradientZ;
extern const QString Direction;
extern const QString Area;
extern const QString TextureImage;
extern const QString ProgressRange;
extern const QString TransformRange;
extern const QString ColorSettingsRange;
extern const QString Transform;     // filled from TransformRange
extern const QString ColorSettings; // filled from ColorSettingsRange
} // namespace TextEffectKeys

// Shader uuids the caption passes use.
namespace TextShaderIds {
extern const QString Blender;          // 12945A11
extern const QString BlurEdge;         // E4677BB5
extern const QString InnerShadowBox;   // 8114C83F
extern const QString Fashion;          // 5BB48D54
extern const QString Transform;        // 944897F5
extern const QString TextureBlend;     // 9C8590AD
extern const QString ColorSettings;    // 9DA3660A
extern const QString Duotone;          // 630FFB4E
extern const QString Wipe;             // 6E8E6437
extern const QString TextureMask;      // C34D9C5A
extern const QString DefaultText;      // 0B38993E
extern const QString DirectionalWipe;  // 30B69EFF
extern const QString TwoTextureReveal; // 95EDE888
extern const QString Overlay3D9;       // A6B49375
extern const QString StoneOverlay;     // 0652B964
extern const QString Dissolve;         // the "Dissolve" transition
} // namespace TextShaderIds

// The pass lists of a preset, built anew on each call; a preset the table does not name gets
// one default text pass and empty background and overlay lists. Never null.
QSharedPointer<TextPresetEffects> builtinTextEffects(const QString &presetUuid);
