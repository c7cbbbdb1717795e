/*
 * Makes a window seem to shrink into the tray. A frameless, translucent window above the target
 * paints a snapshot of it, stretched to the overlay's own size. A geometry animator then moves and
 * shrinks that overlay while the real window is hidden. The connection to the animator's finished
 * signal stands for the running state and closes the overlay at the end.
 */
#include "vordesktopapp/animators/vorhidetotrayanimator.h"

#include "vordesktopapp/animators/vorgeometryanimator.h"
#include "vordesktopapp/painting/vorpainting.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

class VorHideToTrayAnimator::Private
{
public:
    QPointer<QWidget> target;
    QWidget *overlay = nullptr;
    VorGeometryAnimator *animator = nullptr;
    // Valid only while a hide runs; isAnimating() reads it.
    QMetaObject::Connection running;
    QPixmap snapshot;
    int duration = 0;
};

VorHideToTrayAnimator::VorHideToTrayAnimator(QWidget *target, const QEasingCurve &curve,
                                             int duration)
    : QObject(target), d(new Private)
{
    d->target = target;
    d->duration = duration;
    // A window of its own, so it stays on screen after the target hides; it is shown without
    // taking focus.
    d->overlay = new QWidget(target, Qt::Window | Qt::FramelessWindowHint);
    d->overlay->setAttribute(Qt::WA_ShowWithoutActivating);
    d->overlay->setAttribute(Qt::WA_TranslucentBackground);
    d->overlay->setAutoFillBackground(false);
    d->overlay->installEventFilter(this);
    d->overlay->hide();
    d->animator = new VorGeometryAnimator(d->overlay);
    d->animator->setEasingCurve(curve);
}

VorHideToTrayAnimator::~VorHideToTrayAnimator() = default;

bool VorHideToTrayAnimator::hideToTray()
{
    if (!d->target || !d->target->isVisible() || isAnimating())
        return false;
    // Taken while the target is still visible, before the hide scheduled below.
    d->snapshot = VorPainting::grabWidget(d->target);
    d->overlay->setGeometry(d->target->geometry());
    // Shown before the animation starts, because the animator applies the end geometry at once to
    // a hidden target.
    d->overlay->show();
    d->overlay->raise();
    // A 50x10 rectangle, 200 pixels left of the available area's bottom-right corner: for a
    // 1920x1040 area at 0,0 it spans x 1670..1719 and y 1030..1039.
    QRect destination(0, 0, 50, 10);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        destination.moveBottomRight(screen->availableGeometry().bottomRight());
    destination.moveRight(destination.right() - 200);
    QPointer<QWidget> target = d->target;
    // The target hides on the next event loop pass, after the overlay is up; the guarded pointer
    // skips this if the target is gone.
    QTimer::singleShot(0, this, [target]() {
        if (target)
            target->hide();
    });
    d->running = connect(d->animator, &VorAbstractAnimator::finished, this, [this]() {
        // Disconnecting and resetting makes isAnimating() false again, so a new hide can start.
        disconnect(d->running);
        d->running = QMetaObject::Connection();
        d->overlay->close();
    });
    d->animator->setGeometry(destination, true, d->duration, false);
    return true;
}

bool VorHideToTrayAnimator::isAnimating() const
{
    return bool(d->running);
}

bool VorHideToTrayAnimator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->overlay && event->type() == QEvent::Paint) {
        QPainter painter(d->overlay);
        // The overlay's painting is replaced by the snapshot, stretched to its current size;
        // returning true stops the overlay's own painting.
        painter.drawPixmap(d->overlay->rect(), d->snapshot);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
