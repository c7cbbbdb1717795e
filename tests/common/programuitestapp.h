#pragma once

#include "fakespeakers.h"
#include "style.h"
#include "ui.h"
#include "vordesktopapp/vorapplication.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The program's UI root and style, without the program's start-up, over a temporary home.
class ProgramUiTestApp : public VorApplication
{
public:
    using VorApplication::VorApplication;
    bool init() override { return true; }
    bool isMainWindowNeeded() override { return false; }
    VorUi *createUi() override { return new Ui(this); }
    VorStyle *createStyle() override { return new Style(QApplication::style()); }

    // Points HOME and the configuration folder into home before the application exists.
    static void enterHome(const QTemporaryDir &home, const QString &applicationName)
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        QCoreApplication::setApplicationName(applicationName);
    }

    // The body of a UI test's main: a temporary home, the application with its UI root, then the
    // test object.
    template <typename Test> static int exec(int argc, char **argv, const QString &applicationName)
    {
        QTemporaryDir home;
        QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
        enterHome(home, applicationName);
        ProgramUiTestApp app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        TestSound::installFakeSpeakers();
        app.ui();
        Test test;
        const int result = QTest::qExec(&test, argc, argv);
        plat::audio::setBackend(nullptr);
        return result;
    }
};
