#pragma once

#include "ui/widgets/pagetoolbar.h"

#include <QList>
#include <QString>
#include <memory>

// A floating toolbar for pages that edit one of several clips linked to the selected clip: a
// title, an add button and a sideways-scrolling row of item buttons, one per linked clip, at
// most one of them checked. Items are addressed by id (the linked clip's uuid).
class ClipSelectorToolbar : public PageToolbar
{
    Q_OBJECT

public:
    struct Item
    {
        QString id;
        QString title;
    };

    explicit ClipSelectorToolbar(QWidget *parent = nullptr);
    ~ClipSelectorToolbar() override;

    void insertItem(int index, const Item &item);
    // The button of the id takes the item's id and title; nothing when no button has the id.
    void updateItem(const QString &id, const Item &item);
    void setItemTitle(const QString &id, const QString &title);
    // Reuses the buttons in place (keeping their checked state), drops the surplus and appends
    // the rest.
    void setItems(const QList<Item> &items);
    void setCurrentItem(const QString &id);
    void setCurrentItemSilently(const QString &id);
    void setAddButtonText(const QString &text);

signals:
    void addClicked();
    void removeClicked(const QString &id);
    void selectionChanged(const QString &id);

private:
    class Private;
    std::unique_ptr<Private> d;
};
