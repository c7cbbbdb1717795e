#pragma once

#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

// A registry as a program would make it: a plain main window, links recorded instead of opened.
class TestUi : public VorUi
{
public:
    using VorUi::VorUi;

    QStringList openedLinks;
    int prepared = 0;
    int mainWindows = 0;

    VorWindow::ShadowRendererType shadowRendererType() const override
    {
        return VorWindow::ShadowRendererType::DWM_API;
    }
    void showNewVersionAvailable(const QString &, const QString &, const QString &) override {}
    bool openLink(const QString &url) override
    {
        openedLinks << url;
        return true;
    }
    const char *infoIconPath() const override { return ":/vorui/subcontrols/checkbox.svg"; }
    const char *questionIconPath() const override { return ":/vorui/subcontrols/radio.svg"; }
    const char *alertIconPath() const override { return ":/vorui/subcontrols/close-10.svg"; }

protected:
    VorWindow *createMainWindow() override
    {
        ++mainWindows;
        return new VorWindow;
    }
    void prepareMessageBox(VorMessageBox *) override { ++prepared; }
};

// Acts once on the first visible top-level widget of type T, from the event loop of whichever
// code waits (a running box's own loop included).
template <typename T> class TopLevelDriver : public QObject
{
public:
    explicit TopLevelDriver(std::function<void(T *)> action) : m_action(std::move(action))
    {
        connect(&m_timer, &QTimer::timeout, this, [this]() {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *found = dynamic_cast<T *>(widget);
                if (found && found->isVisible()) {
                    m_timer.stop();
                    m_done = true;
                    m_action(found);
                    return;
                }
            }
        });
        m_timer.start(5);
    }
    bool done() const { return m_done; }

private:
    std::function<void(T *)> m_action;
    QTimer m_timer;
    bool m_done = false;
};
