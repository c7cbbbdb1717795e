/*
 * Checks builtinTextEffects, which turns a preset id into three pass lists of TextEffectEntry:
 * background, text and overlay. passLists compares the shader ids of each list against a table,
 * including the cases of unknown, upper-case and animated ids. values reads single stored
 * properties and child lists. ranges evaluates TransformRanges and ColorSettingsRange at chosen
 * progress values to pin down their interpolation.
 */
#include "core/text/builtintexteffects.h"
#include "core/text/texteffectranges.h"
#include "core/text/textpresetids.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTest>

namespace P = TextPresetIds;
namespace K = TextEffectKeys;
namespace S = TextShaderIds;

namespace {
// Keeps eight characters of each shader id, starting after the first character, so a whole pass
// list compares as a short list of words such as "0B38993E".
QStringList shaders(const QList<TextEffectEntry> &list)
{
    QStringList out;
    for (const TextEffectEntry &e : list)
        out << e.shaderId.mid(1, 8);
    return out;
}
// SkipEmptyParts makes an empty string an empty list, so "" in the table means the pass list must
// have no entries.
QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

class TstBuiltinTextEffects : public QObject
{
    Q_OBJECT
private slots:
    void passLists_data();
    void passLists();
    void values();
    void ranges();
};

void TstBuiltinTextEffects::passLists_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QStringList>("background");
    QTest::addColumn<QStringList>("text");
    QTest::addColumn<QStringList>("overlay");
    // Each row gives the preset id and its three expected lists as space-separated shader words.
    auto row = [](const char *name, const QString &id, const char *bg, const char *text,
                  const char *overlay) {
        QTest::newRow(name) << id << split(bg) << split(text) << split(overlay);
    };
    // Even the no-preset id yields one plain text pass; it is the same text list that the fallback
    // rows further down expect.
    row("No preset", P::NoPreset, "", "0B38993E", "");
    row("Glass", P::Glass, "", "0B38993E", "5BB48D54");
    row("Classic", P::Classic, "12945A11 E4677BB5 8114C83F", "944897F5", "");
    row("Cowboy", P::Cowboy, "12945A11 E4677BB5 8114C83F", "30B69EFF", "");
    // One shader may repeat inside a list: Berry has three background passes with the same shader.
    row("Berry", P::Berry, "12945A11 12945A11 12945A11", "0B38993E", "");
    row("Book", P::Book, "E4677BB5 12945A11", "0B38993E", "");
    row("Wild", P::Wild, "12945A11", "0B38993E", "");
    row("Magic", P::Magic, "12945A11", "0B38993E", "");
    row("NightKing", P::NightKing, "12945A11", "0B38993E", "");
    row("Verda", P::Verda, "E4677BB5 12945A11", "95EDE888", "");
    row("Blockbuster", P::Blockbuster, "12945A11", "0B38993E 944897F5", "");
    row("Bloom", P::Bloom, "E4677BB5 12945A11 12945A11 12945A11 12945A11 12945A11", "0B38993E", "");
    row("Mist", P::Mist, "12945A11 12945A11", "C34D9C5A 630FFB4E 0B38993E 944897F5", "9C8590AD");
    row("Stone", P::Stone, "9C8590AD", "C34D9C5A 630FFB4E 30B69EFF", "0652B964");
    row("Archive", P::Archive, "9C8590AD 9DA3660A", "944897F5", "");
    row("WildWest", P::WildWest, "9C8590AD 9C8590AD 9C8590AD", "C34D9C5A 0B38993E 944897F5", "");
    row("Vertigo", P::Vertigo, "944897F5", "944897F5", "");
    row("Massacre", P::Massacre, "", "C34D9C5A 0B38993E 944897F5", "");
    // A preset with no definition here still gets the default text pass, plus one overlay pass.
    row("definition-less", P::ThinSpaced, "", "0B38993E", "A6B49375");
    // The lookup is case-sensitive. The upper-cased Berry id gets none of Berry's three background
    // passes, only the default text pass.
    row("Berry in capitals", QString(P::Berry).toUpper(), "", "0B38993E", "");
    // Animated presets get nothing beyond the default text pass from this table.
    row("animated preset", P::Barcode, "", "0B38993E", "");
    // An unknown id still yields a non-null result, with the default text pass only.
    row("unknown", QStringLiteral("{nothing}"), "", "0B38993E", "");
}

void TstBuiltinTextEffects::passLists()
{
    QFETCH(QString, preset);
    const QSharedPointer<TextPresetEffects> effects = builtinTextEffects(preset);
    // A null pointer would fail here, so every row, unknown ids included, must produce a result.
    QVERIFY(effects);
    QTEST(shaders(effects->backgroundEntries), "background");
    QTEST(shaders(effects->textEntries), "text");
    QTEST(shaders(effects->overlayEntries), "overlay");
    // each call builds anew
    QVERIFY(builtinTextEffects(preset) != effects);
}

