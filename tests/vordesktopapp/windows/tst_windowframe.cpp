/*
 * Qt Test cases for the frame parts of frameless windows. They cover the Resizer tool window that
 * surrounds a target with a 5 px outer ring, its hit testing and resize arithmetic, and the edge
 * hit test used on a window's own rectangle. They also check the ShadowContainer that follows its
 * target's geometry, visibility and opacity, and the VorTitleBar's buttons, title centring and
 * minimise and restore behaviour.
 */
#include "vordesktopapp/widgets/resizer.h"
#include "vordesktopapp/widgets/shadowcontainer.h"
#include "vordesktopapp/widgets/vorbutton.h"
#include "vordesktopapp/widgets/voriconlabel.h"
#include "vordesktopapp/widgets/vortitlebar.h"
#include "vordesktopapp/widgets/vorwindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QWindow>
#include <QtTest>

// Resize borders, shadow and title bar of frameless windows.
class TstWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void resizerAreas_data();
    void resizerAreas();
    void resizerDrag_data();
    void resizerDrag();
    void resizerFollowsState();
    void edgeAreas_data();
    void edgeAreas();
    void shadowGeometry();
    void shadowFollowsOpacity();
    void titleBarButtons_data();
    void titleBarButtons();
    void titleBalance();
    void minimiseModalMinimisesOwnerChain();
    void restoreHidesRestoreButton();
};

void TstWindowFrame::resizerAreas_data()
{
    QTest::addColumn<QPoint>("targetPoint");
    QTest::addColumn<int>("area");
    // Target at (100, 100) 400 x 300; points in target coordinates.
    QTest::newRow("2 px inside left edge") << QPoint(2, 150) << int(Resizer::Left);
    // The grip reaches 3 px into the target: x=2 is still the left edge, and x=3 is already
    // inside.
    QTest::newRow("3 px inside left edge") << QPoint(3, 150) << int(Resizer::None);
    QTest::newRow("outside left edge") << QPoint(-5, 150) << int(Resizer::Left);
    QTest::newRow("right") << QPoint(399, 150) << int(Resizer::Right);
    QTest::newRow("top") << QPoint(200, -2) << int(Resizer::Top);
    QTest::newRow("bottom") << QPoint(200, 302) << int(Resizer::Bottom);
    QTest::newRow("top left corner") << QPoint(-5, -5) << int(Resizer::TopLeft);
    // Corners are squares reaching 5 px along an edge: x=5 is still TopLeft, and x=6 is plain Top.
    QTest::newRow("corner square edge") << QPoint(5, -5) << int(Resizer::TopLeft);
    QTest::newRow("past corner square") << QPoint(6, -5) << int(Resizer::Top);
    QTest::newRow("top right") << QPoint(404, -5) << int(Resizer::TopRight);
    QTest::newRow("bottom left") << QPoint(-5, 304) << int(Resizer::BottomLeft);
    // (400,300) is one past the target's last pixel, in the bottom-right outer corner.
    QTest::newRow("bottom right") << QPoint(400, 300) << int(Resizer::BottomRight);
    QTest::newRow("inside") << QPoint(200, 150) << int(Resizer::None);
}

void TstWindowFrame::resizerAreas()
{
    QFETCH(QPoint, targetPoint);
    QFETCH(int, area);
    QWidget target;
    target.setGeometry(100, 100, 400, 300);
    Resizer resizer(&target);
    target.show(); // geometry events reach shown widgets
    QTRY_VERIFY(resizer.isVisible());
    // The Resizer sits 5 px outside the target on every side. Its mask keeps only an 8 px ring, 5
    // px outside plus 3 px inside the target.
    QCOMPARE(resizer.geometry(), QRect(95, 95, 410, 310));
    QCOMPARE(resizer.mask(), QRegion(0, 0, 410, 310).subtracted(QRegion(8, 8, 394, 294)));
    // areaAt takes Resizer coordinates, so each target point is shifted by the 5 px offset of the
    // Resizer's origin.
    QCOMPARE(int(resizer.areaAt(targetPoint + QPoint(5, 5))), area);
}

