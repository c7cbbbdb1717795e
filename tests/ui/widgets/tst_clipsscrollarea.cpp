/*
 * Checks ClipsScrollArea together with two helpers: its ClipWidgetsGroup, which keeps a single
 * selected clip widget, and its ClipWidgetsSelectionPainter, which draws a frame around that
 * widget. Before each test, init builds a fresh 2000 by 200 content widget shown through a 400 px
 * wide area with both scroll bar policies off, and cleanup deletes the area. addTile places
 * ColourTile widgets at a given x and registers them with the group, and GroupLog records what the
 * group's selectionChanged and clicked signals carry. Scrolling tests drive the horizontal scroll
 * bar and wait for the area's QScroller to become inactive. Frame tests grab the content and
 * compare pixels with the frame colour.
 */
#include "programuitestapp.h"
#include "ui/widgets/abstractclipwidget.h"
#include "ui/widgets/clipsscrollarea.h"
#include "ui/widgets/clipwidgetsgroup.h"
#include "ui/widgets/clipwidgetsselectionpainter.h"
#include "vordesktopapp/animators/vorwheelanimator.h"

#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QScroller>
#include <QtTest>

namespace {

// A 2000 px content seen through a 400 px view gives a horizontal range of 0 to 1600, as showArea
// checks.
constexpr int kContentWidth = 2000;
constexpr int kContentHeight = 200;
constexpr int kViewWidth = 400;
// frameAt compares pixels with this colour exactly, so any antialiased or blended frame pixel
// counts as no frame.
const QRgb kFrameColour = qRgb(0xFD, 0xD4, 0x00);

// A tile that shows where it is: a flat colour with its name.
class ColourTile : public AbstractClipWidget
{
public:
    // The name becomes the object name, which paintEvent draws and which identifies the tile in
    // failure output.
    ColourTile(const QColor &colour, const QString &name, QWidget *parent)
        : AbstractClipWidget(parent), m_colour(colour)
    {
        setObjectName(name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, objectName());
    }

private:
    QColor m_colour;
};

// How many times each of the group's signals came, and with what.
struct GroupLog
{
    // Both connections use `context` as the receiver, so they are dropped when the log is
    // destroyed even if the group lives on.
    explicit GroupLog(ClipWidgetsGroup *group)
    {
        QObject::connect(group, &ClipWidgetsGroup::selectionChanged, &context,
                         [this](AbstractClipWidgetPtr tile) { selections << tile.data(); });
        QObject::connect(group, &ClipWidgetsGroup::clicked, &context,
                         [this](AbstractClipWidgetPtr tile) { clicks << tile.data(); });
    }
    QObject context;
    QList<AbstractClipWidget *> selections;
    QList<AbstractClipWidget *> clicks;
};

} // namespace

class tst_ClipsScrollArea : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registration_data();
    void registration();
    void selectingChecksOnlyTheSelectedTile();
    void selectingTheSelectedTileEmitsNothing();
    void destroyingTile_data();
    void destroyingTile();
    void checkedChangedSelectsAndClickedOnlyClicks();

    void ensureRectVisible_data();
    void ensureRectVisible();
    void widgetVisibility_data();
    void widgetVisibility();
    void gestureGivenUpWhileButtonHeld_data();
    void gestureGivenUpWhileButtonHeld();
    void middleButtonDragScrollsKinetically();
    void wheelScrollsSidewaysWhenHorizontal_data();
    void wheelScrollsSidewaysWhenHorizontal();

    void frame_data();
    void frame();
    void frameFollowsSelectionOneTurnLater();
    void selectionSheet();

private:
    ColourTile *addTile(int x, const QString &name, const QColor &colour = QColor(60, 90, 140));
    void showArea();
    void scrollAt(int x);
    bool frameAt(const QPoint &contentPos);

    QWidget *m_content = nullptr;
    ClipsScrollArea *m_area = nullptr;
};

void tst_ClipsScrollArea::init()
{
    m_content = new QWidget;
    m_content->setFixedSize(kContentWidth, kContentHeight);
    m_content->setAutoFillBackground(true);
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    m_content->setPalette(palette);
    // The content's size is fixed before the area is built around it, so the scroll range is known
    // in advance.
    m_area = new ClipsScrollArea(m_content);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view is exactly as tall as the content, so there is no vertical range unless a test
    // makes the content taller.
    m_area->setGeometry(0, 0, kViewWidth, kContentHeight);
    m_area->applyStyle();
}

