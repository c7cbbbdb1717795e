#pragma once

#include "vordesktopapp/animators/voranimationparams.h"

#include <QLatin1String>
#include <QObject>
#include <memory>

// Named property animations on target objects, each switched between an off state (its start
// value) and an on state (its end value) with its own easing and duration per direction.
// Names are string constants: they are kept as views, not copied.
class VorPropertyAnimator : public QObject
{
    Q_OBJECT

public:
    explicit VorPropertyAnimator(QObject *parent = nullptr);
    ~VorPropertyAnimator() override;

    // Creates the named animation (writing the start value into the property) or updates the
    // parameters of an existing one.
    void addAnimation(QObject *target, const char *name, const VorAnimationParams &params);
    void setState(const char *name, bool on);
    void setState(const char *name, bool on, bool animated);
    bool state(const char *name) const;
    bool contains(const char *name) const;
    bool isRunning(const char *name) const;
    VorAnimationParams animationParams(const char *name) const;

protected:
    // A named animation reached its end; state is the last requested one.
    virtual void animationFinished(QLatin1String name, bool state);

private:
    class Private;
    std::unique_ptr<Private> d;
};
