/*
 * Qt Test cases for the free painting helpers. They cover lightness and shade derivation,
 * per-state colour sets, mapping style options to widget states, pixel-aligned lines and rects at
 * fractional device pixel ratios, alignment arithmetic, arrows, dimension lines, font fitting,
 * text wrapping, pixmap creation, colourising and widget grabbing. Most drawing tests render onto
 * a canvas from the helper below and probe single pixels through alphaAt, so exact 0 or 255 values
 * also show that antialiasing was not left on. Data-driven slots pair a _data function with a body
 * that fetches its columns.
 */
#include "vordesktopapp/painting/vorarrowparams.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/painting/vorstatecolors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>
#include <QtTest>

using namespace VorPainting;

namespace {

// The image has w * ratio by h * ratio device pixels, truncated to int, and carries ratio as its
// device pixel ratio, so painting uses logical coordinates while pixel probes use device
// coordinates.
QImage canvas(int w, int h, double ratio = 1.0)
{
    QImage image(int(w * ratio), int(h * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Reads the alpha at a device pixel, not at a logical coordinate.
int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

class TstVorPainting : public QObject
{
    Q_OBJECT

private slots:
    void isLight_data();
    void isLight();
    void shades();
    void stateColors();
    void stateFromOption();
    void stateText();
    void lineOffsets_data();
    void lineOffsets();
    void alignedLineAtRatioOne();
    void alignedLineAtFractionalRatio();
    void innerRect();
    void innerRectOutside();
    void roundedInnerRect();
    void alignedRect_data();
    void alignedRect();
    void alignedRectF();
    void arrows_data();
    void arrows();
    void arrowOutline();
    void dimensionLine();
    void fittedFont();
    void layoutTextLines();
    void pixmaps();
    void colorize();
    void grabWidget();
};

void TstVorPainting::isLight_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("light");
    QTest::newRow("white") << QColor(255, 255, 255) << true;
    QTest::newRow("200") << QColor(200, 200, 200) << true;
    // The grey rows fix the threshold: the weights sum to 32, so a grey scores its own channel
    // value, and 193 is light while 192 is not.
    QTest::newRow("193") << QColor(193, 193, 193) << true;
    QTest::newRow("192") << QColor(192, 192, 192) << false;
    QTest::newRow("black") << QColor(Qt::black) << false;
    // Transparent and invalid colours both count as light.
    QTest::newRow("transparent") << QColor(Qt::transparent) << true;
    QTest::newRow("invalid") << QColor() << true;
    // (11*255 + 16*255 + 5*0) / 32 = 215: yellow is light, blue is not.
    QTest::newRow("yellow") << QColor(255, 255, 0) << true;
    // Blue scores 5*255/32, about 40, far below the threshold.
    QTest::newRow("blue") << QColor(0, 0, 255) << false;
}

void TstVorPainting::isLight()
{
    QFETCH(QColor, color);
    QFETCH(bool, light);
    QCOMPARE(VorPainting::isLight(color), light);
}

void TstVorPainting::shades()
{
    // Black stays unchanged on hover.
    QCOMPARE(hoverColor(Qt::black), QColor(Qt::black));
    // A light colour is darkened gently, by 110 for hover and 120 for pressed, while a dark grey
    // such as 100 gets the stronger 130 and 150.
    QCOMPARE(hoverColor(Qt::white), QColor(Qt::white).darker(110));
    QCOMPARE(pressedColor(Qt::white), QColor(Qt::white).darker(120));
    QCOMPARE(hoverColor(QColor(100, 100, 100)), QColor(100, 100, 100).darker(130));
    QCOMPARE(pressedColor(QColor(100, 100, 100)), QColor(100, 100, 100).darker(150));
    // The default and a white background both give alpha 0.9, and a black background gives 0.5
    // while the red channel stays 255.
    QVERIFY(qAbs(translucent(Qt::red).alphaF() - 0.9) < 0.01);
    QVERIFY(qAbs(translucent(Qt::red, Qt::white).alphaF() - 0.9) < 0.01);
    QVERIFY(qAbs(translucent(Qt::red, Qt::black).alphaF() - 0.5) < 0.01);
    QCOMPARE(translucent(Qt::red, Qt::black).red(), 255);
    // Transparent stays transparent (alpha 0.9 of "transparent black" would paint black).
    QCOMPARE(translucent(Qt::transparent), QColor(Qt::transparent));
    QCOMPARE(translucent(Qt::transparent, Qt::black), QColor(Qt::transparent));
    // An invalid colour stays invalid.
    QVERIFY(!translucent(QColor()).isValid());
    QVERIFY(qAbs(withAlpha(Qt::green, 0.25).alphaF() - 0.25) < 0.01);
}

void TstVorPainting::stateColors()
{
    // A single colour fills every enabled state, and both disabled states become its translucent
    // form.
    const VorStateColors one(QColor(Qt::red));
    QCOMPARE(one.hover, QColor(Qt::red));
    QCOMPARE(one.checkedPressed, QColor(Qt::red));
    QCOMPARE(one.disabled, translucent(Qt::red));
    QCOMPARE(one.checkedDisabled, translucent(Qt::red));
    // In the four-colour form the checked states repeat the unchecked ones, so checked is red and
    // checkedDisabled is the fourth colour, gray.
    const VorStateColors four(Qt::red, Qt::green, Qt::blue, Qt::gray);
    QCOMPARE(four.checked, QColor(Qt::red));
    QCOMPARE(four.checkedDisabled, QColor(Qt::gray));
    // The six-colour form sets normal, hover, pressed, checked, checked hover and checked pressed
    // in that order, and the disabled colours are derived from normal and checked.
    const VorStateColors six(Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta);
    QCOMPARE(six.disabled, translucent(Qt::red));
    QCOMPARE(six.checkedDisabled, translucent(Qt::yellow));
    QCOMPARE(six.checkedPressed, QColor(Qt::magenta));
    QVERIFY(six == VorStateColors(six));
    QVERIFY(six != four);

    const struct
    {
        WidgetState state;
        QColor color;
    } table[] = {{Normal, Qt::red},         {Hover, Qt::green},       {Pressed, Qt::blue},
                 {Checked, Qt::yellow},     {CheckedHover, Qt::cyan}, {CheckedPressed, Qt::magenta},
                 {WidgetState(3), Qt::red}, {WidgetState(0), Qt::red}};
    // WidgetState(3) and WidgetState(0) are both expected to resolve to the normal colour.
    for (const auto &row : table)
        QCOMPARE(colorForState(six, row.state), row.color);
    // Disabled uses the derived translucent normal colour.
    QCOMPARE(colorForState(six, Disabled), translucent(Qt::red));
    QVERIFY(isCheckedState(Checked));
    QVERIFY(isCheckedState(CheckedDisabled));
    QVERIFY(!isCheckedState(Disabled));
}

void TstVorPainting::stateFromOption()
{
    QStyleOption option;
    option.state = QStyle::State_None;
    // Without State_Enabled the state is Disabled, whatever else is set.
    QCOMPARE(widgetStateFromOption(option), Disabled);
    option.state = QStyle::State_Enabled | QStyle::State_On | QStyle::State_MouseOver;
    // State_On wins over mouse-over and yields Pressed, not a checked state, and State_Selected
    // also yields Pressed.
    QCOMPARE(widgetStateFromOption(option), Pressed);
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    QCOMPARE(widgetStateFromOption(option), Pressed);
    option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    // Mouse-over alone gives Hover, and enabled with no other flag gives Normal.
    QCOMPARE(widgetStateFromOption(option), Hover);
    option.state = QStyle::State_Enabled;
    QCOMPARE(widgetStateFromOption(option), Normal);
}

void TstVorPainting::stateText()
{
    // The text names the enum value inside WidgetState(...).
    QCOMPARE(widgetStateText(Normal), QStringLiteral("WidgetState(Normal)"));
    QCOMPARE(widgetStateText(CheckedDisabled), QStringLiteral("WidgetState(CheckedDisabled)"));
    QCOMPARE(widgetStateText(CheckedHover), QStringLiteral("WidgetState(CheckedHover)"));
}

void TstVorPainting::lineOffsets_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("offset");
    QTest::newRow("1") << 1.0 << 0.0;
    QTest::newRow("1.25") << 1.25 << 0.0;
    // A half-pixel shift is expected at ratios 1.5 and 2, and none at ratios 1, 1.25 and 3.
    QTest::newRow("1.5") << 1.5 << 0.5;
    QTest::newRow("2") << 2.0 << 0.5;
    QTest::newRow("3") << 3.0 << 0.0;
}

void TstVorPainting::lineOffsets()
{
    QFETCH(double, ratio);
    QFETCH(double, offset);
    QCOMPARE(lineOffset(ratio), offset);
}

void TstVorPainting::alignedLineAtRatioOne()
{
    QImage image = canvas(20, 20);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    // At ratio 1 the 1-pixel line covers row 10 exactly, fully opaque, and leaves antialiasing
    // off.
    drawAlignedLine(&painter, 2, 10, 17, 10);
    QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    // Column 8 lies inside the line from x 2 to 17, so only row 10 may be inked there.
    for (int y = 0; y < 20; ++y)
        QCOMPARE(alphaAt(image, 8, y), y == 10 ? 255 : 0);
}

void TstVorPainting::alignedLineAtFractionalRatio()
{
    // A 20x20 logical canvas at ratio 1.5 is 30x30 device pixels.
    QImage image = canvas(20, 20, 1.5);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawAlignedLine(&painter, 2, 10, 17, 10);
    // The hint is given back as it was.
    QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    // Offset by half a pixel: the line's centre falls at device y = 15.75.
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        if (alphaAt(image, 12, y) > 0)
            ++covered;
    QVERIFY(covered >= 1);
    QVERIFY(alphaAt(image, 12, 15) > 0 || alphaAt(image, 12, 16) > 0);
    // Device row 13 is logical y of about 8.7, clear of the line.
    QCOMPARE(alphaAt(image, 12, 13), 0);
}

void TstVorPainting::innerRect()
{
    QImage image = canvas(20, 20);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::blue);
    // The 2-pixel pen is kept inside the rect: rows and columns 2-3 and 10-11 are border, and 4 to
    // 9 is fill.
    drawInnerRect(&painter, QRect(2, 2, 10, 10));
    // A null rect draws nothing, so the untouched pixels checked below stay transparent.
    drawInnerRect(&painter, QRect());
    painter.end();
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(3, 6)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(11, 11)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(4, 4)), QColor(Qt::blue));
    QCOMPARE(QColor(image.pixel(9, 9)), QColor(Qt::blue));
    QCOMPARE(alphaAt(image, 12, 12), 0);
    QCOMPARE(alphaAt(image, 1, 1), 0);
}

