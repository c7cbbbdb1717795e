/*
 * Qt Test cases for VorScrollBar, a bar placed outside a QScrollArea that it mirrors and drives.
 * Fixture lays out an area, whose content has a chosen height, beside the outside bar in a 200 by
 * 200 window. The cases show the window and poll with QTRY before reading ranges. They check value
 * syncing in both directions, scrollAvailableChanged and visibility as the content shrinks under
 * each mode, and that a free-standing bar reports every range change.
 */
#include "vordesktopapp/widgets/vorscrollbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

class TstVorScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void mirrorsAndDrivesArea();
    void fittingContent_data();
    void fittingContent();
    void everyRangeChangeReports();
};

namespace {

// A window with a scroll area whose content is the given height and an outside bar beside it.
struct Fixture
{
    QWidget window;
    QScrollArea *area = nullptr;
    QWidget *content = nullptr;
    VorScrollBar *bar = nullptr;

    // mode is passed straight to the VorScrollBar constructor; the row names in
    // fittingContent_data say how each value behaves.
    Fixture(int contentHeight, int mode)
    {
        auto *layout = new QHBoxLayout(&window);
        area = new QScrollArea(&window);
        content = new QWidget;
        content->setFixedSize(100, contentHeight);
        area->setWidget(content);
        layout->addWidget(area);
        // The area is passed first. After this the area's own vertical bar is switched to
        // ScrollBarAlwaysOff and hidden, as mirrorsAndDrivesArea checks.
        bar = new VorScrollBar(area, Qt::Vertical, mode, &window);
        layout->addWidget(bar);
        window.resize(200, 200);
    }
};

} // namespace

void TstVorScrollBar::mirrorsAndDrivesArea()
{
    // Content 1000 high in a 200-high window gives the area something to scroll, so the mirrored
    // maximum becomes positive once laid out.
    Fixture f(1000, 1);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestWaits::kCeilingMs));
    QScrollBar *own = f.area->verticalScrollBar();
    QCOMPARE(f.area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!own->isVisible());
    // Polled because the area's range is set only after the shown window is laid out.
    QTRY_VERIFY(f.bar->maximum() > 0);
    QCOMPARE(f.bar->maximum(), own->maximum());
    // The area scrolls (as by the wheel): the outside bar follows.
    own->setValue(120);
    QCOMPARE(f.bar->value(), 120);
    QCOMPARE(f.bar->pageStep(), own->pageStep());
    // The outside bar is dragged: the area follows.
    f.bar->setValue(300);
    QCOMPARE(own->value(), 300);
    QVERIFY(f.bar->isScrollAvailable());
}

void TstVorScrollBar::fittingContent_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("visible");
    QTest::newRow("always") << 0 << true;
    // With nothing to scroll, mode 1 hides the bar while modes 0 and 2 keep it visible.
    QTest::newRow("hidden when nothing to scroll") << 1 << false;
    QTest::newRow("empty strip") << 2 << true;
}

void TstVorScrollBar::fittingContent()
{
    QFETCH(int, mode);
    QFETCH(bool, visible);
    Fixture f(1000, mode);
    QSignalSpy spy(f.bar, &VorScrollBar::scrollAvailableChanged);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestWaits::kCeilingMs));
    QTRY_VERIFY(f.bar->isScrollAvailable());
    // Cleared after scrolling becomes available, so the spy counts only the signals caused by the
    // shrink below.
    spy.clear();
    // Content 10 high fits inside the area, so scrolling stops being available.
    f.content->setFixedSize(100, 10);
    QTRY_VERIFY(!f.bar->isScrollAvailable());
    QVERIFY(spy.count() >= 1);
    QCOMPARE(spy.last().at(0).toBool(), false);
    QCOMPARE(f.bar->isVisible(), visible);
    QCOMPARE(f.bar->visibilityMode(), mode);
}

void TstVorScrollBar::everyRangeChangeReports()
{
    VorScrollBar bar(Qt::Horizontal);
    QSignalSpy spy(&bar, &VorScrollBar::scrollAvailableChanged);
    bar.setRange(0, 10);
    bar.setRange(0, 20);
    // Two range changes give two signals even though both leave scrolling available, as the true
    // argument of the second entry shows.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
}

QTEST_MAIN(TstVorScrollBar)
#include "tst_vorscrollbar.moc"
