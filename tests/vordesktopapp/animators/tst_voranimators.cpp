/*
 * Tests the animator classes with QtTest: the property animator's states and time rescaling, the
 * clamped opacity effect and the opacity animator, the geometry animator, the visibility mixin,
 * the widget-state animator and the hide-to-tray animator. Small helpers build a target that
 * counts its writes, parameter sets with different forward and backward easing, and a forward run
 * already moved to a chosen time. Runs of 100000 ms or more are moved by hand with setCurrentTime,
 * so their checks do not depend on the clock. Short runs of 10 to 20 ms play for real in the event
 * loop, and the tests wait for them with TestWaits::kCeilingMs as the upper bound.
 */
#include "messagecapture.h"
#include "vordesktopapp/animators/qcustomopacityeffect.h"
#include "vordesktopapp/animators/vorgeometryanimator.h"
#include "vordesktopapp/animators/vorhidetotrayanimator.h"
#include "vordesktopapp/animators/voropacityanimator.h"
#include "vordesktopapp/animators/vorpropertyanimator.h"
#include "vordesktopapp/animators/vorvisibilityanimatable.h"
#include "vordesktopapp/animators/vorwidgetstateanimator.h"

#include <QGraphicsBlurEffect>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QtTest>

namespace {

// Holds one double property and counts every write, so a test can tell whether an animator wrote
// the property or only moved an animation's time.
class Target : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)

public:
    double value() const { return m_value; }
    void setValue(double v)
    {
        m_value = v;
        // Each call through the property system counts here, including the one addAnimation makes
        // when it writes the start value.
        ++writes;
    }
    // Starts at -1, which differs from every start value the tests use, so the first write is
    // visible.
    double m_value = -1;
    int writes = 0;
};

// Overrides the animationFinished hook to log each (name, state) pair, so forwardRunFinishes can
// check that the hook fires once per finished run with that run's direction.
class RecordingAnimator : public VorPropertyAnimator
{
public:
    using VorPropertyAnimator::VorPropertyAnimator;
    QList<QPair<QString, bool>> finished;

protected:
    void animationFinished(QLatin1String name, bool state) override
    {
        finished.append({QString(name), state});
    }
};

// Forward easing is Linear and backward easing is InCubic, so a test can tell from easingCurve()
// which direction the animator has set up.
VorAnimationParams params(int forward, int backward, double start = 0.0, double end = 1.0)
{
    VorAnimationParams p;
    p.forwardEasing = QEasingCurve::Linear;
    p.forwardDuration = forward;
    p.backwardEasing = QEasingCurve::InCubic;
    p.backwardDuration = backward;
    p.startValue = start;
    p.endValue = end;
    return p;
}

// Passes itself to the mixin as the base widget, which is the pairing the visibility tests drive.
class FadingWidget : public QWidget, public VorVisibilityAnimatable
{
public:
    explicit FadingWidget(QWidget *parent = nullptr)
        : QWidget(parent), VorVisibilityAnimatable(this)
    {}
};

// A long forward run on a fresh animation, moved to a given time.
struct RunningForward
{
    // Adds the animation, asks for state true with animation, takes the animator's
    // QPropertyAnimation child and moves it to time at; with long durations the run is still
    // Running when the test acts on it.
    RunningForward(int forward, int backward, int at)
    {
        animator.addAnimation(&target, "value", params(forward, backward));
        animator.setState("value", true);
        animation = animator.findChild<QPropertyAnimation *>();
        animation->setCurrentTime(at);
    }
    Target target;
    VorPropertyAnimator animator;
    QPropertyAnimation *animation = nullptr;
};

// A bare mixin with no QWidget of its own, so visibilityWithoutBase can keep it alive after the
// widget it was given is deleted.
struct Mixin : VorVisibilityAnimatable
{
    using VorVisibilityAnimatable::VorVisibilityAnimatable;
};

// Shared property name; other calls pass the literal "value", which must stay equal to it.
const char valueName[] = "value";

} // namespace

