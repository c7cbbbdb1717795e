/*
 * Runs the editor's application object: it starts and checks the video engine, fills the built-in
 * text, transition and effect libraries, and sets up project storage, autosave and the dialogs
 * that storage workers ask. Project switches go through setCurrentDocument, which holds, queues or
 * runs them; runSwitch loads the new project on the thread pool while pumping events, then saves
 * the previous one and syncs the settings, with autosave held off throughout. Private keeps the
 * shared state: the current project, the autosave timer and its suspension flags, the switch hold
 * counters, the open preview cache folders under one mutex and the crash properties under another.
 * At quit it saves, flushes the disk writer and delivers the storage's pending calls; it also
 * trims old projects' preview caches above a size limit, re-containers "mts" videos into a
 * temporary folder and lists the supported file suffixes.
 */
#include "application.h"

#include "application_p.h"
#include "core/core.h"
#include "core/export/mediaencoder.h"
#include "core/import/ffmpegremuxer.h"
#include "crashinstaller/crashinstaller.h"
#include "crashinstaller/crashreportsender.h"
#include "document/document.h"
#include "document/metatypes.h"
#include "metrics/metricsender.h"
#include "metrics/metricsmessagehandler.h"
#include "metrics/sourceformats.h"
#include "platform/files/atomicfile.h"
#include "platform/files/diskwriter.h"
#include "platform/files/regularfile.h"
#include "platform/sysinfo/sysinfo.h"
#include "project/documentsstorage.h"
#include "project/projectpackage.h"
#include "repositories/effectrepository.h"
#include "repositories/favoritessaver.h"
#include "repositories/medialibrarymodel.h"
#include "repositories/textpresetsrepository.h"
#include "repositories/transitionsrepository.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "shellui.h"
#include "style.h"
#include "ui.h"
#include "ui/applibraryui.h"
#include "ui/appshellui.h"
#include "ui/appstorageui.h"
#include "vordesktopapp/tracelogger.h"
#include "vordesktopapp/vorui.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QThread>
#include <QTime>
#include <QUuid>
#include <QtConcurrent>

namespace {

// A metric line: the message handler turns it into a queued metric item.
void metricLine(const QString &name, const QString &value, const QString &extra = QString())
{
    // The fields are tab-separated between a leading newline and a trailing carriage return;
    // noquote keeps the debug stream from quoting or escaping the string.
    qCInfo(metricsCore).noquote() << QStringLiteral("\n%1\t%2\t%3\r").arg(name, value, extra);
}

QString errorsText(const char *text)
{
    // The English text is the translation key under the "Errors" context, so the same literal can
    // be logged as is and shown translated.
    return QCoreApplication::translate("Errors", text);
}

// Library item uuids: the first is matched against an item's folders, the others are items that
// random picks skip.
const QLatin1String kMotionFolderUuid("{A3B445C3-868C-452E-8818-447A27B8DCF0}");
const QLatin1String kNoEffectUuid("{248bb39a-17aa-11e9-ab14-d663bd873d93}");
const QLatin1String kRandomEffectUuid("{4809C2DA-E18D-44F5-8F25-F8298C3D3EEB}");
const QLatin1String kNoTransitionUuid("{70bf0ef1-45c0-400d-a8d8-e9a6f69cd34b}");
const QLatin1String kRandomTransitionUuid("{12376f4e-d17e-4626-b074-02953fb16341}");

} // namespace

// ---------------------------------------------------------------------------------------------
// Private

Application::Private::Private(Application *app) : owner(app)
{
    // Single-shot, so each timeout chooses the next interval itself: the settings' interval, or
    // the 5-minute and 30-second retries in onAutosaveTimerTimeout.
    autosaveTimer.setSingleShot(true);
    // The engine hooks are stored as functions and passesCapabilityGate calls them rather than
    // core directly; a missing engine fails the start.
    startEngine = [] {
        core *engine = core::instance();
        if (!engine || !engine->init())
            return false;
        engine->checkCapabilities();
        engine->dumpCaps();
        return true;
    };
    // With no engine the capability word is 0, so every bit tested by the gate is missing.
    probeCapabilities = [] {
        core *engine = core::instance();
        return engine ? engine->caps() : 0u;
    };
    // The load and save hooks fail while there is no storage; runSwitch calls them on pool
    // workers.
    loadContent = [this](Document *doc) { return storage && storage->loadDocumentContent(doc); };
    saveContent = [this](Document *doc) { return storage && storage->saveDocument(doc); };
    publishCrashProperties = &CrashInstaller::propertiesChanged;
    seedRandom();
}

void Application::Private::seedRandom()
{
    // Seeded from the milliseconds since midnight. The generator is held by a shared pointer, so
    // every copy of drawRandom draws from one state.
    auto generator =
        std::make_shared<QRandomGenerator>(quint32(QTime::currentTime().msecsSinceStartOfDay()));
    drawRandom = [generator] { return generator->generate(); };
}

Application::Private::~Private() = default;

void Application::Private::noteSaveResult(Document *doc, bool saved)
{
    // The file on disk is the last complete save; the user must know the edits are not in it,
    // once per project until a save succeeds again rather than at every autosave.
    if (saved) {
        // A success clears the mark, so the next failure of this project is told again.
        unsavedProjects.remove(doc->uuid());
        return;
    }
    if (unsavedProjects.contains(doc->uuid()))
        return;
    unsavedProjects.insert(doc->uuid());
    ShellUi::instance()->showError(
        QCoreApplication::translate("Errors", "The project \"%1\" could not be saved. Its last "
                                              "saved version is kept. Check the free space on "
                                              "the disk.")
            .arg(doc->title()));
}

