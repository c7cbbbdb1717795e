#include "application.h"
#include "metrics/metricsmessagehandler.h"
#include "platform/termination/termination.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "vordesktopapp/platform/win/windpihandler.h"
#include "vordesktopapp/vorlogger.h"

#include <QColor>
#include <QCoreApplication>
#include <QPoint>
#include <cstdio>
#include <cstring>

namespace {

const char kMakerSite[] = "https://www.vornaxa.com";

// Qt aborts when it finds no display to talk to; say what is missing instead.
bool displayChosen(int argc, char **argv)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

QString makerPage(const char *path)
{
    return QLatin1String(kMakerSite) + QLatin1String(path);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!displayChosen(argc, argv)) {
        std::fprintf(stderr,
                     "%s: no display found (DISPLAY and WAYLAND_DISPLAY are unset); the editor "
                     "needs a graphical session, or run it under a virtual one: xvfb-run -a %s\n",
                     argv[0], argv[0]);
        return 1;
    }

    // Qt reads its scale settings when the application object is made.
    WinDpiHandler::instance()->init(WinDpiHandler::Integral);
    qInstallMessageHandler(metricsMessageHandler);

    Application app(argc, argv);
    // The log folder is named after the application: set the names before anything logs.
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vornaxa.com"));
    app.setBuildVersion(QStringLiteral("2.4.5"));
    app.setHelpUrl(makerPage("/Ruvur-Azavid/help.html"));
    app.setExtraUrl(QString());
    setupLogging();

    if (app.isRunning())
        return app.sendMessage(QString(), 5000) ? 0 : 1;

    if (WinDpiHandler::instance()->isInitialized()) {
        qCInfo(lcSystemInfo).noquote()
            << "\nWinDpiHandler init log:\n" + WinDpiHandler::instance()->initLog();
    }
    // Logout and Ctrl+C end the program through its event loop, so it saves before leaving.
    plat::TerminationWatcher termination;
    QObject::connect(&termination, &plat::TerminationWatcher::terminationRequested, &app,
                     &QCoreApplication::quit);

    auto *settings =
        new SettingsProvider(VorApplication::appConfigDir() + QStringLiteral("/vorvideoeditor.ini"),
                             QSettings::IniFormat, &app);
    app.setSettings(settings);
    app.initTranslator(QStringLiteral("vorvideoeditor"));
    app.showSplash(QStringLiteral(":/splash.svg"), 2000, 400, 3, 3, QStringLiteral("Segoe UI"), 20,
                   QPoint(283, 137), QPoint(24, 15), QColor(), QColor());
    app.prepareNetworkAccessManager();
    if (!app.init())
        return 1;
    // The update service's address is a setting, empty unless configured: no request then.
    app.initUpdateChecker(QStringLiteral("9"), settings->get_updateCheckUrl(),
                          makerPage("/Ruvur-Azavid/changelog.html"), makerPage("/Ruvur-Azavid/"));
    return app.exec();
}
