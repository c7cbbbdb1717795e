#pragma once

#include "vordesktopapp/widgets/vorbutton.h"

#include <QPointer>

class VorGeometryAnimator;

// A handle of VorSlider: a button that moves with a geometry animation and stands on its value
// with its hot spot. It always has exactly its size hint.
class SliderButton : public VorButton
{
    Q_OBJECT

public:
    explicit SliderButton(QWidget *slider);
    ~SliderButton() override;

    // The trim value of a trim handle; the position handle shows the slider position instead.
    int value() const { return m_value; }
    void setValue(int value) { m_value = value; }
    // The stored point, or the centre while it is (-1, -1).
    QPoint hotSpot() const;
    QPoint hotSpotPoint() const { return m_hotSpotPoint; }
    void setHotSpot(const QPoint &point);
    int animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(int ms) { m_animationDuration = ms; }
    VorGeometryAnimator *animator() const { return m_animator; }
    QWidget *slider() const { return m_slider; }

    void textChanged(const QString &text) override;
    void secondaryTextChanged(const QString &text) override;

private:
    int m_value = 0;
    QPoint m_hotSpotPoint{-1, -1};
    int m_animationDuration = 0;
    VorGeometryAnimator *m_animator = nullptr;
    QPointer<QWidget> m_slider;
};
