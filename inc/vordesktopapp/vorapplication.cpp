/*
 * Extends QApplication with app-wide services held in a private object, mostly as QPointers so
 * deleted services read null: settings, translator, splash, update checker, file association
 * handler, UI registry and a single-instance channel. Startup order matters. setSettings goes
 * before initTranslator, initUpdateChecker and initAssocFiles, which read settings and connect to
 * them only at call time. setBuildVersion goes before initLogger, whose session uses it. The UI
 * registry is made on first request on the main thread, and update and association questions are
 * deferred by timers until after startup.
 */
#include "vordesktopapp/vorapplication.h"

#include "platform/registry/autostart.h"
#include "platform/registry/registry.h"
#include "platform/singleinstance/singleinstance.h"
#include "platform/text/fontsubstitutes.h"
#include "vordesktopapp/painting/voricon.h"
#include "vordesktopapp/painting/voriconsprovider.h"
#include "vordesktopapp/platform/win/assocfileshandler.h"
#include "vordesktopapp/vorlogger.h"
#include "vordesktopapp/vorsettings.h"
#include "vordesktopapp/vorstyle.h"
#include "vordesktopapp/vortranslator.h"
#include "vordesktopapp/vorui.h"
#include "vordesktopapp/vorupdatechecker.h"
#include "vordesktopapp/widgets/vorsplash.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QScreen>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

// The splash picture lives in the toolkit's window resources, which a static build links only
// when asked for.
static void initWindowResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a file-scope function.
    Q_INIT_RESOURCE(windows);
}

namespace {

// Milliseconds from initUpdateChecker to the first update check.
constexpr int kUpdateCheckDelayMs = 5000;
// Timeout, in milliseconds, handed to each check.
constexpr int kUpdateCheckTimeoutMs = 5000;
// Milliseconds before the default-app question.
constexpr int kAssocQuestionDelayMs = 5000;

// Creates the directory so callers can write into it; an empty path, when no writable location
// exists, is returned without creating anything.
QString appEnsuredLocation(QStandardPaths::StandardLocation type)
{
    const QString path = QStandardPaths::writableLocation(type);
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

} // namespace

class VorApplication::Private
{
public:
    // The constructing thread's id, which isMainThread compares against.
    Qt::HANDLE mainThreadId = nullptr;
    QPointer<VorSettings> settings;
    QPointer<VorSplash> splash;
    QPointer<VorTranslator> translator;
    QPointer<VorUpdateChecker> updateChecker;
    QPointer<AssocFilesHandler> assocHandler;
    // Keeps startUpdateCheck to one check until the setting is switched on again.
    bool updateCheckStarted = false;
    bool firstRun = true;
    QPointer<VorUi> ui;
    // True while createUi runs, so a nested ui() call returns the still-empty pointer instead of
    // recursing.
    bool creatingUi = false;
    QString buildVersion;
    QString helpUrl;
    QString extraUrl;
    // Raw pointer: the channel is parented to the application object.
    plat::SingleInstance *singleInstance = nullptr;

