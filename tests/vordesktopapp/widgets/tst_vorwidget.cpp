/*
 * Exercises VorWidget's signals, height-for-width sizing and its static geometry, layout and
 * palette helpers, each slot building its own widgets so no state carries over. Signal order is
 * checked through a shared string log that recordSignals fills, and exact argument values through
 * QSignalSpy. The data-driven slots pair a _data table of inputs with expected rectangles, hues or
 * hit results and one comparison against the helper under test. Slots that need real geometry or
 * layout show a window and wait until it is exposed before measuring.
 */
#include "vordesktopapp/widgets/vorwidget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

class TstVorWidget : public QObject
{
    Q_OBJECT

private slots:
    void showHideSignalOrder();
    void enabledChangeReachesChildren();
    void moveAndResizeSignals();
    void heightForWidthPolicy();
    void heightForWidthOffLeavesHeight();
    void distinctColorHues_data();
    void distinctColorHues();
    void globalRectOfNull();
    void rectAtEdge_data();
    void rectAtEdge();
    void keepOnScreen_data();
    void keepOnScreen();
    void clearLayoutDeletesNested();
    void layoutAndWidgetHeight();
    void paletteHelpersOnlyOnChange();
};

namespace {

// Records the names of the widget's signals in the order they come; the log outlives the
// widgets, which may still report while they are destroyed.
QStringList *recordSignals(VorWidget *widget)
{
    // One static list serves every call, so a widget recorded earlier writes into the same list as
    // the next one; the clear keeps each test's log to its own widget's signals.
    static QStringList staticLog;
    staticLog.clear();
    QStringList *log = &staticLog;
    QObject::connect(widget, &VorWidget::visibilityChanged,
                     [log](bool v) { log->append(v ? "visible" : "invisible"); });
    QObject::connect(widget, &VorWidget::showed, [log]() { log->append("showed"); });
    QObject::connect(widget, &VorWidget::hided, [log]() { log->append("hided"); });
    QObject::connect(widget, &VorWidget::moved, [log](const QPoint &) { log->append("moved"); });
    QObject::connect(widget, &VorWidget::resized, [log](const QSize &) { log->append("resized"); });
    QObject::connect(widget, &VorWidget::geometryChanged,
                     [log](const QRect &) { log->append("geometry"); });
    return log;
}

} // namespace

void TstVorWidget::showHideSignalOrder()
{
    VorWidget widget;
    widget.resize(50, 50);
    // Recording starts after the resize, so the log holds only what show and hide emit.
    QStringList *log = recordSignals(&widget);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestWaits::kCeilingMs));
    QVERIFY(log->indexOf("visible") >= 0);
    // Besides the order, this requires "showed" to come directly after "visible", with no other
    // recorded signal between them.
    QCOMPARE(log->indexOf("showed"), log->indexOf("visible") + 1);
    log->clear();
    widget.hide();
    // Hiding must give exactly these two entries: no move, resize or geometry signal is expected
    // on hide.
    QCOMPARE(*log, QStringList({"invisible", "hided"}));
}

void TstVorWidget::enabledChangeReachesChildren()
{
    QWidget parent;
    auto *child = new VorWidget(&parent);
    QSignalSpy spy(child, &VorWidget::enabledChanged);
    // Only the parent is disabled, so the child's signal comes from the change in its effective
    // enabled state; each change is expected to give exactly one emission carrying the new state.
    parent.setEnabled(false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    parent.setEnabled(true);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
}

void TstVorWidget::moveAndResizeSignals()
{
    QWidget parent;
    parent.resize(300, 300);
    auto *child = new VorWidget(&parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent, TestWaits::kCeilingMs));
    // The log is attached after the parent is exposed, so the signals of the first show and layout
    // do not reach it.
    QStringList *log = recordSignals(child);
    QSignalSpy moved(child, &VorWidget::moved);
    QSignalSpy resized(child, &VorWidget::resized);
    QSignalSpy geometry(child, &VorWidget::geometryChanged);
    child->move(10, 20);
    // A pure move gives moved then geometry and no resized; the resize below gives resized then
    // geometry and no moved.
    QCOMPARE(*log, QStringList({"moved", "geometry"}));
    QCOMPARE(moved.at(0).at(0).toPoint(), QPoint(10, 20));
    log->clear();
    child->resize(40, 30);
    QCOMPARE(*log, QStringList({"resized", "geometry"}));
    QCOMPARE(resized.at(0).at(0).toSize(), QSize(40, 30));
    // The last geometry signal carries the combined result of both steps: position (10, 20) from
    // the move and size 40 x 30 from the resize.
    QCOMPARE(geometry.last().at(0).toRect(), QRect(10, 20, 40, 30));
}

