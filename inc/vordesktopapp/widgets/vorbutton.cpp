/*
 * Implements a painted button on top of VorButtonPainter. Mouse events set pressed, down and hover
 * flags, and updateState folds them together with enabled, blocked, focus and checked into one
 * WidgetState. A state animator turns state changes into hover, press and disable opacities.
 * Painting blends cached per-state pixmaps, drawn at the current device pixel ratio, using those
 * opacities. clicked and toggled are emitted through zero timers after the triggering event has
 * returned, and are dropped if the button is destroyed first.
 */
#include "vordesktopapp/widgets/vorbutton.h"

#include "vordesktopapp/animators/vorwidgetstateanimator.h"

#include <QCursor>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

// Recomputes the button's state when its focus proxy gains or loses focus.
class VorButtonFocusProxyFilter : public QObject
{
public:
    // Parented to the proxy, so the filter lives as long as the proxy does; the QPointer skips
    // updates once the button is gone.
    VorButtonFocusProxyFilter(VorButton *button, QObject *proxy) : QObject(proxy), m_button(button)
    {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_button && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            m_button->updateState();
        return false;
    }

private:
    QPointer<VorButton> m_button;
};

class VorButton::Private
{
public:
    // (-1, -1) is invalid and marks an empty cache.
    mutable QSize sizeHint{-1, -1};
    mutable QSize minimumSizeHint{-1, -1};
    bool checkable = false;
    bool autoExclusive = false;
    bool checked = false;
    // pressed means a left-only press started on the button. down means that press is currently
    // shown pressed, either still over the button or held outside with keepPressedOutside.
    bool pressed = false;
    bool down = false;
    bool hovered = false;
    bool keepPressedOutside = false;
    // Set while a modal window blocks this one; the base state then stays Normal.
    bool windowBlocked = false;
    // Mode 1 shows a focused button, or one whose focus proxy has focus, with the hover look.
    int focusHighlightMode = 0;
    VorPainting::WidgetState state = VorPainting::Normal;
    // The state before the last updateState; paintInto uses it to fade a press out.
    VorPainting::WidgetState previousState = VorPainting::Normal;
    VorWidgetStateAnimator *animator = nullptr;
    // One picture per state, redrawn only after a look or layout change.
    double cachedRatio = 1.0;
    bool pixmapsValid = false;
    // Keyed by WidgetState value.
    QHash<int, QPixmap> pixmaps;
};

VorButton::VorButton(QWidget *parent) : VorWidget(parent), VorButtonPainter(this), d(new Private)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    d->animator = new VorWidgetStateAnimator(this);
    connect(d->animator, &VorWidgetStateAnimator::repaintRequest, this,
            QOverload<>::of(&QWidget::update));
}

VorButton::~VorButton() = default;

void VorButton::setCheckable(bool checkable)
{
    if (checkable == d->checkable)
        return;
    d->checkable = checkable;
    if (!checkable)
        d->checked = false;
    // Checkable buttons need three more pixmaps, so the cache is dropped.
    d->pixmapsValid = false;
    update();
}

bool VorButton::isCheckable() const
{
    return d->checkable;
}

bool VorButton::isChecked() const
{
    // The checked flag is ignored while the button is not checkable.
    return d->checkable && d->checked;
}

bool VorButton::isDown() const
{
    return d->down;
}

bool VorButton::isHovered() const
{
    return d->hovered;
}

void VorButton::setChecked(bool checked)
{
    setCheckedImpl(checked, true);
}

void VorButton::setCheckedNoSignal(bool checked)
{
    setCheckedImpl(checked, false);
}

void VorButton::setCheckedImpl(bool checked, bool notify)
{
    // No change means no repaint and no signal, and a non-checkable button ignores the call.
    if (!d->checkable || checked == d->checked)
        return;
    d->checked = checked;
    updateState();
    update();
    // toggled is queued and carries the value current when it fires.
    if (notify && !signalsBlocked()) {
        QPointer<VorButton> self(this);
        QTimer::singleShot(0, this, [self]() {
            if (self)
                emit self->toggled(self->isChecked());
        });
    }
}

void VorButton::toggle()
{
    if (d->checkable)
        setChecked(!d->checked);
}

void VorButton::setAutoExclusive(bool autoExclusive)
{
    d->autoExclusive = autoExclusive;
}

bool VorButton::autoExclusive() const
{
    return d->autoExclusive;
}

void VorButton::setKeepPressedOutside(bool keep)
{
    d->keepPressedOutside = keep;
}

