/*
 * Unit tests for VorStyle that pin down what its numbered lookups return: metrics, point sizes,
 * sizes, margins, colours, state colours, arrows and animation parameters. They also check that a
 * subclass overriding a base id changes every id the tests show derived from it. Further tests
 * exercise the helpers that apply fonts, menu sheets, scroll bars and scroll areas to real
 * widgets. Table-driven cases fill rows in a _data slot, which the matching slot reads back with
 * QFETCH. Widget checks paint into transparent images and test pixels, or count FontChange events
 * through a filter, so they observe effects rather than internal state.
 */
#include "vordesktopapp/painting/vorpainting.h"
#include "platform/text/fontsubstitutes.h"
#include "vordesktopapp/vorstyle.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QtTest>

// Registers QMargins as a metatype so the arrows data table can carry it in a column and QFETCH
// can read it back.
Q_DECLARE_METATYPE(QMargins)

namespace {

// A program style that overrides base ids; derived ids must follow.
class DerivedStyle : public VorStyle
{
public:
    // Changes ids 0 and 4 only. The test then expects metrics 2 and 8 to report 5, and metrics 6
    // and 7 to report 11, proving the base class routes those ids through metric() rather than
    // using fixed numbers.
    int metric(int id) const override
    {
        if (id == 0)
            return 5;
        if (id == 4)
            return 11;
        return VorStyle::metric(id);
    }
    // Colour 0 is overridden so colour 35 and the normal state of stateColors(2) follow it. Colour
    // 6 feeds colour 7, and colour 1 feeds colour 12, as derivedIdsFollowOverrides checks.
    QColor color(int id) const override
    {
        if (id == 0)
            return QColor(0x11, 0x22, 0x33);
        if (id == 6)
            return QColor(Qt::red);
        if (id == 1)
            return QColor(Qt::blue);
        return VorStyle::color(id);
    }
    // Only id 6 is replaced, which lets the test check that stateColors(7) is built from
    // stateColors(6) through this virtual call.
    VorStateColors stateColors(int id) const override
    {
        if (id == 6)
            return VorStateColors(QColor(Qt::green));
        return VorStateColors(VorStyle::stateColors(id));
    }
    double fontScale() const override { return scale; }
    bool isDarkTheme() const override { return dark; }
    // Overriding size 2 must carry over to size 1, which the base style reports as equal to size 2
    // (both 90x35).
    QSize size(int id) const override { return id == 2 ? QSize(100, 40) : VorStyle::size(id); }

    // Returned by fontScale(). With 1.25 the base pointSize(3) of 12 becomes 15, and the pixel
    // size becomes 20.
    double scale = 1.0;
    // Returned by isDarkTheme(). When true, textColor() switches to the light text colour #F9FAF3
    // (colour 22).
    bool dark = false;
};

// Counts FontChange events on a watched widget, so tests can tell whether a font helper really
// assigned a new font or left it alone.
class FontWatcher : public QObject
{
public:
    int changes = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            ++changes;
        // Returning false lets the event go on to the label, so counting does not change how the
        // label handles it.
        return false;
    }
};

} // namespace

// Each xxx_data slot fills a table that QtTest runs the same-named slot against once per row.
class TstVorStyle : public QObject
{
    Q_OBJECT

private slots:
    void metrics_data();
    void metrics();
    void pointSizes_data();
    void pointSizes();
    void sizesAndMargins();
    void colors_data();
    void colors();
    void stateColors();
    void arrows_data();
    void arrows();
    void animationParams();
    void derivedIdsFollowOverrides();
    void fonts();
    void interfaceFamiliesByName_data();
    void interfaceFamiliesByName();
    void applyFontSizeOnlyOnChange();
    void boldAndUnderline();
    void textColors();
    void menuStyleSheet();
    void setupMenu();
    void qtOverrides();
    void customScrollBar();
    void scrollArea();
    void instanceIsShared();
};