void Application::Private::noteSettingsSaveFailed()
{
    // At quit the window is gone and a box would stand alone on the desktop: the log keeps it.
    if (quitting) {
        // The failure still reaches the log, where it is kept after the window is gone.
        qCWarning(lcApp) << "The settings could not be saved at quit, the last saved file is kept";
        return;
    }
    ShellUi::instance()->showError(QCoreApplication::translate(
        "Errors", "The settings could not be saved. Their last saved version is kept. Check the "
                  "free space on the disk."));
}

void Application::Private::restartAutosaveTimer()
{
    SettingsProvider *settings = SettingsProvider::instance();
    // Without settings the interval is 5 minutes: 5 * 60000 = 300000 ms.
    const int minutes = settings ? int(settings->get_autosaveInterval()) : 5;
    const int interval = minutes * 60000;
    autosaveTimer.start(interval);
    qCDebug(lcApp) << "Restat autosave timer. Interval:" << interval << "msec";
}

void Application::Private::onAutosaveTimerTimeout()
{
    // Nothing is saved and the timer is not restarted: it stays stopped until a later save,
    // setting change or switch restarts it.
    if (!owner || quitting || autosaveSuspended)
        return;
    ShellUi *ui = ShellUi::instance();
    const ShellUi::PlayerState state = ui->playerState();
    // With no player the timer stays stopped.
    if (state == ShellUi::PlayerState::NoPlayer)
        return;
    if (ui->isExportRunning()) {
        qCDebug(lcApp) << "Exporting active, try again autosave after 5 minutes";
        // While an export runs, the next try comes in 5 minutes.
        autosaveTimer.start(300000);
        return;
    }
    // While the player is not paused (playing, for one), the save is put off by 30 seconds.
    if (state != ShellUi::PlayerState::Paused) {
        autosaveTimer.start(30000);
        return;
    }
    qCDebug(lcApp) << "Autosave";
    // saveCurrentDocument restarts the timer at the normal interval.
    owner->saveCurrentDocument();
}

void Application::Private::setAutosaveSuspended(bool suspended)
{
    // Records that this suspension comes from a package export; saveEvenIfSuspended reads it to
    // keep the project file unchanged meanwhile.
    packageExportRunning = suspended;
    if (owner)
        owner->setAutosaveSuspended(suspended);
}

// The storage may ask from its workers: the dialogs are made on the GUI thread before it runs
// and stay until the application goes.
bool Application::Private::isProgressCanceled()
{
    // Without the program's dialogs the call falls back to StorageUi's own implementation; the
    // progress and message methods below choose the same way.
    return storageDialogs ? storageDialogs->isProgressCanceled() : StorageUi::isProgressCanceled();
}

void Application::Private::startProgress(const QString &title)
{
    storageDialogs ? storageDialogs->startProgress(title) : StorageUi::startProgress(title);
}

void Application::Private::setProgressValue(int value)
{
    storageDialogs ? storageDialogs->setProgressValue(value) : StorageUi::setProgressValue(value);
}

void Application::Private::finishProgress()
{
    storageDialogs ? storageDialogs->finishProgress() : StorageUi::finishProgress();
}

int Application::Private::messageBox(const QString &text, const QString &title, Icon icon,
                                     const QStringList &buttons)
{
    return storageDialogs ? storageDialogs->messageBox(text, title, icon, buttons)
                          : StorageUi::messageBox(text, title, icon, buttons);
}

void Application::Private::openLinkInExplorer(const QString &path)
{
    storageDialogs ? storageDialogs->openLinkInExplorer(path) : StorageUi::openLinkInExplorer(path);
}

bool Application::Private::passesCapabilityGate()
{
    // The engine must start before its capabilities are read; a failed start shows nothing here.
    if (!startEngine())
        return false;
    const quint32 caps = probeCapabilities();
    // Capabilities are checked in order: the first missing required one records a metric, logs,
    // shows a box and stops the start, while a missing text layer only warns.
    if (!(caps & core::HardwareDevice)) {
        const char *text = "Hardware based DirectX 11 is not supported on this PC.";
        metricLine(QStringLiteral("compat"), QStringLiteral("-1"), QStringLiteral("dx11"));
        qCWarning(lcApp) << text;
        ShellUi::instance()->showError(errorsText(text));
        return false;
    }
    if (!(caps & core::SecondDevice)) {
        const char *text = "Couldn't create a critical component. Please make sure that the "
                           "latest video drivers and OS updates are installed.";
        metricLine(QStringLiteral("compat"), QStringLiteral("-1"), QStringLiteral("dx9"));
        qCWarning(lcApp) << text;
        ShellUi::instance()->showError(errorsText(text));
        return false;
    }
    if (!(caps & core::TextLayer)) {
        metricLine(QStringLiteral("compat"), QStringLiteral("-1"), QStringLiteral("directwrite"));
        qCWarning(lcApp) << "DirectWrite interfaces is not fully supported on this PC.";
    }
    return true;
}

