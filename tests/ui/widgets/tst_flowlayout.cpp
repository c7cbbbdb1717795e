/*
 * Qt Test cases for FlowLayout, which places items left to right and starts a new row when the
 * next item would pass the right edge. Each `_data` function builds table rows that its matching
 * slot reads with QFETCH. SpacingStyle supplies fixed style answers so the default spacing paths
 * can be told apart by the resulting positions. CountedItem tracks how many items are alive, so
 * the test can see what the layout deletes. The test reads placement back through `positions`,
 * which lists each item's top-left corner in index order.
 */
#include "ui/widgets/flowlayout.h"

#include <QProxyStyle>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace {

// Answers the layout spacing metric and the push-button spacing with fixed numbers; the vertical
// answers are two more than the horizontal ones.
class SpacingStyle : public QProxyStyle
{
public:
    SpacingStyle(int metric, int buttonSpacing)
        : QProxyStyle(QStringLiteral("Fusion")), m_metric(metric), m_button(buttonSpacing)
    {}

    int pixelMetric(PixelMetric pm, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // Only the two layout-spacing metrics are overridden; every other metric falls through to
        // the Fusion base style.
        if (pm == PM_LayoutHorizontalSpacing)
            return m_metric;
        if (pm == PM_LayoutVerticalSpacing)
            return m_metric < 0 ? m_metric : m_metric + 2;
        return QProxyStyle::pixelMetric(pm, option, widget);
    }

    int layoutSpacing(QSizePolicy::ControlType c1, QSizePolicy::ControlType c2,
                      Qt::Orientation orientation, const QStyleOption *,
                      const QWidget *) const override
    {
        // Any pair other than two push buttons gets 1000, so a spacing query made with other
        // control types would show up as a huge gap in the expected positions.
        if (c1 != QSizePolicy::PushButton || c2 != QSizePolicy::PushButton)
            return 1000;
        return orientation == Qt::Horizontal ? m_button : m_button + 2;
    }

private:
    int m_metric;
    int m_button;
};

class CountedItem : public QSpacerItem
{
public:
    CountedItem() : QSpacerItem(10, 10) { ++alive; }
    ~CountedItem() override { --alive; }
    // A static counter shared by all instances; tests reset it before counting because earlier
    // tests could leave it at any value.
    static int alive;
};
int CountedItem::alive = 0;

// The fixed size makes minimum, hint and maximum equal, so placement can be checked against exact
// sizes.
QWidget *sizedWidget(const QSize &size)
{
    auto *widget = new QWidget;
    widget->setFixedSize(size);
    return widget;
}

// Reads geometries in index order, so the expected lists follow insertion order, not screen order.
QVector<QPoint> positions(const FlowLayout &layout)
{
    QVector<QPoint> result;
    for (int i = 0; i < layout.count(); ++i)
        result.append(layout.itemAt(i)->geometry().topLeft());
    return result;
}

} // namespace

class tst_FlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void emptyLayout_data();
    void emptyLayout();
    void indexesOutsideTheList();
    void insertAndMove();
    void defaultSpacing_data();
    void defaultSpacing();
    void destructorDeletesItems();
};

void tst_FlowLayout::placement_data()
{
    QTest::addColumn<QVector<QSize>>("sizes");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("vSpacing");
    QTest::addColumn<QVector<QPoint>>("expected");
    QTest::addColumn<int>("height");

    const QSize item(100, 20);
    // Items 100 wide with spacing 10 start at 0, 110 and 220. A fourth would end at 430, which is
    // past 330, so it wraps to y = 20 + 10 = 30. That makes the height 30 + 20 = 50.
    QTest::newRow("fourth wraps") << QVector<QSize>(4, item) << 330 << 0 << 10
                                  << QVector<QPoint>{{0, 0}, {110, 0}, {220, 0}, {0, 30}} << 50;
    // The third item ends at 220 + 100 = 320, equal to the width, so an item exactly touching the
    // edge still fits.
    QTest::newRow("exact fit stays in the row")
        << QVector<QSize>(3, item) << 320 << 0 << 10 << QVector<QPoint>{{0, 0}, {110, 0}, {220, 0}}
        << 20;
    QTest::newRow("one pixel short wraps") << QVector<QSize>(3, item) << 319 << 0 << 10
                                           << QVector<QPoint>{{0, 0}, {110, 0}, {0, 30}} << 50;
    // A margin of 5 shifts every point by 5 and adds it on both ends of the height: 5 + 50 + 5 =
    // 60.
    QTest::newRow("margins") << QVector<QSize>(4, item) << 330 << 5 << 10
                             << QVector<QPoint>{{5, 5}, {115, 5}, {225, 5}, {5, 35}} << 60;
    // An item wider than the area is still placed at the row start without shrinking, and the next
    // item goes to a new row.
    QTest::newRow("wider than the area stays alone")
        << QVector<QSize>{{400, 20}, {50, 20}} << 330 << 0 << 10 << QVector<QPoint>{{0, 0}, {0, 30}}
        << 50;
    // The first row is 40 high, so the second row starts at 40 + 5 = 45 and the total height is 45
    // + 10 = 55.
    QTest::newRow("row height is the tallest item")
        << QVector<QSize>{{100, 20}, {100, 40}, {100, 10}} << 220 << 0 << 5
        << QVector<QPoint>{{0, 0}, {110, 0}, {0, 45}} << 55;
}