class TstVorAnimators : public QObject
{
    Q_OBJECT

private slots:
    void addAnimationWritesStartOnce();
    void unknownNames();
    void notAnimatedMovesOnlyTheTime();
    void forwardRunFinishes();
    void secondRequestContinues();
    void reversalRescalesTime();
    void animationParamsOfName();
    void customOpacityEffect();
    void opacityOnHiddenWidgetAppliesAtOnce();
    void opacityWithForeignEffect();
    void opacityZeroHides();
    void interruptedRunTakesRemainingTime();
    void sameValueStopsWithoutApplying();
    void showAndHideAnimated();
    void geometryAnimator();
    void visibilityWithoutFade();
    void visibilityFade();
    void visibilityHiddenByParent();
    void visibilityOfWindow();
    void visibilityWithoutBase();
    void widgetStateTransitions();
    void hideToTray();
};

void TstVorAnimators::addAnimationWritesStartOnce()
{
    Target target;
    VorPropertyAnimator animator;
    // Adding writes the start value 0.25 to the target exactly once and leaves the state false.
    animator.addAnimation(&target, valueName, params(100, 100, 0.25, 0.75));
    QCOMPARE(target.value(), 0.25);
    QCOMPARE(target.writes, 1);
    QVERIFY(animator.contains(valueName));
    QVERIFY(!animator.state(valueName));
    // Adding the same name again updates the existing animation's duration (50) and start value
    // (0.5) but does not write the target again, so writes stays 1.
    animator.addAnimation(&target, valueName, params(50, 60, 0.5, 1.0));
    QCOMPARE(target.writes, 1);
    QCOMPARE(animator.animationParams(valueName).forwardDuration, 50);
    auto *animation = animator.findChild<QPropertyAnimation *>();
    QCOMPARE(animation->duration(), 50);
    QCOMPARE(animation->startValue().toDouble(), 0.5);
    // A target without the property is left alone.
    QObject plain;
    animator.addAnimation(&plain, "missing", params(10, 10));
    // The name is registered even though the plain QObject has no such property.
    QVERIFY(animator.contains("missing"));
}

void TstVorAnimators::unknownNames()
{
    VorPropertyAnimator animator;
    // setState on a name that was never added is ignored: state, isRunning and contains all stay
    // false.
    animator.setState("nothing", true);
    QVERIFY(!animator.state("nothing"));
    QVERIFY(!animator.isRunning("nothing"));
    QVERIFY(!animator.contains("nothing"));
    // An unknown name yields default parameters, 300 ms forward and 1000 ms backward.
    QCOMPARE(animator.animationParams("nothing").forwardDuration, 300);
    QCOMPARE(animator.animationParams("nothing").backwardDuration, 1000);
}

void TstVorAnimators::notAnimatedMovesOnlyTheTime()
{
    Target target;
    VorPropertyAnimator animator;
    animator.addAnimation(&target, valueName, params(100, 200));
    // With the third argument false nothing plays: the animator only jumps the time to the end of
    // the forward run (100 of 100) and leaves the animation Stopped.
    animator.setState(valueName, true, false);
    auto *animation = animator.findChild<QPropertyAnimation *>();
    QVERIFY(animator.state(valueName));
    QCOMPARE(animation->currentTime(), 100);
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    // A stopped animation does not write its property on a time change.
    QCOMPARE(target.value(), 0.0);
    QCOMPARE(target.writes, 1);
    // Already at the target time: nothing changes.
    animator.setState(valueName, true, false);
    QCOMPARE(animation->currentTime(), 100);
    // Switching off without animation puts the time back to 0 and sets the direction to Backward.
    animator.setState(valueName, false, false);
    QCOMPARE(animation->currentTime(), 0);
    QCOMPARE(animation->direction(), QAbstractAnimation::Backward);
}

