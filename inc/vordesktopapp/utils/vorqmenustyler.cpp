/*
 * Installed as an event filter on its own parent, it strips the drop-shadow flag from each widget
 * child as soon as the child is added, and it never swallows an event.
 */
#include "vordesktopapp/utils/vorqmenustyler.h"

#include "vordesktopapp/vorstyle.h"

#include <QChildEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

VorQMenuStyler::VorQMenuStyler(QObject *watched, int menuTypeId)
    : QObject(watched), m_menuTypeId(menuTypeId)
{
    if (watched)
        watched->installEventFilter(this);
}

bool VorQMenuStyler::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::ChildAdded)
        return false;
    QPointer<QObject> child = static_cast<QChildEvent *>(event)->child();
    if (child && child->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(child.data());
        if (!(widget->windowFlags() & Qt::NoDropShadowWindowHint))
            widget->setWindowFlags(widget->windowFlags() | Qt::NoDropShadowWindowHint);
    }
    const int typeId = m_menuTypeId;
    // At ChildAdded the child is still being built, so the QMenu check waits one loop turn; the
    // QPointer skips children deleted meanwhile.
    QTimer::singleShot(0, this, [child, typeId]() {
        if (auto *menu = qobject_cast<QMenu *>(child.data()))
            VorStyle::instance()->setupMenu(menu, typeId);
    });
    return false;
}
