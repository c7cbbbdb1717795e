/*
 * Shows a text bubble as a top-level overlay placed over its parent widget. setText shows or hides
 * it and restarts the hide timer, and reposition aligns it inside the parent's global rectangle
 * less the margins. A geometry watcher on the parent calls reposition whenever the parent moves or
 * resizes, and hides the bubble when the parent disappears. Painting and size hints come from the
 * button painter, whose change callbacks feed back into the geometry and repaint.
 */
#include "ui/widgets/popupoverlay.h"

#include "vordesktopapp/eventfilters/vorgeometrywatcher.h"
#include "vordesktopapp/widgets/vorwidget.h"

#include <QPainter>
#include <QTimer>

// A QObject child of the overlay, so Qt deletes it with the overlay even though d is a plain
// pointer; the timer and the watcher are its children in turn.
class PopupOverlay::Private : public QObject
{
public:
    explicit Private(PopupOverlay *owner);

    void reposition();

    PopupOverlay *overlay;
    VorGeometryWatcher *watcher = nullptr;
    Qt::Alignment alignment;
    QMargins margins;
    QTimer *hideTimer;
};

PopupOverlay::Private::Private(PopupOverlay *owner)
    : QObject(owner), overlay(owner), hideTimer(new QTimer(this))
{
    hideTimer->setSingleShot(true);
    hideTimer->setInterval(5000);
}

void PopupOverlay::Private::reposition()
{
    QWidget *covered = overlay->parentWidget();
    if (!covered)
        return;
    // The overlay is its own window, so it is placed in global coordinates. A covered widget at
    // (100, 100), 400 by 300, with margins of 10 gives an area at (110, 110), 380 by 280.
    const QRect area = VorWidget::globalRect(covered) - margins;
    overlay->QWidget::setGeometry(VorPainting::alignedRect(int(alignment), area, overlay->sizeHint()));
}

PopupOverlay::PopupOverlay(QWidget *parent)
    : OverlayWindow(parent), VorButtonPainter(this), d(new Private(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
    connect(d->hideTimer, &QTimer::timeout, this, [this] { hideAnimated(); });
    if (parent) {
        // Only a bubble with a parent follows one; without a parent, reposition returns early.
        d->watcher = new VorGeometryWatcher(parent, 1);
        d->watcher->setParent(d);
        connect(d->watcher, &VorGeometryWatcher::visibilityChanged, this, [this](bool visible) {
            // A covered widget that goes away takes the bubble with it at once.
            if (!visible)
                setVisibleAnimated(false, false);
        });
        connect(d->watcher, &VorGeometryWatcher::globalGeometryChanged, d, &Private::reposition);
    }
}

PopupOverlay::~PopupOverlay() = default;

void PopupOverlay::setText(const QString &text)
{
    VorButtonPainter::setText(text);
    if (text.isEmpty()) {
        if (isShowingOrVisible())
            hideAnimated();
    } else if (!isShowingOrVisible()) {
        // The bubble is placed before it shows, so it does not appear at an old position.
        d->reposition();
        showAnimated();
    }
    // A bubble stays for the full interval after its last change.
    d->hideTimer->start();
}

void PopupOverlay::setAlignment(Qt::Alignment alignment)
{
    if (alignment == d->alignment)
        return;
    d->alignment = alignment;
    d->reposition();
}

void PopupOverlay::setMargins(const QMargins &margins)
{
    if (margins == d->margins)
        return;
    d->margins = margins;
    d->reposition();
}

void PopupOverlay::setHideInterval(int milliseconds)
{
    d->hideTimer->setInterval(milliseconds);
}

Qt::Alignment PopupOverlay::alignment() const
{
    return d->alignment;
}

QMargins PopupOverlay::coverMargins() const
{
    return d->margins;
}

int PopupOverlay::hideInterval() const
{
    return d->hideTimer->interval();
}

bool PopupOverlay::isHideTimerActive() const
{
    return d->hideTimer->isActive();
}

QSize PopupOverlay::sizeHint() const
{
    return VorButtonPainter::sizeHint();
}

QSize PopupOverlay::minimumSizeHint() const
{
    return VorButtonPainter::minimumSizeHint();
}

void PopupOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, VorPainting::Normal);
}

void PopupOverlay::resizeEvent(QResizeEvent *event)
{
    // Keeps the painter's size in step with the window's.
    setSize(size());
    OverlayWindow::resizeEvent(event);
}

void PopupOverlay::hideEvent(QHideEvent *event)
{
    // A hidden bubble needs no pending hide.
    d->hideTimer->stop();
    OverlayWindow::hideEvent(event);
}

void PopupOverlay::sizeHintChanged()
{
    // A new size hint changes the aligned rectangle, so the bubble is placed again.
    updateGeometry();
    d->reposition();
}

void PopupOverlay::layoutChanged()
{
    updateGeometry();
    d->reposition();
    update();
}

void PopupOverlay::appearanceChanged()
{
    update();
}
