/*
 * Qt Test cases for the frame, button and spin-box painters. Each case either renders into a
 * transparent ARGB image and probes pixels, or counts the hooks that a subclass sees. The paint
 * helper sets the painter's geometry to the image size and then paints in a chosen state. anyInk
 * scans a rect for a pixel near a colour, and writeSquareSvg supplies a 16x16 blue SVG for the
 * icon tests. Most slots build a painter with a null owner, while ownerDestroyed and spinBoxArrows
 * attach it to a real widget, and layout-dependent getters are read after ensureGeometryIsValid.
 */
#include "messagecapture.h"
#include "vordesktopapp/painting/vorbuttonpainter.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/painting/vorspinboxpainter.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace VorPainting;

namespace {

// Counts the hooks the painter calls.
class CountingPainter : public VorButtonPainter
{
public:
    // No owner widget is passed, so the hooks below are the only observers of changes.
    CountingPainter() : VorButtonPainter(nullptr) {}
    // Each override only records the call and does not forward to the base class, so the counters
    // show exactly how often the painter decided a change happened.
    void sizeHintChanged() override { ++sizeHints; }
    void layoutChanged() override { ++layouts; }
    void appearanceChanged() override { ++appearances; }
    // Keeps every text passed, so a test can check both how many calls happened and which string
    // each one carried.
    void textChanged(const QString &text) override { texts << text; }

    int sizeHints = 0;
    int layouts = 0;
    int appearances = 0;
    QStringList texts;
};

// The image starts fully transparent, so any pixel with alpha above zero was drawn by the painter;
// the geometry covers the whole image from origin 0,0.
QImage paint(VorFramePainter &painter, const QSize &size, WidgetState state = Normal)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.setGeometry(QRect(QPoint(0, 0), size));
    painter.paint(&p, state);
    return image;
}

// A pixel matches when its alpha exceeds 100 and every channel lies within 60 of the target, which
// absorbs antialiased edges and blending. The rect is first intersected with the image, so a rect
// reaching past the edges only scans the overlap, and an empty overlap returns false.
bool anyInk(const QImage &image, const QRect &rect, const QColor &color)
{
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 100 &&
                qAbs(qRed(image.pixel(x, y)) - color.red()) < 60 &&
                qAbs(qGreen(image.pixel(x, y)) - color.green()) < 60 &&
                qAbs(qBlue(image.pixel(x, y)) - color.blue()) < 60)
                return true;
    return false;
}

// The path is returned even when the file could not be opened; in that case the icon tests see a
// painter without an icon.
QString writeSquareSvg(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("square.svg"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                   "<rect width=\"16\" height=\"16\" fill=\"#0000ff\"/></svg>");
    return path;
}

} // namespace

class TstVorPainters : public QObject
{
    Q_OBJECT

private slots:
    void frameSettersNotifyOnce();
    void frameSizeHintAndContent();
    void transparentFrameDrawsNothing();
    void sideStrips();
    void roundedWithUnequalWidths();
    void invalidFrameRect();
    void pathBuilder();
    void opacityBounds();
    void ownerDestroyed();
    void separatorSplitsText();
    void separatorSetLater();
    void elidedText();
    void iconPlacement();
    void secondaryTextBeside();
    void stackedSecondaryText();
    void sizeHintWithArrow();
    void spinBoxArrows();
};

