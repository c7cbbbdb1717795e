/*
 * Drives the storyboard playhead on a piecewise-linear scale: each pair of neighbouring boundary
 * times is spread over one tile step of pixels. setTimeStamps keeps the boundaries with a leading
 * zero and the segment count, and relayout sizes and places the slider from them. valueFromPoint
 * and pointFromValue find the segment and interpolate inside it with mapRangeValue; timeAtX and
 * xOfTime shift by half a handle around them. A single-shot timer, together with the handle's
 * enter and leave events, fades the handle in and out.
 */
#include "ui/simpletimeline/simpletimelineposslider.h"

#include "ui.h"
#include "ui/widgets/dndvisualizer.h"
#include "vordesktopapp/animators/vorpropertyanimator.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/sliderbutton.h"

#include <QEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kPlayheadSliderStyle = 1033;
constexpr int kPlayheadSpacingMetric = 1044;
constexpr int kPlayheadGraphicTileSize = 1008;
constexpr int kPlayheadGraphicMargins = 1024;
constexpr int kPlayheadStampsHeightMetric = 1052;
constexpr int kPlayheadHideDelayMetric = 1050;
constexpr int kPlayheadHandleAnimation = 1012;
const char kPlayheadOpacity[] = "opacity";

} // namespace

int mapRangeValue(int v, const QPair<int, int> &from, const QPair<int, int> &to)
{
    const int source = from.second - from.first;
    // An empty source range would divide by zero.
    if (source == 0)
        return to.first;
    // For v = 1 mapped from {0,4} onto {0,10}, d is 2.5 and the result is 3; mapped onto {0,-10},
    // d is -2.5 and the result is -2.
    const double d = double(v - from.first) / double(source) * double(to.second - to.first);
    // Halves go up on both sides of zero.
    return to.first + int(std::floor(d + 0.5));
}

SimpleTimelinePosSlider::SimpleTimelinePosSlider(QWidget *parent)
    : TimeSlider(kPlayheadSliderStyle, parent, true), m_hideTimer(new QTimer(this)),
      m_handleAnimator(new VorPropertyAnimator(this))
{
    // QTimer::start on a running timer restarts it, so moving the value while the countdown runs
    // keeps the handle visible longer.
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, [this] { onHideTimer(); });
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (m_hideTimer->isActive())
            m_hideTimer->start();
    });
    // The handle's enter and leave events reach eventFilter, which drives the fade.
    posHandle()->installEventFilter(this);
    applyStyle();
    // Stays hidden until setTimeStamps gives at least one segment; relayout shows it then.
    hide();
    // While something is dragged the rows beneath take the drops.
    auto follow = [this] { followDrag(); };
    // If the main window exists already, the drag visualizer is hooked up now; otherwise the
    // hookup waits for mainWindowCreated.
    if (VorUi *ui = VorUi::instance()) {
        if (ui->mainWindow())
            follow();
        else
            connect(ui, &VorUi::mainWindowCreated, this, follow);
    }
}

SimpleTimelinePosSlider::~SimpleTimelinePosSlider() = default;

void SimpleTimelinePosSlider::followDrag()
{
    auto *ui = qobject_cast<Ui *>(VorUi::instance());
    DndVisualizer *visualizer = ui ? ui->dndVisualizer() : nullptr;
    if (!visualizer)
        return;
    connect(visualizer, &DndVisualizer::dragParamsChanged, this, [this](const DragParams &params) {
        // Any drag type other than NoDrag lets mouse events pass through the slider; the end of
        // the drag gives them back to it.
        setAttribute(Qt::WA_TransparentForMouseEvents, params.dragType != DndVisualizer::NoDrag);
    });
}

void SimpleTimelinePosSlider::applyStyle()
{
    TimeSlider::applyStyle();
    const VorStyle *style = VorStyle::instance();
    m_tileWidth = style->size(kPlayheadGraphicTileSize).width();
    m_tileSpacing = style->metric(kPlayheadSpacingMetric);
    // The origin's x is the left graphic margin and its y is half the stamp band; relayout places
    // the slider from it.
    m_origin =
        QPoint(style->margins(kPlayheadGraphicMargins).left(), style->metric(kPlayheadStampsHeightMetric) / 2);
    relayout();
    m_hideTimer->setInterval(style->metric(kPlayheadHideDelayMetric));
    // The animator fades the handle's opacity property, switched on and off through setState.
    m_handleAnimator->addAnimation(posHandle(), kPlayheadOpacity, style->animationParams(kPlayheadHandleAnimation));
}

int SimpleTimelinePosSlider::handleWidth() const
{
    return posHandle()->width();
}

