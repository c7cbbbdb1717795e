/*
 * Tests TextRender by building a renderer with makeRender, calling render into a QImage, and then
 * reading the fields render fills in (scale, font, textRect, lines, layouts) or the pixels it
 * produced. Every check on those fields therefore comes after render. The coverage helper reduces
 * an image to the bounding box of its inked pixels. The returned image is bottom-up, so tests that
 * compare pixel rows with textRect mirror it first.
 */
#include "core/text/textrender.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>
#include <memory>

namespace {
// Gives every test the same baseline: base size 64, a DejaVu Sans font, a solid white fill, and
// alignment 0x84, which in Qt flags is AlignHCenter | AlignVCenter.
std::unique_ptr<TextRender> makeRender(const QString &text, QSize size, int alignment = 0x84)
{
    auto r = std::make_unique<TextRender>(text, size);
    r->setBaseSize(64);
    r->font = QFont(QStringLiteral("DejaVu Sans"), -1, -1, false);
    r->fill = QBrush(Qt::white, Qt::SolidPattern);
    r->alignment = alignment;
    return r;
}

// Bounding box of pixels with alpha above `threshold`.
QRect coverage(const QImage &img, int threshold = 0)
{
    // A default QRect is empty, so an image with no pixel above the threshold yields an empty box;
    // each passing pixel is united in as a 1x1 rect.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

class TstTextRender : public QObject
{
    Q_OBJECT
private slots:
    void metrics_data();
    void metrics();
    void placement_data();
    void placement();
    void linesAndWrapping();
    void emptyCaption();
    void imageIsBottomUp();
    void backgroundBox();
    void gradientRunsThroughEachLine();
    void outlineIsTwoPercentOfPixelSize();
    void glowRadius_data();
    void glowRadius();
    void glowIgnoresTextColour();
    void tinyTargetKeepsFontSize();
};

void TstTextRender::metrics_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pixelSize");
    // Scale is the larger side over 1024, and the pixel size is the base size times that scale:
    // 1920/1024 = 1.875 and 64 * 1.875 = 120, while 960/1024 = 0.9375 gives 60.
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.875 << 120;
    QTest::newRow("1080x1920: larger side counts") << QSize(1080, 1920) << 1.875 << 120;
    QTest::newRow("960x540") << QSize(960, 540) << 0.9375 << 60;
    QTest::newRow("1024x576") << QSize(1024, 576) << 1.0 << 64;
}

void TstTextRender::metrics()
{
    QFETCH(QSize, size);
    auto r = makeRender(QStringLiteral("Hello"), size);
    QImage out;
    // render fills the empty image passed in with a picture the size of the target, in
    // premultiplied ARGB.
    r->render(&out);
    QTEST(r->scale, "scale");
    QTEST(r->font.pixelSize(), "pixelSize");
    QCOMPARE(out.size(), size);
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
}

void TstTextRender::placement_data()
{
    // 1920x1080: m = 37, area (74, 74, 1772, 932).
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("left"); // expected textRect edges, -1 when not tested
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("bottom");
    // With m = 37, textRect is the block grown by m. A left- or top-aligned caption therefore
    // starts at 74 - 37 = 37, and a right- or bottom-aligned one ends at 1846 + 37 = 1883 or 1006
    // + 37 = 1043. 0x21 is AlignTop | AlignLeft and 0x42 is AlignBottom | AlignRight.
    QTest::newRow("top left") << 0x21 << 37 << 37 << -1 << -1;
    QTest::newRow("bottom right") << 0x42 << -1 << -1 << 1920 - 74 + 37 << 1080 - 74 + 37;
    QTest::newRow("top right") << 0x22 << -1 << 37 << 1920 - 74 + 37 << -1;
    QTest::newRow("bottom left") << 0x41 << 37 << -1 << -1 << 1080 - 74 + 37;
}

void TstTextRender::placement()
{
    QFETCH(int, alignment);
    auto r = makeRender(QStringLiteral("Caption"), QSize(1920, 1080), alignment);
    QImage out;
    r->render(&out);
    const QRectF rect = r->textRect;
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, right);
    QFETCH(int, bottom);
    // Left and top edges are compared exactly, while right and bottom allow one pixel because the
    // block size is rounded.
    if (left >= 0)
        QCOMPARE(rect.left(), double(left));
    if (top >= 0)
        QCOMPARE(rect.top(), double(top));
    if (right >= 0)
        QVERIFY(qAbs(rect.right() - right) <= 1.0);
    if (bottom >= 0)
        QVERIFY(qAbs(rect.bottom() - bottom) <= 1.0);
}

