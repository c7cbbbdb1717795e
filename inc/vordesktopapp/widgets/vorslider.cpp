/*
 * Implements a slider whose position handle and optional pair of trim handles are separate
 * SliderButton widgets moved over a painted groove. VorSliderPrivate filters the handles' mouse
 * events to drag them, clamps every value through boundedValue and places handles at
 * pointFromValue, animated or not. Trim handles are made lazily by trim() and may be reparented to
 * an ancestor. A groove press jumps the position and, on the next move, replays a press and move
 * onto the position handle so the drag goes on there. beginUpdate and endUpdate bracket batch
 * changes, holding back signals and placement until the end.
 */
#include "vordesktopapp/widgets/vorslider.h"

#include "vordesktopapp/animators/vorgeometryanimator.h"
#include "vordesktopapp/animators/vorwidgetstateanimator.h"
#include "vordesktopapp/eventfilters/vorgeometrywatcher.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/sliderbutton.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <cmath>

Q_LOGGING_CATEGORY(lcVorSlider, "vor.slider")

namespace {
// Each handle holds a QPointer back to its slider under this property, so fromTrimHandle finds the
// slider even when the handle lives in another parent.
const char sliderProperty[] = "PROP_POINTER_TO_SLIDER";

// Maps v from one range onto another, rounding to the nearest integer (halves upwards). An
// empty source range gives the start of the target.
int mapRangeValue(int v, int fromFirst, int fromLast, int toFirst, int toLast)
{
    if (fromLast == fromFirst)
        return toFirst;
    // v=1 over 0..4 onto 0..10: t=0.25, 0+2.5+0.5=3.0, floored to 3, so the half rounds upwards.
    const double t = double(v - fromFirst) / double(fromLast - fromFirst);
    return int(std::floor(toFirst + t * (toLast - toFirst) + 0.5));
}

bool isAncestorOrSelf(const QWidget *ancestor, const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}
} // namespace

// Trim state, made only on the first trim() call; the handles are children of the slider or of the
// ancestor given to setTrimHandlesParent.
struct VorSliderTrimData
{
    bool enabled = false;
    SliderButton *lower = nullptr;
    SliderButton *upper = nullptr;
    // Only the colours are kept here; paintEvent works out the rects on each paint.
    VorSlider::GroovePart parts[4];
    int minTrimDuration = 1;
    // 0 or less means the trim span has no upper limit.
    int maxTrimDuration = 0;
    bool valueFreeOfTrim = false;
    // Re-places both trim handles when the slider's global geometry changes, which matters for
    // handles in an ancestor that do not move with the slider.
    VorGeometryWatcher *watcher = nullptr;
};

class VorSliderPrivate : public QObject
{
public:
    explicit VorSliderPrivate(VorSlider *slider) : QObject(slider), q(slider) {}

    bool eventFilter(QObject *watched, QEvent *event) override;

    SliderButton *createHandle();
    VorSliderTrimData *trim();
    bool isTrimHandle(const QObject *handle) const
    {
        return trimData && handle && (handle == trimData->lower || handle == trimData->upper);
    }
    bool trimming() const { return trimData && trimData->enabled; }
    int lowerValue() const { return trimData ? trimData->lower->value() : 0; }
    int upperValue() const { return trimData ? trimData->upper->value() : 0; }
    int boundedValue(int v, const SliderButton *handle) const;
    bool acceptsPress(const QMouseEvent *event) const;
    bool signalsOn() const { return !q->signalsBlocked(); }

    void placeHandle(SliderButton *handle, const QPoint &point, bool animate, bool wait);
    void placeTrimHandle(SliderButton *handle, int value, bool animate, bool wait);
    void placePosHandle(bool animate);
    void placeTrimHandles(bool animate);
    void setHandleHotSpot(SliderButton *handle, const QPoint &point);
    void dragTo(SliderButton *handle, const QPoint &global);
    void emitTrim(SliderButton *handle, void (VorSlider::*lowerSignal)(int),
                  void (VorSlider::*upperSignal)(int), int value);

    VorSlider *q;
    VorWidgetStateAnimator *stateAnimator = nullptr;
    bool horizontal = true;
    bool handleAnimated = true;
    bool hovered = false;
    // Copy of a groove press, kept until the first move hands the drag to posHandle or a release
    // drops it.
    std::unique_ptr<QMouseEvent> pendingPress;
    // The slider's global rect at the press; if it differs at the first move, the pending press is
    // dropped.
    QRect pressRect;
    int grooveThickness = 2;
    QColor grooveColorBefore;
    QColor grooveColorAfter;
    VorSlider::GrooveClickBehavior grooveClickBehavior = VorSlider::AlwaysNotifyPressed;
    SliderButton *posHandle = nullptr;
    // Mode 1 keeps the position one step short of the maximum, or of the upper trim.
    int posHandleEndMode = 0;
    int posHandleMargin = 0;
    QPointer<SliderButton> draggedHandle;
    QPointer<SliderButton> currentHandle;
    // Hot spot minus press point, so the handle keeps its grip where it was pressed; (-1, -1)
    // while nothing is dragged.
    QPoint grabOffset{-1, -1};
    std::unique_ptr<VorSliderTrimData> trimData;
    // True between beginUpdate and endUpdate; presses and most handle placement are skipped
    // meanwhile.
    bool inUpdate = false;
    bool savedSignalsBlocked = false;
    // Snapshot taken by beginUpdate so endUpdate emits only what differs.
    int savedMinimum = 0;
    int savedMaximum = 0;
    int savedValue = 0;
    int savedLower = 0;
    int savedUpper = 0;
};

