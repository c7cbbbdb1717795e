#pragma once

#include <QColor>
#include <QObject>
#include <QRect>

class QPainter;
class QWidget;
class VorButton;

// The soft shadow around a small round badge button, painted by the widget the badge sits on
// instead of by a graphics effect on each badge: an effect renders and blurs its badge on every
// paint and makes the painting of all its siblings walk it. The shadow is the one the toolkit's
// drop shadow effect draws (same blur, colour and spread, in device pixels), made once per look
// of the badge and kept. The watcher lives on the badge and asks its parent to repaint the
// shadow's area when the badge moves, shows, hides or changes its look.
class BadgeShadow : public QObject
{
    Q_OBJECT

public:
    // The badge's parent must call paintChildren() at the end of its paint event.
    static void attach(VorButton *badge, const QColor &color, double blurRadius);
    static BadgeShadow *of(const QWidget *badge);
    // The shadows of the visible badges among the parent's direct children.
    static void paintChildren(QPainter *painter, const QWidget *parent);

    QColor color() const;
    double blurRadius() const;
    // Where the shadow reaches, in the parent's coordinates.
    QRect shadowRect() const;
    void paint(QPainter *painter) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BadgeShadow(VorButton *badge, const QColor &color, double blurRadius);
    int spread() const;

    VorButton *m_badge = nullptr;
    QColor m_color;
    double m_blurRadius = 0;
    QRect m_lastRect;
    // The badge's look at its last paint: a new one repaints the shadow around it.
    quint64 m_paintedLook = 0;
};