QString Application::Private::pick(const QStringList &candidates, int *lastIndex)
{
    if (candidates.isEmpty())
        return QString();
    if (candidates.size() == 1)
        return candidates.first();
    const int count = candidates.size();
    // A random index; if it equals the last pick it is drawn again, so two consecutive picks
    // differ whenever there are at least two candidates. With 3 candidates and last index 1, a
    // draw of 7 gives 7 % 3 = 1 and is redrawn.
    int index = int(drawRandom() % quint32(count));
    while (index == *lastIndex)
        index = int(drawRandom() % quint32(count));
    *lastIndex = index;
    return candidates.at(index);
}

void Application::Private::showProgressCheck()
{
    ShellUi *ui = ShellUi::instance();
    // Never stacks a second progress over one already shown or over a modal window.
    if (ui->isProgressVisible() || ui->isModalWindowActive())
        return;
    // The progress shows once the switch has run over 500 ms with the splash gone, or at once when
    // forceProgress was set by the temporary video copies.
    const bool byTimeout = switchClock.elapsed() > 500 && !ui->isSplashVisible();
    if (!byTimeout && !forceProgress)
        return;
    qCInfo(lcApp) << "Show progress for setCurrentDocument(). Reason:"
                  << (byTimeout ? "showByTimeout" : "showOnSplashHide");
    ui->showProgress(QCoreApplication::translate("Dialog_Progress", "Load project..."));
    // progressClock measures how long the progress has been visible, for the minimum display time
    // at the end of runSwitch.
    progressClock.start();
    progressShownBySwitch = true;
}

// ---------------------------------------------------------------------------------------------
// Application

Application::Application(int &argc, char **argv)
    : VorApplication(argc, argv), d(std::make_unique<Private>(this))
{
    registerMetaTypes();
    // The built-in models exist from the start (empty); init fills them from the definitions.
    d->textPresetsModel = new MediaLibraryModel(this);
    d->transitionsModel = new MediaLibraryModel(this);
    d->effectsModel = new MediaLibraryModel(this);
    // Private is the context object, so the connection ends when Private is destroyed.
    connect(&d->autosaveTimer, &QTimer::timeout, d.get(), [this] { d->onAutosaveTimerTimeout(); });
}

Application::~Application()
{
    // With no owner, autosave timeouts and switches do nothing while the object is taken apart.
    d->owner = nullptr;
    d->autosaveTimer.stop();
    // Global instances are cleared only when they still point to this application's objects, never
    // someone else's.
    if (StorageUi::instance() == d.get())
        StorageUi::setInstance(nullptr);
    if (d->shellUi && ShellUi::instance() == d->shellUi.get())
        ShellUi::setInstance(nullptr);
    if (d->libraryUi && LibraryUi::instance() == d->libraryUi.get())
        LibraryUi::setInstance(nullptr);
    // An export still running, or a cancelled one still dropping its file, draws with the
    // engine: it ends before the engine goes.
    mediaencoder::instance()->shutdown();
    // Private, with its dialogs and timer, goes after the encoder has stopped and before the
    // engine shuts down.
    d.reset();
    if (core *engine = core::instance())
        engine->shutdown();
    qCInfo(lcApp) << "App finished normally";
}

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

bool Application::init()
{
    TraceLogger trace(QStringLiteral("Init app"), "Application::init", lcApp(), QtInfoMsg);
    // The refusal boxes need the program's windows even when no main window follows.
    installShellDialogs();
    // A refused start returns false after the box has been shown.
    if (!d->passesCapabilityGate())
        return false;
    // Seeded again at init.
    d->seedRandom();

    {
        // The repositories live only in this block, so each model takes what it needs from them
        // during setRepository.
        TextPresetsRepository textPresets;
        TransitionsRepository transitions;
        EffectRepository effects;
        d->textPresetsModel->setRepository(&textPresets);
        d->transitionsModel->setRepository(&transitions);
        d->effectsModel->setRepository(&effects);
    }
    // Favourites of transitions and effects are kept by savers parented to the application; each
    // gets a factory that makes a new repository when it writes.
    new FavoritesSaver(
        d->transitionsModel, [] { return std::make_unique<TransitionsRepository>(); }, 1000, this);
    new FavoritesSaver(
        d->effectsModel, [] { return std::make_unique<EffectRepository>(); }, 1000, this);
    // Maintenance mode switches the library models' diagnostic tool tips on and off.
    connect(this, &Application::maintenanceModeStateChanged, this,
            &MediaLibraryModel::setDiagnosticToolTips);

    // The storage exists from here on, which is what setCurrentDocument checks to tell a started
    // application from one before init.
    d->storage = new DocumentsStorage(this);
    // A save hands its file over and returns; whether the file reached the disk comes later.
    // A rename's failure is told by the title's editor, which takes the title back.
    connect(d->storage, &DocumentsStorage::documentWritten, d.get(),
            [this](Document *doc, DocumentsStorage::SaveKind kind, bool ok) {
                if (kind == DocumentsStorage::SaveKind::Content)
                    d->noteSaveResult(doc, ok);
            });
    // Private answers the storage's dialog calls, passing them to the program's dialogs.
    StorageUi::setInstance(d.get());
    if (SettingsProvider *settings = SettingsProvider::instance()) {
        connect(settings, &SettingsProvider::autosaveIntervalChanged, d.get(),
                [this] { d->restartAutosaveTimer(); });
        connect(settings, &SettingsProvider::saveFailed, d.get(),
                [this] { d->noteSettingsSaveFailed(); });
    }
    // Without a UI registry the window, the progress dialog and the translations are skipped.
    if (VorUi *registry = ui()) {
        registry->createMainWindowIfNotExists();
        // Workers ask the progress dialog for their cancel flag: it is made here, on the GUI
        // thread, over the main window.
        if (auto *programUi = qobject_cast<Ui *>(registry))
            programUi->progressDialog();
        translateUi();
        // A failed shell execute is recorded as the metric "err0" with empty fields.
        connect(registry, &VorUi::shellExecuteFailed, this,
                [] { metricLine(QStringLiteral("err0"), QString(), QString()); });
    }
    // At quit, handleAboutToQuit saves and flushes before the event loop ends.
    connect(this, &QCoreApplication::aboutToQuit, this, &Application::handleAboutToQuit);
    return true;
}

