/*
 * Wraps the clip content in a frameless, resizable scroll area with kinetic middle-button
 * scrolling, a wheel animator and a selection group whose changes reach the selection painter
 * queued. Programmatic scrolling goes through scrollTo(), which animates through QScroller. While
 * a mouse button is held, scrollTo() first releases the middle-button gesture, so the drag under
 * way is not taken as a scroll. The gesture is grabbed again when the scroller goes idle, retrying
 * every half second until no button is down.
 */
#include "ui/widgets/clipsscrollarea.h"

#include "ui/widgets/clipwidgetsgroup.h"
#include "ui/widgets/clipwidgetsselectionpainter.h"
#include "vordesktopapp/animators/vorwheelanimator.h"
#include "vordesktopapp/eventfilters/vorscrollareawatcher.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>

namespace {
// ensureRectVisible widens its target by this much on each side, so a tile does not stop flush
// with the viewport edge.
constexpr int kSpareMargin = 32;
constexpr int kRegrabIntervalMs = 500;
} // namespace

class ClipsScrollArea::Private
{
public:
    VorScrollAreaWatcher *watcher = nullptr;
    ClipWidgetsGroup *group = nullptr;
    // The painter is a child of the content widget rather than of this area, so it can go away
    // with the content; the guard makes later calls see null.
    QPointer<ClipWidgetsSelectionPainter> painter;
    VorWheelAnimator *wheelAnimator = nullptr;
    bool gestureGrabbed = false;
    Qt::GestureType gestureType = Qt::GestureType(0);
    QTimer regrabTimer;
};

ClipsScrollArea::ClipsScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent), d(std::make_unique<Private>())
{
    setWidget(content);
    setFrameStyle(0);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    d->watcher = new VorScrollAreaWatcher(this);

    d->gestureType = QScroller::grabGesture(this, QScroller::MiddleMouseButtonGesture);
    d->gestureGrabbed = true;
    d->regrabTimer.setSingleShot(true);
    d->regrabTimer.setInterval(kRegrabIntervalMs);
    connect(&d->regrabTimer, &QTimer::timeout, this, &ClipsScrollArea::regrabGesture);
    // Each time kinetic scrolling comes to rest, the area tries to take the middle-button gesture
    // back.
    connect(QScroller::scroller(this), &QScroller::stateChanged, this,
            [this](QScroller::State state) {
                if (state == QScroller::Inactive)
                    regrabGesture();
            });

    d->wheelAnimator = new VorWheelAnimator(this);
    d->wheelAnimator->setStepRatio(1.0);
    d->group = new ClipWidgetsGroup(this);
    d->painter = new ClipWidgetsSelectionPainter(content);
    // Queued: the painter takes the new selection from the event loop, after setSelection() and
    // the tiles' own handlers have returned.
    connect(d->group, &ClipWidgetsGroup::selectionChanged, d->painter.data(),
            &ClipWidgetsSelectionPainter::setSelection, Qt::QueuedConnection);

    setObjectName(QStringLiteral("ScrollArea"));
    if (content)
        content->setObjectName(QStringLiteral("ContentContainer"));
    d->painter->setObjectName(QStringLiteral("SelectionPainter"));
}

ClipsScrollArea::~ClipsScrollArea()
{
    // Deleted here while this is still a ClipsScrollArea, rather than later among QObject's
    // children after d is gone.
    delete d->watcher;
    delete d->group;
}

ClipWidgetsGroup *ClipsScrollArea::group() const
{
    return d->group;
}

ClipWidgetsSelectionPainter *ClipsScrollArea::selectionPainter() const
{
    return d->painter;
}

VorScrollAreaWatcher *ClipsScrollArea::scrollAreaWatcher() const
{
    return d->watcher;
}

void ClipsScrollArea::applyStyle()
{
    if (d->painter)
        d->painter->applyStyle();
}

void ClipsScrollArea::setWheelOrientation(Qt::Orientation orientation)
{
    d->wheelAnimator->setOrientationSwapped(orientation == Qt::Horizontal);
}

