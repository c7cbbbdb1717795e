/*
 * Checks the pure geometry behind ResizerOverlay without an application object. hitZones maps each
 * allowed operation to an integer rectangle for a given selection and appearance, and hitTest
 * picks the operation under a point from that map. dragged moves or resizes a selection by a mouse
 * offset inside a working rectangle, with an optional aspect ratio and a minimum size.
 * arrowKeyOffset turns arrow keys into offsets, and handles places the painted grips. Most tests
 * are table-driven with one row per case; the last one ties handles to hitZones so that what is
 * painted is also what is hit.
 */
#include "ui/widgets/resizergeometry.h"

#include <QtTest>

using O = ResizerOverlay;

// Lets Appearance values be stored in test table columns and read back with QFETCH.
Q_DECLARE_METATYPE(ResizerOverlay::Appearance)

namespace {

// An Appearance with the three grip fields given and every other field left at its default.
ResizerOverlay::Appearance look(int gripMargin, int handleSize, int handleInset)
{
    ResizerOverlay::Appearance a;
    a.gripMargin = gripMargin;
    a.handleSize = handleSize;
    a.handleInset = handleInset;
    return a;
}

// The working rectangle sits at the origin, so selections here need no offset; kSelection spans x
// 100 to 300 and y 100 to 250.
const QRectF kWork(0, 0, 640, 360);
const QRectF kSelection(100, 100, 200, 150);

} // namespace

class tst_ResizerGeometry : public QObject
{
    Q_OBJECT

private slots:
    void hitZones_data();
    void hitZones();
    void hitTest_data();
    void hitTest();
    void freeDrag_data();
    void freeDrag();
    void aspectDrag_data();
    void aspectDrag();
    void noDragBelowMinimum_data();
    void noDragBelowMinimum();
    void arrowKeys_data();
    void arrowKeys();
    void handles_data();
    void handles();
    void handlesSitInTheirZones_data();
    void handlesSitInTheirZones();
};

void tst_ResizerGeometry::hitZones_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<ResizerOverlay::Appearance>("appearance");
    QTest::addColumn<int>("allowed");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QRect>("zone"); // a null rect: no zone

    const ResizerOverlay::Appearance def;
    // 12 x 12 around each corner: 6 px outside to 5 px inside.
    QTest::newRow("top-left") << kSelection << def << int(O::All) << int(O::TopLeft)
                              << QRect(94, 94, 12, 12);
    QTest::newRow("top-right") << kSelection << def << int(O::All) << int(O::TopRight)
                               << QRect(294, 94, 12, 12);
    QTest::newRow("bottom-left") << kSelection << def << int(O::All) << int(O::BottomLeft)
                                 << QRect(94, 244, 12, 12);
    QTest::newRow("bottom-right") << kSelection << def << int(O::All) << int(O::BottomRight)
                                  << QRect(294, 244, 12, 12);
    // Edge zones fill the gap between corner zones: the top one starts at 106, after the corner
    // zone's 94..105, and is 200 - 12 = 188 wide; the left one is 150 - 12 = 138 tall.
    QTest::newRow("top edge") << kSelection << def << int(O::All) << int(O::Top)
                              << QRect(106, 94, 188, 12);
    QTest::newRow("bottom edge") << kSelection << def << int(O::All) << int(O::Bottom)
                                 << QRect(106, 244, 188, 12);
    QTest::newRow("left edge") << kSelection << def << int(O::All) << int(O::Left)
                               << QRect(94, 106, 12, 138);
    QTest::newRow("right edge") << kSelection << def << int(O::All) << int(O::Right)
                                << QRect(294, 106, 12, 138);
    QTest::newRow("move") << kSelection << def << int(O::All) << int(O::Move)
                          << QRect(100, 100, 200, 150);
    // The move zone is the smallest whole-pixel rectangle covering the selection: 100.4 and 100.6
    // go down to 100, and the right 299.6 and bottom 250.6 go up to 300 and 251, giving 200 x 151.
    QTest::newRow("move is the aligned selection")
        << QRectF(100.4, 100.6, 199.2, 150) << def << int(O::All) << int(O::Move)
        << QRect(100, 100, 200, 151);
    // Allowing only Move and Corners drops both edge zones, while the corner zones keep their
    // default places.
    QTest::newRow("move and corners: no top edge")
        << kSelection << def << int(O::Move | O::Corners) << int(O::Top) << QRect();
    QTest::newRow("move and corners: no right edge")
        << kSelection << def << int(O::Move | O::Corners) << int(O::Right) << QRect();
    QTest::newRow("move and corners: corner kept")
        << kSelection << def << int(O::Move | O::Corners) << int(O::BottomRight)
        << QRect(294, 244, 12, 12);
    QTest::newRow("edges only: no move")
        << kSelection << def << int(O::Edges) << int(O::Move) << QRect();
    // Both rows fit a zone size of handle size plus grip margin: 10 + 6 = 16 here, 8 + 4 = 12 by
    // default.
    QTest::newRow("larger handles")
        << kSelection << look(6, 10, -2) << int(O::All) << int(O::TopLeft) << QRect(95, 95, 16, 16);
    // A 10 px side is shorter than one 12 px corner zone, so no room is left for an edge zone; the
    // corners stay and may reach past the selection into negative coordinates.
    QTest::newRow("tiny selection: no edge zone")
        << QRectF(0, 0, 10, 10) << def << int(O::All) << int(O::Top) << QRect();
    QTest::newRow("tiny selection: corner kept")
        << QRectF(0, 0, 10, 10) << def << int(O::All) << int(O::TopLeft) << QRect(-6, -6, 12, 12);
    // A null selection has neither a Move zone nor a corner zone.
    QTest::newRow("null selection: no move")
        << QRectF() << def << int(O::All) << int(O::Move) << QRect();
    QTest::newRow("null selection: no corner")
        << QRectF() << def << int(O::All) << int(O::TopLeft) << QRect();
}