void TstWindowFrame::resizerDrag_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("result");
    // Start (100, 100) 400 x 300, minimum 200 x 150.
    QTest::newRow("left in") << int(Resizer::Left) << QPoint(50, 0) << QRect(150, 100, 350, 300);
    // Moving the left edge 50 in gives the row above. Moving it 300 in would leave a width of 100,
    // so the width is clamped to the minimum 200 with the right edge kept at 499, which puts x at
    // 300.
    QTest::newRow("left past minimum")
        << int(Resizer::Left) << QPoint(300, 0) << QRect(300, 100, 200, 300);
    QTest::newRow("top past minimum")
        << int(Resizer::Top) << QPoint(0, 250) << QRect(100, 250, 400, 150);
    // Moving the bottom up 250 would leave a height of 50, so it is clamped to 150 with the top
    // kept at 100.
    QTest::newRow("bottom left up")
        << int(Resizer::BottomLeft) << QPoint(0, -250) << QRect(100, 100, 400, 150);
    // The right edge moving left 300 is clamped to the minimum width 200 with the left edge kept.
    QTest::newRow("top right past minimum")
        << int(Resizer::TopRight) << QPoint(-300, 0) << QRect(100, 100, 200, 300);
    QTest::newRow("bottom right out")
        << int(Resizer::BottomRight) << QPoint(30, 40) << QRect(100, 100, 430, 340);
}

void TstWindowFrame::resizerDrag()
{
    QFETCH(int, area);
    QFETCH(QPoint, delta);
    QFETCH(QRect, result);
    QWidget target;
    target.setMinimumSize(200, 150);
    Resizer resizer(&target);
    // The result is computed from the start rectangle, the delta and the target's minimum size;
    // nothing is shown or moved.
    QCOMPARE(resizer.resizedGeometry(Resizer::Area(area), QRect(100, 100, 400, 300), delta),
             result);
}

void TstWindowFrame::resizerFollowsState()
{
    VorWindow window(VorWindow::Resizable);
    window.setGeometry(100, 100, 400, 300);
    auto *resizer = new Resizer(&window);
    // The Resizer is its own Tool window that shows without activating and stays hidden until the
    // target is shown.
    QVERIFY(resizer->windowFlags() & Qt::Tool);
    QVERIFY(resizer->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!resizer->isVisible());
    window.show();
    QTRY_VERIFY(resizer->isVisible());
    window.move(150, 120);
    // It follows the window's moves with the same 5 px margin on every side.
    QCOMPARE(resizer->geometry(), window.geometry().adjusted(-5, -5, 5, 5));
    window.showMaximized();
    // It hides while the window is maximised and returns on showNormal.
    QTRY_VERIFY(!resizer->isVisible());
    window.showNormal();
    QTRY_VERIFY(resizer->isVisible());
    QCOMPARE(resizer->geometry(), window.geometry().adjusted(-5, -5, 5, 5));
    window.hide();
    QVERIFY(!resizer->isVisible());
}

void TstWindowFrame::edgeAreas_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("area");
    // A 400 x 300 window's own edges.
    QTest::newRow("left") << QPoint(0, 150) << int(Resizer::Left);
    // On the window's own rectangle the grip is 3 px wide (x 0 to 2), and there is no outer ring,
    // so points outside the rectangle give None.
    QTest::newRow("left grip end") << QPoint(2, 150) << int(Resizer::Left);
    QTest::newRow("inside") << QPoint(3, 150) << int(Resizer::None);
    QTest::newRow("right") << QPoint(399, 150) << int(Resizer::Right);
    QTest::newRow("top") << QPoint(200, 0) << int(Resizer::Top);
    // y=297 is the first grip row at the bottom, 300-3.
    QTest::newRow("bottom") << QPoint(200, 297) << int(Resizer::Bottom);
    // Corners reach 5 px along each edge, so (5,1) and (1,5) are TopLeft, while (6,1) is only Top.
    QTest::newRow("top left along top") << QPoint(5, 1) << int(Resizer::TopLeft);
    QTest::newRow("top left along left") << QPoint(1, 5) << int(Resizer::TopLeft);
    QTest::newRow("past corner") << QPoint(6, 1) << int(Resizer::Top);
    QTest::newRow("top right") << QPoint(398, 2) << int(Resizer::TopRight);
    QTest::newRow("bottom left") << QPoint(0, 299) << int(Resizer::BottomLeft);
    QTest::newRow("bottom right") << QPoint(399, 299) << int(Resizer::BottomRight);
    QTest::newRow("outside") << QPoint(-1, 150) << int(Resizer::None);
}