QRect ClipsScrollArea::visibleRect() const
{
    // Scroll bar values are the content offset, so the result is in content coordinates; e.g. a
    // horizontal value of 300, a vertical value of 0 and an 800×200 viewport give (300, 0, 800,
    // 200).
    return QRect(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                 viewport()->height());
}

void ClipsScrollArea::ensureRectVisible(const QRect &rect)
{
    const QRect v = visibleRect();
    const QRect r = rect.adjusted(-kSpareMargin, -kSpareMargin, kSpareMargin, kSpareMargin);
    if (v.contains(r))
        return;
    // Only the horizontal offset moves; the vertical one stays at v.top(). E.g. with the view at x
    // 300 and a tile at x 200 that is 100 wide, r starts at 168, left of 300, so x becomes 168.
    int x = v.left();
    if (r.width() <= v.width()) {
        if (r.left() < v.left())
            x = r.left();
        else if (r.right() > v.right())
            x = r.right() - v.width();
    } else if (r.left() < v.left() || r.left() > v.right()) {
        // A rectangle wider than the view is aligned by its left edge, and only when that edge is
        // out of view; otherwise the offset stays.
        x = r.left();
    }
    const QScrollBar *h = horizontalScrollBar();
    const QScrollBar *vbar = verticalScrollBar();
    // Clamped to the scroll bars' ranges, so a tile near the end of the content scrolls only as
    // far as the content allows.
    scrollTo(QPoint(qBound(h->minimum(), x, h->maximum()),
                    qBound(vbar->minimum(), v.top(), vbar->maximum())));
}

void ClipsScrollArea::ensureWidgetVisible(QWidget *widget)
{
    if (widget && isAncestorOf(widget))
        ensureRectVisible(contentGeometry(widget));
}

bool ClipsScrollArea::isWidgetVisible(QWidget *widget) const
{
    // True only when the whole tile, not merely part of it, lies inside the visible rect.
    return widget && isAncestorOf(widget) && visibleRect().contains(contentGeometry(widget));
}

void ClipsScrollArea::scrollTo(const QPoint &pos)
{
    // An unchanged position returns before the gesture is touched, so it stays grabbed.
    if (horizontalScrollBar()->value() == pos.x() && verticalScrollBar()->value() == pos.y())
        return;
    // A held button is a drag in progress (a tile being moved), not the start of a scroll.
    if (QGuiApplication::mouseButtons() != Qt::NoButton && d->gestureGrabbed) {
        // Stays released until regrabGesture() succeeds; the scroller's return to Inactive after
        // this scroll calls it.
        QScroller::ungrabGesture(this);
        d->gestureGrabbed = false;
    }
    QScroller::scroller(this)->scrollTo(pos);
}

bool ClipsScrollArea::isGestureGrabbed() const
{
    return d->gestureGrabbed;
}

void ClipsScrollArea::regrabGesture()
{
    // Any pending retry is stopped first, so calls from the scroller and from the timer do not
    // stack.
    d->regrabTimer.stop();
    if (d->gestureGrabbed)
        return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // Retries every 500 ms while any button is down, so a drag that outlasts the scroll
        // animation does not get the middle-button gesture back.
        d->regrabTimer.start();
        return;
    }
    d->gestureType = QScroller::grabGesture(this, QScroller::MiddleMouseButtonGesture);
    d->gestureGrabbed = true;
}

QRect ClipsScrollArea::contentGeometry(QWidget *widget) const
{
    // Tiles usually sit in rows inside the content: measure them where the scroll bars do.
    QWidget *parent = widget->parentWidget();
    QWidget *content = this->widget();
    // Falls back to the widget's own geometry when it is a direct child of the content or its
    // parent lies outside the content; that geometry is then in the parent's coordinates.
    if (!parent || !content || parent == content || !content->isAncestorOf(parent))
        return widget->geometry();
    // E.g. a tile at (10, 0) in a row placed at (0, 120) in the content maps to (10, 120).
    return QRect(parent->mapTo(content, widget->pos()), widget->size());
}