void Application::installShellDialogs()
{
    // Runs once: init calls it, and a second call keeps the dialogs already made.
    if (d->shellUi)
        return;
    d->shellUi = std::make_unique<AppShellUi>();
    d->storageDialogs = std::make_unique<AppStorageUi>();
    d->libraryUi = std::make_unique<AppLibraryUi>();
    // The shell and library dialogs are registered globally; the destructor clears them.
    ShellUi::setInstance(d->shellUi.get());
    LibraryUi::setInstance(d->libraryUi.get());
}

bool Application::isMainWindowNeeded()
{
    return true;
}

VorUi *Application::createUi()
{
    return new Ui(this);
}

VorStyle *Application::createStyle()
{
    return new Style(QApplication::style());
}

MediaLibraryModel *Application::libraryModel(Enums::ClipType type) const
{
    // Media clips come from the current project's own library, so there is none without a current
    // project.
    switch (type) {
    case Enums::VideoClip:
    case Enums::AudioClip:
    case Enums::PhotoClip:
    case Enums::ColorClip: {
        Document *doc = d->currentDocument.data();
        return doc ? doc->mediaLibraryModel() : nullptr;
    }
    case Enums::TextClip:
        return d->textPresetsModel;
    case Enums::TransitionClip:
        return d->transitionsModel;
    case Enums::EffectClip:
        return d->effectsModel;
    default:
        return nullptr;
    }
}

QVariant Application::libraryItemData(Enums::ClipType type, const QString &itemUuid, int role) const
{
    MediaLibraryModel *model = libraryModel(type);
    if (!model)
        return QVariant();
    // An unknown clip type, or a media type with no current project, gives an empty variant.
    return model->dataForUuid(itemUuid, role);
}

Document *Application::currentDocument() const
{
    return d->currentDocument.data();
}

DocumentsStorage *Application::documentsStorage() const
{
    return d->storage;
}

void Application::setCurrentDocument(Document *doc)
{
    TraceLogger trace(QStringLiteral("Change document"), "Application::setCurrentDocument", lcApp(),
                      QtInfoMsg);
    // While a hold is active only the latest request is kept. heldSwitchToNull tells an explicit
    // null apart from a project that was deleted meanwhile, whose guarded pointer has turned null.
    if (d->switchHolds > 0) {
        qCInfo(lcApp) << "Document switch held; it runs when the running edit has ended";
        d->heldSwitch = doc;
        d->heldSwitchAsked = true;
        d->heldSwitchToNull = !doc;
        return;
    }
    if (!d->storage) {
        // Before init there is no storage: the application only tracks the document, whose
        // content is what it holds in memory; tools and tests set and clear it.
        if (doc == d->currentDocument.data())
            return;
        d->currentDocument = doc;
        emit currentDocumentChanged(doc);
        return;
    }
    // Once the storage exists a null project is refused and the current one stays.
    if (!doc) {
        qCCritical(lcApp) << "Trying to set null document";
        return;
    }
    if (d->switching) {
        // Asked for while the pump of a running switch delivered a timer or a queued call: the
        // running switch ends first, the latest request then runs on its own.
        qCInfo(lcApp) << "Document switch asked during a switch; it runs after the current one";
        // Only the latest request is kept; earlier pending ones are dropped.
        d->pendingSwitch = doc;
        return;
    }
    // switching stays set until every request made during the runs has been served.
    d->switching = true;
    d->runSwitch(doc);
    // Each run may collect a new request through its event pump; the loop serves it before
    // clearing the flag.
    while (Document *next = d->pendingSwitch.data()) {
        d->pendingSwitch = nullptr;
        d->runSwitch(next);
    }
    d->switching = false;
}

void Application::holdDocumentSwitch(bool hold)
{
    // Holds nest: each hold needs its own release.
    if (hold) {
        ++d->switchHolds;
        return;
    }
    // A release with no hold active is ignored.
    if (d->switchHolds <= 0)
        return;
    // Only the last release runs a held switch, and only when one was asked for.
    if (--d->switchHolds > 0 || !d->heldSwitchAsked)
        return;
    d->heldSwitchAsked = false;
    // The held request is copied and cleared before scheduling, so a new hold starts clean.
    const QPointer<Document> next = d->heldSwitch;
    const bool toNull = d->heldSwitchToNull;
    d->heldSwitch = nullptr;
    // The holder is still on the stack: the switch runs once it has returned.
    QTimer::singleShot(0, this, [this, next, toNull] {
        // A project deleted during the hold leaves next null without toNull, and then nothing
        // switches.
        if (next || toNull)
            setCurrentDocument(next.data());
    });
}

