/*
 * Qt Test suite that drives VorNotificationManager through the TestUi fixture and checks the
 * windows it shows. Each notification is found as a top-level widget named
 * "NotificationWindow_<id>", and its countdown is the child QTimer named "HideTimer". Tests show
 * notifications, wait until they slide into place at the bottom-right of the primary screen's work
 * area, and then check stacking, timing, hover, clicks, links, closing and timeouts. cleanup
 * closes every visible notification and waits until none is left, so each test starts with an
 * empty stack; showAndSettle relies on this when it computes the expected place.
 */
#include "../shownlabeltext.h"
#include "uitestsupport.h"
#include "vordesktopapp/vornotificationmanager.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vorlabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Upper bound in milliseconds for every wait on a window appearing, settling or being destroyed.
// QTRY macros and qWaitFor return as soon as their condition holds, so this only costs time when a
// check fails.
constexpr int kCeiling = 15000;

// Linear scan of the top-level widgets: id 3 matches the name "NotificationWindow_3". Returns null
// when no widget has that name or when the named widget is not a VorWindow.
VorWindow *notificationWindow(int id)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("NotificationWindow_%1").arg(id))
            return qobject_cast<VorWindow *>(widget);
    }
    return nullptr;
}

QTimer *hideTimer(VorWindow *window)
{
    // A null window gives a null timer, so callers can pass the result of notificationWindow
    // straight in.
    return window ? window->findChild<QTimer *>(QStringLiteral("HideTimer")) : nullptr;
}

QRect workArea()
{
    // Notifications stack against the bottom-right corner of this area, as stacksUpward checks.
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The window at its place and fully shown.
bool settled(VorWindow *window, const QRect &target)
{
    // A window that is hidden, off its target geometry or below full opacity fails, so waiting on
    // this also waits for any slide or opacity change to finish.
    return window && window->isVisible() && window->geometry() == target &&
           qFuzzyCompare(window->windowOpacity(), 1.0);
}

} // namespace

class TstVorNotificationManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void windowLooksAndIds();
    void intervals_data();
    void intervals();
    void stacksUpward();
    void hoverPausesAndRestarts();
    void clicks_data();
    void clicks();
    void linkOpensThroughRegistryAndHides();
    void closeButtonHides();
    void timeoutHidesAndForgets();
    void unknownIdsDoNothing();
    void managerClosesItsWindows();
    void outsideTextShownAsWritten_data();
    void outsideTextShownAsWritten();

private:
    // Reads the manager through the fixture on every call; initTestCase checks that it is the
    // process-wide instance.
    VorNotificationManager *manager() { return m_ui->notificationManager(); }
    // Shows a notification with body "Text" and returns its window once it has settled, or null if
    // no window appeared or it did not settle within kCeiling.
    QPointer<VorWindow> showAndSettle(const QString &title, int *id, int duration = 60);

    // Created in initTestCase, parented to qApp, and deleted in cleanupTestCase.
    TestUi *m_ui = nullptr;
};

void TstVorNotificationManager::initTestCase()
{
    m_ui = new TestUi(qApp);
    QVERIFY(manager());
    QCOMPARE(VorNotificationManager::instance(), manager());
}

void TstVorNotificationManager::cleanupTestCase()
{
    delete m_ui;
}

void TstVorNotificationManager::cleanup()
{
    // Every window of a test is gone before the next one stacks its own.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Only visible windows are closed. Emitting clicked directly avoids depending on where the
        // close button sits.
        if (widget->objectName().startsWith(QLatin1String("NotificationWindow_")) &&
            widget->isVisible()) {
            VorButton *close = widget->findChild<VorButton *>(QStringLiteral("CloseButton"));
            QVERIFY(close);
            emit close->clicked();
        }
    }
    // Waits until no notification window is left at all, hidden ones included, so the deletions
    // that follow closing have actually run.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName().startsWith(QLatin1String("NotificationWindow_")))
                    return false;
            }
            return true;
        }(),
        kCeiling);
}

QPointer<VorWindow> TstVorNotificationManager::showAndSettle(const QString &title, int *id,
                                                             int duration)
{
    *id = manager()->showNotification(title, QStringLiteral("Text"), duration);
    QPointer<VorWindow> window = notificationWindow(*id);
    if (!window)
        return window;
    const QSize size = window->size();
    const QRect area = workArea();
    // The expected bottom is the work area's bottom, or the top of the highest other visible
    // window whose name starts with "Notification", whichever is smaller.
    int bottom = area.bottom();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != window && widget->objectName().startsWith(QLatin1String("Notification")) &&
            widget->isVisible())
            bottom = qMin(bottom, widget->y());
    }
    QRect target(QPoint(), size);
    // Corner inset 16 px from the right and 16 px above that bottom. Example: area right 799,
    // another window at y 500, so the target's bottom-right is (783, 484).
    target.moveBottomRight(QPoint(area.right() - 16, bottom - 16));
    // Both the window position and its opacity are polled, so the returned window is fully shown.
    if (!QTest::qWaitFor([&]() { return settled(window, target); }, kCeiling))
        return nullptr;
    return window;
}

