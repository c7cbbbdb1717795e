#pragma once

#include "platform/taskbar/taskbarprogress.h"

#include <QPointer>
#include <QStringList>

// A taskbar progress that keeps what it was told, installed in place of the real one for as long
// as the installer lives. The last made progress is the one of the newest window.
class RecordingTaskbarProgress : public plat::taskbar::Progress
{
public:
    using Progress::Progress;

    int minimum = -100;
    int maximum = -100;
    int value = -100;
    bool paused = false;
    bool visible = false;
    QStringList calls;

    void setMinimum(int to) override
    {
        minimum = to;
        calls << QStringLiteral("minimum %1").arg(to);
    }
    void setMaximum(int to) override
    {
        maximum = to;
        calls << QStringLiteral("maximum %1").arg(to);
    }
    void setValue(int to) override
    {
        value = to;
        calls << QStringLiteral("value %1").arg(to);
    }
    void setPaused(bool on) override
    {
        paused = on;
        calls << QStringLiteral("paused %1").arg(on);
    }
    void setVisible(bool on) override
    {
        visible = on;
        calls << QStringLiteral("visible %1").arg(on);
    }

    class Installer
    {
    public:
        Installer()
        {
            plat::taskbar::setProgressFactory([this](QObject *window) {
                auto *made = new RecordingTaskbarProgress(window);
                last = made;
                ++count;
                return made;
            });
        }
        ~Installer() { plat::taskbar::setProgressFactory(nullptr); }
        Installer(const Installer &) = delete;
        Installer &operator=(const Installer &) = delete;

        QPointer<RecordingTaskbarProgress> last;
        int count = 0;
    };
};