void Application::Private::runSwitch(Document *doc)
{
    Application *app = owner;
    // No owner, or the project already current: nothing to do.
    if (!app || doc == currentDocument.data())
        return;

    // switchClock is read by showProgressCheck for its 500 ms threshold.
    switchClock.start();
    forceProgress = false;
    progressShownBySwitch = false;
    ShellUi *ui = ShellUi::instance();
    // A local timer checking every 50 ms whether to show progress; it only fires through the event
    // pumping below.
    QTimer progressTimer;
    progressTimer.setInterval(50);
    connect(&progressTimer, &QTimer::timeout, this, [this] { showProgressCheck(); });
    progressTimer.start();

    Document *previous = currentDocument.data();
    // Both the old and the new project's caches count as open during the switch, so the preview
    // cache clean-up leaves them alone.
    setOpenPreviewCaches({previous, doc});
    // Autosave is held off during the switch and restarted at its end.
    if (!autosaveSuspended) {
        autosaveSuspended = true;
        autosaveTimer.stop();
    }

    // Runs a task on the global pool while the GUI keeps painting; user input only reaches the
    // windows while the progress dialog shows.
    auto runAndPump = [ui](QFuture<bool> future, bool allowInput) {
        // Pumps events for up to 20 ms at a time, sleeping 1 ms between rounds, until the worker
        // ends.
        while (!future.isFinished()) {
            const bool input = allowInput && ui->isProgressVisible();
            QCoreApplication::processEvents(
                input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 20);
            if (!future.isFinished())
                QThread::msleep(1);
        }
        return future.result();
    };

    DocumentsStorage *store = storage;
    // The storage pointer and the load hook are copied, so the worker reads nothing from Private.
    const std::function<bool(Document *)> load = loadContent;
    const bool loaded =
        runAndPump(QtConcurrent::run([store, load, doc] {
                       TraceLogger loadTrace(QStringLiteral("Load document"),
                                             "Application::setCurrentDocument", lcApp(), QtInfoMsg);
                       // A failed load drops whatever content it left in memory.
                       if (!load(doc)) {
                           if (store)
                               store->unloadDocumentContent(doc);
                           return false;
                       }
                       return true;
                   }),
                   true);

    // After the load only the project now shown keeps its cache marked open.
    setOpenPreviewCaches({loaded ? doc : previous});
    if (loaded) {
        currentDocument = doc;
        // Only platforms whose decoder cannot read "mts" videos need the re-containered copies.
        if (!plat::sysinfo::kNewestWindowsBehaviour)
            app->onUpdateTempVideos(doc);
        qCInfo(lcApp) << "New document loaded. Notify documentChanged()";
        emit app->currentDocumentChanged(doc);
        // The path is taken from the storage, so it is the file of the project just loaded.
        emit app->currentDocumentPathChanged(storage->documentFilePath(doc));
        if (SettingsProvider *settings = SettingsProvider::instance())
            settings->set_lastOpenedDocUuid(doc->uuid());
        if (previous) {
            // The save of the previous project cannot be cancelled from the progress dialog.
            ui->setProgressCancelEnabled(false);
            // A guarded pointer may only be read on the thread that deletes its object, so the
            // worker gets the plain one: a project lives as long as the storage that owns it,
            // which outlives the switch, even when it is removed from the list meanwhile.
            QPointer<Document> guarded(previous);
            const std::function<bool(Document *)> save = saveContent;
            const bool saved = runAndPump(
                QtConcurrent::run([save, previous] {
                    TraceLogger saveTrace(QStringLiteral("Save previous document"),
                                          "Application::setCurrentDocument", lcApp(), QtInfoMsg);
                    return save(previous);
                }),
                false);
            // A save that could not even be handed over is logged and told once here; one that
            // was is told when its write ends.
            if (guarded && !saved) {
                qCWarning(lcApp) << "Can't save the previous document" << guarded->uuid();
                noteSaveResult(guarded.data(), false);
            }
        }
        // The project now current is the one the next start opens: it reaches the disk with the
        // switch, where a failure is told, rather than on some later turn of the loop.
        if (SettingsProvider *settings = SettingsProvider::instance())
            settings->sync();
    } else {
        qCWarning(lcApp) << "Can't load document" << doc->uuid();
        ui->showError(QCoreApplication::translate("Errors",
                                                  "The project \"%1\" could not be opened. It "
                                                  "stays in the list of projects.")
                          .arg(doc->title()));
    }

    progressTimer.stop();
    // The progress stays at least a little while: visible under 500 ms gives a 500 ms delay, so
    // 200 ms visible still finishes after 500, and 800 ms visible finishes at once. A progress not
    // shown by this switch counts as 0 ms.
    if (ui->isProgressVisible()) {
        // Pending events run once more before the progress is finished.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const qint64 visible = progressShownBySwitch ? progressClock.elapsed() : 0;
        const int delay = visible < 500 ? 500 : 0;
        qCInfo(lcApp) << "Progress visibility time:" << visible << "Finish progress after" << delay;
        ui->finishProgress(delay);
    }
    // Autosave is cleared and its timer restarted at the settings' interval.
    if (autosaveSuspended) {
        autosaveSuspended = false;
        restartAutosaveTimer();
    }
}