// Rows are {id, expected metric}. Ids past the last one (38) and the negative id -1 both give 0,
// so out-of-range ids must fall back to zero rather than fail.
void TstVorStyle::metrics_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("value");
    const int table[][2] = {
        {0, 1},   {1, 20}, {2, 1},   {3, 132},  {4, 9},    {5, 9},    {6, 9},    {7, 9},
        {8, 1},   {9, 20}, {10, 3},  {11, 150}, {12, 200}, {13, 100}, {14, 150}, {15, 7},
        {16, 0},  {17, 0}, {18, 6},  {19, 6},   {20, 1},   {21, 1},   {22, 23},  {23, 24},
        {24, 22}, {25, 3}, {26, 0},  {27, 0},   {28, 500}, {29, 500}, {30, 327}, {31, 1},
        {32, 8},  {33, 1}, {34, 14}, {35, 4},   {36, 4},   {37, 3},   {38, 0},   {-1, 0}};
    // The row name carries the id, so a failing row reports which metric broke.
    for (const auto &row : table)
        QTest::addRow("metric %d", row[0]) << row[0] << row[1];
}

void TstVorStyle::metrics()
{
    QFETCH(int, id);
    QFETCH(int, value);
    VorStyle style;
    QCOMPARE(style.metric(id), value);
}

// Rows are {id, points, pixels}. The pixel values fit points × 4/3 rounded to the nearest integer,
// for example 11.5 → 15.33 → 15 and 12.5 → 16.67 → 17. Ids 10 and -1 give 0 points and 0 pixels.
void TstVorStyle::pointSizes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("pixels");
    const struct
    {
        int id;
        double points;
        int pixels;
    } table[] = {{0, 9, 12},    {1, 10.5, 14}, {2, 11.5, 15}, {3, 12, 16},
                 {4, 12.5, 17}, {5, 13.5, 18}, {6, 24, 32},   {7, 9, 12},
                 {8, 12, 16},   {9, 10.5, 14}, {10, 0.0, 0},  {-1, 0.0, 0}};
    for (const auto &row : table)
        QTest::addRow("points %d", row.id) << row.id << row.points << row.pixels;
}

void TstVorStyle::pointSizes()
{
    QFETCH(int, id);
    QFETCH(double, points);
    QFETCH(int, pixels);
    VorStyle style;
    QCOMPARE(style.pointSize(id), points);
    // Checks the static conversion on its own, apart from any font built from it.
    QCOMPARE(VorStyle::pixelSizeForPoints(style.pointSize(id)), pixels);
    // Zero-size rows are skipped, because a font's pixel size cannot be 0.
    if (pixels > 0)
        QCOMPARE(style.font(0, id).pixelSize(), pixels);
}

// Sizes 0, 3 and the unknown id 99 are empty. Margin ids 0 to 11 have fixed values, and id 12
// falls back to an empty QMargins.
void TstVorStyle::sizesAndMargins()
{
    VorStyle style;
    QCOMPARE(style.size(0), QSize(0, 0));
    QCOMPARE(style.size(1), QSize(90, 35));
    QCOMPARE(style.size(2), QSize(90, 35));
    QCOMPARE(style.size(3), QSize(0, 0));
    QCOMPARE(style.size(99), QSize(0, 0));
    const QMargins expected[] = {{8, 0, 0, 3},   {0, 0, 0, 0},     {8, 0, 0, 3},     {0, 0, 0, 0},
                                 {15, 9, 15, 9}, {15, 12, 15, 18}, {16, 16, 16, 16}, {10, 2, 11, 5},
                                 {15, 3, 15, 3}, {0, 0, 0, 0},     {0, 0, 0, 0},     {6, 0, 6, 0}};
    for (int id = 0; id < 12; ++id)
        QCOMPARE(style.margins(id), expected[id]);
    QCOMPARE(style.margins(12), QMargins());
}

