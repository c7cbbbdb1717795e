#pragma once

#include "application.h"
#include "project/storageui.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class DocumentsStorage;
class LibraryUi;
class ShellUi;

// The application's state. It also answers the project storage's autosave switch, so that a
// package export is known while it writes the project's folder.
class Application::Private : public QObject, public StorageUi
{
    Q_OBJECT
public:
    explicit Private(Application *owner);
    ~Private() override;

    void restartAutosaveTimer();
    // Tells the user when a save failed and the last saved project stays on disk.
    void noteSaveResult(Document *doc, bool saved);
    void noteSettingsSaveFailed();
    void onAutosaveTimerTimeout();
    void showProgressCheck();
    // The capability checks of start-up: false, with the user told, when the machine cannot run
    // the program.
    bool passesCapabilityGate();
    // One uuid of the candidates, never the one at the index drawn last time while there are
    // two or more.
    QString pick(const QStringList &candidates, int *lastIndex);
    // Seeded with the milliseconds since midnight.
    void seedRandom();
    void runSwitch(Document *doc);
    // Marks the preview caches of these projects (null ones skipped) as the open ones.
    void setOpenPreviewCaches(std::initializer_list<Document *> docs);
    void saveEvenIfSuspended();

    // StorageUi: the package export suspends autosave while it reads the project's folder; the
    // rest goes to the program's dialogs once they are installed.
    void setAutosaveSuspended(bool suspended) override;
    bool isProgressCanceled() override;
    void startProgress(const QString &title) override;
    void setProgressValue(int value) override;
    void finishProgress() override;
    int messageBox(const QString &text, const QString &title, Icon icon,
                   const QStringList &buttons) override;
    void openLinkInExplorer(const QString &path) override;

    Application *owner;
    std::unique_ptr<ShellUi> shellUi;
    std::unique_ptr<StorageUi> storageDialogs;
    std::unique_ptr<LibraryUi> libraryUi;
    DocumentsStorage *storage = nullptr;
    MediaLibraryModel *textPresetsModel = nullptr;
    MediaLibraryModel *transitionsModel = nullptr;
    MediaLibraryModel *effectsModel = nullptr;
    QPointer<Document> currentDocument;
    // Projects whose last save failed and was reported.
    QSet<QString> unsavedProjects;
    QTimer autosaveTimer;
    bool quitting = false;
    bool autosaveSuspended = false;
    bool packageExportRunning = false;
    bool forceProgress = false;
    QHash<QString, QString> crashProperties;
    QMutex crashPropertiesMutex;
    bool maintenanceMode = false;

    // What the rest of the program sees of the engine, storage and crash layer; tests put their
    // own in place before init.
    std::function<bool()> startEngine;
    std::function<quint32()> probeCapabilities;
    std::function<bool(Document *)> loadContent;
    std::function<bool(Document *)> saveContent;
    std::function<void(const QHash<QString, QString> &)> publishCrashProperties;
    // Random numbers of the motion-effect and transition picks.
    std::function<quint32()> drawRandom;
    int lastTransitionIndex = -1;
    int lastMotionEffectIndex = -1;

    // The running project switch.
    QElapsedTimer switchClock;
    QElapsedTimer progressClock;
    bool progressShownBySwitch = false;
    // Switches never nest: one asked for while another runs waits for it.
    bool switching = false;
    QPointer<Document> pendingSwitch;
    // Switches asked for while an edit holds them (holdDocumentSwitch).
    int switchHolds = 0;
    bool heldSwitchAsked = false;
    bool heldSwitchToNull = false;
    QPointer<Document> heldSwitch;

    // The preview-cache folders of the current project and of one being opened, which the
    // clean-up on main's pool must leave alone. A switch changes them under the mutex and the
    // clean-up deletes a folder's files under it, so a project never becomes current while its
    // files are being deleted.
    QMutex previewCacheMutex;
    QStringList openPreviewCaches;
};