void SimpleTimelinePosSlider::relayout()
{
    // With no segment there is nothing to scrub, so the slider is hidden.
    if (m_segments <= 0) {
        hide();
        return;
    }
    show();
    const int w = handleWidth();
    const QMargins margins = contentsMargins();
    // The right contents margin becomes one handle width.
    setContentsMargins(margins.left(), margins.top(), w, margins.bottom());
    move(m_origin.x() - w / 2, m_origin.y());
    // Example: 3 segments with a step of 169 and a 12-pixel handle give 3 * 169 + 24 = 531 pixels.
    setFixedWidth(m_segments * step() + 2 * w);
}

void SimpleTimelinePosSlider::setTimeStamps(const QVector<Time> &times, const Time &time)
{
    if (times == m_times)
        return;
    m_times = times;
    // An empty list becomes [0], which gives 0 segments; both [0, 5s, 9s] and [5s, 9s] become [0,
    // 5s, 9s] with 2 segments.
    if (m_times.isEmpty() || !m_times.first().isZero())
        m_times.prepend(Time());
    m_segments = m_times.size() - 1;
    relayout();
    if (m_segments > 0) {
        // The range only changes when the last boundary does; zero segments collapse it to 0..0.
        if (timeMaximum() != m_times.last())
            setTimeRange(Time(), m_times.last());
    } else {
        setTimeRange(Time(), Time());
    }
    // The value is set last, against the range just set.
    setTimeValueSilently(time);
}

int SimpleTimelinePosSlider::valueAt(int i) const
{
    return i >= 0 && i < m_times.size() ? valueFromTime(m_times.at(i)) : 0;
}

int SimpleTimelinePosSlider::valueFromPoint(const QPoint &point) const
{
    if (m_segments <= 0)
        return minimum();
    const QPoint span = handlePos();
    // The span's x and y are taken as the first and last pixel the handle can take.
    const int x = std::clamp(point.x(), span.x(), std::max(span.x(), span.y()));
    // The last pixel belongs to the last segment.
    const int i = std::min((x - span.x()) / step(), m_segments - 1);
    // Example with span 0..507, step 169 and 3 segments: x = 400 gives i = 2, a = 338 and b = 507,
    // and x = 507 gives 3, which is cut down to 2.
    const int a = std::clamp(span.x() + i * step(), span.x(), span.y());
    const int b = std::clamp(span.x() + (i + 1) * step(), span.x(), span.y());
    const int v = mapRangeValue(x, {a, b}, {valueAt(i), valueAt(i + 1)});
    return std::clamp(v, minimum(), std::max(minimum(), maximum()));
}

QPoint SimpleTimelinePosSlider::pointFromValue(int value) const
{
    const int v = std::clamp(value, minimum(), std::max(minimum(), maximum()));
    const QPoint span = handlePos();
    if (m_segments <= 0)
        return QPoint(span.x(), height() / 2);
    // A time exactly on a boundary belongs to the end of the earlier segment.
    const Time t = timeFromValue(v);
    // Searches down from the last inner boundary for the first one strictly before t. With stamps
    // [0, 5, 9, 12] and t = 9, k = 2 fails (9 < 9 is false) and k = 1 holds, so 9 maps to the end
    // of segment 1.
    int i = 0;
    for (int k = m_segments - 1; k >= 1; --k) {
        if (m_times.at(k) < t) {
            i = k;
            break;
        }
    }
    const int a = std::clamp(span.x() + i * step(), span.x(), span.y());
    const int b = std::clamp(span.x() + (i + 1) * step(), span.x(), span.y());
    return QPoint(mapRangeValue(v, {valueAt(i), valueAt(i + 1)}, {a, b}), height() / 2);
}

Time SimpleTimelinePosSlider::timeAtX(int x) const
{
    const int w = handleWidth();
    // The scale maps the handle's centre, which lies half a handle right of its left edge; xOfTime
    // takes the same half off again.
    return timeFromValue(valueFromPoint(QPoint(x + w / 2, height() / 2)));
}

int SimpleTimelinePosSlider::xOfTime(const Time &time) const
{
    return pointFromValue(valueFromTime(time)).x() - handleWidth() / 2;
}

bool SimpleTimelinePosSlider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == posHandle()) {
        if (event->type() == QEvent::Enter) {
            m_hideTimer->stop();
            // Entering the handle stops the countdown and fades the handle in; leaving starts the
            // countdown, after which onHideTimer fades it out.
            m_handleAnimator->setState(kPlayheadOpacity, true);
        } else if (event->type() == QEvent::Leave) {
            m_hideTimer->start();
        }
    }
    // The base class still sees every event, the handle's included.
    return TimeSlider::eventFilter(watched, event);
}

void SimpleTimelinePosSlider::onHideTimer()
{
    // While the pointer still rests on the handle, the countdown starts again instead of fading.
    if (posHandle()->underMouse()) {
        m_hideTimer->start();
        return;
    }
    m_handleAnimator->setState(kPlayheadOpacity, false);
}

// The base class is never called, so the wheel never moves the playhead.
void SimpleTimelinePosSlider::wheelEvent(QWheelEvent *event)
{
    // The wheel scrolls the storyboard beneath.
    event->ignore();
}