void TstBuiltinTextEffects::values()
{
    // Bloom's second gradient pass: negative start in per cent, divided in single precision
    const TextEffectEntry bloom2 = builtinTextEffects(P::Bloom)->backgroundEntries.at(2);
    QCOMPARE(bloom2.properties.value(K::GradientY).toFloat(), -1.72f / 100.f);
    // Unlike GradientY, GradientX is stored as given and not scaled by 100.
    QCOMPARE(bloom2.properties.value(K::GradientX).toFloat(), 57.34f);
    QCOMPARE(bloom2.properties.value(K::Dummy1).toInt(), 1);
    QCOMPARE(bloom2.properties.value(K::Dummy2).toInt(), 178);
    QCOMPARE(bloom2.properties.value(K::BlendMode).toInt(), 6);
    QCOMPARE(bloom2.properties.value(K::Color).value<QColor>(), QColor("#00FF75"));
    // Color2 is white with zero alpha, not an invalid colour.
    QCOMPARE(bloom2.properties.value(K::Color2).value<QColor>(), QColor(255, 255, 255, 0));

    // Index 2 is the third background pass, the last of Classic's three.
    const TextEffectEntry classic = builtinTextEffects(P::Classic)->backgroundEntries.at(2);
    QCOMPARE(classic.properties.value(K::Dummy1).toInt(), 12);
    QCOMPARE(classic.properties.value(K::Color).value<QColor>(), QColor(0, 0, 0, 255));

    const auto glass = builtinTextEffects(P::Glass)->overlayEntries.at(0);
    QCOMPARE(glass.properties.value(K::Time).toInt(), 1);

    const auto stone = builtinTextEffects(P::Stone)->backgroundEntries.at(0);
    QCOMPARE(stone.properties.value(K::TextureImage).toString(),
             QStringLiteral(":/textures/rango-dirty.jpg"));
    QCOMPARE(stone.properties.value(K::ProgressRange).toPointF(), QPointF(0.8, 1.0));
    // Entries nest: Stone's first background pass carries two child entries of its own.
    QCOMPARE(shaders(stone.children), split("6E8E6437 9DA3660A"));

    const auto wildWest = builtinTextEffects(P::WildWest)->backgroundEntries;
    // Every one of WildWest's three background passes carries exactly two children.
    for (const TextEffectEntry &e : wildWest)
        QCOMPARE(e.children.size(), 2);
    QCOMPARE(shaders(wildWest.at(0).children), split("9DA3660A 944897F5"));
    QCOMPARE(wildWest.at(1).properties.value(K::Dummy2).toInt(), 66);

    const auto vertigo = builtinTextEffects(P::Vertigo)->backgroundEntries.at(0);
    // Area is stored as a rectangle in unit coordinates; here it covers the whole frame.
    QCOMPARE(vertigo.properties.value(K::Area).toRectF(), QRectF(0, 0, 1, 1));
    const auto mistText = builtinTextEffects(P::Mist)->textEntries.at(0);
    QCOMPARE(mistText.properties.value(K::ProgressRange).toPointF(), QPointF(0.9, 1.0));
    // Mist's first text pass holds a single child entry.
    QCOMPARE(mistText.children.size(), 1);
}

void TstBuiltinTextEffects::ranges()
{
    // Classic's text pass scales from 0.2 to 1 over the progress
    const TransformRanges classic = builtinTextEffects(P::Classic)
                                        ->textEntries.at(0)
                                        .properties.value(K::TransformRange)
                                        .value<TransformRanges>();
    QCOMPARE(classic.at(0.f).scale, 0.2f);
    QCOMPARE(classic.at(1.f).scale, 1.0f);
    // The scale is linear in progress: 0.2 + 0.5 × (1 − 0.2) = 0.6.
    QCOMPARE(classic.at(0.5f).scale, 0.6f);
    // Vertigo's background turns from -90 to 0 while it shrinks from 3 to 1
    const TransformRanges vertigo = builtinTextEffects(P::Vertigo)
                                        ->backgroundEntries.at(0)
                                        .properties.value(K::TransformRange)
                                        .value<TransformRanges>();
    QCOMPARE(vertigo.at(0.f).rotation, -90.f);
    QCOMPARE(vertigo.at(0.f).scale, 3.f);
    // The rotation is linear too: −90 + 0.5 × (0 − (−90)) = −45.
    QCOMPARE(vertigo.at(0.5f).rotation, -45.f);
    QCOMPARE(vertigo.at(1.f).scale, 1.f);
    // WildWest's dirt moves its position; a pair the table leaves alone keeps its default
    const TransformRanges dirt = builtinTextEffects(P::WildWest)
                                     ->backgroundEntries.at(1)
                                     .children.at(1)
                                     .properties.value(K::TransformRange)
                                     .value<TransformRanges>();
    QCOMPARE(dirt.at(0.5f).offset, QPointF(0.01, 0.1));
    QCOMPARE(dirt.at(0.5f).rotation, 183.f);
    // Scale is not set for this pass, so it stays at 1 at every progress value.
    QCOMPARE(dirt.at(0.5f).scale, 1.f);
    // colour ranges: brightness from B, contrast from C, saturation from A, hue from D
    const ColorSettingsRange archive = builtinTextEffects(P::Archive)
                                           ->backgroundEntries.at(1)
                                           .properties.value(K::ColorSettingsRange)
                                           .value<ColorSettingsRange>();
    const auto c = archive.at(0.5f);
    QCOMPARE(c.brightness, 0.3f);
    QCOMPARE(c.saturation, 0.f);
    // A default range with only A, C and D set, checked at progress 0.25 against linear
    // interpolation between each pair.
    ColorSettingsRange r;
    r.a0 = 1;
    r.a1 = 2;
    r.c0 = 4;
    r.c1 = 8;
    r.d0 = -1;
    r.d1 = 1;
    const auto m = r.at(0.25f);
    // Saturation comes from A: 1 + 0.25 × (2 − 1) = 1.25.
    QCOMPARE(m.saturation, 1.25f);
    // Contrast comes from C: 4 + 0.25 × (8 − 4) = 5, and hue comes from D: −1 + 0.25 × (1 − (−1))
    // = −0.5.
    QCOMPARE(m.contrast, 5.f);
    QCOMPARE(m.hue, -0.5f);
}

// The test makes no widgets, so a GUI-less main is enough.
QTEST_GUILESS_MAIN(TstBuiltinTextEffects)
#include "tst_builtintexteffects.moc"