void tst_ResizerGeometry::hitZones()
{
    QFETCH(QRectF, selection);
    QFETCH(ResizerOverlay::Appearance, appearance);
    QFETCH(int, allowed);
    QFETCH(int, operation);
    QFETCH(QRect, zone);
    const QMap<int, QRect> zones = ResizerGeometry::hitZones(selection, appearance, allowed);
    QCOMPARE(zones.value(operation), zone);
    // QMap::value gives a null QRect for a missing key, so this second compare is what tells an
    // absent zone from one mapped to a null rectangle.
    QCOMPARE(zones.contains(operation), !zone.isNull());
}

void tst_ResizerGeometry::hitTest_data()
{
    QTest::addColumn<int>("allowed");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("operation");
    // Corner zones are checked before edge zones, and edge zones before Move: (100, 100) lies in
    // the top-left zone, in both neighbouring edge zones and in the selection, and reports
    // TopLeft.
    QTest::newRow("corner wins over edges and move")
        << int(O::All) << QPoint(100, 100) << int(O::TopLeft);
    // Zone borders are inclusive: 94 and 105 are the first and last pixels of the 12 px corner
    // zone, and 93 is outside every zone.
    QTest::newRow("corner zone border") << int(O::All) << QPoint(94, 94) << int(O::TopLeft);
    QTest::newRow("corner zone last pixel") << int(O::All) << QPoint(105, 105) << int(O::TopLeft);
    QTest::newRow("outside") << int(O::All) << QPoint(93, 93) << int(O::Noop);
    // (200, 104) is in the top edge zone, whose y runs 94..105, and also inside the selection.
    QTest::newRow("edge wins over move") << int(O::All) << QPoint(200, 104) << int(O::Top);
    QTest::newRow("inside") << int(O::All) << QPoint(200, 200) << int(O::Move);
    // x 305 is the right zone's last pixel, five past the selection's right side at 300.
    QTest::newRow("right edge outside the selection")
        << int(O::All) << QPoint(305, 200) << int(O::Right);
    // Without edge zones the same point falls through to Move, and y 96, above the selection, hits
    // nothing.
    QTest::newRow("no edges: move")
        << int(O::Move | O::Corners) << QPoint(200, 104) << int(O::Move);
    QTest::newRow("no edges: outside")
        << int(O::Move | O::Corners) << QPoint(200, 96) << int(O::Noop);
    QTest::newRow("nothing allowed") << 0 << QPoint(200, 200) << int(O::Noop);
}

