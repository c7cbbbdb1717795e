#pragma once

#include <QColor>
#include <QWidget>

// A one-line separator, horizontal or vertical.
class VorDelimiter : public QWidget
{
public:
    // An invalid colour takes the style's default delimiter colour. Orientation 1 is
    // horizontal, 2 vertical.
    VorDelimiter(const QColor &color, int thickness, int penWidth, int offset, int orientation,
                 QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_thickness;
    int m_penWidth;
    int m_offset;
    Qt::Orientation m_orientation = Qt::Orientation(0);
};
