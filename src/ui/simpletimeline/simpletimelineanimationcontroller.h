#pragma once

#include <QObject>

class VorPropertyAnimator;

// The storyboard's two faded values: how far the drop highlight of a drag is shown and how far
// the tiles are faded back while a property page is open. Both run from 0.0 to 1.0; a change of
// direction half-way turns the running animation around from where it is.
class SimpleTimelineAnimationController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double dndActivateProgress READ dndActivateProgress WRITE setDndActivateProgress
                   NOTIFY dndActivateProgressChanged)
    Q_PROPERTY(
        double blurProgress READ blurProgress WRITE setBlurProgress NOTIFY blurProgressChanged)

public:
    explicit SimpleTimelineAnimationController(QObject *parent = nullptr);
    ~SimpleTimelineAnimationController() override;

    void applyStyle();

    void setDndActive(bool on);
    void setBlurred(bool on);

    double dndActivateProgress() const { return m_dndActivateProgress; }
    double blurProgress() const { return m_blurProgress; }
    void setDndActivateProgress(double value);
    void setBlurProgress(double value);

signals:
    void dndActivateProgressChanged(double value);
    void blurProgressChanged(double value);

private:
    using Self = SimpleTimelineAnimationController;
    void runTo(const char *name, bool on, double Self::*value, void (Self::*changed)(double));

    VorPropertyAnimator *m_animator;
    double m_dndActivateProgress = 0.0;
    double m_blurProgress = 0.0;
};
