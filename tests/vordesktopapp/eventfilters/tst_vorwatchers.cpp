/*
 * Checks four event-filter helpers against real widgets. VorChildWatcher is checked for its
 * signals when children are added, removed, entered and left. VorGeometryWatcher is checked for
 * its local and global geometry, visibility and parent signals. VorGlobalMouseWatcher is checked
 * for its shared process-wide hook and native-pixel coordinates, followed by mapFromNativeScreen
 * and VorScrollAreaWatcher's hover tracking while content scrolls. Enter and leave events are
 * mostly sent by hand with sendEvent, so the spies can be read as soon as it returns. Tests that
 * need a shown window wait for it to be exposed, or poll with the QTRY_ macros.
 */
#include "vordesktopapp/eventfilters/vorchildwatcher.h"
#include "vordesktopapp/eventfilters/vorgeometrywatcher.h"
#include "vordesktopapp/eventfilters/vorglobalmousewatcher.h"
#include "vordesktopapp/eventfilters/vorscrollareawatcher.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Records enter and leave events a widget receives.
class HoverRecorder : public QObject
{
public:
    // Records only enter and leave events, by object name, and returns false so every event still
    // reaches the row widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Enter)
            log << QStringLiteral("enter ") + watched->objectName();
        else if (event->type() == QEvent::Leave)
            log << QStringLiteral("leave ") + watched->objectName();
        return false;
    }
    QStringList log;
};

} // namespace

class TstVorWatchers : public QObject
{
    Q_OBJECT

private slots:
    void childWatcherWithoutFlagsWatchesNothing();
    void childWatcherAddRemove();
    void childWatcherEnterLeave();
    void childWatcherRecursive();
    void childWatcherReparent();
    void geometryFirstShow();
    void geometryModeZeroHasNoGlobal();
    void geometryModeOneFollowsWindow();
    void geometryParentChange();
    void globalMouseSharesOneHook();
    void globalMouseReportsMovesAndPresses();
    void mapFromNativeScreen();
    void scrollAreaHoverFollowsContent();
};

void TstVorWatchers::childWatcherWithoutFlagsWatchesNothing()
{
    QWidget parent;
    // Recursive alone, without any Watch flag, reports nothing, not even a new child widget.
    VorChildWatcher watcher(VorChildWatcher::Recursive, &parent);
    QSignalSpy added(&watcher, &VorChildWatcher::childWidgetAdded);
    new QWidget(&parent);
    QCOMPARE(added.count(), 0);
}

void TstVorWatchers::childWatcherAddRemove()
{
    QWidget parent;
    VorChildWatcher watcher(VorChildWatcher::WatchAdded, &parent);
    QSignalSpy added(&watcher, &VorChildWatcher::childWidgetAdded);
    QSignalSpy removed(&watcher, &VorChildWatcher::childWidgetRemoved);
    auto *child = new QWidget(&parent);
    new QTimer(&parent);
    // The QTimer child is ignored; only the widget is counted, so the count stays at 1.
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().value<QWidget *>(), child);
    // WatchAdded alone also reports removals.
    delete child;
    QCOMPARE(removed.count(), 1);
}

void TstVorWatchers::childWatcherEnterLeave()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    VorChildWatcher watcher(VorChildWatcher::WatchEnter, &parent);
    QSignalSpy entered(&watcher, &VorChildWatcher::childWidgetEntered);
    QSignalSpy left(&watcher, &VorChildWatcher::childWidgetLeaved);
    // A child added later joins the set.
    auto *later = new QWidget(&parent);
    // The events go straight to the widget, so the counts are final as soon as sendEvent returns.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(later, &enter);
    QCoreApplication::sendEvent(later, &leave);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(left.count(), 1);
    // The watched widget itself is not reported, nor a child present before without Recursive.
    QCoreApplication::sendEvent(&parent, &enter);
    QCoreApplication::sendEvent(child, &enter);
    QCOMPARE(entered.count(), 1);
}

void TstVorWatchers::childWatcherRecursive()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    auto *grandChild = new QWidget(child);
    // With Recursive, a grandchild that existed before the watcher is watched too. A widget
    // created deeper still is reported as added even without WatchAdded, and is then watched.
    VorChildWatcher watcher(
        VorChildWatcher::Flags(VorChildWatcher::WatchEnter | VorChildWatcher::Recursive), &parent);
    QSignalSpy entered(&watcher, &VorChildWatcher::childWidgetEntered);
    QSignalSpy added(&watcher, &VorChildWatcher::childWidgetAdded);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(grandChild, &enter);
    QCOMPARE(entered.count(), 1);
    auto *deep = new QWidget(grandChild);
    QCOMPARE(added.count(), 1);
    QCoreApplication::sendEvent(deep, &enter);
    QCOMPARE(entered.count(), 2);
}