void Application::Private::setOpenPreviewCaches(std::initializer_list<Document *> docs)
{
    QStringList folders;
    for (Document *doc : docs) {
        // A null project, or one without a cache folder, adds nothing.
        const QString folder =
            doc && storage ? storage->getCommonPreviewCacheFolderPath(doc) : QString();
        if (!folder.isEmpty())
            folders.append(folder);
    }
    // The list is replaced under the mutex that cleanupPreviewCache takes for each folder.
    QMutexLocker lock(&previewCacheMutex);
    openPreviewCaches = folders;
}

void Application::saveCurrentDocument()
{
    // While suspended nothing is saved and the timer is not restarted.
    if (d->autosaveSuspended)
        return;
    d->autosaveTimer.stop();
    // The result of a write handed over comes with the storage's documentWritten.
    Document *doc = d->currentDocument.data();
    // A false return means the write could not be handed over and is told at once; a null current
    // project saves nothing but still restarts the timer.
    if (doc && !d->storage->saveDocument(doc))
        d->noteSaveResult(doc, false);
    d->restartAutosaveTimer();
}

void Application::setAutosaveSuspended(bool suspended)
{
    // A repeated value changes nothing, so the timer is not restarted by it.
    if (d->autosaveSuspended == suspended)
        return;
    d->autosaveSuspended = suspended;
    if (suspended)
        d->autosaveTimer.stop();
    else
        d->restartAutosaveTimer();
}

bool Application::isAutosaveSuspended() const
{
    return d->autosaveSuspended;
}

void Application::Private::saveEvenIfSuspended()
{
    // The user's last edits are saved even while a dialog holds autosave back; only a package
    // export, which is reading the project's folder, keeps the file as it is.
    if (autosaveSuspended && !packageExportRunning) {
        // Lifted for the call because saveCurrentDocument returns without saving while suspended,
        // then set back.
        autosaveSuspended = false;
        owner->saveCurrentDocument();
        autosaveSuspended = true;
    } else {
        owner->saveCurrentDocument();
    }
}

void Application::handleAboutToQuit()
{
    // quitting stops autosave timeouts and sends a settings save failure to the log instead of a
    // box.
    d->quitting = true;
    d->saveEvenIfSuspended();
    d->autosaveTimer.stop();
    // Nothing handed over is lost at quit, and a write that fails now is still told: its result
    // is taken in before the loop ends.
    plat::files::DiskWriter::instance()->flush();
    if (d->storage)
        QCoreApplication::sendPostedEvents(d->storage, QEvent::MetaCall);
    sendSourceFormats();
    // Waits up to 10000 ms for the queued metrics to be sent.
    MetricSender::waitForSendAll(10000);
}

void Application::handleLowMemory()
{
    qCWarning(lcApp) << "Low memory: saving the current project";
    d->saveEvenIfSuspended();
    ShellUi::instance()->showError(QCoreApplication::translate(
        "Errors", "The computer is running out of memory. Close other programs, or restart "
                  "the editor."));
}

void Application::restoreLastSession()
{
    TraceLogger trace(QStringLiteral("Restore last session"), "Application::restoreLastSession",
                      lcApp(), QtInfoMsg);
    // The project list is read from disk before it is searched.
    d->storage->loadDocuments();
    const DocumentsStorage::DocumentsList docs =
        d->storage->documents(DocumentsStorage::ModifiedDescending);
    SettingsProvider *settings = SettingsProvider::instance();
    const QString lastUuid = settings ? settings->get_lastOpenedDocUuid() : QString();
    Document *named = nullptr;
    if (!lastUuid.isEmpty()) {
        for (Document *doc : docs) {
            if (doc->uuid() == lastUuid) {
                named = doc;
                break;
            }
        }
    }
    if (named)
        setCurrentDocument(named);
    else if (!docs.isEmpty())
        setCurrentDocument(docs.first());
    // When nothing became current (no projects, or the load failed), a new project is made and
    // opened.
    if (!d->currentDocument)
        d->storage->createAndOpenDocument();
}

void Application::setCrashProperty(const QString &name, const QString &value)
{
    // The crash layer's copy changes under the same lock, so the last change is the one it
    // holds whichever thread gets there first.
    QMutexLocker lock(&d->crashPropertiesMutex);
    d->crashProperties.insert(name, value);
    // The whole map is published after each change.
    d->publishCrashProperties(d->crashProperties);
}

void Application::removeCrashProperty(const QString &name)
{
    QMutexLocker lock(&d->crashPropertiesMutex);
    // Published only when the name was there to remove.
    if (d->crashProperties.remove(name))
        d->publishCrashProperties(d->crashProperties);
}

const QHash<QString, QString> *Application::crashProperties()
{
    QMutexLocker lock(&d->crashPropertiesMutex);
    return &d->crashProperties;
}

int Application::offerCrashReports(const QString &reportFolder, const QSslConfiguration &ssl)
{
    const QVector<CrashInstaller::PendingReport> reports =
        CrashInstaller::collectReports(reportFolder);
    // No reports: nothing is asked and 0 is returned.
    if (reports.isEmpty())
        return 0;
    SettingsProvider *settings = SettingsProvider::instance();
    const QUrl url(settings ? settings->get_crashReportUrl() : QString());
    // Without an allowed address the reports stay on disk, the user is not asked and 0 is
    // returned.
    if (!CrashReportSender::isAllowedUrl(url)) {
        qCInfo(lcApp) << "Crash reports kept on disk, no https address to send them to:"
                      << reports.size();
        return 0;
    }
    CrashReportSender sender;
    sender.setSslConfiguration(ssl);
    ShellUi *ui = ShellUi::instance();
    return CrashInstaller::offerReports(
        reports,
        [ui](const CrashInstaller::PendingReport &report) {
            // The user is asked about each report with its summary and files.
            return ui->askSendCrashReport(report.summary, report.files);
        },
        [&sender, &url](const CrashInstaller::PendingReport &report) {
            return sender.send(report, url, 60000);
        });
}

