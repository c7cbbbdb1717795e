#include "core/text/textpresetids.h"
#include "core/text/textrender.h"
#include "core/text/textrenderfactory.h"
#include "platform/text/fontsubstitutes.h"
#include "textfixture.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

namespace P = TextPresetIds;

class TstTextRenderFactory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void alignments_data();
    void alignments();
    void styles_data();
    void styles();
    void fontTweaks();
    void resourceFontsResolve();
    void gradientsAndGlows();
    void createConfiguresRenderer_data();
    void createConfiguresRenderer();
    void familyStandIns();
    void standInCapitalsAreSolid_data();
    void standInCapitalsAreSolid();
};

namespace {

// Pixels of background that ink encloses (holes), in letters that have none when drawn solid.
int enclosedPixels(const QFont &font, const QString &letters)
{
    // Letters are drawn at 96 px, black on a white 8-bit grey image, with 96 px of width per
    // letter and the baseline at y = 110 of 140.
    QFont sized = font;
    sized.setPixelSize(96);
    QImage image(QSize(96 * letters.size(), 140), QImage::Format_Grayscale8);
    image.fill(255);
    {
        // The painter is scoped so that it ends before the pixels are read.
        QPainter painter(&image);
        painter.setFont(sized);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(10, 110), letters);
    }
    // Flood the background from the border; whatever light is left is enclosed.
    const int w = image.width(), h = image.height();
    // seen marks background pixels reached from the border, and stack holds their flat indices y *
    // w + x, giving a flood fill without recursion.
    std::vector<char> seen(std::size_t(w * h), 0);
    std::vector<int> stack;
    const auto push = [&](int x, int y) {
        // Out-of-range, already-seen and dark (below 128) pixels are refused, so each light pixel
        // is pushed at most once.
        if (x < 0 || y < 0 || x >= w || y >= h || seen[std::size_t(y * w + x)] ||
            image.constScanLine(y)[x] < 128)
            return;
        seen[std::size_t(y * w + x)] = 1;
        stack.push_back(y * w + x);
    };
    // All four borders seed the flood, so background touching any edge counts as outside.
    for (int x = 0; x < w; ++x) {
        push(x, 0);
        push(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        push(0, y);
        push(w - 1, y);
    }
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int x = at % w, y = at / w;
        push(x + 1, y);
        push(x - 1, y);
        push(x, y + 1);
        push(x, y - 1);
    }
    int enclosed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            enclosed += image.constScanLine(y)[x] >= 128 && !seen[std::size_t(y * w + x)];
    return enclosed;
}

} // namespace

void TstTextRenderFactory::initTestCase()
{
    // A failed resource registration stops the whole test case, since the font checks depend on
    // it.
    QVERIFY(texttest::registerCaptionResources());
}

void TstTextRenderFactory::alignments_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("flags");
    // Indexed by position. 0 and 10 give 0x84 (centred). 1 to 3 give top left, top centre and top
    // right (0x21, 0x24, 0x22). 4 to 6 give the same across the middle, and 7 to 9 across the
    // bottom, so 9 gives 0x42, bottom right.
    const int expected[] = {0x84, 0x21, 0x24, 0x22, 0x81, 0x84, 0x82, 0x41, 0x44, 0x42, 0x84};
    for (int p = 0; p <= 10; ++p)
        QTest::addRow("position %d", p) << p << expected[p];
    // A negative position falls back to centred.
    QTest::newRow("negative") << -1 << 0x84;
}

void TstTextRenderFactory::alignments()
{
    QFETCH(int, position);
    TextRenderFactory factory;
    QTEST(factory.alignment(position), "flags");
}

