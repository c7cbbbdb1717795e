/*
 * Implements the shared behaviour of clip tiles: a checked state tied to focusability, click,
 * double-click and focus signals, hover tracking and a close button made lazily. Hovering,
 * resizing and applying the style all end in fadeCloseButton, which shows the button only while
 * the tile is hovered and the button fits inside it. The button is made when the style is applied,
 * or on first hover in on-demand mode; unwanting it defers deletion, since the request may come
 * from its own click.
 */
#include "ui/widgets/abstractclipwidget.h"

#include "style.h"
#include "vordesktopapp/painting/vorpainting.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// kCloseButtonSide is the button's width and height in pixels; the other constants are Style ids,
// the button ids choosing the plain or audio look and the margins id the button's insets.
constexpr int kCloseButtonSide = 25;
constexpr int kCloseButtonId = 1000;
constexpr int kAudioCloseButtonId = 1001;
constexpr int kCloseButtonMarginsId = 1000;
} // namespace

class AbstractClipWidget::Private
{
public:
    int tileKind = 0;
    bool hovered = false;
    bool checked = false;
    bool focusByMouse = false;
    QPointer<VorButton> closeButton;
    QMargins closeButtonMargins;
    QString closeButtonToolTip;
    // Wanted, and made only when the pointer first comes over the tile: a storyboard of many
    // tiles would otherwise carry as many hidden buttons, each one placed, faded and walked by
    // the painting.
    bool closeButtonWanted = false;
    bool closeButtonOnDemand = false;
    // fits means the button rect is non-empty and lies wholly inside the tile; shown is hovered
    // and fits, the state last handed to the fade.
    bool fits = false;
    bool shown = false;
};

// Tiles start unfocusable; any click, from a press or from the close button, makes the tile take
// keyboard focus.
AbstractClipWidget::AbstractClipWidget(QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &AbstractClipWidget::clicked, this, [this] {
        setFocusPolicy(Qt::StrongFocus);
        setFocus();
    });
}

AbstractClipWidget::~AbstractClipWidget()
{
    // The button goes first, so that nothing it sends can reach a tile that is half gone.
    delete d->closeButton.data();
}

// Empty when no button is wanted; otherwise a square of kCloseButtonSide in the top-right corner
// of the tile shrunk by the style margins.
QRect AbstractClipWidget::closeButtonRect() const
{
    if (!d->closeButtonWanted)
        return QRect();
    return VorPainting::alignedRect(Qt::AlignTop | Qt::AlignRight,
                                    rect().marginsRemoved(d->closeButtonMargins),
                                    QSize(kCloseButtonSide, kCloseButtonSide));
}

// The margins are read before ensureCloseButton so that a button made there is placed with them;
// applying the style always marks the button wanted.
void AbstractClipWidget::applyStyle()
{
    ClipPainter::applyStyle();
    d->closeButtonMargins = Style::instance()->margins(kCloseButtonMarginsId);
    ensureCloseButton(true);
    update();
}

void AbstractClipWidget::retranslate()
{
    ClipPainter::retranslate();
}

int AbstractClipWidget::tileKind() const
{
    return d->tileKind;
}

// An existing button keeps the look chosen from the kind when it was made.
void AbstractClipWidget::setTileKind(int kind)
{
    d->tileKind = kind;
}

bool AbstractClipWidget::isGraphicTile() const
{
    return d->tileKind == 1;
}

bool AbstractClipWidget::isAudioTile() const
{
    return d->tileKind == 2;
}

bool AbstractClipWidget::isChecked() const
{
    return d->checked;
}

// An unchanged value emits nothing; checking makes the tile focusable and unchecking makes it
// unfocusable again.
void AbstractClipWidget::setChecked(bool checked)
{
    if (d->checked == checked)
        return;
    d->checked = checked;
    setFocusPolicy(checked ? Qt::StrongFocus : Qt::NoFocus);
    update();
    emit checkedChanged(checked);
}

// The blocker silences every signal of the tile for the call, while the focus policy and repaint
// still change.
void AbstractClipWidget::setCheckedSilently(bool checked)
{
    const QSignalBlocker blocker(this);
    setChecked(checked);
}

QMargins AbstractClipWidget::closeButtonMargins() const
{
    return d->closeButtonMargins;
}

bool AbstractClipWidget::hasCloseButton() const
{
    return d->closeButtonWanted;
}

bool AbstractClipWidget::isCloseButtonShown() const
{
    return d->shown;
}

void AbstractClipWidget::setCloseButtonOnDemand(bool onDemand)
{
    d->closeButtonOnDemand = onDemand;
}

void AbstractClipWidget::setCloseButtonToolTip(const QString &toolTip)
{
    d->closeButtonToolTip = toolTip;
    if (d->closeButton)
        d->closeButton->setToolTip(toolTip);
}

