/*
 * Checks the program's Style, which wraps a stock Fusion style, through the virtual lookups that
 * widgets call: integer metrics, point sizes, sizes, margins, colours, state colour sets, arrows,
 * animations and style hints. Most tests are table driven and pair an id with an expected value. A
 * sentinel (-1, a negative double, an invalid QVariant or an invalid QColor) means the answer must
 * equal the base-class VorStyle call on the same object. initTestCase must run first because every
 * test reads m_style. instanceOnlyOnceInstalled relies on no Style having been installed as the
 * application style before it does so itself.
 */
#include "style.h"
#include "stylemetrics.h"

#include <QApplication>
#include <QStyleFactory>
#include <QtTest>

// Declared so that QMargins values can be wrapped with QVariant::fromValue in the sizesAndMargins
// rows.
Q_DECLARE_METATYPE(QMargins)

// Every value the program's style answers differently from the toolkit, and a few that it
// must leave to the toolkit, read through the virtual operations the widgets call.
class tst_Style : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void instanceOnlyOnceInstalled();
    void metrics_data();
    void metrics();
    void pointSizes_data();
    void pointSizes();
    void sizesAndMargins_data();
    void sizesAndMargins();
    void colors_data();
    void colors();
    void stateColors();
    void arrows();
    void animations_data();
    void animations();
    void themeAndHints();

private:
    // The toolkit's answer for an id: the base-class call on the same object.
    const VorStyle &library() const { return *m_style; }
    // Parented to the test object in initTestCase, so it is freed with the test object; it is null
    // until initTestCase runs.
    Style *m_style = nullptr;
};

void tst_Style::initTestCase()
{
    // Builds a Style over a fresh Fusion style but does not install it on the application, so the
    // next test can still expect Style::instance() to be null.
    m_style = new Style(QStyleFactory::create(QStringLiteral("Fusion")));
    // Qt parenting ties the style's lifetime to the test object, so no explicit delete is needed.
    m_style->setParent(this);
}

void tst_Style::instanceOnlyOnceInstalled()
{
    // Constructing a Style in initTestCase did not make it the instance; only installing one with
    // QApplication::setStyle does, as the following comparison checks.
    QCOMPARE(Style::instance(), nullptr);
    auto *installed = new Style(QStyleFactory::create(QStringLiteral("Fusion")));
    // QApplication takes ownership of an installed style, so this object is not deleted here.
    QApplication::setStyle(installed);
    QCOMPARE(Style::instance(), installed);
    // Whatever is installed, a value is always answered.
    QVERIFY(VorStyle::instance() != nullptr);
}