void TstTextRenderFactory::styles_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("family"); // as the tables write it; "" for resource fonts
    QTest::addColumn<QColor>("fill");    // invalid: a gradient
    QTest::addColumn<QColor>("outline"); // invalid: none
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("upper");
    // An invalid QColor is the marker meaning a gradient fill or no outline.
    const QColor none;
    const QColor clear(Qt::transparent);
    const QColor white(Qt::white);
    // Each row pushes its values in the order of the columns declared above.
    auto row = [&](const char *name, const QString &preset, const char *family, QColor fill,
                   QColor outline, QColor background, double size, bool upper) {
        QTest::newRow(name) << preset << QString::fromLatin1(family) << fill << outline
                            << background << size << upper;
    };
    row("No preset", P::NoPreset, "Segoe UI", white, none, clear, 1.0, false);
    row("Glass", P::Glass, "", white, none, clear, 1.0, false);
    row("Classic", P::Classic, "Arial", white, none, clear, 1.0, false);
    row("Vertigo", P::Vertigo, "Garamond", white, none, clear, 1.0, false);
    row("Blockbuster", P::Blockbuster, "", none, none, clear, 0.5, true);
    row("Cowboy", P::Cowboy, "Times New Roman", QColor("#A9795E"), none, white, 1.0, false);
    row("Book", P::Book, "Georgia", white, none, clear, 1.0, false);
    row("Massacre", P::Massacre, "", white, none, clear, 1.0, false);
    row("Stone", P::Stone, "", white, none, clear, 1.0, false);
    row("WildWest", P::WildWest, "Sitka Display", white, none, clear, 1.0, false);
    row("Archive", P::Archive, "", QColor(Qt::black), none, clear, 0.8, false);
    row("Mist", P::Mist, "", QColor(Qt::black), none, clear, 0.4, true);
    row("Berry", P::Berry, "Calibri", none, white, clear, 1.0, false);
    row("Verda", P::Verda, "Verdana", white, none, QColor("#C82424"), 1.0, false);
    row("Magic", P::Magic, "Constantia", QColor("#FFF500"), none, clear, 1.0, false);
    row("Bloom", P::Bloom, "Kaviva", white, none, clear, 1.0, false);
    row("NightKing", P::NightKing, "Trebuchet MS", QColor("#00FFF0"), QColor("#003E51"), clear, 1.0,
        false);
    row("Wild", P::Wild, "Impact", none, QColor(Qt::black), clear, 1.0, false);
    // ThinSpaced has no definition, yet it still gets a white fill, a clear background and size 1.
    row("definition-less", P::ThinSpaced, "", white, none, clear, 1.0, false);
    // Preset lookup is case sensitive: the upper-cased Berry key gets the same defaults as an
    // unknown id (Segoe UI, white, no outline), not Berry's style.
    row("Berry in capitals is another key", QString(P::Berry).toUpper(), "Segoe UI", white, none,
        clear, 1.0, false);
    row("unknown", QStringLiteral("{00000000-0000-0000-0000-000000000000}"), "Segoe UI", white,
        none, clear, 1.0, false);
}

void TstTextRenderFactory::styles()
{
    QFETCH(QString, preset);
    QFETCH(QString, family);
    QFETCH(QColor, fill);
    QFETCH(QColor, outline);
    QFETCH(QColor, background);
    TextRenderFactory factory;
    // Family is checked only for families named in the tables; resource-font families are covered
    // by resourceFontsResolve.
    if (!family.isEmpty())
        QCOMPARE(factory.font(preset).family(), family);
    const QBrush brush = factory.fillBrush(preset);
    if (fill.isValid()) {
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color(), fill);
    } else {
        QCOMPARE(brush.style(), Qt::LinearGradientPattern);
    }
    const QPen pen = factory.outlinePen(preset);
    // A styled outline is square-capped and bevel-joined; a preset without one gets a NoPen.
    if (outline.isValid()) {
        QCOMPARE(pen.color(), outline);
        QCOMPARE(pen.capStyle(), Qt::SquareCap);
        QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
    } else {
        QCOMPARE(pen, QPen(Qt::NoPen));
    }
    // Background is compared by colour alone; a clear background is Qt::transparent.
    QCOMPARE(factory.backgroundBrush(preset).color(), background);
    QTEST(factory.sizeFactor(preset), "size");
    QTEST(factory.isUpperCase(preset), "upper");
}

