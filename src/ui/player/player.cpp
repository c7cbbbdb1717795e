#include "ui/player/player.h"

#include "shared/logger.h"

#include <QKeyEvent>
#include <QKeySequence>

struct Player::Private
{
    State state = Paused;
    Time currentTime = Time(0);
    bool fullscreen = false;
    UiEnums::Page page = UiEnums::Page::None;
    QSharedPointer<const DocClip> selectedClip;
};

Player::Player(QWidget *parent) : PageWithToolbar(5, parent), d(new Private) {}

Player::~Player() = default;

Player::State Player::state() const
{
    return d->state;
}

void Player::setState(State state)
{
    if (d->state == state)
        return;
    qCDebug(lcPlayer) << "State" << d->state << "->" << state;
    d->state = state;
    emit stateChanged(state);
}

void Player::togglePlayPause()
{
    setState(d->state == Playing ? Paused : Playing);
}

Time Player::currentTime() const
{
    return d->currentTime;
}

mediaprocessor *Player::mediaProcessor() const
{
    return nullptr;
}

QSize Player::previewSize() const
{
    return QSize(960, 540);
}

bool Player::isFullscreen() const
{
    return d->fullscreen;
}

void Player::toggleFullscreen()
{
    d->fullscreen = !d->fullscreen;
    emit fullscreenToggled(d->fullscreen);
}

void Player::onMainWindowPageChanged(UiEnums::Page page)
{
    d->page = page;
}

UiEnums::Page Player::mainWindowPage() const
{
    return d->page;
}

void Player::setSelectedDocClip(QSharedPointer<const DocClip> clip)
{
    d->selectedClip = std::move(clip);
}

QSharedPointer<const DocClip> Player::selectedDocClip() const
{
    return d->selectedClip;
}

bool Player::isFullscreenKey(QKeyEvent *event)
{
    if (!event)
        return false;
    if (event->matches(QKeySequence::FullScreen))
        return true;
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The keypad flag is not a modifier a user holds.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::ControlModifier || mods == Qt::AltModifier;
}

bool Player::isPlayPauseKey(QKeyEvent *event)
{
    return event && event->key() == Qt::Key_Space &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
