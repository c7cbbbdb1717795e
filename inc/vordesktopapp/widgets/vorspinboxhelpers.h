#pragma once

#include <QMargins>
#include <QSize>

class QAbstractSpinBox;
class QPaintEvent;
class VorSpinBoxPainter;

// What the three spin boxes share: their inner line edit's margins and how they paint.
namespace VorSpinBoxHelpers {
// The line edit's text margins lose 2 pixels on the left and on the right.
void narrowTextMargins(QAbstractSpinBox *box);
void setContentsMargins(QAbstractSpinBox *box, const QMargins &margins);
// A base size hint plus the line edit's text and contents margins.
QSize withEditMargins(const QAbstractSpinBox *box, const QSize &base);
} // namespace VorSpinBoxHelpers
