/*
 * Implements the drop-down chooser. Each choice is an Item holding its data, its bare text and a
 * guarded pointer to the checkable button it owns in the popup. Private keeps the current data,
 * text and button; the current data may match no item at all. Code calls to setCurrentData check
 * and uncheck buttons without their signals. A user pick arrives through onItemToggled, and a
 * click on the already checked auto-exclusive current button arrives through eventFilter. With a
 * model set, setItems copies one column, and the row and data slots keep d->items in row order,
 * with relayoutItems bringing the popup layout into line.
 */
#include "vordesktopapp/widgets/vorcombobox.h"

#include "vordesktopapp/widgets/vorpopupmenu.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>

// The button pointer is guarded, so a deleted button reads as null rather than dangling; most
// loops below skip null buttons.
struct VorComboBoxItem
{
    QVariant data;
    QPointer<VorButton> button;
    QString text;
};
using Item = VorComboBoxItem;

namespace {
// For example, data 42 with an empty text is shown as "42".
QString textFor(const QVariant &data, const QString &text)
{
    return text.isEmpty() ? data.toString() : text;
}

// Lets the string overloads of setItems share the QVariant path.
QList<QVariant> toVariants(const QStringList &values)
{
    QList<QVariant> list;
    list.reserve(values.size());
    for (const QString &value : values)
        list << QVariant(value);
    return list;
}
} // namespace

class VorComboBox::Private
{
public:
    // An invalid QVariant means nothing is current; setCurrentData can also store data that no
    // item has.
    QVariant currentData;
    // Null when the current data has no item, or when its button has been deleted.
    QPointer<VorButton> currentButton;
    // A left press began on the checked current item.
    bool currentPressed = false;
    QString currentText;
    QList<Item> items;
    QString suffix;
    QPointer<QAbstractItemModel> model;
    int column = 0;
    // Only these connections are dropped on a model change or on destruction; other connections to
    // the model are left in place.
    QList<QMetaObject::Connection> modelConnections;
    // The button type passed to popup()->addButton by the overloads that take no type.
    int itemType = 11;
    int popupWidthMode = 1;
};

VorComboBox::VorComboBox(QSizePolicy::Policy horizontalPolicy, int popupWidthMode, QWidget *parent,
                         bool deferOffset)
    : VorComboBox(10, horizontalPolicy, popupWidthMode, parent, deferOffset)
{}

VorComboBox::VorComboBox(int buttonType, QSizePolicy::Policy horizontalPolicy, int popupWidthMode,
                         QWidget *parent, bool deferOffset)
    : VorPopupMenuButton(buttonType, 0, Qt::BottomEdge, Qt::AlignLeft, parent, true), d(new Private)
{
    init(horizontalPolicy, popupWidthMode, deferOffset);
}

// Disconnects while d still exists, since the modelReset lambda reads d->model and d->column.
VorComboBox::~VorComboBox()
{
    for (const QMetaObject::Connection &connection : qAsConst(d->modelConnections))
        disconnect(connection);
}

// The popup width mode is set before the size policy, and updateGeometry runs only if the mode
// differs from the default in Private. With deferOffset, calling updatePopupOffset is left to the
// caller.
void VorComboBox::init(QSizePolicy::Policy horizontalPolicy, int popupWidthMode, bool deferOffset)
{
    if (popupWidthMode != d->popupWidthMode) {
        d->popupWidthMode = popupWidthMode;
        updateGeometry();
    }
    setSizePolicy(horizontalPolicy, QSizePolicy::Fixed);
    if (!deferOffset)
        updatePopupOffset();
}

VorButton *VorComboBox::addItem(const QVariant &data, const QString &text)
{
    return addItem(d->itemType, data, text);
}

