/*
 * Gives a QDateTimeEdit the spin-box painter's look. paintEvent draws through the painter from the
 * standard spin-box option, and resizeEvent gives the painter the new size and places the edit
 * field. Margins and size hints go through the shared spin-box helpers.
 */
#include "vordesktopapp/widgets/vordatetimeedit.h"

#include "vordesktopapp/widgets/vorspinboxhelpers.h"

#include <QPainter>
#include <QStyleOptionSpinBox>

VorDateTimeEdit::VorDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent), VorSpinBoxPainter(this)
{
    // Its text sits where the number boxes put theirs.
    VorSpinBoxHelpers::narrowTextMargins(this);
}

void VorDateTimeEdit::setTextMargins(const QMargins &margins)
{
    VorSpinBoxHelpers::setContentsMargins(this, margins);
}

QSize VorDateTimeEdit::sizeHint() const
{
    return VorSpinBoxHelpers::withEditMargins(this, QDateTimeEdit::sizeHint());
}

QSize VorDateTimeEdit::minimumSizeHint() const
{
    return VorSpinBoxHelpers::withEditMargins(this, QAbstractSpinBox::minimumSizeHint());
}

void VorDateTimeEdit::paintEvent(QPaintEvent *)
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QPainter painter(this);
    draw(&painter, &option);
}

void VorDateTimeEdit::resizeEvent(QResizeEvent *event)
{
    // The painter gets the new size first, and the base handler runs, before the edit field is
    // placed.
    setSize(size());
    QAbstractSpinBox::resizeEvent(event);
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    placeEditField(this, option);
}