SliderButton *VorSliderPrivate::createHandle()
{
    // The function-local static registers the QPointer type once, before any handle stores one in
    // a QVariant property.
    static const int registered = qRegisterMetaType<QPointer<VorSlider>>("QPointer<VorSlider>");
    Q_UNUSED(registered)
    auto *handle = new SliderButton(q);
    handle->setProperty(sliderProperty, QVariant::fromValue(QPointer<VorSlider>(q)));
    // Handle mouse events are handled in eventFilter, which returns false so the handles still get
    // them.
    handle->installEventFilter(this);
    return handle;
}

// Every trim getter and setter goes through here, so even reading trimRange creates the two hidden
// handles.
VorSliderTrimData *VorSliderPrivate::trim()
{
    if (trimData)
        return trimData.get();
    trimData.reset(new VorSliderTrimData);
    trimData->lower = createHandle();
    trimData->lower->setObjectName(QStringLiteral("VorLeftTrimHandle"));
    trimData->lower->hide();
    trimData->upper = createHandle();
    trimData->upper->setObjectName(QStringLiteral("VorRightTrimHandle"));
    trimData->upper->hide();
    trimData->watcher = new VorGeometryWatcher(q, 1);
    QObject::connect(trimData->watcher, &VorGeometryWatcher::globalGeometryChanged, q, [this]() {
        for (SliderButton *handle : {trimData->lower, trimData->upper})
            placeTrimHandle(handle, handle->value(), handle->animator()->isRunning(), false);
    });
    return trimData.get();
}

// Clamps v for a given handle. The position handle, while trimming and bound to the trim, stays
// between the trim values and short of the upper one by the larger of the end-mode step and the
// margin: trim 10..50 with margin 5 gives 10..45. The lower trim stays at least minTrimDuration
// below the upper and, with a maximum, within that distance of it; the upper trim mirrors this.
// Any other case gets the full range, one short of the maximum in end mode 1.
int VorSliderPrivate::boundedValue(int v, const SliderButton *handle) const
{
    int lo = q->minimum();
    int hi = q->maximum();
    if (handle && handle == posHandle && trimming() && !trimData->valueFreeOfTrim) {
        lo = lowerValue();
        hi = upperValue();
        const int shortOfUpper = qMax(posHandleEndMode == 1 ? 1 : 0, posHandleMargin);
        // hi > lo leaves a zero-width trim alone, and qMax stops hi from dropping below lo.
        if (shortOfUpper > 0 && hi > lo)
            hi = qMax(lo, hi - shortOfUpper);
    } else if (trimData && handle == trimData->lower) {
        lo = q->minimum();
        const int upper = upperValue();
        if (trimData->maxTrimDuration > 0)
            lo = qMax(lo, upper - trimData->maxTrimDuration);
        hi = upper - trimData->minTrimDuration;
    } else if (trimData && handle == trimData->upper) {
        const int lower = lowerValue();
        lo = lower + trimData->minTrimDuration;
        hi = q->maximum();
        if (trimData->maxTrimDuration > 0)
            hi = qMin(hi, lower + trimData->maxTrimDuration);
    } else if (posHandleEndMode == 1 && hi > lo) {
        --hi;
    }
    // qMin then qMax: if lo exceeds hi, lo wins; an upper trim at the minimum gives the lower trim
    // hi = minimum-1 and so the result minimum.
    return qMax(lo, qMin(v, hi));
}

bool VorSliderPrivate::acceptsPress(const QMouseEvent *event) const
{
    // Only a plain left press with no other button held, on an enabled slider with a non-empty
    // range, outside beginUpdate.
    return q->isEnabled() && q->minimum() != q->maximum() && event->button() == Qt::LeftButton &&
           event->buttons() == Qt::LeftButton && !inUpdate;
}

void VorSliderPrivate::placeHandle(SliderButton *handle, const QPoint &point, bool animate,
                                   bool wait)
{
    // Stopped first so a running animation does not carry the handle away from the new spot.
    if (handle->animator()->isRunning())
        handle->animator()->stop();
    QPoint at = point;
    // point is in slider coordinates; a handle in an ancestor needs it mapped through global
    // coordinates.
    if (handle->parentWidget() && handle->parentWidget() != q)
        at = handle->parentWidget()->mapFromGlobal(q->mapToGlobal(point));
    // The hot spot is the handle point that should sit on the value point, so the top-left is
    // offset by it.
    const QPoint topLeft = at - handle->hotSpot();
    // Hidden handles or unanimated calls move at once.
    if (handle->isHidden() || !animate) {
        if (handle->pos() != topLeft)
            handle->move(topLeft);
        return;
    }
    const QRect target(topLeft, handle->size());
    if (handle->geometry() != target)
        handle->animator()->setGeometry(target, true, handle->animationDuration(), wait);
}