void TstVorWidget::heightForWidthPolicy()
{
    VorWidget widget;
    QVERIFY(!widget.isHeightForWidthEnabled());
    widget.setHeightForWidthEnabled(true);
    QVERIFY(widget.isHeightForWidthEnabled());
    QCOMPARE(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(widget.sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
    QVERIFY(widget.sizePolicy().hasHeightForWidth());
    // A second switch-on leaves a policy set in between alone.
    widget.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The widget is already enabled here, so this call changes nothing and the Fixed policy set
    // just before it survives.
    widget.setHeightForWidthEnabled(true);
    QCOMPARE(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Switching off restores Preferred in both directions rather than the Fixed policy that was in
    // place before.
    widget.setHeightForWidthEnabled(false);
    QCOMPARE(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(widget.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);

    // On: a wrapped label's layout drives the minimum height.
    VorWidget wrapped;
    auto *layout = new QVBoxLayout(&wrapped);
    auto *label = new QLabel(QString("word ").repeated(60), &wrapped);
    label->setWordWrap(true);
    layout->addWidget(label);
    wrapped.setHeightForWidthEnabled(true);
    // The height of 10 is far too small for 60 wrapped words, so the minimum height can only come
    // from the layout's height-for-width answer at the final width.
    wrapped.resize(120, 10);
    wrapped.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wrapped, TestWaits::kCeilingMs));
    QCOMPARE(wrapped.minimumHeight(), layout->heightForWidth(wrapped.width()));
}

void TstVorWidget::heightForWidthOffLeavesHeight()
{
    // A child, so that no top-level layout sizing is involved.
    QWidget window;
    auto *widget = new VorWidget(&window);
    auto *layout = new QVBoxLayout(widget);
    auto *label = new QLabel(QString("word ").repeated(60), widget);
    label->setWordWrap(true);
    layout->addWidget(label);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    // With height-for-width off, resizing to a narrow width must leave the minimum height at its
    // default of 0.
    widget->resize(120, 10);
    QCOMPARE(widget->minimumHeight(), 0);
    widget->setHeightForWidthEnabled(true);
    // The width is 121 rather than 120, so the resize is a real size change that happens after the
    // switch-on, and the minimum height is recomputed for the new width.
    widget->resize(121, 10);
    QCOMPARE(widget->minimumHeight(), layout->heightForWidth(121));
}

void TstVorWidget::distinctColorHues_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("hues");
    // A count of zero or below gives an empty list instead of failing.
    QTest::newRow("none") << 0 << QVector<int>();
    QTest::newRow("negative") << -3 << QVector<int>();
    QTest::newRow("one") << 1 << QVector<int>({0});
    // For four colours the hues spread from 0 in steps of about 55, truncated to whole degrees.
    QTest::newRow("four") << 4 << QVector<int>({0, 55, 111, 166});
}

void TstVorWidget::distinctColorHues()
{
    QFETCH(int, count);
    QFETCH(QVector<int>, hues);
    const QVector<QColor> colors = distinctColors(count);
    QCOMPARE(colors.size(), hues.size());
    for (int i = 0; i < colors.size(); ++i) {
        QCOMPARE(colors[i].hsvHue(), hues[i]);
        // Saturation, value and alpha are the same in every row; only the hue varies with the
        // index.
        QCOMPARE(colors[i].hsvSaturation(), 245);
        QCOMPARE(colors[i].value(), 245);
        QCOMPARE(colors[i].alpha(), 255);
    }
}

void TstVorWidget::globalRectOfNull()
{
    // A null widget gives a null rectangle rather than a crash.
    QVERIFY(VorWidget::globalRect(nullptr).isNull());
    QWidget widget;
    widget.setGeometry(30, 40, 50, 60);
    // Only the size is compared, because the global position of an unshown top-level depends on
    // the platform.
    QCOMPARE(VorWidget::globalRect(&widget).size(), QSize(50, 60));
}

void TstVorWidget::rectAtEdge_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("expected");
    // Anchor (100, 100, 50, 20); rect 30 x 10 starting at (0, 0).
    QTest::newRow("below, left") << int(Qt::BottomEdge) << int(Qt::AlignLeft) << QPoint()
                                 << QRect(100, 120, 30, 10);
    QTest::newRow("above, right, gap")
        << int(Qt::TopEdge) << int(Qt::AlignRight) << QPoint(5, 0) << QRect(120, 85, 30, 10);
    QTest::newRow("right, top, shift")
        << int(Qt::RightEdge) << int(Qt::AlignTop) << QPoint(2, 3) << QRect(152, 103, 30, 10);
    // Centring vertically on the left edge: y = 100 + (20 - 10) / 2 = 105.
    QTest::newRow("left, vcenter")
        << int(Qt::LeftEdge) << int(Qt::AlignVCenter) << QPoint() << QRect(70, 105, 30, 10);
    // Centring horizontally below: x = 100 + (50 - 30) / 2 = 110.
    QTest::newRow("below, hcenter")
        << int(Qt::BottomEdge) << int(Qt::AlignHCenter) << QPoint() << QRect(110, 120, 30, 10);
    QTest::newRow("right, bottom")
        << int(Qt::RightEdge) << int(Qt::AlignBottom) << QPoint() << QRect(150, 110, 30, 10);
    // With two flags OR-ed together the alignment matches no single case, so x keeps the rect's
    // own 0 and only the edge sets y.
    QTest::newRow("combined flags move nothing along")
        << int(Qt::BottomEdge) << int(Qt::AlignLeft | Qt::AlignTop) << QPoint()
        << QRect(0, 120, 30, 10);
    // AlignJustify gives the same x as AlignRight: 150 - 30 = 120.
    QTest::newRow("justify nearest")
        << int(Qt::BottomEdge) << int(Qt::AlignJustify) << QPoint() << QRect(120, 120, 30, 10);
}

