#pragma once

#include "vordesktopapp/painting/vorspinboxpainter.h"

#include <QDoubleSpinBox>

// A real-number field with the toolkit's look; Enter and Escape are reported.
class VorDoubleSpinBox : public QDoubleSpinBox, public VorSpinBoxPainter
{
    Q_OBJECT

public:
    explicit VorDoubleSpinBox(QWidget *parent = nullptr);

    void setTextMargins(const QMargins &margins);
    // Changes the value without doubleValueChanged; NaN always counts as a change.
    static void setValueSilently(QDoubleSpinBox *box, double value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void doubleValueChanged(double value);
    void enterPressed();
    void escPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
