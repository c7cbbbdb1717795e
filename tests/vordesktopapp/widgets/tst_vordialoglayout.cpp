/*
 * Tests VorDialog's helpers for building content grids: spacers in the corner cells that carry the
 * dialog's content margins, and a spacer that fills one column. Each test reads the dialog's
 * margins or spacing, lets the helper add its spacer, then looks up the spacer item in the grid by
 * cell and checks its size hint and expanding directions.
 */
#include "vordesktopapp/widgets/vordialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QtTest>

class TstVorDialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void gridMarginSpacers();
    void columnSpacer_data();
    void columnSpacer();
};

void TstVorDialogLayout::gridMarginSpacers()
{
    VorDialog dialog;
    const QMargins m = dialog.contentMargins();
    QGridLayout *grid = dialog.createGridLayout();
    grid->addWidget(new QLabel("a"), 1, 1);
    grid->addWidget(new QLabel("b"), 1, 2);
    // Spacers are added only after the labels fill row 1, columns 1 to 2.
    dialog.addGridMarginSpacers(grid, QSizePolicy::Expanding);
    QLayoutItem *first = grid->itemAtPosition(0, 0);
    QVERIFY(first && first->spacerItem());
    // The top-left spacer is sized by the left and top margins and never expands.
    QCOMPARE(first->sizeHint(), QSize(m.left(), m.top()));
    QCOMPARE(first->expandingDirections(), Qt::Orientations());
    QLayoutItem *last = grid->itemAtPosition(2, 2);
    QVERIFY(last && last->spacerItem());
    // The bottom-right spacer is sized by the right and bottom margins, and the Expanding policy
    // passed above makes it grow both ways.
    QCOMPARE(last->sizeHint(), QSize(m.right(), m.bottom()));
    QCOMPARE(last->expandingDirections(), Qt::Horizontal | Qt::Vertical);
    delete grid;
}

void TstVorDialogLayout::columnSpacer_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expectedWidth");
    QTest::addColumn<bool>("expanding");
    // A positive width gives a fixed spacer of that width, 0 gives an expanding one, and -1 gives
    // the dialog's vertical spacing. The -2 in that row is replaced with the real spacing in the
    // test body.
    QTest::newRow("fixed") << 40 << 40 << false;
    QTest::newRow("expanding") << 0 << 0 << true;
    QTest::newRow("vertical spacing") << -1 << -2 << false;
}

void TstVorDialogLayout::columnSpacer()
{
    QFETCH(int, width);
    QFETCH(int, expectedWidth);
    QFETCH(bool, expanding);
    VorDialog dialog;
    if (expectedWidth == -2)
        expectedWidth = dialog.verticalSpacing();
    QGridLayout grid;
    // The spacer goes in row 0 of the given column, column 3 here, with zero height.
    dialog.addColumnSpacer(&grid, 3, width);
    QLayoutItem *item = grid.itemAtPosition(0, 3);
    QVERIFY(item && item->spacerItem());
    QCOMPARE(item->sizeHint(), QSize(expectedWidth, 0));
    QCOMPARE(bool(item->expandingDirections() & Qt::Horizontal), expanding);
}

QTEST_MAIN(TstVorDialogLayout)
#include "tst_vordialoglayout.moc"