void TstVorPainting::innerRectOutside()
{
    QImage image = canvas(20, 20);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::blue);
    // With the last argument true the border goes outside: the rect spans 4 to 13 and the border
    // covers 2-3 and 14-15.
    drawInnerRect(&painter, QRect(4, 4, 10, 10), true);
    painter.end();
    // The border lies around the rect, the fill covers the whole rect.
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(15, 15)), QColor(Qt::red));
    QCOMPARE(QColor(image.pixel(4, 4)), QColor(Qt::blue));
    QCOMPARE(QColor(image.pixel(13, 13)), QColor(Qt::blue));
    QCOMPARE(alphaAt(image, 1, 1), 0);
    QCOMPARE(alphaAt(image, 16, 16), 0);
}

void TstVorPainting::roundedInnerRect()
{
    QImage image = canvas(40, 40);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // For a 40x40 rect with radius 10, the corners fall outside the rounding while the top middle
    // and the centre fall inside; exact alphas of 0 or 255 show the fill is aliased.
    drawRoundedInnerRect(&painter, QRect(0, 0, 40, 40), 10);
    QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    QCOMPARE(alphaAt(image, 0, 0), 0);
    QCOMPARE(alphaAt(image, 20, 0), 255);
    QCOMPARE(alphaAt(image, 20, 20), 255);
    QCOMPARE(alphaAt(image, 39, 39), 0);
}

