/*
 * Sets up a slider handle as a focusless, translucent, fixed-size button with its own geometry
 * animator. Each move of the handle repaints the slider. The handle stays on its point when the
 * hot spot changes, and its size is refixed to the size hint after text changes.
 */
#include "vordesktopapp/widgets/sliderbutton.h"

#include "vordesktopapp/animators/vorgeometryanimator.h"
#include "vordesktopapp/vorstyle.h"

SliderButton::SliderButton(QWidget *slider) : VorButton(slider), m_slider(slider)
{
    // The default duration is read from the style; setAnimationDuration can replace it.
    m_animationDuration = VorStyle::instance()->metric(14);
    m_animator = new VorGeometryAnimator(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Focus requests on the handle go to the slider.
    setFocusProxy(slider);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setKeepPressedOutside(true);
    if (slider)
        connect(this, &VorWidget::moved, slider, QOverload<>::of(&QWidget::update));
}

SliderButton::~SliderButton() = default;

QPoint SliderButton::hotSpot() const
{
    if (m_hotSpotPoint == QPoint(-1, -1))
        return QPoint(width() / 2, height() / 2);
    return m_hotSpotPoint;
}

void SliderButton::setHotSpot(const QPoint &point)
{
    if (point == m_hotSpotPoint)
        return;
    // The point that stood on the value keeps standing there.
    const QPoint old = hotSpot();
    m_hotSpotPoint = point;
    // Moving the hot spot from the centre (10, 8) of a 20x16 button to (0, 8) shifts the button 10
    // pixels to the right.
    move(pos() + old - hotSpot());
}

void SliderButton::textChanged(const QString &text)
{
    VorButton::textChanged(text);
    // Keeps the fixed size equal to the size hint after the text changes.
    setFixedSize(sizeHint());
}

void SliderButton::secondaryTextChanged(const QString &text)
{
    VorButton::secondaryTextChanged(text);
    setFixedSize(sizeHint());
}