bool Application::maintenanceMode() const
{
    return d->maintenanceMode;
}

void Application::setMaintenanceMode(bool on)
{
    // Setting the same value emits nothing.
    if (d->maintenanceMode == on)
        return;
    d->maintenanceMode = on;
    emit maintenanceModeStateChanged(on);
}

bool Application::isMaintenanceModeAvailable() const
{
    return true;
}

Qt::KeyboardModifiers Application::maintenanceModeModifiers() const
{
    return Qt::ControlModifier | Qt::AltModifier;
}

QString Application::maintenanceModeCode() const
{
    return QStringLiteral("plank");
}

QString Application::randomTransitionUuid()
{
    QStringList candidates;
    MediaLibraryModel *model = d->transitionsModel;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QString uuid = model->itemAt(model->index(row, 0)).uuid;
        // Every transition is a candidate except the "none" and "random" items.
        if (uuid != kNoTransitionUuid && uuid != kRandomTransitionUuid)
            candidates.append(uuid);
    }
    return d->pick(candidates, &d->lastTransitionIndex);
}

QString Application::randomMotionEffectUuid()
{
    QStringList candidates;
    MediaLibraryModel *model = d->effectsModel;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const MediaLibraryItem item = model->itemAt(model->index(row, 0));
        // Only effects in the motion folder count, again without the "none" and "random" items.
        if (item.folders.contains(kMotionFolderUuid) && item.uuid != kNoEffectUuid &&
            item.uuid != kRandomEffectUuid)
            candidates.append(item.uuid);
    }
    return d->pick(candidates, &d->lastMotionEffectIndex);
}

// ---------------------------------------------------------------------------------------------
// Preview-cache clean-up

Application::PreviewCacheSnapshot Application::previewCacheSnapshot() const
{
    PreviewCacheSnapshot snapshot;
    // Without storage the snapshot is empty and the clean-up finds nothing.
    if (!d->storage)
        return snapshot;
    const DocumentsStorage::DocumentsList docs =
        d->storage->documents(DocumentsStorage::ModifiedAscending);
    for (Document *doc : docs) {
        PreviewCacheEntry entry;
        entry.folder = d->storage->getCommonPreviewCacheFolderPath(doc);
        entry.modified = doc->modifiedTime();
        entry.current = doc == d->currentDocument.data();
        snapshot.append(entry);
    }
    return snapshot;
}

void Application::cleanupPreviewCache()
{
    cleanupPreviewCache(previewCacheSnapshot());
}

bool Application::isPreviewCacheFileName(const QString &name)
{
    // 42 characters: a braced uuid of 38 plus ".dat", case-sensitive.
    if (name.size() != 42 || !name.endsWith(QLatin1String(".dat"), Qt::CaseSensitive))
        return false;
    const QString stem = name.left(38);
    // The opening brace is required and the rest must parse as a uuid; other files in the folder
    // are never taken.
    return stem.startsWith(QLatin1Char('{')) && !QUuid::fromString(stem).isNull();
}

namespace {

// The cache files of one project folder: regular files with our names only, never links.
QFileInfoList previewCacheFiles(const QString &folder)
{
    QFileInfoList files;
    if (folder.isEmpty())
        return files;
    const QFileInfo dirInfo(folder);
    // A folder that is missing, not a folder, or a link gives no files.
    if (!dirInfo.isDir() || dirInfo.isSymLink())
        return files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink() && Application::isPreviewCacheFileName(entry.fileName()))
            files.append(entry);
    }
    return files;
}

} // namespace

void Application::cleanupPreviewCache(const PreviewCacheSnapshot &snapshot)
{
    const QDateTime cutOff = QDateTime::currentDateTime().addDays(-kPreviewCacheAgeDays);
    PreviewCacheSnapshot candidates = snapshot; // oldest first
    // With the list oldest first, entries are dropped from the newest end until the last one is
    // older than the cut-off, so every remaining project is older than kPreviewCacheAgeDays.
    while (!candidates.isEmpty() && !(candidates.last().modified < cutOff))
        candidates.removeLast();

    qint64 total = 0;
    for (const PreviewCacheEntry &entry : qAsConst(candidates)) {
        for (const QFileInfo &file : previewCacheFiles(entry.folder))
            total += file.size();
    }
    // Only when the old projects' caches together pass kPreviewCacheLimit is anything deleted.
    if (total <= kPreviewCacheLimit)
        return;

    // The snapshot may be older than the last project switch: what is open now is asked for
    // each folder, under the lock a switch takes.
    Application *app = instance();
    qint64 freed = 0;
    for (const PreviewCacheEntry &entry : qAsConst(candidates)) {
        // One lock per folder; with no application the locker gets a null mutex and locks nothing.
        QMutexLocker lock(app ? &app->d->previewCacheMutex : nullptr);
        // The current project's cache, and any folder open now, are skipped.
        if (!entry.current && !(app && app->d->openPreviewCaches.contains(entry.folder))) {
            for (const QFileInfo &file : previewCacheFiles(entry.folder)) {
                const qint64 size = file.size();
                // Only files actually removed are taken off the total and counted as freed.
                if (QFile::remove(file.absoluteFilePath())) {
                    total -= size;
                    freed += size;
                }
            }
        }
        lock.unlock();
        // Deletion goes oldest project first and stops once the total is back under the limit.
        if (total <= kPreviewCacheLimit)
            break;
    }
    if (freed > 0) {
        // Whole MiB, rounded down: 3.5 MiB freed is reported as 3.
        const qint64 mib = freed / 1048576;
        metricLine(QStringLiteral("pr_cache_cln"), QString::number(mib));
        qCInfo(lcApp) << "preview cache storage cleanup:" << mib << "Mb";
    }
}