    // Built on the first isRunning or sendMessage call, with its messageReceived connected to the
    // application's messageReceived; later calls reuse it.
    plat::SingleInstance *instance(VorApplication *app)
    {
        if (!singleInstance) {
            singleInstance = new plat::SingleInstance(QString(), app);
            QObject::connect(singleInstance, &plat::SingleInstance::messageReceived, app,
                             &VorApplication::messageReceived);
        }
        return singleInstance;
    }
};

VorApplication::VorApplication(int &argc, char **argv)
    : QApplication(argc, argv), d(std::make_unique<Private>())
{
    setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Before any window (the splash first) asks for an interface family by name.
    textlayer::installFamilySubstitutes();
    // Recorded here, since the thread that builds the application is treated as the main thread.
    d->mainThreadId = QThread::currentThreadId();
    connect(this, &QCoreApplication::aboutToQuit, this, &VorApplication::onAboutToQuit);
}

VorApplication::~VorApplication()
{
    // Settings are written first, while everything else still exists.
    if (d->settings)
        d->settings->writeSettings();
    if (d->ui) {
        // The registry is a child of the application but is deleted here, so it goes while d is
        // still alive; QObject's own child cleanup would run only after d is reset.
        delete d->ui.data();
        d->ui = nullptr;
    }
    d.reset();
    qCInfo(lcApplication) << "App is finished normally.";
}

VorApplication *VorApplication::instance()
{
    // Null when the running application object is not a VorApplication.
    return qobject_cast<VorApplication *>(QCoreApplication::instance());
}

void VorApplication::translateUi()
{
    qCDebug(lcTranslator) << "Retranslate VorApplication (call ui->translateUi())";
    if (d->ui)
        d->ui->translateUi();
}

void VorApplication::startUpdateCheck()
{
    // Nothing happens without settings, with checking disabled, or once a check has started.
    if (!d->settings || !d->settings->updateCheckerEnabled() || d->updateCheckStarted)
        return;
    d->updateCheckStarted = true;
    // The check runs on the next loop turn and is skipped if the checker is gone by then.
    QTimer::singleShot(0, this, [this] {
        if (d->updateChecker)
            d->updateChecker->checkForUpdates(kUpdateCheckTimeoutMs);
    });
}

VorStyle *VorApplication::createStyle()
{
    return new VorStyle();
}

void VorApplication::onAboutToQuit() {}

bool VorApplication::isRunning()
{
    return d->instance(this)->isRunning();
}

bool VorApplication::sendMessage(const QString &text, int timeoutMs)
{
    return d->instance(this)->sendMessage(text, timeoutMs);
}

QString VorApplication::appDataDir()
{
    return appEnsuredLocation(QStandardPaths::AppDataLocation);
}

QString VorApplication::appConfigDir()
{
    return appEnsuredLocation(QStandardPaths::AppConfigLocation);
}

void VorApplication::setBuildVersion(const QString &version)
{
    d->buildVersion = version;
    // A CurrentVersion value in the user store overrides the argument for applicationVersion,
    // which the splash shows, while buildVersion keeps the argument for the log.
    const std::unique_ptr<QSettings> store = plat::registry::openUserStore();
    setApplicationVersion(store->value(QStringLiteral("CurrentVersion"), version).toString());
}

QString VorApplication::buildVersion() const
{
    return d->buildVersion;
}

void VorApplication::setHelpUrl(const QString &url)
{
    d->helpUrl = url;
}

QString VorApplication::helpUrl() const
{
    return d->helpUrl;
}

void VorApplication::setExtraUrl(const QString &url)
{
    d->extraUrl = url;
}

QString VorApplication::extraUrl() const
{
    return d->extraUrl;
}

void VorApplication::initLogger(bool writeToFile, int suppressedTypes)
{
    VorLogger *logger = VorLogger::instance();
    logger->setFileOutputEnabled(writeToFile);
    logger->setSuppressedTypes(suppressedTypes);
    // The session is tagged with buildVersion, so setBuildVersion must come first.
    logger->beginLogSession(d->buildVersion);
}

void VorApplication::setSettings(VorSettings *settings)
{
    d->settings = settings;
}

VorSettings *VorApplication::settings() const
{
    return d->settings;
}

void VorApplication::initTranslator(const QString &filePrefix)
{
    auto *translator = new VorTranslator(filePrefix, this);
    d->translator = translator;
    // Without settings, the chosen language is not stored anywhere.
    if (d->settings) {
        connect(translator, &VorTranslator::languageChanged, d->settings.data(),
                &VorSettings::set_localeName);
    }
    const QString saved =
        d->settings ? d->settings->localeName() : VorSettings::defaultLocaleName();
    const QString system = QLocale::system().name();
    // A locale without a translation (or one Qt does not know, such as "C") is no fault at
    // start: the next choice is tried, and the fall-back is said once.
    const auto tryLocale = [translator](const QString &name) {
        if (name.isEmpty() || !translator->indexOfLocale(name).isValid()) {
            qCDebug(lcTranslator) << "No translation listed for locale" << name;
            return false;
        }
        return translator->translate(name, false);
    };
    // The saved locale is tried first, then the system one, then any translation of the system
    // language, then English. With saved fr_CA and system de_AT both unlisted,
    // localeByLanguage("de") is tried, and if it finds nothing, "en" is used.
    if (!tryLocale(saved) && !tryLocale(system)) {
        QString locale = translator->localeByLanguage(system.left(2).toLower());
        if (locale.isEmpty())
            locale = QStringLiteral("en");
        qCInfo(lcTranslator) << "No translation for locale" << saved << "- using" << locale;
        translator->translate(locale, false);
    }
    // Only now: the first translation has no UI to retranslate.
    connect(translator, &VorTranslator::languageChanged, this, &VorApplication::translateUi);
}

VorTranslator *VorApplication::translator() const
{
    return d->translator;
}

VorSplash *VorApplication::showSplash(const QString &logoIconName, int minDuration, int dotInterval,
                                      int minDots, int maxDots, const QString &fontFamily,
                                      int fontPixelSize, const QPoint &versionOffset,
                                      const QPoint &loadingMargin, const QColor &versionColor,
                                      const QColor &loadingColor)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // A saved index past the last screen gives null from value(): a saved 2 with two screens (0
    // and 1) falls back to the primary screen.
    const int saved = d->settings ? d->settings->get_lastScreen() : 0;
    QScreen *screen = screens.value(saved);
    if (!screen) {
        qCWarning(lcSplash) << "No screen found for previous saved main window pos. Use default "
                               "screen. Old screen number is"
                            << saved;
        screen = QGuiApplication::primaryScreen();
        if (!screen) {
            qCCritical(lcSplash) << "No screens are found!";
            // No splash exists then; callers must handle the null.
            return nullptr;
        }
    } else {
        qCInfo(lcSystemInfo) << "Previously saved screen number:" << saved;
    }
    const QRect geometry = screen->geometry();
    qCInfo(lcSystemInfo) << "Working geometry:" << geometry;
    qCDebug(lcSplash) << "Show splash at least" << minDuration << "milliseconsds on"
                      << screens.indexOf(QGuiApplication::screenAt(geometry.center()))
                      << "screen. Screen geometry:" << geometry;