void TstWindowFrame::edgeAreas()
{
    QFETCH(QPoint, pos);
    QFETCH(int, area);
    // edgeAreaAt takes only a size and a point, so no widget is needed.
    QCOMPARE(int(Resizer::edgeAreaAt(QSize(400, 300), pos)), area);
}

void TstWindowFrame::shadowGeometry()
{
    QWidget target;
    target.setGeometry(100, 100, 400, 300);
    ShadowContainer shadow(&target);
    target.show(); // geometry events reach shown widgets
    QTRY_VERIFY(shadow.isVisible());
    QCOMPARE(shadow.objectName(), QStringLiteral("ShadowWidget"));
    QVERIFY(shadow.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The size and colour are set before the move. The shadow's geometry is checked only after the
    // next move of the target.
    shadow.setShadowSize(20);
    shadow.setShadowColor(QColor(0, 0, 0, 90));
    QCOMPARE(shadow.shadowSize(), 20);
    target.move(110, 100); // the shadow follows at the next move
    QCOMPARE(shadow.geometry(), target.geometry().adjusted(-20, -20, 20, 20));
    QCOMPARE(shadow.geometry().center(), target.geometry().center());
    // The inner widget covers the target exactly, offset by the 20 px shadow, and the mask cuts
    // that area out, leaving only the 20 px ring.
    QCOMPARE(shadow.innerWidget()->geometry(), QRect(20, 20, 400, 300));
    QCOMPARE(shadow.mask(), QRegion(0, 0, 440, 340).subtracted(QRegion(20, 20, 400, 300)));
    // Like the Resizer, the shadow hides while its target is maximised.
    target.showMaximized();
    QTRY_VERIFY(!shadow.isVisible());
    target.showNormal();
    QTRY_VERIFY(shadow.isVisible());
}

void TstWindowFrame::shadowFollowsOpacity()
{
    QWidget target;
    target.resize(100, 100);
    ShadowContainer shadow(&target);
    target.show();
    // The opacity checks need the target's native window, which exists once the target is shown.
    QVERIFY(target.windowHandle());
    target.setWindowOpacity(0.4);
    // Shadow opacity must track the target's opacity within rounding.
    QVERIFY(qAbs(shadow.windowOpacity() - 0.4) < 0.01);
    target.setWindowOpacity(0.9);
    QVERIFY(qAbs(shadow.windowOpacity() - 0.9) < 0.01);
}

void TstWindowFrame::titleBarButtons_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("maximize");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("title bar only")
        << int(VorWindow::HasTitleBar) << false << QStringList{"CloseButton"};
    // In the maximised row, RestoreButton takes MaximizeButton's place in the list of visible
    // buttons.
    QTest::newRow("all buttons") << 0x1C << false
                                 << QStringList{"MinimizeButton", "MaximizeButton", "CloseButton"};
    QTest::newRow("maximised") << 0x1C << true
                               << QStringList{"MinimizeButton", "RestoreButton", "CloseButton"};
}