void TstVorAnimators::forwardRunFinishes()
{
    Target target;
    RecordingAnimator animator;
    // 20 ms each way, so the real run ends well within the wait ceiling.
    animator.addAnimation(&target, valueName, params(20, 20));
    auto *animation = animator.findChild<QPropertyAnimation *>();
    QSignalSpy finished(animation, &QAbstractAnimation::finished);
    animator.setState(valueName, true);
    QVERIFY(animator.isRunning(valueName));
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    // After the forward run the target holds the end value 1.0, and the hook has recorded
    // ("value", true) once.
    QCOMPARE(target.value(), 1.0);
    QCOMPARE(animator.finished.size(), 1);
    QCOMPARE(animator.finished.first().first, QStringLiteral("value"));
    QVERIFY(animator.finished.first().second);
    // Reversing switches to the backward easing from params(); the run returns to the start value
    // 0.0 and the hook logs state false.
    animator.setState(valueName, false);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::InCubic);
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(target.value(), 0.0);
    QVERIFY(!animator.finished.last().second);
}

void TstVorAnimators::secondRequestContinues()
{
    RunningForward run(100000, 100000, 500);
    QPropertyAnimation *animation = run.animation;
    // Asking for true again while running forward keeps the time at 500, the Forward direction and
    // the Running state, so the run is not restarted.
    run.animator.setState(valueName, true);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->currentTime(), 500);
    QCOMPARE(animation->direction(), QAbstractAnimation::Forward);
}

void TstVorAnimators::reversalRescalesTime()
{
    RunningForward run(100000, 200000, 40000);
    QPropertyAnimation *animation = run.animation;
    // Reversing at 40000 of a 100000 forward run keeps the fraction 0.4 on the 200000 backward
    // duration, giving 0.4 * 200000 = 80000; the 200 ms tolerance covers time that passes during
    // the call.
    run.animator.setState(valueName, false);
    QCOMPARE(animation->direction(), QAbstractAnimation::Backward);
    QCOMPARE(animation->duration(), 200000);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::InCubic);
    QVERIFY(qAbs(animation->currentTime() - 80000) < 200);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QVERIFY(!run.animator.state(valueName));
}

void TstVorAnimators::animationParamsOfName()
{
    Target target;
    VorPropertyAnimator animator;
    // animationParams returns what addAnimation stored, not the defaults.
    animator.addAnimation(&target, valueName, params(7, 9, 2.0, 3.0));
    const VorAnimationParams p = animator.animationParams(valueName);
    QCOMPARE(p.forwardDuration, 7);
    QCOMPARE(p.backwardDuration, 9);
    QCOMPARE(p.endValue.toDouble(), 3.0);
}

void TstVorAnimators::customOpacityEffect()
{
    QWidget widget;
    // Creating the effect with the widget as its parent installs it as that widget's graphics
    // effect.
    auto *effect = new QCustomOpacityEffect(&widget);
    QCOMPARE(widget.graphicsEffect(), effect);
    QCOMPARE(effect->opacity(), 1.0);
    // setOpacity clamps to the range 0 to 1: 1.7 reads back as 1.0 and -0.2 as 0.0.
    effect->setOpacity(1.7);
    QCOMPARE(effect->opacity(), 1.0);
    effect->setOpacity(-0.2);
    QCOMPARE(effect->opacity(), 0.0);
    // At zero nothing is drawn.
    widget.resize(10, 10);
    widget.setAutoFillBackground(true);
    // The image starts transparent, so the centre alpha stays 0 only if the effect at opacity 0
    // suppresses the auto-filled background.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image);
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
}

void TstVorAnimators::opacityOnHiddenWidgetAppliesAtOnce()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    parent.show();
    child->hide();
    // The child is hidden, so the animated 1000 ms request takes effect at once with no run, and a
    // QCustomOpacityEffect holding 0.5 is installed.
    VorOpacityAnimator animator(child);
    animator.setOpacity(0.5, true, 1000);
    QVERIFY(!animator.isRunning());
    auto *effect = dynamic_cast<QCustomOpacityEffect *>(child->graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 0.5);
}

void TstVorAnimators::opacityWithForeignEffect()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    auto *blur = new QGraphicsBlurEffect(child);
    child->setGraphicsEffect(blur);
    parent.show();
    // The child already has a blur effect: the animator neither replaces it nor runs, yet opacity
    // 0 still hides the child.
    VorOpacityAnimator animator(child);
    animator.setOpacity(0.5, true, 1000);
    QVERIFY(!animator.isRunning());
    QCOMPARE(child->graphicsEffect(), blur);
    QVERIFY(child->isVisible());
    animator.setOpacity(0.0, true, 1000);
    QVERIFY(!child->isVisible());
}

