/*
 * Builds a hover popup with a vertical 0 to 100 slider and a checkable mute button, and keeps the
 * slider, the mute button, both icons and an optional volumemanager in step in both directions.
 * User edits arrive through the slider's valueChanged and the mute button's toggled signals, and
 * Private writes them to the manager. Manager changes come back through followManager, which
 * rewrites the widgets. A hover starts a one-shot timer that opens the popup. Once shown, the
 * popup is centred on the button, and a 200 ms poll hides it when the cursor is outside it and no
 * mouse button is held.
 */
#include "ui/player/volumebutton.h"

#include "core/audio/volumemanager.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/widgets/vorpopupmenu.h"
#include "vordesktopapp/widgets/vorslider.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QCursor>
#include <QPointer>
#include <QTimer>

namespace {

// Picks one of four icons by level. Muted or 0 and below gives volume-0, 1 to 33 gives volume-33,
// 34 to 66 gives volume-66, and anything higher gives volume-100, so 50 shows volume-66.
const char *iconFor(int value, bool muted)
{
    if (muted || value <= 0)
        return ":/svg/volume-0.svg";
    if (value <= 33)
        return ":/svg/volume-33.svg";
    if (value <= 66)
        return ":/svg/volume-66.svg";
    return ":/svg/volume-100.svg";
}

} // namespace

class VolumeButton::Private : public QObject
{
public:
    explicit Private(VolumeButton *owner) : button(owner) {}

    void updateLook(int value, bool muted);
    void followManager();
    void onMuteToggled();
    void onSliderValueChanged();
    void placePopup();
    void checkHide();
    // The slider's value clamped to 0..100, the range the constructor gives it, so it always reads
    // as a valid percentage.
    int sliderPos() const { return qBound(0, volumeSlider->value(), 100); }

    VolumeButton *button;
    // A QPointer, so a destroyed manager reads as null; every use checks it first.
    QPointer<volumemanager> volumeManager;
    VorButton *muteButton = nullptr;
    VorSlider *volumeSlider = nullptr;
    // Single-shot delay between hovering the button and opening the popup.
    QTimer showTimer;
    // Repeating poll that runs while the popup is shown; placePopup and leaving the popup start
    // it, and hiding stops it.
    QTimer hideCheckTimer;
};

// Both directions end here. The same icon goes on the popup's own button and on the mute button,
// and the slider's tooltip shows the level as a number.
void VolumeButton::Private::updateLook(int value, bool muted)
{
    muteButton->setCheckedNoSignal(muted);
    volumeSlider->setToolTip(QString::number(value));
    const char *icon = iconFor(value, muted);
    button->setIcon(icon);
    muteButton->setIcon(icon);
}

void VolumeButton::Private::followManager()
{
    if (!volumeManager)
        return;
    // The manager's volume is a 0..1 fraction. Scaling by 100 truncates, so 0.509 becomes 50, and
    // the clamp keeps any reading outside 0..1 within the slider's range.
    const int value = qBound(0, int(volumeManager->volume() * 100), 100);
    const bool muted = volumeManager->isMuted();
    // While muted the slider is disabled, so the level cannot be dragged; changeVolume also
    // refuses to move it.
    volumeSlider->setEnabled(!muted);
    volumeSlider->setValueSilently(value);
    muteButton->setCheckedNoSignal(muted);
    updateLook(value, muted);
}

// Muting keeps the slider's position. The icon switches to volume-0 while muted, and unmuting
// restores the icon for the same level.
void VolumeButton::Private::onMuteToggled()
{
    const int pos = sliderPos();
    const bool muted = muteButton->isChecked();
    volumeSlider->setEnabled(!muted);
    if (volumeManager)
        volumeManager->setMute(muted);
    updateLook(pos, muted);
}

void VolumeButton::Private::onSliderValueChanged()
{
    const int pos = sliderPos();
    const bool muted = muteButton->isChecked();
    if (volumeManager)
        volumeManager->setVolume(qBound(0.f, float(pos) / 100.f, 1.f));
    updateLook(pos, muted);
}

// Moves the popup so that the mute button's centre lands on this button's centre. With this
// button's centre at global (400, 700) and the mute centre at (20, 180) inside the popup, the
// popup moves to (380, 520). It then starts the hide poll, so a popup opened by hover still closes
// if the pointer never enters it.
void VolumeButton::Private::placePopup()
{
    VorPopupMenu *popup = button->popup();
    const QPoint centre = button->mapToGlobal(button->rect().center());
    const QPoint muteCentre = muteButton->mapTo(popup, muteButton->rect().center());
    popup->move(centre - muteCentre);
    hideCheckTimer.start();
}

