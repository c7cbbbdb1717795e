/*
 * Qt Test cases for the frameless VorWindow, run where no compositor exists, as the test's own
 * comments note. They build windows with various frame flags and check the children the
 * constructor makes, resizing by the window's own edges, drag moves from synthetic mouse events,
 * hover opacity, owned tool windows, setters, show and placement strategies, and geometry saved to
 * and read back from settings. initTestCase must run first, because it creates the settings object
 * under qApp that the geometry tests clear and read back. The mouse helper delivers one event
 * straight to a widget, and TestUi lets a test hand in its own window as the main window.
 */
#include "../shownlabeltext.h"
#include "tests/common/messagecapture.h"
#include "vordesktopapp/animators/vorgeometryanimator.h"
#include "vordesktopapp/animators/voropacityanimator.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/resizer.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/vortitlebar.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a mouse event at pos in w's coordinates, with its global position mapped from it, and
// delivers it synchronously with sendEvent, so its effect can be checked on the next line. The
// acting button is always Left; held gives the buttons still down after the event, which is
// NoButton for releases and plain hover moves.
void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// VorUi subclass whose createMainWindow returns whatever window the test stored in next, so
// savedGeometryKeys can make a chosen VorWindow the main window. The other overrides return a
// fixed renderer type and ignore update notices.
class TestUi : public VorUi
{
public:
    using VorUi::VorUi;
    // Window that createMainWindow returns; it stays null until a test sets it.
    VorWindow *next = nullptr;

    VorWindow::ShadowRendererType shadowRendererType() const override
    {
        return VorWindow::ShadowRendererType::DWM_API;
    }
    void showNewVersionAvailable(const QString &, const QString &, const QString &) override {}

protected:
    VorWindow *createMainWindow() override { return next; }
};

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data supplies the rows for the slot of
// the same name.
class TstVorWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void structure_data();
    void titleShownAsWritten_data();
    void titleShownAsWritten();
    void structure();
    void rendererWithoutCompositor();
    void margins();
    void edgeResizeWithoutCompositor();
    void dragThreshold();
    void doubleClickAboveCentralWidget();
    void hoverOpacity();
    void closeHidesTranslucentOwnedWindows();
    void setters();
    void showAndActivateStrategies();
    void showWithoutActivating();
    void nonResizableTakesLayoutSize();
    void savedGeometryKeys_data();
    void savedGeometryKeys();
    void readStateFallsBackToDefault();
    void visibleAnimated();
    void placeNearRectAnimatesVisibleWindow();

private:
    // Holds settings.ini for the whole run; QTemporaryDir removes the directory when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Created in initTestCase with qApp as its parent, so qApp owns it and the tests never delete
    // it.
    VorSettings *m_settings = nullptr;
};

void TstVorWindow::initTestCase()
{
    // A failure in initTestCase stops the whole run, so no test runs without a writable place for
    // the settings file.
    QVERIFY(m_dir.isValid());
    // The application's settings object is its child, as start-up makes it.
    m_settings = new VorSettings(m_dir.filePath("settings.ini"), QSettings::IniFormat, qApp);
}

// Each row gives the frame flags, whether a title bar is expected, its buttons() value, whether a
// Resizer child exists, and the layout's size constraint.
void TstVorWindow::structure_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("titleBar");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("resizer");
    QTest::addColumn<int>("constraint");
    QTest::newRow("none") << 0 << false << 0 << false << int(QLayout::SetMaximumSize);
    // buttons() is compared as a plain number here. In setters, showing the minimise button moves
    // it from 4 to 5.
    QTest::newRow("title bar") << int(VorWindow::HasTitleBar) << true << 4 << false
                               << int(QLayout::SetMaximumSize);
    // Offscreen no compositor runs: resizable windows resize by their own edges.
    QTest::newRow("main window") << 0x1F << true << 7 << false << int(QLayout::SetMinAndMaxSize);
    // Side-container flags must give a side widget; structure checks sideWidget() against the
    // HasSideContainer bit for every row.
    QTest::newRow("side container")
        << (0x20 | 0x10 | 0x4) << true << 5 << false << int(QLayout::SetMaximumSize);
}