// The item keeps its text without the suffix, while the button shows text plus suffix. Adding an
// item never changes the current data.
VorButton *VorComboBox::addItem(int itemType, const QVariant &data, const QString &text)
{
    Item item;
    item.data = data;
    item.text = textFor(data, text);
    item.button = popup()->addButton(itemType);
    item.button->setText(item.text + d->suffix);
    connect(item.button.data(), &VorButton::toggled, this, &VorComboBox::onItemToggled);
    // The current item's button may refuse presses (auto-exclusive): its clicks are seen here.
    item.button->installEventFilter(this);
    d->items.append(item);
    // In mode 2, sizeHint includes the popup's width, so every new row can widen the combo.
    if (d->popupWidthMode == 2)
        updateGeometry();
    return item.button;
}

// Every widget in the popup's content layout is deleted, not only item buttons. Deleting a button
// nulls any QPointer to it. The item list is cleared first.
void VorComboBox::removeAllItems()
{
    d->items.clear();
    if (isVisible() && popup()->isVisible())
        closePopup();
    QBoxLayout *layout = popup()->contentLayout();
    while (QLayoutItem *layoutItem = layout->takeAt(0)) {
        delete layoutItem->widget();
        delete layoutItem;
    }
}

// Leaves d->currentData untouched; callers reset it beforehand when needed.
void VorComboBox::showNothing()
{
    VorButtonPainter::setText(QString());
    emit currentDataChanged(QVariant());
}

// The current state is saved, then reset before the rebuild. Because currentData is then invalid,
// the equality early return in setCurrentData cannot skip the reselect. Example: previous "b", new
// ["a","b"], rule 3 gives SameSilently, so b is checked with no signal. Previous "x", new
// ["a","b"], rule 3 gives First, so "a" is selected and signalled.
void VorComboBox::setItems(int itemType, const QList<QVariant> &values, int selectionRule)
{
    const QVariant previousData = d->currentData;
    const QString previousText = d->currentText;
    d->currentData = QVariant();
    d->currentButton = nullptr;
    d->currentText.clear();
    removeAllItems();
    for (const QVariant &value : values)
        addItem(itemType, value, QString());

    enum class Step { Nothing, First, SameSilently, Keep };
    Step step = Step::Nothing;
    // An invalid previous value is never treated as present, even if some item holds invalid data.
    if (contains(previousData) && previousData.isValid()) {
        step = selectionRule == 1                         ? Step::First
               : selectionRule >= 2 && selectionRule <= 4 ? Step::SameSilently
                                                          : Step::Nothing;
    } else if (values.isEmpty()) {
        step = selectionRule == 4 ? Step::Keep : Step::Nothing;
    } else {
        step = selectionRule == 1 || selectionRule == 3 ? Step::First
               : selectionRule == 4                     ? Step::Keep
                                                        : Step::Nothing;
    }
    switch (step) {
    case Step::Nothing:
        showNothing();
        break;
    case Step::First:
        // First is reached only when at least one item exists: in the first branch an item
        // matched, and in the last branch values is non-empty.
        setCurrentData(d->items.first().data);
        break;
    case Step::SameSilently:
        setCurrentDataSilently(previousData);
        break;
    case Step::Keep:
        // Keep restores the data and text but not the button. The painter's shown text was not
        // cleared by the rebuild, so it still shows the old choice.
        d->currentData = previousData;
        d->currentText = previousText;
        break;
    }
    if (d->popupWidthMode == 2)
        updateGeometry();
}

void VorComboBox::setItems(const QList<QVariant> &values, int selectionRule)
{
    setItems(d->itemType, values, selectionRule);
}

void VorComboBox::setItems(int itemType, const QStringList &values, int selectionRule)
{
    setItems(itemType, toVariants(values), selectionRule);
}

void VorComboBox::setItems(const QStringList &values, int selectionRule)
{
    setItems(d->itemType, toVariants(values), selectionRule);
}

// Equal data returns at once with no signal, even if a different text is passed. The old button is
// unchecked with no signal, so onItemToggled does not fire for programmatic changes.
void VorComboBox::setCurrentData(const QVariant &data, const QString &text)
{
    if (data == d->currentData)
        return;
    if (d->currentButton)
        d->currentButton->setCheckedNoSignal(false);
    bool found = false;
    // The loop does not stop at the first match. With duplicate data every matching button is
    // checked, and the last match supplies the current button and text. The text argument is used
    // only when no item matches.
    for (const Item &item : qAsConst(d->items)) {
        if (item.data != data)
            continue;
        found = true;
        d->currentData = item.data;
        d->currentButton = item.button;
        d->currentText = item.text;
        if (item.button)
            item.button->setCheckedNoSignal(true);
    }
    if (!found) {
        d->currentData = data;
        d->currentButton = nullptr;
        d->currentText = textFor(data, text);
    }
    VorButtonPainter::setText(d->currentText + d->suffix);
    emit currentDataChanged(d->currentData);
}