void VorSliderPrivate::placeTrimHandle(SliderButton *handle, int value, bool animate, bool wait)
{
    if (inUpdate || !handle)
        return;
    // The handle under the mouse never animates, so it follows the cursor without lag.
    const bool animated =
        handleAnimated && animate && handle->isVisible() && handle != draggedHandle;
    placeHandle(handle, q->pointFromValue(value), animated, wait);
}

void VorSliderPrivate::placePosHandle(bool animate)
{
    placeTrimHandle(posHandle, q->sliderPosition(), animate, false);
}

void VorSliderPrivate::placeTrimHandles(bool animate)
{
    if (!trimData)
        return;
    placeTrimHandle(trimData->lower, trimData->lower->value(), animate, false);
    placeTrimHandle(trimData->upper, trimData->upper->value(), animate, false);
}

void VorSliderPrivate::emitTrim(SliderButton *handle, void (VorSlider::*lowerSignal)(int),
                                void (VorSlider::*upperSignal)(int), int value)
{
    if (!signalsOn())
        return;
    if (handle == trimData->lower)
        emit(q->*lowerSignal)(value);
    else
        emit(q->*upperSignal)(value);
}

// Turns a cursor position into a value for the dragged handle. For a trim handle it stores the
// value and emits the moved and changed signals, then bounds that same value for posHandle, so the
// position lands on the trim handle: dragging the lower trim to 20 sets both the lower trim and
// the position to 20.
void VorSliderPrivate::dragTo(SliderButton *handle, const QPoint &global)
{
    const QPoint target = q->mapFromGlobal(global) + grabOffset;
    int a = boundedValue(q->valueFromPoint(target), handle);
    if (isTrimHandle(handle)) {
        if (a == handle->value())
            return;
        handle->setValue(a);
        if (!inUpdate)
            placeHandle(handle, q->pointFromValue(a), false, false);
        emitTrim(handle, &VorSlider::lowerTrimMoved, &VorSlider::upperTrimMoved, a);
        emitTrim(handle, &VorSlider::lowerTrimChanged, &VorSlider::upperTrimChanged, a);
        a = boundedValue(a, posHandle);
    }
    q->setSliderPosition(a);
    if (!inUpdate)
        placeHandle(posHandle, q->pointFromValue(a), false, false);
}

// A new hot spot shifts where the handle must sit. While that handle is dragged, a move at the
// current cursor reruns the drag; otherwise both trim handles are re-placed.
void VorSliderPrivate::setHandleHotSpot(SliderButton *handle, const QPoint &point)
{
    if (handle->hotSpot() == point)
        return;
    handle->setHotSpot(point);
    if (handle == draggedHandle) {
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(QCursor::pos()), QCursor::pos(),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        eventFilter(handle, &move);
    } else {
        placeTrimHandles(false);
    }
}

// Sees the slider itself, installed in init, and every handle; returning false lets each object
// still process the event.
bool VorSliderPrivate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == q) {
        // On the slider this only drives the disabled fade.
        if (event->type() == QEvent::EnabledChange)
            stateAnimator->setState(q->isEnabled() ? VorPainting::Normal : VorPainting::Disabled);
        return false;
    }
    auto *handle = qobject_cast<SliderButton *>(watched);
    if (!handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!acceptsPress(mouse))
            break;
        // From here until release, moves on this handle drag it.
        draggedHandle = handle;
        // Hot spot (8, 8) pressed at (5, 10) gives (3, -2); dragTo adds this to the cursor, which
        // puts the target on the hot spot.
        grabOffset = handle->hotSpot() - mouse->pos();
        q->setSliderDown(true);
        // Pressing a trim handle first moves the position onto it, animated.
        if (isTrimHandle(handle)) {
            const int v = handle->value();
            const int a = boundedValue(v, posHandle);
            if (a != q->sliderPosition()) {
                q->setSliderPosition(a);
                placeTrimHandle(posHandle, a, true, true);
            }
            emitTrim(handle, &VorSlider::lowerTrimPressed, &VorSlider::upperTrimPressed, v);
        }
        break;
    }
    case QEvent::MouseMove:
        if (draggedHandle)
            dragTo(draggedHandle, static_cast<QMouseEvent *>(event)->globalPos());
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The handle may hold the grab taken in mouseMoveEvent; releasing it returns mouse events
        // to normal delivery.
        if (QWidget::mouseGrabber() == handle)
            handle->releaseMouse();
        if (draggedHandle && mouse->button() == Qt::LeftButton) {
            SliderButton *dragged = draggedHandle;
            // The last dragged handle becomes the one the arrow keys move.
            currentHandle = dragged;
            draggedHandle = nullptr;
            grabOffset = QPoint(-1, -1);
            q->setSliderDown(false);
            if (isTrimHandle(dragged))
                emitTrim(dragged, &VorSlider::lowerTrimReleased, &VorSlider::upperTrimReleased,
                         dragged->value());
        }
        break;
    }
    default:
        break;
    }
    return false;
}

