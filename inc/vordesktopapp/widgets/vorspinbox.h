#pragma once

#include "vordesktopapp/painting/vorspinboxpainter.h"

#include <QSpinBox>
#include <memory>

// An integer field with the toolkit's look (frame and arrows painted by the spin-box painter)
// and keyboard signals that let a row of fields behave like one entry.
class VorSpinBox : public QSpinBox, public VorSpinBoxPainter
{
    Q_OBJECT

public:
    explicit VorSpinBox(QWidget *parent = nullptr);
    ~VorSpinBox() override;

    // The inner line edit's contents margins.
    void setTextMargins(const QMargins &margins);
    void addNextWidgetKey(int key);
    // Changes the value without intValueChanged; an equal value does nothing.
    static void setValueSilently(QSpinBox *box, int value);
    static void clearSelection(QAbstractSpinBox *box);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void intValueChanged(int value);
    void enterPressed();
    void prevWidgetRequested();
    void nextWidgetRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