void tst_Style::metrics_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("expected"); // -1: the toolkit's own answer
    // A zero in the second column is a real expected answer, not a fallback; only -1 means the
    // toolkit's value. Ids from 1000 are also read through stylemetrics, and 999 sits just below
    // that range, so it is checked only against the toolkit.
    const QList<QPair<int, int>> rows = {
        {0, 0},      {1, -1},      {2, 2},        {6, 10},     {7, 0},       {8, 1},
        {20, 2},     {22, 32},     {34, 14},      {35, 0},     {36, -1},     {999, -1},
        {1000, 5},   {1007, 11},   {1015, 1400},  {1023, 35},  {1026, 5000}, {1036, 778},
        {1038, 10000}, {1045, 1000}, {1049, 300000}, {1050, 0}, {1055, 43},  {1057, 2000},
        {1058, -1},  {1059, -1}};
    // Each row is named after its id, so a failure is reported as, for example, metrics(1015).
    for (const auto &row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

void tst_Style::metrics()
{
    QFETCH(int, id);
    QFETCH(int, expected);
    const int value = m_style->metric(id);
    // The qualified call library().VorStyle::metric(id) skips Style's override and returns the
    // base answer of the same object. For example, id 36 must equal that base value, while id 22
    // must be 32. For ids from 1000 the free function must return the same number, or 0 where the
    // widget style falls back, so 1058 must give 0.
    QCOMPARE(value, expected == -1 ? library().VorStyle::metric(id) : expected);
    // Code without widgets (the edit commands) reads the program's metrics the same way.
    if (id >= 1000)
        QCOMPARE(stylemetrics::metric(id), expected == -1 ? 0 : expected);
}

void tst_Style::pointSizes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("expected"); // -1: the toolkit's own answer
    // Any negative number marks a fallback here, so ids 0, 9 and 1021 must match the toolkit,
    // while 0.3 and 11.25 are fixed answers.
    const QList<QPair<int, double>> rows = {{0, -1},     {9, -1},   {1000, 18}, {1004, 0.3},
                                            {1007, 11.5}, {1013, 11.25}, {1018, 15},
                                            {1020, 15},  {1021, -1}};
    for (const auto &row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

void tst_Style::pointSizes()
{
    QFETCH(int, id);
    QFETCH(double, expected);
    // The fallback test is expected < 0, unlike the == -1 used in metrics.
    QCOMPARE(m_style->pointSize(id), expected < 0 ? library().VorStyle::pointSize(id) : expected);
}

void tst_Style::sizesAndMargins_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariant>("expected"); // invalid: the toolkit's own answer
    // Sizes 1 and 2 share one answer. Only an invalid QVariant means fallback, so a negative
    // height such as -41 for 1011 is an exact expectation.
    QTest::newRow("size 1") << "size" << 1 << QVariant(QSize(79, 32));
    QTest::newRow("size 2") << "size" << 2 << QVariant(QSize(79, 32));
    QTest::newRow("size 3") << "size" << 3 << QVariant();
    QTest::newRow("size 1000") << "size" << 1000 << QVariant(QSize(364, 184));
    QTest::newRow("size 1008") << "size" << 1008 << QVariant(QSize(168, 236));
    QTest::newRow("size 1011") << "size" << 1011 << QVariant(QSize(0, -41));
    QTest::newRow("size 1012") << "size" << 1012 << QVariant();
    // An all-zero QMargins is still a valid QVariant, so it is an expected answer and differs from
    // the invalid QVariant used in the fallback rows.
    QTest::newRow("margins 2") << "margins" << 2 << QVariant::fromValue(QMargins(0, 0, 0, 0));
    QTest::newRow("margins 3") << "margins" << 3 << QVariant::fromValue(QMargins(22, 17, 11, 1));
    QTest::newRow("margins 10") << "margins" << 10 << QVariant::fromValue(QMargins(11, 4, 11, 4));
    QTest::newRow("margins 11") << "margins" << 11 << QVariant();
    QTest::newRow("margins 1005") << "margins" << 1005 << QVariant::fromValue(QMargins(11, 11, 11, 11));
    QTest::newRow("margins 1006") << "margins" << 1006 << QVariant::fromValue(QMargins(10, 0, 0, 8));
    QTest::newRow("margins 1018") << "margins" << 1018 << QVariant::fromValue(QMargins(23, 11, 23, 0));
    QTest::newRow("margins 1024") << "margins" << 1024 << QVariant::fromValue(QMargins(16, 40, 32, 9));
    QTest::newRow("margins 1025") << "margins" << 1025 << QVariant();
}

void tst_Style::sizesAndMargins()
{
    QFETCH(QString, kind);
    QFETCH(int, id);
    QFETCH(QVariant, expected);
    // Any kind other than "size" is treated as margins.
    if (kind == QLatin1String("size")) {
        const QSize want = expected.isValid() ? expected.toSize() : library().VorStyle::size(id);
        QCOMPARE(m_style->size(id), want);
    } else {
        const QMargins want =
            expected.isValid() ? expected.value<QMargins>() : library().VorStyle::margins(id);
        QCOMPARE(m_style->margins(id), want);
    }
}

void tst_Style::colors_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QColor>("expected"); // invalid: the toolkit's colour of libraryId
    QTest::addColumn<int>("libraryId");
    // A default-constructed QColor is invalid, so rows that use it compare against the toolkit
    // colour of libraryId.
    const QColor none;
    QTest::newRow("0") << 0 << QColor("#FDD400") << 0;
    // The row names record ids that repeat another id's colour: 13 gives the same yellow as 0, and
    // 25 the same blue as 1000. libraryId is read only when expected is invalid, so the 0 in these
    // rows is unused.
    QTest::newRow("4 follows 3") << 4 << QColor("#292929") << 0;
    QTest::newRow("8") << 8 << QColor(Qt::transparent) << 0;
    QTest::newRow("13 follows 0") << 13 << QColor("#FDD400") << 0;
    // The fractional alpha is scaled to 0..255 with qRound: 0.4 * 255 gives 102, and 0.65 * 255 =
    // 165.75 rounds to 166.
    QTest::newRow("18") << 18 << QColor(0xDD, 0xDD, 0xDD, qRound(0.4 * 255)) << 0;
    QTest::newRow("19") << 19 << QColor(0xDD, 0xDD, 0xDD, qRound(0.65 * 255)) << 0;
    QTest::newRow("20") << 20 << none << 20;
    QTest::newRow("25 follows 1000") << 25 << QColor("#0078D7") << 0;
    QTest::newRow("26") << 26 << none << 26;
    QTest::newRow("33") << 33 << QColor("#FF373A") << 0;
    QTest::newRow("34") << 34 << none << 34;
    QTest::newRow("1000") << 1000 << QColor("#0078D7") << 0;
    QTest::newRow("1004") << 1004 << QColor("#7848A8") << 0;
    QTest::newRow("1016") << 1016 << QColor(22, 22, 22, 128) << 0;
    QTest::newRow("1024") << 1024 << QColor(22, 22, 22, 192) << 0;
    // 1026 must equal toolkit colour 22, the same id that themeAndHints expects for textColor().
    QTest::newRow("1026 is the light text") << 1026 << none << 22;
    QTest::newRow("1027") << 1027 << none << 1027;
}

