/*
 * Tests VorPopupMenuButton opening and closing its popup by click, hover or code, plus vetoes,
 * hiding, popup naming and offsets. Fixture builds a shown window holding a VetoButton whose popup
 * has one item, and its destructor closes every popup so none leaks into the next slot. VetoButton
 * answers aboutToShowPopup from allowShow and counts popupHidden calls, letting tests block an
 * open and count closes. Throughout, the button's checked state follows whether its popup is open.
 */
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorpopupmenubutton.h"
#include "widgetmouse.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Sends a mouse event to the popup (it holds the mouse) at a global position.
void sendToPopup(QWidget *popup, QEvent::Type type, const QPoint &global)
{
    // While open the popup holds the mouse, so presses anywhere are sent to it with a global
    // position.
    QMouseEvent event(type, popup->mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(popup, &event);
}

class VetoButton : public VorPopupMenuButton
{
public:
    using VorPopupMenuButton::VorPopupMenuButton;
    bool allowShow = true;
    int hiddenCalls = 0;
    // Setting allowShow to false refuses every open request.
    void aboutToShowPopup(bool *allow) override { *allow = allowShow; }
    void popupHidden() override { ++hiddenCalls; }
};

struct Fixture
{
    // The open mode is passed through; the other arguments ask for a bottom-edge, left-aligned
    // popup.
    explicit Fixture(int openMode)
        : button(new VetoButton(1, openMode, Qt::BottomEdge, Qt::AlignLeft, &window))
    {
        window.setGeometry(200, 200, 300, 200);
        static_cast<QWidget *>(button)->setGeometry(10, 10, 80, 30);
        button->popup()->addTextItem("item", 8);
        window.show();
    }
    // Runs before window is destroyed, closing any popup still open.
    ~Fixture() { VorPopup::closeAllPopups(); }
    QWidget window;
    VetoButton *button;
};

} // namespace

class TstVorPopupMenuButton : public QObject
{
    Q_OBJECT

private slots:
    void clickOpensAndCloses();
    void pressOutsideUnchecks();
    void hoverMode();
    void codeOnlyMode();
    void vetoKeepsClosed();
    void hidingButtonClosesPopup();
    void popupNameFollows();
    void offsets();
};

void TstVorPopupMenuButton::clickOpensAndCloses()
{
    Fixture f(0);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestWaits::kCeilingMs));
    const QPoint center = f.button->rect().center();
    WidgetMouse::click(f.button, center);
    QTRY_VERIFY(f.button->isPopupVisible()); // the toggle comes on the next turn
    QVERIFY(f.button->isChecked());
    // The popup passes a press on its button through, so the second click closes it.
    const QPoint global = f.button->mapToGlobal(center);
    sendToPopup(f.button->popup(), QEvent::MouseButtonPress, global);
    sendToPopup(f.button->popup(), QEvent::MouseButtonRelease, global);
    QTRY_VERIFY(!f.button->isPopupVisible());
    QVERIFY(!f.button->isChecked());
    // popupHidden runs once for the single close.
    QCOMPARE(f.button->hiddenCalls, 1);
}

void TstVorPopupMenuButton::pressOutsideUnchecks()
{
    Fixture f(0);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestWaits::kCeilingMs));
    f.button->showPopupNow();
    QVERIFY(f.button->isPopupVisible());
    QVERIFY(f.button->isChecked());
    // A press away from both button and popup closes it and unchecks the button.
    sendToPopup(f.button->popup(), QEvent::MouseButtonPress, QPoint(5000, 5000));
    QTRY_VERIFY(!f.button->isPopupVisible());
    QVERIFY(!f.button->isChecked());
}

void TstVorPopupMenuButton::hoverMode()
{
    Fixture f(1);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestWaits::kCeilingMs));
    QSignalSpy toggled(f.button, &VorButton::toggled);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(f.button, &enter);
    // With open mode 1 the Enter event alone opens the popup, with no wait.
    QVERIFY(f.button->isPopupVisible());
    f.button->closePopup();
    QVERIFY(!f.button->isPopupVisible());
    WidgetMouse::click(f.button, f.button->rect().center()); // swallowed
    QCoreApplication::processEvents();
    // The click is swallowed in this mode, so toggled never fires.
    QCOMPARE(toggled.count(), 0);
}

void TstVorPopupMenuButton::codeOnlyMode()
{
    Fixture f(2);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestWaits::kCeilingMs));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(f.button, &enter);
    WidgetMouse::click(f.button, f.button->rect().center());
    QCoreApplication::processEvents();
    // With open mode 2 neither Enter nor a click opens the popup; showPopupNow still does.
    QVERIFY(!f.button->isPopupVisible());
    f.button->showPopupNow();
    QVERIFY(f.button->isPopupVisible());
    QVERIFY(f.button->isChecked());
}

void TstVorPopupMenuButton::vetoKeepsClosed()
{
    Fixture f(0);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestWaits::kCeilingMs));
    f.button->allowShow = false;
    f.button->showPopupNow();
    // With the veto the popup stays closed and the button stays unchecked.
    QVERIFY(!f.button->isPopupVisible());
    QVERIFY(!f.button->isChecked());
}

void TstVorPopupMenuButton::hidingButtonClosesPopup()
{
    Fixture f(0);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestWaits::kCeilingMs));
    f.button->showPopupNow();
    QVERIFY(f.button->isPopupVisible());
    f.button->hide();
    QVERIFY(!f.button->isPopupVisible());
    QVERIFY(!f.button->isChecked());
    f.button->showPopupNow(); // a hidden button opens nothing
    QVERIFY(!f.button->isPopupVisible());
}

void TstVorPopupMenuButton::popupNameFollows()
{
    VorPopupMenuButton button(1, 0, Qt::BottomEdge, Qt::AlignLeft);
    QCOMPARE(button.popup()->objectName(), QString("VorPopupButtonPopup"));
    button.setObjectName("Share");
    // The popup's name is the button's name plus " Popup"; before a name is set it keeps a fixed
    // default.
    QCOMPARE(button.popup()->objectName(), QString("Share Popup"));
    QVERIFY(button.isCheckable());
}

void TstVorPopupMenuButton::offsets()
{
    const int m = VorStyle::instance()->metric(10);
    VorPopupMenuButton button(1, 0, Qt::BottomEdge, Qt::AlignLeft);
    // The default offset is the style metric, negative in x and positive in y.
    QCOMPARE(button.popupOffset(), QPoint(-m, m));
    button.setPopupOffset(7, 9);
    // The offset set above shows up after updatePopupOffset.
    button.updatePopupOffset();
    QCOMPARE(button.popupOffset(), QPoint(7, 9));
    // With true as the last constructor argument the offset stays at zero.
    VorPopupMenuButton deferred(1, 0, Qt::BottomEdge, Qt::AlignLeft, nullptr, true);
    QCOMPARE(deferred.popupOffset(), QPoint(0, 0));
}

QTEST_MAIN(TstVorPopupMenuButton)
#include "tst_vorpopupmenubutton.moc"