// Uses the custom renderer, then checks the child widgets, the window flags and that background,
// border colour and border width equal the shared VorStyle values.
void TstVorWindow::structure()
{
    QFETCH(int, flags);
    QFETCH(bool, titleBar);
    QFETCH(int, buttons);
    QFETCH(bool, resizer);
    QFETCH(int, constraint);
    VorWindow window(flags, nullptr, VorWindow::ShadowRendererType::Custom_D2D_Compatible);
    QCOMPARE(window.frameFlags(), flags);
    QCOMPARE(bool(window.titleBar()), titleBar);
    if (titleBar)
        QCOMPARE(window.titleBar()->buttons(), buttons);
    // No row expects a Resizer: without a compositor even resizable windows handle their edges
    // themselves, as edgeResizeWithoutCompositor shows.
    QCOMPARE(bool(window.findChild<Resizer *>()), resizer);
    QCOMPARE(int(window.layout()->sizeConstraint()), constraint);
    QCOMPARE(window.centralWidget()->objectName(), QStringLiteral("CentralWidget"));
    QCOMPARE(bool(window.sideWidget()), bool(flags & VorWindow::HasSideContainer));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.windowFlags() & Qt::Window);
    QVERIFY(window.testAttribute(Qt::WA_NativeWindow));
    const VorStyle *style = VorStyle::instance();
    QCOMPARE(window.background(), QBrush(style->color(2)));
    QCOMPARE(window.borderColor(), style->color(3));
    QCOMPARE(window.borderWidthSetting(), style->metric(0));
}

// Asks for each of the four renderer types in turn and checks that the window falls back to the
// same compositor-free state every time.
void TstVorWindow::rendererWithoutCompositor()
{
    // Offscreen there is no compositor: every frame of our own loses its shadow; the
    // native frame is asked for in vain and says so.
    MessageCapture capture;
    for (auto type :
         {VorWindow::ShadowRendererType::Default, VorWindow::ShadowRendererType::DWM_API,
          VorWindow::ShadowRendererType::Custom_D2D_Compatible,
          VorWindow::ShadowRendererType::Not_Set}) {
        VorWindow window(VorWindow::Resizable, nullptr, type);
        // Whatever type is requested, the window ends with Not_Set, no DWM adapter and a shadow
        // size of 0. It also has mouse tracking on, which Qt needs before it delivers move events
        // with no button held, and those drive the edge cursor.
        QCOMPARE(window.shadowRendererType(), VorWindow::ShadowRendererType::Not_Set);
        QVERIFY(!window.dwmAdapter());
        QCOMPARE(window.shadowSize(), 0);
        QVERIFY(!window.findChild<Resizer *>());
        QVERIFY(window.hasMouseTracking());
    }
    // The warning is counted over all four constructions; exactly 2 means that only some of the
    // requested types raise it.
    QCOMPARE(capture.warnings.count(QStringLiteral(
                 "DWM is not available, use ShadowRendererType::Custom_D2D_Compatible")),
             2);
}

