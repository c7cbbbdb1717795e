#pragma once

#include "document/types.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

class Document;

// The program's projects: one folder per project under the application data folder, listed at
// start, created, duplicated, removed, loaded, saved, exported and imported. Owns every listed
// document. Called on the GUI thread; loading and saving also run on pool tasks.
class DocumentsStorage : public QObject
{
    Q_OBJECT
public:
    using DocumentsList = QVector<Document *>;

    enum DocumentsOrder {
        CreatedAscending = 0,
        CreatedDescending = 1,
        ModifiedAscending = 2,
        ModifiedDescending = 3
    };

    enum ExportDocumentMode { Full = 0, UsedOnly = 1 };
    Q_ENUM(ExportDocumentMode)

    // What a save handed over: the whole document or only its meta (a rename).
    enum class SaveKind { Content, Meta };
    Q_ENUM(SaveKind)

    explicit DocumentsStorage(QObject *parent = nullptr);
    ~DocumentsStorage() override;

    void loadDocuments();
    DocumentsList documents(int order) const;
    DocumentsList allDocuments() const;

    Document *createDocument(Enums::DocType type);
    Document *createAndOpenDocument();
    Document *duplicateDocument(Document *document);
    void removeDocument(Document *document);

    QString nextDocumentTitle();
    QString duplicateCopyTitle(const QString &title) const;

    // Paths. A document whose uuid is not a canonical braced uuid has none (empty string).
    QString rootFolderPath() const;
    QString documentFolderPath(Document *document) const;
    QString documentFilePath(Document *document) const;
    QString imageCacheFolderPath(Document *document) const;
    QString videoCacheFolderPath(Document *document) const;
    QString previewCacheFolderPath(Document *document) const;
    QString getCommonPreviewCacheFolderPath(Document *document) const;
    QString ensureCommonPreviewCacheFolder(Document *document) const;
    qint64 bytesAvailable(const QString &filePath) const;
    QMap<ExportDocumentMode, qint64> mediaFilesSizes(Document *document);

    // Content. Saving hands the file over to the process's DiskWriter and returns without
    // waiting for the disk: false when nothing could be handed over, and the result of the
    // write comes later with documentWritten. Loading sees what waits to be written.
    bool loadDocumentContent(Document *document);
    void unloadDocumentContent(Document *document);
    bool saveDocument(Document *document);
    bool saveDocumentMeta(Document *document);
    // Waits, with the window alive, until what was handed over for the document's file (for
    // every file without a document) is on disk: for what shows or takes the files themselves.
    // False when the last write failed.
    bool waitForSaves(Document *document = nullptr);

    // Packages.
    void exportDocument(Document *document, const QString &packagePath, ExportDocumentMode mode);
    Document *importDocument(const QString &packagePath, const QString &mediaFolder);

    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" exactly as QUuid writes it.
    static bool isCanonicalUuid(const QString &uuid);

signals:
    void storageChanged(const DocumentsStorage::DocumentsList &docs);
    void documentAdded(Document *doc);
    void documentAboutToBeRemoved(Document *doc);
    // The last save handed over for a listed project reached the disk, or could not be written
    // and the previous file is kept. Sent on the storage's thread.
    void documentWritten(Document *doc, DocumentsStorage::SaveKind kind, bool ok);

private:
    QString targetFilePath(Document *document) const;
    // Notes what serializer handed over for the document's file, so its result can be told.
    void noteHandedOver(Document *document, const QString &path, quint64 number, SaveKind kind);
    void onWritten(const QString &path, quint64 number, bool ok, const QString &error);
    // Waits on a worker, with the window alive, until the file's writes (every file's, without
    // a path) have landed; false when the last one failed.
    bool waitForWrites(const QString &path, const QString &title);
    void removeSaveLeftovers(const QString &folder);
    Document *currentDocument() const;
    bool waitForTask(const QString &title, const std::function<bool()> &finished,
                     const std::function<qint64()> &copied, const std::function<qint64()> &total,
                     const std::function<void()> &cancel);

    DocumentsList m_documents;

    // The last write handed over per file (absolute path), until its result came. Saves run on
    // workers as well.
    struct HandedOver
    {
        QString uuid;
        quint64 number = 0;
        SaveKind kind = SaveKind::Content;
    };
    QMutex m_writesMutex;
    QHash<QString, HandedOver> m_writes;
};