void TstVorNotificationManager::windowLooksAndIds()
{
    // The first notification of the process is 0.
    const int first =
        manager()->showNotification(QStringLiteral("Title"), QStringLiteral("Body"), 60);
    const int second = manager()->showNotification(QStringLiteral("T2"), QStringLiteral("B2"), 60);
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    VorWindow *window = notificationWindow(0);
    QVERIFY(window);
    QVERIFY(notificationWindow(1));
    // A tool window that stays on top, shows without taking focus, and deletes itself when closed.
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->focusPolicy(), Qt::NoFocus);
    QCOMPARE(window->borderWidthSetting(), 1);
    QCOMPARE(window->minimumWidth(), 327);
    QStringList texts;
    // Title and body are checked among every label's raw text, without depending on the layout.
    for (QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Title")));
    QVERIFY(texts.contains(QStringLiteral("Body")));
    QVERIFY(window->findChild<VorButton *>(QStringLiteral("CloseButton")));
}

void TstVorNotificationManager::intervals_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("interval");
    // Without the user's "MessageDuration" the default is 5 s; the slide-in time is added.
    QTest::newRow("default") << 0 << 5500;
    QTest::newRow("negative is default") << -4 << 5500;
    // 3 s gives 3000 + 500 = 3500 ms.
    QTest::newRow("three seconds") << 3 << 3500;
}

void TstVorNotificationManager::intervals()
{
    QFETCH(int, seconds);
    QFETCH(int, interval);
    QCOMPARE(VorNotificationManager::defaultDurationMs(), 5000);
    const int id = manager()->showNotification(QStringLiteral("T"), QStringLiteral("B"), seconds);
    QTimer *timer = hideTimer(notificationWindow(id));
    QVERIFY(timer);
    // A single-shot timer fires once and hides the window; it does not repeat.
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), interval);
    // The timer runs from the moment the window is shown.
    QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), kCeiling);
}

void TstVorNotificationManager::stacksUpward()
{
    int firstId = -1;
    int secondId = -1;
    QPointer<VorWindow> first = showAndSettle(QStringLiteral("First"), &firstId);
    QVERIFY(first);
    // With an empty stack, the first window sits 16 px in from the work area's right and bottom
    // edges.
    QCOMPARE(first->geometry().right(), workArea().right() - 16);
    QCOMPARE(first->geometry().bottom(), workArea().bottom() - 16);
    QPointer<VorWindow> second = showAndSettle(QStringLiteral("Second"), &secondId);
    QVERIFY(second);
    // Each new window stacks above the previous one, with its bottom 16 px above the previous
    // window's top and the same right edge.
    QCOMPARE(second->geometry().bottom(), first->geometry().top() - 16);
    QCOMPARE(second->geometry().right(), first->geometry().right());
}

void TstVorNotificationManager::hoverPausesAndRestarts()
{
    int id = -1;
    QPointer<VorWindow> window = showAndSettle(QStringLiteral("Hover"), &id);
    QTimer *timer = hideTimer(window);
    QVERIFY(timer && timer->isActive());
    QEvent enter(QEvent::Enter);
    // sendEvent delivers synchronously, so the timer state can be checked right after each event.
    QApplication::sendEvent(window, &enter);
    QVERIFY(!timer->isActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
    QVERIFY(timer->isActive());
    // Leaving restarts the countdown from the full duration: the default 60 s from showAndSettle
    // plus 500 ms gives 60500.
    QCOMPARE(timer->interval(), 60500);
}

void TstVorNotificationManager::clicks_data()
{
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<int>("moveBy");
    QTest::addColumn<bool>("called");
    QTest::newRow("click without callback") << false << 0 << false;
    QTest::newRow("click with callback") << true << 0 << true;
    // A press and release 40 px apart counts as a drag, not a click, so even a registered callback
    // is not run.
    QTest::newRow("drag with callback") << true << 40 << false;
}

void TstVorNotificationManager::clicks()
{
    QFETCH(bool, withCallback);
    QFETCH(int, moveBy);
    QFETCH(bool, called);
    int id = -1;
    QPointer<VorWindow> window = showAndSettle(QStringLiteral("Click"), &id);
    QVERIFY(window);
    int calls = 0;
    if (withCallback)
        manager()->setClickCallback(id, [&calls]() { ++calls; });
    // Pressed 5 px in from the left and bottom edges, inside the window away from its close
    // button.
    const QPoint at(5, window->height() - 5);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(moveBy, 0));
    QCOMPARE(calls, called ? 1 : 0);
    if (called) {
        // A click that runs the callback also closes the notification, and its window is
        // destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!window, kCeiling);
    } else {
        // Lets any queued reaction to the click run before checking that the window is still up
        // and still counting down.
        QCoreApplication::processEvents();
        QVERIFY(window && window->isVisible());
        QVERIFY(hideTimer(window)->isActive());
    }
}

