#pragma once

#include <QObject>
#include <QVariant>
#include <memory>

class QEasingCurve;
class QWidget;

// Drives one value animation for one widget (its parent) and hands every value to apply().
// A request during a run continues from the current value in the time the run had left.
class VorAbstractAnimator : public QObject
{
    Q_OBJECT

public:
    explicit VorAbstractAnimator(QWidget *target);
    ~VorAbstractAnimator() override;

    bool isRunning() const;
    // Stops where it is; nothing is applied.
    void stop();
    void setEasingCurve(const QEasingCurve &curve);
    void setDuration(int ms);
    QWidget *target() const;

    // Animated only for a visible target; otherwise the end value is applied at once. wait
    // spins the event loop (without user input) until the run ends.
    void animate(const QVariant &from, const QVariant &to, bool animated, bool wait);

signals:
    void finished();

protected:
    virtual void apply(const QVariant &value) = 0;

private:
    class Private;
    std::unique_ptr<Private> d;
};
