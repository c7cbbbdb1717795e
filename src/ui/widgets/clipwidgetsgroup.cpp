/*
 * Keeps a weak list of registered tiles and the one selected tile. Each tile's click, checked
 * change and destruction is routed back into setSelection() or the cleanup. setSelection() sets
 * the checked state of each live tile silently, then emits selectionChanged. A click selects
 * first, then emits clicked.
 */
#include "ui/widgets/clipwidgetsgroup.h"

#include "shared/logger.h"

#include <QDebug>
#include <QMetaType>
#include <algorithm>

ClipWidgetsGroup::ClipWidgetsGroup(QObject *parent) : QObject(parent)
{
    // Owners connect by the signal's own spelling and queue it.
    static const int registered = qRegisterMetaType<AbstractClipWidgetPtr>("AbstractClipWidgetPtr");
    Q_UNUSED(registered)
}

ClipWidgetsGroup::~ClipWidgetsGroup() = default;

void ClipWidgetsGroup::registerClipWidget(AbstractClipWidgetPtr widget)
{
    if (!widget) {
        qWarning() << "Trying to register null clipWidget";
        return;
    }
    // Registering a tile twice is ignored, so its signals are connected only once.
    if (std::find(m_widgets.begin(), m_widgets.end(), widget) != m_widgets.end())
        return;
    m_widgets.push_back(widget);
    connect(widget, &QObject::destroyed, this, &ClipWidgetsGroup::onClipDestroyed);
    connect(widget, &AbstractClipWidget::checkedChanged, this,
            &ClipWidgetsGroup::onClipCheckedChanged);
    connect(widget, &AbstractClipWidget::clicked, this, &ClipWidgetsGroup::onClipClicked);
}

AbstractClipWidgetPtr ClipWidgetsGroup::selection() const
{
    return m_selection;
}

void ClipWidgetsGroup::setSelection(AbstractClipWidgetPtr widget)
{
    // An unchanged selection returns early, so a tile reporting its own check back does nothing.
    if (widget == m_selection)
        return;
    m_selection = widget;
    // A copy: a tile's own handlers may register or delete tiles meanwhile.
    const std::vector<AbstractClipWidgetPtr> widgets = m_widgets;
    for (const AbstractClipWidgetPtr &tile : widgets)
        if (tile)
            tile->setCheckedSilently(tile == widget);
    qCDebug(lcPlayer) << "emit selectionChanged(" << widget.data() << ")";
    emit selectionChanged(widget);
}

QList<AbstractClipWidget *> ClipWidgetsGroup::clipWidgets() const
{
    QList<AbstractClipWidget *> result;
    for (const AbstractClipWidgetPtr &tile : m_widgets)
        if (tile)
            result.append(tile.data());
    return result;
}

void ClipWidgetsGroup::onClipClicked()
{
    // The sender must be a tile; a signal arriving from anything else gives null and is ignored.
    const AbstractClipWidgetPtr tile = qobject_cast<AbstractClipWidget *>(sender());
    if (!tile)
        return;
    setSelection(tile);
    qCDebug(lcPlayer) << "emit clicked(" << m_selection.data() << ")";
    // selectionChanged, when the tile was not already selected, goes out before clicked.
    emit clicked(tile);
}

void ClipWidgetsGroup::onClipCheckedChanged()
{
    const AbstractClipWidgetPtr tile = qobject_cast<AbstractClipWidget *>(sender());
    if (tile)
        setSelection(tile);
}

void ClipWidgetsGroup::onClipDestroyed(QObject *object)
{
    // By now the tile is only a QObject: compare addresses, call nothing on it.
    if (!m_selection || static_cast<QObject *>(m_selection.data()) == object) {
        m_selection.clear();
        emit selectionChanged(AbstractClipWidgetPtr());
    }
    // Drops the destroyed tile together with any other entries whose guard has gone null.
    m_widgets.erase(std::remove_if(m_widgets.begin(), m_widgets.end(),
                                   [object](const AbstractClipWidgetPtr &tile) {
                                       return !tile ||
                                              static_cast<QObject *>(tile.data()) == object;
                                   }),
                    m_widgets.end());
}
