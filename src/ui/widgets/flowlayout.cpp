/*
 * Lays out items in rows like words in a line of text. arrangeItems walks the items in list order
 * and places each one after the previous one plus the horizontal spacing. When an item would cross
 * the right edge, it starts a new row below the tallest item so far. The same walk serves
 * heightForWidth, which only measures, and setGeometry, which places items, so the two always
 * agree. The list owns its items, and each insert, move or spacing change invalidates the layout
 * so the next pass reflows.
 */
#include "ui/widgets/flowlayout.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop; the layout owns every item
    // and deletes each one here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Out-of-range indexes yield null, which QLayout relies on to stop its own walks over itemAt.
    return m_items.value(index, nullptr);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // No direction is claimed, so the layout asks for no more space than its items need.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // Only the width matters to the walk; the zero height of the rectangle is never read.
    return arrangeItems(QRect(0, 0, width, 0), true);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    // The largest single minimum width and height plus the margins: enough for each item alone in
    // its own row.
    QSize size(0, 0);
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrangeItems(rect, false);
}

void FlowLayout::insertWidget(int index, QWidget *widget)
{
    // addWidget wraps the widget and appends it through addItem, and it is then moved into place.
    // With three items and index 10, last is 2 and the widget stays at the end.
    addWidget(widget);
    const int last = m_items.size() - 1;
    if (index < 0 || index > last)
        qWarning() << "FlowLayout::insertWidget: index" << index << "outside 0 ..." << last;
    m_items.move(last, std::clamp(index, 0, last));
    invalidate();
}

void FlowLayout::insertItem(int index, QLayoutItem *item)
{
    if (index < 0 || index > m_items.size())
        qWarning() << "FlowLayout::insertItem: index" << index << "outside 0 ..." << m_items.size();
    // Here index may equal the size, which appends; an index of -3 becomes 0.
    m_items.insert(std::clamp(index, 0, int(m_items.size())), item);
    invalidate();
}

void FlowLayout::moveItem(int from, int to)
{
    if (from < 0 || from >= m_items.size() || to < 0 || to >= m_items.size())
        return;
    m_items.move(from, to);
    invalidate();
}

QWidget *FlowLayout::widgetAt(int index) const
{
    QLayoutItem *item = itemAt(index);
    return item ? item->widget() : nullptr;
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    m_hSpacing = spacing;
    invalidate();
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    m_vSpacing = spacing;
    invalidate();
}

int FlowLayout::horizontalSpacing() const
{
    return m_hSpacing >= 0 ? m_hSpacing : defaultSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpacing >= 0 ? m_vSpacing : defaultSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::defaultSpacing(QStyle::PixelMetric pm) const
{
    QObject *owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(owner);
        return widget->style()->pixelMetric(pm, nullptr, widget);
    }
    // A nested layout's parent is a layout, so its spacing is used, and that spacing may itself be
    // -1.
    return static_cast<QLayout *>(owner)->spacing();
}

int FlowLayout::itemSpacing(QLayoutItem *item, int spacing, Qt::Orientation orientation) const
{
    // Only -1 asks the style; a -1 from defaultSpacing, with no parent or a parent layout without
    // spacing, lands here too.
    if (spacing == -1) {
        // An item that is no widget has no style of its own: the application's answers.
        const QWidget *widget = item->widget();
        const QStyle *style = widget ? widget->style() : QApplication::style();
        spacing =
            style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation);
    }
    // A style that answers nothing would make neighbours overlap.
    return std::max(spacing, 0);
}

int FlowLayout::arrangeItems(const QRect &rect, bool measureOnly) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    const int hSpacing = horizontalSpacing();
    const int vSpacing = verticalSpacing();
    for (QLayoutItem *item : m_items) {
        const int sx = itemSpacing(item, hSpacing, Qt::Horizontal);
        const int sy = itemSpacing(item, vSpacing, Qt::Vertical);
        const QSize hint = item->sizeHint();
        int next = x + hint.width() + sx;
        // Wrap when the item's last pixel would cross the area; one wider than the area stays
        // alone in its row.
        if (x + hint.width() - 1 > area.right() && rowHeight > 0) {
            x = area.x();
            y += rowHeight + sy;
            next = x + hint.width() + sx;
            rowHeight = 0;
        }
        if (!measureOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = next;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y started below the top margin, so the result counts both margins. With margins of 5,
    // vertical spacing 6 and rows 20 and 30 tall, the second row starts at 5+20+6=31 and the
    // height is 31+30+5=66.
    return y + rowHeight - rect.y() + margins.bottom();
}