// The blocker stops every signal of this combo for the duration, so currentDataChanged is
// suppressed; the button changes were already signal-free.
void VorComboBox::setCurrentDataSilently(const QVariant &data, const QString &text)
{
    const QSignalBlocker blocker(this);
    setCurrentData(data, text);
}

QVariant VorComboBox::currentData() const
{
    return d->currentData;
}

QString VorComboBox::currentText() const
{
    return d->currentText;
}

bool VorComboBox::contains(const QVariant &data) const
{
    for (const Item &item : qAsConst(d->items)) {
        if (item.data == data)
            return true;
    }
    return false;
}

// False after data that no item has was made current.
bool VorComboBox::hasCurrentItem() const
{
    return contains(d->currentData);
}

// A pointer in the result is null if that item's button has been deleted.
QVector<QPair<QVariant, VorButton *>> VorComboBox::itemButtons() const
{
    QVector<QPair<QVariant, VorButton *>> result;
    for (const Item &item : qAsConst(d->items))
        result.append(qMakePair(item.data, item.button.data()));
    return result;
}

QList<QVariant> VorComboBox::itemData() const
{
    QList<QVariant> result;
    for (const Item &item : qAsConst(d->items))
        result << item.data;
    return result;
}

// Only the first matching item is renamed. An empty text is stored as given, not replaced by the
// data's string form. The shown text follows whenever the current data matches, even when no item
// does.
void VorComboBox::setItemText(const QVariant &data, const QString &text)
{
    for (Item &item : d->items) {
        if (item.data != data)
            continue;
        item.text = text;
        if (item.button)
            item.button->setText(text + d->suffix);
        break;
    }
    if (d->currentData == data) {
        d->currentText = text;
        VorButtonPainter::setText(text + d->suffix);
    }
}

// Unlike setItems, this emits nothing and leaves the painter's text as it was.
void VorComboBox::clear()
{
    d->currentData = QVariant();
    d->currentButton = nullptr;
    d->currentText.clear();
    removeAllItems();
}

void VorComboBox::setItemType(int type)
{
    d->itemType = type;
}

int VorComboBox::itemType() const
{
    return d->itemType;
}

// Relayout is needed because sizeHint depends on whether the mode is 2.
void VorComboBox::setPopupWidthMode(int mode)
{
    if (mode == d->popupWidthMode)
        return;
    d->popupWidthMode = mode;
    updateGeometry();
}

int VorComboBox::popupWidthMode() const
{
    return d->popupWidthMode;
}

// The suffix is only ever appended for display; stored texts stay bare, so currentText never
// includes it.
void VorComboBox::setTextSuffix(const QString &suffix)
{
    if (suffix == d->suffix)
        return;
    d->suffix = suffix;
    for (const Item &item : qAsConst(d->items)) {
        if (item.button)
            item.button->setText(item.text + suffix);
    }
    VorButtonPainter::setText(d->currentText + suffix);
}

QString VorComboBox::textSuffix() const
{
    return d->suffix;
}

// Swaps in the sample text only to measure it, with updates off so the swap is never painted. Both
// the shown text (which already carries the suffix) and the secondary text are put back, so only
// the minimum width changes.
void VorComboBox::setMinimumWidthForText(const QString &text)
{
    setUpdatesEnabled(false);
    const QString shown = VorButtonPainter::text();
    const QString secondary = secondaryText();
    VorButtonPainter::setText(text + d->suffix);
    setMinimumWidth(VorButtonPainter::sizeHint().width());
    VorButtonPainter::setText(shown);
    setSecondaryText(secondary);
    setUpdatesEnabled(true);
}