void TstVorWatchers::childWatcherReparent()
{
    QWidget parent, other;
    auto *child = new QWidget(&parent);
    VorChildWatcher watcher(
        VorChildWatcher::Flags(VorChildWatcher::WatchEnter | VorChildWatcher::Recursive), &parent);
    QSignalSpy entered(&watcher, &VorChildWatcher::childWidgetEntered);
    QSignalSpy removed(&watcher, &VorChildWatcher::childWidgetRemoved);
    // Reparenting a widget out of the watched tree counts as a removal and ends enter reports for
    // it.
    child->setParent(&other);
    QCOMPARE(removed.count(), 1);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(child, &enter);
    QCOMPARE(entered.count(), 0);
}

void TstVorWatchers::geometryFirstShow()
{
    QWidget window;
    auto *child = new QWidget(&window);
    child->setGeometry(5, 6, 30, 40);
    VorGeometryWatcher watcher(child);
    // The watcher becomes a QObject child of the widget it watches, so Qt deletes it together with
    // that widget.
    QCOMPARE(watcher.parent(), child);
    QSignalSpy visibility(&watcher, &VorGeometryWatcher::visibilityChanged);
    QSignalSpy geometry(&watcher, &VorGeometryWatcher::geometryChanged);
    window.show();
    // The first show reports the child visible, with its rect local to the window; hiding the
    // child then reports false at once, without waiting.
    QTRY_VERIFY(visibility.count() >= 1);
    QCOMPARE(visibility.first().first().toBool(), true);
    QVERIFY(geometry.count() >= 1);
    QCOMPARE(geometry.last().first().toRect(), QRect(5, 6, 30, 40));
    child->hide();
    QCOMPARE(visibility.last().first().toBool(), false);
}

void TstVorWatchers::geometryModeZeroHasNoGlobal()
{
    QWidget window;
    auto *child = new QWidget(&window);
    // Mode 0 sticks to local geometry: moving the window or the child emits no global change.
    VorGeometryWatcher watcher(child, 0);
    QSignalSpy global(&watcher, &VorGeometryWatcher::globalGeometryChanged);
    window.show();
    window.move(100, 100);
    child->move(3, 3);
    QCOMPARE(global.count(), 0);
}

