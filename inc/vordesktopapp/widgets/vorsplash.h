#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSplashScreen>
#include <memory>

class QPainter;
class QPixmap;

// The start-up splash: the program's picture with an animated "Loading" line and the version,
// centred on the screen where the program was last used. It stays at least minDuration ms, then
// hands over to the main window (or closes when none follows) and deletes itself on close.
class VorSplash : public QSplashScreen
{
    Q_OBJECT

public:
    // Null offsets mean (105, 46) for the loading line and (20, 20) for the version; invalid
    // colours mean white.
    VorSplash(QRect screenRect, const QPixmap &pixmap, const QString &version, int minDuration,
              int interval, int minDots, int maxDots, const QPoint &textOffset,
              const QPoint &versionOffset, const QColor &textColor, const QColor &versionColor);
    ~VorSplash() override;

    // Where the two lines are drawn, in the splash's logical pixels.
    QRect textRect() const;
    QRect versionRect() const;
    QString text() const;
    QString versionText() const;

signals:
    void minDurationReached();

protected:
    void drawContents(QPainter *painter) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