// Layout margins follow the border width: 3 on every side normally and 0 while maximised.
// borderWidthSetting keeps the configured 3 so that showNormal can put the margins back.
void TstVorWindow::margins()
{
    VorWindow window(VorWindow::Resizable);
    window.setBorderWidth(3);
    QCOMPARE(window.layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    window.resize(300, 200);
    window.showMaximized();
    // QTRY_ is used because the state change and the margin update both arrive through the event
    // loop.
    QTRY_VERIFY(window.isMaximized());
    QTRY_COMPARE(window.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(window.borderWidth(), 0);
    QCOMPARE(window.borderWidthSetting(), 3);
    window.showNormal();
    QTRY_COMPARE(window.layout()->contentsMargins(), QMargins(3, 3, 3, 3));
}

void TstVorWindow::edgeResizeWithoutCompositor()
{
    VorWindow window(VorWindow::Resizable | VorWindow::Movable);
    // The minimum central size gives the window a minimum width, which the left-edge drag below
    // runs into.
    window.centralWidget()->setMinimumSize(100, 80);
    window.setGeometry(200, 200, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    // Hovering an edge shows the resize cursor; leaving it restores the normal one.
    mouse(&window, QEvent::MouseMove, QPoint(1, 150), Qt::NoButton);
    // (1,150) lies in the left grip of the 400x300 window, (398,298) in the bottom-right corner,
    // and (50,150) in neither, so the cursor goes back to the arrow.
    QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);
    mouse(&window, QEvent::MouseMove, QPoint(398, 298), Qt::NoButton);
    QCOMPARE(window.cursor().shape(), Qt::SizeFDiagCursor);
    mouse(&window, QEvent::MouseMove, QPoint(50, 150), Qt::NoButton);
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    // Dragging the left edge keeps the right edge; the minimum size holds.
    mouse(&window, QEvent::MouseButtonPress, QPoint(1, 150), Qt::LeftButton);
    // Press at x=1 and move to x=51: the left edge moves 50 from 200 to 250, the width becomes
    // 400-50=350, and the right edge stays at 599.
    mouse(&window, QEvent::MouseMove, QPoint(51, 150), Qt::LeftButton);
    QCOMPARE(window.geometry(), QRect(250, 200, 350, 300));
    // x=1001 asks for a width below the minimum. The width is clamped to minimumWidth while the
    // right edge stays at 599, so the left edge becomes 600-minimumWidth.
    mouse(&window, QEvent::MouseMove, QPoint(1001, 150), Qt::LeftButton);
    QCOMPARE(window.width(), window.minimumWidth());
    QCOMPARE(window.geometry().right(), 599);
    mouse(&window, QEvent::MouseButtonRelease, QPoint(1001, 150), Qt::NoButton);
    // A press away from the edges moves the window instead.
    const QRect before = window.geometry();
    // (20,20) is past the edge grip, so the press starts a move. The window follows the total
    // offset from the press point: 60-20 and 30-20 give a move of (40,10).
    mouse(&window, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    mouse(&window, QEvent::MouseMove, QPoint(40, 20), Qt::LeftButton);
    mouse(&window, QEvent::MouseMove, QPoint(60, 30), Qt::LeftButton);
    mouse(&window, QEvent::MouseButtonRelease, QPoint(60, 30), Qt::NoButton);
    QCOMPARE(window.geometry(), before.translated(40, 10));
}

void TstVorWindow::dragThreshold()
{
    VorWindow window(VorWindow::Movable | VorWindow::HasTitleBar);
    window.setGeometry(200, 200, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    const QPoint start = window.pos();
    mouse(&window, QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(&window, QEvent::MouseMove, QPoint(22, 7), Qt::LeftButton); // 4: not yet
    // Repeating the same point checks that a second event there still does not start the drag.
    mouse(&window, QEvent::MouseMove, QPoint(22, 7), Qt::LeftButton);
    QCOMPARE(window.pos(), start);
    // The offset from the press is now (10,0), past the threshold. The window then follows the
    // total offset from the press point, so at (60,25) it has moved (40,20) and not (30,20).
    mouse(&window, QEvent::MouseMove, QPoint(30, 5), Qt::LeftButton); // starts the drag
    mouse(&window, QEvent::MouseMove, QPoint(60, 25), Qt::LeftButton);
    QCOMPARE(window.pos(), start + QPoint(40, 20));
    mouse(&window, QEvent::MouseButtonRelease, QPoint(60, 25), Qt::NoButton);
    // After release moves do nothing; a press-release without moving leaves it in place.
    const QPoint moved = window.pos();
    // A move with no button held after the release must not move the window.
    mouse(&window, QEvent::MouseMove, QPoint(90, 90), Qt::NoButton);
    mouse(&window, QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(&window, QEvent::MouseButtonRelease, QPoint(20, 5), Qt::NoButton);
    QCOMPARE(window.pos(), moved);

    // Flags 0: no drag at all.
    VorWindow still(0);
    still.setGeometry(200, 200, 300, 200);
    still.show();
    mouse(&still, QEvent::MouseButtonPress, QPoint(20, 5), Qt::LeftButton);
    mouse(&still, QEvent::MouseMove, QPoint(60, 60), Qt::LeftButton);
    mouse(&still, QEvent::MouseMove, QPoint(90, 90), Qt::LeftButton);
    // With flags 0 the position must equal the set position exactly after both moves.
    QCOMPARE(still.pos(), QPoint(200, 200));
}

void TstVorWindow::doubleClickAboveCentralWidget()
{
    VorWindow window(VorWindow::HasTitleBar | VorWindow::MaximizeButton);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    // The central widget's top is the boundary: a double click above it toggles maximise, and one
    // below it does nothing.
    const int top = window.centralWidget()->y();
    QVERIFY(top > 1);
    mouse(&window, QEvent::MouseButtonDblClick, QPoint(50, top + 5), Qt::LeftButton);
    QVERIFY(!window.isMaximized());
    mouse(&window, QEvent::MouseButtonDblClick, QPoint(50, top - 1), Qt::LeftButton);
    QTRY_VERIFY(window.isMaximized());
    // While maximised, the title bar shows the restore button in place of the maximise button.
    QVERIFY(window.titleBar()->restoreButton()->isVisibleTo(window.titleBar()));
    QVERIFY(!window.titleBar()->button(VorTitleBar::Maximize)->isVisibleTo(window.titleBar()));
    // y=2 is above the central widget, so this double click restores the window.
    mouse(&window, QEvent::MouseButtonDblClick, QPoint(50, 2), Qt::LeftButton);
    QTRY_VERIFY(!window.isMaximized());

    // Without the maximise button double clicks are ignored.
    VorWindow plain(VorWindow::HasTitleBar);
    plain.resize(300, 200);
    plain.show();
    mouse(&plain, QEvent::MouseButtonDblClick, QPoint(50, 2), Qt::LeftButton);
    QVERIFY(!plain.isMaximized());
}

// Leaving animates the opacity down to the idle value and entering animates it back to 1.0. The
// test waits for the opacity animator to stop before it reads the value.
void TstVorWindow::hoverOpacity()
{
    VorWindow window;
    window.resize(100, 100);
    window.show();
    QSignalSpy hovered(&window, &VorWindow::hovered);
    QSignalSpy leaved(&window, &VorWindow::leaved);
    // The idle opacity of 0.8 is what the leave event below fades the window to.
    window.setIdleOpacity(0.8);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window, &leave);
    QTRY_VERIFY(!window.opacityAnimator()->isRunning());
    QVERIFY(qAbs(window.windowOpacity() - 0.8) < 0.01);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&window, &enter);
    QVERIFY(window.isHovered());
    QTRY_VERIFY(!window.opacityAnimator()->isRunning());
    QVERIFY(qAbs(window.windowOpacity() - 1.0) < 0.01);
    // One enter and one leave so far, so each signal fired exactly once.
    QCOMPARE(hovered.count(), 1);
    QCOMPARE(leaved.count(), 1);
    // Disabled: no hovered signal, leave still reported.
    window.setEnabled(false);
    QApplication::sendEvent(&window, &enter);
    // The enter event sent while disabled leaves the hovered count at 1.
    QCOMPARE(hovered.count(), 1);
    QApplication::sendEvent(&window, &leave);
    QCOMPARE(leaved.count(), 2);
}

void TstVorWindow::closeHidesTranslucentOwnedWindows()
{
    VorWindow window(VorWindow::Resizable);
    window.resize(200, 150);
    // A Resizer is made by hand, because without a compositor the window does not create one.
    auto *resizer = new Resizer(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    QTRY_VERIFY(resizer->isVisible());
    // Tool windows parented to the window count as its owned windows. Only the one with
    // WA_TranslucentBackground counts as translucent.
    auto *translucent = new QWidget(&window, Qt::Tool);
    translucent->setAttribute(Qt::WA_TranslucentBackground);
    translucent->show();
    auto *opaque = new QWidget(&window, Qt::Tool);
    opaque->show();
    QVERIFY(VorWindow::ownedWindows(&window).contains(translucent));
    QVERIFY(VorWindow::isTranslucentWindow(translucent));
    QVERIFY(!VorWindow::isTranslucentWindow(opaque));
    // Minimising hides only the resize borders and the shadow.
    window.showMinimized();
    // The hand-made Resizer hides while minimised, but the translucent tool window stays visible.
    QTRY_VERIFY(!resizer->isVisible());
    QVERIFY(translucent->isVisible());
    window.showNormal();
    QTRY_VERIFY(resizer->isVisible());
    // close hides the translucent owned window but leaves the opaque one showing.
    window.close();
    QVERIFY(!translucent->isVisible());
    QVERIFY(opaque->isVisible());
}

void TstVorWindow::titleShownAsWritten_data()
{
    // The titles contain markup tags and character entities that must appear literally in the
    // title bar.
    QTest::addColumn<QString>("title");
    QTest::newRow("bold tag") << "<b>holiday</b>.vve";
    QTest::newRow("image tag") << "<img src=x>.mp4";
    QTest::newRow("entity") << "a&lt;b &amp; c";
}

void TstVorWindow::titleShownAsWritten()
{
    // Project and file names become window titles.
    QFETCH(QString, title);
    VorWindow window(VorWindow::HasTitleBar);
    window.setTitle(title);
    // Compares the text the title label shows with the raw title, so any rich-text interpretation
    // of the tags or entities would fail.
    QCOMPARE(shownLabelText(window.titleBar()->titleLabel()), title);
}

void TstVorWindow::setters()
{
    VorWindow window(VorWindow::HasTitleBar | VorWindow::HasSideContainer);
    window.setTitle(QStringLiteral("Title"));
    QCOMPARE(window.titleBar()->titleLabel()->text(), QStringLiteral("Title"));
    window.setMinimizeButtonVisible(true);
    QCOMPARE(window.titleBar()->buttons(), 5);
    // Setting the same visibility a second time leaves the value at 5.
    window.setMinimizeButtonVisible(true);
    QCOMPARE(window.titleBar()->buttons(), 5);
    window.setMinimizeButtonVisible(false);
    QCOMPARE(window.titleBar()->buttons(), 4);
    QPointer<QWidget> oldCentral = window.centralWidget();
    auto *central = new QWidget;
    // Passing null to setCentralWidget afterwards is ignored and keeps central. The replaced
    // default widget is destroyed, possibly only after the event loop runs, which is why QPointer
    // and QTRY_ are used.
    window.setCentralWidget(central);
    window.setCentralWidget(nullptr);
    QCOMPARE(window.centralWidget(), central);
    QTRY_VERIFY(oldCentral.isNull());
    QPointer<QWidget> oldSide = window.sideWidget();
    auto *side = new QWidget;
    // setSideWidget replaces and destroys the previous side widget in the same way.
    window.setSideWidget(side, 0, Qt::AlignTop);
    QCOMPARE(window.sideWidget(), side);
    QTRY_VERIFY(oldSide.isNull());
    window.setNoActivate(true);
    QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
    VorWindow::setStayOnTop(&window, true);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Hiding from the taskbar turns the window into a Tool window. Qt::Tool includes the Window
    // bit, so the checks below confirm that the full Tool pattern is gone while Window remains.
    VorWindow::setShowInTaskbar(&window, false);
    QCOMPARE(window.windowFlags() & Qt::Tool, Qt::Tool);
    VorWindow::setShowInTaskbar(&window, true);
    QVERIFY(window.windowFlags() & Qt::Window);
    QVERIFY((window.windowFlags() & Qt::Tool) != Qt::Tool);
    // Setters that need a shadow do nothing without one.
    window.setShadowSize(30);
    QCOMPARE(window.shadowSize(), 0);
    QVERIFY(!window.shadowColor().isValid());
}

void TstVorWindow::showAndActivateStrategies()
{
    // Placement is checked against the primary screen's available area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    VorWindow window;
    window.centralWidget()->setFixedSize(200, 100);
    // The cursor sits 10 px left of the work area's right edge, so a 200 px wide window placed at
    // the cursor would overflow and is shifted left.
    QCursor::setPos(area.right() - 10, area.center().y());
    window.showAndActivate(VorWindow::CursorPos, false);
    QVERIFY(window.isVisible());
    // Pushed back left from the cursor: its last column is the work area's last column.
    QVERIFY(window.geometry().left() < area.right() - 10);
    // The window's right edge equals area.right() (both are last-column values), and its top stays
    // at the cursor's y.
    QCOMPARE(window.geometry().right(), area.right());
    QCOMPARE(window.geometry().top(), area.center().y());

    // A dialog whose parent is minimised restores the parent first and centres on it.
    VorWindow parent;
    // The parent is minimised so that showing the child has to restore it.
    parent.setGeometry(area.x() + 100, area.y() + 100, 600, 400);
    parent.showMinimized();
    QTRY_VERIFY(parent.isMinimized());
    VorWindow child(0, &parent);
    child.centralWidget()->setFixedSize(100, 50);
    child.showAndActivate(VorWindow::CenteredOnParent, false);
    QTRY_VERIFY(!parent.isMinimized());
    // Centres must match exactly, so the child is centred on the parent's restored geometry.
    QCOMPARE(child.geometry().center(), parent.geometry().center());
}

// A window with setNoActivate shown through showAndActivate leaves the other window active, while
// the same call on a plain window makes that window active.
void TstVorWindow::showWithoutActivating()
{
    VorWindow other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    VorWindow window;
    window.setNoActivate(true);
    window.showAndActivate(VorWindow::NoChange, true);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isActiveWindow());
    QVERIFY(other.isActiveWindow());
    VorWindow active;
    active.showAndActivate(VorWindow::NoChange, true);
    QTRY_VERIFY(active.isActiveWindow());
}

// A window without Resizable is sized to its layout size hint when shown, overriding the earlier
// 50x50 resize. A resizable window keeps its 500x400.
void TstVorWindow::nonResizableTakesLayoutSize()
{
    VorWindow fixed;
    fixed.centralWidget()->setMinimumSize(250, 120);
    fixed.resize(50, 50);
    // The hint is read before showing, so the comparison is against what the layout asks for.
    const QSize expected = VorWindow::layoutSizeHint(&fixed);
    fixed.showAndActivate(VorWindow::NoChange, false);
    QCOMPARE(fixed.size(), expected);
    VorWindow resizable(VorWindow::Resizable);
    resizable.resize(500, 400);
    resizable.showAndActivate(VorWindow::NoChange, false);
    QCOMPARE(resizable.size(), QSize(500, 400));
}

// Rows list the settings keys expected after writeState, in sorted order: a dialog writes only its
// objectName plus _Geometry, and the main window also writes lastScreen.
void TstVorWindow::savedGeometryKeys_data()
{
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("dialog") << false << QStringList{QStringLiteral("SomeDialog_Geometry")};
    QTest::newRow("main window") << true
                                 << QStringList{QStringLiteral("SomeDialog_Geometry"),
                                                QStringLiteral("lastScreen")};
}

void TstVorWindow::savedGeometryKeys()
{
    QFETCH(bool, mainWindow);
    QFETCH(QStringList, keys);
    // The settings are cleared so that allKeys holds only what this test writes.
    m_settings->clear();
    TestUi ui;
    auto *window = new VorWindow(VorWindow::Resizable);
    window->setObjectName(QStringLiteral("SomeDialog"));
    if (mainWindow) {
        // ui takes this window as its main window through TestUi::next.
        ui.next = window;
        ui.createMainWindowIfNotExists();
    }
    // The screen number starts out different, so the main window writes it once.
    m_settings->set_lastScreen(7);
    // For the dialog row the lastScreen key is removed again, so only the geometry key is left to
    // compare.
    if (!mainWindow)
        m_settings->remove(QStringLiteral("lastScreen"));
    QSignalSpy screenChanged(m_settings, &VorSettings::lastScreenChanged);
    window->setGeometry(120, 130, 321, 222);
    QVERIFY(!VorWindow::hasSavedGeometry(window));
    // writeState is called twice. The keys are not duplicated, and lastScreenChanged fires once
    // because the second write finds the same screen already stored.
    window->writeState();
    window->writeState();
    QStringList written = m_settings->allKeys();
    written.sort();
    QCOMPARE(written, keys);
    QCOMPARE(screenChanged.count(), mainWindow ? 1 : 0);
    // The screen number written here is 0.
    if (mainWindow)
        QCOMPARE(m_settings->get_lastScreen(), 0);
    QVERIFY(VorWindow::hasSavedGeometry(window));
    QVERIFY(!VorWindow::savedGeometry(window).isEmpty());

    // A new window of the same name comes back where the old one was.
    VorWindow again(VorWindow::Resizable);
    again.setObjectName(QStringLiteral("SomeDialog"));
    // readState finds the saved geometry by the shared object name.
    again.readState();
    QCOMPARE(again.geometry(), QRect(120, 130, 321, 222));
    // Only the dialog row deletes the window itself; in the main-window row it was handed to ui.
    if (!mainWindow)
        delete window;
}

void TstVorWindow::readStateFallsBackToDefault()
{
    m_settings->clear();
    // Bytes that are not a valid geometry are stored under the window's key.
    m_settings->setValue(QStringLiteral("Broken_Geometry"), QByteArray("not a geometry"));
    VorWindow window(VorWindow::Resizable);
    window.setObjectName(QStringLiteral("Broken"));
    window.setMinimumSize(300, 200);
    // readState falls back to the default: the minimum size, centred in the primary work area.
    window.readState();
    QCOMPARE(window.size(), QSize(300, 200));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window.geometry().center(), area.center());

    // One already moved by the program keeps its place; a maximised one is left alone.
    VorWindow moved(VorWindow::Resizable);
    moved.setMinimumSize(300, 200);
    moved.move(10, 20);
    moved.resizeToDefaultSize();
    QCOMPARE(moved.pos(), QPoint(10, 20));
    QCOMPARE(moved.size(), QSize(300, 200));
    VorWindow maximized(VorWindow::Resizable);
    maximized.setWindowState(Qt::WindowMaximized);
    // The resize happens while maximised, giving a size that resizeToDefaultSize must leave
    // unchanged.
    maximized.resize(123, 45);
    maximized.resizeToDefaultSize();
    QCOMPARE(maximized.size(), QSize(123, 45));
}

// Animated showing fades up to the idle opacity, 0.9, not to 1.0. fadeOut takes the opacity to 0,
// and showing again without animation sets 0.9 at once.
void TstVorWindow::visibleAnimated()
{
    VorWindow window;
    window.resize(100, 80);
    window.setIdleOpacity(0.9);
    VorWindow::setVisibleAnimated(&window, true, true);
    QVERIFY(window.isVisible());
    QTRY_VERIFY(!window.opacityAnimator()->isRunning());
    QVERIFY(qAbs(window.windowOpacity() - 0.9) < 0.01);
    window.fadeOut();
    QTRY_VERIFY(!window.opacityAnimator()->isRunning());
    QVERIFY(window.windowOpacity() < 0.01);
    VorWindow::setVisibleAnimated(&window, true, false);
    QVERIFY(window.isVisible());
    QVERIFY(qAbs(window.windowOpacity() - 0.9) < 0.01);
}

// The first placement of a hidden popup shows it with a fade to full opacity. Placing it again
// while visible moves it through the geometry animator.
void TstVorWindow::placeNearRectAnimatesVisibleWindow()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    VorWindow popup;
    popup.centralWidget()->setFixedSize(80, 60);
    const QRect anchor(area.x() + 100, area.y() + 100, 40, 10);
    // placeNearRect returns the edge it actually used. Here it is the requested bottom edge,
    // because the popup fits below the anchor.
    QCOMPARE(
        popup.placeNearRect(nullptr, anchor, Qt::BottomEdge, Qt::AlignLeft, true, QPoint(0, 0), 1),
        Qt::BottomEdge);
    QVERIFY(popup.isVisible());
    QTRY_VERIFY(!popup.opacityAnimator()->isRunning());
    QVERIFY(qAbs(popup.windowOpacity() - 1.0) < 0.01);
    // QRect::bottom is the last row of the anchor, so bottom()+1 is the first row under it.
    QCOMPARE(popup.geometry().top(), anchor.bottom() + 1);
    const QRect second(area.x() + 300, area.y() + 200, 40, 10);
    popup.placeNearRect(nullptr, second, Qt::BottomEdge, Qt::AlignLeft, true, QPoint(0, 0), 1);
    QTRY_VERIFY(!popup.geometryAnimator()->isRunning());
    QCOMPARE(popup.geometry().topLeft(), QPoint(second.left(), second.bottom() + 1));
}

// Creates the QApplication and runs every private slot of the test object.
QTEST_MAIN(TstVorWindow)
#include "tst_vorwindow.moc"
