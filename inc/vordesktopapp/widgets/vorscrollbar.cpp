/*
 * Lets a scroll bar placed anywhere stand in for a scroll area's own bar. attachToArea copies
 * range, steps and value from the area's bar, turns that bar off, and links the two both ways:
 * this bar's valueChanged sets the source's value, and source range or value changes are copied
 * back through syncFrom. The visibility mode decides whether the bar hides or only skips painting
 * when there is nothing to scroll.
 */
#include "vordesktopapp/widgets/vorscrollbar.h"

#include "vordesktopapp/utils/vorqmenustyler.h"

#include <QAbstractScrollArea>

VorScrollBar::VorScrollBar(QAbstractScrollArea *area, Qt::Orientation orientation,
                           int visibilityMode, QWidget *parent)
    : QScrollBar(orientation, parent), m_visibilityMode(visibilityMode)
{
    init();
    attachToArea(area, orientation);
}

VorScrollBar::VorScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{
    init();
    new VorQMenuStyler(this, 31);
}

void VorScrollBar::init()
{
    // Not opaque and no background fill, so what lies behind shows through when mode 2 paints
    // nothing.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    connect(this, &QScrollBar::rangeChanged, this, [this]() {
        const bool available = isScrollAvailable();
        if (m_visibilityMode == 1)
            setVisible(available);
        emit scrollAvailableChanged(available);
    });
}

void VorScrollBar::attachToArea(QAbstractScrollArea *area, Qt::Orientation orientation)
{
    if (!area)
        return;
    // Held in a QPointer: if the area deletes its bar, this becomes null and syncFrom returns
    // early.
    m_sourceBar =
        orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    syncFrom(m_sourceBar);
    if (orientation == Qt::Horizontal)
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar *source = m_sourceBar;
    // The loop back through syncFrom stops because QScrollBar::setValue emits nothing for an
    // unchanged value.
    connect(this, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
    connect(source, &QScrollBar::rangeChanged, this, [this]() { syncFrom(m_sourceBar); });
    connect(source, &QScrollBar::valueChanged, this, [this]() { syncFrom(m_sourceBar); });
}

void VorScrollBar::syncFrom(QScrollBar *source)
{
    if (!source)
        return;
    setOrientation(source->orientation());
    setMinimum(source->minimum());
    setMaximum(source->maximum());
    setSingleStep(source->singleStep());
    setPageStep(source->pageStep());
    setValue(source->value());
}

bool VorScrollBar::isScrollAvailable() const
{
    // A range of 0..0 gives false.
    return maximum() != minimum();
}

void VorScrollBar::paintEvent(QPaintEvent *event)
{
    if (m_visibilityMode == 2 && maximum() == minimum())
        return;
    QScrollBar::paintEvent(event);
}

void VorScrollBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The source may have changed while this bar was hidden.
    syncFrom(m_sourceBar);
}