void TstTextRenderFactory::fontTweaks()
{
    TextRenderFactory factory;
    // Berry, Cowboy, Stone and WildWest must be bold, and Classic shows that an unlisted preset
    // stays at normal weight.
    for (const QString &bold :
         {QString(P::Berry), QString(P::Cowboy), QString(P::Stone), QString(P::WildWest)})
        QVERIFY2(factory.font(bold).bold(), qPrintable(bold));
    QVERIFY(!factory.font(P::Classic).bold());
    const struct
    {
        QLatin1String preset;
        int spacing;
    } spaced[] = {{P::ThinSpaced, 120}, {P::Archive, 120}, {P::Blockbuster, 150}, {P::Stone, 90}};
    // Spacing is a percentage of normal spacing: 120 widens the gaps by a fifth, and 90 narrows
    // them by a tenth.
    for (const auto &s : spaced) {
        const QFont f = factory.font(s.preset);
        QCOMPARE(f.letterSpacingType(), QFont::PercentageSpacing);
        QCOMPARE(f.letterSpacing(), qreal(s.spacing));
    }
    // Glass keeps the default spacing of a plain QFont.
    QCOMPARE(factory.font(P::Glass).letterSpacing(), QFont().letterSpacing());
}

void TstTextRenderFactory::resourceFontsResolve()
{
    // The four font files of the caption font resource give their own families, not the default.
    TextRenderFactory factory;
    // The application font is what an unresolved family would fall back to.
    const QString fallback = QGuiApplication::font().family();
    for (const QString &preset :
         {QString(P::Glass), QString(P::Blockbuster), QString(P::Mist), QString(P::Stone)}) {
        const QFont f = factory.font(preset);
        QVERIFY2(f.family() != fallback, qPrintable(f.family()));
        // QFontInfo reports the face actually matched, so equal families show the resource font
        // loaded.
        QCOMPARE(QFontInfo(f).family(), f.family());
    }
    // each file's own face: thin, medium and bold
    QCOMPARE(QFontInfo(factory.font(P::Glass)).styleName(), QStringLiteral("Thin"));
    QCOMPARE(QFontInfo(factory.font(P::Mist)).styleName(), QStringLiteral("Medium"));
    QCOMPARE(QFontInfo(factory.font(P::Stone)).styleName(), QStringLiteral("Bold"));
    QCOMPARE(QFontInfo(factory.font(P::Blockbuster)).styleName(), QStringLiteral("Regular"));
}

void TstTextRenderFactory::gradientsAndGlows()
{
    TextRenderFactory factory;
    const struct
    {
        QLatin1String preset;
        const char *top;
        const char *bottom;
    } gradients[] = {{P::Blockbuster, "#E9E4E5", "#3F3D3C"},
                     {P::Berry, "#FF003D", "#3300FF"},
                     {P::Wild, "#0085FF", "#FF008A"}};
    for (const auto &g : gradients) {
        const QGradient *gradient = factory.fillBrush(g.preset).gradient();
        QVERIFY(gradient);
        // The cast relies on these three presets having linear gradient fills, as styles() checks.
        const auto *linear = static_cast<const QLinearGradient *>(gradient);
        // Each gradient spans 0 to 1 on y with exactly two stops: the top colour first and the
        // bottom colour second.
        QCOMPARE(linear->start(), QPointF(0, 0));
        QCOMPARE(linear->finalStop(), QPointF(0, 1));
        QCOMPARE(linear->stops().size(), 2);
        QCOMPARE(linear->stops().at(0).second, QColor(QLatin1String(g.top)));
        QCOMPARE(linear->stops().at(1).second, QColor(QLatin1String(g.bottom)));
    }
    const TextGlow magic = factory.glow(P::Magic);
    QCOMPARE(magic.radius, 50);
    QCOMPARE(magic.color, QColor(0, 194, 255, 128));
    const TextGlow bloom = factory.glow(P::Bloom);
    QCOMPARE(bloom.y, 4);
    QCOMPARE(bloom.color, QColor(173, 0, 255, 100));
    QCOMPARE(factory.glow(P::Wild).color, QColor(0, 133, 255, 128));
    // Classic has no glow: radius 0 and an invalid colour.
    const TextGlow none = factory.glow(P::Classic);
    QCOMPARE(none.radius, 0);
    QVERIFY(!none.color.isValid());
}

