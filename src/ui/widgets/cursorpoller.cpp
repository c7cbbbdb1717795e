/*
 * Feeds cursor positions into report() from two paths. One is a precise 16 ms timer that reads the
 * source, or QCursor::pos() when none is set. The other is an application-wide event filter that
 * maps drag-enter and drag-move positions to global. report() drops repeats, so moved fires only
 * on a change. start() installs the filter and polls once; stop() and the destructor remove it.
 */
#include "ui/widgets/cursorpoller.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QTimer>
#include <QWidget>

namespace {

// One frame at 60 Hz.
constexpr int pollInterval = 16;

} // namespace

class CursorPoller::Private
{
public:
    Source source;
    QTimer timer;
    QPoint position;
    bool hasPosition = false;
    // Whether the filter is installed, so stop() removes it only once and only if start()
    // installed it.
    bool filtering = false;
};

CursorPoller::CursorPoller(QObject *parent) : QObject(parent), d(new Private)
{
    d->timer.setInterval(pollInterval);
    d->timer.setTimerType(Qt::PreciseTimer);
    connect(&d->timer, &QTimer::timeout, this, &CursorPoller::poll);
}

CursorPoller::~CursorPoller()
{
    stop();
}

void CursorPoller::setSource(Source source)
{
    d->source = std::move(source);
}

void CursorPoller::start()
{
    if (d->timer.isActive())
        return;
    // Without an application object, only the timer runs.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        d->filtering = true;
    }
    d->timer.start();
    poll();
}

void CursorPoller::stop()
{
    d->timer.stop();
    if (d->filtering) {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
        d->filtering = false;
    }
}

bool CursorPoller::isRunning() const
{
    return d->timer.isActive();
}

int CursorPoller::interval() const
{
    return d->timer.interval();
}

void CursorPoller::poll()
{
    report(d->source ? d->source() : QCursor::pos());
}

QPoint CursorPoller::position() const
{
    return d->position;
}

bool CursorPoller::eventFilter(QObject *watched, QEvent *event)
{
    // Drag events reach the widget under the cursor, which maps them to global coordinates.
    const QEvent::Type type = event->type();
    if ((type == QEvent::DragEnter || type == QEvent::DragMove) && watched->isWidgetType()) {
        const auto *move = static_cast<QDragMoveEvent *>(event);
        report(static_cast<QWidget *>(watched)->mapToGlobal(move->pos()));
    }
    // The event is never consumed; the drag still reaches its widget.
    return false;
}

void CursorPoller::report(const QPoint &globalPos)
{
    // The first report always goes out, even for the default point, since hasPosition starts
    // false.
    if (d->hasPosition && globalPos == d->position)
        return;
    d->hasPosition = true;
    d->position = globalPos;
    emit moved(globalPos);
}