// Reading the column's display role turns each row into one item. The modelReset lambda calls
// setModel again with rule 3, so the current data is kept silently if it still exists and
// otherwise the first row is selected.
void VorComboBox::setModel(QAbstractItemModel *model, int column, int selectionRule)
{
    if (!model)
        return;
    for (const QMetaObject::Connection &connection : qAsConst(d->modelConnections))
        disconnect(connection);
    d->modelConnections.clear();
    d->model = model;
    d->column = column;
    QList<QVariant> values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->data(model->index(row, column), Qt::DisplayRole);
    setItems(d->itemType, values, selectionRule);
    d->modelConnections
        << connect(model, &QAbstractItemModel::rowsInserted, this, &VorComboBox::onRowsInserted)
        << connect(model, &QAbstractItemModel::rowsMoved, this, &VorComboBox::onRowsMoved)
        << connect(model, &QAbstractItemModel::rowsRemoved, this, &VorComboBox::onRowsRemoved)
        << connect(model, &QAbstractItemModel::dataChanged, this, &VorComboBox::onDataChanged)
        << connect(model, &QAbstractItemModel::modelReset, this,
                   [this]() { setModel(d->model, d->column, 3); });
}

void VorComboBox::setCurrentIndex(const QModelIndex &index)
{
    if (!d->model)
        return;
    // Uses the display role of whatever column the index has; a value no item has still becomes
    // current.
    setCurrentData(d->model->data(index, Qt::DisplayRole));
}

QModelIndex VorComboBox::currentModelIndex() const
{
    if (!d->model)
        return QModelIndex();
    // Searches down the mirrored column from row 0 and takes the first exact match. With duplicate
    // values this is the first row, while setCurrentData ends on the last matching item.
    const QModelIndexList hits = d->model->match(d->model->index(0, d->column), Qt::DisplayRole,
                                                 d->currentData, 1, Qt::MatchExactly);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

// Only top-level rows are mirrored. addItem appends, and the new item is then moved to its row.
// Example: [a,b,c] with "x" inserted at row 1 becomes [a,b,c,x], then [a,x,b,c]. Relayout then
// moves the appended buttons into matching layout slots.
void VorComboBox::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || !d->model)
        return;
    for (int row = first; row <= last; ++row) {
        addItem(d->itemType, d->model->data(d->model->index(row, d->column), Qt::DisplayRole),
                QString());
        const int to = qBound(0, row, d->items.size() - 1);
        d->items.move(d->items.size() - 1, to);
    }
    relayoutItems();
}

// Works from the end so takeAt indices stay valid; last is clamped to the list. Removed buttons
// are taken out of the layout and hidden but not deleted, and the current data and button are left
// as they were.
void VorComboBox::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    for (int row = qMin(last, d->items.size() - 1); row >= first && row >= 0; --row) {
        const Item item = d->items.takeAt(row);
        if (item.button) {
            popup()->contentLayout()->removeWidget(item.button);
            item.button->hide();
        }
    }
}

// Example: [a,b,c,d,e], moving rows 1 to 2 to row 4. Moved is [b,c], leaving [a,d,e]. Since 4 is
// greater than 2, the target is 4−2=2, which gives [a,d,b,c,e].
void VorComboBox::onRowsMoved(const QModelIndex &parent, int start, int end,
                              const QModelIndex &destination, int row)
{
    if (parent.isValid() || destination.isValid() || start < 0 || end >= d->items.size() ||
        start > end)
        return;
    QList<Item> moved = d->items.mid(start, end - start + 1);
    for (int i = end; i >= start; --i)
        d->items.removeAt(i);
    // The destination counts rows before the moved ones were taken out.
    int to = row > end ? row - moved.size() : row;
    to = qBound(0, to, d->items.size());
    for (int i = 0; i < moved.size(); ++i)
        d->items.insert(to + i, moved.at(i));
    relayoutItems();
}