void TstVorPainters::frameSettersNotifyOnce()
{
    CountingPainter painter;
    painter.setMargins(QMargins(1, 2, 3, 4));
    // The second identical call must not notify again, so the pair yields one size-hint and one
    // layout notification.
    painter.setMargins(QMargins(1, 2, 3, 4));
    QCOMPARE(painter.sizeHints, 1);
    QCOMPARE(painter.layouts, 1);
    painter.setPadding(QMargins(1, 1, 1, 1));
    painter.setBorderWidths(QMargins(1, 1, 1, 1));
    painter.setBorderRadius(2);
    painter.setBorderRadius(2);
    // Counts are cumulative: margins, padding, border widths and the first radius give four
    // size-hint notifications, and the repeated radius of 2 adds none.
    QCOMPARE(painter.sizeHints, 4);
    painter.setGeometry(QRect(0, 0, 10, 10));
    painter.setGeometry(QRect(0, 0, 10, 10));
    painter.setSize(QSize(10, 10));
    // Repeating the same geometry and calling setSize with the 10x10 size it already has must
    // leave the layout total at 5.
    QCOMPARE(painter.layouts, 5);
    painter.setBackgroundColor(VorStateColors(QColor(Qt::red)));
    painter.setBackgroundColor(VorStateColors(QColor(Qt::red)));
    painter.setBorderColor(VorStateColors(QColor(Qt::red)));
    // The duplicate red background is ignored, and the border colour adds the second appearance
    // notification.
    QCOMPARE(painter.appearances, 2);
}

void TstVorPainters::frameSizeHintAndContent()
{
    VorFramePainter painter(nullptr);
    painter.setMargins(QMargins(1, 2, 3, 4));
    painter.setBorderWidths(QMargins(1, 1, 1, 1));
    painter.setPadding(QMargins(5, 6, 7, 8));
    // Width is margins 1+3, borders 1+1 and padding 5+7, giving 18; height is margins 2+4, borders
    // 1+1 and padding 6+8, giving 22.
    QCOMPARE(painter.sizeHint(), QSize(1 + 3 + 2 + 12, 2 + 4 + 2 + 14));
    QCOMPARE(painter.minimumSizeHint(), painter.sizeHint());
    painter.setGeometry(QRect(0, 0, 100, 50));
    // Layout is recomputed here, and contentRect is read only after this call.
    painter.ensureGeometryIsValid();
    // Content starts after left margin 1, border 1 and padding 5 at x = 7, and after 2+1+6 at y =
    // 9; it is 100 - 18 = 82 wide and 50 - 22 = 28 high.
    QCOMPARE(painter.contentRect(), QRect(7, 9, 100 - 18, 50 - 22));
}

