/*
 * An item delegate that reuses its one VorButtonPainter base for every row, loading the row's
 * display text and decoration name into it before painting or measuring. Rows marked as separators
 * by their accessible description get a grey line across the vertical centre and a height of 2. An
 * icon set on the delegate itself is kept for all rows; otherwise the row's icon is loaded and
 * cleared afterwards, so the next row does not inherit it.
 */
#include "vordesktopapp/widgets/voritemdelegate.h"

#include <QPainter>

namespace {

bool isSeparator(const QModelIndex &index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

} // namespace

VorItemDelegate::VorItemDelegate(QObject *parent)
    : QAbstractItemDelegate(parent), VorButtonPainter(nullptr)
{}

void VorItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // The delegate's painter is its own state, set per item while painting.
    auto *self = const_cast<VorItemDelegate *>(this);
    if (isSeparator(index)) {
        painter->save();
        painter->setPen(QColor(0xDA, 0xDA, 0xDA));
        const QRect r = option.rect;
        VorPainting::drawAlignedLine(painter, r.left(), r.center().y(), r.right(), r.center().y());
        painter->restore();
        return;
    }
    const VorPainting::WidgetState state = VorPainting::widgetStateFromOption(option);
    // hasIcon is checked before loading, so an icon set on the delegate itself is never
    // overwritten by a row's icon.
    const bool iconFromItem = !hasIcon();
    if (iconFromItem)
        self->setIcon(index.data(Qt::DecorationRole).toString());
    self->setText(index.data(Qt::DisplayRole).toString());
    self->setGeometry(option.rect);
    // Geometry comes from the item rectangle and the widget state from the view's option.
    self->VorButtonPainter::paint(painter, state);
    if (iconFromItem)
        self->setIcon(QString());
}

QSize VorItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *self = const_cast<VorItemDelegate *>(this);
    if (isSeparator(index)) {
        self->setText(QString());
        self->setIcon(QString());
        return QSize(0, 2);
    }
    const bool iconFromItem = !hasIcon();
    if (iconFromItem)
        self->setIcon(index.data(Qt::DecorationRole).toString());
    self->setText(index.data(Qt::DisplayRole).toString());
    // The size is read while the row's text and icon are loaded, before the row icon is cleared
    // again.
    const QSize hint = VorButtonPainter::sizeHint();
    if (iconFromItem)
        self->setIcon(QString());
    return hint;
}
