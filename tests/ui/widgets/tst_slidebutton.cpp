/*
 * Tests place a SlideButton over a VorButton anchor in a 200 × 100 window, move the pointer onto
 * or off the anchor, and check what each visibility request did and where the button ended up.
 * RecordingSlideButton logs a VisibilityCall after every setVisibleAnimated, read once the base
 * has acted, so a test can tell a jump from the start of an animation. Scene::show must run before
 * a test's own steps: it exposes the window, points away, waits for the hide and clears the log,
 * so only the test's own requests are counted. The geometry cases set geometryProgress directly
 * and expect the rest rectangle shifted by progress times the slide offset.
 */
#include "ui/widgets/slidebutton.h"
#include "vordesktopapp/animators/voropacityeffectbase.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Each visibility request with what it left behind, so a test sees every relayout and whether
// it jumped or started an animation.
struct VisibilityCall
{
    bool visible = false;
    bool animated = false;
    // geometryProgress right after the call: 0 is the rest position, 1 the full slide offset.
    double progressAfter = 0;
    bool visibleAfter = false;
    // -1 marks a record not taken from a real call, as in the one firstHide returns when nothing
    // hid the button.
    double opacityAfter = -1;
};

// The fade's opacity as painted; 1 without a fade effect.
double paintedOpacity(const QWidget *widget)
{
    // A null cast, from no effect or from an effect of another type, reads as fully opaque.
    const auto *effect = dynamic_cast<const VorOpacityEffectBase *>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Records every setVisibleAnimated request, whoever makes it, together with the state the base
// implementation left behind.
class RecordingSlideButton : public SlideButton
{
public:
    using SlideButton::SlideButton;
    QVector<VisibilityCall> calls;

    void setVisibleAnimated(bool visible, bool animated) override
    {
        // The base runs first, so the snapshot shows the effect: an animated show reads progress 0
        // and still hidden, while a jump reads progress 1, visible and opacity 1.
        SlideButton::setVisibleAnimated(visible, animated);
        calls.append({visible, animated, geometryProgress(), isVisible(), paintedOpacity(this)});
    }
};

// Linear easing and 120 ms each way keep the animations short, with progress running straight from
// 0 to the 1 the tests wait for.
VorAnimationParams shortRange()
{
    VorAnimationParams params;
    params.forwardEasing = QEasingCurve::Linear;
    params.backwardEasing = QEasingCurve::Linear;
    params.forwardDuration = 120;
    params.backwardDuration = 120;
    params.startValue = 0.0;
    params.endValue = 1.0;
    return params;
}

// QRect's right and bottom are inclusive: 42 + 16 - 1 = 57 and 27 + 16 - 1 = 42, the edges the
// truncation case starts from.
const QRect restRect(42, 27, 16, 16);
// Inside the anchor, which spans x 20 to 79 and y 20 to 49, even after pointAt adds up to 4 to x;
// overNothing stays inside the window but off the anchor.
const QPoint overAnchor(25, 25);
const QPoint overNothing(180, 90);

// A window with an anchor at (20, 20) of 60 × 30, centre (50, 35), and a 16 × 16 slide button
// whose rest position is therefore (42, 27).
struct Scene
{
    QWidget window;
    VorButton *anchor = nullptr;
    RecordingSlideButton *button = nullptr;

    Scene()
    {
        window.resize(200, 100);
        anchor = new VorButton(&window);
        // Qualified so that QWidget's own setGeometry runs, whatever VorButton declares.
        anchor->QWidget::setGeometry(20, 20, 60, 30);
        // Parented to the window, which owns and deletes it; the anchor is the button it is placed
        // against.
        button = new RecordingSlideButton(&window, anchor);
        button->resize(16, 16);
        // Set before show, so the first show already uses the short range.
        button->setAnimationRange(shortRange());
    }

    // Shown, with the relayouts of the first show over and the button hidden at rest.
    bool show()
    {
        window.show();
        // Returns false instead of failing here, because QVERIFY needs a void function; callers
        // wrap show() in QVERIFY.
        if (!QTest::qWaitForWindowExposed(&window, TestWaits::kCeilingMs))
            return false;
        pointAt(overNothing);
        if (!QTest::qWaitFor([this]() { return button->isHidden(); }, TestWaits::kCeilingMs))
            return false;
        // Drains relayouts that the first show still has queued, so none of them lands in the log
        // after the clear.
        QCoreApplication::processEvents();
        button->calls.clear();
        return true;
    }

    // Window system moves, each to a fresh place so that it counts as a move.
    void pointAt(const QPoint &pos)
    {
        // Static, so it is shared by every Scene in the run; it changes on each call, so two moves
        // in a row never hit the same pixel. For example, pointAt(overAnchor) twice gives x 26,
        // then 27.
        static int shift = 0;
        shift = (shift + 1) % 5;
        QTest::mouseMove(&window, pos + QPoint(shift, 0));
    }

    // The first relayout that hid the button since the calls were last cleared.
    VisibilityCall firstHide() const
    {
        for (const VisibilityCall &call : button->calls) {
            if (!call.visible)
                return call;
        }
        // visible set to true keeps !firstHide().visible false, so a polled check waits until a
        // hide is recorded.
        return VisibilityCall{true, false, -1, false, -1};
    }
};

} // namespace

