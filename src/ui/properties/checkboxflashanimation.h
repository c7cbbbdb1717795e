#pragma once

#include "vordesktopapp/animators/vorpropertyanimator.h"
#include "vordesktopapp/painting/vorstatecolors.h"

#include <QColor>
#include <QPointer>

class VorButton;

// Flashes the background of a check box: towards the flash colour and slowly back, then the
// check box's own colours again. Used when a locked resize of the crop runs into the frame.
class CheckBoxFlashAnimation : public VorPropertyAnimator
{
    Q_OBJECT
    Q_PROPERTY(QColor currColor READ currColor WRITE setCurrColor NOTIFY currColorChanged)

public:
    explicit CheckBoxFlashAnimation(VorButton *target);
    ~CheckBoxFlashAnimation() override;

    // Nothing flashes before this: the colours and timing come from the style.
    void setupAnimation(const VorAnimationParams &params);
    QColor currColor() const;
    void setCurrColor(const QColor &color);
    // A flash during a running one starts it again from the beginning.
    void flash();

signals:
    void currColorChanged(const QColor &color);

protected:
    void animationFinished(QLatin1String name, bool state) override;

private:
    QPointer<VorButton> m_target;
    QColor m_currColor;
    VorStateColors m_savedColors;
};
