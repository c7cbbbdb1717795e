#pragma once

#include "vordesktopapp/animators/voranimationparams.h"
#include "vordesktopapp/animators/vorpropertyanimator.h"

#include <QGraphicsEffect>
#include <QPointer>
#include <QWidget>

// Mix-in that shows and hides a widget with an opacity fade (an "opacity" property animation).
// Until setAnimationParams is called it shows and hides at once.
class VorVisibilityAnimatable
{
public:
    class VisibilityAnimatorImpl;

    explicit VorVisibilityAnimatable(QWidget *base);

    virtual void setVisibleAnimated(bool visible, bool animated);
    void showAnimated();
    void hideAnimated();
    // startValue is the opacity of the hidden state, endValue that of the shown one.
    void setAnimationParams(const VorAnimationParams &params);
    VorAnimationParams animationParams() const;
    bool isShowingOrVisible() const;
    bool isHidingOrHidden() const;

protected:
    // Deliberately not virtual (owners are destroyed through their widget type).
    ~VorVisibilityAnimatable() = default;

private:
    VisibilityAnimatorImpl *impl();
    bool hasFade() const;

    QPointer<QWidget> m_base;
    QPointer<VisibilityAnimatorImpl> m_impl;
};

// The "opacity" property writes through to the widget: the window opacity of a window, an
// effect of this module on a child widget.
class VorVisibilityAnimatable::VisibilityAnimatorImpl : public VorPropertyAnimator
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ readOpacityFromTarget WRITE setOpacity NOTIFY opacityChanged)

public:
    explicit VisibilityAnimatorImpl(QWidget *target);

    // -1 when nothing can be read.
    double readOpacityFromTarget() const;
    void setOpacity(double opacity);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void opacityChanged(double opacity);

private:
    QPointer<QWidget> m_target;
};