void tst_Style::colors()
{
    QFETCH(int, id);
    QFETCH(QColor, expected);
    QFETCH(int, libraryId);
    const QColor want = expected.isValid() ? expected : library().VorStyle::color(libraryId);
    // Comparing rgba() values ignores differences in colour spec but includes alpha, so a
    // transparent colour matches however it was built.
    QCOMPARE(m_style->color(id).rgba(), want.rgba());
}

void tst_Style::stateColors()
{
    // 1002: transparent with a yellow hover and press; disabled is black at alpha 0.9.
    const VorStateColors accent = m_style->stateColors(1002);
    // Compared as rgba() because the transparent colour may be built with a different spec than
    // the style's own colour.
    QCOMPARE(accent.normal.rgba(), QColor(Qt::transparent).rgba());
    QCOMPARE(accent.hover, QColor("#C6AD2E"));
    QCOMPARE(accent.pressed, QColor("#FDD400"));
    // The expected alpha is qRound(0.9 * 255), so the style must round 0.9 to the same integer on
    // the 0..255 scale.
    QCOMPARE(accent.disabled.rgba(), QColor(0, 0, 0, qRound(0.9 * 255)).rgba());
    // When checked, the accent keeps its unchecked hover and disabled colours.
    QCOMPARE(accent.checkedHover, accent.hover);
    QCOMPARE(accent.checkedDisabled.rgba(), accent.disabled.rgba());

    // 1000 and 1001 are made from one base colour: darker on hover and press, alpha 0.9 off.
    const VorStateColors blue = m_style->stateColors(1000);
    QCOMPARE(blue.normal, QColor("#1E80C7"));
    // name() drops alpha, so only the RGB darkening is fixed: base #1E80C7 must become #176299 on
    // hover and #145585 when pressed.
    QCOMPARE(blue.hover.name(), QStringLiteral("#176299"));
    QCOMPARE(blue.pressed.name(), QStringLiteral("#145585"));
    QCOMPARE(blue.disabled.rgba(), QColor(0x1E, 0x80, 0xC7, qRound(0.9 * 255)).rgba());
    // 1001 is built the same way from its own base colour, so only that base is checked.
    QCOMPARE(m_style->stateColors(1001).normal, QColor("#B03820"));

    // 7: the toolkit's set 6 over the program's grey, light when idle, pressed when checked.
    const VorStateColors set6 = m_style->stateColors(6);
    // Set 7 is checked against set 6: idle uses a lighter grey of its own, and the checked,
    // checked-hover and checked-pressed states all take set 6's pressed colour.
    QCOMPARE(set6.normal, QColor("#7A7B7B"));
    const VorStateColors toggle = m_style->stateColors(7);
    QCOMPARE(toggle.normal, QColor("#A3A3A3"));
    QCOMPARE(toggle.hover, set6.hover);
    QCOMPARE(toggle.checked, set6.pressed);
    QCOMPARE(toggle.checkedHover, set6.pressed);
    QCOMPARE(toggle.checkedPressed, set6.pressed);
    QCOMPARE(toggle.checkedDisabled, set6.disabled);

    // Set 3 is left wholly to the toolkit, and the whole structure is compared with ==.
    QVERIFY(m_style->stateColors(3) == library().VorStyle::stateColors(3));

    // makeColorSet is static. For #303030, hover and pressed stay equal to the base colour, and
    // only the disabled colour differs, by alpha.
    const VorStateColors plain = Style::makeColorSet(QColor("#303030"));
    QCOMPARE(plain.hover, QColor("#303030"));
    QCOMPARE(plain.pressed, QColor("#303030"));
    QCOMPARE(plain.disabled.rgba(), QColor(0x30, 0x30, 0x30, qRound(0.9 * 255)).rgba());
}