void tst_ResizerGeometry::hitTest()
{
    QFETCH(int, allowed);
    QFETCH(QPoint, pos);
    QFETCH(int, operation);
    // Every row uses kSelection with the default appearance, whose zones hitZones_data lists.
    const auto zones = ResizerGeometry::hitZones(kSelection, ResizerOverlay::Appearance(), allowed);
    QCOMPARE(ResizerGeometry::hitTest(zones, pos), operation);
}

void tst_ResizerGeometry::freeDrag_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QRectF>("start");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRectF>("expected");

    // s spans x 100..300 and y 100..200.
    const QRectF s(100, 100, 200, 100);
    QTest::newRow("move with room")
        << int(O::Move) << s << QPoint(10, 5) << QRectF(110, 105, 200, 100);
    // Strictly inside: pushed 100 px past the right border, the right edge stays on the border
    // and the selection gets narrower.
    QTest::newRow("move from inside past the border")
        << int(O::Move) << QRectF(400, 100, 200, 100) << QPoint(140, 0)
        << QRectF(540, 100, 100, 100);
    // Touching the border already: the selection keeps its size.
    QTest::newRow("move from the border") << int(O::Move) << QRectF(440, 100, 200, 100)
                                          << QPoint(140, 0) << QRectF(440, 100, 200, 100);
    // Dragging away from a border it touches moves freely: the left goes from 0 to 50 and the top
    // from 100 to 80.
    QTest::newRow("move away from the border")
        << int(O::Move) << QRectF(0, 100, 200, 100) << QPoint(50, -20) << QRectF(50, 80, 200, 100);
    // Pushed 1000 px, the right side stays at 640 and the left follows only until the width
    // reaches the 26 px minimum: 640 - 26 = 614.
    QTest::newRow("move shrinks to the minimum") << int(O::Move) << QRectF(400, 100, 200, 100)
                                                 << QPoint(1000, 0) << QRectF(614, 100, 26, 100);
    // The right edge is pulled to the working rectangle's 640, a width of 540, and the 7 px dy is
    // ignored.
    QTest::newRow("right edge to the border")
        << int(O::Right) << s << QPoint(1000, 7) << QRectF(100, 100, 540, 100);
    QTest::newRow("right edge to the minimum")
        << int(O::Right) << s << QPoint(-1000, 0) << QRectF(100, 100, 26, 100);
    QTest::newRow("left edge ignores dy")
        << int(O::Left) << s << QPoint(20, 50) << QRectF(120, 100, 180, 100);
    // The top would reach -50; it stops at 0 while the bottom stays at 200, so the height becomes
    // 200.
    QTest::newRow("top edge to the border")
        << int(O::Top) << s << QPoint(0, -150) << QRectF(100, 0, 200, 200);
    QTest::newRow("bottom edge") << int(O::Bottom) << s << QPoint(9, 30)
                                 << QRectF(100, 100, 200, 130);
    // The opposite corner (300, 200) is fixed, so both sides stop at 26: 300 - 26 = 274 and 200 -
    // 26 = 174.
    QTest::newRow("top-left to the minimum")
        << int(O::TopLeft) << s << QPoint(1000, 1000) << QRectF(274, 174, 26, 26);
    // Both sides stop at the working rectangle's origin, and the rectangle grows to 300 x 200.
    QTest::newRow("top-left past the origin")
        << int(O::TopLeft) << s << QPoint(-500, -500) << QRectF(0, 0, 300, 200);
    QTest::newRow("bottom-right") << int(O::BottomRight) << s << QPoint(15, -25)
                                  << QRectF(100, 100, 215, 75);
    // A corner takes dx on its vertical side and dy on its horizontal side: top-right raises the
    // top to 75 and moves the right out to 315.
    QTest::newRow("top-right") << int(O::TopRight) << s << QPoint(15, -25)
                               << QRectF(100, 75, 215, 125);
    QTest::newRow("bottom-left") << int(O::BottomLeft) << s << QPoint(15, -25)
                                 << QRectF(115, 100, 185, 75);
}