VorSlider::VorSlider(int styleTypeId, Qt::Orientation orientation, QWidget *parent, bool deferStyle)
    : QAbstractSlider(parent), VorStyleable(styleTypeId)
{
    init(styleTypeId, orientation, deferStyle);
}

VorSlider::VorSlider(Qt::Orientation orientation, QWidget *parent, bool deferStyle)
    : QAbstractSlider(parent), VorStyleable(30)
{
    init(30, orientation, deferStyle);
}

void VorSlider::init(int styleTypeId, Qt::Orientation orientation, bool deferStyle)
{
    // d is a QObject child of the slider but is deleted by hand in the destructor, after the trim
    // handles are detached.
    d = new VorSliderPrivate(this);
    d->stateAnimator = new VorWidgetStateAnimator(this);
    connect(d->stateAnimator, &VorWidgetStateAnimator::repaintRequest, this,
            QOverload<>::of(&QWidget::update));
    installEventFilter(d);
    d->posHandle = d->createHandle();
    // A resized handle is re-placed at once, without animation, at the current position.
    connect(d->posHandle, &VorWidget::resized, this, [this]() {
        if (!d->inUpdate)
            d->placeHandle(d->posHandle, pointFromValue(sliderPosition()), false, false);
    });
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    setTracking(true);
    setOrientation(orientation);
    d->horizontal = orientation == Qt::Horizontal;
    if (d->horizontal)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    else
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    d->posHandle->setObjectName(QStringLiteral("VorPosHandle"));
    // deferStyle or a negative type leaves styling to a later applyStyle.
    if (!deferStyle && styleTypeId >= 0)
        VorStyle::instance()->setupSlider(this, styleTypeId);
}

VorSlider::~VorSlider()
{
    // Taken off first so teardown events do not reach d.
    removeEventFilter(d);
    if (d->trimData) {
        // Handles living in an ancestor would outlive the slider, pointing back at it.
        for (SliderButton *handle : {d->trimData->lower, d->trimData->upper}) {
            handle->hide();
            if (handle->parentWidget() != this) {
                handle->setFocusProxy(nullptr);
                handle->removeEventFilter(d);
                handle->deleteLater();
            }
        }
    }
    delete d;
}

void VorSlider::applyStyle()
{
    VorStyle::instance()->setupSlider(this, styleType());
}

void VorSlider::setOrientation(Qt::Orientation orientation)
{
    if (orientation == this->orientation())
        return;
    QAbstractSlider::setOrientation(orientation);
    // sliderChange updates the horizontal flag and moves the handles onto the new axis.
    sliderChange(SliderOrientationChange);
}

void VorSlider::setTrimEnabled(bool enabled)
{
    VorSliderTrimData *trim = d->trim();
    if (enabled == trim->enabled)
        return;
    trim->enabled = enabled;
    // Enabling makes the lower trim the arrow-key target; disabling clears it, so keys go back to
    // the base slider.
    d->currentHandle = enabled ? trim->lower : nullptr;
    trim->lower->setVisible(enabled);
    trim->upper->setVisible(enabled);
    if (enabled)
        d->placeTrimHandles(false);
    update();
}

bool VorSlider::isTrimEnabled() const
{
    return d->trimming();
}

void VorSlider::setTrimRange(int a, int b)
{
    VorSliderTrimData *trim = d->trim();
    if (a > b)
        qSwap(a, b);
    const int lower = qMax(minimum(), a);
    const int upper = qMin(maximum(), b);
    bool changed = false;
    if (lower != trim->lower->value()) {
        trim->lower->setValue(lower);
        changed = true;
        if (d->signalsOn())
            emit lowerTrimChanged(lower);
    }
    if (upper != trim->upper->value()) {
        trim->upper->setValue(upper);
        changed = true;
        d->placeTrimHandles(true);
        if (d->signalsOn())
            emit upperTrimChanged(upper);
    }
    if (changed)
        d->placeTrimHandles(true);
}

void VorSlider::setTrimRangeSilently(int a, int b)
{
    // The previous blocked state is put back, not a plain unblock, so a call inside a blocked
    // section stays blocked.
    const bool blocked = blockSignals(true);
    setTrimRange(a, b);
    blockSignals(blocked);
}

QPair<int, int> VorSlider::trimRange() const
{
    // Ensures the handles exist before their values are read.
    d->trim();
    return qMakePair(d->lowerValue(), d->upperValue());
}

void VorSlider::setMinTrimDuration(int duration)
{
    VorSliderTrimData *trim = d->trim();
    trim->minTrimDuration = duration;
    const int current = d->upperValue() - d->lowerValue();
    // Only a warning; the trim is left as it is. A zero-width trim, as before any range is set, is
    // not reported.
    if (current < duration && current != 0)
        qCWarning(lcVorSlider) << "Current trim duration (" << current
                               << ") is less than requested (" << duration << ")";
}