// Rows are {id, hex colour}. Ids 0, 35 and 36 must return an invalid QColor, and 15 is fully
// transparent. Colour 31 shares colour 29's RGB but carries 0.9 alpha, so it is added outside the
// table.
void TstVorStyle::colors_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QColor>("color");
    const struct
    {
        int id;
        const char *rgb;
    } table[] = {{1, "#EBE6DF"},  {2, "#F4EBDA"},  {3, "#B7B3A9"},  {4, "#B7B3A9"},
                 {5, "#F2EFEA"},  {6, "#B7B3A9"},  {7, "#B7B3A9"},  {8, "#DAD8D5"},
                 {9, "#FFFFFF"},  {10, "#ACACAC"}, {11, "#ACACAC"}, {12, "#EBE6DF"},
                 {13, "#DDDDDD"}, {14, "#DDDDDD"}, {16, "#DDDDDD"}, {17, "#DDDDDD"},
                 {18, "#DDDDDD"}, {19, "#DDDDDD"}, {20, "#2C2B30"}, {21, "#656565"},
                 {22, "#F9FAF3"}, {23, "#458BCF"}, {24, "#656565"}, {25, "#8DC756"},
                 {26, "#C75050"}, {27, "#FFFFFF"}, {28, "#F9F5ED"}, {29, "#C8C1B6"},
                 {30, "#E8837E"}, {32, "#534C3C"}, {33, "#FF373A"}, {34, "#DED2C0"}};
    for (const auto &row : table)
        QTest::addRow("colour %d", row.id) << row.id << QColor(row.rgb);
    QTest::addRow("colour 15") << 15 << QColor(Qt::transparent);
    QColor c31("#C8C1B6");
    c31.setAlphaF(0.9);
    QTest::addRow("colour 31") << 31 << c31;
    QTest::addRow("colour 0") << 0 << QColor();
    QTest::addRow("colour 35") << 35 << QColor();
    QTest::addRow("colour 36") << 36 << QColor();
}

void TstVorStyle::colors()
{
    QFETCH(int, id);
    QFETCH(QColor, color);
    VorStyle style;
    QCOMPARE(style.color(id), color);
}

// stateColors builds a normal/hover/pressed/disabled/checked set from one base colour. Most ids
// use the VorPainting helpers: hover is darker(130), checked-pressed is darker(150), and disabled
// is translucent. Ids 5 to 10 use their own rules, shown below.
void TstVorStyle::stateColors()
{
    using namespace VorPainting;
    VorStyle style;
    const QColor c24("#656565");
    const VorStateColors one = style.stateColors(1);
    QCOMPARE(one, VorStateColors(c24, hoverColor(c24), pressedColor(c24), translucent(c24)));
    QCOMPARE(one.hover, c24.darker(130));
    QCOMPARE(one.checkedPressed, c24.darker(150));
    const QColor c25("#8DC756");
    QCOMPARE(style.stateColors(3).hover, hoverColor(c25));
    QCOMPARE(style.stateColors(4).normal, QColor("#C75050"));
    // Built on the invalid accent colour of the library style.
    QVERIFY(!style.stateColors(2).normal.isValid());
    // State set 0 keeps a valid normal colour (#656565) but an invalid hover. So the set is built
    // from separate colour lookups, not from the normal colour alone.
    QVERIFY(!style.stateColors(0).hover.isValid());
    QCOMPARE(style.stateColors(0).normal, c24);

    // Set 5 uses a fixed disabled colour (#F9F5ED) for both its plain and checked disabled states,
    // instead of a translucent variant.
    const VorStateColors five = style.stateColors(5);
    QCOMPARE(five.normal, QColor("#FFFFFF"));
    QCOMPARE(five.disabled, QColor("#F9F5ED"));
    QCOMPARE(five.checkedDisabled, QColor("#F9F5ED"));
    const VorStateColors six = style.stateColors(6);
    const QColor c29("#C8C1B6");
    QCOMPARE(six.normal, c29);
    // Set 6 darkens by 110 for hover and 120 for pressed and checked, and reuses colour 31 for its
    // disabled states. Set 7 is required to match it exactly.
    QCOMPARE(six.hover, c29.darker(110));
    QCOMPARE(six.pressed, c29.darker(120));
    QCOMPARE(six.disabled, style.color(31));
    QCOMPARE(six.checked, c29.darker(120));
    QCOMPARE(six.checkedDisabled, style.color(31));
    QCOMPARE(style.stateColors(7), six);

    const VorStateColors eight = style.stateColors(8);
    QCOMPARE(eight.normal, QColor(Qt::transparent));
    QCOMPARE(eight.hover, QColor("#DDDDDD"));
    // Translucent of a transparent colour stays at alpha 0, so a disabled transparent button is
    // still invisible.
    QCOMPARE(eight.disabled, translucent(QColor(Qt::transparent)));
    QCOMPARE(eight.disabled.alpha(), 0);
    QCOMPARE(style.stateColors(9).disabled.alpha(), 0);
    QCOMPARE(eight.checkedDisabled, translucent(QColor("#DDDDDD")));
    const VorStateColors nine = style.stateColors(9);
    QCOMPARE(nine.hover, QColor("#DDDDDD"));
    QCOMPARE(nine.checked, QColor("#DDDDDD"));
    const VorStateColors ten = style.stateColors(10);
    QCOMPARE(ten.disabled, QColor(Qt::transparent));
    QCOMPARE(ten.checkedHover, QColor("#DDDDDD"));
    // Id 11 has no mapping and yields the set built from an invalid colour, so even
    // checkedDisabled is invalid.
    QCOMPARE(style.stateColors(11), VorStateColors(QColor()));
    QVERIFY(!style.stateColors(11).checkedDisabled.isValid());
}