void TstTextRender::linesAndWrapping()
{
    auto r = makeRender(QStringLiteral("one\n\nthree"), QSize(1920, 1080));
    QImage out;
    r->render(&out);
    // The empty middle line still counts, so three lines each get their own layout.
    QCOMPARE(r->lines.size(), 3);
    QCOMPARE(r->layouts.size(), 3);
    const qreal lineHeight = r->layouts[0]->lineAt(0).height();
    // Block height is three line heights, rounded, plus m = 37 above and below.
    QCOMPARE(r->textRect.height(), qRound(lineHeight * 3) + 2.0 * 37);
    // centred block: its centre is the area's centre
    QVERIFY(qAbs(r->textRect.center().y() - 540) <= 1.0);

    // a line longer than the area wraps at word boundaries, a long word anywhere
    auto wrapped = makeRender(QString(QStringLiteral("word ")).repeated(60), QSize(960, 540));
    wrapped->render(&out);
    // Sixty copies of "word " do not fit the 960-wide target, so the first layout breaks into
    // several lines; 200 W's with no space must break too, inside the word.
    QVERIFY(wrapped->layouts[0]->lineCount() > 1);
    auto word = makeRender(QString(QLatin1Char('W')).repeated(200), QSize(960, 540));
    word->render(&out);
    QVERIFY(word->layouts[0]->lineCount() > 1);
}

void TstTextRender::emptyCaption()
{
    auto r = makeRender(QString(), QSize(1920, 1080));
    r->background = QBrush(Qt::red, Qt::SolidPattern);
    QImage out;
    r->render(&out);
    // Even empty text yields one layout, so the background box still has a size, 0 + 2 * 37 = 74
    // wide.
    QCOMPARE(r->layouts.size(), 1);
    QCOMPARE(r->textRect.width(), 74.0); // zero width grown by m on both sides
    const QRect box = coverage(out);
    QVERIFY(!box.isEmpty()); // the background box is there
    // Only the background is drawn, so the centre of the inked box must be pure red.
    QCOMPARE(QColor::fromRgba(out.pixel(box.center())), QColor(Qt::red));
}

void TstTextRender::imageIsBottomUp()
{
    // 0x24 is AlignTop | AlignHCenter.
    auto r = makeRender(QStringLiteral("Top"), QSize(640, 360), 0x24);
    QImage out;
    r->render(&out);
    const QRect box = coverage(out);
    QVERIFY(!box.isEmpty());
    QVERIFY(box.top() > 360 / 2); // drawn at the top, handed back at the bottom
    QVERIFY(r->textRect.top() < 360 / 2);
}

void TstTextRender::backgroundBox()
{
    auto r = makeRender(QStringLiteral("Box"), QSize(640, 360));
    r->background = QBrush(QColor(QStringLiteral("#C82424")), Qt::SolidPattern);
    QImage out;
    r->render(&out);
    // mirrored(false, true) flips the image vertically so its rows match textRect coordinates.
    const QImage up = out.mirrored(false, true);
    const QRect box = coverage(up);
    // the box is the block grown by m; textRect is the rounded block grown by m
    QVERIFY(qAbs(box.left() - r->textRect.left()) <= 1.0);
    QVERIFY(qAbs(box.top() - r->textRect.top()) <= 1.0);
    // Sampling one pixel in from the corner avoids the antialiased edge; that pixel must be
    // exactly the background colour.
    QCOMPARE(QColor::fromRgba(up.pixel(box.left() + 1, box.top() + 1)), QColor(0xC8, 0x24, 0x24));
}

void TstTextRender::gradientRunsThroughEachLine()
{
    // The gradient runs from red at y = 0 to blue at y = 1; the test expects it repeated in every
    // line rather than spread once over the block.
    QLinearGradient g(QPointF(0, 0), QPointF(0, 1));
    g.setColorAt(0, QColor(255, 0, 0));
    g.setColorAt(1, QColor(0, 0, 255));
    auto r = makeRender(QStringLiteral("IIII\nIIII"), QSize(640, 360));
    r->fill = QBrush(g);
    QImage out;
    r->render(&out);
    const QImage up = out.mirrored(false, true);
    // In each line, opaque pixels near the top are reddish and near the bottom bluish.
    const int lineHeight = int(r->layouts[0]->lineAt(0).height());
    // Threshold 250 keeps only nearly opaque glyph pixels and skips antialiased edges.
    const QRect box = coverage(up, 250);
    for (int line = 0; line < 2; ++line) {
        int topRow = -1, bottomRow = -1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            // A row is assigned to a line by its offset below textRect's top, less a fixed 19,
            // divided by the line height; rows belonging to the other line are skipped.
            const int lineIndex = (y - int(r->textRect.top()) - 19) / lineHeight;
            if (lineIndex != line)
                continue;
            for (int x = box.left(); x <= box.right(); ++x) {
                if (qAlpha(up.pixel(x, y)) > 250) {
                    if (topRow < 0)
                        topRow = y;
                    bottomRow = y;
                }
            }
        }
        QVERIFY(topRow >= 0);
        // Colours are sampled two pixels in from the box's left, one row inside the first and last
        // opaque rows of that line.
        const QColor top = QColor::fromRgba(up.pixel(box.left() + 2, topRow + 1));
        const QColor bottom = QColor::fromRgba(up.pixel(box.left() + 2, bottomRow - 1));
        QVERIFY2(top.red() > top.blue(), qPrintable(top.name()));
        QVERIFY2(bottom.blue() > bottom.red(), qPrintable(bottom.name()));
    }
}

