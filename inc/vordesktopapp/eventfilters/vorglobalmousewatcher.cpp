/*
 * One MouseHook, installed as an event filter on the application object, sees every event of the
 * process. It acts only on mouse events sent to window objects and passes each one to all
 * registered watchers in physical screen coordinates. Watchers register in a shared list of
 * guarded pointers; the first creates the hook, and the last to be destroyed removes and deletes
 * it.
 */
#include "vordesktopapp/eventfilters/vorglobalmousewatcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Stands in for a thread mouse hook: every mouse event reaches a window object first, so
// filtering window objects sees each event once.
class MouseHook : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

MouseHook *&hook()
{
    static MouseHook *installed = nullptr;
    return installed;
}

QList<QPointer<VorGlobalMouseWatcher>> &watchers()
{
    static QList<QPointer<VorGlobalMouseWatcher>> list;
    return list;
}

QPoint physical(QObject *window, const QPointF &global)
{
    // Logical global coordinates are multiplied by the window's pixel ratio, so (100.4, 50) at
    // ratio 1.5 gives (151, 75); objects that are not QWindow keep ratio 1.
    double ratio = 1.0;
    if (auto *w = qobject_cast<QWindow *>(window))
        ratio = w->devicePixelRatio();
    return QPoint(qRound(global.x() * ratio), qRound(global.y() * ratio));
}

bool MouseHook::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!watched->isWindowType() ||
        (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
         type != QEvent::NonClientAreaMouseButtonPress))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint point = physical(watched, mouse->screenPos());
    // A copy is iterated because a connected slot may create or destroy watchers, which changes
    // the shared list.
    const QList<QPointer<VorGlobalMouseWatcher>> copy = watchers();
    for (const QPointer<VorGlobalMouseWatcher> &watcher : copy) {
        if (!watcher)
            continue;
        if (type == QEvent::MouseMove)
            emit watcher->mouseMoved(point);
        else if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton ||
                 mouse->button() == Qt::MiddleButton)
            emit watcher->mousePressed(point, mouse->button());
    }
    return false;
}

} // namespace

VorGlobalMouseWatcher::VorGlobalMouseWatcher(QObject *parent) : QObject(parent)
{
    if (!hook()) {
        QCoreApplication *app = QCoreApplication::instance();
        // Without an application object the watcher is never registered and never emits.
        if (!app) {
            qWarning() << "SetHook failed"
                       << "no application object";
            return;
        }
        hook() = new MouseHook;
        app->installEventFilter(hook());
    }
    watchers().append(this);
}

VorGlobalMouseWatcher::~VorGlobalMouseWatcher()
{
    QList<QPointer<VorGlobalMouseWatcher>> &list = watchers();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).data() == this) {
            list.removeAt(i);
            break;
        }
    }
    // Null entries are pruned too, so they cannot keep the hook alive.
    list.removeAll(QPointer<VorGlobalMouseWatcher>());
    if (list.isEmpty() && hook()) {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(hook());
        delete hook();
        hook() = nullptr;
    }
}

bool VorGlobalMouseWatcher::isHookInstalled()
{
    return hook() != nullptr;
}

QPoint mapFromNativeScreen(QWidget *widget, const QPoint &nativePoint)
{
    if (!widget)
        return QPoint(0, 0);
    QWidget *window = widget->window();
    if (!window)
        return QPoint(0, 0);
    const double r = window->devicePixelRatioF();
    const QPoint logicalOrigin = window->mapToGlobal(QPoint(0, 0));
    const QPoint origin(qRound(logicalOrigin.x() * r), qRound(logicalOrigin.y() * r));
    const QPoint relative = nativePoint - origin;
    // Example at ratio 2: a window origin of (100, 50) is (200, 100) physically. A native point of
    // (260, 140) leaves (60, 40), which is (30, 20) logically, and then the widget's offset inside
    // its window is subtracted.
    const QPoint logical(qRound(relative.x() / r), qRound(relative.y() / r));
    return logical - widget->mapTo(window, QPoint(0, 0));
}
