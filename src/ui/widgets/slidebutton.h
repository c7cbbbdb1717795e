#pragma once

#include "vordesktopapp/animators/voranimationparams.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QSize>
#include <memory>

// A small secondary button riding on another button, its anchor: while the pointer is over
// either of them it slides out of the anchor by a fixed offset and fades in, and slides back
// and fades out when the pointer has left both. At rest it is centred on the anchor.
// The fade is the button's own visibility animation.
class SlideButton : public VorButton
{
    Q_OBJECT
    Q_PROPERTY(double geometryProgress READ geometryProgress WRITE setGeometryProgress)

public:
    SlideButton(QWidget *parent, VorButton *anchor);
    ~SlideButton() override;

    // The same easing, durations and values drive the fade and the slide.
    void setAnimationRange(const VorAnimationParams &params);
    void setVisibleAnimated(bool visible, bool animated) override;

    // 0 is the rest position, 1 the slid-out one.
    double geometryProgress() const;
    void setGeometryProgress(double progress);
    // Where the slid-out position lies from the rest one; takes effect with the next geometry.
    void setSlideOffset(const QSize &offset);
    void setShowOnHover(bool show);
    void setRelayoutDelay(int ms);

    // Requests within the delay are served by one relayout.
    void scheduleRelayout();
    void relayout();

private:
    void applyGeometry();

    class Private;
    std::unique_ptr<Private> d;
};
