#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vormenu.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include <QBoxLayout>
#include <QtTest>

namespace {

// The cursor rests on the entry: it is over it and the entry gets its Enter event.
void restOn(QWidget *entry)
{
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
    QCOMPARE(first->openMode(), 2);
    menu.setGeometry(200, 200, 200, 80);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    restOn(first);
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
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    entry->showPopupNow();
    QVERIFY(entry->isPopupVisible());
    menu.hide();
    QVERIFY(!entry->isPopupVisible());
}

void TstVorMenus::rowOrientation()
{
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
    QVERIFY(menu.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(menu.windowFlags() & Qt::NoDropShadowWindowHint);
    QCOMPARE(menu.iconSize(), 18);
    menu.popup(QPoint(300, 300));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QWidget *shadow = menu.shadowWindow();
    QVERIFY(shadow->isVisible());
    const int r = VorStyle::instance()->metric(9);
    QCOMPARE(shadow->geometry(), menu.geometry().marginsAdded(QMargins(r, r, r, r)));
    QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    menu.hide();
    QVERIFY(!shadow->isVisible());
}

QTEST_MAIN(TstVorMenus)
#include "tst_vormenus.moc"
