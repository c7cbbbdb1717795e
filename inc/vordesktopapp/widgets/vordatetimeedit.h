/*
 * A QDateTimeEdit that also inherits the spin-box painter, overriding painting, resizing and size
 * hints so that the painter draws it.
 */
#pragma once

#include "vordesktopapp/painting/vorspinboxpainter.h"

#include <QDateTimeEdit>

// A date-time field with the toolkit's look.
class VorDateTimeEdit : public QDateTimeEdit, public VorSpinBoxPainter
{
public:
    explicit VorDateTimeEdit(QWidget *parent = nullptr);

    void setTextMargins(const QMargins &margins);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
