/*
 * Follows one widget through event filters and emits a signal only when a cached value changes.
 * Each check compares the widget against m_visible, m_geometry, m_globalGeometry or m_parent and
 * updates the cache before emitting. In mode 1 the top-level window is filtered as well, because
 * moving the window changes the widget's global position without any event on the widget.
 */
#include "vordesktopapp/eventfilters/vorgeometrywatcher.h"

#include <QEvent>
#include <QWidget>

VorGeometryWatcher::VorGeometryWatcher(QWidget *widget, int mode)
    : QObject(widget), m_mode(mode), m_widget(widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    m_visible = widget->isVisible();
    m_parent = widget->parentWidget();
    updateWindowFilter();
}

void VorGeometryWatcher::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    updateWindowFilter();
}

QRect VorGeometryWatcher::globalGeometry() const
{
    if (!m_widget)
        return QRect();
    return QRect(m_widget->mapToGlobal(QPoint(0, 0)), m_widget->size());
}

void VorGeometryWatcher::checkVisibility()
{
    if (m_widget->isVisible() == m_visible)
        return;
    m_visible = m_widget->isVisible();
    emit visibilityChanged(m_visible);
}

void VorGeometryWatcher::checkGeometry()
{
    if (m_widget->geometry() != m_geometry) {
        m_geometry = m_widget->geometry();
        emit geometryChanged(m_geometry);
    }
    // Global geometry is tracked only in mode 1; in other modes m_globalGeometry keeps its last
    // value.
    if (m_mode == 1) {
        const QRect global = globalGeometry();
        if (global != m_globalGeometry) {
            m_globalGeometry = global;
            emit globalGeometryChanged(global);
        }
    }
}

void VorGeometryWatcher::checkParent()
{
    if (m_widget->parentWidget() == m_parent)
        return;
    m_parent = m_widget->parentWidget();
    emit parentWidgetChanged(m_parent);
}

void VorGeometryWatcher::updateWindowFilter()
{
    if (m_mode != 1) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = nullptr;
        return;
    }
    // Nothing to do when the window is unchanged. A widget that is itself a window needs no second
    // filter, since its own events already cover its moves.
    if (!m_widget || m_window == m_widget->window())
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    if (m_widget->window() && !m_widget->isWindow()) {
        m_window = m_widget->window();
        m_window->installEventFilter(this);
    }
}

bool VorGeometryWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_widget || (watched != m_widget && watched != m_window))
        return false;
    const bool onWindow = watched == m_window && watched != m_widget;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        checkGeometry();
        break;
    case QEvent::WindowStateChange:
        if (onWindow)
            checkGeometry();
        break;
    case QEvent::Show:
    case QEvent::ShowToParent:
        checkVisibility();
        checkGeometry();
        break;
    case QEvent::Hide:
        checkVisibility();
        break;
    // A new parent can mean a new top-level window, so the window filter is re-evaluated before
    // visibility and geometry are checked again.
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        checkParent();
        updateWindowFilter();
        checkVisibility();
        checkGeometry();
        break;
    default:
        break;
    }
    return false;
}