void tst_ResizerGeometry::freeDrag()
{
    QFETCH(int, operation);
    QFETCH(QRectF, start);
    QFETCH(QPoint, offset);
    QFETCH(QRectF, expected);
    // A ratio of 0.0 drags freely; 26 is the minimum side in pixels.
    QCOMPARE(ResizerGeometry::dragged(operation, start, kWork, offset, 0.0, 26), expected);
}

void tst_ResizerGeometry::aspectDrag_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QRectF>("start");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRectF>("expected");

    const double wide = 16.0 / 9.0;
    // s is exactly 16:9, with its vertical centre at 145 and its horizontal centre at 180.
    const QRectF s(100, 100, 160, 90);
    // Width by d, height by d / ratio; the left edge and the vertical centre stay.
    QTest::newRow("right edge") << int(O::Right) << s << wide << QPoint(32, 40)
                                << QRectF(100, 91, 192, 108);
    // The start is centred at y 180, the working rectangle's own centre; the right side can reach
    // 640, a width of 540, whose 16:9 height of 303.75 around 180 puts the top at 28.125.
    QTest::newRow("right edge stops at the working rectangle")
        << int(O::Right) << QRectF(100, 135, 160, 90) << wide << QPoint(1000, 0)
        << QRectF(100, 28.125, 540, 303.75);
    // The height stops at the 26 px minimum, the width follows as 26 x 16 / 9, and keeping the
    // centre at 145 puts the top at 145 - 13 = 132.
    QTest::newRow("right edge down to the minimum")
        << int(O::Right) << s << wide << QPoint(-1000, 0) << QRectF(100, 132, 26 * wide, 26);
    // For a vertical edge the offset still goes into the width: 160 + 18 = 178, so the height is
    // 178 x 9 / 16 = 100.125; the top stays at 100, and the horizontal centre 180 puts the left at
    // 91.
    QTest::newRow("bottom edge follows dy")
        << int(O::Bottom) << s << wide << QPoint(50, 18) << QRectF(91, 100, 178, 100.125);
    // The right side at 260 stays, so the left is 260 - 192 = 68, and a height of 108 around 145
    // gives a top of 91.
    QTest::newRow("left edge") << int(O::Left) << s << wide << QPoint(-32, 0)
                               << QRectF(68, 91, 192, 108);
    // Dragging the top up by 18 also widens the selection to 178; the bottom at 190 stays, so the
    // top is 190 - 100.125 = 89.875.
    QTest::newRow("top edge keeps the horizontal centre")
        << int(O::Top) << s << wide << QPoint(0, -18) << QRectF(91, 89.875, 178, 100.125);
    // The bottom-right (260, 190) is fixed: 260 - 192 = 68 and 190 - 108 = 82.
    QTest::newRow("top-left keeps the bottom-right corner")
        << int(O::TopLeft) << s << wide << QPoint(-32, 0) << QRectF(68, 82, 192, 108);
    QTest::newRow("bottom-right keeps the top-left corner")
        << int(O::BottomRight) << s << wide << QPoint(32, 0) << QRectF(100, 100, 192, 108);
    QTest::newRow("move keeps the size")
        << int(O::Move) << s << wide << QPoint(10, 10) << QRectF(110, 110, 160, 90);
    // Pushed 1000 px right, a move that keeps the aspect keeps the size and stops with the right
    // side on 640, so the left is 480; the free drag narrows instead.
    QTest::newRow("move moves back inside")
        << int(O::Move) << s << wide << QPoint(1000, 0) << QRectF(480, 100, 160, 90);
    // A ratio the selection does not have: it shrinks about its centre.
    QTest::newRow("move with a new ratio") << int(O::Move) << QRectF(100, 100, 90, 160) << 1.0
                                           << QPoint(0, 0) << QRectF(100, 135, 90, 90);
    // The whole picture selected when a square ratio is asked: it must still fit.
    QTest::newRow("move with a ratio that cannot fit")
        << int(O::Move) << kWork << 1.0 << QPoint(0, 0) << QRectF(140, 0, 360, 360);
    // The 360 px height limits a square to 360 x 360, and the centre y 180 puts the top at 0; a
    // right-edge drag keeps the left at 0, where the move above centres it at (640 - 360) / 2 =
    // 140.
    QTest::newRow("right edge with a ratio that cannot fit")
        << int(O::Right) << kWork << 1.0 << QPoint(0, 0) << QRectF(0, 0, 360, 360);
    // Width and height would change sign differently: the ratio gives the shape.
    QTest::newRow("top edge of a selection of another ratio")
        << int(O::Top) << kWork << 1.0 << QPoint(0, 400) << QRectF(200, 120, 240, 240);
}