int VorSlider::minTrimDuration() const
{
    return d->trim()->minTrimDuration;
}

void VorSlider::setMaxTrimDuration(int duration)
{
    VorSliderTrimData *trim = d->trim();
    trim->maxTrimDuration = duration;
    const int current = d->upperValue() - d->lowerValue();
    // A duration of 0 or less means no maximum, so it never warns.
    if (duration > 0 && duration < current)
        qCWarning(lcVorSlider) << "Current trim duration (" << current
                               << ") is larger than requested maximum (" << duration << ")";
}

int VorSlider::maxTrimDuration() const
{
    return d->trim()->maxTrimDuration;
}

void VorSlider::setValueFreeOfTrim(bool free)
{
    VorSliderTrimData *trim = d->trim();
    if (free == trim->valueFreeOfTrim)
        return;
    trim->valueFreeOfTrim = free;
    // Binding the value to the trim again pulls it inside at once.
    if (!free) {
        const int bounded = d->boundedValue(value(), d->posHandle);
        if (bounded != value())
            setValue(bounded);
    }
}

bool VorSlider::isValueFreeOfTrim() const
{
    return d->trimData && d->trimData->valueFreeOfTrim;
}

void VorSlider::setPosHandleEndMode(int mode)
{
    d->posHandleEndMode = mode;
}

void VorSlider::setGrooveClickBehavior(GrooveClickBehavior behavior)
{
    d->grooveClickBehavior = behavior;
}

VorSlider::GrooveClickBehavior VorSlider::grooveClickBehavior() const
{
    return d->grooveClickBehavior;
}

void VorSlider::setClickMode(int mode)
{
    // The two modes are the two groove-click behaviours under the style's numbering.
    setGrooveClickBehavior(mode == 1 ? NotifyPressedAfterDragStart : AlwaysNotifyPressed);
}

int VorSlider::clickMode() const
{
    return d->grooveClickBehavior == NotifyPressedAfterDragStart ? 1 : 0;
}

void VorSlider::setPosHandleMargin(int margin)
{
    margin = qMax(0, margin);
    if (margin == d->posHandleMargin)
        return;
    d->posHandleMargin = margin;
    // The margin limits the value only while it is bound to the trim.
    if (d->trimming() && !d->trimData->valueFreeOfTrim) {
        const int bounded = d->boundedValue(value(), d->posHandle);
        if (bounded != value())
            setValue(bounded);
    }
}

int VorSlider::posHandleMargin() const
{
    return d->posHandleMargin;
}

void VorSlider::setHandleAnimated(bool animated)
{
    d->handleAnimated = animated;
}

bool VorSlider::isHandleAnimated() const
{
    return d->handleAnimated;
}

void VorSlider::setGrooveColors(const QColor &before, const QColor &after)
{
    if (before == d->grooveColorBefore && after == d->grooveColorAfter)
        return;
    d->grooveColorBefore = before;
    d->grooveColorAfter = after;
    update();
}

void VorSlider::setGrooveThickness(int thickness)
{
    if (thickness == d->grooveThickness)
        return;
    d->grooveThickness = thickness;
    update();
}

void VorSlider::setTrimColors(const QColor &beforeLower, const QColor &lowerToPos,
                              const QColor &posToUpper, const QColor &afterUpper)
{
    VorSliderTrimData *trim = d->trim();
    trim->parts[0].color = beforeLower;
    trim->parts[1].color = lowerToPos;
    trim->parts[2].color = posToUpper;
    trim->parts[3].color = afterUpper;
}

void VorSlider::setTrimHandlesParent(QWidget *parent)
{
    VorSliderTrimData *trim = d->trim();
    // nullptr means the slider itself.
    QWidget *target = parent ? parent : this;
    if (trim->lower->parentWidget() == target && trim->upper->parentWidget() == target)
        return;
    if (!isAncestorOrSelf(target, this)) {
        // A handle outside the slider's tree could not be placed over it: refuse, keep going.
        qCWarning(lcVorSlider) << "VorSlider::setTrimHandlesParent: param 'trimHandlesParent' "
                                  "must be an ancestor of slider";
        return;
    }
    for (SliderButton *handle : {trim->lower, trim->upper}) {
        handle->setParent(target);
        // setParent hides a widget, so visibility is set again from the trim state.
        handle->setVisible(trim->enabled);
    }
    d->placeTrimHandles(false);
    // A second placement on the next event-loop pass catches geometry that changes after the
    // reparenting.
    QTimer::singleShot(0, this, [this]() { d->placeTrimHandles(false); });
}

QWidget *VorSlider::trimHandlesParent() const
{
    return d->trimData ? d->trimData->lower->parentWidget() : nullptr;
}

void VorSlider::setLowerTrimHandleHotSpot(const QPoint &point)
{
    d->setHandleHotSpot(d->trim()->lower, point);
}

void VorSlider::setUpperTrimHandleHotSpot(const QPoint &point)
{
    d->setHandleHotSpot(d->trim()->upper, point);
}

void VorSlider::setTrimHandleHotSpots(const QPoint &lower, const QPoint &upper)
{
    setLowerTrimHandleHotSpot(lower);
    setUpperTrimHandleHotSpot(upper);
}

