#include "tests/common/messagecapture.h"
#include "vordesktopapp/painting/voricon.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorsplash.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <functional>

// The application object answers whether a main window follows the splash.
class SplashTestApp : public QApplication
{
    Q_OBJECT

public:
    using QApplication::QApplication;
    Q_INVOKABLE bool isMainWindowNeeded() const { return mainWindowNeeded; }
    bool mainWindowNeeded = true;
};

class TestUi : public VorUi
{
public:
    using VorUi::VorUi;

    VorWindow::ShadowRendererType shadowRendererType() const override
    {
        return VorWindow::ShadowRendererType::DWM_API;
    }
    void showNewVersionAvailable(const QString &, const QString &, const QString &) override {}

protected:
    VorWindow *createMainWindow() override
    {
        auto *window = new VorWindow(VorWindow::HasTitleBar);
        window->resize(200, 100);
        return window;
    }
};

namespace {

// Stands for a modal box opened meanwhile: runs a loop of its own until the splash is gone, or
// the ceiling. Whether the splash went under it.
bool boxUntilGone(const QPointer<VorSplash> &splash)
{
    QEventLoop box;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (splash.isNull())
            box.quit();
    });
    poll.start(5);
    QTimer::singleShot(TestWaits::kCeilingMs, &box, &QEventLoop::quit);
    box.exec();
    return splash.isNull();
}

} // namespace

class TstVorSplash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rects_data();
    void rects();
    void rectsFollowScreenRatio();
    void dotsCycle();
    void missingScreenCentresOnPrimary();
    void closesWithoutMainWindow();
    void finishesIntoExistingMainWindow();
    void waitsForMainWindow();
    void waitsForUiRegistry();
    void handsOverWhileABoxIsUp();
    void goesWhileABoxOpensAsItCloses();
    void splashPicture();

private:
    SplashTestApp *app() const { return static_cast<SplashTestApp *>(qApp); }
    static VorSplash *makeSplash(int minDuration, const QPoint &textOffset = QPoint(),
                                 const QPoint &versionOffset = QPoint())
    {
        QPixmap pixmap(640, 400);
        pixmap.fill(Qt::darkBlue);
        return new VorSplash(QGuiApplication::primaryScreen()->availableGeometry(), pixmap,
                             QStringLiteral("2.4.5"), minDuration, 0, 0, 3, textOffset,
                             versionOffset, QColor(), QColor());
    }
};

void TstVorSplash::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vor.splash.debug=true"));
}

void TstVorSplash::rects_data()
{
    QTest::addColumn<QPoint>("textOffset");
    QTest::addColumn<QPoint>("versionOffset");
    QTest::addColumn<QRect>("textRect");
    QTest::addColumn<QRect>("versionRect");
    QTest::newRow("null offsets") << QPoint() << QPoint() << QRect(105, 0, 535, 354)
                                  << QRect(0, 0, 620, 380);
    QTest::newRow("program offsets")
        << QPoint(283, 137) << QPoint(24, 15) << QRect(283, 0, 357, 263) << QRect(0, 0, 616, 385);
}

void TstVorSplash::rects()
{
    QFETCH(QPoint, textOffset);
    QFETCH(QPoint, versionOffset);
    QPointer<VorSplash> splash = makeSplash(1000000, textOffset, versionOffset);
    QFETCH(QRect, textRect);
    QFETCH(QRect, versionRect);
    QCOMPARE(splash->textRect(), textRect);
    QCOMPARE(splash->versionRect(), versionRect);
    QCOMPARE(splash->versionText(), QStringLiteral("v2.4.5"));
    QVERIFY(splash->testAttribute(Qt::WA_DeleteOnClose));
    splash->close();
    QTRY_VERIFY(splash.isNull());
}