void TstVorPainting::alignedRect_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("clip");
    QTest::addColumn<QRect>("expected");
    // (15 - 10) / 2 = 2.5 is rounded up to 3.
    QTest::newRow("centre ceil") << int(Qt::AlignCenter) << QRect(0, 0, 15, 15) << QSize(10, 10)
                                 << false << QRect(3, 3, 10, 10);
    QTest::newRow("equal sizes") << int(Qt::AlignLeft | Qt::AlignBottom) << QRect(5, 5, 10, 10)
                                 << QSize(10, 10) << false << QRect(5, 5, 10, 10);
    // For right and bottom alignment, x = 10 + 20 - 4 = 26 and y = 10 + 20 - 6 = 24.
    QTest::newRow("right bottom") << int(Qt::AlignRight | Qt::AlignBottom) << QRect(10, 10, 20, 20)
                                  << QSize(4, 6) << false << QRect(26, 24, 4, 6);
    QTest::newRow("left top") << int(Qt::AlignLeft | Qt::AlignTop) << QRect(10, 10, 20, 20)
                              << QSize(4, 6) << false << QRect(10, 10, 4, 6);
    // When both left and right are given, right applies: x = 20 - 4 = 16.
    QTest::newRow("later wins") << int(Qt::AlignLeft | Qt::AlignRight) << QRect(0, 0, 20, 20)
                                << QSize(4, 4) << false << QRect(16, 0, 4, 4);
    // When clipping, a 20-wide size in a 10-wide rect is cut to the rect; vertically, y = (10 - 4)
    // / 2 = 3.
    QTest::newRow("clipped") << int(Qt::AlignCenter) << QRect(0, 0, 10, 10) << QSize(20, 4) << true
                             << QRect(0, 3, 10, 4);
    // Without clipping the size stays 20 wide, and centring gives x = (10 - 20) / 2 = -5.
    QTest::newRow("unclipped") << int(Qt::AlignCenter) << QRect(0, 0, 10, 10) << QSize(20, 4)
                               << false << QRect(-5, 3, 20, 4);
}

