/*
 * Sets up a frameless list view with per-pixel vertical scrolling, styled scroll bars and a wheel
 * animator, and adds two options. With size-to-contents on, the size hints follow the rows and are
 * refreshed each time the view lays out its geometries. With smooth scrolling on,
 * QListView::scrollTo is replaced by a computed target offset that the viewport's QScroller
 * animates to.
 */
#include "vordesktopapp/widgets/vorlistview.h"

#include "vordesktopapp/animators/vorwheelanimator.h"
#include "vordesktopapp/utils/vorqmenustyler.h"

#include <QScrollBar>
#include <QScroller>

VorListView::VorListView(QWidget *parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    new VorQMenuStyler(horizontalScrollBar(), 31);
    new VorQMenuStyler(verticalScrollBar(), 31);
    m_wheelAnimator = new VorWheelAnimator(this);
}

void VorListView::setSizeToContents(bool on)
{
    if (on == m_sizeToContents)
        return;
    m_sizeToContents = on;
    updateGeometry();
}

void VorListView::setSmoothScrolling(bool on)
{
    if (on == m_smoothScrolling)
        return;
    m_smoothScrolling = on;
    m_wheelAnimator->setEnabled(on);
    updateGeometry();
}

void VorListView::setWheelStepRatio(double ratio)
{
    m_wheelAnimator->setStepRatio(ratio);
}

double VorListView::wheelStepRatio() const
{
    return m_wheelAnimator->stepRatio();
}

// Width is the hint for column 0; height is the sum of the row heights, with spacing only between
// rows. Example: three 20-px rows with spacing 4 give 68 plus the top and bottom margins. An empty
// model gives height 0 with no margins. The result is clamped to the minimum and maximum sizes.
QSize VorListView::sizeHint() const
{
    if (!m_sizeToContents)
        return QAbstractScrollArea::sizeHint();
    if (!model())
        return QSize(0, 0);
    const QMargins m = contentsMargins();
    const int width = m.left() + sizeHintForColumn(0) + m.right();
    int height = 0;
    const int rows = model()->rowCount(rootIndex());
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            height += spacing();
        height += QAbstractItemView::sizeHintForRow(row);
    }
    if (height > 0)
        height += m.top() + m.bottom();
    return QSize(width, height).expandedTo(minimumSize()).boundedTo(maximumSize());
}

QSize VorListView::minimumSizeHint() const
{
    return m_sizeToContents ? minimumSize() : QAbstractScrollArea::minimumSizeHint();
}

// This runs after every layout of the view, so enclosing layouts ask for the content-sized hint
// again.
void VorListView::updateGeometries()
{
    QListView::updateGeometries();
    if (m_sizeToContents)
        updateGeometry();
}

// Only indexes directly under the root and in the model column are handled; others are ignored. If
// EnsureVisible finds the item already inside the viewport, it only repaints it. visualRect is in
// viewport coordinates, so adding its top to the scroll value brings it to the top. Centering
// example: a viewport height of 300 and an adjusted rect with top 400 and height 28 give v += 400
// - 136.
void VorListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_smoothScrolling) {
        QListView::scrollTo(index, hint);
        return;
    }
    if (index.parent() != rootIndex() || index.column() != modelColumn())
        return;
    const QRect rect = visualRect(index);
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    int h = horizontalScrollBar()->value();
    int v = verticalScrollBar()->value();
    if (flow() == TopToBottom || isWrapping()) {
        const bool above = hint == EnsureVisible && rect.top() < area.top();
        const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
        const QRect adj = rect.adjusted(-spacing(), -spacing(), spacing(), spacing());
        if (hint == PositionAtTop || above)
            v += adj.top();
        else if (hint == PositionAtBottom || below)
            v += std::min(adj.top(), adj.bottom() - area.height() + 1);
        else if (hint == PositionAtCenter)
            v += adj.top() - (area.height() - adj.height()) / 2;
    }
    if (flow() == LeftToRight || isWrapping()) {
        if (isLeftToRight()) {
            const bool leftOf = rect.left() < area.left();
            const bool rightOf = rect.right() > area.right() && rect.left() > area.left();
            if (hint == PositionAtCenter)
                h += rect.left() - (area.width() - rect.width()) / 2;
            else if (leftOf)
                h += rect.left();
            else if (rightOf)
                h += std::min(rect.left(), rect.right() - area.width());
        } else {
            const bool leftOf = rect.left() < area.left() && rect.right() < area.right();
            const bool rightOf = rect.right() > area.right();
            if (hint == PositionAtCenter)
                h += (area.width() - rect.width()) / 2 - rect.left();
            else if (leftOf)
                h -= rect.left();
            else if (rightOf)
                h += std::min(rect.left(), area.width() - rect.right());
        }
    }
    // The scroller animates from the current position to the computed offsets instead of jumping
    // there.
    QScroller::scroller(viewport())->scrollTo(QPointF(h, v));
}

// A helper for any scroll area: null is ignored, and each scroll bar that exists gets the same
// style sheet.
void VorListView::setScrollBarsStyleSheet(QAbstractScrollArea *area, const QString &styleSheet)
{
    if (!area)
        return;
    if (QScrollBar *bar = area->horizontalScrollBar())
        bar->setStyleSheet(styleSheet);
    if (QScrollBar *bar = area->verticalScrollBar())
        bar->setStyleSheet(styleSheet);
}
