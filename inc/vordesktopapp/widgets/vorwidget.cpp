/*
 * A QWidget base that turns move, resize, show, hide and enable changes into signals and can keep
 * its height matched to its layout's height-for-width. It also gathers static helpers for palettes
 * and backgrounds, for clearing, invalidating and measuring layouts, and for placing a rect next
 * to an anchor and inside the screen's work area.
 */
#include "vordesktopapp/widgets/vorwidget.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>

VorWidget::VorWidget(QWidget *parent) : QWidget(parent) {}

VorWidget::~VorWidget() = default;

void VorWidget::setHeightForWidthEnabled(bool on)
{
    if (on == m_heightForWidth)
        return;
    m_heightForWidth = on;
    // On: expands horizontally and grows vertically with the height-for-width flag set. Off:
    // Preferred in both directions.
    if (on) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding,
                           QSizePolicy::DefaultType);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
}

bool VorWidget::isHeightForWidthEnabled() const
{
    return m_heightForWidth;
}

bool VorWidget::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    // Emitted after the base handler, so isEnabled already gives the new state.
    if (event->type() == QEvent::EnabledChange)
        emit enabledChanged(isEnabled());
    return result;
}

void VorWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit moved(event->pos());
    emit geometryChanged(geometry());
}

void VorWidget::resizeEvent(QResizeEvent *event)
{
    QLayout *layout = this->layout();
    // Runs before the base handler and the signals, so listeners see the updated height limits.
    if (m_heightForWidth && layout && layout->hasHeightForWidth()) {
        const int h = layout->heightForWidth(width());
        // A vertical policy other than Fixed gets the height as a minimum. A Fixed policy has its
        // height changed only when it differs from both the current minimum and maximum.
        if (sizePolicy().verticalPolicy() != QSizePolicy::Fixed) {
            setMinimumHeight(h);
            updateGeometry();
        } else if (h != minimumHeight() && h != maximumHeight()) {
            setFixedHeight(h);
            updateGeometry();
        }
    }
    QWidget::resizeEvent(event);
    emit resized(event->size());
    emit geometryChanged(geometry());
}

void VorWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit visibilityChanged(true);
    emit showed();
}

void VorWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
    emit hided();
}

QRect VorWidget::globalRect(QWidget *widget)
{
    if (!widget)
        return QRect();
    // Top-left in global coordinates with the widget's own size; null gives an empty rect.
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QRect availableGeometryAt(const QPoint &pos)
{
    // Falls back to the primary screen when no screen contains the point, and to an empty rect
    // when there is no screen.
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void VorWidget::setBackgroundColor(QWidget *widget, const QColor &color)
{
    // Auto-fill is always turned on, but the palette is set only when the colour changes.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    if (palette.color(widget->backgroundRole()) != color) {
        palette.setColor(widget->backgroundRole(), color);
        widget->setPalette(palette);
    }
}

void VorWidget::setBackgroundBrush(QWidget *widget, const QBrush &brush)
{
    setPaletteBrush(widget, widget->backgroundRole(), brush);
}

void VorWidget::setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    // An equal colour returns before auto-fill is touched.
    if (palette.color(role) == color)
        return;
    palette.setColor(role, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void VorWidget::setPaletteBrush(QWidget *widget, QPalette::ColorRole role, const QBrush &brush)
{
    QPalette palette = widget->palette();
    if (palette.brush(role) == brush)
        return;
    palette.setBrush(role, brush);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void VorWidget::clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    // takeAt(0) until empty deletes each item's widget and empties nested layouts; deleting the
    // item then deletes a nested layout as well.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        clearLayout(item->layout());
        delete item;
    }
}

void VorWidget::invalidateLayout(QLayout *layout)
{
    // Nested layouts are handled recursively and other items are invalidated; activate then
    // recomputes the geometry at once, not later.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *nested = item->layout())
            invalidateLayout(nested);
        else
            item->invalidate();
    }
    layout->invalidate();
    layout->activate();
}

void VorWidget::updateGeometryRecursively(QWidget *widget)
{
    if (!widget)
        return;
    // Children go first, leaving out separate windows, so inner hints are fresh when this widget's
    // layout is invalidated.
    for (QObject *child : widget->children()) {
        auto *childWidget = qobject_cast<QWidget *>(child);
        if (childWidget && !childWidget->isWindow())
            updateGeometryRecursively(childWidget);
    }
    if (QLayout *layout = widget->layout())
        invalidateLayout(layout);
    else
        widget->updateGeometry();
}

void VorWidget::setWidgetsVisible(const QList<QWidget *> &widgets, bool visible)
{
    for (QWidget *widget : widgets)
        widget->setVisible(visible);
}

void VorWidget::addLayoutHeight(int &height, QLayout *layout)
{
    if (!layout)
        return;
    // Only a vertical box adds spacing, once between each pair of visible widgets: 3 visible
    // widgets with spacing 6 add 12. Any layout adds its top and bottom margins.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout)) {
        int visibleWidgets = 0;
        for (int i = 0; i < box->count(); ++i) {
            QWidget *widget = box->itemAt(i)->widget();
            // isVisibleTo counts a widget that would show with its parent, even while the parent
            // itself is hidden.
            if (widget && widget->isVisibleTo(widget->parentWidget()))
                ++visibleWidgets;
        }
        if (visibleWidgets >= 1)
            height += box->spacing() * (visibleWidgets - 1);
    }
    const QMargins margins = layout->contentsMargins();
    height += margins.top() + margins.bottom();
}