// The button is moved and sized only when its rect differs; an empty rect, or one reaching outside
// the tile, counts as not fitting, and any change of fit refades the button.
void AbstractClipWidget::updateCloseButtonGeometry()
{
    if (!d->closeButton)
        return;
    const QRect r = closeButtonRect();
    if (r != d->closeButton->geometry()) {
        d->closeButton->move(r.topLeft());
        d->closeButton->setFixedSize(r.size());
    }
    // Judged even when the geometry is unchanged: a new button may already sit exactly there.
    const bool fits = !r.isEmpty() && rect().contains(r);
    if (fits != d->fits) {
        d->fits = fits;
        fadeCloseButton();
    }
}

// Makes one button at most, however many hovers arrive. It starts hidden, and the fade then shows
// it only if the tile is hovered and it fits; a null tooltip string sets none.
void AbstractClipWidget::makeCloseButton()
{
    if (!d->closeButtonWanted || d->closeButton)
        return;
    VorButton *button = Style::instance()->createButton(
        isAudioTile() ? kAudioCloseButtonId : kCloseButtonId, nullptr, this);
    d->closeButton = button;
    if (!d->closeButtonToolTip.isNull())
        button->setToolTip(d->closeButtonToolTip);
    button->hide();
    updateCloseButtonGeometry();
    fadeCloseButton();
    // clicked may lead a receiver to delete the tile, so the guard keeps closeClicked from being
    // emitted on a destroyed object.
    connect(button, &VorButton::clicked, this, [this] {
        const QPointer<AbstractClipWidget> self(this);
        emit clicked();
        if (self)
            emit closeClicked();
    });
}

// With on-demand set a wanted button waits for the first hover; unwanting it also resets fits and
// shown so that a later button starts from scratch.
void AbstractClipWidget::ensureCloseButton(bool wanted)
{
    d->closeButtonWanted = wanted;
    if (wanted && !d->closeButtonOnDemand) {
        makeCloseButton();
    } else if (!wanted && d->closeButton) {
        // Later, not now: the request may come from the button's own click.
        VorButton *button = d->closeButton.data();
        d->closeButton.clear();
        // Disconnecting cuts the click lambda, so a click already in flight cannot reach the tile.
        button->disconnect(this);
        button->hide();
        button->deleteLater();
        d->fits = false;
        d->shown = false;
    }
}

// hovered or leaved is emitted on every call, even when the state is unchanged.
void AbstractClipWidget::setHovered(bool hovered)
{
    if (hovered)
        makeCloseButton();
    d->hovered = hovered;
    fadeCloseButton();
    update();
    if (hovered)
        emit this->hovered();
    else
        emit leaved();
}

// shown is recorded even without a button, so isCloseButtonShown reports hovered-and-fits either
// way.
void AbstractClipWidget::fadeCloseButton()
{
    d->shown = d->hovered && d->fits;
    if (d->closeButton)
        d->closeButton->setVisibleAnimated(d->shown, true);
}

// Focus gained by the mouse is remembered for the next press on a checked tile. Disabling a
// hovered tile clears the hover and fades the button at once.
bool AbstractClipWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            d->focusByMouse = true;
        emit focused();
        update();
        break;
    case QEvent::FocusOut:
        emit focusLost();
        break;
    case QEvent::Enter:
        if (isEnabled())
            setHovered(true);
        break;
    case QEvent::Leave:
        setHovered(false);
        break;
    case QEvent::EnabledChange:
        if (!isEnabled() && d->hovered)
            setHovered(false);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Only a press of the left button alone counts. An unchecked tile becomes checked and emits
// checkedChanged and then clicked; on a checked tile a press whose focus came from the mouse only
// clears that flag, and any other press emits clicked.
void AbstractClipWidget::mousePressEvent(QMouseEvent *event)
{
    // The parent sees the press as well (the tile group and the drag tracking need it).
    event->ignore();
    if (!isEnabled() || event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton)
        return;
    if (!d->checked) {
        d->checked = true;
        setFocusPolicy(Qt::StrongFocus);
        update();
        const QPointer<AbstractClipWidget> self(this);
        emit checkedChanged(true);
        if (self)
            emit clicked();
    } else if (d->focusByMouse) {
        d->focusByMouse = false;
    } else {
        emit clicked();
    }
}

// The signal goes out from the event loop after this event returns; with the tile as context, it
// is dropped if the tile is gone by then.
void AbstractClipWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    QTimer::singleShot(0, this, [this] { emit doubleClicked(); });
}

// Keeps the button pinned to the corner and rechecks whether it still fits.
void AbstractClipWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateCloseButtonGeometry();
}