void tst_FlowLayout::placement()
{
    QFETCH(QVector<QSize>, sizes);
    QFETCH(int, width);
    QFETCH(int, margin);
    QFETCH(int, vSpacing);
    QFETCH(QVector<QPoint>, expected);
    QFETCH(int, height);
    QWidget parent;
    auto *layout = new FlowLayout(&parent, margin, 10, vSpacing);
    for (const QSize &size : sizes)
        layout->addWidget(sizedWidget(size));
    QVERIFY(layout->hasHeightForWidth());
    // No expanding directions, so the layout never asks for extra space in a parent layout.
    QCOMPARE(layout->expandingDirections(), Qt::Orientations());
    QCOMPARE(layout->heightForWidth(width), height);
    // The 500 height is more than any row needs, so the vertical positions come only from the
    // flow, not from the available height.
    layout->setGeometry(QRect(0, 0, width, 500));
    QCOMPARE(positions(*layout), expected);
    for (int i = 0; i < layout->count(); ++i)
        QCOMPARE(layout->widgetAt(i)->geometry(), QRect(expected.at(i), sizes.at(i)));
    // Measuring places nothing.
    layout->heightForWidth(10);
    // After heightForWidth with a tiny width, the geometries from setGeometry are still the same,
    // so measuring does not move items.
    QCOMPARE(positions(*layout), expected);
}

void tst_FlowLayout::emptyLayout_data()
{
    QTest::addColumn<int>("margin");
    QTest::newRow("no margin") << 0;
    QTest::newRow("margin 7") << 7;
}

void tst_FlowLayout::emptyLayout()
{
    QFETCH(int, margin);
    QWidget parent;
    auto *layout = new FlowLayout(&parent, margin, 10, 10);
    // With no items only the margins count, e.g. margin 7 gives 14 x 14, and heightForWidth gives
    // the same 14 for any width.
    QCOMPARE(layout->minimumSize(), QSize(2 * margin, 2 * margin));
    QCOMPARE(layout->sizeHint(), QSize(2 * margin, 2 * margin));
    QCOMPARE(layout->heightForWidth(0), 2 * margin);
    QCOMPARE(layout->heightForWidth(500), 2 * margin);
    // With items: the largest minimum size plus the margins.
    layout->addWidget(sizedWidget(QSize(100, 20)));
    layout->addWidget(sizedWidget(QSize(60, 40)));
    QCOMPARE(layout->minimumSize(), QSize(100 + 2 * margin, 40 + 2 * margin));
    QCOMPARE(layout->sizeHint(), layout->minimumSize());
}

void tst_FlowLayout::indexesOutsideTheList()
{
    QWidget parent;
    auto *layout = new FlowLayout(&parent, 0, 10, 10);
    QWidget *first = sizedWidget(QSize(10, 10));
    layout->addWidget(first);
    layout->addWidget(sizedWidget(QSize(10, 10)));
    QCOMPARE(layout->widgetAt(0), first);
    QCOMPARE(layout->widgetAt(-1), nullptr);
    QCOMPARE(layout->widgetAt(layout->count()), nullptr);
    QCOMPARE(layout->itemAt(-1), nullptr);
    QCOMPARE(layout->itemAt(2), nullptr);
    // Out-of-range takeAt removes nothing, which the unchanged count of 2 confirms.
    QCOMPARE(layout->takeAt(2), nullptr);
    QCOMPARE(layout->takeAt(-1), nullptr);
    QCOMPARE(layout->count(), 2);
    // A spacer is an item without a widget.
    layout->addItem(new QSpacerItem(5, 5));
    QCOMPARE(layout->widgetAt(2), nullptr);
}

void tst_FlowLayout::insertAndMove()
{
    QWidget parent;
    auto *layout = new FlowLayout(&parent, 0, 10, 10);
    QWidget *a = sizedWidget(QSize(10, 10));
    QWidget *b = sizedWidget(QSize(10, 10));
    QWidget *c = sizedWidget(QSize(10, 10));
    QWidget *d = sizedWidget(QSize(10, 10));
    layout->addWidget(a);
    layout->addWidget(b);
    layout->insertWidget(1, c); // a c b
    // insertWidget gives the widget the layout's parent widget as its parent.
    QCOMPARE(c->parentWidget(), &parent);
    QCOMPARE(layout->widgetAt(1), c);
    // An index past the end logs a warning containing "insertWidget" and appends instead.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("insertWidget")));
    layout->insertWidget(99, d); // a c b d
    QCOMPARE(layout->widgetAt(3), d);
    layout->moveItem(3, 0); // d a c b
    QCOMPARE(layout->widgetAt(0), d);
    QCOMPARE(layout->widgetAt(3), b);
    // Both moves use an out-of-range index (4 with four items, and -1) and leave the order
    // unchanged, so d stays first.
    layout->moveItem(0, 4);
    layout->moveItem(-1, 0);
    QCOMPARE(layout->widgetAt(0), d);
    auto *spacer = new QSpacerItem(10, 10);
    layout->insertItem(2, spacer); // d a spacer c b
    QCOMPARE(layout->itemAt(2), spacer);
    QCOMPARE(layout->widgetAt(3), c);
    QCOMPARE(layout->count(), 5);
    layout->setGeometry(QRect(0, 0, 1000, 100));
    // At width 1000 all five 10-pixel items share one row, spaced 10 apart; the spacer takes a
    // slot like a widget.
    QCOMPARE(positions(*layout), (QVector<QPoint>{{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}}));
}