void TstVorPainting::alignedRect()
{
    QFETCH(int, alignment);
    QFETCH(QRect, outer);
    QFETCH(QSize, size);
    QFETCH(bool, clip);
    QFETCH(QRect, expected);
    QCOMPARE(VorPainting::alignedRect(alignment, outer, size, clip), expected);
}

void TstVorPainting::alignedRectF()
{
    // The float version keeps the half pixel, 2.5, instead of rounding.
    QCOMPARE(VorPainting::alignedRectF(Qt::AlignCenter, QRectF(0, 0, 15, 15), QSizeF(10, 10)),
             QRectF(2.5, 2.5, 10, 10));
    QCOMPARE(VorPainting::alignedRectF(Qt::AlignRight, QRectF(0, 0, 15, 15), QSizeF(15, 15)),
             QRectF(0, 0, 15, 15));
    QVERIFY(fuzzyEqual(QSizeF(1, 2), QSizeF(1, 2)));
    // A difference of 0.001 already counts as unequal.
    QVERIFY(!fuzzyEqual(QSizeF(1, 2), QSizeF(1, 2.001)));
}

void TstVorPainting::arrows_data()
{
    QTest::addColumn<int>("type");
    // Inside the filled triangle, outside it.
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");
    // The 8x5 (or 5x8) triangle centred in a 20x20 rect: box (6, 7)-(14, 12) or (7, 6)-(12, 14).
    QTest::newRow("down") << int(Qt::DownArrow) << QPoint(10, 8) << QPoint(7, 11);
    // The points swap with the direction: a down arrow has its base at the top, so (10, 8) is
    // inside and the lower corner (7, 11) is outside. Up is the mirror image, and left and right
    // do the same along x.
    QTest::newRow("up") << int(Qt::UpArrow) << QPoint(10, 11) << QPoint(7, 8);
    QTest::newRow("right") << int(Qt::RightArrow) << QPoint(8, 10) << QPoint(11, 7);
    QTest::newRow("left") << int(Qt::LeftArrow) << QPoint(11, 10) << QPoint(8, 7);
}