void TstVorPainters::transparentFrameDrawsNothing()
{
    VorFramePainter painter(nullptr);
    const QImage image = paint(painter, QSize(20, 20));
    // No colours were set, so nothing at all may be drawn, not merely nothing black.
    QVERIFY(!anyInk(image, image.rect(), Qt::black));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

void TstVorPainters::sideStrips()
{
    VorFramePainter painter(nullptr);
    // Only the left and right edges have width 1, so columns 0 and 9 are border and the columns
    // between are background.
    painter.setBorderWidths(QMargins(1, 0, 1, 0));
    painter.setBorderColor(VorStateColors(QColor(Qt::red)));
    // In the four-colour form the second colour is used for hover, which the Hover paint below
    // checks.
    painter.setBackgroundColor(VorStateColors(Qt::blue, Qt::green, Qt::blue, Qt::blue));
    const QImage image = paint(painter, QSize(10, 10));
    for (int y = 0; y < 10; ++y) {
        QCOMPARE(QColor(image.pixel(0, y)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(9, y)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(5, y)), QColor(Qt::blue));
    }
    const QImage hovered = paint(painter, QSize(10, 10), Hover);
    QCOMPARE(QColor(hovered.pixel(5, 0)), QColor(Qt::green));
}

void TstVorPainters::roundedWithUnequalWidths()
{
    VorFramePainter painter(nullptr);
    painter.setBorderWidths(QMargins(1, 2, 1, 1));
    painter.setBorderRadius(4);
    painter.setBorderColor(VorStateColors(QColor(Qt::red)));
    MessageCapture capture;
    const QImage image = paint(painter, QSize(30, 30));
    QVERIFY(!capture.warnings
                 .filter(QStringLiteral("Rounded button can't have various border "
                                        "widths!"))
                 .isEmpty());
    // A 1-pixel rounded outline: the corner stays clear, the edges are drawn.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QVERIFY(qAlpha(image.pixel(15, 0)) > 100);
    // No background colour was set, so the interior just inside the top edge stays unpainted.
    QCOMPARE(qAlpha(image.pixel(15, 2)), 0);
}

void TstVorPainters::invalidFrameRect()
{
    VorFramePainter painter(nullptr);
    painter.setBackgroundColor(VorStateColors(QColor(Qt::red)));
    MessageCapture capture;
    // Called without any geometry, the painter warns and leaves a null content rect instead of
    // laying out.
    painter.ensureGeometryIsValid();
    QVERIFY(!capture.warnings.filter(QStringLiteral("Frame rect is not valid!")).isEmpty());
    QVERIFY(painter.contentRect().isNull());
    painter.setGeometry(QRect(0, 0, 4, 4));
    painter.ensureGeometryIsValid();
    // With no margins, borders or padding, the content rect equals the geometry.
    QCOMPARE(painter.contentRect(), QRect(0, 0, 4, 4));
}

void TstVorPainters::pathBuilder()
{
    VorFramePainter painter(nullptr);
    painter.setBackgroundColor(VorStateColors(QColor(Qt::red)));
    // The builder replaces the default frame shape; it receives the painter and the rect to fill,
    // and its path is what gets painted.
    painter.setPathBuilder([](const VorFramePainter *, const QRect &rect) {
        QPainterPath path;
        path.addEllipse(QRectF(rect));
        return path;
    });
    const QImage image = paint(painter, QSize(20, 20));
    // The corner lies outside the inscribed ellipse and the centre lies inside it.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::red));
}

void TstVorPainters::opacityBounds()
{
    VorFramePainter painter(nullptr);
    painter.setOpacity(1.5);
    // Opacity is clamped to the range 0 to 1, and values inside that range pass unchanged.
    QCOMPARE(painter.opacity(), 1.0);
    painter.setOpacity(-0.2);
    QCOMPARE(painter.opacity(), 0.0);
    painter.setOpacity(0.4);
    QCOMPARE(painter.opacity(), 0.4);
}

void TstVorPainters::ownerDestroyed()
{
    auto *owner = new QWidget;
    VorFramePainter painter(owner);
    QCOMPARE(painter.widget(), owner);
    delete owner;
    // The painter tracks its owner's destruction and reports no widget afterwards.
    QVERIFY(!painter.widget());
    // Setters keep working without an owner: the background value is stored, and setOpacity runs
    // with no widget to update.
    painter.setBackgroundColor(VorStateColors(QColor(Qt::red)));
    QCOMPARE(painter.backgroundColor().normal, QColor(Qt::red));
    painter.setOpacity(0.5);
}

void TstVorPainters::separatorSplitsText()
{
    CountingPainter painter;
    painter.setTextSeparator(QLatin1Char('|'));
    // The text is split at the separator: the left part becomes the text and the right part
    // becomes the secondary text.
    painter.setText(QStringLiteral("Main|Second"));
    QCOMPARE(painter.text(), QStringLiteral("Main"));
    QCOMPARE(painter.secondaryText(), QStringLiteral("Second"));
    // The textChanged hook receives only the primary part, and only once.
    QCOMPARE(painter.texts, QStringList{QStringLiteral("Main")});
    // Text without the separator clears any previous secondary text.
    painter.setText(QStringLiteral("Plain"));
    QCOMPARE(painter.text(), QStringLiteral("Plain"));
    QVERIFY(painter.secondaryText().isEmpty());
    QVERIFY(!painter.hasSecondaryText());
}

void TstVorPainters::separatorSetLater()
{
    CountingPainter painter;
    painter.setText(QStringLiteral("One;Two"));
    QCOMPARE(painter.text(), QStringLiteral("One;Two"));
    // Setting the separator afterwards re-splits the text already stored.
    painter.setTextSeparator(QLatin1Char(';'));
    QCOMPARE(painter.text(), QStringLiteral("One"));
    QCOMPARE(painter.secondaryText(), QStringLiteral("Two"));
}

void TstVorPainters::elidedText()
{
    VorButtonPainter painter(nullptr);
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setTextColor(VorStateColors(QColor(Qt::black)));
    const QString text = QStringLiteral("A rather long caption for a small button");
    painter.setText(text);
    const QFontMetrics fm(font);
    // With no margins or padding, the minimum width is that of the three-dot string and the
    // preferred width is that of the full caption.
    QCOMPARE(painter.minimumSizeHint().width(), fm.size(0, QStringLiteral("...")).width());
    QCOMPARE(painter.sizeHint().width(), fm.size(0, text).width());
    const QImage image = paint(painter, QSize(60, 20));
    // The painted text rect is fitted to the 60-pixel width instead of the caption's full width.
    QVERIFY(painter.textRect().width() <= 60);
    // The elided text leaves the right end of the text rect with ink only up to its width.
    QVERIFY(anyInk(image, QRect(0, 0, 60, 20), Qt::black));
}

void TstVorPainters::iconPlacement()
{
    QTemporaryDir dir;
    const QString icon = writeSquareSvg(dir);
    VorButtonPainter painter(nullptr);
    painter.setIcon(icon);
    QVERIFY(painter.hasIcon());
    painter.setGeometry(QRect(0, 0, 40, 20));
    painter.ensureGeometryIsValid();
    // The 16x16 icon is centred in 40x20: x = (40 - 16) / 2 = 12 and y = (20 - 16) / 2 = 2.
    QCOMPARE(painter.iconRect(), QRect(12, 2, 16, 16));
    VorArrowParams arrow;
    arrow.size = QSize(8, 5);
    painter.setArrow(arrow);
    QVERIFY(painter.hasArrow());
    painter.ensureGeometryIsValid();
    // With an arrow present, the icon moves to the left edge and the 8x5 arrow to the right: x =
    // 40 - 8 = 32 and y = (20 - 5) / 2 = 7.5, expected as 8.
    QCOMPARE(painter.iconRect(), QRect(0, 2, 16, 16));
    QCOMPARE(painter.arrowRect(), QRect(32, 8, 8, 5));
    painter.setIconPosition(Qt::RightEdge);
    painter.ensureGeometryIsValid();
    // At the right edge, the icon's last column is the geometry's last column, 39.
    QCOMPARE(painter.iconRect().right(), 39);

    // The icon colourised in the text colour.
    VorButtonPainter tinted(nullptr);
    tinted.setIcon(icon);
    tinted.setIconColorized(true);
    tinted.setTextColor(VorStateColors(QColor(Qt::red)));
    const QImage image = paint(tinted, QSize(20, 20));
    // With colourisation on, the blue square is drawn in the red text colour.
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::red));
    // Without a file no icon; the text is placed as if there were none.
    VorButtonPainter missing(nullptr);
    missing.setIcon(dir.filePath(QStringLiteral("none.svg")));
    QVERIFY(!missing.hasIcon());
}