void TstVorSplash::rectsFollowScreenRatio()
{
    // Run once more with QT_SCALE_FACTOR=2: a 1000 x 600 picture is then laid out on 500 x 300.
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QPixmap pixmap(1000, 600);
    pixmap.fill(Qt::black);
    QPointer<VorSplash> splash = new VorSplash(
        QGuiApplication::primaryScreen()->availableGeometry(), pixmap, QStringLiteral("1"), 1000000,
        0, 0, 3, QPoint(), QPoint(), QColor(), QColor());
    const QSize logical(qRound(1000 / ratio), qRound(600 / ratio));
    QCOMPARE(splash->textRect(), QRect(105, 0, logical.width() - 105, logical.height() - 46));
    QCOMPARE(splash->versionRect(), QRect(0, 0, logical.width() - 20, logical.height() - 20));
    if (qFuzzyCompare(ratio, 2.0))
        QCOMPARE(splash->versionRect(), QRect(0, 0, 480, 280));
    splash->close();
    QTRY_VERIFY(splash.isNull());
}

void TstVorSplash::dotsCycle()
{
    MessageCapture capture;
    QPointer<VorSplash> splash = makeSplash(1000000);
    splash->show();
    const auto lines = [&] {
        QStringList result;
        for (const QString &m : capture.debugs)
            if (m.startsWith(QLatin1String("Animate dots:")))
                result << m;
        return result;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lines().size() >= 5, TestWaits::kCeilingMs);
    const QStringList expected = {QStringLiteral("Animate dots: \"Loading\""),
                                  QStringLiteral("Animate dots: \"Loading.\""),
                                  QStringLiteral("Animate dots: \"Loading..\""),
                                  QStringLiteral("Animate dots: \"Loading...\""),
                                  QStringLiteral("Animate dots: \"Loading\"")};
    QCOMPARE(lines().mid(0, 5), expected);
    splash->close();
    QTRY_VERIFY(splash.isNull());
}

void TstVorSplash::missingScreenCentresOnPrimary()
{
    QPixmap pixmap(300, 200);
    pixmap.fill(Qt::black);
    auto *splash = new VorSplash(QRect(-50000, -50000, 100, 100), pixmap, QStringLiteral("1"),
                                 1000000, 0, 0, 3, QPoint(), QPoint(), QColor(), QColor());
    QPointer<VorSplash> guard = splash;
    QCOMPARE(splash->geometry().center(),
             QGuiApplication::primaryScreen()->availableGeometry().center());
    splash->close();
    QTRY_VERIFY(guard.isNull());
}

void TstVorSplash::closesWithoutMainWindow()
{
    app()->mainWindowNeeded = false;
    QPointer<VorSplash> splash = makeSplash(0);
    QSignalSpy reached(splash.data(), &VorSplash::minDurationReached);
    splash->show();
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), TestWaits::kCeilingMs);
    QCOMPARE(reached.count(), 1);
    app()->mainWindowNeeded = true;
}

void TstVorSplash::finishesIntoExistingMainWindow()
{
    TestUi ui;
    ui.createMainWindowIfNotExists();
    QVERIFY(ui.mainWindow());
    QVERIFY(!ui.mainWindow()->isVisible());
    QPointer<VorSplash> splash = makeSplash(0);
    splash->show();
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), TestWaits::kCeilingMs);
    QVERIFY(ui.mainWindow()->isVisible());
}

void TstVorSplash::waitsForMainWindow()
{
    TestUi ui;
    MessageCapture capture;
    QPointer<VorSplash> splash = makeSplash(0);
    splash->show();
    QTRY_VERIFY_WITH_TIMEOUT(
        capture.infos.contains(
            QStringLiteral("Main window still not exists, connect to vorUi->mainWindowCreated()")),
        TestWaits::kCeilingMs);
    // Still up and animating until the window arrives.
    const int ticks = capture.debugs.size();
    QTRY_VERIFY_WITH_TIMEOUT(capture.debugs.size() > ticks + 2, TestWaits::kCeilingMs);
    QVERIFY(!splash.isNull());
    ui.createMainWindowIfNotExists();
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), TestWaits::kCeilingMs);
    QVERIFY(ui.mainWindow()->isVisible());
}

