/*
 * Reads and writes project files, JSON objects with the sections Meta, Library and Timeline, into
 * and out of a Document. Loading parses the root, fills the document section by section and keeps
 * members and elements it cannot use in an Extras object held in a dynamic property of the
 * document, which serialization writes back. Saving rereads the existing file, replaces only the
 * sections that are due and hands the bytes to DiskWriter, which writes them on its own thread;
 * reads ask DiskWriter first for content still pending. maybeCancel runs between load steps and
 * lets the progress UI stop a load.
 */
#include "project/projectserializer.h"

#include "application.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/document.h"
#include "document/properties.h"
#include "platform/files/diskwriter.h"
#include "platform/files/regularfile.h"
#include "project/convert.h"
#include "project/storageui.h"
#include "repositories/basemediarepository.h"
#include "repositories/mediafolderuuids.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"
#include "shared/logger.h"
#include "vordesktopapp/vorapplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUndoStack>
#include <QVector>
#include <limits>

namespace projectfile_detail {

// What a load left out of the document and the next save writes back: members this version
// does not know and elements that could not be loaded, exactly as the file had them.
struct Extras
{
    // Unknown members of each loaded clip, keyed by clip uuid; written back only where the clip's
    // object has no member of that name.
    QHash<QString, QJsonObject> clipMembers;
    // Unknown members of each loaded track, keyed by track uuid; the known members are written
    // over them.
    QHash<QString, QJsonObject> trackMembers;
    // Unknown members of each loaded library item, keyed by item uuid; written after the known
    // members, so they replace any of the same name.
    QHash<QString, QJsonObject> itemMembers;
    // Clips whose library item was not found, verbatim, keyed by the uuid of the track they belong
    // to.
    QHash<QString, QJsonArray> badClips;
    // Tracks lacking Uuid, Type or Properties, verbatim; appended after the written tracks.
    QJsonArray badTracks;
    // Library elements that are not objects or lack a uuid or a known type, verbatim; appended
    // after the written items.
    QJsonArray badItems;
    // Clips of an older clip table that no track entry places.
    QJsonArray unplacedClips;
};

} // namespace projectfile_detail

// Lets the shared pointer be stored in a QVariant, which the document's dynamic property needs.
Q_DECLARE_METATYPE(QSharedPointer<projectfile_detail::Extras>)

namespace {

using ExtrasPtr = QSharedPointer<projectfile_detail::Extras>;
// Name of the document's dynamic property holding the Extras; unloadDocumentContent clears it.
const char kSerializerExtrasProperty[] = "_vve_projectFileExtras";

// Loads pass true and create the Extras; saves pass false, so saving a document that was never
// loaded writes no extras and creates none.
ExtrasPtr serializerExtras(Document *document, bool create)
{
    ExtrasPtr extras = document->property(kSerializerExtrasProperty).value<ExtrasPtr>();
    if (!extras && create) {
        extras.reset(new projectfile_detail::Extras);
        document->setProperty(kSerializerExtrasProperty, QVariant::fromValue(extras));
    }
    return extras;
}

// Example: {"Uuid": "x", "Foo": 1} checked against the clip keys gives {"Foo": 1}.
QJsonObject serializerUnknownMembers(const QJsonObject &object, const QStringList &known)
{
    QJsonObject result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!known.contains(it.key()))
            result.insert(it.key(), it.value());
    }
    return result;
}

// Members the clip reader handles; any other member of a clip object is carried in clipMembers.
const QStringList &serializerClipKeys()
{
    static const QStringList keys = {QStringLiteral("Type"), QStringLiteral("Uuid"),
                                     QStringLiteral("LibUuid"), QStringLiteral("Properties")};
    return keys;
}

const QStringList &serializerTrackKeys()
{
    static const QStringList keys = {QStringLiteral("Index"), QStringLiteral("Uuid"),
                                     QStringLiteral("Type"), QStringLiteral("Properties"),
                                     QStringLiteral("Clips")};
    return keys;
}

// Members the item reader handles; any other member of an item object is carried in itemMembers.
const QStringList &serializerItemKeys()
{
    static const QStringList keys = {QStringLiteral("Type"),
                                     QStringLiteral("Uuid"),
                                     QStringLiteral("Folders"),
                                     QStringLiteral("Title"),
                                     QStringLiteral("UntranslatedTitle"),
                                     QStringLiteral("TranslationContext"),
                                     QStringLiteral("Permission"),
                                     QStringLiteral("FilePath"),
                                     QStringLiteral("AliasFilePath"),
                                     QStringLiteral("TimeAdded"),
                                     QStringLiteral("Properties"),
                                     QStringLiteral("Brush"),
                                     QStringLiteral("IsUsed")};
    return keys;
}

// Written as the LibUuid of every text clip; on load the preset is found through the TextPreset
// property first.
const QString kTextClipLibUuid = QStringLiteral("{cc70bf9b-72d7-46e9-aafc-630078ae25a2}");

// Ticks as a decimal string, which keeps every digit of a 64-bit value that a JSON number, a
// double, could round.
QString serializerTicks(const Time &time)
{
    return QString::number(time.ticks());
}

// A missing or non-numeric value gives 0 ticks.
Time serializerTime(const QJsonValue &value)
{
    return Time(value.toString().toLongLong());
}

// Milliseconds since the epoch read from a string, in UTC; a non-numeric string gives the epoch.
QDateTime serializerDateTime(const QJsonValue &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toString().toLongLong(), Qt::UTC);
}

// The kinds whose items live in the document's own library; other clip kinds take their item from
// the application's libraries.
bool serializerIsMediaItemType(Enums::ClipType type)
{
    return type == Enums::VideoClip || type == Enums::AudioClip || type == Enums::PhotoClip ||
           type == Enums::ColorClip;
}

// The bytes of a regular file of at most the cap: a FIFO would block the load and a link to a
// device would never end. A save still on its way to the disk is what the file holds.
bool serializerReadFile(const QString &path, QByteArray *bytes, QString *error)
{
    // Content handed to DiskWriter and not yet on disk takes precedence over the file.
    if (plat::files::DiskWriter::instance()->pendingContent(path, bytes))
        return true;
    QString reason;
    if (plat::files::readRegularFile(path, ProjectSerializer::kMaxFileSize, bytes, &reason))
        return true;
    // The error text is chosen afresh from the file: a special file, one over kMaxFileSize, or any
    // other failure.
    if (plat::files::isSpecialFile(path))
        *error = QStringLiteral("Not a regular file");
    else if (QFileInfo(path).size() > ProjectSerializer::kMaxFileSize)
        *error = QStringLiteral("Project file is too large");
    else
        *error = QStringLiteral("Can't open file for reading");
    return false;
}

} // namespace

ProjectSerializer::ProjectSerializer() = default;

QString ProjectSerializer::errorString() const
{
    return m_error;
}

QString ProjectSerializer::creatorVersion()
{
    // The application version may be overridden by a setting; the build version may not.
    if (auto *app = qobject_cast<VorApplication *>(QCoreApplication::instance()))
        return app->buildVersion();
    return QCoreApplication::applicationVersion();
}