void tst_ResizerGeometry::aspectDrag()
{
    QFETCH(int, operation);
    QFETCH(QRectF, start);
    QFETCH(double, ratio);
    QFETCH(QPoint, offset);
    QFETCH(QRectF, expected);
    const QRectF result = ResizerGeometry::dragged(operation, start, kWork, offset, ratio, 26);
    QCOMPARE(result, expected);
    // Beyond the exact rectangle, every row must keep the asked ratio and stay inside the working
    // rectangle.
    QVERIFY(qFuzzyCompare(result.width() / result.height(), ratio));
    QVERIFY(kWork.contains(result));
}

void tst_ResizerGeometry::noDragBelowMinimum_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("free") << 0.0;
    QTest::newRow("keep 16:9") << 16.0 / 9.0;
    QTest::newRow("keep 1:1") << 1.0;
}

void tst_ResizerGeometry::noDragBelowMinimum()
{
    QFETCH(double, ratio);
    // Confirms that the default appearance gives the 26 used as the minimum throughout this file.
    const int minimum = ResizerGeometry::minimumSize(ResizerOverlay::Appearance());
    QCOMPARE(minimum, 26);
    const int operations[] = {O::Top,      O::Left,       O::Bottom,      O::Right, O::TopLeft,
                              O::TopRight, O::BottomLeft, O::BottomRight, O::Move};
    // The three starts are an inner 16:9 rectangle, the whole working rectangle, and a small
    // rectangle in the bottom-right corner (580 + 60 = 640, 280 + 80 = 360).
    const QRectF starts[] = {QRectF(100, 100, 160, 90), QRectF(0, 0, 640, 360),
                             QRectF(580, 280, 60, 80)};
    for (int op : operations) {
        for (const QRectF &start : starts) {
            // 13 x offsets times 7 y offsets for each of 9 operations and 3 starts makes 2457
            // drags per ratio row.
            for (int dx = -900; dx <= 900; dx += 150) {
                for (int dy = -900; dy <= 900; dy += 300) {
                    const QRectF r =
                        ResizerGeometry::dragged(op, start, kWork, QPoint(dx, dy), ratio, minimum);
                    // The failure message names the operation's value and the offset.
                    const QByteArray where = QByteArray::number(op) + " " + QByteArray::number(dx) +
                                             "," + QByteArray::number(dy);
                    // The 1e-9 slack allows for floating-point rounding in sizes derived from a
                    // ratio.
                    QVERIFY2(r.width() >= minimum - 1e-9 && r.height() >= minimum - 1e-9,
                             where.constData());
                    QVERIFY2(kWork.contains(r), where.constData());
                }
            }
        }
    }
}

void tst_ResizerGeometry::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("arrow");
    QTest::addColumn<QPoint>("offset");
    // A plain arrow steps 1 px; Ctrl, Shift or both step 10; Alt leaves the step at 1.
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << true << QPoint(-1, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << true << QPoint(0, -1);
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << true
                                << QPoint(10, 0);
    QTest::newRow("shift down") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << true
                                << QPoint(0, 10);
    QTest::newRow("ctrl shift up")
        << int(Qt::Key_Up) << int(Qt::ControlModifier | Qt::ShiftModifier) << true
        << QPoint(0, -10);
    QTest::newRow("alt right is a plain step")
        << int(Qt::Key_Right) << int(Qt::AltModifier) << true << QPoint(1, 0);
    QTest::newRow("other key") << int(Qt::Key_A) << int(Qt::ControlModifier) << false
                               << QPoint(7, 7);
}

void tst_ResizerGeometry::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, arrow);
    QFETCH(QPoint, offset);
    // The out-parameter is preset to (7, 7), so the non-arrow row also checks that it is left
    // untouched when false is returned.
    QPoint result(7, 7);
    QCOMPARE(ResizerGeometry::arrowKeyOffset(key, Qt::KeyboardModifiers(modifiers), &result),
             arrow);
    QCOMPARE(result, offset);
}

