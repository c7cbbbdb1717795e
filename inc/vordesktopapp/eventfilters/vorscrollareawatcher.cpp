/*
 * Tracks which child of a scroll area is under the cursor. The viewport filter follows real mouse
 * moves and leaves. Scroll bar value changes and layout requests trigger update, which recomputes
 * the child under the still cursor and sends synthetic Leave and Enter events when it has changed.
 */
#include "vordesktopapp/eventfilters/vorscrollareawatcher.h"

#include "vordesktopapp/eventfilters/vorchildwatcher.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

VorScrollAreaWatcher::VorScrollAreaWatcher(QScrollArea *area) : QObject(area), m_area(area)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &VorScrollAreaWatcher::update);
    if (!area)
        return;
    const QList<QWidget *> all = area->findChildren<QWidget *>();
    // Mouse tracking makes children receive moves without a pressed button; the child watcher
    // extends this to descendants added later.
    for (QWidget *child : all)
        child->setMouseTracking(true);
    auto *children = new VorChildWatcher(
        VorChildWatcher::Flags(VorChildWatcher::WatchAdded | VorChildWatcher::Recursive), area,
        area);
    connect(children, &VorChildWatcher::childWidgetAdded, this,
            [](QWidget *child) { child->setMouseTracking(true); });
    area->viewport()->installEventFilter(this);
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &VorScrollAreaWatcher::update);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &VorScrollAreaWatcher::update);
}

QWidget *VorScrollAreaWatcher::childAtGlobal(const QPoint &global) const
{
    if (!m_area)
        return nullptr;
    QWidget *child = m_area->childAt(m_area->mapFromGlobal(global));
    // childAt gives the deepest widget under the point; the content widget itself counts as no
    // child.
    return child == m_area->widget() ? nullptr : child;
}

void VorScrollAreaWatcher::update()
{
    const QPoint pos = QCursor::pos();
    QWidget *previous = m_hovered;
    QWidget *now = childAtGlobal(pos);
    if (now == previous)
        return;
    m_hovered = now;
    if (previous) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(previous, &leave);
    }
    if (now) {
        QEnterEvent enter(now->mapFromGlobal(pos), now->window()->mapFromGlobal(pos), pos);
        QCoreApplication::sendEvent(now, &enter);
    }
}

bool VorScrollAreaWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_area || watched != m_area->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        // Real moves only update the cached child and send no events, since the toolkit delivers
        // its own enter and leave events then.
        m_hovered = childAtGlobal(static_cast<QMouseEvent *>(event)->globalPos());
        break;
    case QEvent::Leave:
        if (m_hovered) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(m_hovered, &leave);
        }
        m_hovered = nullptr;
        break;
    case QEvent::LayoutRequest:
        // A zero-interval single-shot timer defers the update until pending layout work has run,
        // and it folds repeated requests into one update.
        m_timer.start();
        break;
    default:
        break;
    }
    return false;
}