// Logs step with the time since the previous call, restarts the stopwatch, and returns true with
// m_error set once the progress UI has been cancelled. An empty step logs nothing but still
// checks.
bool ProjectSerializer::maybeCancel(const QString &step)
{
    if (!step.isEmpty()) {
        if (m_stopwatch.isValid())
            qCDebug(lcProjectSerializer).noquote()
                << QStringLiteral(" - ") + step + QStringLiteral(", elapsed time")
                << m_stopwatch.elapsed();
        else
            qCDebug(lcProjectSerializer).noquote() << QStringLiteral(" - ") + step;
    }
    m_stopwatch.start();
    if (StorageUi::instance()->isProgressCanceled()) {
        m_error = QStringLiteral("Cancelled by user");
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Files

QJsonObject ProjectSerializer::parseRoot(const QByteArray &json, bool &valid) const
{
    // A UTF-8 byte order mark is removed before parsing.
    QByteArray bytes = json;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // valid only means the bytes parsed: an array root is valid but gives an empty object, which
    // every caller treats as a failure.
    valid = !doc.isNull();
    return doc.object();
}

// For callers that only need the object; the state is discarded.
QJsonObject ProjectSerializer::readJsonFile(const QString &path)
{
    FileState state;
    return readJsonFile(path, state);
}

// The state is Missing without a file, Read only for a non-empty object and Unreadable otherwise;
// a file holding {} stays Unreadable with no error text.
QJsonObject ProjectSerializer::readJsonFile(const QString &path, FileState &state)
{
    state = FileState::Unreadable;
    if (!fileExists(path)) {
        state = FileState::Missing;
        m_error = QStringLiteral("File not found");
        return QJsonObject();
    }
    // Line ends are JSON whitespace: no text-mode conversion needed.
    QByteArray bytes;
    if (!serializerReadFile(path, &bytes, &m_error))
        return QJsonObject();
    bool valid = false;
    const QJsonObject root = parseRoot(bytes, valid);
    if (!valid) {
        m_error = QStringLiteral("Invalid json: can't init json doc");
        return QJsonObject();
    }
    if (!root.isEmpty())
        state = FileState::Read;
    return root;
}

bool ProjectSerializer::writeJsonFile(const QString &path, QJsonObject root)
{
    // Every write stamps CreatorVersion, replacing the value the file had.
    root.insert(QStringLiteral("CreatorVersion"), creatorVersion());
    QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (bytes.isEmpty()) {
        m_error = QStringLiteral("Trying to write empty json");
        return false;
    }
    // Line feeds occur only as line ends: inside strings they are escaped.
    const int lines = int(bytes.count('\n'));
    if (lines > 0) {
        QByteArray crlf(bytes.size() + lines, Qt::Uninitialized);
        char *out = crlf.data();
        for (const char c : qAsConst(bytes)) {
            if (c == '\n')
                *out++ = '\r';
            *out++ = c;
        }
        bytes = crlf;
    }
    // The writer's thread waits for the disk, not the caller; the old file stays until the new
    // one is whole on disk, so a save on a full disk keeps the last saved project.
    m_lastWrite = plat::files::DiskWriter::instance()->write(path, bytes);
    return true;
}

// Content still waiting in DiskWriter counts as an existing file.
bool ProjectSerializer::fileExists(const QString &path)
{
    return plat::files::DiskWriter::instance()->pendingContent(path) || QFileInfo::exists(path);
}

// The value DiskWriter::write returned for the last hand-over.
quint64 ProjectSerializer::lastWrite() const
{
    return m_lastWrite;
}

// ---------------------------------------------------------------------------------------------
// Whole documents

bool ProjectSerializer::hasMeta(const QJsonObject &root)
{
    if (root.contains(QLatin1String("Meta")))
        return true;
    m_error = QStringLiteral("Invalid json: no doc meta");
    return false;
}

// The document is created with parent and deleted again when its meta fails to load, so a null
// result leaves no document behind.
Document *ProjectSerializer::documentFromMeta(const QJsonObject &root, QObject *parent)
{
    if (!hasMeta(root))
        return nullptr;
    auto *document = new Document(parent);
    if (!deserializeMeta(document, root.value(QLatin1String("Meta")).toObject())) {
        delete document;
        return nullptr;
    }
    return document;
}

// Starts from the file's copy of the section, so serialize writes its members over it and members
// it does not write survive.
void ProjectSerializer::writeSection(QJsonObject &root, const QString &name, Document *document,
                                     void (ProjectSerializer::*serialize)(Document *,
                                                                          QJsonObject &))
{
    // Keys we do not write stay as the file had them.
    QJsonObject section = root.value(name).toObject();
    (this->*serialize)(document, section);
    root.insert(name, section);
}

// Loads only Meta; Library and Timeline stay unloaded. An empty or unreadable file gives null,
// with m_error set by readJsonFile except for a file holding {}.
Document *ProjectSerializer::readDocumentMeta(const QString &path, QObject *parent)
{
    m_error.clear();
    const QJsonObject root = readJsonFile(path);
    if (root.isEmpty())
        return nullptr;
    Document *document = documentFromMeta(root, parent);
    if (document)
        document->setFilePath(path);
    return document;
}

// As readDocumentMeta, for bytes in memory; the document gets no file path.
Document *ProjectSerializer::readDocumentMetaFromJson(const QByteArray &json, QObject *parent)
{
    m_error.clear();
    bool valid = false;
    const QJsonObject root = parseRoot(json, valid);
    if (!valid || root.isEmpty())
        return nullptr;
    return documentFromMeta(root, parent);
}

// Reading and parsing are split so a cancel between them stops before the document changes.
bool ProjectSerializer::readDocumentFile(Document *document, const QString &filePath)
{
    if (!document)
        return false;
    // The caller may pass the document's own path, which the load clears on the way.
    const QString path = filePath;
    QByteArray bytes;
    if (!serializerReadFile(path, &bytes, &m_error))
        return false;
    if (maybeCancel(QStringLiteral("Json root object readed")))
        return false;
    if (!readDocumentContent(document, bytes))
        return false;
    document->setFilePath(path);
    return true;
}

// The document has no parent; on success the caller owns it.
Document *ProjectSerializer::readDocumentFromJson(const QByteArray &json)
{
    auto *document = new Document(nullptr);
    if (!readDocumentContent(document, json)) {
        delete document;
        return nullptr;
    }
    return document;
}

// Meta is always reloaded; Library and Timeline are read only when not loaded yet, so a second
// call keeps what is in memory. Library goes first because deserializeTimeline looks clip items up
// in the document's library.
bool ProjectSerializer::readDocumentContent(Document *document, const QByteArray &json)
{
    m_error.clear();
    if (!document)
        return false;
    bool valid = false;
    const QJsonObject root = parseRoot(json, valid);
    if (!valid || root.isEmpty())
        return false;
    if (!hasMeta(root))
        return false;
    if (!deserializeMeta(document, root.value(QLatin1String("Meta")).toObject()))
        return false;
    if (!document->isLibraryLoaded() && root.contains(QLatin1String("Library"))) {
        if (!deserializeLibrary(document, root.value(QLatin1String("Library")).toObject()))
            return false;
    }
    if (!document->isTimelineLoaded() && root.contains(QLatin1String("Timeline"))) {
        if (!deserializeTimeline(document, root.value(QLatin1String("Timeline")).toObject()))
            return false;
        document->updateDurations();
    }
    // A repair changes the loaded content, so the undo history is dropped and the next save writes
    // every section.
    if (document->repairLinkedClips() && document->undoStack()) {
        document->undoStack()->clear();
        document->setForcedFullSave(true);
    }

    markUsedLibraryItems(document);
    // A loaded document starts without a file path; readDocumentFile sets it afterwards.
    document->setFilePath(QString());
    return true;
}

// An item is marked used only when some clip of the document names its uuid as library uuid; every
// other item is unmarked.
void ProjectSerializer::markUsedLibraryItems(Document *document)
{
    QSet<QString> used;
    const QStringList clipUuids = document->clipUuids();
    for (const QString &uuid : clipUuids) {
        if (const QSharedPointer<DocClip> clip = document->clip(uuid))
            used.insert(clip->libraryUuid());
    }
    QVector<MediaLibraryItem> &items = document->mediaLibraryModel()->items();
    for (MediaLibraryItem &item : items)
        item.isUsed = used.contains(item.uuid);
}

// Merges the due sections into the file's current JSON and hands the result to DiskWriter. A
// missing file gives an empty root, so every section is due; an unreadable one with all content
// loaded is replaced as a whole.
bool ProjectSerializer::writeDocument(Document *document, const QString &path)
{
    m_error.clear();
    if (!document) {
        m_error = QStringLiteral("No document");
        return false;
    }
    FileState state;
    QJsonObject root = readJsonFile(path, state);
    // A file we cannot read is only replaced by a document whose content is all in memory.
    if (state == FileState::Unreadable &&
        !(document->isLibraryLoaded() && document->isTimelineLoaded())) {
        m_error = QStringLiteral("Cant read existing project file: ") + m_error;
        return false;
    }
    // The last save never reached the disk, and the change marks went with it: this one writes
    // everything in memory again.
    const bool forced =
        document->isForcedFullSave() || plat::files::DiskWriter::instance()->lastWriteFailed(path);
    // Meta is due when the file lacks it, the document is modified or the save is forced.
    const bool metaDue = !root.contains(QLatin1String("Meta")) || document->isModified() || forced;
    // A section that is not in memory is never written over the file's copy of it.
    const bool libraryDue =
        !root.contains(QLatin1String("Library")) ||
        (document->isLibraryLoaded() && (document->isLibraryChanged() || forced));
    // Timeline is due when the file lacks it, or when it is loaded and either the undo stack is
    // not clean or the save is forced; without an undo stack only a forced save makes it due.
    QUndoStack *undo = document->undoStack();
    const bool timelineDue =
        !root.contains(QLatin1String("Timeline")) ||
        (document->isTimelineLoaded() && ((undo && !undo->isClean()) || forced));
    // Nothing changed and the file already has content: no write, and the document's file path is
    // left as it is.
    if (!root.isEmpty() && !metaDue && !libraryDue && !timelineDue)
        return true;

    // Example: after only timeline edits, Timeline is replaced while Meta and Library go back
    // exactly as the file had them.
    if (metaDue) {
        writeSection(root, QStringLiteral("Meta"), document, &ProjectSerializer::serializeMeta);
    }
    if (libraryDue) {
        writeSection(root, QStringLiteral("Library"), document,
                     &ProjectSerializer::serializeLibrary);
    }
    if (timelineDue) {
        writeSection(root, QStringLiteral("Timeline"), document,
                     &ProjectSerializer::serializeTimeline);
    }
    if (!writeJsonFile(path, root))
        return false;

    // The marks go once the file is handed over; should its write fail, the next save writes
    // the whole document again.
    if (metaDue)
        document->setModified(false);
    if (libraryDue)
        document->setLibraryChanged(false);
    // Without an undo stack there is no timeline mark to clear.
    if (timelineDue && undo)
        undo->setClean();
    // The forced flag and the file path change only after a successful hand-over.
    document->setForcedFullSave(false);
    document->setFilePath(path);
    return true;
}

// Updates only the Meta of an existing project file; no document or no file counts as success with
// nothing written.
bool ProjectSerializer::writeDocumentMeta(Document *document, const QString &path)
{
    m_error.clear();
    if (!document || !fileExists(path))
        return true;
    // After a failed write the loaded content goes again through writeDocument; with nothing
    // loaded, Meta is rewritten even when unmodified.
    if (plat::files::DiskWriter::instance()->lastWriteFailed(path)) {
        // The failed write may have carried more than the meta, and its marks are gone: what is
        // in memory goes again.
        if (document->isLibraryLoaded() || document->isTimelineLoaded())
            return writeDocument(document, path);
    } else if (!document->isModified()) {
        return true;
    }
    FileState state;
    QJsonObject root = readJsonFile(path, state);
    if (state != FileState::Read) {
        // Writing only "Meta" would drop the sections we could not read.
        m_error = QStringLiteral("Cant read existing project file: ") + m_error;
        return false;
    }
    writeSection(root, QStringLiteral("Meta"), document, &ProjectSerializer::serializeMeta);
    if (!writeJsonFile(path, root))
        return false;
    document->setModified(false);
    return true;
}

// Gives the file's Meta a new uuid and title, an empty FilePath and the current time as
// modification time, leaving every other member and section as it was; no Document is involved.
bool ProjectSerializer::rewriteMeta(const QString &path, const QString &uuid, const QString &title)
{
    m_error.clear();
    QJsonObject root = readJsonFile(path);
    if (root.isEmpty())
        return false;
    if (!hasMeta(root))
        return false;
    QJsonObject meta = root.value(QLatin1String("Meta")).toObject();
    meta.insert(QStringLiteral("Uuid"), uuid);
    meta.insert(QStringLiteral("Title"), title);
    meta.insert(QStringLiteral("FilePath"), QString());
    meta.insert(QStringLiteral("ModifiedTimestamp"),
                QString::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch()));
    root.insert(QStringLiteral("Meta"), meta);
    return writeJsonFile(path, root);
}

// Drops the loaded Library and Timeline but keeps Meta: content, the document's own library items
// and the extras go, and the loaded flags are cleared so the next readDocumentContent reads both
// sections again.
void ProjectSerializer::unloadDocumentContent(Document *document)
{
    m_error.clear();
    if (!document)
        return;
    // What forced a full save is gone with the content.
    document->setForcedFullSave(false);
    if (!document->isTimelineLoaded() && !document->isLibraryLoaded())
        return;
    document->unloadContent();
    MediaLibraryModel *model = document->mediaLibraryModel();
    // Only the items of the document's own media folders are removed.
    model->removeItemsOfFolder(MediaFolderUuid);
    model->removeItemsOfFolder(RemovedItemsFolderUuid);
    document->setTimelineLoaded(false);
    document->setLibraryLoaded(false);
    document->setLibraryChanged(false);
    // A later load then starts with a fresh Extras.
    document->setProperty(kSerializerExtrasProperty, QVariant());
}

// ---------------------------------------------------------------------------------------------
// Meta

void ProjectSerializer::serializeMeta(Document *document, QJsonObject &meta)
{
    // Any document type other than Pro is written as Simple.
    meta.insert(QStringLiteral("DocType"), document->docType() == Enums::Pro
                                               ? QStringLiteral("Pro")
                                               : QStringLiteral("Simple"));
    meta.insert(QStringLiteral("Uuid"), document->uuid());
    meta.insert(QStringLiteral("Title"), document->title());
    // Times are milliseconds since the epoch in strings.
    meta.insert(QStringLiteral("CreatedTimestamp"),
                QString::number(document->createdTime().toMSecsSinceEpoch()));
    meta.insert(QStringLiteral("ModifiedTimestamp"),
                QString::number(document->modifiedTime().toMSecsSinceEpoch()));
    meta.insert(QStringLiteral("FilePath"), document->lastExportedPath());
    meta.insert(QStringLiteral("Size"), convert::clipPropertyToJsonValue(document->size()));
    meta.insert(QStringLiteral("AspectRatioV2"), document->aspectRatio());
    meta.insert(QStringLiteral("GraphicalDuration"),
                serializerTicks(document->graphicalDuration()));
    meta.insert(QStringLiteral("TotalDuration"), serializerTicks(document->totalDuration()));

    const ThumbnailParams thumb = document->thumbnailParams();
    // Starts from the file's Thumbnail object, so its unknown members remain.
    QJsonObject thumbnail = meta.value(QLatin1String("Thumbnail")).toObject();
    thumbnail.insert(QStringLiteral("FilePath"), thumb.filePath);
    thumbnail.insert(QStringLiteral("TotalDuration"), serializerTicks(thumb.mediaDuration));
    thumbnail.insert(QStringLiteral("Point"), serializerTicks(thumb.point));
    thumbnail.insert(QStringLiteral("LibUuid"), thumb.libraryUuid);
    thumbnail.insert(QStringLiteral("Type"),
                     Enums::clipTypeToString(Enums::ClipType(thumb.clipType)));
    thumbnail.insert(QStringLiteral("Title"), thumb.title);
    thumbnail.insert(QStringLiteral("Brush"), convert::brushToJson(thumb.brush));
    meta.insert(QStringLiteral("Thumbnail"), thumbnail);
}

// DocType and Uuid are required; every other member is optional, and a missing one keeps the
// document's value or a default. The load leaves the document unmodified.
bool ProjectSerializer::deserializeMeta(Document *document, const QJsonObject &meta)
{
    for (const QString &key : {QStringLiteral("DocType"), QStringLiteral("Uuid")}) {
        if (!meta.contains(key)) {
            // Appended to m_error after any earlier text.
            m_error += QStringLiteral("JSON error:") + key + QStringLiteral("not found");
            qWarning().noquote() << m_error;
            return false;
        }
    }
    document->setDocType(meta.value(QLatin1String("DocType")).toString() == QLatin1String("Pro")
                             ? Enums::Pro
                             : Enums::Simple);
    document->setUuid(meta.value(QLatin1String("Uuid")).toString());
    if (meta.contains(QLatin1String("Title")))
        document->setTitle(meta.value(QLatin1String("Title")).toString());
    // A missing creation time becomes now, and a missing modification time becomes the creation
    // time.
    const QDateTime created =
        meta.contains(QLatin1String("CreatedTimestamp"))
            ? serializerDateTime(meta.value(QLatin1String("CreatedTimestamp")))
            : QDateTime::currentDateTimeUtc();
    document->setCreatedTime(created);
    document->setModifiedTime(
        meta.contains(QLatin1String("ModifiedTimestamp"))
            ? serializerDateTime(meta.value(QLatin1String("ModifiedTimestamp")))
            : created);
    if (meta.contains(QLatin1String("FilePath")))
        document->setLastExportedPath(meta.value(QLatin1String("FilePath")).toString());
    if (meta.contains(QLatin1String("Size"))) {
        const QJsonObject size = meta.value(QLatin1String("Size")).toObject();
        document->setSize(QSize(size.value(QLatin1String("Width")).toInt(),
                                size.value(QLatin1String("Height")).toInt()));
    }
    // The numeric ratio wins; otherwise an older named ratio is mapped through the table, and an
    // unknown name leaves the ratio unchanged. Example: "Aspect16_9" gives 16 / 9, about 1.778.
    if (meta.contains(QLatin1String("AspectRatioV2"))) {
        document->setAspectRatio(meta.value(QLatin1String("AspectRatioV2")).toDouble(0));
    } else if (meta.contains(QLatin1String("AspectRatio"))) {
        const QString name = meta.value(QLatin1String("AspectRatio")).toString();
        const std::pair<const char *, double> names[] = {{"Aspect4_3", 4.0 / 3.0},
                                                         {"Aspect16_9", 16.0 / 9.0},
                                                         {"Portrait_3_4", 3.0 / 4.0},
                                                         {"Portrait_9_16", 9.0 / 16.0}};
        for (const auto &entry : names) {
            if (name == QLatin1String(entry.first)) {
                document->setAspectRatio(entry.second);
                break;
            }
        }
    }
    // Durations missing from the file keep the document's current values; both are set in one
    // call.
    Time graphical = document->graphicalDuration();
    Time total = document->totalDuration();
    if (meta.contains(QLatin1String("GraphicalDuration")))
        graphical = serializerTime(meta.value(QLatin1String("GraphicalDuration")));
    if (meta.contains(QLatin1String("TotalDuration")))
        total = serializerTime(meta.value(QLatin1String("TotalDuration")));
    document->setDurations(graphical, total);

    if (meta.contains(QLatin1String("Thumbnail"))) {
        const QJsonObject t = meta.value(QLatin1String("Thumbnail")).toObject();
        // Members missing from Thumbnail keep the document's current thumbnail values.
        ThumbnailParams thumb = document->thumbnailParams();
        if (t.contains(QLatin1String("FilePath")))
            thumb.filePath = t.value(QLatin1String("FilePath")).toString();
        if (t.contains(QLatin1String("TotalDuration")))
            thumb.mediaDuration = serializerTime(t.value(QLatin1String("TotalDuration")));
        if (t.contains(QLatin1String("Point")))
            thumb.point = serializerTime(t.value(QLatin1String("Point")));
        if (t.contains(QLatin1String("LibUuid")))
            thumb.libraryUuid = t.value(QLatin1String("LibUuid")).toString();
        if (t.contains(QLatin1String("Type")))
            thumb.clipType = Enums::clipTypeFromString(t.value(QLatin1String("Type")).toString());
        if (t.contains(QLatin1String("Title")))
            thumb.title = t.value(QLatin1String("Title")).toString();
        if (t.contains(QLatin1String("Brush")))
            convert::brushFromJson(t.value(QLatin1String("Brush")).toObject(), thumb.brush);
        document->setThumbnailParams(thumb);
    }
    document->setMetaLoaded(true);
    document->setModified(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Library

void ProjectSerializer::serializeLibrary(Document *document, QJsonObject &library)
{
    // Writes only media items in the media folder or the removed-items folder; any other item of
    // the model is left out. Bad items go after the written ones, so their place in the array
    // changes but not their content.
    const ExtrasPtr extras = serializerExtras(document, false);
    QJsonArray clips;
    const QVector<MediaLibraryItem> &items = document->mediaLibraryModel()->items();
    for (const MediaLibraryItem &item : items) {
        if (!serializerIsMediaItemType(item.type))
            continue;
        if (!item.folders.contains(MediaFolderUuid) &&
            !item.folders.contains(RemovedItemsFolderUuid))
            continue;
        QJsonObject object = writeLibraryItem(item);
        if (extras) {
            // Extras go in after the known members and replace any of the same name.
            const QJsonObject more = extras->itemMembers.value(item.uuid);
            for (auto it = more.constBegin(); it != more.constEnd(); ++it)
                object.insert(it.key(), it.value());
        }
        clips.append(object);
    }
    if (extras) {
        for (const QJsonValue &bad : qAsConst(extras->badItems))
            clips.append(bad);
    }
    library.insert(QStringLiteral("Clips"), clips);
}

QJsonObject ProjectSerializer::writeLibraryItem(const MediaLibraryItem &item)
{
    QJsonObject o;
    o.insert(QStringLiteral("Type"), Enums::clipTypeToString(item.type));
    o.insert(QStringLiteral("Uuid"), item.uuid);
    // Example: folders A and B are written "A|B"; readLibraryItem splits on the same character.
    o.insert(QStringLiteral("Folders"), item.folders.join(QLatin1Char('|')));
    o.insert(QStringLiteral("Title"), item.title);
    o.insert(QStringLiteral("UntranslatedTitle"), item.untranslatedTitle);
    o.insert(QStringLiteral("TranslationContext"), item.translationContext);
    o.insert(QStringLiteral("Permission"),
             QJsonObject{{QStringLiteral("Play"), item.permission.Play},
                         {QStringLiteral("PlaceOnTimeline"), item.permission.PlaceOnTimeline},
                         {QStringLiteral("Rename"), item.permission.Rename},
                         {QStringLiteral("Remove"), item.permission.Remove},
                         {QStringLiteral("ShowInShell"), item.permission.ShowInShell}});
    // An item without a path writes an empty string; any other path is made absolute.
    o.insert(QStringLiteral("FilePath"),
             item.fileInfo.filePath().isEmpty() ? QString() : item.fileInfo.absoluteFilePath());
    if (!item.aliasFilePath.isEmpty())
        o.insert(QStringLiteral("AliasFilePath"), item.aliasFilePath);
    o.insert(QStringLiteral("TimeAdded"), QString::number(item.timeAdded.toMSecsSinceEpoch()));
    QJsonObject properties;
    for (auto it = item.properties.constBegin(); it != item.properties.constEnd(); ++it)
        properties.insert(it.key(), convert::clipPropertyToJsonValue(it.value()));
    o.insert(QStringLiteral("Properties"), properties);
    o.insert(QStringLiteral("Brush"), convert::brushToJson(item.brush));
    return o;
}

// Missing members keep MediaLibraryItem's defaults; isFileMissing reflects whether the file exists
// at load time.
MediaLibraryItem ProjectSerializer::readLibraryItem(const QJsonObject &o)
{
    MediaLibraryItem item;
    if (o.contains(QLatin1String("Type")))
        item.type = Enums::clipTypeFromString(o.value(QLatin1String("Type")).toString());
    if (o.contains(QLatin1String("FilePath"))) {
        const QString path = o.value(QLatin1String("FilePath")).toString();
        if (!path.isEmpty()) {
            item.fileInfo = QFileInfo(path);
            item.isFileMissing = !item.fileInfo.exists();
        }
    }
    if (o.contains(QLatin1String("AliasFilePath")))
        item.aliasFilePath = o.value(QLatin1String("AliasFilePath")).toString();
    if (o.contains(QLatin1String("Uuid")))
        item.uuid = o.value(QLatin1String("Uuid")).toString();
    if (o.contains(QLatin1String("Folders")))
        item.folders = o.value(QLatin1String("Folders")).toString().split(QLatin1Char('|'));
    if (o.contains(QLatin1String("Title")))
        item.title = o.value(QLatin1String("Title")).toString();
    if (o.contains(QLatin1String("UntranslatedTitle")))
        item.untranslatedTitle = o.value(QLatin1String("UntranslatedTitle")).toString();
    if (o.contains(QLatin1String("TranslationContext")))
        item.translationContext = o.value(QLatin1String("TranslationContext")).toString();
    if (o.contains(QLatin1String("Permission"))) {
        const QJsonObject p = o.value(QLatin1String("Permission")).toObject();
        item.permission.Play = p.value(QLatin1String("Play")).toBool();
        item.permission.PlaceOnTimeline = p.value(QLatin1String("PlaceOnTimeline")).toBool();
        item.permission.Rename = p.value(QLatin1String("Rename")).toBool();
        item.permission.Remove = p.value(QLatin1String("Remove")).toBool();
        item.permission.ShowInShell = p.value(QLatin1String("ShowInShell")).toBool();
    }
    if (o.contains(QLatin1String("TimeAdded")))
        item.timeAdded = serializerDateTime(o.value(QLatin1String("TimeAdded")));
    if (o.contains(QLatin1String("Brush")))
        convert::brushFromJson(o.value(QLatin1String("Brush")).toObject(), item.brush);
    if (o.contains(QLatin1String("Properties"))) {
        const QJsonObject p = o.value(QLatin1String("Properties")).toObject();
        for (auto it = p.constBegin(); it != p.constEnd(); ++it)
            item.properties.insert(it.key(),
                                   convert::mediaLibPropertyFromJsonValue(it.key(), it.value()));
    }
    if (o.contains(QLatin1String("IsUsed")))
        item.isUsed = o.value(QLatin1String("IsUsed")).toBool();

    // A photo saved without a Rotation property gets one from its file's orientation tag, and only
    // a regular file is opened; quarter turns map to 90, 180 or 270 and anything else to 0.
    if (item.type == Enums::PhotoClip &&
        !item.properties.contains(MediaLibraryItemProperties::Rotation) &&
        plat::files::isRegularFile(item.fileInfo.absoluteFilePath())) {
        QImageReader reader(item.fileInfo.absoluteFilePath());
        int rotation = 0;
        switch (reader.transformation()) {
        case QImageIOHandler::TransformationRotate180:
            rotation = 180;
            break;
        case QImageIOHandler::TransformationRotate90:
            rotation = 90;
            break;
        case QImageIOHandler::TransformationRotate270:
            rotation = 270;
            break;
        default:
            break;
        }
        item.properties.insert(MediaLibraryItemProperties::Rotation, rotation);
    }
    return item;
}

// Replaces the item extras, then reads each element into an item or keeps it verbatim among the
// bad items. A cancel returns false before the items reach the model, and the library stays
// unloaded.
bool ProjectSerializer::deserializeLibrary(Document *document, const QJsonObject &library)
{
    const ExtrasPtr extras = serializerExtras(document, true);
    extras->itemMembers.clear();
    extras->badItems = QJsonArray();
    // A library without Clips counts as loaded and empty.
    if (!library.contains(QLatin1String("Clips"))) {
        document->setLibraryLoaded(true);
        return true;
    }
    const QJsonArray array = library.value(QLatin1String("Clips")).toArray();
    QVector<MediaLibraryItem> items;
    items.reserve(array.size());
    int kept = 0;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        MediaLibraryItem item = readLibraryItem(object);
        // An element that is not an object, lacks a uuid or names an unknown type is kept aside
        // instead of loaded.
        if (!value.isObject() || item.uuid.isEmpty() || item.type == Enums::UndefinedClip) {
            // Not an item this version can use: kept as it is for the next save.
            qCWarning(lcProjectSerializer).noquote()
                << "Library element skipped:"
                << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
            extras->badItems.append(value);
            ++kept;
        } else {
            const QJsonObject more = serializerUnknownMembers(object, serializerItemKeys());
            if (!more.isEmpty())
                extras->itemMembers.insert(item.uuid, more);
            items.append(item);
        }
        if (maybeCancel(QString()))
            return false;
    }
    // Each element lands in exactly one of the two lists, so this logs whenever an element was
    // kept aside.
    if (items.size() + kept != array.size() || kept > 0)
        qCWarning(lcProjectSerializer) << "Parse Media Lib. Json array size:" << array.size()
                                       << " parsed list size:" << items.size();
    // Items reach the model in one call, after every element has been read.
    document->mediaLibraryModel()->mergeItems(items);
    if (maybeCancel(QString()))
        return false;
    document->setLibraryLoaded(true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Timeline

void ProjectSerializer::serializeTimeline(Document *document, QJsonObject &timeline)
{
    // Writes one object per track with its clips, in index order and then unindexed tracks by
    // uuid, and renumbers Index from 0 without gaps. Example: indexes {0: A, 3: B, 7: C} with C
    // holding no clip write A with Index 0 and B with Index 1; a track with no clip and no bad
    // clip is not written.
    const ExtrasPtr extras = serializerExtras(document, false);
    QHash<QString, QStringList> clipsByTrack;
    const QHash<QString, QString> clipTracks = document->clipTracks();
    // clipTracks maps clip uuid to track uuid; inverted here to list each track's clips.
    for (auto it = clipTracks.constBegin(); it != clipTracks.constEnd(); ++it)
        clipsByTrack[it.value()].append(it.key());

    QSet<QString> writtenTracks;
    QJsonArray tracks;
    int counter = 0;
    // Tracks in index order, then those without an index (an older file's table may not name
    // every track): their clips are kept and the track gets an index at the next load.
    QStringList order;
    const QMap<int, QString> indexes = document->trackIndexMap();
    for (auto it = indexes.constBegin(); it != indexes.constEnd(); ++it)
        order.append(it.value());
    QStringList unindexed;
    for (auto it = clipsByTrack.constBegin(); it != clipsByTrack.constEnd(); ++it) {
        // Only existing tracks that hold clips can join here; sorting makes their order the same
        // on every save.
        if (!order.contains(it.key()) && document->track(it.key()))
            unindexed.append(it.key());
    }
    unindexed.sort();
    order += unindexed;
    for (const QString &trackUuid : qAsConst(order)) {
        DocTrack *track = document->track(trackUuid);
        // A track listed under several indexes is written once, at its lowest index.
        if (!track || writtenTracks.contains(track->uuid()))
            continue;
        QJsonObject object;
        // Extras first, so the known members written next replace any of the same name.
        if (extras) {
            const QJsonObject more = extras->trackMembers.value(track->uuid());
            for (auto m = more.constBegin(); m != more.constEnd(); ++m)
                object.insert(m.key(), m.value());
        }
        object.insert(QStringLiteral("Index"), counter);
        object.insert(QStringLiteral("Uuid"), track->uuid());
        object.insert(QStringLiteral("Type"), Enums::trackTypeToString(track->type()));
        QJsonObject properties;
        const QHash<QString, QVariant> props = track->properties();
        for (auto p = props.constBegin(); p != props.constEnd(); ++p)
            properties.insert(p.key(), convert::clipPropertyToJsonValue(p.value()));
        object.insert(QStringLiteral("Properties"), properties);

        QJsonArray clips;
        const QStringList clipUuids = clipsByTrack.value(track->uuid());
        for (const QString &clipUuid : clipUuids) {
            const QSharedPointer<DocClip> clip = document->clip(clipUuid);
            if (!clip)
                continue;
            QJsonObject clipObject = writeTimelineClip(clip);
            if (extras) {
                const QJsonObject more = extras->clipMembers.value(clip->uuid());
                // Clip extras only fill members the clip object lacks.
                for (auto m = more.constBegin(); m != more.constEnd(); ++m) {
                    if (!clipObject.contains(m.key()))
                        clipObject.insert(m.key(), m.value());
                }
            }
            clips.append(clipObject);
        }
        if (extras) {
            // Clips that failed to load go back after the loaded clips of the same track.
            for (const QJsonValue &bad : extras->badClips.value(track->uuid()))
                clips.append(bad);
        }
        if (clips.isEmpty())
            continue;
        object.insert(QStringLiteral("Clips"), clips);
        tracks.append(object);
        writtenTracks.insert(track->uuid());
        ++counter;
    }
    if (extras) {
        // Bad clips whose track was neither written nor exists in the document are dropped here,
        // with a warning.
        for (auto it = extras->badClips.constBegin(); it != extras->badClips.constEnd(); ++it) {
            if (!writtenTracks.contains(it.key()) && !document->track(it.key()))
                qCWarning(lcProjectSerializer)
                    << "Unloaded clips dropped with their track:" << it.key() << it.value().size();
        }
        for (const QJsonValue &bad : qAsConst(extras->badTracks))
            tracks.append(bad);
    }
    // The tables of the older layout would override the members written here.
    timeline.remove(QStringLiteral("TrackIndexes"));
    timeline.remove(QStringLiteral("ClipTracks"));
    timeline.remove(QStringLiteral("Clips"));
    // Clips that the table did not place are kept, unread, beside the tracks.
    if (extras && !extras->unplacedClips.isEmpty())
        timeline.insert(QStringLiteral("UnplacedClips"), extras->unplacedClips);
    // Tracks replaces the file's copy; any other timeline member not removed above stays as the
    // file had it.
    timeline.insert(QStringLiteral("Tracks"), tracks);
    timeline.insert(QStringLiteral("NativeOrder"), true);
}

// A null clip gives an empty object. EffectProperties, a hash, becomes a nested object with each
// member converted; every other property is converted directly.
QJsonObject ProjectSerializer::writeTimelineClip(const QSharedPointer<DocClip> &clip)
{
    QJsonObject object;
    if (!clip)
        return object;
    const QHash<QString, QVariant> props = clip->properties();
    QJsonObject properties;
    for (auto it = props.constBegin(); it != props.constEnd(); ++it) {
        if (it.key() == ClipProperties::EffectProperties) {
            QJsonObject effect;
            const QVariantHash hash = it.value().toHash();
            for (auto e = hash.constBegin(); e != hash.constEnd(); ++e)
                effect.insert(e.key(), convert::clipPropertyToJsonValue(e.value()));
            properties.insert(it.key(), effect);
        } else {
            properties.insert(it.key(), convert::clipPropertyToJsonValue(it.value()));
        }
    }
    object.insert(QStringLiteral("Type"), Enums::clipTypeToString(clip->type()));
    object.insert(QStringLiteral("Uuid"), clip->uuid());
    object.insert(QStringLiteral("LibUuid"),
                  clip->type() == Enums::TextClip ? kTextClipLibUuid : clip->libraryUuid());
    object.insert(QStringLiteral("Properties"), properties);
    return object;
}

// Loads tracks and clips from either layout: the older one with TrackIndexes and ClipTracks tables
// and a top-level Clips array, or the one where each track carries its Index and Clips. Extras are
// reset first; a return after a cancel leaves the timeline unloaded.
bool ProjectSerializer::deserializeTimeline(Document *document, const QJsonObject &timeline)
{
    const ExtrasPtr extras = serializerExtras(document, true);
    extras->clipMembers.clear();
    extras->trackMembers.clear();
    extras->badClips.clear();
    extras->badTracks = QJsonArray();
    extras->unplacedClips = QJsonArray();

    // Library uuid to row in the document's library, used by deserializeTimelineClips instead of a
    // search per clip; a duplicate uuid keeps its last row.
    m_mediaRows.clear();
    const QVector<MediaLibraryItem> &items = document->mediaLibraryModel()->items();
    for (int i = 0; i < items.size(); ++i)
        m_mediaRows.insert(items.at(i).uuid, i);
    m_mediaRowsReady = true;
    // Clears the row map on every return, cancels included, so no later call sees stale rows.
    struct RowsReset
    {
        ProjectSerializer *s;
        ~RowsReset()
        {
            s->m_mediaRows.clear();
            s->m_mediaRowsReady = false;
        }
    } rowsReset{this};

    // Starts from the document's current index map; each table entry is an object of index text to
    // track uuid, and a non-numeric index text becomes 0.
    QMap<int, QString> indexes = document->trackIndexMap();
    const bool indexTableMode = timeline.contains(QLatin1String("TrackIndexes"));
    if (indexTableMode) {
        const QJsonArray table = timeline.value(QLatin1String("TrackIndexes")).toArray();
        for (const QJsonValue &entry : table) {
            const QJsonObject o = entry.toObject();
            for (auto it = o.constBegin(); it != o.constEnd(); ++it)
                indexes.insert(it.key().toInt(), it.value().toString());
        }
    }
    if (maybeCancel(QStringLiteral("Load indexes of tracks done")))
        return false;

    // Clip uuid to track uuid, from the document and then from the ClipTracks table, whose entries
    // override.
    m_clipTracks = document->clipTracks();
    const bool clipTableMode = timeline.contains(QLatin1String("ClipTracks"));
    if (clipTableMode) {
        const QJsonArray table = timeline.value(QLatin1String("ClipTracks")).toArray();
        for (const QJsonValue &entry : table) {
            const QJsonObject o = entry.toObject();
            for (auto it = o.constBegin(); it != o.constEnd(); ++it)
                m_clipTracks.insert(it.key(), it.value().toString());
        }
    }
    if (maybeCancel(QStringLiteral("Load clip tracks done")))
        return false;

    // Tracks without an index are loaded under a placeholder that the final map drops.
    int placeholder = std::numeric_limits<int>::min();
    const QJsonArray tracks = timeline.value(QLatin1String("Tracks")).toArray();
    for (const QJsonValue &element : tracks) {
        const QJsonObject object = element.toObject();
        bool bad = false;
        for (const QString &key :
             {QStringLiteral("Uuid"), QStringLiteral("Type"), QStringLiteral("Properties")}) {
            if (!object.contains(key)) {
                qCritical().noquote() << key << " not found!";
                bad = true;
                break;
            }
        }
        // A track lacking a required key is kept verbatim and its clips are not loaded.
        if (bad) {
            extras->badTracks.append(element);
            continue;
        }
        const QString uuid = object.value(QLatin1String("Uuid")).toString();
        const Enums::TrackType type =
            Enums::trackTypeFromString(object.value(QLatin1String("Type")).toString());
        const QJsonObject jsonProps = object.value(QLatin1String("Properties")).toObject();
        QHash<QString, QVariant> props;
        for (auto it = jsonProps.constBegin(); it != jsonProps.constEnd(); ++it) {
            // These three properties are read as bools; a JSON null becomes an invalid QVariant
            // and any other value stays a QJsonValue.
            if (it.key() == ClipProperties::Muted || it.key() == ClipProperties::SubtrackMuted ||
                it.key() == ClipProperties::IsPiP)
                props.insert(it.key(), it.value().toBool());
            else if (it.value().isNull())
                props.insert(it.key(), QVariant());
            else
                props.insert(it.key(), QVariant::fromValue(it.value()));
        }
        if (props.size() != jsonProps.size())
            qCWarning(lcProjectSerializer) << "Property in json array:" << jsonProps.size()
                                           << " Parsed props array:" << props.size();

        // In the table layout indexes come from the table alone.
        if (!indexTableMode) {
            int index = 0;
            bool hasIndex = true;
            if (object.contains(QLatin1String("Index"))) {
                index = object.value(QLatin1String("Index")).toInt();
            } else {
                qWarning() << "Can't find track index value. Use defaulting by track type!!!";
                // Defaults by type: audio 0, video 1, transitions 2, effect 3, text 4; any other
                // type gets no index and loads under a placeholder.
                switch (type) {
                case Enums::AudioTrack:
                    index = 0;
                    break;
                case Enums::VideoTrack:
                    index = 1;
                    break;
                case Enums::TransitionsTrack:
                    index = 2;
                    break;
                case Enums::EffectTrack:
                    index = 3;
                    break;
                case Enums::TextTrack:
                    index = 4;
                    break;
                default:
                    hasIndex = false;
                    break;
                }
            }
            if (hasIndex) {
                const auto found = indexes.constFind(index);
                if (found != indexes.constEnd() && found.value() != uuid)
                    qWarning() << "Same index has tracks with different uuid!!!";
                // A later track with the same index takes the slot over.
                indexes.insert(index, uuid);
            }
        }
        int loadIndex = placeholder;
        // Linear search by uuid; with the uuid under several indexes the lowest wins, since QMap
        // iterates in key order.
        for (auto it = indexes.constBegin(); it != indexes.constEnd(); ++it) {
            if (it.value() == uuid) {
                loadIndex = it.key();
                break;
            }
        }
        if (loadIndex == placeholder)
            ++placeholder;
        document->loadTrack(type, uuid, loadIndex, props);
        const QJsonObject more = serializerUnknownMembers(object, serializerTrackKeys());
        if (!more.isEmpty())
            extras->trackMembers.insert(uuid, more);

        // In the table layout clips are read once, from the top-level Clips, after every track
        // exists.
        if (!clipTableMode && object.value(QLatin1String("Clips")).isArray())
            deserializeTimelineClips(document, uuid, object.value(QLatin1String("Clips")));
    }
    if (maybeCancel(QStringLiteral("Load tracks done")))
        return false;

    // A false result stops the load only when m_error is set, as a cancel sets it; a Clips member
    // that is not an array is ignored.
    if (clipTableMode && timeline.contains(QLatin1String("Clips"))) {
        if (!deserializeTimelineClips(document, QString(),
                                      timeline.value(QLatin1String("Clips"))) &&
            !m_error.isEmpty())
            return false;
    }
    if (maybeCancel(QStringLiteral("Load clips done")))
        return false;

    // Placeholders never enter indexes, so unindexed tracks have no entry in the restored map.
    if (document->trackIndexMap() != indexes)
        document->restoreTrackIndexes(indexes);
    convertOldStyleTransitions(document);
    document->setTimelineLoaded(true);
    // Loading leaves the undo stack clean, so only later edits make the timeline due for saving.
    if (document->undoStack())
        document->undoStack()->setClean();
    return true;
}

// Loads the clips of one track or, with an empty trackUuid, the table layout's clips, placing each
// through m_clipTracks. A clip whose library item is not found, or whose track is unknown, is kept
// verbatim instead. False for a non-array or a cancel.
bool ProjectSerializer::deserializeTimelineClips(Document *document, const QString &trackUuid,
                                                 const QJsonValue &clips)
{
    if (!clips.isArray())
        return false;
    const ExtrasPtr extras = serializerExtras(document, true);
    Application *app = Application::instance();
    MediaLibraryModel *ownLibrary = document->mediaLibraryModel();
    const QJsonArray array = clips.toArray();
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        // Missing keys are only logged; the clip goes on with empty strings.
        for (const QString &key :
             {QStringLiteral("LibUuid"), QStringLiteral("Type"), QStringLiteral("Uuid")}) {
            if (!object.contains(key))
                qCritical().noquote() << key << " not found!";
        }
        const QString libUuid = object.value(QLatin1String("LibUuid")).toString();
        const Enums::ClipType type =
            Enums::clipTypeFromString(object.value(QLatin1String("Type")).toString());
        const QString uuid = object.value(QLatin1String("Uuid")).toString();

        QHash<QString, QVariant> props;
        const QJsonObject jsonProps = object.value(QLatin1String("Properties")).toObject();
        for (auto it = jsonProps.constBegin(); it != jsonProps.constEnd(); ++it) {
            // Known keys are converted by their type; JSON nulls stay invalid QVariants.
            QVariant value = convert::clipPropertyFromJsonValue(it.key(), it.value());
            // A key this version does not know keeps its value for the next save.
            if (!value.isValid() && !it.value().isNull())
                value = QVariant::fromValue(it.value());
            props.insert(it.key(), value);
        }

        MediaLibraryItem item;
        if (serializerIsMediaItemType(type)) {
            // During deserializeTimeline the row map replaces the search; a row out of range
            // leaves the item undefined.
            if (m_mediaRowsReady) {
                const int row = m_mediaRows.value(libUuid, -1);
                if (row >= 0 && row < ownLibrary->items().size())
                    item = ownLibrary->items().at(row);
            } else {
                item = ownLibrary->itemByUuid(libUuid);
            }
        } else if (type == Enums::TextClip) {
            // The preset uuid comes from TextPreset when present, else from LibUuid, and an
            // unknown preset falls back to NoTextPresetUuid. Without the application's preset
            // library the item stays undefined and the clip is kept aside.
            MediaLibraryModel *presets = app ? app->libraryModel(Enums::TextClip) : nullptr;
            const bool hasPreset = props.contains(ClipProperties::TextPreset);
            const QString presetUuid =
                hasPreset ? props.value(ClipProperties::TextPreset).toString() : libUuid;
            if (presets) {
                item = presets->itemByUuid(presetUuid);
                if (item.type == Enums::UndefinedClip) {
                    if (hasPreset)
                        qWarning() << "Text preset not found:" << presetUuid;
                    else
                        qWarning() << "Text preset not found for library clip:" << libUuid;
                    item = presets->itemByUuid(NoTextPresetUuid);
                }
            }
        } else if (app) {
            if (MediaLibraryModel *model = app->libraryModel(type))
                item = model->itemByUuid(libUuid);
        }

        // The track the clip belongs to: the given one, or the one the table names.
        const QString targetTrack = trackUuid.isEmpty() ? m_clipTracks.value(uuid) : trackUuid;
        if (item.type == Enums::UndefinedClip) {
            qWarning() << "Clip was not found in library";
            qWarning().noquote() << "Clip was not found in library. LibUuid:" << libUuid
                                 << ", clipType:" << type;
            // Skipped alone and kept for the next save; the rest of the track loads.
            if (!targetTrack.isEmpty())
                extras->badClips[targetTrack].append(element);
            else
                extras->unplacedClips.append(element);
            continue;
        }
        // Per-track clips are entered in m_clipTracks so the lookup below finds them.
        if (!trackUuid.isEmpty())
            m_clipTracks.insert(uuid, trackUuid);
        const auto entry = m_clipTracks.constFind(uuid);
        if (entry != m_clipTracks.constEnd()) {
            QSharedPointer<DocClip> clip(
                new DocClip(type, QString(), item, Time(0), Time(0), uuid, props));
            document->loadClip(clip, entry.value());
            const QJsonObject more = serializerUnknownMembers(object, serializerClipKeys());
            if (!more.isEmpty())
                extras->clipMembers.insert(clip->uuid(), more);
        } else {
            // In the table layout a clip without a ClipTracks entry is kept among the unplaced
            // clips.
            extras->unplacedClips.append(element);
        }
        if (maybeCancel(QStringLiteral("\tClip loaded")))
            return false;
    }
    return true;
}

// Gives each transition clip a TransitionPath "left_right" from the transitions stored on the
// clips it joins. Example: clip A's right transition T overlapping B and B's left transition T
// overlapping A both give "A_B". The first path found for a transition wins; a differing one is
// only logged.
void ProjectSerializer::convertOldStyleTransitions(Document *document)
{
    QHash<QString, QString> paths;
    QStringList keys;
    const QStringList clipUuids = document->clipUuids();
    for (const QString &uuid : clipUuids) {
        const QSharedPointer<DocClip> clip = document->clip(uuid);
        if (!clip || (clip->type() != Enums::VideoClip && clip->type() != Enums::PhotoClip))
            continue;
        const QVariant right = clip->property(ClipProperties::RightTransition);
        if (right.isValid() && !right.isNull()) {
            const TransitionInfo info = right.value<TransitionInfo>();
            const QString path = clip->uuid() + QLatin1Char('_') + info.overlappedClipUuid;
            const auto found = paths.constFind(info.libraryUuid);
            if (found == paths.constEnd()) {
                paths.insert(info.libraryUuid, path);
                keys.append(info.libraryUuid);
            } else if (found.value() != path) {
                qWarning() << "mismatched transitions path";
            }
        }
        const QVariant left = clip->property(ClipProperties::LeftTransition);
        if (left.isValid() && !left.isNull()) {
            const TransitionInfo info = left.value<TransitionInfo>();
            const QString path = info.overlappedClipUuid + QLatin1Char('_') + clip->uuid();
            const auto found = paths.constFind(info.libraryUuid);
            if (found == paths.constEnd()) {
                paths.insert(info.libraryUuid, path);
                keys.append(info.libraryUuid);
            } else if (found.value() != path) {
                qWarning().noquote()
                    << "Mismatched transitions path for transition: " + info.libraryUuid;
            }
        }
    }
    for (const QString &key : qAsConst(keys)) {
        // The transition clip's uuid is the libraryUuid held in the TransitionInfo of the clips it
        // joins.
        const QSharedPointer<DocClip> transition = document->clip(key);
        if (!transition) {
            qWarning() << "Can't find transition:" << key;
            continue;
        }
        const QString path = paths.value(key);
        const QVariant current = transition->property(ClipProperties::TransitionPath);
        // A changed path forces a full save, so the converted paths reach the file.
        if (!current.isValid() || current.toString() != path) {
            transition->setProperty(ClipProperties::TransitionPath, path);
            document->setForcedFullSave(true);
        }
    }
}