// On a loaded machine the minimum time can pass while start-up still works before the UI
// registry exists: the splash must still hand over once the registry and its window come.
void TstVorSplash::waitsForUiRegistry()
{
    QVERIFY(!VorUi::instance());
    MessageCapture capture;
    QPointer<VorSplash> splash = makeSplash(0);
    QSignalSpy reached(splash.data(), &VorSplash::minDurationReached);
    splash->show();
    QTRY_VERIFY2_WITH_TIMEOUT(reached.count() == 1, "the splash's minimum time reached",
                              TestWaits::kCeilingMs);
    // Handled (queued) and a few more animation ticks while no registry exists.
    const int ticks = capture.debugs.size();
    QTRY_VERIFY2_WITH_TIMEOUT(capture.debugs.size() > ticks + 2,
                              "animation ticks after the minimum time", TestWaits::kCeilingMs);
    QVERIFY(!splash.isNull());
    TestUi ui;
    ui.createMainWindowIfNotExists();
    QTRY_VERIFY2_WITH_TIMEOUT(splash.isNull(), "the splash handing over to the main window",
                              TestWaits::kCeilingMs);
    QVERIFY(ui.mainWindow()->isVisible());
}

// A box that a timer raises right after the main window shows runs its own event loop until the
// user answers: the splash must go meanwhile, not stay on the screen behind the box.
void TstVorSplash::handsOverWhileABoxIsUp()
{
    TestUi ui;
    ui.createMainWindowIfNotExists();
    QPointer<VorSplash> splash = makeSplash(0);
    bool boxShown = false;
    bool splashGoneUnderBox = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (boxShown || !ui.mainWindow()->isVisible())
            return;
        boxShown = true;
        splashGoneUnderBox = boxUntilGone(splash);
    });
    watch.start();
    splash->show();
    QTRY_VERIFY2_WITH_TIMEOUT(boxShown, "the main window shown", TestWaits::kCeilingMs);
    QVERIFY2(splashGoneUnderBox, "the splash went while the box was up");
    QVERIFY(ui.mainWindow()->isVisible());
}

namespace {

// Calls its function once, when the watched widget hides.
class HideWatcher : public QObject
{
public:
    explicit HideWatcher(std::function<void()> onHide) : m_onHide(std::move(onHide)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && m_onHide) {
            const auto f = std::move(m_onHide);
            m_onHide = nullptr;
            f();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onHide;
};

} // namespace

// A box raised in the very turn of the event loop in which the splash closes (a timer's warning
// due just then) runs a loop of its own, which holds back deletes deferred to the loop it was
// opened from. Start-up counts as finished only once the splash is gone: it must go meanwhile.
void TstVorSplash::goesWhileABoxOpensAsItCloses()
{
    TestUi ui;
    ui.createMainWindowIfNotExists();
    QPointer<VorSplash> splash = makeSplash(0);
    QSignalSpy destroyed(splash.data(), &QObject::destroyed);
    bool boxShown = false;
    bool splashGoneUnderBox = false;
    HideWatcher watcher([&] {
        QMetaObject::invokeMethod(
            this,
            [&] {
                boxShown = true;
                splashGoneUnderBox = boxUntilGone(splash);
            },
            Qt::QueuedConnection);
    });
    splash->installEventFilter(&watcher);
    splash->show();
    QTRY_VERIFY2_WITH_TIMEOUT(boxShown, "the splash closed and the box up", TestWaits::kCeilingMs);
    QVERIFY2(splashGoneUnderBox, "the splash went while the box was up");
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(ui.mainWindow()->isVisible());
}

void TstVorSplash::splashPicture()
{
    // The program's picture is our own SVG, compiled into the library.
    VorWindow window; // registers the window resources
    const VorIcon icon = VorIconsProvider::instance()->icon(QStringLiteral(":/splash.svg"));
    const QPixmap pixmap = icon.pixmap(1.0, QSize(), QColor(), VorPainting::Normal);
    QCOMPARE(pixmap.size(), QSize(640, 400));
    for (const char *name : {"WindowMinimize", "WindowMaximize", "WindowRestore", "WindowClose"})
        QVERIFY2(!QPixmap(QStringLiteral(":/vorui/subcontrols/%1.png").arg(QLatin1String(name)))
                      .isNull(),
                 name);
}

int main(int argc, char **argv)
{
    SplashTestApp app(argc, argv);
    TstVorSplash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vorsplash.moc"