void TstVorWidget::rectAtEdge()
{
    QFETCH(int, edge);
    QFETCH(int, alignment);
    QFETCH(QPoint, offset);
    QFETCH(QRect, expected);
    const QRect result =
        VorWidget::rectAtEdge(QRect(100, 100, 50, 20), QRect(0, 0, 30, 10), Qt::Edge(edge),
                              Qt::AlignmentFlag(alignment), offset);
    QCOMPARE(result, expected);
}

void TstVorWidget::keepOnScreen_data()
{
    // Expected rectangles are built from the primary screen's work area, so the table holds on any
    // screen size; keepOnScreen below reads the same area.
    const QRect s = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("inside") << QRect(s.x() + 10, s.y() + 10, 20, 20)
                            << QRect(s.x() + 10, s.y() + 10, 20, 20);
    // A rectangle past the left edge moves right until its left equals the work area's left,
    // keeping its size.
    QTest::newRow("off left") << QRect(s.x() - 15, s.y() + 10, 20, 20)
                              << QRect(s.x(), s.y() + 10, 20, 20);
    // Pushed back from an edge, the rectangle's last pixel is the work area's last pixel.
    QTest::newRow("off bottom") << QRect(s.x() + 10, s.bottom() + 30, 20, 20)
                                << QRect(s.x() + 10, s.bottom() - 19, 20, 20);
    // QRect's right() is x + width - 1, so a 20-pixel rectangle whose right() must equal s.right()
    // starts at s.right() - 19.
    QTest::newRow("off right") << QRect(s.right() - 5, s.y() + 10, 20, 20)
                               << QRect(s.right() - 19, s.y() + 10, 20, 20);
    QTest::newRow("off bottom right") << QRect(s.right() - 1, s.bottom() - 1, 20, 20)
                                      << QRect(s.right() - 19, s.bottom() - 19, 20, 20);
    // A rectangle wider than the work area is cut to the area's width rather than shifted, and
    // keeps its y and height.
    QRect wide(s.x() - 5, s.y(), s.width() + 50, 10);
    QRect cut = wide;
    cut.setLeft(s.x());
    cut.setRight(s.right());
    QTest::newRow("wider than screen") << wide << cut;
}