void TstTextRenderFactory::createConfiguresRenderer_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("textSize");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<double>("sizeFactor");
    // toUpper turns ß into SS, so "straße éa" becomes "STRASSE ÉA". Mist's factor of 0.4 times
    // text size 2 gives 0.8, just as Blockbuster's 0.5 times 1.5 gives 0.75.
    QTest::newRow("Mist upper-cases, size 2 x 0.4")
        << QString(P::Mist) << QStringLiteral("straße éa") << 2.0f << QStringLiteral("STRASSE ÉA")
        << 0.8;
    QTest::newRow("Classic keeps case")
        << QString(P::Classic) << QStringLiteral("MiXed") << 1.0f << QStringLiteral("MiXed") << 1.0;
    QTest::newRow("Blockbuster") << QString(P::Blockbuster) << QStringLiteral("a\nb") << 1.5f
                                 << QStringLiteral("A\nB") << 0.75;
}

void TstTextRenderFactory::createConfiguresRenderer()
{
    QFETCH(QString, preset);
    QFETCH(QString, text);
    QFETCH(float, textSize);
    QFETCH(QString, lines);
    QFETCH(double, sizeFactor);
    TextRenderFactory factory;
    // Position 9 is bottom right, hence alignment 0x42 below; the test takes ownership of the
    // created renderer.
    std::unique_ptr<TextRender> r(factory.create(text, preset, QSize(640, 360), 9, textSize));
    // Lines are the processed text split on newlines, so joining them back must reproduce the
    // expected text.
    QCOMPARE(r->lines.join(QLatin1Char('\n')), lines);
    QCOMPARE(r->alignment, 0x42);
    QCOMPARE(r->getBaseSize(), 64.0);
    // The factor is compared with a tolerance because textSize is a float.
    QVERIFY(qAbs(r->sizeFactor - sizeFactor) < 1e-6);
    QCOMPARE(r->targetSize, QSize(640, 360));
    QCOMPARE(r->font.family(), factory.font(preset).family());
}

void TstTextRenderFactory::familyStandIns()
{
    // The table names a packaged stand-in for every family the presets ask for by name.
    for (const char *family :
         {"Six Caps", "Amatic SC", "Patrick Hand", "Permanent Marker", "Gidugu", "Comic Sans MS",
          "Arial", "Garamond", "Times New Roman", "Georgia", "Sitka Display", "Calibri", "Verdana",
          "Constantia", "Kaviva", "Trebuchet MS", "Impact", "Segoe UI"}) {
        // Each family a preset names must map to some other family.
        const QString standIn = textlayer::freeFamilyFor(QLatin1String(family));
        QVERIFY2(standIn != QLatin1String(family), family);
    }
    // Lower-case "arial" maps too, while DejaVu Sans maps to itself.
    QCOMPARE(textlayer::freeFamilyFor(QStringLiteral("arial")), QStringLiteral("Liberation Sans"));
    QCOMPARE(textlayer::freeFamilyFor(QStringLiteral("DejaVu Sans")),
             QStringLiteral("DejaVu Sans"));
}

void TstTextRenderFactory::standInCapitalsAreSolid_data()
{
    QTest::addColumn<QString>("family");
    for (const char *family : {"Six Caps", "Amatic SC", "Patrick Hand", "Permanent Marker",
                               "Gidugu", "Comic Sans MS"})
        QTest::newRow(family) << QString::fromLatin1(family);
}

// The caption fonts of the animated presets draw a capital as they draw a small letter: a stand-in
// whose capitals are hollow outlines makes the first letter of a caption look unlike the rest.
void TstTextRenderFactory::standInCapitalsAreSolid()
{
    QFETCH(QString, family);
    const QDir fonts(QStringLiteral(":/customFonts/fonts"));
    for (const QString &file : fonts.entryList(QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    const QString standIn = textlayer::freeFamilyFor(family);
    QVERIFY2(QFontDatabase().families().contains(standIn), qPrintable(standIn));
    const QFont font(standIn);
    // Letters without counters: a solid face encloses no background in them.
    QVERIFY2(enclosedPixels(font, QStringLiteral("ILTEFH")) < 40, qPrintable(standIn));
    QVERIFY2(enclosedPixels(font, QStringLiteral("iltfh")) < 40, qPrintable(standIn));
}

QTEST_MAIN(TstTextRenderFactory)
#include "tst_textrenderfactory.moc"