void TstVorPainting::arrows()
{
    QFETCH(int, type);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    VorArrowParams arrow;
    arrow.arrowType = type;
    // Vertical arrows are 8 wide and 5 high, and horizontal ones are 5 wide and 8 high.
    arrow.size = (type == Qt::DownArrow || type == Qt::UpArrow) ? QSize(8, 5) : QSize(5, 8);
    QImage image = canvas(20, 20);
    QPainter painter(&image);
    drawArrow(&painter, QRect(0, 0, 20, 20), Qt::black, arrow);
    painter.end();
    QCOMPARE(alphaAt(image, inside.x(), inside.y()), 255);
    QCOMPARE(alphaAt(image, outside.x(), outside.y()), 0);
    // The canvas corners stay clear, so the arrow does not fill the whole rect.
    QCOMPARE(alphaAt(image, 0, 0), 0);
    QCOMPARE(alphaAt(image, 19, 19), 0);
}

void TstVorPainting::arrowOutline()
{
    VorArrowParams arrow;
    arrow.size = QSize(12, 6);
    arrow.arrowType = Qt::DownArrow;
    // The 12x6 down arrow is centred in the 20x20 rect, so its top edge lies near row (20 - 6) / 2
    // = 7 and row 9 is inside the triangle.
    arrow.lineStyle = 3;
    QImage image = canvas(20, 20);
    QPainter painter(&image);
    drawArrow(&painter, QRect(0, 0, 20, 20), Qt::black, arrow);
    painter.end();
    // An outline: the middle of the triangle stays empty, its top edge is drawn.
    QCOMPARE(alphaAt(image, 10, 9), 0);
    QVERIFY(alphaAt(image, 10, 7) > 0);

    VorArrowParams none;
    none.size = QSize(8, 8);
    // Arrow type 0 draws nothing, and the canvas is cleared and reused to check that.
    none.arrowType = 0;
    image.fill(Qt::transparent);
    painter.begin(&image);
    drawArrow(&painter, QRect(0, 0, 20, 20), Qt::black, none);
    painter.end();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            QCOMPARE(alphaAt(image, x, y), 0);
}

void TstVorPainting::dimensionLine()
{
    QImage image = canvas(60, 30);
    QPainter painter(&image);
    // The endpoints run right to left, and heads are still expected at both ends.
    drawDimensionLine(&painter, QLine(50, 15, 10, 15), Qt::black);
    painter.end();
    // Midway, at x = 30, the shaft covers rows 14 to 16 fully and no rows beyond them.
    for (int y : {14, 15, 16})
        QCOMPARE(alphaAt(image, 30, y), 255);
    QCOMPARE(alphaAt(image, 30, 13), 0);
    QCOMPARE(alphaAt(image, 30, 17), 0);
    // Arrow heads reach out to y - 4 and y + 4 at the ends.
    QVERIFY(alphaAt(image, 10, 12) > 0);
    QVERIFY(alphaAt(image, 48, 12) > 0);
    // Midway the heads add nothing, so row 12 is clear there.
    QCOMPARE(alphaAt(image, 30, 12), 0);
}

void TstVorPainting::fittedFont()
{
    QFont font;
    font.setPixelSize(12);
    const QRectF rect(0, 0, 400, 100);
    // A 12-pixel font for short text in a 400x100 rect may grow but not shrink.
    const QFont grown = VorPainting::fittedFont(font, rect, QStringLiteral("Hi"), false, 0.5);
    QVERIFY(grown.pixelSize() >= 12);
    const QFont shrunk = VorPainting::fittedFont(font, QRectF(0, 0, 30, 30),
                                                 QStringLiteral("A long line of text"), false, 0.5);
    // Long text in a 30x30 rect shrinks the font until the line is at most 40 pixels wide.
    QVERIFY(shrunk.pixelSize() < 12);
    QVERIFY(QFontMetricsF(shrunk).horizontalAdvance(QStringLiteral("A long line of text")) <= 40);
}