class tst_SlideButton : public QObject
{
    Q_OBJECT

private slots:
    void hoverAndLeaveWithinDelayRelayoutsOnce();
    void showAndHide_data();
    void showAndHide();
    void geometryFollowsProgress_data();
    void geometryFollowsProgress();
    void sameProgressMovesNothing_data();
    void sameProgressMovesNothing();
    void showOnHoverOffHidesAtOnce();
};

void tst_SlideButton::hoverAndLeaveWithinDelayRelayoutsOnce()
{
    Scene scene;
    scene.button->setSlideOffset(QSize(30, 0));
    QVERIFY(scene.show());
    // A delay no machine outlasts; shortening it later restarts the pending request.
    scene.button->setRelayoutDelay(600000);
    scene.pointAt(overAnchor);
    QTRY_VERIFY(scene.anchor->isHovered());
    scene.pointAt(overNothing);
    QTRY_VERIFY(!scene.anchor->isHovered());
    // Both the hover and the leave happened inside the delay, so no relayout has run yet.
    QCOMPARE(scene.button->calls.size(), 0);

    scene.button->setRelayoutDelay(0);
    // With zero delay the pending request runs, and it runs only once for the hover and the leave
    // together.
    QTRY_COMPARE(scene.button->calls.size(), 1);
    // A few extra event rounds give any second queued relayout the chance to land before the count
    // is checked again.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(scene.button->calls.size(), 1);
    QCOMPARE(scene.button->calls.first().visible, false);
    QVERIFY(scene.button->isHidden());
    // QWidget::geometry is named so that the widget rectangle is read, whatever SlideButton
    // declares.
    QCOMPARE(scene.button->QWidget::geometry(), restRect);
}

void tst_SlideButton::showAndHide_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QSize>("offset");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QRect>("shownRect");

    // Each row gives the anchor's checked state, the slide offset, whether show and hide animate,
    // and the rectangle once fully shown.
    QTest::newRow("unchecked anchor slides and fades")
        << false << QSize(30, 0) << true << restRect.translated(30, 0);
    QTest::newRow("checked anchor jumps")
        << true << QSize(30, 0) << false << restRect.translated(30, 0);
    QTest::newRow("zero offset only fades") << false << QSize(0, 0) << true << restRect;
}

void tst_SlideButton::showAndHide()
{
    QFETCH(bool, checked);
    QFETCH(QSize, offset);
    QFETCH(bool, animated);
    QFETCH(QRect, shownRect);

    Scene scene;
    scene.anchor->setCheckable(true);
    scene.anchor->setCheckedNoSignal(checked);
    scene.button->setSlideOffset(offset);
    QVERIFY(scene.show());
    // Created after show, so it sees only the moves made by this test's show and hide.
    QSignalSpy moves(scene.button, &VorWidget::geometryChanged);

    scene.pointAt(overAnchor);
    QTRY_VERIFY(!scene.button->calls.isEmpty());
    const VisibilityCall shown = scene.button->calls.first();
    QCOMPARE(shown.visible, true);
    QCOMPARE(shown.animated, animated);
    // A jump ends at once; an animation starts from the rest position, still hidden.
    QCOMPARE(shown.progressAfter, animated ? 0.0 : 1.0);
    QCOMPARE(shown.visibleAfter, !animated);
    if (!animated)
        QCOMPARE(shown.opacityAfter, 1.0);
    QTRY_COMPARE(scene.button->geometryProgress(), 1.0);
    QTRY_VERIFY(scene.button->isVisible());
    QTRY_COMPARE(paintedOpacity(scene.button), 1.0);
    QCOMPARE(scene.button->QWidget::geometry(), shownRect);
    // With no offset, every emitted geometry must be the rest rectangle, so a fade alone never
    // moves the button; no emission at all passes too.
    if (offset.isNull()) {
        for (const QList<QVariant> &move : moves)
            QCOMPARE(move.at(0).toRect(), restRect);
    }

    // Cleared so that firstHide finds the hide caused by leaving, not the show.
    scene.button->calls.clear();
    scene.pointAt(overNothing);
    QTRY_VERIFY(!scene.firstHide().visible);
    const VisibilityCall hidden = scene.firstHide();
    QCOMPARE(hidden.animated, animated);
    // Mirror of the show: an animated hide starts at 1 and is still visible, while a jump lands at
    // 0 and hidden.
    QCOMPARE(hidden.progressAfter, animated ? 1.0 : 0.0);
    QCOMPARE(hidden.visibleAfter, animated);
    QTRY_VERIFY(scene.button->isHidden());
    QTRY_COMPARE(scene.button->geometryProgress(), 0.0);
    QCOMPARE(scene.button->QWidget::geometry(), restRect);
    if (offset.isNull()) {
        for (const QList<QVariant> &move : moves)
            QCOMPARE(move.at(0).toRect(), restRect);
    }
}

