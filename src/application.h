#pragma once

#include "document/types.h"
#include "vordesktopapp/vorapplication.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class Document;
class DocumentsStorage;
class MediaLibraryModel;
class QSslConfiguration;

// The program's application object: the current project, the built-in libraries, autosave,
// crash-report properties and the preview-cache housekeeping.
class Application : public VorApplication
{
    Q_OBJECT
public:
    // What the preview-cache clean-up needs of one project, taken on the GUI thread.
    struct PreviewCacheEntry
    {
        QString folder; // the project's common preview-cache folder
        QDateTime modified;
        bool current = false;
    };
    using PreviewCacheSnapshot = QVector<PreviewCacheEntry>;

    // The size the old projects' preview caches may keep together, and the age that makes a
    // project old.
    static constexpr qint64 kPreviewCacheLimit = Q_INT64_C(2147483648);
    static constexpr int kPreviewCacheAgeDays = 10;

    Application(int &argc, char **argv);
    ~Application() override;

    // The running application object; null when the process has another one.
    static Application *instance();

    // Engine, built-in libraries, project storage and autosave. False when the machine lacks
    // what the program needs.
    bool init() override;
    bool isMainWindowNeeded() override;
    // The program's UI registry; none exists before the main window does.
    VorUi *createUi() override;
    // The program's look, over the platform style Qt chose.
    VorStyle *createStyle() override;

    // The library that serves a clip type: the current project's own library for media and
    // colours, the built-in models for texts, transitions and effects; null otherwise.
    MediaLibraryModel *libraryModel(Enums::ClipType type) const;
    QVariant libraryItemData(Enums::ClipType type, const QString &itemUuid, int role) const;

    Document *currentDocument() const;
    void setCurrentDocument(Document *document);
    // While held (holds nest), a switch asked for waits and runs on a later turn after the last
    // hold ends; the latest request wins.
    void holdDocumentSwitch(bool hold);
    DocumentsStorage *documentsStorage() const;

    void saveCurrentDocument();
    void setAutosaveSuspended(bool suspended);
    bool isAutosaveSuspended() const;
    void restoreLastSession();
    // After the low-memory reserve was given back: saves the current project while that is
    // still possible and tells the user that memory is low.
    void handleLowMemory();

    // Any thread.
    void setCrashProperty(const QString &name, const QString &value);
    void removeCrashProperty(const QString &name);
    const QHash<QString, QString> *crashProperties();

    // Reports of earlier crashes: completed, and each sent only when the user agrees and the
    // configured address is https; otherwise they stay on disk. Returns how many were sent.
    int offerCrashReports(const QString &reportFolder, const QSslConfiguration &ssl);

    bool maintenanceMode() const;
    void setMaintenanceMode(bool on);
    bool isMaintenanceModeAvailable() const;
    // Held while the code is typed on the main window.
    Qt::KeyboardModifiers maintenanceModeModifiers() const;
    QString maintenanceModeCode() const;

    // A built-in transition or motion effect at random, never the one of the previous call
    // while there are two or more to choose from; empty when there is none.
    QString randomTransitionUuid();
    QString randomMotionEffectUuid();

    // Frees the preview caches of old projects while they hold more than the limit. The
    // snapshot form runs on any thread.
    PreviewCacheSnapshot previewCacheSnapshot() const;
    void cleanupPreviewCache();
    static void cleanupPreviewCache(const PreviewCacheSnapshot &snapshot);
    // "{uuid}.dat" in either letter case: the only names the clean-up deletes.
    static bool isPreviewCacheFileName(const QString &name);

public slots:
    // Keeps re-containered copies of the document's "mts" videos in "vtemp"; only platforms whose
    // decoder cannot read them need it, so the project switch does not call it here.
    void onUpdateTempVideos(Document *doc);

signals:
    void currentDocumentChanged(Document *doc);
    void currentDocumentPathChanged(const QString &path);
    void maintenanceModeStateChanged(bool val);

private:
    void handleAboutToQuit();
    // The boxes, progress and answers the storage, the library import and the shell ask for.
    void installShellDialogs();

    class Private;
    std::unique_ptr<Private> d;

    friend class tst_Application;
};

QStringList exportExtensions();
QStringList supportedAudioExtensions();
QStringList supportedImageExtensions();
QStringList supportedVideoExtensions();
QString projectPackageSuffix();