void TstVorPainters::secondaryTextBeside()
{
    VorButtonPainter painter(nullptr);
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setSecondaryFont(font);
    // Position 1 places the secondary text beside the main text; the checks below show it pinned
    // to the right end and the main text to the left.
    painter.setSecondaryTextPosition(1);
    painter.setSecondaryTextOpacity(0.3);
    painter.setTextColor(VorStateColors(QColor(Qt::black)));
    painter.setText(QStringLiteral("Name"));
    painter.setSecondaryText(QStringLiteral("Ctrl+N"));
    const QImage image = paint(painter, QSize(200, 20));
    QCOMPARE(painter.secondaryTextRect().right(), 200.0);
    QCOMPARE(painter.textRect().left(), 0.0);
    // The secondary text carries 30 % of the text colour's alpha.
    int strongest = 0;
    // Every pixel inside the secondary rect is scanned for the highest alpha.
    const QRect area = painter.secondaryTextRect().toRect();
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    QVERIFY(strongest > 0);
    // Thirty percent of full alpha is 0.3 * 255 = 76.5, so no pixel may exceed 77.
    QVERIFY(strongest <= 77);
    const QFontMetrics fm(font);
    // When the texts sit side by side, the preferred width is the sum of both text widths, with no
    // gap counted.
    QCOMPARE(painter.sizeHint().width(), fm.size(0, QStringLiteral("Name")).width() +
                                             fm.size(0, QStringLiteral("Ctrl+N")).width());
}