// Rows are {id, arrow size, margins, arrow type}. Id 4 has no mapping and gets an empty size and
// margins with type 2, the same type as the drop-down.
void TstVorStyle::arrows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<int>("type");
    QTest::newRow("drop-down") << 0 << QSize(8, 5) << QMargins(0, 1, 0, 0) << 2;
    QTest::newRow("side") << 1 << QSize(5, 8) << QMargins(0, 1, 0, 0) << 4;
    QTest::newRow("spin up") << 2 << QSize(8, 5) << QMargins(0, 3, 0, 0) << 1;
    QTest::newRow("spin down") << 3 << QSize(8, 5) << QMargins(0, 0, 0, 2) << 2;
    QTest::newRow("other") << 4 << QSize(0, 0) << QMargins() << 2;
}

void TstVorStyle::arrows()
{
    QFETCH(int, id);
    QFETCH(QSize, size);
    QFETCH(QMargins, margins);
    QFETCH(int, type);
    VorStyle style;
    const VorArrowParams arrow = style.arrow(id);
    QCOMPARE(arrow.size, size);
    QCOMPARE(arrow.margins, margins);
    QCOMPARE(arrow.arrowType, type);
    // Every row tested expects line style 0, so it is checked here and not carried as a column.
    QCOMPARE(arrow.lineStyle, 0);
}

void TstVorStyle::animationParams()
{
    VorStyle style;
    // Id 0 fades a value from 1.0 to 0.6 over 500 ms in both directions, with cubic easing out
    // going forward and in going back.
    const VorAnimationParams disabled = style.animationParams(0);
    QCOMPARE(disabled.forwardEasing, QEasingCurve::OutCubic);
    QCOMPARE(disabled.forwardDuration, 500);
    QCOMPARE(disabled.backwardEasing, QEasingCurve::InCubic);
    QCOMPARE(disabled.backwardDuration, 500);
    QCOMPARE(disabled.startValue.toDouble(), 1.0);
    QCOMPARE(disabled.endValue.toDouble(), 0.6);
    // Ids 1 and 2 share parameters: 0 to 1, a faster 200 ms forward and a 500 ms return.
    for (int id : {1, 2}) {
        const VorAnimationParams p = style.animationParams(id);
        QCOMPARE(p.forwardDuration, 200);
        QCOMPARE(p.backwardDuration, 500);
        QCOMPARE(p.forwardEasing, QEasingCurve::OutCubic);
        QCOMPARE(p.backwardEasing, QEasingCurve::InCubic);
        QCOMPARE(p.startValue.toDouble(), 0.0);
        QCOMPARE(p.endValue.toDouble(), 1.0);
    }
    // Unmapped id 3 falls back to quadratic easing with 300 ms and 1000 ms, and leaves start and
    // end as invalid QVariants.
    const VorAnimationParams other = style.animationParams(3);
    QCOMPARE(other.forwardEasing, QEasingCurve::InQuad);
    QCOMPARE(other.forwardDuration, 300);
    QCOMPARE(other.backwardEasing, QEasingCurve::OutQuad);
    QCOMPARE(other.backwardDuration, 1000);
    QVERIFY(!other.startValue.isValid());
    QVERIFY(!other.endValue.isValid());
}