void tst_ClipsScrollArea::cleanup()
{
    delete m_area;
    m_area = nullptr;
}

ColourTile *tst_ClipsScrollArea::addTile(int x, const QString &name, const QColor &colour)
{
    // Every tile is 120 by 100 at y 40 and is a child of the content, so it moves when the content
    // scrolls.
    auto *tile = new ColourTile(colour, name, m_content);
    tile->setGeometry(x, 40, 120, 100);
    tile->show();
    m_area->group()->registerClipWidget(tile);
    return tile;
}

void tst_ClipsScrollArea::showArea()
{
    m_area->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_area, TestWaits::kCeilingMs));
    // The range must be 2000 - 400 = 1600, or the scroll expectations below would not hold.
    QCOMPARE(m_area->horizontalScrollBar()->maximum(), kContentWidth - kViewWidth);
}

void tst_ClipsScrollArea::scrollAt(int x)
{
    m_area->horizontalScrollBar()->setValue(x);
    // Fails at once if the value does not stick, for example if it is clamped outside 0 to 1600.
    QCOMPARE(m_area->horizontalScrollBar()->value(), x);
}

bool tst_ClipsScrollArea::frameAt(const QPoint &contentPos)
{
    // grab renders the whole content, including parts scrolled out of view, so any content
    // position can be probed.
    const QImage image = m_content->grab().toImage();
    return image.pixel(contentPos) == kFrameColour;
}

void tst_ClipsScrollArea::registration_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("null");
    QTest::addColumn<int>("entries");
    // Registering the same tile twice must leave one entry, and a null pointer must be refused
    // with a warning.
    QTest::newRow("once") << 1 << false << 1;
    QTest::newRow("twice keeps one entry") << 2 << false << 1;
    QTest::newRow("null is refused") << 1 << true << 0;
}

void tst_ClipsScrollArea::registration()
{
    QFETCH(int, times);
    QFETCH(bool, null);
    QFETCH(int, entries);
    auto *tile = new ColourTile(Qt::red, QStringLiteral("a"), m_content);
    ClipWidgetsGroup *group = m_area->group();
    for (int i = 0; i < times; ++i) {
        if (null)
            QTest::ignoreMessage(QtWarningMsg, "Trying to register null clipWidget");
        group->registerClipWidget(null ? nullptr : tile);
    }
    QCOMPARE(group->clipWidgets().size(), entries);
    // One entry means one connection: a click selects once and is reported once.
    GroupLog log(group);
    // The tile's own clicked signal becomes one group clicked and one selectionChanged per
    // registered entry, so both counts must equal `entries`; the null row gives 0.
    emit tile->clicked();
    QCOMPARE(log.clicks.size(), entries);
    QCOMPARE(log.selections.size(), entries);
}

void tst_ClipsScrollArea::selectingChecksOnlyTheSelectedTile()
{
    ColourTile *a = addTile(0, QStringLiteral("a"));
    ColourTile *b = addTile(200, QStringLiteral("b"));
    QSignalSpy checkedA(a, &AbstractClipWidget::checkedChanged);
    QSignalSpy checkedB(b, &AbstractClipWidget::checkedChanged);
    GroupLog log(m_area->group());
    m_area->group()->setSelection(a);
    QVERIFY(a->isChecked());
    QVERIFY(!b->isChecked());
    m_area->group()->setSelection(b);
    QVERIFY(!a->isChecked());
    QVERIFY(b->isChecked());
    m_area->group()->setSelection(nullptr);
    QVERIFY(!a->isChecked());
    QVERIFY(!b->isChecked());
    // The sequence a, b, nullptr shows that clearing the selection is reported too.
    QCOMPARE(log.selections, (QList<AbstractClipWidget *>{a, b, nullptr}));
    // The tiles are set silently: their own signal would select again.
    QCOMPARE(checkedA.count(), 0);
    QCOMPARE(checkedB.count(), 0);
}

