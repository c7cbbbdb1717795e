#include "ui/widgets/slidebutton.h"

#include "vordesktopapp/animators/vorpropertyanimator.h"
#include "vordesktopapp/animators/vorvisibilityanimatable.h"
#include "vordesktopapp/painting/vorpainting.h"

#include <QPointer>
#include <QTimer>

namespace {

const char geometryProgressName[] = "geometryProgress";
const char opacityName[] = "opacity";

// Each edge moves from a to b by progress, truncated toward zero.
QRect interpolateRect(const QRect &a, const QRect &b, double progress)
{
    const auto edge = [progress](int from, int to) { return int(from + (to - from) * progress); };
    return QRect(QPoint(edge(a.left(), b.left()), edge(a.top(), b.top())),
                 QPoint(edge(a.right(), b.right()), edge(a.bottom(), b.bottom())));
}

// The value an animation ends at when run forward (on) or backward.
double endValue(const VorPropertyAnimator &animator, const char *name, bool on)
{
    const VorAnimationParams params = animator.animationParams(name);
    return (on ? params.endValue : params.startValue).toDouble();
}

} // namespace

class SlideButton::Private
{
public:
    // Guarded: the anchor belongs to someone else and may go first.
    QPointer<VorButton> anchor;
    QTimer relayoutTimer;
    VorPropertyAnimator *animator = nullptr;
    double geometryProgress = 0;
    QPoint center;
    QSize slideOffset{0, 0};
    bool showOnHover = true;
};

SlideButton::SlideButton(QWidget *parent, VorButton *anchor) : VorButton(parent), d(new Private)
{
    d->anchor = anchor;
    d->animator = new VorPropertyAnimator(this);
    // A press that began on the button survives the button sliding away under the pointer.
    setKeepPressedOutside(true);
    d->relayoutTimer.setSingleShot(true);
    d->relayoutTimer.setInterval(0);
    connect(&d->relayoutTimer, &QTimer::timeout, this, &SlideButton::relayout);
    connect(this, &VorWidget::showed, this, &SlideButton::scheduleRelayout);
    connect(this, &VorButton::leaved, this, &SlideButton::scheduleRelayout);
    if (anchor) {
        connect(anchor, &VorButton::hovered, this, &SlideButton::scheduleRelayout);
        connect(anchor, &VorButton::leaved, this, &SlideButton::scheduleRelayout);
    }
}

SlideButton::~SlideButton()
{
    // The bases outlive the private part and may still report a leave while going.
    disconnect(this, nullptr, this, nullptr);
    if (d->anchor)
        disconnect(d->anchor, nullptr, this, nullptr);
}

void SlideButton::setAnimationRange(const VorAnimationParams &params)
{
    setAnimationParams(params);
    d->animator->addAnimation(this, geometryProgressName, params);
}

void SlideButton::setVisibleAnimated(bool visible, bool animated)
{
    d->animator->setState(geometryProgressName, visible, animated);
    if (!animated) {
        // A jump only moves the animations' time: the button lands at the ends here, or it would
        // stay where it was and, after a fade-out, fully transparent.
        if (d->animator->contains(geometryProgressName))
            setGeometryProgress(endValue(*d->animator, geometryProgressName, visible));
        auto *fade = findChild<VisibilityAnimatorImpl *>(QString(), Qt::FindDirectChildrenOnly);
        if (fade && fade->contains(opacityName)) {
            fade->setState(opacityName, visible, false);
            fade->setOpacity(endValue(*fade, opacityName, visible));
        }
    }
    VorVisibilityAnimatable::setVisibleAnimated(visible, animated);
}

double SlideButton::geometryProgress() const
{
    return d->geometryProgress;
}

void SlideButton::setGeometryProgress(double progress)
{
    if (VorPainting::fuzzyEqual(progress, d->geometryProgress))
        return;
    d->geometryProgress = progress;
    applyGeometry();
}

void SlideButton::setSlideOffset(const QSize &offset)
{
    d->slideOffset = offset;
}

void SlideButton::setShowOnHover(bool show)
{
    d->showOnHover = show;
    relayout();
}

void SlideButton::setRelayoutDelay(int ms)
{
    d->relayoutTimer.setInterval(ms);
}

void SlideButton::scheduleRelayout()
{
    d->relayoutTimer.start();
}

void SlideButton::applyGeometry()
{
    const int w = width();
    const int h = height();
    const QRect rest(d->center.x() - w / 2, d->center.y() - h / 2, w, h);
    const QRect out = rest.translated(d->slideOffset.width(), d->slideOffset.height());
    QWidget::setGeometry(interpolateRect(rest, out, d->geometryProgress));
}

void SlideButton::relayout()
{
    d->relayoutTimer.stop();
    VorButton *anchor = d->anchor;
    if (anchor) {
        const QPoint global =
            anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height() / 2));
        d->center = parentWidget() ? parentWidget()->mapFromGlobal(global) : global;
    }
    applyGeometry();
    const bool anchorVisible = anchor && anchor->isVisible();
    const bool visible =
        d->showOnHover && anchorVisible && (isHovered() || anchor->isHovered() || isDown());
    const bool animated = anchorVisible && !anchor->isChecked();
    setVisibleAnimated(visible, animated);
}
