/*
 * Tests a popup bubble laid over a parent window. Setting text shows the bubble and starts a hide
 * interval on its QTimer child, and empty text hides it. Its global geometry follows the window's
 * position and size and its own alignment and margins. It vanishes at once when the window hides,
 * and it is deleted with the window. Each test starts from init's shown 400 x 300 window and a
 * top-centred bubble with a 10 px top margin, and cleanup deletes only the window, relying on the
 * bubble going with it.
 */
#include "ui/widgets/popupoverlay.h"

#include <QTimer>
#include <QtTest>

class tst_PopupOverlay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondTextRestartsTheInterval();
    void hidesByItself();
    void emptyTextOnHiddenBubble();
    void followsTheCoveredWindow();
    void sameAlignmentOrMarginsMoveNothing();
    void hiddenCoveredWidgetHidesAtOnce();
    void diesWithTheCoveredWidget();

private:
    // The first QTimer child of the bubble, which these tests read as its hide timer.
    QTimer *hideTimer() const { return m_bubble->findChild<QTimer *>(); }
    QRect expectedGeometry() const;

    QWidget *m_window = nullptr;
    PopupOverlay *m_bubble = nullptr;
};

void tst_PopupOverlay::init()
{
    m_window = new QWidget;
    m_window->setGeometry(100, 100, 400, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, TestWaits::kCeilingMs));
    m_bubble = new PopupOverlay(m_window);
    m_bubble->setPadding(QMargins(8, 4, 8, 4));
    m_bubble->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_bubble->setMargins(QMargins(0, 10, 0, 0));
}

void tst_PopupOverlay::cleanup()
{
    // Deleting the window also deletes the bubble, so m_bubble is only cleared, never deleted
    // here.
    delete m_window;
    m_window = nullptr;
    m_bubble = nullptr;
}

// Recomputes the placement from init's settings: the window's global rectangle minus the 10 px top
// margin, with the bubble's size hint set at that top and centred across it; for a 400 px wide
// area and a 120 px hint the left is area.left() + 140.
QRect tst_PopupOverlay::expectedGeometry() const
{
    const QRect area = QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()) -
                       QMargins(0, 10, 0, 0);
    QRect rect(QPoint(), m_bubble->sizeHint());
    rect.moveTop(area.top());
    rect.moveLeft(area.left() + (area.width() - rect.width()) / 2);
    return rect;
}

void tst_PopupOverlay::secondTextRestartsTheInterval()
{
    QCOMPARE(m_bubble->hideInterval(), 5000);
    m_bubble->setText(QStringLiteral("Undo: Split"));
    QVERIFY(m_bubble->isVisible());
    QTest::qWait(1000);
    // After 1000 ms of the first 5000 ms, a timer left running would have about 4000 ms to go,
    // below the 4500 checked further down.
    m_bubble->setText(QStringLiteral("Redo: Split"));
    QVERIFY(m_bubble->isVisible());
    QCOMPARE(m_bubble->text(), QStringLiteral("Redo: Split"));
    QVERIFY(hideTimer()->isActive());
    // The full interval again after the second text, not what was left of the first (a coarse
    // timer may report up to 5 % less).
    QVERIFY2(hideTimer()->remainingTime() > 4500,
             qPrintable(QString::number(hideTimer()->remainingTime())));
}

void tst_PopupOverlay::hidesByItself()
{
    m_bubble->setHideInterval(50);
    m_bubble->setText(QStringLiteral("Volume 40%"));
    QVERIFY(m_bubble->isVisible());
    // QTRY_VERIFY polls until the 50 ms interval has fired and the bubble has hidden.
    QTRY_VERIFY(!m_bubble->isVisible());
    QVERIFY(!hideTimer()->isActive());
}

void tst_PopupOverlay::emptyTextOnHiddenBubble()
{
    m_bubble->setText(QString());
    QVERIFY(!m_bubble->isVisible());
    QVERIFY(m_bubble->isHidingOrHidden());
    m_bubble->setText(QStringLiteral("shown"));
    QVERIFY(m_bubble->isVisible());
    m_bubble->setText(QString());
    // Hiding a bubble that is shown may take a while, so this polls instead of checking once.
    QTRY_VERIFY(!m_bubble->isVisible());
}

void tst_PopupOverlay::followsTheCoveredWindow()
{
    m_bubble->setText(QStringLiteral("Full screen"));
    QCOMPARE(m_bubble->geometry(), expectedGeometry());

    m_window->move(260, 180);
    // Moves and resizes of a top-level window are reported asynchronously, hence the polling
    // compares.
    QTRY_COMPARE(m_bubble->geometry(), expectedGeometry());
    m_window->resize(640, 360);
    QTRY_COMPARE(m_bubble->geometry(), expectedGeometry());

    // A longer text grows the bubble around the same centre line.
    const QRect before = m_bubble->geometry();
    m_bubble->setText(QStringLiteral("A much longer text than the one before"));
    QTRY_VERIFY(m_bubble->geometry().width() > before.width());
    QCOMPARE(m_bubble->geometry(), expectedGeometry());
}

void tst_PopupOverlay::sameAlignmentOrMarginsMoveNothing()
{
    m_bubble->setText(QStringLiteral("text"));
    m_bubble->move(3, 4);
    const QPoint moved = m_bubble->pos();
    // Setting the alignment and margins init already set must leave the hand-placed position
    // alone; only a real change, as on the next line, places the bubble again.
    m_bubble->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_bubble->setMargins(QMargins(0, 10, 0, 0));
    QCOMPARE(m_bubble->pos(), moved);
    m_bubble->setAlignment(Qt::AlignTop | Qt::AlignRight);
    QVERIFY(m_bubble->pos() != moved);
    // QRect::right() is left + width - 1, so a right-aligned bubble with no right margin ends on
    // the window's last global column.
    QCOMPARE(m_bubble->geometry().right(), m_window->mapToGlobal(QPoint(0, 0)).x() + 400 - 1);
}

void tst_PopupOverlay::hiddenCoveredWidgetHidesAtOnce()
{
    VorAnimationParams fade;
    fade.forwardDuration = 900;
    fade.backwardDuration = 900;
    fade.startValue = 0.0;
    fade.endValue = 1.0;
    m_bubble->setAnimationParams(fade);
    // Fades of 900 ms each way, so a bubble that had merely started fading out would still be
    // visible at the check below.
    m_bubble->setText(QStringLiteral("text"));
    QTRY_VERIFY(m_bubble->isVisible());
    m_window->hide();
    QVERIFY(!m_bubble->isVisible());
    QVERIFY(!hideTimer()->isActive());
}

void tst_PopupOverlay::diesWithTheCoveredWidget()
{
    QPointer<PopupOverlay> bubble = m_bubble;
    m_bubble->setText(QStringLiteral("text"));
    delete m_window;
    m_window = nullptr;
    // The QPointer turns null once the bubble is destroyed as a child of the deleted window.
    QVERIFY(bubble.isNull());
}

QTEST_MAIN(tst_PopupOverlay)
#include "tst_popupoverlay.moc"