// Hides only when the cursor is outside the popup's global rectangle and no mouse button is down,
// so dragging the slider thumb past the popup's edge does not close it mid-drag.
void VolumeButton::Private::checkHide()
{
    VorPopupMenu *popup = button->popup();
    if (!VorWidget::globalRect(popup).contains(QCursor::pos()) &&
        QApplication::mouseButtons() == Qt::NoButton)
        popup->hide();
}

VolumeButton::VolumeButton(QWidget *parent)
    : VorPopupMenuButton(1016, 0, Qt::TopEdge, Qt::AlignHCenter, parent), d(new Private(this))
{
    VorStyle *style = VorStyle::instance();
    VorPopupMenu *menu = popup();
    menu->setCloseOnItemClick(false);
    d->volumeSlider = new VorSlider(1022, Qt::Vertical, menu);
    d->volumeSlider->setRange(0, 100);
    d->volumeSlider->setObjectName(QStringLiteral("VolumeSlider"));
    menu->addWidget(d->volumeSlider);
    d->muteButton = style->createButton(1021, nullptr, menu);
    d->muteButton->setCheckable(true);
    d->muteButton->setObjectName(QStringLiteral("MuteButton"));
    menu->addWidget(d->muteButton);
    setObjectName(QStringLiteral("VolumeButton"));
    menu->setObjectName(QStringLiteral("VolumeButtonPopup"));

    // Starts at level 0 and unmuted; setVolumeManager replaces this with the manager's real state.
    d->volumeSlider->setValueSilently(0);
    d->muteButton->setCheckedNoSignal(false);
    d->updateLook(0, false);

    d->showTimer.setSingleShot(true);
    d->showTimer.setInterval(style->metric(1010));
    d->hideCheckTimer.setInterval(200);
    // Each hover restarts the delay. On timeout the popup opens only if the pointer is still over
    // the button and the popup is not already open.
    connect(this, &VorButton::hovered, &d->showTimer, qOverload<>(&QTimer::start));
    connect(&d->showTimer, &QTimer::timeout, this, [this] {
        if (!isPopupVisible() && isHovered())
            showPopup();
    });
    connect(menu, &VorWidget::showed, d.get(), [this] { d->placePopup(); });
    connect(menu, &VorWindow::leaved, &d->hideCheckTimer, qOverload<>(&QTimer::start));
    connect(&d->hideCheckTimer, &QTimer::timeout, d.get(), [this] { d->checkHide(); });
    connect(menu, &VorWidget::hided, &d->hideCheckTimer, &QTimer::stop);
    connect(d->muteButton, &VorButton::toggled, d.get(), [this] { d->onMuteToggled(); });
    connect(d->volumeSlider, &QAbstractSlider::valueChanged, d.get(),
            [this] { d->onSliderValueChanged(); });
}

VolumeButton::~VolumeButton() = default;

// Cuts every connection from the previous manager to Private before rebinding, so the old manager
// no longer moves these widgets. A null manager leaves the widgets at their last state.
void VolumeButton::setVolumeManager(volumemanager *manager)
{
    if (d->volumeManager)
        disconnect(d->volumeManager, nullptr, d.get(), nullptr);
    d->volumeManager = manager;
    if (!manager)
        return;
    // Pulls the new manager's state at once; the connections below only cover later changes.
    d->followManager();
    connect(manager, &volumemanager::volumeChanged, d.get(), [this] { d->followManager(); });
    connect(manager, &volumemanager::muteChanged, d.get(), [this] { d->followManager(); });
}

// Goes through the slider's setValue, which clamps to the 0..100 range; its valueChanged then
// sends the level to the manager. At 98, a step of +5 lands on 100.
void VolumeButton::changeVolume(int step)
{
    if (isMuted())
        return;
    d->volumeSlider->setValue(d->volumeSlider->value() + step);
}

bool VolumeButton::isMuted() const
{
    return d->muteButton->isChecked();
}

VorSlider *VolumeButton::volumeSlider() const
{
    return d->volumeSlider;
}

VorButton *VolumeButton::muteButton() const
{
    return d->muteButton;
}

void VolumeButton::retranslate()
{
    setToolTip(QCoreApplication::translate("MainWindow_Player", "Volume"));
    d->muteButton->setToolTip(QCoreApplication::translate("MainWindow_Player", "Toggle mute"));
}

// Reads every value from the style on each call, so calling it again after a style change restyles
// the popup.
void VolumeButton::applyStyle()
{
    const VorStyle *style = VorStyle::instance();
    VorPopupMenu *menu = popup();
    menu->setMinimumWidth(0);
    if (QLayout *layout = menu->contentLayout())
        layout->setSpacing(style->metric(1030));
    menu->setContentsMargins(style->margins(1017));
    menu->setBackground(style->color(2));
    menu->setShadowColor(style->color(4));
}
