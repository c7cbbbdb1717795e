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

class DocumentsStorage;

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
    void onAutosaveTimerTimeout();
    void showProgressCheck();
    void saveEvenIfSuspended();

    // StorageUi: the package export suspends autosave while it reads the project's folder.
    void setAutosaveSuspended(bool suspended) override;

    Application *owner;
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

    // The running project switch.
    QElapsedTimer switchClock;
    QElapsedTimer progressClock;
    bool progressShownBySwitch = false;
};
