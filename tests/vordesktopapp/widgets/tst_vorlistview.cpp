/*
 * Exercises VorListView and VorItemDelegate through Qt Test slots, each building its own view or
 * delegate so no state carries between slots. The view tests cover the default setup, size hints
 * with sizeToContents on, the link between the smoothScrolling flag and the wheel animator, and
 * how scrollTo behaves for rows already in view versus rows below it. The delegate tests paint
 * into an offscreen QImage and read pixels back, so they check drawn output without showing a
 * window.
 */
#include "vordesktopapp/animators/vorwheelanimator.h"
#include "vordesktopapp/widgets/voritemdelegate.h"
#include "vordesktopapp/widgets/vorlistview.h"

#include <QPainter>
#include <QScrollBar>
#include <QScroller>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Builds a one-column model with rows labeled "Item 0" upward; the given parent owns it, so tests
// passing the view need no cleanup, and zero rows gives an empty model.
QStandardItemModel *makeModel(int rows, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (int i = 0; i < rows; ++i)
        model->appendRow(new QStandardItem(QStringLiteral("Item %1").arg(i)));
    return model;
}

} // namespace

class TstVorListView : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void sizeToContents();
    void emptyModelSizeHint();
    void smoothScrollingSwitch();
    void scrollToVisibleOnlyRepaints();
    void scrollToHiddenScrollsKinetically();
    void delegateSeparator();
    void delegatePaintsItemAsButton();
};

void TstVorListView::construction()
{
    VorListView view;
    QCOMPARE(view.frameShape(), QFrame::NoFrame);
    QCOMPARE(view.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view.focusPolicy(), Qt::NoFocus);
    QVERIFY(view.wheelAnimator());
    QVERIFY(view.smoothScrolling());
    // Setting the ratio on the view is forwarded to its animator, as the two compares below show.
    view.setWheelStepRatio(0.5);
    QCOMPARE(view.wheelStepRatio(), 0.5);
    QCOMPARE(view.wheelAnimator()->stepRatio(), 0.5);
}

void TstVorListView::sizeToContents()
{
    VorListView view;
    view.setModel(makeModel(5, &view));
    view.setSpacing(2);
    view.setSizeToContents(true);
    // The expected height adds the five row hints to four gaps of 2: rows of 20 each would give
    // 100 + 8 = 108.
    int rows = 0;
    for (int i = 0; i < 5; ++i)
        rows += view.sizeHintForRow(i);
    // spacing() also lays out around items, so the hint follows the rows plus the gaps.
    QCOMPARE(view.sizeHint().height(), rows + 4 * 2);
    QCOMPARE(view.sizeHint().width(), view.sizeHintForColumn(0));
    // With sizeToContents on, the minimum hint is whatever minimumSize holds, not a computed size.
    QCOMPARE(view.minimumSizeHint(), view.minimumSize());
}

void TstVorListView::emptyModelSizeHint()
{
    VorListView view;
    view.setSizeToContents(true);
    // Without a model the hint is an empty size.
    QCOMPARE(view.sizeHint(), QSize(0, 0));
    view.setModel(makeModel(0, &view));
    view.setMinimumSize(10, 12);
    // An empty model gives height 0 and the column-0 width, and the result is raised to the set
    // minimum, so 10x12 wins on any axis where it is larger.
    QCOMPARE(view.sizeHint(), QSize(view.sizeHintForColumn(0), 0).expandedTo(QSize(10, 12)));
}

void TstVorListView::smoothScrollingSwitch()
{
    VorListView view;
    view.setSmoothScrolling(false);
    QVERIFY(!view.wheelAnimator()->isEnabled());
    view.setSmoothScrolling(true);
    QVERIFY(view.wheelAnimator()->isEnabled());
}

void TstVorListView::scrollToVisibleOnlyRepaints()
{
    VorListView view;
    view.resize(100, 100);
    view.setModel(makeModel(50, &view));
    view.show();
    // Scroll checks need a shown, exposed window, since viewport and visual rects only get real
    // geometry then.
    QVERIFY(QTest::qWaitForWindowExposed(&view, TestWaits::kCeilingMs));
    // Row 0 is already in view at the top, so scrollTo must neither start the viewport's QScroller
    // nor move the bar.
    view.scrollTo(view.model()->index(0, 0));
    QCOMPARE(QScroller::scroller(view.viewport())->state(), QScroller::Inactive);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

void TstVorListView::scrollToHiddenScrollsKinetically()
{
    VorListView view;
    view.resize(100, 100);
    view.setModel(makeModel(50, &view));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view, TestWaits::kCeilingMs));
    const QModelIndex last = view.model()->index(49, 0);
    // The last of 50 rows lies below a 100px view; scrollTo returns with the bar still at 0
    // because the move is animated, and QTRY then waits until the row's rect falls inside the
    // viewport.
    view.scrollTo(last, QAbstractItemView::EnsureVisible);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(view.viewport()->rect().contains(view.visualRect(last)),
                             TestWaits::kCeilingMs);
    // Without smooth scrolling the base class jumps at once.
    view.setSmoothScrolling(false);
    view.scrollTo(view.model()->index(0, 0));
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

void TstVorListView::delegateSeparator()
{
    VorItemDelegate delegate;
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("text"));
    item->setData(QStringLiteral("separator"), Qt::AccessibleDescriptionRole);
    model.appendRow(item);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 11);
    // An item whose AccessibleDescriptionRole is "separator" asks for zero width and a height of
    // 2, whatever the option rect.
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(0, 2));
    QImage image(40, 11, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    // The line is drawn across the middle of the 11px rect: row 5 carries the separator color
    // while row 3 stays fully transparent.
    QCOMPARE(QColor(image.pixel(20, 5)), QColor(0xDA, 0xDA, 0xDA));
    QCOMPARE(qAlpha(image.pixel(20, 3)), 0);
}

void TstVorListView::delegatePaintsItemAsButton()
{
    VorItemDelegate delegate;
    // With Enabled and MouseOver set below, the pixel at (1,1) must take the second of these four
    // colors, red.
    delegate.setBackgroundColor(VorStateColors(Qt::white, Qt::red, Qt::blue, Qt::gray));
    delegate.setTextColor(VorStateColors(QColor(Qt::black)));
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Hello")));
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 80, 20);
    option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    QVERIFY(delegate.sizeHint(option, model.index(0, 0)).width() > 0);
    QImage image(80, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    QCOMPARE(QColor(image.pixel(1, 1)), QColor(Qt::red));
    // After painting, the delegate holds the item's text and reports no icon for an item without
    // one.
    QCOMPARE(delegate.text(), QStringLiteral("Hello"));
    QVERIFY(!delegate.hasIcon());
}

QTEST_MAIN(TstVorListView)
#include "tst_vorlistview.moc"