void VorButton::setFocusHighlightMode(int mode)
{
    if (mode == d->focusHighlightMode)
        return;
    d->focusHighlightMode = mode;
    updateState();
    // The filter reruns updateState on the proxy's focus changes, so the focus look follows the
    // proxy.
    if (QWidget *proxy = focusProxy())
        proxy->installEventFilter(new VorButtonFocusProxyFilter(this, proxy));
}

int VorButton::focusHighlightMode() const
{
    return d->focusHighlightMode;
}

VorPainting::WidgetState VorButton::state() const
{
    return d->state;
}

double VorButton::hoverOpacity() const
{
    return d->animator->hoverOpacity();
}

double VorButton::disableOpacity() const
{
    return d->animator->disableOpacity();
}

void VorButton::setDisableOpacityParams(const VorAnimationParams &params)
{
    d->animator->setDisableOpacityParams(params);
}

void VorButton::setHoverOpacityParams(const VorAnimationParams &params)
{
    d->animator->setHoverOpacityParams(params);
}

void VorButton::setPressOpacityParams(const VorAnimationParams &params)
{
    d->animator->setPressOpacityParams(params);
}

QSize VorButton::sizeHint() const
{
    // Computed by the painter on first use and kept until sizeHintChanged.
    if (!d->sizeHint.isValid())
        d->sizeHint = VorButtonPainter::sizeHint();
    return d->sizeHint;
}

QSize VorButton::minimumSizeHint() const
{
    if (!d->minimumSizeHint.isValid())
        d->minimumSizeHint = VorButtonPainter::minimumSizeHint();
    return d->minimumSizeHint;
}

void VorButton::sizeHintChanged()
{
    // updateGeometry lets a layout ask for the new hints.
    d->sizeHint = d->minimumSizeHint = QSize(-1, -1);
    updateGeometry();
}

void VorButton::textChanged(const QString &) {}

void VorButton::layoutChanged()
{
    d->pixmapsValid = false;
    VorButtonPainter::layoutChanged();
}

void VorButton::appearanceChanged()
{
    d->pixmapsValid = false;
    VorButtonPainter::appearanceChanged();
}

void VorButton::ensurePixmaps() const
{
    const qreal ratio = devicePixelRatioF();
    // A change in device pixel ratio, for example on another screen, also invalidates the cache.
    if (!qFuzzyCompare(ratio, d->cachedRatio))
        d->pixmapsValid = false;
    if (d->pixmapsValid)
        return;
    using namespace VorPainting;
    // Disabled gets no pixmap; paintInto shows it by fading the Normal or Checked picture with the
    // disable opacity.
    QVector<WidgetState> states{Normal, Hover, Pressed};
    if (d->checkable)
        states << Checked << CheckedHover << CheckedPressed;
    d->pixmaps.clear();
    // paint is non-const while this method is const, so the cast is needed to draw into the cache.
    auto *self = const_cast<VorButton *>(this);
    for (WidgetState state : qAsConst(states)) {
        QPixmap pixmap = filledPixmap(size(), ratio, Qt::transparent);
        // A null pixmap, for example at zero size, is still stored, so a lookup returns a null
        // picture.
        if (!pixmap.isNull()) {
            QPainter painter(&pixmap);
            self->paint(&painter, state);
        }
        d->pixmaps.insert(state, pixmap);
    }
    d->pixmapsValid = true;
    d->cachedRatio = ratio;
}

bool VorButton::cursorOver() const
{
    return overAt(mapFromGlobal(QCursor::pos()));
}

bool VorButton::overAt(const QPoint &pos) const
{
    // With a mask, only masked pixels count as over the button.
    return mask().isEmpty() ? QRect(0, 0, width(), height()).contains(pos) : mask().contains(pos);
}

void VorButton::updateState()
{
    using namespace VorPainting;
    // Over only when Qt marks the widget as under the mouse and the cursor's current position is
    // inside the button or its mask.
    const bool over = testAttribute(Qt::WA_UnderMouse) && cursorOver();
    d->previousState = d->state;
    const WidgetState previous = d->state;
    const bool focused = hasFocus() || (focusProxy() && focusProxy()->hasFocus());
    const WidgetState focusBase = d->focusHighlightMode == 1 && focused ? Hover : Normal;
    // Priority is disabled, blocked, away without keepPressedOutside, pressed, hover, then the
    // focus look. When enabled and down with the cursor outside, keepPressedOutside false gives
    // the focus look, and true keeps Pressed.
    WidgetState base = Normal;
    if (!isEnabled())
        base = Disabled;
    else if (d->windowBlocked)
        base = Normal;
    else if (!over && !d->keepPressedOutside)
        base = focusBase;
    else if (d->down)
        base = Pressed;
    else if (over)
        base = Hover;
    else
        base = focusBase;
    // For a checked button the base value is shifted left by four bits. The animator and
    // stateChanged both receive that shifted value.
    d->state = isChecked() ? WidgetState(int(base) << 4) : base;
    d->animator->setState(d->state);
    if (d->state != previous)
        emit stateChanged(d->state, previous);
    // hovered and leaved fire only when the over flag changes.
    if (over != d->hovered) {
        d->hovered = over;
        if (over)
            emit hovered();
        else
            emit leaved();
    }
}