void VorSlider::setPosHandleHotSpot(const QPoint &point)
{
    d->posHandle->setHotSpot(point);
}

SliderButton *VorSlider::posHandle() const
{
    return d->posHandle;
}

SliderButton *VorSlider::lowerTrimHandle() const
{
    return d->trim()->lower;
}

SliderButton *VorSlider::upperTrimHandle() const
{
    return d->trim()->upper;
}

// Works for any handle made by createHandle, position handle included; gives null for other
// objects and, through the QPointer, once the slider is gone.
VorSlider *VorSlider::fromTrimHandle(QObject *handle)
{
    if (!handle)
        return nullptr;
    const QVariant value = handle->property(sliderProperty);
    if (!value.isValid())
        return nullptr;
    return value.value<QPointer<VorSlider>>().data();
}

void VorSlider::setValueSilently(int value)
{
    if (value != this->value()) {
        const bool blocked = blockSignals(true);
        setValue(value);
        blockSignals(blocked);
    }
    // The repaint happens even when the value is unchanged.
    update();
}

void VorSlider::beginUpdate()
{
    // A nested begin is ignored, so the first endUpdate ends the whole batch.
    if (d->inUpdate)
        return;
    // blockSignals returns the earlier state, which endUpdate restores.
    d->savedSignalsBlocked = blockSignals(true);
    d->inUpdate = true;
    d->savedMinimum = minimum();
    d->savedMaximum = maximum();
    d->savedValue = value();
    d->savedLower = d->lowerValue();
    d->savedUpper = d->upperValue();
}

void VorSlider::endUpdate()
{
    if (!d->inUpdate)
        return;
    blockSignals(d->savedSignalsBlocked);
    d->inUpdate = false;
    // Handles skipped during the batch move to their final spots, animated.
    d->placePosHandle(true);
    d->placeTrimHandles(true);
    // If signals were blocked before beginUpdate, no summary is sent.
    if (signalsBlocked())
        return;
    // Each summary signal fires only if its value differs from the snapshot; a value taken 5 to 8
    // and back to 5 inside the batch emits nothing.
    if (minimum() != d->savedMinimum || maximum() != d->savedMaximum)
        emit rangeChanged(minimum(), maximum());
    if (d->lowerValue() != d->savedLower)
        emit lowerTrimChanged(d->lowerValue());
    if (d->upperValue() != d->savedUpper)
        emit upperTrimChanged(d->upperValue());
    if (value() != d->savedValue)
        emit valueChanged(value());
}

bool VorSlider::isUpdating() const
{
    return d->inUpdate;
}

// The stretch the handle's centre can travel: the contents inset by half the handle at each end. A
// 100-wide contents rect at 0 with a 20-wide handle gives (10, 90).
QPoint VorSlider::handleSpan() const
{
    const QRect contents = contentsRect();
    if (d->horizontal) {
        const int half = d->posHandle->width() / 2;
        return QPoint(contents.left() + half, contents.left() + contents.width() - half);
    }
    const int half = d->posHandle->height() / 2;
    return QPoint(contents.top() + half, contents.top() + contents.height() - half);
}

// Where the position can really reach once trim, margin and end mode apply.
int VorSlider::effectiveMinimum() const
{
    return d->boundedValue(minimum(), d->posHandle);
}

int VorSlider::effectiveMaximum() const
{
    return d->boundedValue(maximum(), d->posHandle);
}

bool VorSlider::isHovered() const
{
    return d->hovered;
}

QSize VorSlider::sizeHint() const
{
    // 60 along the axis and the handle's size across it.
    return d->horizontal ? QSize(60, d->posHandle->height()) : QSize(d->posHandle->width(), 60);
}

QSize VorSlider::minimumSizeHint() const
{
    return sizeHint();
}

void VorSlider::drawGroove(QPainter *painter, const GroovePart parts[4])
{
    painter->fillRect(parts[0].rect, parts[0].color);
    // The part between lower trim and position is invalid when the lower trim lies past the split
    // point, and is then skipped.
    if (parts[1].rect.isValid())
        painter->fillRect(parts[1].rect, parts[1].color);
    painter->fillRect(parts[2].rect, parts[2].color);
    painter->fillRect(parts[3].rect, parts[3].color);
}

int VorSlider::valueFromPoint(const QPoint &point) const
{
    const QPoint span = handleSpan();
    // Vertical sliders count from the bottom, so up means larger values. With span (10, 90) on
    // range 0..100, x=50 maps to 50.
    const int c = d->horizontal ? point.x() : height() - point.y();
    // A slider no wider than its handle has no travel: the start of the range.
    const int v = span.y() > span.x() ? mapRangeValue(c, span.x(), span.y(), minimum(), maximum())
                                      : minimum();
    // With no handle, the full range applies, less one step in end mode 1.
    return d->boundedValue(v, nullptr);
}

