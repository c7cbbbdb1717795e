#pragma once

#include "vordesktopapp/widgets/vorpopupmenubutton.h"

#include <QModelIndex>
#include <QPair>
#include <QSizePolicy>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class QAbstractItemModel;

// The toolkit's drop-down chooser: a popup menu button whose popup holds one checkable item
// per choice. Choices are (data, text) pairs keyed by data, never by position; they come from
// a list or mirror one column of an item model, following its inserts, moves, removals,
// changes and resets.
class VorComboBox : public VorPopupMenuButton
{
    Q_OBJECT

public:
    // Popup width modes: 0 free; 1 popup at least as wide as the combo; 2 popup exactly as
    // wide, and the combo at least as wide as the popup.
    explicit VorComboBox(QSizePolicy::Policy horizontalPolicy = QSizePolicy::Preferred,
                         int popupWidthMode = 1, QWidget *parent = nullptr,
                         bool deferOffset = false);
    VorComboBox(int buttonType, QSizePolicy::Policy horizontalPolicy, int popupWidthMode = 1,
                QWidget *parent = nullptr, bool deferOffset = false);
    ~VorComboBox() override;

    // An empty text shows the data's string form.
    VorButton *addItem(const QVariant &data, const QString &text = QString());
    VorButton *addItem(int itemType, const QVariant &data, const QString &text);

    // Selection rules, by whether the previous data is among the new items / else the new
    // list is empty / else: 0 nothing; 1 first (signal); 2 same silently / nothing / nothing;
    // 3 same silently / nothing / first (signal); 4 same silently / keep / keep.
    void setItems(int itemType, const QList<QVariant> &values, int selectionRule);
    void setItems(const QList<QVariant> &values, int selectionRule);
    void setItems(int itemType, const QStringList &values, int selectionRule);
    void setItems(const QStringList &values, int selectionRule);

    // Data no item has still becomes current, shown as the text or its string form.
    void setCurrentData(const QVariant &data, const QString &text = QString());
    void setCurrentDataSilently(const QVariant &data, const QString &text = QString());
    QVariant currentData() const;
    QString currentText() const;
    bool contains(const QVariant &data) const;
    bool hasCurrentItem() const;
    // Data with its item button, in popup order (QVariant has no ordering or hash).
    QVector<QPair<QVariant, VorButton *>> itemButtons() const;
    QList<QVariant> itemData() const;
    void setItemText(const QVariant &data, const QString &text);
    // Drops the items quietly; the shown text stays.
    void clear();

    void setItemType(int type);
    int itemType() const;
    void setPopupWidthMode(int mode);
    int popupWidthMode() const;
    void setTextSuffix(const QString &suffix);
    QString textSuffix() const;
    void setMinimumWidthForText(const QString &text);

    // Mirrors the display role of one column; a null model is ignored.
    void setModel(QAbstractItemModel *model, int column = 0, int selectionRule = 3);
    void setCurrentIndex(const QModelIndex &index);
    QModelIndex currentModelIndex() const;

    QSize sizeHint() const override;
    void updatePopupOffset() override;
    void aboutToShowPopup(bool *allow) override;

signals:
    void currentDataChanged(QVariant data);
    void itemClicked(QVariant data);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init(QSizePolicy::Policy horizontalPolicy, int popupWidthMode, bool deferOffset);
    void onItemToggled(bool checked);
    void removeAllItems();
    void showNothing();
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onRowsMoved(const QModelIndex &parent, int start, int end, const QModelIndex &destination,
                     int row);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QVector<int> &roles);
    void relayoutItems();

    class Private;
    std::unique_ptr<Private> d;
};