void tst_ClipsScrollArea::selectingTheSelectedTileEmitsNothing()
{
    ColourTile *a = addTile(0, QStringLiteral("a"));
    m_area->group()->setSelection(a);
    GroupLog log(m_area->group());
    m_area->group()->setSelection(a);
    // Unchecking and rechecking the selected tile by hand emits no selectionChanged either.
    a->setChecked(false);
    a->setChecked(true);
    QVERIFY(log.selections.isEmpty());
    m_area->group()->setSelection(nullptr);
    // Clearing an empty selection changes nothing, so only one nullptr is logged.
    m_area->group()->setSelection(nullptr);
    QCOMPARE(log.selections, (QList<AbstractClipWidget *>{nullptr}));
}

void tst_ClipsScrollArea::destroyingTile_data()
{
    QTest::addColumn<bool>("destroySelected");
    QTest::newRow("selected tile") << true;
    QTest::newRow("unselected tile") << false;
}

void tst_ClipsScrollArea::destroyingTile()
{
    QFETCH(bool, destroySelected);
    ColourTile *a = addTile(0, QStringLiteral("a"));
    ColourTile *b = addTile(200, QStringLiteral("b"));
    ClipWidgetsGroup *group = m_area->group();
    group->setSelection(a);
    QCoreApplication::processEvents();
    GroupLog log(group);
    // Deleting the selected tile must clear the selection and emit one nullptr. Deleting the other
    // tile must emit nothing and leave a selected.
    delete (destroySelected ? a : b);
    ColourTile *survivor = destroySelected ? b : a;
    if (destroySelected) {
        QCOMPARE(log.selections, (QList<AbstractClipWidget *>{nullptr}));
        QVERIFY(group->selection().isNull());
    } else {
        QVERIFY(log.selections.isEmpty());
        QCOMPARE(group->selection().data(), a);
    }
    // Either way, the deleted tile drops out of the group's list.
    QCOMPARE(group->clipWidgets(), (QList<AbstractClipWidget *>{survivor}));
    // The group goes on with what is left, touching nothing that is gone.
    group->setSelection(nullptr);
    group->setSelection(survivor);
    QVERIFY(survivor->isChecked());
    // The frame layer lets go of the destroyed tile as well.
    QCoreApplication::processEvents();
    // grab paints the whole content, painter included, after the deletion.
    QVERIFY(!m_content->grab().isNull());
}

void tst_ClipsScrollArea::checkedChangedSelectsAndClickedOnlyClicks()
{
    showArea();
    ColourTile *a = addTile(0, QStringLiteral("a"));
    ColourTile *b = addTile(200, QStringLiteral("b"));
    m_area->group()->setSelection(b);
    GroupLog log(m_area->group());
    // A real first click: checkedChanged(true), then clicked.
    QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(log.selections, (QList<AbstractClipWidget *>{a}));
    QCOMPARE(log.clicks, (QList<AbstractClipWidget *>{a}));
    QVERIFY(a->isChecked());
    QVERIFY(!b->isChecked());
    // A plain clicked emission, with no change of checked state, is logged as a click but does not
    // select again.
    emit a->clicked();
    QCOMPARE(log.selections.size(), 1);
    QCOMPARE(log.clicks, (QList<AbstractClipWidget *>{a, a}));
}

void tst_ClipsScrollArea::ensureRectVisible_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("expected");
    // The area keeps a 32 px margin. With the rect in view and 32 px to spare, nothing moves. If
    // the rect runs past the right edge, the right edge plus 32 aligns with the view's right: 399
    // + 32 - 400 = 31. If it lies left of the view, or is wider than the view, its left edge minus
    // 32 aligns with the view's left: 300 - 32 = 268 and 900 - 32 = 868. Results are clamped to 0
    // to 1600: 1999 + 32 - 400 = 1631 becomes 1600, and 10 - 32 becomes 0.
    QTest::newRow("inside with room to spare") << 0 << QRect(100, 50, 100, 100) << 0;
    QTest::newRow("exactly 32 px to spare") << 0 << QRect(32, 32, 336, 136) << 0;
    QTest::newRow("taller than the view, inside sideways") << 0 << QRect(100, 0, 100, 200) << 0;
    QTest::newRow("wider than the view, left edge in view") << 0 << QRect(100, 50, 600, 100) << 0;
    QTest::newRow("too close to the right edge") << 0 << QRect(300, 50, 100, 100) << 31;
    QTest::newRow("left of the view") << 500 << QRect(300, 50, 100, 100) << 268;
    QTest::newRow("wider, left edge right of the view") << 0 << QRect(900, 50, 600, 100) << 868;
    QTest::newRow("wider, left edge left of the view") << 1000 << QRect(900, 50, 600, 100) << 868;
    QTest::newRow("bounded at the end") << 0 << QRect(1900, 50, 100, 100) << 1600;
    QTest::newRow("bounded at the start") << 500 << QRect(10, 50, 100, 100) << 0;
}

