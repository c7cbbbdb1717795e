#pragma once

#include "vordesktopapp/animators/voranimationparams.h"

#include <QObject>

class VorPropertyAnimator;

// A number that an animation moves forward (towards the end value) or backward (towards the
// start value); widgets bind their geometry or opacity to it.
class VorProgressAnimator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    VorProgressAnimator(QObject *parent, const VorAnimationParams &params);
    ~VorProgressAnimator() override;

    void setState(bool on);
    void forward() { setState(true); }
    void backward() { setState(false); }
    void setStateImmediately(bool on);
    void jumpForward() { setStateImmediately(true); }
    void jumpBackward() { setStateImmediately(false); }
    bool state() const;
    bool isRunning() const;

    VorAnimationParams animationParams() const;
    void setAnimationParams(const VorAnimationParams &params);

    double progress() const { return m_progress; }
    // Fuzzy-equal values change nothing.
    void setProgress(double progress);

signals:
    void progressChanged(double progress);

private:
    VorPropertyAnimator *m_animator = nullptr;
    double m_progress = 0.0;
};
