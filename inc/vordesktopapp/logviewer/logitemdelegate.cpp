/*
 * Draws check-state cells of the log viewer with a themed check box icon and handles them as a
 * whole-cell toggle. paint, sizeHint and editorEvent take over only for cells that hasCheck
 * accepts and leave every other cell to the base delegate. Tooltips for all cells are shown as
 * escaped text tied to the hovered cell.
 */
#include "vordesktopapp/logviewer/logitemdelegate.h"

#include "vordesktopapp/painting/voriconsprovider.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace {

const char *const checkIconPath = ":/vorui/subcontrols/checkbox.svg";
// Room on each side of a check box, so it never touches the cell's edges or the next column.
constexpr int kCheckPadding = 6;

bool hasCheck(const QModelIndex &index)
{
    // Both conditions are needed: a checkable flag with no check-state data, or check-state data
    // without the flag, gets the default handling.
    return index.flags().testFlag(Qt::ItemIsUserCheckable) &&
           index.data(Qt::CheckStateRole).isValid();
}

VorIcon checkIcon()
{
    return VorIconsProvider::instance()->icon(checkIconPath);
}

} // namespace

LogItemDelegate::LogItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void LogItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    if (!hasCheck(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    using namespace VorPainting;
    WidgetState state = Normal;
    if (!(option.state & QStyle::State_Enabled))
        state = Disabled;
    else if (option.state & QStyle::State_MouseOver)
        state = Hover;
    // Checked variants are the same state shifted four bits left, so Hover becomes Hover << 4.
    if (checked)
        state = WidgetState(int(state) << 4);
    // The row's selection and hover backgrounds, as the other cells of the row have them.
    QStyleOptionViewItem panel = option;
    // initStyleOption fills the option from the index, so the panel matches the row's selection
    // and hover. Only the panel and the icon are drawn, not the cell's text.
    initStyleOption(&panel, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
    const VorIcon icon = checkIcon();
    icon.paint(painter, option.rect, Qt::AlignCenter, icon.size(), QColor(), state);
}

QSize LogItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!hasCheck(index))
        return QStyledItemDelegate::sizeHint(option, index);
    const QSize icon = checkIcon().size();
    // A 16-pixel icon gives a 28 by 16 hint; the height comes from the icon alone.
    return QSize(icon.width() + 2 * kCheckPadding, icon.height());
}

bool LogItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The tip is tied to option.rect, so it hides once the cursor leaves the cell.
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        // An empty tip hides any tooltip already shown and still consumes the event.
        return true;
    }
    // A tool tip is rich text whenever it looks like markup; as converted rich text it shows
    // every character as written.
    QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal),
                       view->viewport(), option.rect);
    return true;
}

bool LogItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!hasCheck(index) || !model)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The whole cell toggles: the toolkit's box has no separate indicator rectangle.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->pos()))
            return false;
    } else if (event->type() == QEvent::MouseButtonDblClick ||
               event->type() == QEvent::MouseButtonPress) {
        // A press or double click inside the cell is consumed without toggling, so the view does
        // not act on it; only the release toggles.
        return option.rect.contains(static_cast<QMouseEvent *>(event)->pos());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Space and Select toggle the cell; other keys fall through as unhandled.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
    } else {
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Any state other than Checked, partially checked included, becomes Checked.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