void TstVorAnimators::opacityZeroHides()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    parent.show();
    VorOpacityAnimator animator(child);
    // 0.01 keeps the child shown and 1e-13 hides it, so the animator treats some values just above
    // zero as zero.
    animator.setOpacity(0.01, false, 0);
    QVERIFY(child->isVisible());
    animator.setOpacity(1e-13, false, 0);
    QVERIFY(!child->isVisible());
}

void TstVorAnimators::interruptedRunTakesRemainingTime()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    parent.show();
    VorOpacityAnimator animator(child);
    // From 0.01: a run starting at zero would hide the widget at its first value.
    animator.setOpacity(0.01, false, 0);
    animator.setOpacity(1.0, true, 100000);
    auto *animation = animator.findChild<QVariantAnimation *>();
    QVERIFY(animator.isRunning());
    // Moved by hand to 40000 of 100000, so the effect's opacity is the value reached at that
    // point.
    animation->setCurrentTime(40000);
    const double reached = dynamic_cast<QCustomOpacityEffect *>(child->graphicsEffect())->opacity();
    // The new target 0.0 is asked with 5 ms, yet the run restarts from the reached opacity and
    // takes the 100000 - 40000 = 60000 ms left of the interrupted run.
    animator.setOpacity(0.0, true, 5);
    QCOMPARE(animation->duration(), 60000);
    QCOMPARE(animation->startValue().toDouble(), reached);
    QCOMPARE(animation->endValue().toDouble(), 0.0);
}

void TstVorAnimators::sameValueStopsWithoutApplying()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    parent.show();
    VorOpacityAnimator animator(child);
    // From 0.01: a run starting at zero would hide the widget at its first value.
    animator.setOpacity(0.01, false, 0);
    animator.setOpacity(1.0, true, 100000);
    auto *animation = animator.findChild<QVariantAnimation *>();
    animation->setCurrentTime(50000);
    auto *effect = dynamic_cast<QCustomOpacityEffect *>(child->graphicsEffect());
    const double reached = effect->opacity();
    // Asking for exactly the opacity reached mid-run stops the run and leaves the opacity
    // unchanged.
    animator.setOpacity(reached, true, 100);
    QVERIFY(!animator.isRunning());
    QCOMPARE(effect->opacity(), reached);
}

void TstVorAnimators::showAndHideAnimated()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    parent.show();
    child->hide();
    VorOpacityAnimator animator(child);
    QSignalSpy finished(&animator, &VorAbstractAnimator::finished);
    // showAnimated makes the child visible at once and fades it in; when finished fires, the
    // effect is at 1.0.
    animator.showAnimated();
    QVERIFY(child->isVisible());
    QVERIFY(animator.isRunning());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(dynamic_cast<QCustomOpacityEffect *>(child->graphicsEffect())->opacity(), 1.0);
    // Visible and idle: nothing to do.
    animator.showAnimated();
    QVERIFY(!animator.isRunning());
    // hideAnimated leaves the child visible during the fade and hides it only when the run ends.
    animator.hideAnimated();
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QVERIFY(!child->isVisible());
    // setVisible(true, false) shows the child at once and puts the opacity back to 1.0.
    animator.setVisible(true, false);
    QVERIFY(child->isVisible());
    QCOMPARE(dynamic_cast<QCustomOpacityEffect *>(child->graphicsEffect())->opacity(), 1.0);
}

