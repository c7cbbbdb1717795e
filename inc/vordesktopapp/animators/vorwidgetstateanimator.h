#pragma once

#include "vordesktopapp/painting/vorpainting.h"

#include <QObject>
#include <memory>

struct VorAnimationParams;

// Turns a button-like widget's state into three animated opacities (disabled, hover, pressed)
// that its painting mixes; asks for repaints while they move.
class VorWidgetStateAnimator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double disableOpacity READ disableOpacity WRITE setDisableOpacity)
    Q_PROPERTY(double hoverOpacity READ hoverOpacity WRITE setHoverOpacity)
    Q_PROPERTY(double pressOpacity READ pressOpacity WRITE setPressOpacity)

public:
    explicit VorWidgetStateAnimator(QObject *parent = nullptr);
    ~VorWidgetStateAnimator() override;

    void setState(VorPainting::WidgetState state);
    VorPainting::WidgetState state() const;

    double disableOpacity() const;
    double hoverOpacity() const;
    double pressOpacity() const;
    void setDisableOpacity(double value);
    void setHoverOpacity(double value);
    void setPressOpacity(double value);

    void setDisableOpacityParams(const VorAnimationParams &params);
    void setHoverOpacityParams(const VorAnimationParams &params);
    void setPressOpacityParams(const VorAnimationParams &params);

    // The running animations' recorded states (the last requests), for the owner's painting.
    bool animationState(const char *name) const;

signals:
    void repaintRequest();

private:
    class Private;
    std::unique_ptr<Private> d;
};
