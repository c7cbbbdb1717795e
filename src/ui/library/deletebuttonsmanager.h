#pragma once

#include "ui/library/listviewhovermanager.h"

#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <QVector>

class VorButton;

// The delete button of the hovered library tile. Buttons are children of the view's viewport,
// kept in a pool and reused: a button fades out when its tile loses the hover and returns to
// the pool when the fade has ended; moving back onto the tile before that keeps the same
// button. The view must be a MediaLibraryView (its selection and its remove signal).
class DeleteButtonsManager : public ListViewHoverManager
{
public:
    explicit DeleteButtonsManager(QAbstractScrollArea *view);
    ~DeleteButtonsManager() override;

    void setHoveredIndex(const QModelIndex &viewIndex) override;

    void updateStyle();
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    QMargins buttonMargins() const { return m_buttonMargins; }

    // For tests and diagnostics: the buttons serving an item (shown or fading out), the hidden
    // ones ready for reuse, and the button of one source item (null without one).
    QList<VorButton *> buttonsInUse() const;
    QList<VorButton *> pooledButtons() const;
    VorButton *buttonFor(const QModelIndex &sourceIndex) const;
    QStringList buttonUuids() const { return m_uuids; }

protected:
    void onHoverEnter(const QModelIndex &sourceIndex) override;

private:
    struct Entry
    {
        QPointer<VorButton> button;
        QPersistentModelIndex index;
        // Kept apart from the index, which turns invalid when its row is removed.
        QString uuid;
    };

    void updateButtons();
    VorButton *takeButton();
    void releaseButton(VorButton *button);
    void onDeleteClicked(VorButton *button);
    int entryOf(const VorButton *button) const;

    QMargins m_buttonMargins;
    QVector<Entry> m_buttons;
    QVector<QPointer<VorButton>> m_pool;
    QStringList m_uuids;
    bool m_enabled = true;
};
