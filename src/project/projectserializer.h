#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSharedPointer>
#include <QString>

class DocClip;
class Document;
class MediaLibraryItem;
class QObject;

// Reads and writes the project file "document.json": one object per operation, holding the
// error text of its last failure. Used by one thread at a time.
//
// Saving starts from the file already on disk and replaces only the sections that changed, so
// root members and keys that this version does not know are carried over. Elements that cannot
// be loaded (a clip whose library item is missing, a track without its required members) are
// left out of the document and written back unchanged by the next save. Files are handed to
// the process's DiskWriter, which replaces them atomically on its own thread: a failed write
// leaves the previous file whole. Reads see a file's content that still waits to be written.
class ProjectSerializer
{
public:
    // Larger project files are refused unread.
    static constexpr qint64 kMaxFileSize = 256 * 1024 * 1024;

    ProjectSerializer();

    QString errorString() const;

    // A new document with only its meta section read; null on failure.
    Document *readDocumentMeta(const QString &path, QObject *parent);
    Document *readDocumentMetaFromJson(const QByteArray &json, QObject *parent);
    // Loads meta, library and timeline of an existing document from its file.
    bool readDocumentFile(Document *document, const QString &path);
    // A new document (no parent) with meta and content; null on failure.
    Document *readDocumentFromJson(const QByteArray &json);
    bool readDocumentContent(Document *document, const QByteArray &json);
    // Marks each library item used or not by the document's clips.
    static void markUsedLibraryItems(Document *document);

    // Rewrites the sections that need it; true when the file is up to date or its new content
    // is handed over.
    bool writeDocument(Document *document, const QString &path);
    // Rewrites only "Meta" of an existing file, when the meta changed.
    bool writeDocumentMeta(Document *document, const QString &path);
    // New identity for a copied project file.
    bool rewriteMeta(const QString &path, const QString &uuid, const QString &title);
    void unloadDocumentContent(Document *document);

    // Logs a loading step; true when the user cancelled in the shared progress dialog.
    bool maybeCancel(const QString &step);

    // Sections.
    void serializeMeta(Document *document, QJsonObject &meta);
    bool deserializeMeta(Document *document, const QJsonObject &meta);
    void serializeLibrary(Document *document, QJsonObject &library);
    static QJsonObject writeLibraryItem(const MediaLibraryItem &item);
    bool deserializeLibrary(Document *document, const QJsonObject &library);
    MediaLibraryItem readLibraryItem(const QJsonObject &object);
    void serializeTimeline(Document *document, QJsonObject &timeline);
    QJsonObject writeTimelineClip(const QSharedPointer<DocClip> &clip);
    bool deserializeTimeline(Document *document, const QJsonObject &timeline);
    bool deserializeTimelineClips(Document *document, const QString &trackUuid,
                                  const QJsonValue &clips);
    void convertOldStyleTransitions(Document *document);

    // The file as an object; empty with an error text when it is missing or unreadable.
    QJsonObject readJsonFile(const QString &path);
    // Hands the file over to be written; the result comes with DiskWriter::written.
    bool writeJsonFile(const QString &path, QJsonObject root);
    // The number of the last write handed over by this object, 0 when none was.
    quint64 lastWrite() const;
    // Whether the file is there or on its way to the disk.
    static bool fileExists(const QString &path);

    // The version written as "CreatorVersion".
    static QString creatorVersion();

private:
    enum class FileState { Missing, Unreadable, Read };
    QJsonObject readJsonFile(const QString &path, FileState &state);
    QJsonObject parseRoot(const QByteArray &json, bool &valid) const;
    // False with an error text when the root has no "Meta".
    bool hasMeta(const QJsonObject &root);
    Document *documentFromMeta(const QJsonObject &root, QObject *parent);
    // Replaces one section with what serialize writes over the file's own copy of it.
    void writeSection(QJsonObject &root, const QString &name, Document *document,
                      void (ProjectSerializer::*serialize)(Document *, QJsonObject &));

    QString m_error;
    QElapsedTimer m_stopwatch;
    // Clip uuid to track uuid while a timeline is read.
    QHash<QString, QString> m_clipTracks;
    // Row of each item of the document's own library while a timeline is read.
    QHash<QString, int> m_mediaRows;
    bool m_mediaRowsReady = false;
    quint64 m_lastWrite = 0;
};
