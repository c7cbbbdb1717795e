#pragma once

#include <QObject>
#include <memory>

class QEasingCurve;
class QWidget;

// Shrinks a snapshot of a window towards the tray corner of the screen while the window hides.
class VorHideToTrayAnimator : public QObject
{
public:
    VorHideToTrayAnimator(QWidget *target, const QEasingCurve &curve, int duration);
    ~VorHideToTrayAnimator() override;

    // False when the target is hidden or a hide runs already.
    bool hideToTray();
    bool isAnimating() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