void TstVorWidget::keepOnScreen()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, expected);
    const QRect s = QGuiApplication::primaryScreen()->availableGeometry();
    // The anchor is a 1 x 1 rectangle at the centre of the work area, so the screen that
    // keepOnScreen works against is the primary one.
    const QRect result = VorWidget::keepOnScreen(QRect(s.center(), QSize(1, 1)), rect, 1, 0);
    QCOMPARE(result, expected);
}

void TstVorWidget::clearLayoutDeletesNested()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    QPointer<QLabel> top = new QLabel("top");
    layout->addWidget(top);
    auto *nested = new QVBoxLayout;
    QPointer<QLabel> inner = new QLabel("inner");
    nested->addWidget(inner);
    // QPointer only accepts QObject types, and QLayout is a QObject, so this guard reports whether
    // the nested layout itself was deleted.
    QPointer<QObject> nestedGuard = nested;
    layout->addLayout(nested);
    VorWidget::clearLayout(layout);
    QCOMPARE(layout->count(), 0);
    // Clearing deletes the widgets it finds, a direct label and one inside a nested layout, as
    // well as the nested layout, and leaves the outer layout empty.
    QVERIFY(top.isNull());
    QVERIFY(inner.isNull());
    QVERIFY(nestedGuard.isNull());
    // A null layout must be accepted without effect.
    VorWidget::clearLayout(nullptr);
}

void TstVorWidget::layoutAndWidgetHeight()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setSpacing(7);
    layout->setContentsMargins(1, 2, 3, 4);
    auto *a = new QLabel("a");
    auto *b = new QLabel("b");
    auto *c = new QLabel("c");
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    // Hiding c leaves two visible items, so exactly one spacing falls between them.
    c->hide();
    int height = 0;
    VorWidget::addLayoutHeight(height, layout);
    // Only spacing and vertical margins are added, not item heights: one spacing of 7, plus the
    // top margin 2 and the bottom margin 4, gives 13.
    QCOMPARE(height, 7 + 2 + 4);
    height = 0;
    VorWidget::addWidgetHeight(height, c);
    // A hidden widget adds nothing, while a visible one adds its size hint's height.
    QCOMPARE(height, 0);
    VorWidget::addWidgetHeight(height, a);
    QCOMPARE(height, a->sizeHint().height());
    VorWidget::addWidgetHeight(height, nullptr);
    VorWidget::addLayoutHeight(height, nullptr);
    // Null widgets and layouts leave the running total unchanged.
    QCOMPARE(height, a->sizeHint().height());
    // Each side of the margins is added: width 10 + 1 + 3 = 14, height 20 + 2 + 4 = 26.
    QCOMPARE(VorWidget::grownBy(QSize(10, 20), QMargins(1, 2, 3, 4)), QSize(14, 26));
    // The margins set earlier belong to the layout; the host's own contents margins start at zero,
    // so adding 1 on each side gives exactly 1.
    VorWidget::addContentsMargins(&host, QMargins(1, 1, 1, 1));
    QCOMPARE(host.contentsMargins(), QMargins(1, 1, 1, 1));
}

void TstVorWidget::paletteHelpersOnlyOnChange()
{
    QWidget widget;
    QVERIFY(!widget.autoFillBackground());
    // Setting the colour the palette already holds must change nothing, which the unchanged
    // auto-fill flag shows.
    VorWidget::setPaletteColor(&widget, QPalette::WindowText,
                               widget.palette().color(QPalette::WindowText));
    QVERIFY(!widget.autoFillBackground());
    VorWidget::setPaletteColor(&widget, QPalette::WindowText, QColor(1, 2, 3));
    QVERIFY(widget.autoFillBackground());
    QCOMPARE(widget.palette().color(QPalette::WindowText), QColor(1, 2, 3));

    QWidget background;
    // Unlike setPaletteColor, setBackgroundColor turns on auto-fill even when the colour is the
    // same.
    VorWidget::setBackgroundColor(&background, background.palette().color(QPalette::Window));
    QVERIFY(background.autoFillBackground());
    VorWidget::setBackgroundColor(&background, Qt::red);
    QCOMPARE(background.palette().color(QPalette::Window), QColor(Qt::red));
}

QTEST_MAIN(TstVorWidget)
#include "tst_vorwidget.moc"
