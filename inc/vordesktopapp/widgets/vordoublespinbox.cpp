/*
 * A real-number spin box drawn by its VorSpinBoxPainter base instead of the Qt style, with a
 * frameless edit field and narrowed text margins. valueChanged is forwarded as doubleValueChanged.
 * Return, Enter and Escape raise their own signals, and the key event then still goes through
 * QAbstractSpinBox's own handling. On resize the painter gets the new size first; the base class
 * then handles the resize, and the edit field is placed from a fresh style option.
 */
#include "vordesktopapp/widgets/vordoublespinbox.h"

#include "vordesktopapp/utils/vorqmenustyler.h"
#include "vordesktopapp/widgets/vorspinboxhelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionSpinBox>

VorDoubleSpinBox::VorDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent), VorSpinBoxPainter(this)
{
    setFrame(false);
    new VorQMenuStyler(lineEdit(), 31);
    VorSpinBoxHelpers::narrowTextMargins(this);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VorDoubleSpinBox::doubleValueChanged);
}

void VorDoubleSpinBox::setTextMargins(const QMargins &margins)
{
    VorSpinBoxHelpers::setContentsMargins(this, margins);
}

void VorDoubleSpinBox::setValueSilently(QDoubleSpinBox *box, double value)
{
    // An equal value returns early. blockSignals hands back the previous state, which is then
    // restored, so a block already set by the caller stays in place.
    if (!box || box->value() == value)
        return;
    const bool blocked = box->blockSignals(true);
    box->setValue(value);
    box->blockSignals(blocked);
}

QSize VorDoubleSpinBox::sizeHint() const
{
    return VorSpinBoxHelpers::withEditMargins(this, QAbstractSpinBox::sizeHint());
}

QSize VorDoubleSpinBox::minimumSizeHint() const
{
    return VorSpinBoxHelpers::withEditMargins(this, QAbstractSpinBox::minimumSizeHint());
}

void VorDoubleSpinBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit enterPressed();
    else if (event->key() == Qt::Key_Escape)
        emit escPressed();
    QAbstractSpinBox::keyPressEvent(event);
}

void VorDoubleSpinBox::paintEvent(QPaintEvent *)
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QPainter painter(this);
    draw(&painter, &option);
}

void VorDoubleSpinBox::resizeEvent(QResizeEvent *event)
{
    // Order matters: the painter size is set, then the base resize runs, then the edit field is
    // placed using the new geometry.
    setSize(size());
    QAbstractSpinBox::resizeEvent(event);
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    placeEditField(this, option);
}