void TstTextRender::outlineIsTwoPercentOfPixelSize()
{
    // A stroke only, no fill: its thickness on a vertical stem is the pen width, 2% of 120 = 2.4.
    auto r = makeRender(QStringLiteral("I"), QSize(1920, 1080));
    // A transparent fill leaves only the outline inked, so the first run of ink along the middle
    // row is the stroke on the stem's left edge.
    r->fill = QBrush(Qt::transparent, Qt::SolidPattern);
    r->outline = QPen(QBrush(Qt::white), 40.0); // carried width does not matter
    QImage out;
    r->render(&out);
    const QImage up = out.mirrored(false, true);
    const QRect box = coverage(up, 0);
    const int y = box.center().y();
    // Alpha is summed as fractions so that antialiased edge pixels count in part; a 2.4 pen must
    // land between 2.0 and 2.9.
    double ink = 0;
    int x = box.left();
    while (x <= box.right() && qAlpha(up.pixel(x, y)) > 0) // left edge of the stem
        ink += qAlpha(up.pixel(x++, y)) / 255.0;
    QVERIFY2(ink > 2.0 && ink < 2.9, qPrintable(QString::number(ink)));
}

void TstTextRender::glowRadius_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<float>("pixels");
    // The radius in pixels scales with width over 1920: 50 at 1920, and 1280 * 50 / 1920 ≈ 33.3 at
    // 1280.
    QTest::newRow("1920") << 1920 << 50.f;
    QTest::newRow("1280") << 1280 << 1280.f * 50.f / 1920.f;
}

void TstTextRender::glowRadius()
{
    QFETCH(int, width);
    auto r = makeRender(QStringLiteral("."), QSize(width, width * 9 / 16));
    r->glowRadius = 50;
    QTEST(r->glowRadiusPixels(), "pixels");
    // the spread reaches the radius and no further
    r->glowColor = QColor(255, 255, 255, 255);
    QImage out;
    r->render(&out);
    const QRect box = coverage(out);
    auto plain = makeRender(QStringLiteral("."), QSize(width, width * 9 / 16));
    QImage text;
    plain->render(&text);
    const QRect ink = coverage(text);
    const int radius = int(r->glowRadiusPixels());
    // the weights fade to nothing at the radius, so the visible edge lies a little inside it
    const int spread = ink.left() - box.left();
    QVERIFY2(spread <= radius && spread >= radius * 8 / 10,
             qPrintable(QStringLiteral("%1 vs %2").arg(spread).arg(radius)));
}

void TstTextRender::glowIgnoresTextColour()
{
    QImage a, b;
    // The two renders differ only in fill colour: white for a, yellow for b.
    for (QImage *out : {&a, &b}) {
        auto r = makeRender(QStringLiteral("Glow"), QSize(640, 360));
        r->glowRadius = 50;
        r->glowColor = QColor(0, 194, 255, 128);
        r->fill = QBrush(out == &a ? QColor(Qt::white) : QColor(255, 245, 0), Qt::SolidPattern);
        r->render(out);
    }
    // outside the glyphs the pictures agree: the glow mask spreads every inked pixel fully
    auto plain = makeRender(QStringLiteral("Glow"), QSize(640, 360));
    QImage ink;
    plain->render(&ink);
    int compared = 0;
    // Every third pixel that the plain text leaves blank is compared; more than 1000 such checks
    // make sure the compared region is not trivially small.
    for (int y = 0; y < 360; y += 3)
        for (int x = 0; x < 640; x += 3)
            if (qAlpha(ink.pixel(x, y)) == 0) {
                QCOMPARE(a.pixel(x, y), b.pixel(x, y));
                ++compared;
            }
    QVERIFY(compared > 1000);
    // The glow must widen the inked box by more than 20 pixels over the bare text.
    QVERIFY(coverage(a).width() > coverage(ink).width() + 20);
}

void TstTextRender::tinyTargetKeepsFontSize()
{
    auto r = makeRender(QStringLiteral("x"), QSize(8, 8));
    // A pixel size is set before render so the test can see whether it survives.
    r->font.setPixelSize(17);
    QImage out;
    r->render(&out); // p = int(64 * 8/1024) = 0
    // With a computed size of 0, the renderer leaves the font's pixel size at 17 instead of
    // applying it.
    QCOMPARE(r->font.pixelSize(), 17);
    QCOMPARE(out.size(), QSize(8, 8));
}

QTEST_MAIN(TstTextRender)
#include "tst_textrender.moc"
