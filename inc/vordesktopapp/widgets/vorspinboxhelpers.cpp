#include "vordesktopapp/widgets/vorspinboxhelpers.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

namespace VorSpinBoxHelpers {

namespace {
QLineEdit *lineEditOf(const QAbstractSpinBox *box)
{
    return box ? box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
} // namespace

void narrowTextMargins(QAbstractSpinBox *box)
{
    if (QLineEdit *edit = lineEditOf(box))
        edit->setTextMargins(edit->textMargins() - QMargins(2, 0, 2, 0));
}

void setContentsMargins(QAbstractSpinBox *box, const QMargins &margins)
{
    if (QLineEdit *edit = lineEditOf(box)) {
        edit->setContentsMargins(margins);
        box->updateGeometry();
    }
}

QSize withEditMargins(const QAbstractSpinBox *box, const QSize &base)
{
    const QLineEdit *edit = lineEditOf(box);
    if (!edit)
        return base;
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    return base + QSize(text.left() + text.right() + contents.left() + contents.right(),
                        text.top() + text.bottom() + contents.top() + contents.bottom());
}

} // namespace VorSpinBoxHelpers