QPoint VorSlider::pointFromValue(int value) const
{
    const int b = d->boundedValue(value, nullptr);
    const QPoint span = handleSpan();
    // Inverse of valueFromPoint: value 25 on 0..100 with span (10, 90) gives 10+20+0.5, floored to
    // 30; the cross coordinate is the slider's middle.
    const int p = mapRangeValue(b, minimum(), maximum(), span.x(), span.y());
    if (d->horizontal)
        return QPoint(p, height() / 2);
    return QPoint(width() / 2, height() - p);
}

void VorSlider::sliderChange(SliderChange change)
{
    switch (change) {
    case SliderRangeChange:
        if (d->trimData) {
            SliderButton *lower = d->trimData->lower;
            SliderButton *upper = d->trimData->upper;
            // Trim values left outside a smaller range are pulled back in and reported.
            if (lower->value() < minimum()) {
                lower->setValue(minimum());
                if (d->signalsOn())
                    emit lowerTrimChanged(lower->value());
            }
            if (upper->value() > maximum()) {
                upper->setValue(maximum());
                if (d->signalsOn())
                    emit upperTrimChanged(upper->value());
            }
        }
        d->placePosHandle(true);
        d->placeTrimHandles(true);
        break;
    case SliderOrientationChange:
        d->horizontal = orientation() == Qt::Horizontal;
        if (!d->inUpdate)
            d->placeHandle(d->posHandle, pointFromValue(sliderPosition()), false, false);
        d->placeTrimHandles(false);
        break;
    case SliderValueChange:
        // During a drag dragTo has already placed the handle; an animation here would fight the
        // cursor.
        if (!d->draggedHandle && !d->inUpdate)
            d->placePosHandle(true);
        break;
    default:
        break;
    }
    QAbstractSlider::sliderChange(change);
}

bool VorSlider::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // A disabled slider does not become hovered, but Leave always clears the flag.
        if (isEnabled()) {
            d->hovered = true;
            emit hovered();
        }
        break;
    case QEvent::Leave:
        d->hovered = false;
        emit leaved();
        break;
    case QEvent::EnabledChange:
        // Disabling while hovered sends leaved itself, since the hover is ended here.
        if (!isEnabled() && d->hovered) {
            d->hovered = false;
            emit leaved();
        }
        break;
    default:
        break;
    }
    return QAbstractSlider::event(event);
}

// A groove press jumps the position to the clicked value without animation. With
// AlwaysNotifyPressed the slider is down for the whole press; with NotifyPressedAfterDragStart it
// is set down only once a drag starts on the handle. The press is stored so mouseMoveEvent can
// hand the drag to the position handle.
void VorSlider::mousePressEvent(QMouseEvent *event)
{
    if (!d->acceptsPress(event)) {
        event->ignore();
        return;
    }
    event->accept();
    if (d->posHandle->isHidden())
        d->posHandle->show();
    const int b = d->boundedValue(valueFromPoint(event->pos()), d->posHandle);
    // A press on the current value ends here, and no hand-off is armed.
    if (b == value())
        return;
    // While a popup is active the value is set inside a full down/up pair and no drag hand-off is
    // armed.
    if (QApplication::activePopupWidget()) {
        setSliderDown(true);
        setValue(b);
        setSliderDown(false);
        return;
    }
    if (d->grooveClickBehavior == AlwaysNotifyPressed)
        setSliderDown(true);
    const bool animated = d->handleAnimated;
    // Animation is off around the jump so the handle lands at once, then restored.
    d->handleAnimated = false;
    setSliderPosition(b);
    // triggerAction(SliderMove) makes QAbstractSlider take the new position as the value;
    // otherwise only the handle moves now.
    if (hasTracking() || d->grooveClickBehavior == NotifyPressedAfterDragStart)
        triggerAction(SliderMove);
    else
        d->placePosHandle(false);
    d->handleAnimated = animated;
    // A copy is kept, since the event object belongs to the caller and is not valid after this
    // handler.
    d->pendingPress.reset(new QMouseEvent(event->type(), event->localPos(), event->windowPos(),
                                          event->screenPos(), event->button(), event->buttons(),
                                          event->modifiers()));
    d->pressRect = VorWidget::globalRect(this);
}

void VorSlider::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
    if (!d->pendingPress)
        return;
    // If the slider moved since the press, the stored coordinates are stale, so the hand-off is
    // dropped.
    if (VorWidget::globalRect(this) != d->pressRect) {
        d->pendingPress.reset();
        d->pressRect = QRect();
        return;
    }
    SliderButton *handle = d->posHandle;
    // With the grab, the rest of the drag goes to the handle; the replayed press and move pass
    // through eventFilter and start a drag there.
    handle->grabMouse();
    const QMouseEvent *stored = d->pendingPress.get();
    const QPoint pressGlobal = stored->globalPos();
    QMouseEvent press(QEvent::MouseButtonPress, handle->mapFromGlobal(pressGlobal), pressGlobal,
                      stored->button(), stored->buttons(), stored->modifiers());
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(event->globalPos()),
                     event->globalPos(), stored->button(), stored->buttons(), stored->modifiers());
    // Cleared before sending, so a nested move cannot hand off a second time.
    d->pendingPress.reset();
    d->pressRect = QRect();
    QApplication::sendEvent(handle, &press);
    QApplication::sendEvent(handle, &move);
    event->accept();
}