void tst_ClipsScrollArea::ensureRectVisible()
{
    QFETCH(int, start);
    QFETCH(QRect, rect);
    QFETCH(int, expected);
    showArea();
    scrollAt(start);
    QScroller *scroller = QScroller::scroller(m_area);
    m_area->ensureRectVisible(rect);
    // When no move is needed, the scroller must be inactive at once, and after a short wait the
    // value must still be unchanged.
    if (expected == start) {
        QCOMPARE(scroller->state(), QScroller::Inactive);
        QTest::qWait(50);
    } else {
        // A needed move is animated by the scroller, so the test waits for it to stop before
        // reading the value.
        QTRY_COMPARE(scroller->state(), QScroller::Inactive);
    }
    QCOMPARE(m_area->horizontalScrollBar()->value(), expected);
    QCOMPARE(m_area->verticalScrollBar()->value(), 0);
}

void tst_ClipsScrollArea::widgetVisibility_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("rowX");
    QTest::addColumn<int>("tileX");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("expected");
    // A rowX of -1 puts the tile directly in the content; otherwise the tile sits in a 1000 px
    // wide row at rowX.
    QTest::newRow("direct child in view") << 0 << -1 << 100 << true << 0;
    QTest::newRow("direct child touching both edges") << 0 << -1 << 0 << true << 0;
    // The tile spans 350 to 469, and 469 + 32 - 400 gives 101.
    QTest::newRow("direct child beyond the right edge") << 0 << -1 << 350 << false << 101;
    // A tile inside a row is measured in the content, where the scroll bars are.
    QTest::newRow("in a row, in view") << 0 << 200 << 40 << true << 0;
    QTest::newRow("in a row, beyond the right edge") << 0 << 200 << 150 << false << 101;
    // The row at 200 plus the tile at 150 puts the tile at 350 in the content. Scrolled to 800, it
    // lies left of the view, so the area scrolls to 350 - 32 = 318.
    QTest::newRow("in a row, left of the view") << 800 << 200 << 150 << false << 318;
}

void tst_ClipsScrollArea::widgetVisibility()
{
    QFETCH(int, start);
    QFETCH(int, rowX);
    QFETCH(int, tileX);
    QFETCH(bool, visible);
    QFETCH(int, expected);
    showArea();
    QWidget *parent = m_content;
    if (rowX >= 0) {
        parent = new QWidget(m_content);
        parent->setGeometry(rowX, 20, 1000, 160);
        parent->show();
    }
    auto *tile = new ColourTile(Qt::red, QStringLiteral("t"), parent);
    // The "touching" row: as wide as the view, so in view exactly.
    tile->setGeometry(tileX, 20, tileX == 0 && rowX < 0 ? kViewWidth : 120, 100);
    tile->show();
    scrollAt(start);
    QCOMPARE(m_area->isWidgetVisible(tile), visible);
    // The scroller may animate, so the test waits for it to become inactive before checking the
    // expected value.
    m_area->ensureWidgetVisible(tile);
    QTRY_COMPARE(QScroller::scroller(m_area)->state(), QScroller::Inactive);
    QCOMPARE(m_area->horizontalScrollBar()->value(), expected);

    // Widgets outside the area are neither visible nor scrolled to.
    QWidget stranger;
    stranger.setGeometry(0, 0, 10, 10);
    QVERIFY(!m_area->isWidgetVisible(&stranger));
    // A null pointer also counts as not visible.
    QVERIFY(!m_area->isWidgetVisible(nullptr));
    m_area->ensureWidgetVisible(&stranger);
    // There is nothing to scroll to, so the scroller must never start.
    QCOMPARE(QScroller::scroller(m_area)->state(), QScroller::Inactive);
}