void TstVorStyle::derivedIdsFollowOverrides()
{
    DerivedStyle style;
    QCOMPARE(style.metric(2), 5);
    QCOMPARE(style.metric(8), 5);
    QCOMPARE(style.metric(6), 11);
    QCOMPARE(style.metric(7), 11);
    QCOMPARE(style.color(7), QColor(Qt::red));
    QCOMPARE(style.color(12), QColor(Qt::blue));
    QCOMPARE(style.color(35), QColor(0x11, 0x22, 0x33));
    QCOMPARE(style.stateColors(7), VorStateColors(QColor(Qt::green)));
    QCOMPARE(style.stateColors(2).normal, QColor(0x11, 0x22, 0x33));
    QCOMPARE(style.size(1), QSize(100, 40));
    // Point sizes are multiplied by fontScale(): 12 × 1.25 = 15 points, which converts to 20
    // pixels. A zero size stays 0 after scaling.
    style.scale = 1.25;
    QCOMPARE(style.pointSize(3), 15.0);
    QCOMPARE(style.font(0, 3).pixelSize(), 20);
    QCOMPARE(style.pointSize(10), 0.0);
    style.dark = true;
    QCOMPARE(style.textColor(), QColor("#F9FAF3"));
}

void TstVorStyle::interfaceFamiliesByName_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::newRow("regular") << "Segoe UI" << int(QFont::Normal);
    QTest::newRow("light") << "Segoe UI Light" << int(QFont::Light);
    QTest::newRow("semibold") << "Segoe UI Semibold" << int(QFont::DemiBold);
    QTest::newRow("tahoma") << "Tahoma" << int(QFont::Normal);
}

