/*
 * Test double for VorUi that swaps side effects for counters: openLink stores each URL and reports
 * success, createMainWindow counts calls and returns a fresh plain VorWindow, prepareMessageBox
 * only counts, and the new-version announcement is dropped.
 */
#pragma once

#include "topleveldriver.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vormessagebox.h"

#include <QStringList>

// A registry as a program would make it: a plain main window, links recorded instead of opened.
class TestUi : public VorUi
{
public:
    using VorUi::VorUi;

    QStringList openedLinks;
    // prepared counts prepareMessageBox calls and mainWindows counts createMainWindow calls, so
    // tests can check how often each hook ran.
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
