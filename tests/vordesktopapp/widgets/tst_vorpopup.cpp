/*
 * Tests VorPopup window setup, which presses close which popups, pass-through widgets, key
 * handling, the bounded closeAllPopups loop, and placement beside an anchor. A shown popup holds
 * the mouse, so sendMouse delivers presses to the popup itself with a global position, and the
 * popup decides from that position what to close or forward. Popups from openPopup delete
 * themselves on close, so tests watch them through QPointer and read null as closed.
 */
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorpopup.h"

#include <QCloseEvent>
#include <QScreen>
#include <QtTest>

namespace {

// Sends a mouse event to the popup (it holds the mouse) at a global position.
void sendMouse(QWidget *popup, QEvent::Type type, const QPoint &global)
{
    // The local position is derived from the global one; the left button is held on press and none
    // on release.
    QMouseEvent event(type, popup->mapFromGlobal(global), global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(popup, &event);
}

VorPopup *openPopup(const QPoint &at, QWidget *parent = nullptr)
{
    // Each popup gets a fixed 60x40 rect at the given point.
    auto *popup = new VorPopup(0, parent);
    // Closing then destroys the popup, which the QPointer checks rely on.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setGeometry(QRect(at, QSize(60, 40)));
    popup->show();
    return popup;
}

class StubbornPopup : public VorPopup
{
public:
    // Counts closeEvent calls; each one is refused, so this popup never closes by itself.
    int closeAttempts = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closeAttempts;
        event->ignore();
    }
};

} // namespace

class TstVorPopup : public QObject
{
    Q_OBJECT

private slots:
    void popupWindowType();
    void pressOutsideClosesAll();
    void passThroughReceivesPress();
    void pressOnOtherPopupClosesNothing();
    void escapeModes_data();
    void escapeModes();
    void otherKeysAreDropped();
    void closeAllIsBounded();
    void passThroughList_data();
    void passThroughList();
    void placeNearRectFlips();
};

void TstVorPopup::popupWindowType()
{
    VorPopup popup;
    QCOMPARE(popup.windowType(), Qt::Popup);
    QVERIFY(popup.windowFlags() & Qt::NoDropShadowWindowHint);
    QVERIFY(popup.hasMouseTracking());
    QCOMPARE(popup.escapeMode(), 1);
}

void TstVorPopup::pressOutsideClosesAll()
{
    QPointer<VorPopup> first = openPopup(QPoint(100, 100));
    QPointer<VorPopup> second = openPopup(QPoint(200, 100));
    QCOMPARE(QApplication::activePopupWidget(), second.data());
    // A press far from both popups closes the whole stack, not just the top one; deletion is
    // deferred, so QTRY waits.
    sendMouse(second, QEvent::MouseButtonPress, QPoint(5000, 5000));
    QTRY_VERIFY(first.isNull() && second.isNull());
    QVERIFY(!QApplication::activePopupWidget());
}

void TstVorPopup::passThroughReceivesPress()
{
    QWidget window;
    window.setGeometry(300, 300, 200, 100);
    auto *button = new VorButton(&window);
    static_cast<QWidget *>(button)->setGeometry(10, 10, 50, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    QPointer<VorPopup> popup = openPopup(QPoint(320, 420), &window);
    // Registering the button makes a press on it reach the button instead of closing the popup.
    popup->addPassThroughWidget(button);
    const QPoint onButton = button->mapToGlobal(QPoint(5, 5));
    sendMouse(popup, QEvent::MouseButtonPress, onButton);
    QVERIFY(button->isDown());
    QVERIFY(popup && popup->isVisible());
    sendMouse(popup, QEvent::MouseButtonRelease, onButton);
    QVERIFY(!button->isDown());
    // A press elsewhere in that window closes the popup.
    sendMouse(popup, QEvent::MouseButtonPress, window.mapToGlobal(QPoint(150, 80)));
    QTRY_VERIFY(popup.isNull());
}

void TstVorPopup::pressOnOtherPopupClosesNothing()
{
    QPointer<VorPopup> first = openPopup(QPoint(100, 100));
    QPointer<VorPopup> second = openPopup(QPoint(400, 100));
    // The press lands inside the first popup, so neither closes.
    sendMouse(second, QEvent::MouseButtonPress, QPoint(110, 110)); // on the first popup
    QCoreApplication::processEvents();
    QVERIFY(first && second);
    VorPopup::closeAllPopups();
    QTRY_VERIFY(first.isNull() && second.isNull());
}

void TstVorPopup::escapeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("firstOpen");
    QTest::addColumn<bool>("secondOpen");
    // By the expected flags, mode 0 closes both popups, mode 1 only the receiver, mode 2 neither.
    QTest::newRow("all") << 0 << false << false;
    QTest::newRow("this one") << 1 << true << false;
    QTest::newRow("none") << 2 << true << true;
}