void VorWidget::addWidgetHeight(int &height, QWidget *widget)
{
    if (widget && widget->isVisibleTo(widget->parentWidget()))
        height += widget->sizeHint().height();
}

void VorWidget::addContentsMargins(QWidget *widget, const QMargins &margins)
{
    widget->setContentsMargins(widget->contentsMargins() + margins);
}

QSize VorWidget::grownBy(const QSize &size, const QMargins &margins)
{
    // Margins 1, 2, 3, 4 (left, top, right, bottom) turn 100x50 into 104x56.
    return QSize(size.width() + margins.left() + margins.right(),
                 size.height() + margins.top() + margins.bottom());
}

QVector<QColor> distinctColors(int count)
{
    QVector<QColor> colors;
    if (count <= 0)
        return colors;
    colors.reserve(count);
    for (int i = 0; i < count; ++i)
        colors.append(QColor::fromHsv(int(222.4922359499622 / count * i), 245, 245, 255));
    return colors;
}

QRect VorWidget::rectAtEdge(const QRect &anchor, QRect rect, Qt::Edge edge,
                            Qt::AlignmentFlag alignment, const QPoint &offset)
{
    // offset.x() is the gap away from the anchor and offset.y() the shift along its side.
    const int gap = offset.x();
    const int shift = offset.y();
    switch (edge) {
    case Qt::TopEdge:
        // The -1 matters because QRect's right and bottom are inclusive: with a gap of 0 the rect
        // touches the anchor without overlapping it.
        rect.moveBottom(anchor.top() - gap - 1);
        break;
    case Qt::LeftEdge:
        rect.moveRight(anchor.left() - gap - 1);
        break;
    case Qt::RightEdge:
        // An anchor at x 100 with width 50 and a gap of 4 places the rect's left at 154.
        rect.moveLeft(anchor.left() + anchor.width() + gap);
        break;
    case Qt::BottomEdge:
        rect.moveTop(anchor.top() + anchor.height() + gap);
        break;
    }
    const bool vertical = edge == Qt::LeftEdge || edge == Qt::RightEdge;
    // Only single flags match; a combined alignment falls to default and leaves the position along
    // the side unchanged.
    switch (int(alignment)) {
    case Qt::AlignLeft:
        rect.moveLeft(anchor.left() + shift);
        break;
    case Qt::AlignRight:
        rect.moveRight(anchor.right() + shift);
        break;
    case Qt::AlignHCenter:
        rect.moveCenter(QPoint(anchor.center().x() + shift, rect.center().y()));
        break;
    case Qt::AlignJustify:
        // Justify moves the rect only enough to start no later than the anchor's start, or else to
        // end no earlier than the anchor's end.
        if (vertical) {
            if (rect.top() > anchor.top() + shift)
                rect.moveTop(anchor.top() + shift);
            else if (rect.bottom() < anchor.bottom() + shift)
                rect.moveBottom(anchor.bottom() + shift);
        } else {
            if (rect.left() > anchor.left() + shift)
                rect.moveLeft(anchor.left() + shift);
            else if (rect.right() < anchor.right() + shift)
                rect.moveRight(anchor.right() + shift);
        }
        break;
    case Qt::AlignTop:
        rect.moveTop(anchor.top() + shift);
        break;
    case Qt::AlignBottom:
        rect.moveBottom(anchor.bottom() + shift);
        break;
    case Qt::AlignVCenter:
        rect.moveCenter(QPoint(rect.center().x(), anchor.center().y() + shift));
        break;
    default:
        break;
    }
    return rect;
}

QRect VorWidget::keepOnScreen(const QRect &anchor, QRect rect, int step, int border)
{
    // Uses the work area of the screen under the anchor's centre.
    const QRect screen = availableGeometryAt(anchor.center());
    // Limits are the last pixels inside the work area, as QRect::right() and bottom() count.
    const int leftLimit = screen.left();
    const int rightLimit = screen.right();
    int topLimit = screen.top();
    const int bottomLimit = screen.bottom();
    // The top limit moves down so that the span to the bottom less two borders is a whole number
    // of steps: y 0, height 1000, border 10 and step 64 give 980, then 15 steps of 64 (960), so
    // the top limit is 20.
    if (step > 1) {
        const int end = screen.y() + screen.height();
        topLimit = end - 2 * border - step * ((end - 2 * border - screen.y()) / step);
    }

    // The rect is first moved in from the left, then in from the right; a rect still too wide is
    // cut at the left limit. Vertical placement follows the same order.
    if (rect.left() < leftLimit)
        rect.translate(leftLimit - rect.left(), 0);
    if (rect.right() > rightLimit)
        rect.translate(rightLimit - rect.right(), 0);
    if (rect.left() < leftLimit)
        rect.setLeft(leftLimit);

    if (rect.top() < topLimit)
        rect.translate(0, topLimit - rect.top());
    if (rect.bottom() > bottomLimit)
        rect.translate(0, bottomLimit - rect.bottom());
    if (rect.top() < topLimit)
        rect.setTop(topLimit);
    return rect;
}
