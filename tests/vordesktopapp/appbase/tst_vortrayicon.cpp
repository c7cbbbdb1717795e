/*
 * Tests VorTrayIcon, which wraps a QSystemTrayIcon, converts rich-text tooltips to plain text and
 * owns a styled context menu. The menu has no parent and is released through deferred deletion
 * after the tray icon is deleted, and showing works even when no system tray is present.
 */
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vortrayicon.h"
#include "vordesktopapp/widgets/vormenu.h"

#include <QImage>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

class tst_VorTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    void plainToolTip_data();
    void plainToolTip();
    void menuComesFromTheStyle();
    void showWithoutTray();
    void menuIsReleasedLater();
};

// A lowercase <br> becomes a line break and any other tag is dropped, including <BR>; a lone
// less-than or greater-than sign in plain text is kept.
void tst_VorTrayIcon::plainToolTip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addRow("line break") << "a<br>b"
                                << "a\nb";
    QTest::addRow("upper-case break is just a tag") << "a<BR>b"
                                                    << "ab";
    QTest::addRow("tags removed") << "<b>bold</b> and <i>more</i><br>next"
                                  << "bold and more\nnext";
    QTest::addRow("plain with less-than") << "1 < 2 and 3 > 2"
                                          << "1 < 2 and 3 > 2";
    QTest::addRow("plain") << "just text"
                           << "just text";
}

void tst_VorTrayIcon::plainToolTip()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(VorTrayIcon::plainToolTip(text), shown);
    // setToolTip must apply the same conversion to the wrapped tray icon.
    VorTrayIcon tray;
    tray.setToolTip(text);
    QCOMPARE(tray.trayIcon()->toolTip(), shown);
}

// The menu has no parent while the wrapped tray icon is a child of VorTrayIcon; the menu's style
// sheet comes from VorStyle with the value 31 and must not be empty.
void tst_VorTrayIcon::menuComesFromTheStyle()
{
    QObject owner;
    auto *tray = new VorTrayIcon(&owner);
    VorMenu *menu = tray->contextMenu();
    QVERIFY(menu);
    QVERIFY(!menu->parent());
    QCOMPARE(tray->trayIcon()->contextMenu(), menu);
    QCOMPARE(tray->trayIcon()->parent(), tray);
    QCOMPARE(menu->styleSheet(), VorStyle::instance()->menuStyleSheet(31));
    QVERIFY(!menu->styleSheet().isEmpty());
}

void tst_VorTrayIcon::showWithoutTray()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("icon.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
    VorTrayIcon tray;
    // Headless there is no tray: the icon is kept, and nothing fails.
    tray.show(path);
    QVERIFY(!tray.trayIcon()->icon().isNull());
    QVERIFY(tray.trayIcon()->isVisible());
}

// The menu is not deleted with the tray; it goes only when deferred deletions are sent, which
// QPointer detects by turning null.
void tst_VorTrayIcon::menuIsReleasedLater()
{
    auto *tray = new VorTrayIcon;
    QPointer<VorMenu> menu = tray->contextMenu();
    delete tray;
    QVERIFY(menu);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!menu);
}

QTEST_MAIN(tst_VorTrayIcon)
#include "tst_vortrayicon.moc"