void TstVorPopup::escapeModes()
{
    QFETCH(int, mode);
    QFETCH(bool, firstOpen);
    QFETCH(bool, secondOpen);
    QPointer<VorPopup> first = openPopup(QPoint(100, 100));
    QPointer<VorPopup> second = openPopup(QPoint(200, 100));
    second->setEscapeMode(mode);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The event starts ignored, so the check below proves the popup accepted Escape even when it
    // closes nothing.
    escape.ignore();
    QApplication::sendEvent(second, &escape);
    QVERIFY(escape.isAccepted());
    // Flushing deferred deletes makes the QPointers show closes right away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!first.isNull(), firstOpen);
    QCOMPARE(!second.isNull(), secondOpen);
    VorPopup::closeAllPopups();
}

void TstVorPopup::otherKeysAreDropped()
{
    QPointer<VorPopup> popup = openPopup(QPoint(100, 100));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // Keys other than Escape are swallowed without closing the popup.
    QApplication::sendEvent(popup, &key);
    QVERIFY(popup && popup->isVisible());
    VorPopup::closeAllPopups();
}

void TstVorPopup::closeAllIsBounded()
{
    StubbornPopup popup;
    popup.show();
    VorPopup::closeAllPopups();
    // When a popup keeps refusing, closeAllPopups stops after 1024 attempts rather than looping
    // forever.
    QCOMPARE(popup.closeAttempts, 1024);
    // Hidden directly because closing never succeeds.
    popup.hide();
}

void TstVorPopup::passThroughList_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("passes");
    QTest::newRow("added") << QStringList{"add"} << true;
    QTest::newRow("added and removed") << QStringList{"add", "remove"} << false;
    // Entries are counted, so each add needs its own remove.
    QTest::newRow("added twice, removed once") << QStringList{"add", "add", "remove"} << true;
    QTest::newRow("added twice, removed twice")
        << QStringList{"add", "add", "remove", "remove"} << false;
    // Removing a widget that was never added leaves the button registered.
    QTest::newRow("another widget removed") << QStringList{"add", "remove other"} << true;
    // Null stands for an entry whose widget is gone: it takes that entry, not a living one.
    QTest::newRow("null with no gone entry") << QStringList{"add", "remove null"} << true;
    // The second null finds no gone entry left, so the button's entry survives.
    QTest::newRow("null takes the gone entry")
        << QStringList{"add gone", "add", "remove null", "remove null"} << true;
    // A single remove of the button still takes its entry when a gone entry sits before it.
    QTest::newRow("removed after a gone one") << QStringList{"add gone", "add", "remove"} << false;
}

void TstVorPopup::passThroughList()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, passes);
    QWidget window;
    window.setGeometry(300, 300, 200, 100);
    auto *button = new VorButton(&window);
    static_cast<QWidget *>(button)->setGeometry(10, 10, 50, 30);
    QWidget other;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    QPointer<VorPopup> popup = openPopup(QPoint(320, 420), &window);
    for (const QString &step : steps) {
        if (step == QLatin1String("add")) {
            popup->addPassThroughWidget(button);
        } else if (step == QLatin1String("remove")) {
            popup->removePassThroughWidget(button);
        } else if (step == QLatin1String("remove other")) {
            popup->removePassThroughWidget(&other);
        } else if (step == QLatin1String("remove null")) {
            popup->removePassThroughWidget(nullptr);
        } else if (step == QLatin1String("add gone")) {
            // The widget is deleted right after being added, leaving an entry whose widget is
            // gone.
            auto *gone = new QWidget;
            popup->addPassThroughWidget(gone);
            delete gone;
        }
    }
    const QPoint onButton = button->mapToGlobal(QPoint(5, 5));
    sendMouse(popup, QEvent::MouseButtonPress, onButton);
    if (passes) {
        QVERIFY(button->isDown());
        QVERIFY(popup && popup->isVisible());
        sendMouse(popup, QEvent::MouseButtonRelease, onButton);
        VorPopup::closeAllPopups();
    } else {
        QVERIFY(!button->isDown());
        // Without an entry for the button the press closes the popup and the button never goes
        // down.
        QTRY_VERIFY(popup.isNull());
    }
}

void TstVorPopup::placeNearRectFlips()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    VorPopup popup;
    // The content size sets the popup size used for placement.
    popup.centralWidget()->setFixedSize(80, 60);
    // Below an anchor at the bottom of the screen there is no room: it goes above.
    const QRect anchor(screen.x() + 100, screen.bottom() - 10, 40, 10);
    // Asked for the bottom edge of an anchor 10px above the screen bottom, the 60px-high popup
    // cannot fit below and is placed above; the returned edge says which side was used.
    const int edge =
        popup.placeNearRect(nullptr, anchor, Qt::BottomEdge, Qt::AlignLeft, false, QPoint(0, 0), 1);
    QCOMPARE(edge, int(Qt::TopEdge));
    // Its bottom sits one pixel above the anchor's top and its left edge lines up with the
    // anchor's, per AlignLeft.
    QCOMPARE(popup.geometry().bottom(), anchor.top() - 1);
    QCOMPARE(popup.geometry().left(), anchor.left());
    QVERIFY(popup.isVisible());
    popup.close();
}

QTEST_MAIN(TstVorPopup)
#include "tst_vorpopup.moc"