void tst_ClipsScrollArea::gestureGivenUpWhileButtonHeld_data()
{
    QTest::addColumn<bool>("hold");
    QTest::addColumn<bool>("releaseAfterScroll");
    // Each row says whether the left button is held during the scroll and whether it is released
    // only after the scroll has ended.
    QTest::newRow("no button held keeps the gesture") << false << false;
    QTest::newRow("released while scrolling") << true << false;
    QTest::newRow("released after the scroll ended") << true << true;
}

void tst_ClipsScrollArea::gestureGivenUpWhileButtonHeld()
{
    QFETCH(bool, hold);
    QFETCH(bool, releaseAfterScroll);
    showArea();
    ColourTile *tile = addTile(20, QStringLiteral("a"));
    QWindow *window = m_area->windowHandle();
    QVERIFY(window);
    // The area starts with the scroll gesture grabbed.
    QVERIFY(m_area->isGestureGrabbed());
    const QPoint inTile = tile->mapTo(m_area, QPoint(10, 10));
    // Holding the left button inside a tile when the scroll starts must make the area give up the
    // gesture. The gesture may be grabbed again only once the button is up.
    if (hold)
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inTile);
    QCOMPARE(QGuiApplication::mouseButtons(), hold ? Qt::LeftButton : Qt::NoButton);

    // The rect's right edge is 1619, and 1619 + 32 - 400 gives the 1251 checked below.
    m_area->ensureRectVisible(QRect(1500, 40, 120, 100));
    QCOMPARE(m_area->isGestureGrabbed(), !hold);
    if (releaseAfterScroll) {
        QTRY_COMPARE(QScroller::scroller(m_area)->state(), QScroller::Inactive);
        // Still held: tried again later, not grabbed yet.
        QTest::qWait(600);
        QVERIFY(!m_area->isGestureGrabbed());
    }
    if (hold)
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inTile);
    // Once the button is released, the gesture must be grabbed again.
    QTRY_VERIFY(m_area->isGestureGrabbed());
    QTRY_COMPARE(QScroller::scroller(m_area)->state(), QScroller::Inactive);
    QCOMPARE(m_area->horizontalScrollBar()->value(), 1251);
    // Grabbed again, the middle button scrolls once more.
    QTest::mousePress(window, Qt::MiddleButton, Qt::NoModifier, QPoint(300, 100));
    for (int x = 280; x <= 380; x += 20)
        QTest::mouseMove(window, QPoint(x, 100), 10);
    QTest::mouseRelease(window, Qt::MiddleButton, Qt::NoModifier, QPoint(380, 100), 10);
    QTRY_COMPARE(QScroller::scroller(m_area)->state(), QScroller::Inactive);
    // Dragging right moves the content back towards the start, so the value must fall below 1251.
    QVERIFY(m_area->horizontalScrollBar()->value() < 1251);
}

void tst_ClipsScrollArea::middleButtonDragScrollsKinetically()
{
    showArea();
    addTile(150, QStringLiteral("a"));
    QWindow *window = m_area->windowHandle();
    QVERIFY(window);
    // Drag the content 240 px to the left with the middle button, over a tile and beside it.
    QPoint pos(360, 100);
    QTest::mousePress(window, Qt::MiddleButton, Qt::NoModifier, pos);
    for (int i = 0; i < 12; ++i) {
        pos.rx() -= 20;
        QTest::mouseMove(window, pos, 10);
    }
    // 240 px of drag must have scrolled at least 120 px by release.
    const int atRelease = m_area->horizontalScrollBar()->value();
    QTest::mouseRelease(window, Qt::MiddleButton, Qt::NoModifier, pos, 10);
    QTRY_COMPARE(QScroller::scroller(m_area)->state(), QScroller::Inactive);
    const int final = m_area->horizontalScrollBar()->value();
    // The drag moved the content with the pointer, and the throw went on in the same direction.
    QVERIFY2(atRelease >= 120, qPrintable(QString::number(atRelease)));
    QVERIFY2(final >= atRelease, qPrintable(QStringLiteral("%1 < %2").arg(final).arg(atRelease)));
    // The throw must stop within the 1600 px range.
    QVERIFY(final <= 1600);
    QCOMPARE(m_area->verticalScrollBar()->value(), 0);

    // A left-button drag is no scroll gesture.
    scrollAt(0);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(360, 100));
    for (int x = 340; x >= 120; x -= 20)
        QTest::mouseMove(window, QPoint(x, 100), 10);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(120, 100), 10);
    QTest::qWait(100);
    // The left-button drag must leave the position at 0.
    QCOMPARE(m_area->horizontalScrollBar()->value(), 0);
}

