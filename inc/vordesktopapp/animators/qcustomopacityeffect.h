#pragma once

#include <QGraphicsEffect>

// Paints its widget at an opacity; nothing at all at zero. Owned by the widget.
class QCustomOpacityEffect : public QGraphicsEffect
{
public:
    explicit QCustomOpacityEffect(QWidget *widget);

    double opacity() const { return m_opacity; }
    // Clamped to 0..1; repaints only on a change.
    void setOpacity(double opacity);

protected:
    void draw(QPainter *painter) override;

private:
    double m_opacity = 1.0;
};
