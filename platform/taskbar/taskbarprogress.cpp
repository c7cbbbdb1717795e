/*
 * Makes the taskbar progress of a window, through a replaceable factory or, when none is set, as
 * the base Progress whose setters do nothing.
 */
#include "taskbarprogress.h"

namespace plat::taskbar {

namespace {

ProgressFactory &factory()
{
    // A function-local static is built on first use and starts out as an empty std::function.
    static ProgressFactory installed;
    return installed;
}

} // namespace

Progress::Progress(QObject *window) : QObject(window) {}

Progress::~Progress() = default;

void Progress::setMinimum(int) {}

void Progress::setMaximum(int) {}

void Progress::setValue(int) {}

void Progress::setPaused(bool) {}

void Progress::setVisible(bool) {}

Progress *createProgress(QObject *window)
{
    // An empty factory tests false, so the default Progress is made.
    if (factory())
        return factory()(window);
    return new Progress(window);
}

void setProgressFactory(ProgressFactory made)
{
    factory() = std::move(made);
}

} // namespace plat::taskbar
