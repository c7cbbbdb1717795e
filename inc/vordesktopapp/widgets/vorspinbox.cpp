/*
 * Gives an integer spin box the toolkit's painted look and keyboard navigation between fields.
 * Painting goes through the inherited VorSpinBoxPainter, and the helpers adjust the inner line
 * edit's margins and size hints. Resizing updates the painter's size and then places the edit
 * field, so the text stays inside the painted frame.
 */
#include "vordesktopapp/widgets/vorspinbox.h"

#include "vordesktopapp/utils/vorqmenustyler.h"
#include "vordesktopapp/widgets/vorspinboxhelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionSpinBox>

// Default keys are Left for previous and Right for next; addNextWidgetKey only appends, and a
// duplicate key is harmless because only contains() is checked.
class VorSpinBox::Private
{
public:
    QList<int> prevKeys{Qt::Key_Left};
    QList<int> nextKeys{Qt::Key_Right};
};

VorSpinBox::VorSpinBox(QWidget *parent) : QSpinBox(parent), VorSpinBoxPainter(this), d(new Private)
{
    // This box keeps Qt's frame; the visible frame is the painter's.
    setFrame(true);
    new VorQMenuStyler(lineEdit(), 31);
    VorSpinBoxHelpers::narrowTextMargins(this);
    // Because this is re-emitted from valueChanged, blocking signals in setValueSilently
    // suppresses both signals.
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, &VorSpinBox::intValueChanged);
}

VorSpinBox::~VorSpinBox() = default;

void VorSpinBox::setTextMargins(const QMargins &margins)
{
    VorSpinBoxHelpers::setContentsMargins(this, margins);
}

void VorSpinBox::addNextWidgetKey(int key)
{
    d->nextKeys.append(key);
}

void VorSpinBox::setValueSilently(QSpinBox *box, int value)
{
    if (!box || box->value() == value)
        return;
    // Restores the earlier blocked state, so a box that the caller had already blocked stays
    // blocked.
    const bool blocked = box->blockSignals(true);
    box->setValue(value);
    box->blockSignals(blocked);
}

void VorSpinBox::clearSelection(QAbstractSpinBox *box)
{
    if (auto *edit = box ? box->findChild<QLineEdit *>() : nullptr)
        edit->setSelection(0, 0);
}

QSize VorSpinBox::sizeHint() const
{
    return VorSpinBoxHelpers::withEditMargins(this, QAbstractSpinBox::sizeHint());
}

QSize VorSpinBox::minimumSizeHint() const
{
    return VorSpinBoxHelpers::withEditMargins(this, QAbstractSpinBox::minimumSizeHint());
}

void VorSpinBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    QLineEdit *edit = lineEdit();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit enterPressed();
    } else if (d->prevKeys.contains(key)) {
        // Navigation is requested only at the text edge, so arrows move the cursor first. Every
        // key, Return included, still reaches QAbstractSpinBox afterwards.
        if (edit && edit->cursorPosition() == 0)
            emit prevWidgetRequested();
    } else if (d->nextKeys.contains(key)) {
        if (edit && edit->cursorPosition() == edit->text().size())
            emit nextWidgetRequested();
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void VorSpinBox::paintEvent(QPaintEvent *)
{
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QPainter painter(this);
    draw(&painter, &option);
}

void VorSpinBox::resizeEvent(QResizeEvent *event)
{
    // The painter gets the new size before the base resize and before placeEditField reads the
    // style option.
    setSize(size());
    QAbstractSpinBox::resizeEvent(event);
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    placeEditField(this, option);
}