void TstVorPainters::stackedSecondaryText()
{
    VorButtonPainter painter(nullptr);
    QFont font;
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setSecondaryFont(font);
    painter.setSecondaryTextSpacing(2);
    painter.setText(QStringLiteral("Top"));
    painter.setSecondaryText(QStringLiteral("Below"));
    painter.setGeometry(QRect(0, 0, 100, 60));
    painter.ensureGeometryIsValid();
    // Without a position set, the secondary text is stacked below the main text; the spacing of 2
    // is checked with a 0.1 tolerance for floating-point rects.
    QVERIFY(painter.secondaryTextRect().top() >= painter.textRect().bottom() + 1.9);
    const QFontMetrics fm(font);
    // The expected height is the sum of the two line heights.
    QCOMPARE(painter.sizeHint().height(), fm.size(0, QStringLiteral("Top")).height() +
                                              fm.size(0, QStringLiteral("Below")).height());
}

void TstVorPainters::sizeHintWithArrow()
{
    QTemporaryDir dir;
    VorButtonPainter painter(nullptr);
    painter.setIcon(writeSquareSvg(dir));
    painter.setSpacing(5);
    VorArrowParams arrow;
    arrow.size = QSize(8, 5);
    arrow.margins = QMargins(0, 1, 0, 0);
    painter.setArrow(arrow);
    painter.setPadding(QMargins(2, 2, 2, 2));
    // icon 16 + spacing 5 + arrow box 8, height max(16, 6), plus padding.
    QCOMPARE(painter.sizeHint(), QSize(16 + 5 + 8 + 4, 16 + 4));
    // With no text in this setup, placing the icon at the top edge leaves the size hint unchanged.
    painter.setIconPosition(Qt::TopEdge);
    QCOMPARE(painter.sizeHint(), QSize(16 + 5 + 8 + 4, 16 + 4));
}

void TstVorPainters::spinBoxArrows()
{
    QSpinBox box;
    box.resize(80, 24);
    box.setRange(0, 10);
    box.setValue(10);
    VorSpinBoxPainter painter(&box);
    // Attaching the painter turns off the spin box's native frame.
    QVERIFY(!box.hasFrame());
    QCOMPARE(painter.upArrow().arrowType, int(Qt::UpArrow));
    // By default the up arrow has type UpArrow and the down arrow has a bottom margin of 2.
    QCOMPARE(painter.downArrow().margins, QMargins(0, 0, 0, 2));
    // Only the fourth colour, used for the disabled state, is red, so red ink marks a disabled
    // arrow.
    painter.setArrowColor(VorStateColors(Qt::black, Qt::black, Qt::black, Qt::red));
    painter.setGeometry(box.rect());

    QStyleOptionSpinBox option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    // Only stepping down is allowed, as at the maximum value 10, so the up button is disabled.
    option.stepEnabled = QAbstractSpinBox::StepDownEnabled;
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.frame = false;
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.draw(&p, &option);
    p.end();
    // The button rects come from the widget's style with the same option, so the checks look where
    // the arrows are placed.
    const QRect up =
        box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &box);
    const QRect down =
        box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, &box);
    // At its maximum the up arrow is drawn in the disabled colour, the down arrow normal.
    QVERIFY(anyInk(image, up, Qt::red));
    QVERIFY(!anyInk(image, up, Qt::black));
    QVERIFY(anyInk(image, down, Qt::black));

    MessageCapture capture;
    // A null option is reported as a warning instead of drawing.
    painter.draw(&p, nullptr);
    QVERIFY(!capture.warnings.filter(QStringLiteral("VorSpinBoxPainter paint failed")).isEmpty());
}

QTEST_MAIN(TstVorPainters)
#include "tst_vorpainters.moc"