void tst_Style::arrows()
{
    // Arrow 0 is fully overridden. For arrow 1 only size and line style must agree with the
    // toolkit; its other fields are not checked.
    const VorArrowParams drop = m_style->arrow(0);
    QCOMPARE(drop.size, QSize(12, 6));
    QCOMPARE(drop.margins, QMargins(0, 1, 0, 0));
    QCOMPARE(drop.arrowType, 2);
    QCOMPARE(drop.lineStyle, 2);
    const VorArrowParams right = m_style->arrow(1);
    const VorArrowParams libraryRight = library().VorStyle::arrow(1);
    QCOMPARE(right.size, libraryRight.size);
    QCOMPARE(right.lineStyle, libraryRight.lineStyle);
}

void tst_Style::animations_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("forwardEasing");
    QTest::addColumn<int>("forwardMs");
    QTest::addColumn<int>("backwardEasing");
    QTest::addColumn<int>("backwardMs");
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    using E = QEasingCurve;
    // Each row gives the easing and duration for both directions plus the start and end values.
    // For example, 1000 runs forward over 200 ms with OutCubic and back over 500 ms with InCubic,
    // from 0.0 to 1.0. Row 1008 animates colours instead of numbers.
    QTest::newRow("1000") << 1000 << int(E::OutCubic) << 200 << int(E::InCubic) << 500
                          << QVariant(0.0) << QVariant(1.0);
    QTest::newRow("1004") << 1004 << int(E::OutCubic) << 200 << int(E::InCubic) << 200
                          << QVariant(1.0) << QVariant(0.7);
    QTest::newRow("1007") << 1007 << int(E::OutCubic) << 900 << int(E::InCubic) << 900
                          << QVariant(0.0) << QVariant(1.0);
    QTest::newRow("1008") << 1008 << int(E::OutCubic) << 200 << int(E::Linear) << 1000
                          << QVariant(QColor(Qt::transparent))
                          << QVariant(QColor(255, 127, 127, 48));
    QTest::newRow("1009") << 1009 << int(E::InExpo) << 200 << int(E::InExpo) << 500
                          << QVariant(0.0) << QVariant(1.0);
    QTest::newRow("1011") << 1011 << int(E::InCubic) << 200 << int(E::OutCubic) << 200
                          << QVariant(0.0) << QVariant(1.0);
    QTest::newRow("1012") << 1012 << int(E::OutCubic) << 200 << int(E::InCubic) << 500
                          << QVariant(0.2) << QVariant(1.0);
    QTest::newRow("1014") << 1014 << int(E::OutCubic) << 200 << int(E::InCubic) << 900
                          << QVariant(0.0) << QVariant(1.0);
}

void tst_Style::animations()
{
    QFETCH(int, id);
    QFETCH(int, forwardEasing);
    QFETCH(int, forwardMs);
    QFETCH(int, backwardEasing);
    QFETCH(int, backwardMs);
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    const VorAnimationParams params = m_style->animationParams(id);
    // Easing types are compared as ints because the columns store QEasingCurve::Type values as
    // int.
    QCOMPARE(int(params.forwardEasing), forwardEasing);
    QCOMPARE(params.forwardDuration, forwardMs);
    QCOMPARE(int(params.backwardEasing), backwardEasing);
    QCOMPARE(params.backwardDuration, backwardMs);
    // Start and end are compared as QVariants, so 1008's colours and the other rows' numbers, such
    // as 0.2 and 0.7, must match.
    QCOMPARE(params.startValue, from);
    QCOMPARE(params.endValue, to);
}

void tst_Style::themeAndHints()
{
    // The style reports a dark theme and takes its text colour from toolkit colour 22.
    QVERIFY(m_style->isDarkTheme());
    QCOMPARE(m_style->textColor(), library().VorStyle::color(22));
    // Hint 18 is forced to 0, while the tooltip wake-up delay is left to the toolkit.
    QCOMPARE(m_style->styleHint(QStyle::StyleHint(18)), 0);
    QCOMPARE(m_style->styleHint(QStyle::SH_ToolTip_WakeUpDelay),
             library().VorStyle::styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    // Id 1015 has no program animation of its own, so its forward duration must be the toolkit's.
    const VorAnimationParams fallback = m_style->animationParams(1015);
    const VorAnimationParams libraryFallback = library().VorStyle::animationParams(1015);
    QCOMPARE(fallback.forwardDuration, libraryFallback.forwardDuration);
}

// QTEST_MAIN supplies main() with an application object, which QApplication::setStyle in
// instanceOnlyOnceInstalled requires.
QTEST_MAIN(tst_Style)
#include "tst_style.moc"
