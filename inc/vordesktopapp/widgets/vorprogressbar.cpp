/*
 * Gives a progress bar three states and handles the switch into and out of the busy one. Entering
 * Indeterminate saves minimum, maximum and value and sets the range to (0, 0), which QProgressBar
 * draws as a busy indicator; going from it to Normal puts the saved values back. Paused only
 * records the state.
 */
#include "vordesktopapp/widgets/vorprogressbar.h"

#include "vordesktopapp/vorlogger.h"

#include <QMetaEnum>

class VorProgressBar::Private
{
public:
    State state = Normal;
    int savedMinimum = 0;
    int savedMaximum = 0;
    int savedValue = 0;
};

VorProgressBar::VorProgressBar(QWidget *parent) : QProgressBar(parent), d(new Private)
{
    d->savedMinimum = minimum();
    d->savedMaximum = maximum();
    d->savedValue = value();
    setAlignment(Qt::AlignCenter);
}

VorProgressBar::~VorProgressBar() = default;

void VorProgressBar::setState(State state)
{
    // The early return keeps a second Indeterminate call from saving the busy range over the real
    // one.
    if (state == d->state)
        return;
    const char *name = QMetaEnum::fromType<State>().valueToKey(state);
    switch (state) {
    case Normal:
        qCDebug(lcProgress) << "Set state to" << name << "Restore previously saved value and range";
        // Only a bar leaving Indeterminate has a replaced range to give back.
        if (d->state == Indeterminate) {
            setRange(d->savedMinimum, d->savedMaximum);
            setValue(d->savedValue);
        }
        break;
    case Indeterminate:
        qCDebug(lcProgress) << "Set state to" << name
                            << "Save values and range and set renge to (0, 0)";
        // Saved before setRange, since setRange(0, 0) changes the value too.
        d->savedMinimum = minimum();
        d->savedMaximum = maximum();
        d->savedValue = value();
        setRange(0, 0);
        break;
    case Paused:
        qCDebug(lcProgress) << "Set state to" << name << "Set paused to true";
        break;
    }
    d->state = state;
}

VorProgressBar::State VorProgressBar::state() const
{
    return d->state;
}

void VorProgressBar::setTaskbarProgressEnabled(bool on)
{
    if (on)
        qCDebug(lcProgress) << "No taskbar button to mirror the progress on";
}

bool VorProgressBar::isTaskbarProgressEnabled() const
{
    return false;
}
