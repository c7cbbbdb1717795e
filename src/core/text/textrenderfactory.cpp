/*
 * Fills tables keyed by preset id in the constructor: font, fill colour or gradient, outline,
 * background, glow, size factor and upper-casing. create turns these tables into a configured
 * TextRender. Fonts come either from system families or from font files in the resources. Each
 * lookup falls back to a default when the preset has no entry, so an unknown preset yields plain
 * white Segoe UI text with no box, outline or glow.
 */
#include "core/text/textrenderfactory.h"

#include "core/text/textpresetids.h"
#include "core/text/textrender.h"
#include "platform/text/fontsubstitutes.h"
#include "shared/logger.h"
#include "vordesktopapp/vorapplication.h"

#include <QFile>
#include <QRawFont>

namespace {
const QString kFontDir = QStringLiteral(":/customFonts/fonts/");

QFont systemFont(const char *family)
{
    // Size and weight -1 leave the QFont defaults; only the family is set, and TextRender later
    // sets the pixel size.
    return QFont(QLatin1String(family), -1, -1, false);
}

// The family alone names one face only where families carry the weight in their name; here a
// family holds all its weights, so the file's own style comes along.
QFont resourceFont(const char *file)
{
    const QString path = kFontDir + QLatin1String(file);
    // The file is read again as raw font data, only to learn its style name. The style name is
    // applied only when the families match, so an unreadable or mismatched file leaves the font as
    // loaded.
    QFont font = VorApplication::getFontFromResource(path, 0);
    QFile data(path);
    if (data.open(QIODevice::ReadOnly)) {
        const QRawFont raw(data.readAll(), 12);
        if (raw.isValid() && raw.familyName() == font.family())
            font.setStyleName(raw.styleName());
    }
    return font;
}

QLinearGradient verticalGradient(const char *top, const char *bottom)
{
    // The end points are relative; TextRender::mapGradientToRect maps them onto each line's box.
    QLinearGradient g(QPointF(0, 0), QPointF(0, 1));
    g.setColorAt(0, QColor(QLatin1String(top)));
    g.setColorAt(1, QColor(QLatin1String(bottom)));
    return g;
}

QPen outlineOf(const QColor &colour)
{
    // TextRender::drawText replaces the 1.0 width with one scaled from the font's pixel size.
    return QPen(QBrush(colour, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}
} // namespace

TextRenderFactory::TextRenderFactory()
{
    // Substitutes are installed before any QFont is built here.
    textlayer::installFamilySubstitutes();
    buildStyleTables();
    qCDebug(lcTextRenderFactory) << "Instance created:" << static_cast<void *>(this);
}

TextRenderFactory::~TextRenderFactory()
{
    qCDebug(lcTextRenderFactory) << "Instance destroyed:" << static_cast<void *>(this);
}

void TextRenderFactory::buildStyleTables()
{
    using namespace TextPresetIds;
    // Positions 1..9 map to values TextRender tests as Qt alignment flags. Any other position gets
    // 0x84 from alignment(), the same as TextRender's default.
    alignments = {{1, 0x21}, {2, 0x24}, {3, 0x22}, {4, 0x81}, {5, 0x84},
                  {6, 0x82}, {7, 0x41}, {8, 0x44}, {9, 0x42}};

    fonts.insert(Glass, resourceFont("Montserrat-Thin.ttf"));
    fonts.insert(Classic, systemFont("Arial"));
    fonts.insert(Vertigo, systemFont("Garamond"));
    fonts.insert(Blockbuster, resourceFont("BigNoodleTitling.ttf"));
    fonts.insert(Cowboy, systemFont("Times New Roman"));
    fonts.insert(Book, systemFont("Georgia"));
    fonts.insert(Massacre, resourceFont("BigNoodleTitling.ttf"));
    fonts.insert(Stone, resourceFont("Montserrat-Bold.ttf"));
    fonts.insert(WildWest, systemFont("Sitka Display"));
    fonts.insert(Archive, resourceFont("BigNoodleTitling.ttf"));
    fonts.insert(Mist, resourceFont("Montserrat-Medium.ttf"));
    fonts.insert(Berry, systemFont("Calibri"));
    fonts.insert(Verda, systemFont("Verdana"));
    fonts.insert(Magic, systemFont("Constantia"));
    fonts.insert(Bloom, systemFont("Kaviva"));
    fonts.insert(NightKing, systemFont("Trebuchet MS"));
    fonts.insert(Wild, systemFont("Impact"));
    fonts.insert(ThinSpaced, resourceFont("Montserrat-Thin.ttf"));
    // Tweaks once the table is complete.
    for (const QLatin1String &id : {Berry, Cowboy, Stone, WildWest})
        fonts[id].setBold(true);
    fonts[ThinSpaced].setLetterSpacing(QFont::PercentageSpacing, 120);
    fonts[Archive].setLetterSpacing(QFont::PercentageSpacing, 120);
    fonts[Blockbuster].setLetterSpacing(QFont::PercentageSpacing, 150);
    fonts[Stone].setLetterSpacing(QFont::PercentageSpacing, 90);

    // fillBrush looks in colors before gradients; presets in neither get white.
    colors.insert(Classic, Qt::white);
    colors.insert(Cowboy, QColor(QStringLiteral("#A9795E")));
    colors.insert(Book, Qt::white);
    colors.insert(Archive, Qt::black);
    colors.insert(Mist, Qt::black);
    colors.insert(Verda, Qt::white);
    colors.insert(Magic, QColor(QStringLiteral("#FFF500")));
    colors.insert(Bloom, Qt::white);
    colors.insert(NightKing, QColor(QStringLiteral("#00FFF0")));

    gradients.insert(Blockbuster, verticalGradient("#E9E4E5", "#3F3D3C"));
    gradients.insert(Berry, verticalGradient("#FF003D", "#3300FF"));
    gradients.insert(Wild, verticalGradient("#0085FF", "#FF008A"));

    outlines.insert(Berry, outlineOf(Qt::white));
    outlines.insert(NightKing, outlineOf(QColor(QStringLiteral("#003E51"))));
    outlines.insert(Wild, outlineOf(Qt::black));

    backgrounds.insert(Cowboy, Qt::white);
    backgrounds.insert(Verda, QColor(QStringLiteral("#C82424")));

    // Radii are pixels at a 1920-wide output; TextRender scales them to the target width.
    glows.insert(Magic, TextGlow{0, 0, 50, QColor(QStringLiteral("#8000C2FF"))});
    glows.insert(Bloom, TextGlow{0, 4, 50, QColor(QStringLiteral("#64AD00FF"))});
    glows.insert(Wild, TextGlow{0, 0, 50, QColor(QStringLiteral("#800085FF"))});

    sizeFactors.insert(Blockbuster, 0.5);
    sizeFactors.insert(Archive, 0.8);
    sizeFactors.insert(Mist, 0.4);

    upperCasePresets.insert(Blockbuster);
    upperCasePresets.insert(Mist);
}

TextRender *TextRenderFactory::create(const QString &text, const QString &presetUuid,
                                      const QSize &targetSize, int position, float textSize) const
{
    // Upper-casing happens before TextRender splits the text into lines.
    const QString shown = isUpperCase(presetUuid) ? text.toUpper() : text;
    auto *render = new TextRender(shown, targetSize);
    render->background = backgroundBrush(presetUuid);
    render->alignment = alignment(position);
    render->setBaseSize(baseSize());
    render->font = font(presetUuid);
    render->fill = fillBrush(presetUuid);
    render->outline = outlinePen(presetUuid);
    const TextGlow g = glow(presetUuid);
    render->glowX = g.x;
    render->glowY = g.y;
    render->glowRadius = g.radius;
    render->glowColor = g.color;
    // The caller's text size multiplies the preset factor: text size 1.5 with Archive gives 1.2.
    render->sizeFactor = double(textSize) * sizeFactor(presetUuid);
    return render;
}

QFont TextRenderFactory::font(const QString &presetUuid) const
{
    const auto it = fonts.constFind(presetUuid);
    return it != fonts.constEnd() ? it.value() : systemFont("Segoe UI");
}

QBrush TextRenderFactory::backgroundBrush(const QString &presetUuid) const
{
    // A preset without a box gets a solid transparent brush.
    return QBrush(backgrounds.value(presetUuid, QColor(Qt::transparent)), Qt::SolidPattern);
}

QBrush TextRenderFactory::fillBrush(const QString &presetUuid) const
{
    const auto colour = colors.constFind(presetUuid);
    if (colour != colors.constEnd())
        return QBrush(colour.value(), Qt::SolidPattern);
    const auto gradient = gradients.constFind(presetUuid);
    if (gradient != gradients.constEnd())
        return QBrush(gradient.value());
    return QBrush(Qt::white, Qt::SolidPattern);
}

QPen TextRenderFactory::outlinePen(const QString &presetUuid) const
{
    return outlines.value(presetUuid, QPen(Qt::NoPen));
}

TextGlow TextRenderFactory::glow(const QString &presetUuid) const
{
    return glows.value(presetUuid, TextGlow());
}

double TextRenderFactory::sizeFactor(const QString &presetUuid) const
{
    return sizeFactors.value(presetUuid, 1.0);
}

bool TextRenderFactory::isUpperCase(const QString &presetUuid) const
{
    return upperCasePresets.contains(presetUuid);
}

int TextRenderFactory::alignment(int position) const
{
    return alignments.value(position, 0x84);
}
