#pragma once

#include <QBrush>
#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QWidget>

// A translucent top-level window behind a frameless window that shows a soft drop shadow
// around it. Its mask leaves the target's own rectangle out, so it never covers the target.
class ShadowContainer : public QWidget
{
    Q_OBJECT

public:
    explicit ShadowContainer(QWidget *target);
    ~ShadowContainer() override;

    void setShadowColor(const QColor &color);
    QColor shadowColor() const;
    void setShadowSize(int size);
    int shadowSize() const;
    void setBackground(const QBrush &brush);
    QWidget *innerWidget() const { return m_inner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followTarget();
    void updateVisibility();
    void updateMask();
    void followOpacity();

    QWidget *m_target = nullptr;
    QWidget *m_inner = nullptr;
    // A member: destroyed before the children, so the inner widget never deletes it.
    QGraphicsDropShadowEffect m_effect;
};