// Only changes whose roles list names the display role, and whose columns are exactly the mirrored
// one, are taken; an empty roles list is skipped. The current data and shown text are not
// refreshed, even for the current row.
void VorComboBox::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                const QVector<int> &roles)
{
    if (!d->model || !roles.contains(Qt::DisplayRole) || topLeft.parent().isValid())
        return;
    if (topLeft.column() < d->column || bottomRight.column() > d->column)
        return;
    for (int row = topLeft.row(); row <= bottomRight.row() && row < d->items.size(); ++row) {
        Item &item = d->items[row];
        item.data = d->model->data(d->model->index(row, d->column), Qt::DisplayRole);
        item.text = item.data.toString();
        if (item.button)
            item.button->setText(item.text + d->suffix);
    }
}

// The popup column follows the item list's order.
void VorComboBox::relayoutItems()
{
    QBoxLayout *layout = popup()->contentLayout();
    // Each button is taken out and reinserted at its list index. Layout widgets that are not items
    // end up after them.
    for (int i = 0; i < d->items.size(); ++i) {
        VorButton *button = d->items.at(i).button;
        if (!button)
            continue;
        layout->removeWidget(button);
        layout->insertWidget(i, button);
    }
}

// Uncheck notifications are ignored; only the newly checked button matters. Unlike setCurrentData,
// a user pick emits both currentDataChanged and itemClicked.
void VorComboBox::onItemToggled(bool checked)
{
    if (!checked)
        return;
    auto *button = qobject_cast<VorButton *>(sender());
    // Clears the old check with no signal, so only one item shows checked.
    if (d->currentButton && d->currentButton != button)
        d->currentButton->setCheckedNoSignal(false);
    for (const Item &item : qAsConst(d->items)) {
        if (item.button != button)
            continue;
        d->currentData = item.data;
        d->currentButton = item.button;
        d->currentText = item.text;
        break;
    }
    VorButtonPainter::setText(d->currentText + d->suffix);
    emit currentDataChanged(d->currentData);
    emit itemClicked(d->currentData);
}

QSize VorComboBox::sizeHint() const
{
    QSize hint = VorButton::sizeHint();
    // Pairs with aboutToShowPopup, which in mode 2 gives the popup exactly the combo's width.
    if (d->popupWidthMode == 2)
        hint.setWidth(qMax(hint.width(), popup()->sizeHint().width()));
    return hint;
}

void VorComboBox::updatePopupOffset()
{
    VorPopupMenuButton::updatePopupOffset();
}

void VorComboBox::aboutToShowPopup(bool *allow)
{
    Q_UNUSED(allow)
    QWidget *central = popup()->centralWidget();
    // Mode 0 leaves the popup width alone; mode 1 sets only a minimum.
    if (central && d->popupWidthMode == 1)
        central->setMinimumWidth(width());
    else if (central && d->popupWidthMode == 2)
        central->setFixedWidth(width());
    // currentButton may be null here, when the current data has no item.
    popup()->ensureWidgetVisible(d->currentButton);
}

bool VorComboBox::event(QEvent *event)
{
    return VorPopupMenuButton::event(event);
}

// A press sets currentPressed only for a left press on the enabled, checked, auto-exclusive
// current button. A release counts as a click only if that press was flagged, the button still
// qualifies, and the left button is released inside its rect. Every event still goes on to the
// base filter.
bool VorComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the checked item is a pick too: report it and close as any other pick does.
    const bool onRefusingCurrent = watched == d->currentButton && d->currentButton->isEnabled() &&
                                   d->currentButton->isChecked() &&
                                   d->currentButton->autoExclusive();
    if (event->type() == QEvent::MouseButtonPress) {
        d->currentPressed =
            onRefusingCurrent && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::MouseButtonRelease && watched == d->currentButton) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = d->currentPressed && onRefusingCurrent &&
                           mouse->button() == Qt::LeftButton &&
                           d->currentButton->rect().contains(mouse->pos());
        d->currentPressed = false;
        if (click) {
            const QVariant data = d->currentData;
            if (popup()->closeOnItemClick())
                closePopup();
            emit itemClicked(data);
        }
    }
    return VorPopupMenuButton::eventFilter(watched, event);
}