void TstVorAnimators::geometryAnimator()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    // Fixed horizontally and Preferred vertically, so only the width should be pinned.
    child->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    VorGeometryAnimator animator(child);
    // The parent is not shown yet, so the geometry applies at once; the Fixed horizontal policy
    // pins minimum and maximum width to 70 while the height stays free.
    animator.setGeometry(QRect(5, 6, 70, 80), true, 100);
    QCOMPARE(child->geometry(), QRect(5, 6, 70, 80));
    QCOMPARE(child->minimumWidth(), 70);
    QCOMPARE(child->maximumWidth(), 70);
    QVERIFY(child->maximumHeight() > 80);
    parent.resize(300, 300);
    parent.show();
    QSignalSpy finished(&animator, &VorAbstractAnimator::finished);
    // The parent is now shown, so this request plays as a 20 ms run.
    animator.setGeometry(QRect(10, 10, 50, 60), true, 20);
    QVERIFY(animator.isRunning());
    QVERIFY(finished.wait(TestWaits::kCeilingMs));
    QCOMPARE(child->geometry(), QRect(10, 10, 50, 60));
    // With the fourth argument true, the geometry is in place right after the call despite the 10
    // ms duration.
    animator.setGeometry(QRect(0, 0, 40, 40), true, 10, true);
    QCOMPARE(child->geometry(), QRect(0, 0, 40, 40));
}

void TstVorAnimators::visibilityWithoutFade()
{
    QWidget parent;
    auto *child = new FadingWidget(&parent);
    parent.show();
    // No animation parameters are set, so hide and show act at once and the start value stays
    // invalid.
    child->hideAnimated();
    QVERIFY(child->isHidden());
    QVERIFY(child->isHidingOrHidden());
    child->showAnimated();
    QVERIFY(child->isVisible());
    QVERIFY(child->isShowingOrVisible());
    QVERIFY(!child->animationParams().startValue.isValid());
}

void TstVorAnimators::visibilityFade()
{
    QWidget parent;
    auto *child = new FadingWidget(&parent);
    child->hide();
    // Not shown yet: opacity 0 goes into a new effect without hiding it again.
    child->setAnimationParams(params(20, 20, 0.0, 1.0));
    QVERIFY(child->graphicsEffect());
    parent.show();
    // Opacity runs under the name "opacity" on the animator the mixin creates as its child.
    child->showAnimated();
    auto *impl = child->findChild<VorVisibilityAnimatable::VisibilityAnimatorImpl *>();
    QVERIFY(impl);
    QVERIFY(impl->isRunning("opacity"));
    // Shown at the first step above zero.
    QVERIFY(!child->isShowingOrVisible());
    QTRY_VERIFY_WITH_TIMEOUT(child->isVisible() && !impl->isRunning("opacity"),
                             TestWaits::kCeilingMs);
    // The fade ends at the end value 1.0, read back from the target.
    QCOMPARE(impl->readOpacityFromTarget(), 1.0);

    child->hideAnimated();
    // A second hideAnimated during the fade keeps the hiding state.
    child->hideAnimated();
    QVERIFY(child->isHidingOrHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!child->isVisible(), TestWaits::kCeilingMs);

    // Not animated with a fade set: visibility changes directly.
    child->setVisibleAnimated(true, false);
    QVERIFY(child->isVisible());
    // The direct change also switches the opacity state off.
    QVERIFY(!impl->state("opacity"));
}

void TstVorAnimators::visibilityHiddenByParent()
{
    QWidget parent;
    auto *child = new FadingWidget(&parent);
    child->setAnimationParams(params(100000, 100000, 0.0, 1.0));
    parent.show();
    // Hidden before showAnimated, so the fade starts from a hidden widget.
    child->hide();
    child->showAnimated();
    auto *impl = child->findChild<VorVisibilityAnimatable::VisibilityAnimatorImpl *>();
    QVERIFY(impl->state("opacity"));
    QTRY_VERIFY_WITH_TIMEOUT(child->isVisible(), TestWaits::kCeilingMs);
    QVERIFY(child->isShowingOrVisible());
    // A plain hide() during the fade switches the opacity state off and rewinds the animation to
    // time 0.
    child->hide();
    QVERIFY(!impl->state("opacity"));
    auto *animation = impl->findChild<QPropertyAnimation *>();
    QCOMPARE(animation->currentTime(), 0);
}