bool VorButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A checked auto-exclusive button ignores presses, so clicking it again cannot uncheck it.
        if (isEnabled() && !(d->checkable && d->checked && d->autoExclusive)) {
            // Only a press with the left button alone arms the button.
            d->pressed = mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton;
            if (d->down != d->pressed) {
                d->down = d->pressed;
                updateState();
            }
            return true;
        }
        d->pressed = false;
        // An ignored double click is still consumed, while an ignored single press goes on to the
        // base class.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        break;
    }
    case QEvent::MouseMove:
        // With keepPressedOutside the button stays down while dragged off.
        if (isEnabled() && d->pressed && !d->keepPressedOutside) {
            const bool down = overAt(static_cast<QMouseEvent *>(event)->pos());
            if (down != d->down) {
                d->down = down;
                updateState();
            }
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        d->down = false;
        const bool over = overAt(static_cast<QMouseEvent *>(event)->pos());
        if (d->pressed) {
            // A release over a checkable button toggles it and emits toggled, not clicked. Other
            // buttons emit clicked one event-loop turn later.
            if (over && d->checkable) {
                setChecked(!d->checked);
            } else {
                updateState();
                if (over) {
                    QPointer<VorButton> self(this);
                    QTimer::singleShot(0, this, [self]() {
                        if (self)
                            emit self->clicked();
                    });
                }
            }
        }
        // Every release clears the press, even one that began elsewhere.
        d->pressed = false;
        return true;
    }
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
        d->windowBlocked = event->type() == QEvent::WindowBlocked;
        updateState();
        break;
    case QEvent::Polish:
        d->pixmapsValid = false;
        break;
    case QEvent::FontChange:
        // Both painter fonts follow the widget font.
        VorButtonPainter::setFont(QWidget::font());
        VorButtonPainter::setSecondaryFont(QWidget::font());
        break;
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::EnabledChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize: {
        // The base class handles the event first, so updateState sees the new enabled flag, focus,
        // geometry and under-mouse attribute.
        const bool result = VorWidget::event(event);
        updateState();
        return result;
    }
    default:
        break;
    }
    return VorWidget::event(event);
}

void VorButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void VorButton::paintInto(QPainter *painter) const
{
    using namespace VorPainting;
    ensurePixmaps();
    painter->save();
    const double base = opacity();
    const bool checked = isChecked();
    const double hover = d->animator->hoverOpacity();
    // A hover opacity near zero counts as no hover. Only then is the disable fade applied, so a
    // hovered enabled button is drawn at the full base opacity.
    const bool hoverVisible = isEnabled() && qAbs(hover) > 1e-12;
    double current = base;
    if (!hoverVisible)
        current = base * d->animator->disableOpacity();
    painter->setOpacity(current);
    // The resting picture is always drawn, and pressed or hover pictures are laid on top of it.
    painter->drawPixmap(0, 0, d->pixmaps.value(checked ? Checked : Normal));
    if (d->down) {
        painter->drawPixmap(0, 0, d->pixmaps.value(checked ? CheckedPressed : Pressed));
    } else if (hoverVisible) {
        painter->setOpacity(base * hover);
        // The press look fades out after a release off the button.
        const bool wasPressed = d->previousState == Pressed || d->previousState == CheckedPressed;
        const bool isNormal = d->state == Normal || d->state == Checked;
        // A press released off the button moves the state from Pressed to Normal. While the hover
        // opacity fades out, the Pressed picture is drawn instead of Hover.
        const WidgetState layer = wasPressed && isNormal ? (checked ? CheckedPressed : Pressed)
                                                         : (checked ? CheckedHover : Hover);
        painter->drawPixmap(0, 0, d->pixmaps.value(layer));
    }
    painter->restore();
}

void VorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintInto(&painter);
}

QPixmap VorButton::renderToPixmap() const
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels; setting the ratio lets the painter work in widget
    // pixels.
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintInto(&painter);
    return pixmap;
}

void VorButton::resizeEvent(QResizeEvent *event)
{
    VorWidget::resizeEvent(event);
    // Passes the new widget size on to the painter through setSize.
    setSize(size());
}
