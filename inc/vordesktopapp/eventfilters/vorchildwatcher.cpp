/*
 * Watches one widget through event filters. The constructor turns the flags into the event types
 * of interest, and setWatchedWidget installs the filter on the widget and, with Recursive, on
 * every existing descendant. eventFilter then keeps m_children in step as children come and go,
 * installing the filter on each new one so its enter and leave events are seen too.
 */
#include "vordesktopapp/eventfilters/vorchildwatcher.h"

#include <QChildEvent>
#include <QWidget>

VorChildWatcher::VorChildWatcher(Flags flags, QWidget *watched, QObject *parent)
    : QObject(parent), m_flags(flags)
{
    // Enter and leave reports depend on child tracking, so those flags also turn on ChildAdded and
    // ChildRemoved. Flags holding only Recursive leave the list empty, and nothing is watched.
    if (flags & (WatchAdded | WatchRemoved | WatchEnter | WatchLeave))
        m_eventTypes << QEvent::ChildAdded << QEvent::ChildRemoved;
    if (flags & (WatchEnter | WatchLeave))
        m_eventTypes << QEvent::Enter << QEvent::Leave;
    setWatchedWidget(watched);
}

void VorChildWatcher::setWatchedWidget(QWidget *widget)
{
    // Detaches fully from the previous widget before attaching, so switching widgets leaves no
    // stale filters or tracked children behind.
    if (m_watched) {
        m_watched->removeEventFilter(this);
        for (QWidget *child : qAsConst(m_children))
            child->removeEventFilter(this);
        m_children.clear();
        m_watched = nullptr;
    }
    if (m_eventTypes.isEmpty())
        return;
    m_watched = widget;
    if (!widget)
        return;
    widget->installEventFilter(this);
    if (m_flags & Recursive) {
        const QList<QWidget *> all =
            widget->findChildren<QWidget *>(QString(), Qt::FindChildrenRecursively);
        for (QWidget *child : all) {
            m_children.insert(child);
            child->installEventFilter(this);
        }
    }
}

bool VorChildWatcher::eventFilter(QObject *object, QEvent *event)
{
    if (!m_eventTypes.contains(int(event->type())))
        return false;
    QWidget *asWidget = object->isWidgetType() ? static_cast<QWidget *>(object) : nullptr;
    const bool isChild = asWidget && m_children.contains(asWidget);
    if (isChild && event->type() == QEvent::Enter)
        emit childWidgetEntered(asWidget);
    else if (isChild && event->type() == QEvent::Leave)
        emit childWidgetLeaved(asWidget);
    if (event->type() != QEvent::ChildAdded && event->type() != QEvent::ChildRemoved)
        return false;
    const bool fromWatched = object == m_watched.data();
    // Child events of a tracked descendant count only with Recursive; otherwise only the watched
    // widget's own child events are followed.
    if (!fromWatched && !(isChild && (m_flags & Recursive)))
        return false;
    QObject *childObject = static_cast<QChildEvent *>(event)->child();
    if (!childObject || !childObject->isWidgetType())
        return false;
    auto *child = static_cast<QWidget *>(childObject);
    if (event->type() == QEvent::ChildAdded) {
        m_children.insert(child);
        child->installEventFilter(this);
        emit childWidgetAdded(child);
    } else {
        m_children.remove(child);
        child->removeEventFilter(this);
        emit childWidgetRemoved(child);
    }
    return false;
}