// Constructing VorStyle must come before the QFont is resolved, because the substitutions that map
// interface family names are installed in the constructor.
void TstVorStyle::interfaceFamiliesByName()
{
    QFETCH(QString, family);
    QFETCH(int, weight);
    VorStyle style; // installs the stand-ins, as the application does before its splash
    // Text that names an interface family (the splash, style sheets) gets the chosen family.
    QFont named(family);
    // The weight is set too, so that light and semibold variants are also mapped to the single
    // chosen family and not left unmatched.
    named.setWeight(weight);
    QCOMPARE(QFontInfo(named).family(), QStringLiteral("Open Sans"));
    // The caption layer's table and the interface agree.
    QCOMPARE(textlayer::freeFamilyFor(family), QStringLiteral("Open Sans"));
    // A family outside the interface set maps to a different family, so freeFamilyFor is a table
    // lookup and not a single fixed answer.
    QCOMPARE(textlayer::freeFamilyFor(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
}

// font(weightId, sizeId, italic): the first argument picks the weight, and id 7 has no mapping and
// falls back to Normal. The second picks the size from the pointSizes table, and the optional
// third sets italic.
void TstVorStyle::fonts()
{
    VorStyle style;
    const QFont regular = style.font(0, 1);
    QCOMPARE(regular.pixelSize(), 14);
    QCOMPARE(regular.family(), QStringLiteral("Open Sans"));
    QCOMPARE(regular.weight(), int(QFont::Normal));
    QVERIFY(!regular.italic());
    QCOMPARE(style.font(1, 1).weight(), int(QFont::Light));
    QCOMPARE(style.font(2, 1).weight(), int(QFont::DemiBold));
    QCOMPARE(style.font(7, 1).weight(), int(QFont::Normal));
    QVERIFY(style.font(0, 2, true).italic());
    QCOMPARE(style.font(0, 2).pixelSize(), 15);
}

void TstVorStyle::applyFontSizeOnlyOnChange()
{
    VorStyle style;
    // A null widget must be accepted and return without doing anything.
    style.applyFontSize(nullptr, 1);
    QLabel label;
    FontWatcher watcher;
    label.installEventFilter(&watcher);
    style.applyFontSize(&label, 1);
    QCOMPARE(label.font().pixelSize(), 14);
    QCOMPARE(watcher.changes, 1);
    // The same size again must not reassign the font. The change count stays at 1, so
    // applyFontSize compares before it sets.
    style.applyFontSize(&label, 1);
    QCOMPARE(watcher.changes, 1);
    style.applyFontSize(&label, 6);
    QCOMPARE(label.font().pixelSize(), 32);
    QCOMPARE(watcher.changes, 2);
    // Argument order differs from font(): the 12-pixel result matches size id 0, so here the size
    // id is the third argument.
    style.applyFont(&label, 2, 0, true);
    QCOMPARE(label.font().pixelSize(), 12);
    QVERIFY(label.font().italic());
}

void TstVorStyle::boldAndUnderline()
{
    // Both helpers are static and must ignore a null widget.
    VorStyle::applyBold(nullptr, true);
    VorStyle::applyUnderline(nullptr, true);
    QLabel label;
    FontWatcher watcher;
    label.installEventFilter(&watcher);
    // The label is already not bold, so no FontChange may be sent. Only the later bold and
    // underline changes count, giving 2.
    VorStyle::applyBold(&label, false);
    QCOMPARE(watcher.changes, 0);
    VorStyle::applyBold(&label, true);
    QVERIFY(label.font().bold());
    VorStyle::applyUnderline(&label, true);
    QVERIFY(label.font().underline());
    QCOMPARE(watcher.changes, 2);
}

// textColorFor picks dark text (#2C2B30) for light or invalid backgrounds and light text (#F9FAF3)
// for dark ones, as white and black show.
void TstVorStyle::textColors()
{
    VorStyle style;
    QCOMPARE(style.textColor(), QColor("#2C2B30"));
    QCOMPARE(style.textColorFor(QColor(Qt::white)), QColor("#2C2B30"));
    QCOMPARE(style.textColorFor(QColor(Qt::black)), QColor("#F9FAF3"));
    QCOMPARE(style.textColorFor(QColor()), QColor("#2C2B30"));
    const VorStateColors text = style.textColorsFor(style.stateColors(1));
    // #656565 is dark: light text, and its disabled translucent over a dark background.
    QCOMPARE(text.normal, QColor("#F9FAF3"));
    // Disabled text is the chosen text colour made translucent. The alpha depends on the
    // background: about 0.5 on a dark one and about 0.9 on a light one.
    QVERIFY(qAbs(text.disabled.alphaF() - 0.5) < 0.01);
    QCOMPARE(text.checkedDisabled, text.disabled);
    QCOMPARE(text.checked, text.normal);
    const VorStateColors onLight = style.textColorsFor(VorStateColors(QColor(Qt::white)));
    QCOMPARE(onLight.normal, QColor("#2C2B30"));
    QVERIFY(qAbs(onLight.disabled.alphaF() - 0.9) < 0.01);
}

// Only id 31 yields a sheet. Ids 30 and 0 give an empty string, which setupMenu uses to clear any
// sheet.
void TstVorStyle::menuStyleSheet()
{
    VorStyle style;
    QVERIFY(style.menuStyleSheet(30).isEmpty());
    QVERIFY(style.menuStyleSheet(0).isEmpty());
    const QString sheet = style.menuStyleSheet(31);
    // The whole sheet must be one line with a single trailing newline, so each rule is written
    // inline with its properties.
    QVERIFY(sheet.endsWith(QLatin1Char('\n')));
    QCOMPARE(sheet.count(QLatin1Char('\n')), 1);
    QVERIFY(sheet.startsWith(
        QStringLiteral("QMenu {    border: 1px solid #acacac;    background-color: #ffffff;    "
                       "color: #2c2b30;    padding: 0px;}")));
    QVERIFY(sheet.contains(QStringLiteral("QMenu::item:disabled {    color: #ebe6df;}")));
    QVERIFY(
        sheet.contains(QStringLiteral("QMenu::item:selected {    background-color: #dddddd;}")));
    QVERIFY(sheet.contains(QStringLiteral("background: #ebe6df;}")));
}

void TstVorStyle::setupMenu()
{
    VorStyle style;
    QMenu menu;
    style.setupMenu(&menu, 31);
    // setupMenu installs exactly the text menuStyleSheet returns.
    QCOMPARE(menu.styleSheet(), style.menuStyleSheet(31));
    // Applying an id with no sheet clears the previous one rather than leaving it in place.
    style.setupMenu(&menu, 30);
    QVERIFY(menu.styleSheet().isEmpty());
    // A null menu must be ignored.
    style.setupMenu(nullptr, 31);
}

void TstVorStyle::qtOverrides()
{
    VorStyle style;
    QCOMPARE(style.pixelMetric(QStyle::PM_SubMenuOverlap), 3);
    QCOMPARE(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1000);
    QCOMPARE(style.styleHint(QStyle::SH_LineEdit_PasswordMaskDelay), 0);

    // No focus rectangle and no line-edit panel: nothing is painted.
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOption option;
    option.rect = image.rect();
    option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
    option.palette = QApplication::palette();
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
    style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter);
    painter.end();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
}

// The custom-paint flag is stored as the "__SB_CUSTOM_PAINT" dynamic property. Only flagged scroll
// bars get the 14-pixel extent and the transient hint; unflagged ones defer to the base style.
void TstVorStyle::customScrollBar()
{
    VorStyle style;
    QScrollBar plain(Qt::Vertical);
    QScrollBar custom(Qt::Vertical);
    VorStyle::setScrollBarCustomPaint(&custom, true, false);
    QVERIFY(custom.property("__SB_CUSTOM_PAINT").toBool());
    QCOMPARE(style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &custom), 14);
    QCOMPARE(style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &plain),
             style.baseStyle()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &plain));
    QCOMPARE(style.styleHint(QStyle::SH_ScrollBar_Transient, nullptr, &custom), 1);

    // The handle: inset 4 + 3 on the near side, 0 on the far side, 3 along the bar.
    QImage image(14, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionSlider option;
    option.rect = image.rect();
    option.orientation = Qt::Vertical;
    option.state = QStyle::State_Enabled;
    option.palette.setColor(QPalette::Base, Qt::white);
    style.drawControl(QStyle::CE_ScrollBarSlider, &option, &painter, &custom);
    painter.end();
    const QColor handle("#DED2C0");
    QCOMPARE(QColor(image.pixel(10, 30)), handle);
    QCOMPARE(QColor(image.pixel(13, 30)), handle);
    QCOMPARE(QColor(image.pixel(5, 30)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(10, 1)), QColor(Qt::white));

    // With the outer margin the far side is inset by 3 as well.
    VorStyle::setScrollBarCustomPaint(&custom, true, true);
    // The image is cleared and the painter restarted, because the first pass ended it and left its
    // pixels behind.
    image.fill(Qt::transparent);
    painter.begin(&image);
    // Hover switches the handle to colour 35, whose invalid value paints as black, as the next
    // check expects.
    option.state |= QStyle::State_MouseOver;
    style.drawControl(QStyle::CE_ScrollBarSlider, &option, &painter, &custom);
    painter.end();
    QCOMPARE(QColor(image.pixel(13, 30)), QColor(Qt::white));
    // Hovered handle is colour 35: invalid in the library style, painted as black.
    QCOMPARE(QColor(image.pixel(7, 30)), QColor(Qt::black));
}

