#pragma once

#include <QGraphicsEffect>
#include <QWidget>

// What the toolkit's two opacity effects share: a clamped opacity and drawing the source at it,
// nothing at all at zero. Each effect stays a type of its own, so each module recognises only
// its own effect on a widget.
class VorOpacityEffectBase : public QGraphicsEffect
{
public:
    explicit VorOpacityEffectBase(QWidget *widget);

    double opacity() const { return m_opacity; }
    // Clamped to 0..1; repaints only on a change.
    void setOpacity(double opacity);

protected:
    void draw(QPainter *painter) override;

private:
    double m_opacity = 1.0;
};

// Writes an opacity to a widget: a window's own opacity, else an effect of type Effect on it
// (installed when the widget has none). A widget with another effect is left alone.
template <class Effect> void writeWidgetOpacity(QWidget *widget, double value)
{
    if (widget->isWindow()) {
        widget->setWindowOpacity(value);
    } else if (auto *effect = dynamic_cast<Effect *>(widget->graphicsEffect())) {
        effect->setOpacity(value);
    } else if (!widget->graphicsEffect()) {
        (new Effect(widget))->setOpacity(value);
    }
}
