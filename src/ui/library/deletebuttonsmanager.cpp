/*
 * Shows a delete button over the hovered library tile and recycles buttons through a pool. Each
 * hover change runs updateButtons: buttons serving other items fade out, the hovered item keeps or
 * takes one placed at its tile's top-right corner, and the delegate learns the uuids of tiles that
 * carry a button. A button returns to m_pool when its fade-out ends, or at once if it never
 * showed; a click releases it and then emits the view's remove.
 */
#include "ui/library/deletebuttonsmanager.h"

#include "repositories/medialibrarymodel.h"
#include "ui/library/medialibrarydelegate.h"
#include "ui/library/medialibraryview.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QAbstractItemView>

namespace {

constexpr int kDeleteButtonType = 1000;

} // namespace

// The view is also the QObject parent, so the manager lives as long as the view does.
DeleteButtonsManager::DeleteButtonsManager(QAbstractScrollArea *view)
    : ListViewHoverManager(view, view)
{
    setObjectName(QStringLiteral("DeleteButtonsManager"));
}

DeleteButtonsManager::~DeleteButtonsManager() = default;

void DeleteButtonsManager::updateStyle()
{
    const VorStyle *style = VorStyle::instance();
    const int gap = style->metric(1002);
    // The button's inset from the tile's corner: two style margins plus the same gap on every
    // side.
    m_buttonMargins =
        style->margins(1000) + style->margins(1007) + QMargins(gap, gap, gap, gap);
}

void DeleteButtonsManager::onHoverEnter(const QModelIndex &sourceIndex)
{
    auto *libraryView = qobject_cast<MediaLibraryView *>(view());
    // A hover is kept only while the manager is enabled, at most one item is selected and the
    // model allows the item's removal.
    const bool keep = m_enabled && libraryView && libraryView->selectedIndexes().size() <= 1 &&
                      sourceIndex.data(MediaLibraryModel::CanRemoveRole).toBool();
    // clearHover re-enters the overriding setHoveredIndex with an invalid index, so updateButtons
    // runs with no hover and no button stays.
    if (!keep)
        clearHover();
}

void DeleteButtonsManager::setHoveredIndex(const QModelIndex &viewIndex)
{
    ListViewHoverManager::setHoveredIndex(viewIndex);
    updateButtons();
}

int DeleteButtonsManager::entryOf(const VorButton *button) const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).button == button)
            return i;
    }
    return -1;
}

void DeleteButtonsManager::updateButtons()
{
    QStringList uuids = m_uuids;
    const QModelIndex hovered = hoveredIndex();
    VorButton *shown = nullptr;
    QList<VorButton *> released;
    for (const Entry &entry : qAsConst(m_buttons)) {
        if (!entry.button)
            continue;
        // The button already serving the hovered item is kept, even while it was fading out, so
        // moving back onto a tile shows the same button again.
        if (hovered.isValid() && entry.index == hovered)
            shown = entry.button;
        else
            released.append(entry.button);
    }
    for (VorButton *button : qAsConst(released)) {
        // A tile losing its button drops its uuid at once, while the button still fades out.
        uuids.removeAll(m_buttons.at(entryOf(button)).uuid);
        button->hideAnimated();
        // A button whose fade-in had not begun never shows, so no end of a fade-out will
        // return it: it goes back to the pool now.
        if (button->isHidden())
            releaseButton(button);
    }
    // Buttons whose widget is gone serve nobody.
    for (int i = m_buttons.size() - 1; i >= 0; --i) {
        if (!m_buttons.at(i).button)
            m_buttons.remove(i);
    }

    if (hovered.isValid() && view()) {
        const QString uuid = hovered.data(MediaLibraryModel::UuidRole).toString();
        if (!shown) {
            shown = takeButton();
            m_buttons.append({shown, QPersistentModelIndex(hovered), uuid});
        }
        // hovered is a source index, so it is mapped back to the view for its rectangle; for
        // example, a tile from x 0 to 199 with a right margin of 8 and a 24-wide button puts the
        // button's left edge at 199 - 8 - 24 = 167.
        const QRect tile = view()->visualRect(mapFromSource(hovered));
        shown->move(tile.right() - m_buttonMargins.right() - shown->width(),
                    tile.top() + m_buttonMargins.top());
        shown->showAnimated();
        if (!uuids.contains(uuid))
            uuids.append(uuid);
    }

    if (uuids != m_uuids) {
        m_uuids = uuids;
        if (auto *delegate = dynamic_cast<MediaLibraryDelegate *>(
                view() ? view()->itemDelegate() : nullptr))
            delegate->setDeleteButtonUuids(m_uuids);
    }
}

VorButton *DeleteButtonsManager::takeButton()
{
    while (!m_pool.isEmpty()) {
        VorButton *button = m_pool.takeLast();
        if (button)
            return button;
    }
    VorButton *button = VorStyle::instance()->createButton(kDeleteButtonType, nullptr,
                                                           view()->viewport());
    button->hideAnimated();
    QPointer<VorButton> guarded(button);
    connect(button, &VorWidget::hided, this, [this, guarded] {
        if (guarded)
            releaseButton(guarded);
    });
    connect(button, &VorButton::clicked, this, [this, guarded] {
        if (guarded)
            onDeleteClicked(guarded);
    });
    return button;
}

void DeleteButtonsManager::releaseButton(VorButton *button)
{
    button->hideAnimated();
    // Only a button with an entry goes to the pool, so a second release of the same button, such
    // as the hided signal after updateButtons already returned it, does not add it twice.
    const int at = entryOf(button);
    if (at < 0)
        return;
    m_buttons.remove(at);
    m_pool.append(button);
}

void DeleteButtonsManager::onDeleteClicked(VorButton *button)
{
    if (!m_enabled)
        return;
    const int at = entryOf(button);
    // A row removed meanwhile leaves an invalid index: nothing stale is ever reported.
    const QModelIndex index = at < 0 ? QModelIndex() : mapFromSource(m_buttons.at(at).index);
    // The entry is removed before the signal is emitted, so handlers of remove never find this
    // button serving the item.
    releaseButton(button);
    auto *libraryView = qobject_cast<MediaLibraryView *>(view());
    if (index.isValid() && libraryView)
        emit libraryView->remove({index});
}

QList<VorButton *> DeleteButtonsManager::buttonsInUse() const
{
    QList<VorButton *> result;
    for (const Entry &entry : m_buttons) {
        if (entry.button)
            result.append(entry.button);
    }
    return result;
}

QList<VorButton *> DeleteButtonsManager::pooledButtons() const
{
    QList<VorButton *> result;
    for (const QPointer<VorButton> &button : m_pool) {
        if (button)
            result.append(button);
    }
    return result;
}

VorButton *DeleteButtonsManager::buttonFor(const QModelIndex &sourceIndex) const
{
    for (const Entry &entry : m_buttons) {
        if (entry.button && sourceIndex.isValid() && entry.index == sourceIndex)
            return entry.button;
    }
    return nullptr;
}
