#pragma once

#include <QObject>
#include <functional>

namespace plat::taskbar {

// The progress a window's taskbar entry shows. The desktops this program runs on have no such
// display: this form takes every value and shows nothing. It lives as a child of its window,
// so it never outlives the entry it belongs to.
class Progress : public QObject
{
    Q_OBJECT

public:
    explicit Progress(QObject *window);
    ~Progress() override;

    // A maximum equal to the minimum is the indeterminate display.
    virtual void setMinimum(int minimum);
    virtual void setMaximum(int maximum);
    virtual void setValue(int value);
    virtual void setPaused(bool paused);
    virtual void setVisible(bool visible);
};

// Makes the progress of a window's taskbar entry, a child of that window.
using ProgressFactory = std::function<Progress *(QObject *window)>;
Progress *createProgress(QObject *window);
// Tests put a recording form in place; an empty factory brings back the default. GUI thread.
void setProgressFactory(ProgressFactory factory);

} // namespace plat::taskbar
