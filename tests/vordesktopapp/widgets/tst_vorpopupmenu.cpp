/*
 * Tests VorPopupMenu layout per orientation, the order and kinds of items it adds, how item
 * actions and checks close the menu, and the icon size VorMenu reports through its style. Text,
 * icon and delimiter items all go into contentLayout in call order.
 */
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vordelimiter.h"
#include "vordesktopapp/widgets/vormenu.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QBoxLayout>
#include <QStyle>
#include <QtTest>

class TstVorPopupMenu : public QObject
{
    Q_OBJECT

private slots:
    void layoutByOrientation_data();
    void layoutByOrientation();
    void itemsInOrder();
    void actionRunsAndCloses_data();
    void actionRunsAndCloses();
    void checkingAnItemCloses();
    void actionMenuIconSize();
};

void TstVorPopupMenu::layoutByOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("direction");
    // Orientation 1 gives a row and 2 a column.
    QTest::newRow("row") << 1 << int(QBoxLayout::LeftToRight);
    QTest::newRow("column") << 2 << int(QBoxLayout::TopToBottom);
}

void TstVorPopupMenu::layoutByOrientation()
{
    QFETCH(int, orientation);
    QFETCH(int, direction);
    VorPopupMenu menu(orientation);
    QCOMPARE(int(menu.contentLayout()->direction()), direction);
    // Items sit with no spacing, and clicking an item closes the menu by default.
    QCOMPARE(menu.contentLayout()->spacing(), 0);
    QVERIFY(menu.closeOnItemClick());
}

void TstVorPopupMenu::itemsInOrder()
{
    VorPopupMenu menu;
    VorButton *first = menu.addTextItem("One", 11);
    VorDelimiter *line = menu.addDelimiter(QColor(), 1, 0);
    VorButton *second = menu.addItem(":/vorui/subcontrols/checkbox.svg", "Two", 11);
    QCOMPARE(menu.contentLayout()->indexOf(first), 0);
    QCOMPARE(menu.contentLayout()->indexOf(line), 1);
    QCOMPARE(menu.contentLayout()->indexOf(second), 2);
    QCOMPARE(first->text(), QString("One"));
    QCOMPARE(second->text(), QString("Two"));
    // A delimiter in a column menu is a horizontal line.
    QCOMPARE(line->orientation(), Qt::Horizontal);
}

void TstVorPopupMenu::actionRunsAndCloses_data()
{
    QTest::addColumn<bool>("closeOnClick");
    QTest::newRow("closes") << true;
    QTest::newRow("stays open") << false;
}

void TstVorPopupMenu::actionRunsAndCloses()
{
    QFETCH(bool, closeOnClick);
    VorPopupMenu menu;
    menu.setCloseOnItemClick(closeOnClick);
    int runs = 0;
    VorButton *item = menu.addTextAction(
        "Run", [&runs]() { ++runs; }, 11);
    menu.show();
    QVERIFY(menu.isVisible());
    emit item->clicked(); // the button's own click path is covered by its tests
    // The action may run on a later turn, so QTRY waits for exactly one run; visibility afterwards
    // follows closeOnItemClick.
    QTRY_COMPARE(runs, 1);
    QCOMPARE(menu.isVisible(), !closeOnClick);
    menu.close();
}

void TstVorPopupMenu::checkingAnItemCloses()
{
    VorPopupMenu menu;
    VorButton *item = menu.addTextItem("Check", 11);
    item->setCheckable(true);
    menu.show();
    // Checking a checkable item closes the menu like a click, with no mouse event involved.
    item->setChecked(true);
    QTRY_VERIFY(!menu.isVisible());
}

void TstVorPopupMenu::actionMenuIconSize()
{
    VorMenu menu;
    QCOMPARE(menu.iconSize(), 18);
    // The menu's style reports the menu's icon size as PM_SmallIconSize and follows setIconSize.
    QCOMPARE(menu.style()->pixelMetric(QStyle::PM_SmallIconSize), 18);
    menu.setIconSize(24);
    QCOMPARE(menu.style()->pixelMetric(QStyle::PM_SmallIconSize), 24);
    // Other metrics still come from the application style.
    QCOMPARE(menu.style()->pixelMetric(QStyle::PM_MenuHMargin),
             QApplication::style()->pixelMetric(QStyle::PM_MenuHMargin));
}

QTEST_MAIN(TstVorPopupMenu)
#include "tst_vorpopupmenu.moc"