void tst_FlowLayout::defaultSpacing_data()
{
    QTest::addColumn<int>("parentKind"); // 0 none, 1 widget, 2 layout
    QTest::addColumn<int>("metric");
    QTest::addColumn<int>("buttonSpacing");
    QTest::addColumn<int>("horizontal"); // what horizontalSpacing() answers
    QTest::addColumn<int>("vertical");
    QTest::addColumn<QVector<QPoint>>("expected");
    QTest::newRow("parent's metric")
        << 1 << 7 << 4 << 7 << 9 << QVector<QPoint>{{0, 0}, {107, 0}, {0, 29}};
    QTest::newRow("parent says nothing: push-button spacing")
        << 1 << -1 << 4 << -1 << -1 << QVector<QPoint>{{0, 0}, {104, 0}, {0, 26}};
    QTest::newRow("no parent: push-button spacing")
        << 0 << 7 << 4 << -1 << -1 << QVector<QPoint>{{0, 0}, {104, 0}, {0, 26}};
    QTest::newRow("parent layout's spacing")
        << 2 << 7 << 4 << 3 << 3 << QVector<QPoint>{{0, 0}, {103, 0}, {0, 23}};
    // The test style's vertical push-button answer is one here.
    QTest::newRow("nothing answers: no overlap")
        << 1 << -1 << -1 << -1 << -1 << QVector<QPoint>{{0, 0}, {100, 0}, {0, 21}};
}

void tst_FlowLayout::defaultSpacing()
{
    QFETCH(int, parentKind);
    QFETCH(int, metric);
    QFETCH(int, buttonSpacing);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(QVector<QPoint>, expected);
    SpacingStyle style(metric, buttonSpacing);
    QWidget parent;
    // The style is set on the parent and on each widget below, so whichever of them is asked gives
    // the same answers.
    parent.setStyle(&style);
    std::unique_ptr<FlowLayout> orphan;
    FlowLayout *layout = nullptr;
    if (parentKind == 0) {
        // No parent widget and no parent layout; the unique_ptr owns this layout, while the other
        // branches hand ownership to `parent` or `outer`.
        orphan = std::make_unique<FlowLayout>(0, -1, -1);
        layout = orphan.get();
    } else if (parentKind == 1) {
        layout = new FlowLayout(&parent, 0, -1, -1);
    } else {
        auto *outer = new QVBoxLayout(&parent);
        outer->setSpacing(3);
        layout = new FlowLayout(0, -1, -1);
        outer->addLayout(layout);
    }
    // Without a parent layout widget the items still need a (hidden) home to be laid out.
    QWidget host;
    for (int i = 0; i < 3; ++i) {
        QWidget *w = sizedWidget(QSize(100, 20));
        w->setStyle(&style);
        // Only the orphan layout needs `host`; in the other branches addWidget reparents the
        // widget to `parent`.
        if (parentKind == 0)
            w->setParent(&host);
        layout->addWidget(w);
    }
    QCOMPARE(layout->horizontalSpacing(), horizontal);
    QCOMPARE(layout->verticalSpacing(), vertical);
    // Width 250 fits two 100-wide items plus spacing, so the third always wraps, which lets the
    // expected points check both spacings.
    layout->setGeometry(QRect(0, 0, 250, 100));
    QCOMPARE(positions(*layout), expected);
    // A stored spacing of 0 or more wins over every default.
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(1);
    QCOMPARE(layout->horizontalSpacing(), 0);
    QCOMPARE(layout->verticalSpacing(), 1);
}

void tst_FlowLayout::destructorDeletesItems()
{
    // The counter is reset to zero so the checks below count only the items made in this test.
    CountedItem::alive = 0;
    auto *widget = new QWidget;
    {
        FlowLayout layout(0, 10, 10);
        layout.addItem(new CountedItem);
        layout.insertItem(0, new CountedItem);
        layout.addWidget(widget);
        QCOMPARE(CountedItem::alive, 2);
    }
    // Leaving the scope destroys the stack layout, and both spacer items go with it, including the
    // one added through insertItem.
    QCOMPARE(CountedItem::alive, 0);
    delete widget; // the widget's item is gone, the widget itself is not the layout's
}

QTEST_MAIN(tst_FlowLayout)
#include "tst_flowlayout.moc"