    // Resources are registered before the logo lookup that may need them.
    initWindowResources();
    // The logo is rendered at the target screen's pixel ratio.
    const QPixmap logo =
        iconsProvider()
            ->icon(logoIconName)
            .pixmap(screen->devicePixelRatio(), QSize(), QColor(), VorPainting::Normal);
    auto *splash = new VorSplash(geometry, logo, QCoreApplication::applicationVersion(),
                                 minDuration, dotInterval, minDots, maxDots, versionOffset,
                                 loadingMargin, versionColor, loadingColor);
    d->splash = splash;
    QFont font(fontFamily);
    font.setPixelSize(fontPixelSize);
    splash->setFont(font);
    // Besides d->splash reading null, listeners learn of the splash's end through splashDestroyed.
    connect(splash, &QObject::destroyed, this, &VorApplication::splashDestroyed);
    splash->show();
    return splash;
}

VorSplash *VorApplication::splash() const
{
    return d->splash;
}

bool VorApplication::isSplashVisible() const
{
    return d->splash && d->splash->isVisible();
}

void VorApplication::prepareNetworkAccessManager()
{
    QElapsedTimer clock;
    clock.start();
    qCInfo(lcApplication) << "Init SSL libraries: begin";
    // The splash keeps animating while user input waits.
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    // Connected before setFuture so the finish signal cannot be missed; the loop below is skipped
    // if the work is already done.
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // The first defaultConfiguration call is made on a pool thread, and this function blocks in
    // the local loop until the watcher reports it finished.
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                        [] { QSslConfiguration::defaultConfiguration(); }));
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    qCInfo(lcApplication) << "Init SSL libraries: done, elapsed time:" << clock.elapsed() << "msec";
}

void VorApplication::initUpdateChecker(const QString &productId, const QString &checkUrl,
                                       const QString &changelogUrl, const QString &pageUrl)
{
    auto *checker = new VorUpdateChecker(productId, checkUrl, changelogUrl, pageUrl, this);
    // The hash constant comes from settings only if they were set before this call.
    if (d->settings)
        checker->setHashConstant(d->settings->get_updateHashConstant());
    d->updateChecker = checker;
    connect(checker, &VorUpdateChecker::newVersionAvalible, this,
            [this](const QString &newVerion, const QString &newFeaturesUrl,
                   const QString &downloadUrl) {
                // Each version is asked about once: it is stored as shown before asking, so even
                // without a UI registry the question is not repeated.
                VorSettings *settings = d->settings;
                if (!settings)
                    return;
                if (settings->get_updateCheckerShowedVersion() == newVerion) {
                    qCInfo(lcUpdater) << "Question about" << newVerion << "was already shown";
                    return;
                }
                settings->set_updateCheckerShowedVersion(newVerion);
                qCInfo(lcUpdater) << "Ask about new version";
                // ui() may build the registry at this point.
                if (VorUi *registry = ui())
                    registry->showNewVersionAvailable(newVerion, newFeaturesUrl, downloadUrl);
            });
    if (d->settings) {
        connect(d->settings.data(), &VorSettings::updateCheckerEnabledChanged, this,
                [this](bool enabled) {
                    // Turning checking off stops nothing at once; turning it on clears the guard
                    // and the shown version, so the same version can be asked about again.
                    if (!enabled)
                        return;
                    d->updateCheckStarted = false;
                    if (d->settings)
                        d->settings->set_updateCheckerShowedVersion(QString());
                    startUpdateCheck();
                });
    }
    // startUpdateCheck checks the setting itself, so a disabled checker does nothing when this
    // fires.
    QTimer::singleShot(kUpdateCheckDelayMs, this, [this] { startUpdateCheck(); });
}

VorUpdateChecker *VorApplication::updateChecker() const
{
    return d->updateChecker;
}

