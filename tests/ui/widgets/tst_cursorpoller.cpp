/*
 * Tests a poller that reads a cursor position from a source function and emits moved whenever a
 * reading differs from the one before. Each test installs a lambda as the source, usually over a
 * local QPoint that the test rewrites. The poller is then driven in one of two ways: by calling
 * poll directly, or by start, which reports at once and keeps reading at its interval until stop.
 * The last test sends drag events to a DropArea inside a shown window. It checks that drag moves
 * also reach the poller while it runs, in global coordinates.
 */
#include "ui/widgets/cursorpoller.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {

// Takes drags, so the application delivers their moves here.
class DropArea : public QWidget
{
public:
    explicit DropArea(QWidget *parent) : QWidget(parent) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->accept(); }
};

} // namespace

class tst_CursorPoller : public QObject
{
    Q_OBJECT

private slots:
    void startReportsAtOnce();
    void reportsOnlyChanges_data();
    void reportsOnlyChanges();
    void followsTheSourceWhileRunning();
    void stopEndsReports();
    void dragMovesReportTheirGlobalPosition();
};

void tst_CursorPoller::startReportsAtOnce()
{
    CursorPoller poller;
    poller.setSource([] { return QPoint(120, 80); });
    QSignalSpy moved(&poller, &CursorPoller::moved);
    // The interval is read before any setter runs, so 16 is the poller's own default.
    QCOMPARE(poller.interval(), 16);
    poller.start();
    QVERIFY(poller.isRunning());
    // start does not wait for an interval to pass: one moved signal is already recorded when it
    // returns, and it carries the source's reading.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toPoint(), QPoint(120, 80));
    QCOMPARE(poller.position(), QPoint(120, 80));
}

void tst_CursorPoller::reportsOnlyChanges_data()
{
    QTest::addColumn<QList<QPoint>>("readings");
    QTest::addColumn<QList<QPoint>>("reported");
    // Equal readings in a row collapse into one report, so three readings of (5, 5) give a single
    // moved signal.
    QTest::newRow("still") << QList<QPoint>{{5, 5}, {5, 5}, {5, 5}} << QList<QPoint>{{5, 5}};
    QTest::newRow("moving") << QList<QPoint>{{5, 5}, {6, 5}, {6, 7}}
                            << QList<QPoint>{{5, 5}, {6, 5}, {6, 7}};
    // A point is reported again once a different one has come between: (0, 0) appears twice
    // because (9, 9) lies between the two runs of it.
    QTest::newRow("back and forth")
        << QList<QPoint>{{0, 0}, {0, 0}, {9, 9}, {0, 0}} << QList<QPoint>{{0, 0}, {9, 9}, {0, 0}};
    // The origin is a place like any other, also for the first reading.
    QTest::newRow("origin first") << QList<QPoint>{{0, 0}} << QList<QPoint>{{0, 0}};
}

void tst_CursorPoller::reportsOnlyChanges()
{
    QFETCH(QList<QPoint>, readings);
    QFETCH(QList<QPoint>, reported);
    QPoint cursor;
    CursorPoller poller;
    // The lambda captures cursor by reference, so each poll sees the value that the loop wrote
    // just before it.
    poller.setSource([&cursor] { return cursor; });
    QList<QPoint> seen;
    connect(&poller, &CursorPoller::moved, this, [&seen](QPoint pos) { seen << pos; });
    for (const QPoint &reading : readings) {
        cursor = reading;
        // poll is called without start, so the loop alone sets the readings and their order.
        poller.poll();
    }
    QCOMPARE(seen, reported);
}

void tst_CursorPoller::followsTheSourceWhileRunning()
{
    QPoint cursor(10, 10);
    CursorPoller poller;
    poller.setSource([&cursor] { return cursor; });
    poller.start();
    cursor = QPoint(300, 200);
    // QTRY_COMPARE processes events until the value matches, so the running poller has to pick up
    // each change by itself within the macro's timeout.
    QTRY_COMPARE(poller.position(), QPoint(300, 200));
    cursor = QPoint(301, 202);
    QTRY_COMPARE(poller.position(), QPoint(301, 202));
}

void tst_CursorPoller::stopEndsReports()
{
    QPoint cursor(10, 10);
    CursorPoller poller;
    poller.setSource([&cursor] { return cursor; });
    poller.start();
    poller.stop();
    QVERIFY(!poller.isRunning());
    // The spy is attached only after stop, so the report that start emitted is not counted.
    QSignalSpy moved(&poller, &CursorPoller::moved);
    cursor = QPoint(50, 50);
    // 80 ms spans five 16 ms intervals, so any reading still taken would have seen (50, 50) by
    // then.
    QTest::qWait(80);
    QCOMPARE(moved.count(), 0);
    // position keeps the last reading taken before stop.
    QCOMPARE(poller.position(), QPoint(10, 10));
}

void tst_CursorPoller::dragMovesReportTheirGlobalPosition()
{
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    DropArea child(&window);
    child.setGeometry(40, 30, 100, 100);
    window.show();
    // The window must be exposed before the mapToGlobal calls below are compared.
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));

    // The source stays put: only the drag move can report the new place.
    CursorPoller poller;
    poller.setSource([] { return QPoint(1, 1); });
    poller.start();
    QSignalSpy moved(&poller, &CursorPoller::moved);
    QMimeData data;
    // A drag enter is reported like a move: one signal follows at once, carrying the child-local
    // point (7, 9) mapped to global coordinates.
    QDragEnterEvent enter(QPoint(7, 9), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&child, &enter);
    // sendEvent delivers synchronously, so the count can be checked without waiting.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toPoint(), child.mapToGlobal(QPoint(7, 9)));
    QDragMoveEvent move(QPoint(12, 15), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&child, &move);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.at(1).at(0).toPoint(), child.mapToGlobal(QPoint(12, 15)));
    QCOMPARE(poller.position(), child.mapToGlobal(QPoint(12, 15)));

    // Not running: drag moves are not watched either.
    poller.stop();
    QDragMoveEvent later(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&child, &later);
    // Still two signals: the move to (20, 20) after stop is not reported.
    QCOMPARE(moved.count(), 2);
}

QTEST_MAIN(tst_CursorPoller)
#include "tst_cursorpoller.moc"
