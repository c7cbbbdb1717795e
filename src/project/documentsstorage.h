#pragma once

#include "document/types.h"

#include <QMap>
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

    // Content. Saving reports whether the file is up to date on disk.
    bool loadDocumentContent(Document *document);
    void unloadDocumentContent(Document *document);
    bool saveDocument(Document *document);
    bool saveDocumentMeta(Document *document);

    // Packages.
    void exportDocument(Document *document, const QString &packagePath, ExportDocumentMode mode);
    Document *importDocument(const QString &packagePath, const QString &mediaFolder);

    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" exactly as QUuid writes it.
    static bool isCanonicalUuid(const QString &uuid);

signals:
    void storageChanged(const DocumentsStorage::DocumentsList &docs);
    void documentAdded(Document *doc);
    void documentAboutToBeRemoved(Document *doc);

private:
    QString targetFilePath(Document *document) const;
    void removeSaveLeftovers(const QString &folder);
    Document *currentDocument() const;
    bool waitForTask(const QString &title, const std::function<bool()> &finished,
                     const std::function<qint64()> &copied, const std::function<qint64()> &total,
                     const std::function<void()> &cancel);

    DocumentsList m_documents;
};