void TstVorAnimators::visibilityOfWindow()
{
    FadingWidget window;
    window.setAnimationParams(params(10, 10, 0.0, 1.0));
    // A top-level window with fade parameters is shown without any graphics effect being
    // installed.
    window.showAnimated();
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), TestWaits::kCeilingMs);
    QVERIFY(!window.graphicsEffect());
}

void TstVorAnimators::visibilityWithoutBase()
{
    FadingWidget *widget = new FadingWidget;
    Mixin mixin(widget);
    // The base widget is gone before use, so both calls below log warnings and both queries return
    // false.
    delete widget;
    MessageCapture capture;
    mixin.showAnimated();
    QVERIFY(!mixin.isShowingOrVisible());
    QVERIFY(!mixin.isHidingOrHidden());
    QVERIFY(capture.warnings.contains(QStringLiteral("Can't change visibility, no base widget was "
                                                     "setted")));
    QVERIFY(capture.warnings.contains(QStringLiteral("Can't read visibility, no base widget was "
                                                     "setted")));
}

void TstVorAnimators::widgetStateTransitions()
{
    using namespace VorPainting;
    VorWidgetStateAnimator animator;
    // Defaults are the Normal state, disable opacity 1.0, and hover and press opacity 0.0.
    QCOMPARE(animator.state(), Normal);
    QCOMPARE(animator.disableOpacity(), 1.0);
    QCOMPARE(animator.hoverOpacity(), 0.0);
    QCOMPARE(animator.pressOpacity(), 0.0);
    QSignalSpy repaint(&animator, &VorWidgetStateAnimator::repaintRequest);
    // Setting the current state again emits no repaint request.
    animator.setState(Normal);
    QCOMPARE(repaint.count(), 0);

    // Expected on/off state of each opacity animation per widget state: hover is on in hover and
    // pressed states, press only in pressed ones, and disable only in disabled ones. The last row
    // casts a raw number to WidgetState and expects all three off.
    const struct
    {
        WidgetState state;
        bool disable, hover, press;
    } table[] = {{Hover, false, true, false},          {Pressed, false, true, true},
                 {Normal, false, false, false},        {Disabled, true, false, false},
                 {Checked, false, false, false},       {CheckedHover, false, true, false},
                 {CheckedPressed, false, true, true},  {CheckedDisabled, true, false, false},
                 {WidgetState(3), false, false, false}};
    // Each transition must emit at least one repaint request and report the new state.
    for (const auto &row : table) {
        repaint.clear();
        animator.setState(row.state);
        QCOMPARE(animator.state(), row.state);
        QVERIFY(repaint.count() >= 1);
        QCOMPARE(animator.animationState("disableOpacity"), row.disable);
        QCOMPARE(animator.animationState("hoverOpacity"), row.hover);
        QCOMPARE(animator.animationState("pressOpacity"), row.press);
    }

    // Checked to CheckedPressed asks the press animation on without animation: a stopped
    // animation only moves its time, so the opacity keeps its value.
    VorWidgetStateAnimator checked;
    checked.setState(Checked);
    const double press = checked.pressOpacity();
    checked.setState(CheckedPressed);
    QCOMPARE(checked.pressOpacity(), press);

    // NaN always counts as a change.
    repaint.clear();
    animator.setHoverOpacity(qQNaN());
    animator.setHoverOpacity(qQNaN());
    QCOMPARE(repaint.count(), 2);
}

void TstVorAnimators::hideToTray()
{
    QWidget window;
    window.resize(100, 80);
    VorHideToTrayAnimator animator(&window, QEasingCurve::Linear, 10);
    // Returns false while the window is not shown.
    QVERIFY(!animator.hideToTray());
    window.show();
    QVERIFY(animator.hideToTray());
    QVERIFY(animator.isAnimating());
    // A second request while the first is still animating returns false.
    QVERIFY(!animator.hideToTray());
    QTRY_VERIFY_WITH_TIMEOUT(!animator.isAnimating(), TestWaits::kCeilingMs);
    // When the animation ends, the window is hidden.
    QVERIFY(!window.isVisible());
}

// QTEST_MAIN builds the application object and runs each private slot in declaration order.
QTEST_MAIN(TstVorAnimators)
#include "tst_voranimators.moc"