void TstVorWatchers::geometryModeOneFollowsWindow()
{
    QWidget window;
    window.resize(200, 200);
    auto *child = new QWidget(&window);
    child->setGeometry(10, 10, 20, 20);
    VorGeometryWatcher watcher(child, 1);
    window.show();
    // The spies start after show, so only the move is counted.
    QSignalSpy global(&watcher, &VorGeometryWatcher::globalGeometryChanged);
    QSignalSpy geometry(&watcher, &VorGeometryWatcher::geometryChanged);
    // Moving the window shifts the child's global rect but not its local one, so only the global
    // signal fires, and its top-left equals mapToGlobal(0, 0).
    window.move(window.pos() + QPoint(40, 30));
    QTRY_VERIFY(global.count() >= 1);
    QCOMPARE(global.last().first().toRect(), watcher.globalGeometry());
    QCOMPARE(watcher.globalGeometry().topLeft(), child->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(geometry.count(), 0);
    // After switching to mode 0, no global reports follow; processEvents lets any pending move
    // arrive before the count is checked.
    watcher.setMode(0);
    global.clear();
    window.move(window.pos() + QPoint(10, 10));
    QCoreApplication::processEvents();
    QCOMPARE(global.count(), 0);
}

void TstVorWatchers::geometryParentChange()
{
    QWidget a, b;
    auto *child = new QWidget(&a);
    VorGeometryWatcher watcher(child);
    QSignalSpy parent(&watcher, &VorGeometryWatcher::parentWidgetChanged);
    child->setParent(&b);
    QCOMPARE(parent.count(), 1);
    // The signal carries the new parent widget.
    QCOMPARE(parent.first().first().value<QWidget *>(), &b);
}

void TstVorWatchers::globalMouseSharesOneHook()
{
    // The hook is shared: the first watcher installs it, it survives the deletion of the first of
    // two watchers, and it goes only with the last one.
    QVERIFY(!VorGlobalMouseWatcher::isHookInstalled());
    auto *first = new VorGlobalMouseWatcher;
    auto *second = new VorGlobalMouseWatcher;
    QVERIFY(VorGlobalMouseWatcher::isHookInstalled());
    delete first;
    QVERIFY(VorGlobalMouseWatcher::isHookInstalled());
    delete second;
    QVERIFY(!VorGlobalMouseWatcher::isHookInstalled());
}

void TstVorWatchers::globalMouseReportsMovesAndPresses()
{
    QWidget window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    VorGlobalMouseWatcher watcher;
    QSignalSpy moved(&watcher, &VorGlobalMouseWatcher::mouseMoved);
    QSignalSpy pressed(&watcher, &VorGlobalMouseWatcher::mousePressed);
    QList<Qt::MouseButton> buttons;
    connect(&watcher, &VorGlobalMouseWatcher::mousePressed, this,
            [&buttons](QPoint, Qt::MouseButton button) { buttons << button; });
    QTest::mouseMove(window.windowHandle(), QPoint(20, 30));
    QTRY_VERIFY(moved.count() >= 1);
    // Moves are reported in native pixels, the logical global point times the device pixel ratio
    // rounded on each axis; at ratio 1.5, a global point (120, 130) becomes (180, 195).
    const double ratio = window.devicePixelRatioF();
    const QPoint global = window.mapToGlobal(QPoint(20, 30));
    QCOMPARE(moved.last().first().toPoint(),
             QPoint(qRound(global.x() * ratio), qRound(global.y() * ratio)));
    QTest::mousePress(window.windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(20, 30));
    QTRY_COMPARE(pressed.count(), 1);
    QCOMPARE(buttons, QList<Qt::MouseButton>{Qt::RightButton});
    QTest::mouseRelease(window.windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(20, 30));
    // The release must not count as a second press.
    QCOMPARE(pressed.count(), 1);
}

void TstVorWatchers::mapFromNativeScreen()
{
    // A null widget maps any point to (0, 0).
    QCOMPARE(::mapFromNativeScreen(nullptr, QPoint(5, 5)), QPoint(0, 0));
    QWidget window;
    window.resize(300, 300);
    auto *child = new QWidget(&window);
    child->setGeometry(20, 10, 50, 50);
    window.show();
    const double r = window.devicePixelRatioF();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    // The native point is the window origin plus 150 pixels to the right, each part scaled by the
    // ratio. Mapped into the child at (20, 10), it gives (130, -10), a point above the child.
    const QPoint native(qRound(origin.x() * r) + qRound(150 * r), qRound(origin.y() * r));
    QCOMPARE(::mapFromNativeScreen(child, native), QPoint(150 - 20, -10));
}

void TstVorWatchers::scrollAreaHoverFollowsContent()
{
    QScrollArea area;
    area.resize(200, 100);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    HoverRecorder recorder;
    for (int i = 0; i < 10; ++i) {
        auto *row = new QWidget;
        row->setObjectName(QString::number(i));
        row->setFixedHeight(50);
        row->installEventFilter(&recorder);
        layout->addWidget(row);
    }
    area.setWidget(content);
    area.setWidgetResizable(true);
    auto *watcher = new VorScrollAreaWatcher(&area);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area, TestWaits::kCeilingMs));
    // The watcher turns on mouse tracking for the content widget.
    QVERIFY(content->hasMouseTracking());
    // The cursor sits 25 pixels down the viewport, inside row 0 of the 50-pixel rows; scrolling by
    // 1 moves it to content y 26, still row 0.
    QCursor::setPos(area.viewport()->mapToGlobal(QPoint(50, 25)));
    area.verticalScrollBar()->setValue(1);
    QCOMPARE(watcher->hoveredChild()->objectName(), QStringLiteral("0"));
    recorder.log.clear();
    // The content moves under the still cursor: row 0 is left, row 2 entered.
    area.verticalScrollBar()->setValue(100);
    // At scroll 100 the cursor is at content y 125, inside row 2 (100 to 149); the recorder gets
    // the leave and the enter although the cursor never moved.
    QCOMPARE(recorder.log, QStringList({QStringLiteral("leave 0"), QStringLiteral("enter 2")}));
}

QTEST_MAIN(TstVorWatchers)
#include "tst_vorwatchers.moc"
