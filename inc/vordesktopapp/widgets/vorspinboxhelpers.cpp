/*
 * Shared margin and size-hint helpers for spin boxes. Each one acts on the box's direct-child line
 * edit; without one, the helpers do nothing or return the base size unchanged.
 */
#include "vordesktopapp/widgets/vorspinboxhelpers.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace VorSpinBoxHelpers {

namespace {
QLineEdit *lineEditOf(const QAbstractSpinBox *box)
{
    // Only direct children are searched; a null box yields null.
    return box ? box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
} // namespace

void narrowTextMargins(QAbstractSpinBox *box)
{
    // Each call narrows the margins again, and they can go negative: (0,0,0,0) becomes
    // (-2,0,-2,0).
    if (QLineEdit *edit = lineEditOf(box))
        edit->setTextMargins(edit->textMargins() - QMargins(2, 0, 2, 0));
}

void setContentsMargins(QAbstractSpinBox *box, const QMargins &margins)
{
    if (QLineEdit *edit = lineEditOf(box)) {
        edit->setContentsMargins(margins);
        // Lets layouts re-query sizeHint, which includes these contents margins.
        box->updateGeometry();
    }
}

QSize withEditMargins(const QAbstractSpinBox *box, const QSize &base)
{
    const QLineEdit *edit = lineEditOf(box);
    if (!edit)
        return base;
    // A box without Qt's frame is measured as one with it: the toolkit's boxes all keep their
    // edit field inside the painted border (VorSpinBoxPainter::subControlRect).
    QSize framed = base;
    if (!box->hasFrame()) {
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.buttonSymbols = box->buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                             QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        option.frame = false;
        const QSize without =
            box->style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(), box);
        option.frame = true;
        const QSize with =
            box->style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(), box);
        // Adds the style's own frame size: if the style reports 40x20 without a frame and 44x24
        // with one, 4x4 is added.
        framed += with - without;
    }
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    // With text margins (-2,0,-2,0) and contents margins (1,1,1,1), the width changes by -2 and
    // the height by +2.
    return framed + QSize(text.left() + text.right() + contents.left() + contents.right(),
                          text.top() + text.bottom() + contents.top() + contents.bottom());
}

} // namespace VorSpinBoxHelpers