VorUi *VorApplication::ui()
{
    // Returns the existing registry, or null while it is being created.
    if (d->ui || d->creatingUi)
        return d->ui;
    // Widgets belong to the GUI thread: a worker never creates the registry.
    if (!isMainThread()) {
        qCWarning(lcUi) << "The UI registry is asked for on a worker thread before it exists";
        return nullptr;
    }
    d->creatingUi = true;
    VorUi *created = createUi();
    d->creatingUi = false;
    // A null result is not remembered, so the next call tries createUi again.
    if (created) {
        // Parenting it to the application keeps it alive until the destructor deletes it.
        created->setParent(this);
        d->ui = created;
    }
    return d->ui;
}

VorIconsProvider *VorApplication::iconsProvider()
{
    return VorIconsProvider::instance();
}

QFont VorApplication::getFontFromResource(const QString &path, double pointSize)
{
    // Registered font files by path, for the whole process: registering a file twice would add
    // its families twice.
    static QMutex mutex;
    static QHash<QString, int> registered;
    // -1 is QFontDatabase's failure id; failures are not cached, so a bad path is retried on every
    // call.
    int id = -1;
    {
        QMutexLocker locker(&mutex);
        id = registered.value(path, -1);
        if (id == -1) {
            qCDebug(lcResources) << "Try to load font from resource (" << path << ")";
            id = QFontDatabase::addApplicationFont(path);
            if (id != -1) {
                registered.insert(path, id);
                qCDebug(lcResources) << "Register font (" << path << "), id =" << id;
            } else {
                qCWarning(lcResources) << "Font registration failed (" << path << ").";
            }
        }
    }
    // Family lookups run outside the lock; a failed id yields no families, and the application
    // font's family is used instead.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QString family;
    if (!families.isEmpty()) {
        family = families.first();
    } else {
        family = QGuiApplication::font().family();
        qCWarning(lcResources) << "No families found (" << path << "). Use default font.";
    }
    // Size -1 and weight -1 keep QFont's defaults; only a positive pointSize replaces the size.
    QFont font(family, -1, -1, false);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

bool VorApplication::isMainThread() const
{
    return QThread::currentThreadId() == d->mainThreadId;
}

bool VorApplication::isFirstRun() const
{
    return d->firstRun;
}

void VorApplication::setFirstRun(bool firstRun)
{
    d->firstRun = firstRun;
}

bool VorApplication::isAutoStart() const
{
    return plat::registry::hasAutostartEntry(applicationName());
}

void VorApplication::setAutoStart(bool on)
{
    // The entry is keyed by applicationName, as in isAutoStart; a failure is only logged.
    const plat::Result r =
        on ? plat::registry::writeAutostartEntry(applicationName(), applicationFilePath())
           : plat::registry::removeAutostartEntry(applicationName());
    if (plat::failed(r))
        qCWarning(lcApplication) << "Autostart entry not changed:" << plat::resultText(r);
}

void VorApplication::initAssocFiles(const QString &extension, const QString &appName,
                                    const QString &progId, const QString &helpUrl)
{
    // The handler exists even without settings, but then neither the question nor the settings
    // link is set up.
    auto *handler = new AssocFilesHandler(extension, appName, progId, this);
    d->assocHandler = handler;
    VorSettings *settings = d->settings;
    if (!settings)
        return;
    const bool checkIsNotDefault = settings->get_checkIsNotDefault();
    const bool isDefault = handler->isDefault();
    // Mirrors the real state before the connection below exists, so this write does not call
    // setDefault.
    settings->set_registerAsDefaultApp(isDefault);

    // The question is asked only when the user allows it, the app is not the default, and this is
    // not the first run.
    if (checkIsNotDefault && !isDefault && !isFirstRun()) {
        QTimer::singleShot(
            kAssocQuestionDelayMs, this, [this, extension, appName, helpUrl, checkIsNotDefault] {
                VorUi *registry = ui();
                if (!registry || !d->assocHandler || !d->settings)
                    return;
                // askAgain starts at the stored choice and is written back only if the dialog
                // changed it.
                bool askAgain = checkIsNotDefault;
                // Only on the older-system path does a yes make the handler set itself as default.
                if (AssocFilesHandler::isBeforeWindows8()) {
                    if (registry->askMakeDefaultApp(extension, appName, &askAgain))
                        d->assocHandler->setDefault(true);
                } else {
                    registry->askMakeDefaultAppWin8(extension, appName, helpUrl, &askAgain);
                }
                if (askAgain != checkIsNotDefault)
                    d->settings->set_checkIsNotDefault(askAgain);
            });
    }

    connect(settings, &VorSettings::registerAsDefaultAppChanged, this, [this](bool requested) {
        if (!d->assocHandler || !d->settings)
            return;
        d->assocHandler->setDefault(requested);
        // Example: requested is true but setDefault fails, so isDefault stays false, and the
        // setting is put back to false without re-entering this slot.
        if (d->assocHandler->isDefault() != requested) {
            // Show the real state without asking the handler again.
            const QSignalBlocker blocker(d->settings.data());
            d->settings->set_registerAsDefaultApp(!requested);
        }
    });
}