void VorSlider::mouseReleaseEvent(QMouseEvent *)
{
    // Pairs with the setSliderDown(true) of a groove press.
    if (d->grooveClickBehavior == AlwaysNotifyPressed)
        setSliderDown(false);
    d->pendingPress.reset();
    d->pressRect = QRect();
}

void VorSlider::keyPressEvent(QKeyEvent *event)
{
    // Left ignored unless accepted below, so unhandled keys propagate.
    event->ignore();
    // Keys do nothing mid-drag so they cannot fight the mouse.
    if (d->draggedHandle)
        return;
    if (!d->trimming()) {
        QAbstractSlider::keyPressEvent(event);
        return;
    }
    // While trimming, Home, End, Up, Down and the page keys are swallowed; Left and Right move the
    // current trim handle by a single step, or a page step with Shift.
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        event->accept();
        break;
    default:
        QAbstractSlider::keyPressEvent(event);
        return;
    }
    SliderButton *handle = d->currentHandle;
    if (!d->isTrimHandle(handle))
        return;
    const int step = (event->modifiers() & Qt::ShiftModifier) ? pageStep() : singleStep();
    // Lower trim at 20 with single step 1: Left asks for 19, then boundedValue applies the range
    // and duration limits.
    const int wanted = handle->value() + (event->key() == Qt::Key_Left ? -step : step);
    const int n = d->boundedValue(wanted, handle);
    if (n == handle->value())
        return;
    handle->setValue(n);
    if (!d->inUpdate)
        d->placeHandle(handle, pointFromValue(n), false, false);
    d->emitTrim(handle, &VorSlider::lowerTrimMoved, &VorSlider::upperTrimMoved, n);
    d->emitTrim(handle, &VorSlider::lowerTrimChanged, &VorSlider::upperTrimChanged, n);
    // The position follows the moved trim handle.
    setValue(n);
    if (!d->inUpdate)
        d->placeHandle(d->posHandle, pointFromValue(n), false, false);
}

// Draws the groove as a thin bar centred across the slider and split at the position handle's
// centre: two colours without trim, or four parts split also at the trim handles' hot spots.
void VorSlider::paintEvent(QPaintEvent *)
{
    QRectF groove(contentsRect());
    if (d->horizontal) {
        // Height 20 with thickness 2 puts the top at 9.
        groove.setTop((height() - d->grooveThickness) * 0.5);
        groove.setHeight(d->grooveThickness);
    } else {
        groove.setLeft((width() - d->grooveThickness) * 0.5);
        groove.setWidth(d->grooveThickness);
    }
    // The handle may live in another parent, so its rect is mapped through global coordinates.
    const QRect handleRect =
        d->posHandle->parentWidget() == this
            ? d->posHandle->geometry()
            : QRect(mapFromGlobal(VorWidget::globalRect(d->posHandle).topLeft()),
                    d->posHandle->size());
    if (d->trimming()) {
        // Half the handle width is trimmed from each end of the groove, as in handleSpan.
        const qreal inset = d->posHandle->width() * 0.5;
        groove.setLeft(groove.left() + inset);
        groove.setRight(groove.right() - inset);
    }
    const QPointF split = QRectF(handleRect).center();
    QRectF before = groove;
    QRectF after = groove;
    if (d->horizontal) {
        before.setRight(split.x());
        after.setLeft(split.x());
    } else {
        before.setTop(split.y());
        after.setBottom(split.y());
    }
    QPainter painter(this);
    painter.setOpacity(d->stateAnimator->disableOpacity());
    if (d->trimming()) {
        const auto hotSpotX = [this](SliderButton *handle) {
            // Each trim edge is its handle's hot spot mapped into slider coordinates.
            return mapFromGlobal(handle->mapToGlobal(handle->hotSpot())).x();
        };
        const int lowerX = hotSpotX(d->trimData->lower);
        const int upperX = hotSpotX(d->trimData->upper);
        GroovePart parts[4];
        for (int i = 0; i < 4; ++i)
            parts[i].color = d->trimData->parts[i].color;
        parts[0].rect = before;
        parts[0].rect.setRight(lowerX);
        parts[1].rect = before;
        parts[1].rect.setLeft(lowerX);
        parts[2].rect = after;
        // Part 2 never starts before the lower trim.
        parts[2].rect.setLeft(qMax<qreal>(lowerX, after.left()));
        parts[2].rect.setRight(upperX);
        parts[3].rect = after;
        parts[3].rect.setLeft(upperX);
        drawGroove(&painter, parts);
    } else {
        painter.fillRect(before, d->grooveColorBefore);
        painter.fillRect(after, d->grooveColorAfter);
    }
}

void VorSlider::resizeEvent(QResizeEvent *event)
{
    QAbstractSlider::resizeEvent(event);
    // Keeps animating if an animation was running, otherwise jumps.
    d->placePosHandle(d->posHandle->animator()->isRunning());
}