void TstVorPainting::layoutTextLines()
{
    QFont font;
    font.setPixelSize(12);
    const int spacing = int(QFontMetricsF(font).lineSpacing());
    const QString text = QStringLiteral("one two three four five six seven eight nine ten");
    // The height allows one line, so the text is cut to a single line ending in the ellipsis
    // character.
    const QStringList single = VorPainting::layoutTextLines(font, QSize(60, spacing), text);
    QCOMPARE(single.size(), 1);
    QVERIFY(single.first().endsWith(QChar(0x2026)));
    const QStringList many = VorPainting::layoutTextLines(font, QSize(60, spacing * 10), text);
    QVERIFY(many.size() > 1);
    // With room for ten lines the text wraps, and joining the lines with spaces removed gives back
    // the letters of every word.
    QCOMPARE(many.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
}

void TstVorPainting::pixmaps()
{
    const QPixmap filled = filledPixmap(QSize(10, 5), 1.5, Qt::red);
    // Logical 10x5 at ratio 1.5 gives 15 by 7.5 device pixels, expected as 15x8, and the last
    // pixel (14, 7) is still filled.
    QCOMPARE(filled.size(), QSize(15, 8));
    QCOMPARE(filled.devicePixelRatio(), 1.5);
    QCOMPARE(QColor(filled.toImage().pixel(14, 7)), QColor(Qt::red));
    // Empty text gives a null pixmap.
    QVERIFY(textPixmap(QString(), Qt::black, QFont(), 1.0).isNull());
    const QPixmap text = textPixmap(QStringLiteral("Text"), Qt::red, QFont(), 2.0);
    QVERIFY(!text.isNull());
    QCOMPARE(text.devicePixelRatio(), 2.0);
    const QImage image = text.toImage();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = qAlpha(image.pixel(x, y)) == 255 && qRed(image.pixel(x, y)) == 255;
    QVERIFY(red);
}

void TstVorPainting::colorize()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 255));
    image.setPixel(1, 0, qRgba(200, 100, 0, 128));
    // Each pixel takes the colour's RGB while keeping its own alpha, and the colour's alpha of 10
    // is ignored.
    VorPainting::colorize(image, QColor(0, 255, 0, 10));
    QCOMPARE(image.pixel(0, 0), qRgba(0, 255, 0, 255));
    QCOMPARE(image.pixel(1, 0), qRgba(0, 255, 0, 128));

    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixel(0, 0, qRgba(0, 0, 0, 128));
    VorPainting::colorize(premultiplied, QColor(255, 255, 255));
    // In premultiplied storage, white at alpha 128 reads as 128, 128, 128, 128.
    QCOMPARE(premultiplied.pixel(0, 0), qRgba(128, 128, 128, 128));

    QImage rgb(1, 1, QImage::Format_RGB32);
    rgb.fill(Qt::black);
    VorPainting::colorize(rgb, Qt::red);
    // An image without alpha is converted to ARGB32 premultiplied before colouring.
    QCOMPARE(rgb.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(rgb.pixel(0, 0), qRgba(255, 0, 0, 255));
}

void TstVorPainting::grabWidget()
{
    // A null widget gives a null pixmap.
    QVERIFY(VorPainting::grabWidget(nullptr).isNull());
    QWidget widget;
    widget.resize(30, 20);
    // Auto-fill paints the palette's Window colour, so the grab shows blue.
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    widget.setPalette(palette);
    const QPixmap whole = VorPainting::grabWidget(&widget);
    QCOMPARE(whole.size(), QSize(30, 20));
    QCOMPARE(QColor(whole.toImage().pixel(5, 5)), QColor(Qt::blue));
    const QPixmap part =
        VorPainting::grabWidget(&widget, 0, QWidget::DrawChildren, QRect(0, 0, 10, 10));
    QCOMPARE(part.size(), QSize(10, 10));
    // The extra argument of 4 keeps the widget's size, and the pixmap takes the widget's device
    // pixel ratio.
    const QPixmap blurred = VorPainting::grabWidget(&widget, 4);
    QCOMPARE(blurred.size(), QSize(30, 20));
    QCOMPARE(blurred.devicePixelRatio(), widget.devicePixelRatioF());
}

QTEST_MAIN(TstVorPainting)
#include "tst_vorpainting.moc"
