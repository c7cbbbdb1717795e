#include "programentry.h"

#include "application.h"
#include "commandlineparser.h"
#include "core/core.h"
#include "crashinstaller/crashinstaller.h"
#include "lowmemoryreserve.h"
#include "maintasks.h"
#include "metrics/metricsender.h"
#include "metrics/metricsmessagehandler.h"
#include "metrics/runmetrics.h"
#include "platform/termination/termination.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "ui/widgets/metroprogressbar.h"
#include "vordesktopapp/platform/win/windpihandler.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/widgets/vorsplash.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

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

QString settingsFilePath()
{
    return VorApplication::appConfigDir() + QStringLiteral("/vorvideoeditor.ini");
}

// The splash's busy bar runs while the engine starts and the main window is built.
void addBusyBar(VorSplash *splash)
{
    auto *bar = new MetroProgressBar(splash);
    bar->setGeometry(283, 273, 345, 9);
    bar->setColor(QColor(0xFD, 0xD4, 0x00));
    bar->setDotRadius(4.25);
    bar->setState(VorProgressBar::Indeterminate);
    bar->show();
}

RunMetricsInfo runMetricsInfo(const Application &app)
{
    const quint32 caps = core::instance()->caps();
    RunMetricsInfo info;
    info.run = false;
    if (VorSettings *settings = app.settings())
        info.lang = settings->localeName().left(2);
    info.rinst = CommandLineParser::parseRunFromInstaller();
    info.vtex = caps & core::VideoDevice;
    info.dx9dec = caps & core::InteropSelfTest;
    info.dx11dec = caps & core::DeviceManager;
    return info;
}

} // namespace

int runProgram(int argc, char *argv[])
{
    if (!displayChosen(argc, argv)) {
        std::fprintf(stderr,
                     "%s: no display found (DISPLAY and WAYLAND_DISPLAY are unset); the editor "
                     "needs a graphical session, or run it under a virtual one: xvfb-run -a %s\n",
                     argv[0], argv[0]);
        return 1;
    }
    QElapsedTimer sinceStart;
    sinceStart.start();

    LowMemoryReserve::allocate();
    qInstallMessageHandler(metricsMessageHandler);
    // Qt reads its scale settings when the application object is made.
    WinDpiHandler::instance()->init(WinDpiHandler::Integral);

    Application app(argc, argv);
    // The log folder is named after the application: set the names before anything logs.
    QCoreApplication::setApplicationName(QStringLiteral("Vornaxa Video Editor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vornaxa"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vornaxa.com"));
    app.setBuildVersion(QStringLiteral("2.4.5"));

    // Destroyed after main's pool and before the application (declaration order).
    CrashInstaller crashInstaller(app.buildVersion());
    crashInstaller.setConfigFile(settingsFilePath());
    crashInstaller.setDxDiagFile(MainTasks::dxDiagFilePath());
    crashInstaller.setPropertiesSource(app.crashProperties());
    QObject::connect(VorLogger::instance(), &VorLogger::logFileNamesChanged, &crashInstaller,
                     &CrashInstaller::setLogFiles);
    QObject::connect(&app, &Application::currentDocumentPathChanged, &crashInstaller,
                     &CrashInstaller::setProjectFile);

    LowMemoryReserve::setReleasedAction([&app] { app.handleLowMemory(); });
    LowMemoryReserve::installHandler();

    if (WinDpiHandler::instance()->isInitialized()) {
        qCInfo(lcSystemInfo).noquote()
            << "\nWinDpiHandler init log:\n" + WinDpiHandler::instance()->initLog();
    }
    app.setHelpUrl(makerPage("/Ruvur-Azavid/help.html"));
    app.setExtraUrl(QString());
    setupLogging();

    if (app.isRunning())
        return app.sendMessage(QString(), 5000) ? 0 : 1;

    // Logout and Ctrl+C end the program through its event loop, so it saves before leaving. A
    // request served while start-up pumps events would be lost to quit(), which only ends loops
    // already running: it is kept and ends the event loop as soon as that runs.
    plat::TerminationWatcher termination;
    bool endRequested = false;
    QObject::connect(&termination, &plat::TerminationWatcher::terminationRequested, &app,
                     [&app, &endRequested] {
                         endRequested = true;
                         app.quit();
                     });

    // Asked before this run saves its settings, which moves the folder's date to today.
    const bool previewCacheCheckDue =
        MainTasks::isPreviewCacheCheckDue(VorApplication::appConfigDir());
    auto *settings = new SettingsProvider(settingsFilePath(), QSettings::IniFormat, &app);
    app.setSettings(settings);
    app.initTranslator(QStringLiteral("vorvideoeditor"));
    // The splash goes once the main window shows. Start-up pumps events (SSL warm-up, loading
    // the last project), so on a slow machine that can happen before the event loop runs: the
    // connection is made before the splash is up.
    // Asks without making the UI registry: a start-up that fails makes none.
    QObject::connect(&app, &VorApplication::splashDestroyed, &app, [&sinceStart] {
        VorUi *ui = VorUi::instance();
        if (ui && ui->mainWindow() && ui->mainWindow()->isVisible())
            qCInfo(lcApp) << "Main window shown" << sinceStart.elapsed() << "msec after start";
    });
    if (VorSplash *splash = app.showSplash(QStringLiteral(":/splash.svg"), 2000, 400, 3, 3,
                                           QStringLiteral("Segoe UI"), 20, QPoint(283, 137),
                                           QPoint(24, 15), QColor(), QColor()))
        addBusyBar(splash);
    MetricSender::init(QStringLiteral("9"), app.buildVersion());
    app.prepareNetworkAccessManager();
    if (!app.init())
        return 1;

    sendRunMetrics(runMetricsInfo(app));

    // Joined before the crash layer and the application go (declaration order).
    auto pool = std::make_unique<QThreadPool>();
    const plat::sysinfo::ReportSources reportSources = MainTasks::reportSources();
    pool->start([reportSources] { MainTasks::runDxDiag(reportSources); });

    // The update service's address is a setting, empty unless configured: no request then.
    app.initUpdateChecker(QStringLiteral("9"), settings->get_updateCheckUrl(),
                          makerPage("/Ruvur-Azavid/changelog.html"), makerPage("/Ruvur-Azavid/"));
    app.restoreLastSession();

    const Application::PreviewCacheSnapshot snapshot = app.previewCacheSnapshot();
    pool->start([snapshot, previewCacheCheckDue] {
        MainTasks::checkPreviewCache(snapshot, previewCacheCheckDue);
    });
    qCInfo(lcApp) << "Start-up done in" << sinceStart.elapsed()
                  << "msec (the splash stays at least 2000 msec)";

    // Reports of an earlier crash are offered once the window is up.
    QTimer::singleShot(0, &app, [&app] {
        app.offerCrashReports(CrashInstaller::reportFolder(),
                              QSslConfiguration::defaultConfiguration());
    });
    if (endRequested)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