void tst_ClipsScrollArea::wheelScrollsSidewaysWhenHorizontal_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::newRow("horizontal") << Qt::Horizontal;
    QTest::newRow("vertical") << Qt::Vertical;
}

void tst_ClipsScrollArea::wheelScrollsSidewaysWhenHorizontal()
{
    QFETCH(Qt::Orientation, orientation);
    // Room both ways, so the plain wheel has a choice.
    m_content->setFixedSize(kContentWidth, 2 * kContentHeight);
    showArea();
    m_area->setWheelOrientation(orientation);
    const QPoint pos(200, 100);
    // A wheel event with an angle delta of -120 on the vertical axis and no modifier. With a
    // horizontal wheel orientation, this must move the horizontal scroll bar instead.
    QWheelEvent event(pos, m_area->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_area->viewport(), &event);
    QScrollBar *moved =
        orientation == Qt::Horizontal ? m_area->horizontalScrollBar() : m_area->verticalScrollBar();
    QScrollBar *still =
        orientation == Qt::Horizontal ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
    QTRY_VERIFY(moved->value() > 0);
    // The whole step is fed to the scroll bars before the other one is looked at.
    auto *wheel = m_area->findChild<VorWheelAnimator *>();
    QVERIFY(wheel);
    QTRY_VERIFY2(!wheel->isScrolling(), "the wheel's smooth step to end");
    // After the animation ends, the other scroll bar must not have moved at all.
    QCOMPARE(still->value(), 0);
}

void tst_ClipsScrollArea::frame_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QPoint>("moveTo");
    QTest::addColumn<bool>("framed");
    // Each row says whether the tile is selected, hidden or moved afterwards, and whether the
    // frame must show around its final geometry.
    QTest::newRow("no selection") << false << false << QPoint() << false;
    QTest::newRow("selected") << true << false << QPoint() << true;
    QTest::newRow("selected but hidden") << true << true << QPoint() << false;
    QTest::newRow("selected, then moved") << true << false << QPoint(200, 60) << true;
}

void tst_ClipsScrollArea::frame()
{
    QFETCH(bool, select);
    QFETCH(bool, hide);
    QFETCH(QPoint, moveTo);
    QFETCH(bool, framed);
    showArea();
    ColourTile *tile = addTile(50, QStringLiteral("a"));
    // A tile created after the painter stacks above it, so the painter is raised to draw over the
    // tiles.
    m_area->selectionPainter()->raise();
    if (select)
        m_area->group()->setSelection(tile);
    // The frame follows the selection one event-loop turn later, so events run before the tile is
    // hidden or moved.
    QCoreApplication::processEvents();
    if (hide)
        tile->hide();
    if (!moveTo.isNull())
        tile->move(moveTo);
    // Lets the painter catch up with the hide or the move before any pixel is probed.
    QCoreApplication::processEvents();

    const QRect r = tile->geometry();
    const int y = r.center().y();
    // A 6 px band just outside the tile: its outer pixels on both sides, above and below.
    QCOMPARE(frameAt(QPoint(r.left() - 1, y)), framed);
    QCOMPARE(frameAt(QPoint(r.left() - 6, y)), framed);
    QCOMPARE(frameAt(QPoint(r.right() + 6, y)), framed);
    QCOMPARE(frameAt(QPoint(r.center().x(), r.top() - 6)), framed);
    QCOMPARE(frameAt(QPoint(r.center().x(), r.bottom() + 6)), framed);
    // The band is 6 px wide: with r.left() at 50, the frame colour must be at 49 and 44 but not at
    // 43 or at 51 inside the tile.
    QVERIFY(!frameAt(QPoint(r.left() - 7, y)));
    QVERIFY(!frameAt(QPoint(r.left() + 1, y)));
}

