#pragma once

#include "vordesktopapp/widgets/vorbutton.h"

#include <QColor>

// A swatch of one colour that opens the colour chooser of its owner when clicked. The
// transparent colour shows a checkerboard; an invalid one a crossed-out box on a disabled
// button.
class ColorButton : public VorButton
{
    Q_OBJECT

public:
    explicit ColorButton(const QColor &color = QColor(), const QSize &size = QSize(),
                         QWidget *parent = nullptr);
    ~ColorButton() override;

    QColor color() const;
    void setColor(const QColor &color);
    void retranslate();

signals:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawBorder(QPainter *painter, const QRect &rect) const;

    QColor m_color;
};