// The first flag sets the area's Base and the viewport's Window to the given colour and marks its
// scroll bars for custom paint. Passing false restores the application palette and clears the
// mark.
void TstVorStyle::scrollArea()
{
    QScrollArea area;
    VorStyle::setupScrollArea(&area, true, false, QColor(Qt::red));
    QCOMPARE(area.palette().color(QPalette::Base), QColor(Qt::red));
    QCOMPARE(area.viewport()->palette().color(QPalette::Window), QColor(Qt::red));
    QVERIFY(area.verticalScrollBar()->property("__SB_CUSTOM_PAINT").toBool());
    VorStyle::setupScrollArea(&area, false, false, QColor(Qt::red));
    QCOMPARE(area.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QVERIFY(!area.horizontalScrollBar()->property("__SB_CUSTOM_PAINT").toBool());
}

// instance() returns the same pointer on every call, and it answers lookups like a locally built
// style: metric 13 is 100, as in the metrics table.
void TstVorStyle::instanceIsShared()
{
    VorStyle *style = VorStyle::instance();
    QVERIFY(style);
    QCOMPARE(VorStyle::instance(), style);
    QCOMPARE(style->metric(13), 100);
}

// Generates main(), which creates the QApplication that the widget and font tests need, and runs
// every private slot.
QTEST_MAIN(TstVorStyle)
#include "tst_vorstyle.moc"