void tst_SlideButton::geometryFollowsProgress_data()
{
    QTest::addColumn<QSize>("offset");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("rest") << QSize(30, 0) << 0.0 << restRect;
    QTest::newRow("out") << QSize(30, 0) << 1.0 << restRect.translated(30, 0);
    // Offset times progress: (20, 10) × 0.5 moves the button by (10, 5).
    QTest::newRow("half way") << QSize(20, 10) << 0.5 << restRect.translated(10, 5);
    QTest::newRow("zero offset half way") << QSize(0, 0) << 0.5 << restRect;
    QTest::newRow("zero offset out") << QSize(0, 0) << 1.0 << restRect;
    // 42 - 7.5 = 34.5 and 57 - 7.5 = 49.5 give 34 and 49; 27 + 3.5 and 42 + 3.5 give 30 and 45.
    QTest::newRow("each edge truncated") << QSize(-15, 7) << 0.5 << QRect(34, 30, 16, 16);
}

void tst_SlideButton::geometryFollowsProgress()
{
    QFETCH(QSize, offset);
    QFETCH(double, progress);
    QFETCH(QRect, expected);

    Scene scene;
    scene.button->setSlideOffset(offset);
    QVERIFY(scene.show());
    // Puts the button at rest first, checked against restRect, so the next move starts from a
    // known place.
    scene.button->relayout();
    QCOMPARE(scene.button->QWidget::geometry(), restRect);
    // Moves the button at once; no waiting is needed before the compare.
    scene.button->setGeometryProgress(progress);
    QCOMPARE(scene.button->QWidget::geometry(), expected);
}

void tst_SlideButton::sameProgressMovesNothing_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<bool>("moves");

    QTest::newRow("same") << 0.5 << false;
    // A relative difference of 1e-13 counts as the same progress and must not move the button.
    QTest::newRow("within rounding") << 0.5 * (1 + 1e-13) << false;
    QTest::newRow("different") << 0.75 << true;
}

void tst_SlideButton::sameProgressMovesNothing()
{
    QFETCH(double, progress);
    QFETCH(bool, moves);

    Scene scene;
    scene.button->setSlideOffset(QSize(20, 0));
    QVERIFY(scene.show());
    scene.button->relayout();
    scene.button->setGeometryProgress(0.5);
    // 20 × 0.5 = 10 pixels right of rest.
    QCOMPARE(scene.button->pos(), restRect.topLeft() + QPoint(10, 0));
    // Moved by hand so that any move by the next setGeometryProgress shows; an unchanged progress
    // leaves the button at (0, 0).
    scene.button->move(0, 0);
    scene.button->setGeometryProgress(progress);
    // When progress changes, 0.75 × 20 puts the button 15 pixels right of rest.
    QCOMPARE(scene.button->pos(), moves ? restRect.topLeft() + QPoint(15, 0) : QPoint(0, 0));
}

void tst_SlideButton::showOnHoverOffHidesAtOnce()
{
    Scene scene;
    scene.anchor->setCheckable(true);
    // A checked anchor makes shows jump, so visibility and opacity settle without an animation to
    // wait for.
    scene.anchor->setCheckedNoSignal(true);
    QVERIFY(scene.show());
    scene.pointAt(overAnchor);
    QTRY_VERIFY(scene.button->isVisible());
    scene.button->setShowOnHover(false);
    // Checked without waiting: switching the option off hides the button at once.
    QVERIFY(scene.button->isHidden());
    scene.button->setShowOnHover(true);
    QVERIFY(scene.button->isVisible());
    // Switched back on, the button is shown at once with full painted opacity.
    QCOMPARE(paintedOpacity(scene.button), 1.0);
}

QTEST_MAIN(tst_SlideButton)
#include "tst_slidebutton.moc"
