/*
 * Tests VorPopupMenu submenu handling and row or column layout, the shadow window of VorMenu, and
 * the scrollable mode of VorPopupMenu. Submenu tests show a real menu and drive entries through
 * restOn, which both moves the cursor and sends Enter. Slots that open submenus end with
 * VorPopup::closeAllPopups or a hide, so no popup outlives its slot.
 */
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vormenu.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The cursor rests on the entry: it is over it and the entry gets its Enter event.
void restOn(QWidget *entry)
{
    // The cursor is moved first so any position check made while handling Enter already sees it
    // over the entry.
    QCursor::setPos(entry->mapToGlobal(entry->rect().center()));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(entry, &enter);
}

} // namespace

class TstVorMenus : public QObject
{
    Q_OBJECT

private slots:
    void submenusOpenOnRest();
    void hidingClosesSubmenus();
    void rowOrientation();
    void menuShadowWindow();
    void scrollableMenu();
    void ensureVisibleWithoutScrollArea();
};

void TstVorMenus::submenusOpenOnRest()
{
    VorPopupMenu menu;
    VorPopupMenuButton *first = menu.addSubmenuButton(8, Qt::RightEdge, Qt::AlignTop);
    first->setText("Export");
    first->popup()->addTextItem("MP4", 8);
    VorPopupMenuButton *second = menu.addSubmenuButton(8, Qt::RightEdge, Qt::AlignTop);
    second->setText("Share");
    second->popup()->addTextItem("Link", 8);
    // Buttons made by addSubmenuButton report open mode 2.
    QCOMPARE(first->openMode(), 2);
    menu.setGeometry(200, 200, 200, 80);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu, TestWaits::kCeilingMs));

    restOn(first);
    // The submenu may open on a later event-loop turn, hence QTRY.
    QTRY_VERIFY(first->isPopupVisible());
    restOn(second);
    QTRY_VERIFY(second->isPopupVisible());
    QVERIFY(!first->isPopupVisible()); // the other submenu of the same menu closed
    VorPopup::closeAllPopups();
}

void TstVorMenus::hidingClosesSubmenus()
{
    VorPopupMenu menu;
    VorPopupMenuButton *entry = menu.addSubmenuButton(8, Qt::RightEdge, Qt::AlignTop);
    entry->popup()->addTextItem("Item", 8);
    menu.setGeometry(200, 200, 200, 40);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu, TestWaits::kCeilingMs));
    entry->showPopupNow();
    QVERIFY(entry->isPopupVisible());
    // Hiding the parent menu is enough to close a submenu opened directly with showPopupNow.
    menu.hide();
    QVERIFY(!entry->isPopupVisible());
}

void TstVorMenus::rowOrientation()
{
    // A Qt::Horizontal menu lays out left to right, while the default constructor gives a
    // top-to-bottom column.
    VorPopupMenu menu(Qt::Horizontal);
    QCOMPARE(menu.contentLayout()->direction(), QBoxLayout::LeftToRight);
    VorPopupMenu column;
    QCOMPARE(column.contentLayout()->direction(), QBoxLayout::TopToBottom);
}

void TstVorMenus::menuShadowWindow()
{
    VorMenu menu;
    menu.addAction("Cut");
    menu.addAction("Paste");
    // VorMenu has no native frame or system shadow; its shadow comes from the separate
    // shadowWindow checked below.
    QVERIFY(menu.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(menu.windowFlags() & Qt::NoDropShadowWindowHint);
    QCOMPARE(menu.iconSize(), 18);
    menu.popup(QPoint(300, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&menu, TestWaits::kCeilingMs));
    QWidget *shadow = menu.shadowWindow();
    QVERIFY(shadow->isVisible());
    const int r = VorStyle::instance()->metric(9);
    // The shadow wraps the menu by the style metric on every side: a menu at 300,300 sized 100x50
    // with r = 8 gives a shadow at 292,292 sized 116x66.
    QCOMPARE(shadow->geometry(), menu.geometry().marginsAdded(QMargins(r, r, r, r)));
    // Mouse events pass through the shadow, so clicks on it reach what lies underneath.
    QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    menu.hide();
    QVERIFY(!shadow->isVisible());
}

void TstVorMenus::scrollableMenu()
{
    VorPopupMenu menu;
    QList<VorButton *> items;
    for (int i = 0; i < 10; ++i)
        items << menu.addTextItem(QStringLiteral("Item %1").arg(i), 8);
    // setScrollable moves the items already added into a scroll area.
    menu.setScrollable(2);
    menu.setScrollable(1); // only the first call counts
    QVERIFY(menu.isScrollable());
    QCOMPARE(menu.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(menu.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The vertical extent reported is the width of the area's vertical scroll bar hint.
    QCOMPARE(menu.scrollBarExtent(Qt::Vertical),
             menu.scrollArea()->verticalScrollBar()->sizeHint().width());
    // The items moved into the area in their order; new ones go there too.
    QCOMPARE(menu.contentLayout()->indexOf(items.last()), 9);
    for (int i = 10; i < 30; ++i)
        items << menu.addTextItem(QStringLiteral("Item %1").arg(i), 8);
    // Items added after setScrollable also land inside the area's widget.
    QVERIFY(menu.scrollArea()->widget()->isAncestorOf(items.last()));

    menu.ensureWidgetVisible(items.last()); // remembered until shown
    QSignalSpy scrolled(&menu, &VorPopupMenu::contentScrolled);
    menu.setGeometry(200, 100, 220, 120);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu, TestWaits::kCeilingMs));
    // After showing, the bar moves down toward the last of 30 items and contentScrolled fires at
    // least once.
    QTRY_VERIFY(menu.scrollArea()->verticalScrollBar()->value() > 0);
    QVERIFY(scrolled.count() > 0);

    // Items in the area still close the menu when clicked.
    QTest::mouseClick(items.last(), Qt::LeftButton, Qt::NoModifier, items.last()->rect().center());
    QTRY_VERIFY(!menu.isVisible());
}

void TstVorMenus::ensureVisibleWithoutScrollArea()
{
    VorPopupMenu menu;
    VorButton *item = menu.addTextItem("One", 8);
    menu.ensureWidgetVisible(item); // nothing to scroll: nothing happens
    menu.ensureWidgetVisible(nullptr);
    QVERIFY(!menu.scrollArea());
    // Without a scroll area the horizontal extent is 0.
    QCOMPARE(menu.scrollBarExtent(Qt::Horizontal), 0);
}

QTEST_MAIN(TstVorMenus)
#include "tst_vormenus.moc"