void TstVorNotificationManager::linkOpensThroughRegistryAndHides()
{
    m_ui->openedLinks.clear();
    const int id = manager()->showNotification(
        QStringLiteral("Link"), QStringLiteral("See <a href='https://example.org/new'>news</a>"),
        60);
    QPointer<VorWindow> window = notificationWindow(id);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), kCeiling);
    QLabel *text = nullptr;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String("href")))
            text = label;
    }
    QVERIFY(text);
    QCOMPARE(text->textFormat(), Qt::RichText);
    // The signal is emitted directly. The URL must reach TestUi's openedLinks unchanged, and the
    // window must then be destroyed.
    emit text->linkActivated(QStringLiteral("https://example.org/new"));
    QCOMPARE(m_ui->openedLinks, QStringList{QStringLiteral("https://example.org/new")});
    QTRY_VERIFY_WITH_TIMEOUT(!window, kCeiling);
}

void TstVorNotificationManager::closeButtonHides()
{
    int id = -1;
    QPointer<VorWindow> window = showAndSettle(QStringLiteral("Close"), &id);
    VorButton *close = window->findChild<VorButton *>(QStringLiteral("CloseButton"));
    QVERIFY(close);
    // A real mouse click, unlike the emitted signal in cleanup, also goes through the button's own
    // press handling.
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(!window, kCeiling);
}

void TstVorNotificationManager::timeoutHidesAndForgets()
{
    // One second plus the 500 ms added in intervals gives a 1500 ms countdown.
    const int id = manager()->showNotification(QStringLiteral("Soon"), QStringLiteral("B"), 1);
    QPointer<VorWindow> window = notificationWindow(id);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window && window->isVisible(), kCeiling);
    QTRY_VERIFY_WITH_TIMEOUT(!window, kCeiling);
    // The record is gone with its window: the id no longer answers.
    manager()->setClickCallback(id, [] { QFAIL("a forgotten notification was clicked"); });
}

void TstVorNotificationManager::unknownIdsDoNothing()
{
    // Neither an id never issued nor a negative one may disturb the next notification.
    manager()->setClickCallback(123456, [] {});
    manager()->setClickCallback(-1, [] {});
    int id = -1;
    QPointer<VorWindow> window = showAndSettle(QStringLiteral("Still"), &id);
    QVERIFY(window && window->isVisible());
}

void TstVorNotificationManager::managerClosesItsWindows()
{
    // A separate manager, not the fixture's instance; deleting it must destroy the windows it
    // showed.
    auto *own = new VorNotificationManager;
    own->showNotification(QStringLiteral("A"), QStringLiteral("B"), 60);
    const int id = own->showNotification(QStringLiteral("C"), QStringLiteral("D"), 60);
    QPointer<VorWindow> window = notificationWindow(id);
    QVERIFY(window);
    delete own;
    QTRY_VERIFY_WITH_TIMEOUT(!window, kCeiling);
}

void TstVorNotificationManager::outsideTextShownAsWritten_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    // Titles go in raw: markup characters and entities must show literally.
    QTest::newRow("bold tag") << "Cannot open <b>holiday</b>.mp4"
                              << "<b>holiday</b>.mp4";
    QTest::newRow("image tag") << "<img src=x>.mp4"
                               << "<img src=x>.mp4";
    // Names are passed through plainToHtml into the body, and must read back exactly as written.
    QTest::newRow("ampersand") << "Tom & Jerry"
                               << "Tom & Jerry.mp4";
    QTest::newRow("entity") << "a&lt;b"
                            << "a&lt;b.mp4";
}

void TstVorNotificationManager::outsideTextShownAsWritten()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    // The title is an outside string as it is; the text is the program's markup with the name
    // escaped into it.
    const int id = manager()->showNotification(
        title, QStringLiteral("Exported %1").arg(VorLabel::plainToHtml(name)), 60);
    QPointer<VorWindow> window = notificationWindow(id);
    QVERIFY(window);
    QStringList shown;
    for (QLabel *label : window->findChildren<QLabel *>())
        shown << shownLabelText(label);
    // On failure, the message lists every shown text separated by '|'.
    QVERIFY2(shown.contains(title), qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY2(shown.contains(QStringLiteral("Exported ") + name),
             qPrintable(shown.join(QLatin1Char('|'))));
}
// QTEST_MAIN supplies main; the moc include is needed because the test class is declared in this
// .cpp.
QTEST_MAIN(TstVorNotificationManager)
#include "tst_vornotificationmanager.moc"