// ---------------------------------------------------------------------------------------------
// Temporary videos

void Application::onUpdateTempVideos(Document *doc)
{
    if (!doc)
        return;
    QDir dir(VorApplication::appDataDir());
    if (!dir.mkpath(QStringLiteral("vtemp")) || !dir.cd(QStringLiteral("vtemp"))) {
        qCWarning(lcApp) << "Can't create temp path for videos!";
        return;
    }
    QUuid owner;
    QByteArray ownerText;
    // .current holds, on its first line, the uuid of the project whose copies the folder holds; up
    // to 256 bytes are read.
    if (plat::files::readRegularFile(dir.filePath(QStringLiteral(".current")), 256, &ownerText))
        owner = QUuid::fromString(QString::fromUtf8(ownerText.split('\n').value(0)).trimmed());
    // With no owner, or another project's, every file named like a copy is removed first.
    if (owner.isNull() || owner != QUuid::fromString(doc->uuid())) {
        // Copies of another project; only files named like our copies are removed.
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            // 42 characters: a braced uuid of 38 plus ".mp4".
            if (name.endsWith(QLatin1String(".mp4")) && name.size() == 42 &&
                !QUuid::fromString(name.left(38)).isNull())
                QFile::remove(entry.absoluteFilePath());
        }
    }

    // One copy per source: order keeps the first-seen order, and a source listed twice keeps the
    // last item's uuid.
    QHash<QString, QString> copies; // source path -> item uuid
    QStringList order;
    if (MediaLibraryModel *model = doc->mediaLibraryModel()) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const QString path = index.data(MediaLibraryModel::FilePathRole).toString();
            const QString uuid = index.data(MediaLibraryModel::UuidRole).toString();
            const QFileInfo info(path);
            // Only existing files with an "mts" suffix, in any case, are copied.
            if (path.isEmpty() || !info.exists() ||
                info.suffix().compare(QLatin1String("mts"), Qt::CaseInsensitive) != 0)
                continue;
            if (!copies.contains(path))
                order.append(path);
            copies.insert(path, uuid);
        }
    }
    for (const QString &source : qAsConst(order)) {
        const QString uuid = copies.value(source);
        // An item without a valid uuid gets no copy.
        if (QUuid::fromString(uuid).isNull())
            continue;
        const QString copy = dir.filePath(uuid + QStringLiteral(".mp4"));
        // A copy over 4096 bytes counts as done; a missing one has size 0 and is made.
        if (QFileInfo(copy).size() > 4096)
            continue;
        // A local loop waits for the remuxer to finish or fail, or for 20 seconds to pass.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        auto *remuxer = new ffmpegremuxer(source, copy);
        connect(remuxer, &ffmpegremuxer::done, &loop, &QEventLoop::quit);
        connect(remuxer, &ffmpegremuxer::failed, &loop, &QEventLoop::quit);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // forceProgress lets the switch's progress show while the copy runs.
        d->forceProgress = true;
        timer.start(20000);
        remuxer->run();
        // A remuxer that has already finished skips the wait.
        if (!remuxer->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Disconnected before deletion, so no late signal reaches the loop.
        remuxer->disconnect();
        delete remuxer;
    }

    QString error;
    // The owner is written after the copies, so the next call sees whose copies are in the folder.
    if (!plat::files::AtomicFile::writeAll(dir.filePath(QStringLiteral(".current")),
                                           doc->uuid().toUtf8(), &error))
        qCWarning(lcApp) << "Can't write the owner of the temp videos:" << error;
}

// ---------------------------------------------------------------------------------------------
// Suffixes

QStringList exportExtensions()
{
    return {QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mp3")};
}

QStringList supportedAudioExtensions()
{
    return {QStringLiteral("mp3"), QStringLiteral("wav"),  QStringLiteral("ac3"),
            QStringLiteral("dts"), QStringLiteral("flac"), QStringLiteral("alac"),
            QStringLiteral("m4a")};
}

QStringList supportedImageExtensions()
{
    // Image suffixes come from the Qt image plugins present at run time, so the list can differ
    // between installations.
    QStringList result;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        result.append(QString::fromLatin1(format));
    return result;
}

QStringList supportedVideoExtensions()
{
    return {QStringLiteral("mov"),  QStringLiteral("mp4"), QStringLiteral("avi"),
            QStringLiteral("webm"), QStringLiteral("vob"), QStringLiteral("mts"),
            QStringLiteral("mkv"),  QStringLiteral("m4v"), QStringLiteral("mpg"),
            QStringLiteral("mpeg"), QStringLiteral("wmv"), QStringLiteral("m2ts")};
}

QString projectPackageSuffix()
{
    return QString::fromLatin1(ProjectPackage::kFileSuffix);
}