void TstWindowFrame::titleBarButtons()
{
    QFETCH(int, flags);
    QFETCH(bool, maximize);
    QFETCH(QStringList, visible);
    VorWindow window(flags);
    window.resize(400, 200);
    window.show();
    if (maximize) {
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
    }
    QStringList shown;
    // isVisibleTo the title bar ignores whether the window itself is visible. Names are collected
    // in findChildren order, which the expected lists follow.
    for (auto *button : window.titleBar()->findChildren<VorButton *>())
        if (button->isVisibleTo(window.titleBar()))
            shown << button->objectName();
    QCOMPARE(shown, visible);
    // Index 3 yields no button.
    QCOMPARE(window.titleBar()->button(3), nullptr);
    QCOMPARE(window.titleBar()->button(VorTitleBar::Close)->toolTip(), QStringLiteral("Close"));
}

void TstWindowFrame::titleBalance()
{
    VorWindow window(VorWindow::HasTitleBar);
    window.resize(800, 200);
    VorTitleBar *bar = window.titleBar();
    auto *wide = new QWidget;
    wide->setFixedWidth(200);
    // A 200 px widget on the right makes the right part wider than the left, so the left spacer
    // has to grow to balance it.
    bar->rightWidgetsLayout()->addWidget(wide);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs));
    // The right part's width is the close button's hint plus the right container's hint.
    QTRY_COMPARE(bar->rightPartWidth(), bar->button(VorTitleBar::Close)->sizeHint().width() +
                                            bar->rightWidgetsContainer()->sizeHint().width());
    const int left = bar->leftWidgetsContainer()->sizeHint().width() +
                     bar->appIconLabel()->sizeHint().width() + bar->appIconLabel()->x();
    // The left spacer fills the gap between the right part and the left part (left container, app
    // icon and the icon's x offset); the right spacer stays 0.
    QTRY_COMPARE(bar->leftSpacer()->width(), bar->rightPartWidth() - left);
    QCOMPARE(bar->rightSpacer()->width(), 0);
    // The title's centre stays on the bar's centre.
    window.setTitle(QStringLiteral("Centred"));
    // The title's centre must be within 1 px of the bar's centre.
    QTRY_VERIFY(qAbs(bar->titleLabel()->geometry().center().x() - bar->rect().center().x()) <= 1);
    bar->titleLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // After switching the title to left alignment, setButtons with the same buttons lays the bar
    // out again, and both spacers become 0.
    bar->setButtons(bar->buttons());
    QCOMPARE(bar->leftSpacer()->width(), 0);
    QCOMPARE(bar->rightSpacer()->width(), 0);
}

void TstWindowFrame::minimiseModalMinimisesOwnerChain()
{
    VorWindow owner(VorWindow::HasTitleBar);
    owner.resize(500, 400);
    owner.show();
    VorWindow middle(VorWindow::HasTitleBar, &owner);
    middle.resize(300, 200);
    middle.show();
    VorWindow dialog(VorWindow::HasTitleBar | VorWindow::MinimizeButton, &middle);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.resize(200, 100);
    dialog.show();
    // topLevelAncestor walks past middle to the root owner.
    QCOMPARE(VorTitleBar::topLevelAncestor(&dialog), &owner);
    // Emitting clicked directly runs the slot without a real press. Minimising a window-modal
    // dialog minimises the top owner, not the dialog.
    emit dialog.titleBar()->button(VorTitleBar::Minimize)->clicked();
    QTRY_VERIFY(owner.isMinimized());
    QVERIFY(!dialog.isMinimized());
}

void TstWindowFrame::restoreHidesRestoreButton()
{
    VorWindow window(0x1C);
    window.resize(400, 200);
    window.show();
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    VorButton *restore = window.titleBar()->restoreButton();
    QVERIFY(restore->isVisible());
    // Restoring unmaximises the window and hides the restore button, which must not still report
    // underMouse.
    emit restore->clicked();
    QTRY_VERIFY(!window.isMaximized());
    QTRY_VERIFY(!restore->isVisible());
    QVERIFY(!restore->underMouse());
}

// Creates the QApplication and runs every private slot of TstWindowFrame.
QTEST_MAIN(TstWindowFrame)
#include "tst_windowframe.moc"
