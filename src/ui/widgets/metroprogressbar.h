#pragma once

#include "vordesktopapp/widgets/vorprogressbar.h"

#include <functional>
#include <memory>

// The program's progress bar. With a real range it is the toolkit's bar; with an empty range
// (minimum equal to maximum: progress of unknown length) a row of dots rushes in from the left,
// slows down in the middle and rushes out to the right, one after another, then pauses.
class MetroProgressBar : public VorProgressBar
{
    Q_OBJECT

public:
    explicit MetroProgressBar(QWidget *parent = nullptr);
    ~MetroProgressBar() override;

    void setColor(const QColor &color);
    QColor color() const;
    void setDotRadius(double radius);
    double dotRadius() const;

    // The clock of the busy animation in milliseconds since it started. Tests put their own
    // here so that a frame at a given time is painted without waiting for it.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