void tst_ClipsScrollArea::frameFollowsSelectionOneTurnLater()
{
    showArea();
    ColourTile *a = addTile(50, QStringLiteral("a"));
    ColourTile *b = addTile(250, QStringLiteral("b"));
    ClipWidgetsSelectionPainter *painter = m_area->selectionPainter();
    painter->raise();
    QSignalSpy invalidated(painter, &ClipWidgetsSelectionPainter::invalidated);
    m_area->group()->setSelection(a);
    // setSelection does not invalidate the painter at once, so there is no signal and no frame
    // yet.
    QCOMPARE(invalidated.count(), 0);
    QVERIFY(!frameAt(a->geometry().topLeft() - QPoint(3, 3)));
    // The invalidation arrives on a later turn, and only then is the frame drawn.
    QTRY_COMPARE(invalidated.count(), 1);
    QVERIFY(frameAt(a->geometry().topLeft() - QPoint(3, 3)));

    m_area->group()->setSelection(b);
    // Right after b is selected, the old frame around a is still drawn until the next turn.
    QVERIFY(frameAt(a->geometry().topLeft() - QPoint(3, 3)));
    QTRY_COMPARE(invalidated.count(), 2);
    QVERIFY(!frameAt(a->geometry().topLeft() - QPoint(3, 3)));
    QVERIFY(frameAt(b->geometry().topLeft() - QPoint(3, 3)));
    // The painter covers the content and moves with it.
    QCOMPARE(painter->size(), m_content->size());
}

void tst_ClipsScrollArea::selectionSheet()
{
    showArea();
    // Three tiles 128 px apart, the third fully inside the 400 px view so the render can cover it.
    ColourTile *a = addTile(12, QStringLiteral("first"), QColor(70, 110, 160));
    addTile(140, QStringLiteral("second"), QColor(120, 80, 140));
    ColourTile *c = addTile(268, QStringLiteral("third"), QColor(70, 140, 90));
    m_area->selectionPainter()->raise();
    m_area->group()->setSelection(c);
    QCoreApplication::processEvents();
    // Rendering the selected tile above a cover laid over the row.
    auto *cover = new QWidget(m_content);
    cover->setGeometry(0, 120, kContentWidth, 30);
    cover->setAutoFillBackground(true);
    QPalette palette = cover->palette();
    palette.setColor(QPalette::Window, QColor(200, 60, 60, 160));
    cover->setPalette(palette);
    cover->show();
    // The cover was created after the painter and stacks above it, so the painter is raised again.
    m_area->selectionPainter()->raise();
    // With this on, the painter draws the selected tile itself above the cover, as the pixel
    // checks below show.
    m_area->selectionPainter()->setRenderSelection(true);
    Q_UNUSED(a)
    QCoreApplication::processEvents();

    for (int ratio : {1, 2}) {
        QImage image(m_area->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        m_area->render(&image);
        const QString path = QStringLiteral(VVE_SHEET_DIR "/clip_selection_%1x.png").arg(ratio);
        QVERIFY2(image.save(path), qPrintable(path));
        // The selected tile shows above the cover, the others under it.
        const QPoint inThird = (c->geometry().topLeft() + QPoint(5, 90)) * ratio;
        // Tile y 90 is content y 130, inside the cover's band from 120 to 149, yet the pixel must
        // keep the tile's own colour.
        QCOMPARE(QColor(image.pixel(inThird)).rgb(), QColor(70, 140, 90).rgb());
        // 3 px left of the tile lies inside the 6 px frame band.
        const QPoint frame = (c->geometry().topLeft() + QPoint(-3, 10)) * ratio;
        QCOMPARE(image.pixel(frame), kFrameColour);
    }
}

int main(int argc, char **argv)
{
    return ProgramUiTestApp::exec<tst_ClipsScrollArea>(argc, argv,
                                                       QStringLiteral("tst_clipsscrollarea"));
}

#include "tst_clipsscrollarea.moc"