void tst_ResizerGeometry::handles_data()
{
    QTest::addColumn<ResizerOverlay::Appearance>("appearance");
    QTest::addColumn<int>("allowed");
    QTest::addColumn<QVector<int>>("operations");
    QTest::addColumn<QVector<QRect>>("rects");

    // handles must return them in this order: the four corners, then top, bottom, left and right.
    const QVector<int> all = {O::TopLeft, O::BottomLeft, O::TopRight, O::BottomRight,
                              O::Top,     O::Bottom,     O::Left,     O::Right};
    // The default handles sit on the selection grown by 4; edge handles are one frame width
    // thinner.
    QTest::newRow("default") << ResizerOverlay::Appearance() << int(O::All) << all
                             << QVector<QRect>{QRect(96, 96, 8, 8),  QRect(96, 246, 8, 8),
                                               QRect(296, 96, 8, 8), QRect(296, 246, 8, 8),
                                               QRect(196, 96, 8, 7), QRect(196, 247, 8, 7),
                                               QRect(96, 171, 7, 8), QRect(297, 171, 7, 8)};
    // Without edges, only the four corner handles come back, at the same places as in the default
    // row.
    QTest::newRow("move and corners")
        << ResizerOverlay::Appearance() << int(O::Move | O::Corners)
        << QVector<int>{O::TopLeft, O::BottomLeft, O::TopRight, O::BottomRight}
        << QVector<QRect>{QRect(96, 96, 8, 8), QRect(96, 246, 8, 8), QRect(296, 96, 8, 8),
                          QRect(296, 246, 8, 8)};
    // In these rows edge handles keep their outer side and lose the frame width on the inner one:
    // by default the right handle spans 297..303 against the corner's 296..303. With inset 2 the
    // handles sit at 102 on top and 297 on the right, and the 3 px frame leaves 5 px edge handles:
    // the top one at y 102..106, the right one at x 293..297.
    ResizerOverlay::Appearance inside;
    inside.handleInset = 2;
    inside.frameWidth = 3;
    QTest::newRow("inset handles, thick frame")
        << inside << int(O::Top | O::Right) << QVector<int>{O::Top, O::Right}
        << QVector<QRect>{QRect(196, 102, 8, 5), QRect(293, 171, 5, 8)};
}

void tst_ResizerGeometry::handles()
{
    QFETCH(ResizerOverlay::Appearance, appearance);
    QFETCH(int, allowed);
    QFETCH(QVector<int>, operations);
    QFETCH(QVector<QRect>, rects);
    const auto handles = ResizerGeometry::handles(kSelection, appearance, allowed);
    QVector<int> ops;
    QVector<QRect> placed;
    // Each handle is an (operation, rectangle) pair; splitting the pairs makes the compares check
    // order as well as places.
    for (const auto &handle : handles) {
        ops.append(handle.first);
        placed.append(handle.second);
    }
    QCOMPARE(ops, operations);
    QCOMPARE(placed, rects);
}

void tst_ResizerGeometry::handlesSitInTheirZones_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::newRow("whole pixels") << kSelection;
    QTest::newRow("fractions") << QRectF(10.25, 20.75, 99.5, 60.5);
    QTest::newRow("small") << QRectF(50, 50, 30, 30);
}

void tst_ResizerGeometry::handlesSitInTheirZones()
{
    QFETCH(QRectF, selection);
    const ResizerOverlay::Appearance def;
    const auto zones = ResizerGeometry::hitZones(selection, def, O::All);
    // Zones and handles come from the same inputs, so each handle's centre must lie in its own
    // zone, and hitTest there must return the handle's operation, for whole-pixel, fractional and
    // small selections alike.
    for (const auto &handle : ResizerGeometry::handles(selection, def, O::All)) {
        QVERIFY2(zones.value(handle.first).contains(handle.second.center()),
                 QByteArray::number(handle.first).constData());
        QCOMPARE(ResizerGeometry::hitTest(zones, handle.second.center()), handle.first);
    }
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(tst_ResizerGeometry)
#include "tst_resizergeometry.moc"
