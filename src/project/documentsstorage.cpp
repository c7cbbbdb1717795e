#include "project/documentsstorage.h"

#include "application.h"
#include "core/core.h"
#include "core/import/mediaimporter.h"
#include "document/docclip.h"
#include "document/document.h"
#include "platform/files/diskwriter.h"
#include "platform/files/guardedsettings.h"
#include "platform/files/regularfile.h"
#include "project/projectpackage.h"
#include "project/projectserializer.h"
#include "project/storageui.h"
#include "repositories/basemediarepository.h"
#include "repositories/medialibraryitem.h"
#include "repositories/medialibrarymodel.h"
#include "shared/fileutils.h"
#include "shared/logger.h"
#include "shared/settingsprovider.h"
#include "vordesktopapp/tracelogger.h"
#include "vordesktopapp/vorapplication.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStorageInfo>
#include <QThread>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>

namespace {

const QString kStorageDocumentFile = QStringLiteral("document.json");

QMutex g_storageRootMutex;
QString g_storageRootPath;

QString storageAppDataDir()
{
    return VorApplication::appDataDir();
}

// The program settings; without the settings object (tools, tests) the same keys of the same
// file are used directly.
plat::files::GuardedSettings *storageSettingsFile()
{
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    static plat::files::GuardedSettings *settings = nullptr;
    const QString path = VorApplication::appConfigDir() + QStringLiteral("/vorvideoeditor.ini");
    if (!settings || settings->fileName() != path) {
        delete settings;
        settings = new plat::files::GuardedSettings(path, QSettings::IniFormat);
    }
    return settings;
}

double storageDefaultAspect()
{
    if (SettingsProvider *settings = SettingsProvider::instance())
        return settings->get_aspectRatioV2();
    return storageSettingsFile()->value(QStringLiteral("aspectRatioV2"), 16.0 / 9.0).toDouble();
}

int storageLastDocNumber()
{
    if (SettingsProvider *settings = SettingsProvider::instance())
        return settings->get_lastDocNumber();
    return storageSettingsFile()->value(QStringLiteral("lastDocNumber"), 0).toInt();
}

void storageSetLastDocNumber(int number)
{
    if (SettingsProvider *settings = SettingsProvider::instance()) {
        settings->set_lastDocNumber(number);
        return;
    }
    storageSettingsFile()->setValue(QStringLiteral("lastDocNumber"), number);
    storageSettingsFile()->sync();
}

bool storageIsPackagedMedia(const MediaLibraryItem &item)
{
    // Built-in stickers are photos whose pictures are compiled into the program: not the
    // project's media, never packed, never dropped as missing from a package.
    return (item.type == Enums::VideoClip || item.type == Enums::AudioClip ||
            item.type == Enums::PhotoClip) &&
           !item.fileInfo.filePath().startsWith(QLatin1String(":/"));
}

// The name of an extracted media file: the prefix and the packed name, its stem shortened
// from the end (the extension kept) until it fits a folder entry together with the temporary
// suffix the file carries while it is written. A name that did not fit would fail the whole
// import.
QString storageFittedName(const QString &prefix, const QString &fileName)
{
    constexpr int kMaxNameBytes = 255;
    constexpr int kTemporarySuffixBytes = 7; // ".XXXXXX"
    const int room = kMaxNameBytes - kTemporarySuffixBytes;
    const auto bytes = [](const QString &text) { return QFile::encodeName(text).size(); };
    QString name = prefix + fileName;
    if (bytes(name) <= room)
        return name;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? fileName.mid(dot) : QString();
    if (bytes(prefix + extension) > room / 2)
        extension.clear();
    QString stem = extension.isEmpty() ? fileName : fileName.left(dot);
    // Whole characters go, never half of a surrogate pair.
    while (!stem.isEmpty() && bytes(prefix + stem + extension) > room) {
        stem.chop(1);
        if (!stem.isEmpty() && QChar(stem.back()).isHighSurrogate())
            stem.chop(1);
    }
    return prefix + stem + extension;
}

// What the import task and the GUI thread share for one import.
struct StorageImportData
{
    QSharedPointer<ProjectPackage> package;
    std::atomic<qint64> total{0};
    Document *document = nullptr;
    QStringList extracted;
    QStringList unreadable;
    QStringList restricted;
    QString refusal;
};

} // namespace

DocumentsStorage::DocumentsStorage(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<DocumentsStorage::DocumentsList>("DocumentsStorage::DocumentsList");
    qRegisterMetaType<DocumentsStorage::ExportDocumentMode>();
    qRegisterMetaType<DocumentsStorage::SaveKind>();
    // Sent from the writer's thread: the results are taken in on this object's thread.
    connect(plat::files::DiskWriter::instance(), &plat::files::DiskWriter::written, this,
            &DocumentsStorage::onWritten);
    QMutexLocker locker(&g_storageRootMutex);
    if (g_storageRootPath.isEmpty()) {
        g_storageRootPath = storageAppDataDir() + QStringLiteral("/documents_v3");
        FileUtils::ensureFolder(g_storageRootPath);
        if (QFileInfo(g_storageRootPath).isDir())
            qCDebug(lcDocumentsStorage)
                << "DocumentsStorage created. Root folder:" << g_storageRootPath;
        else
            qCWarning(lcDocumentsStorage)
                << "DocumentsStorage init failed! Root folder not exists:" << g_storageRootPath;
    }
}

DocumentsStorage::~DocumentsStorage()
{
    qCDebug(lcDocumentsStorage) << "Instance destroyed";
}

bool DocumentsStorage::isCanonicalUuid(const QString &uuid)
{
    const QUuid parsed = QUuid::fromString(uuid);
    return !parsed.isNull() && parsed.toString() == uuid;
}

Document *DocumentsStorage::currentDocument() const
{
    Application *app = Application::instance();
    return app ? app->currentDocument() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The list

void DocumentsStorage::loadDocuments()
{
    const QString root = rootFolderPath();
    qCInfo(lcDocumentsStorage) << "Load docs from:" << root;
    QSet<QString> uuids;
    const QString appData = storageAppDataDir();
    const QStringList folders = {root, appData + QStringLiteral("/documents_v2"),
                                 appData + QStringLiteral("/documents")};
    for (const QString &folder : folders) {
        QDir dir(folder);
        if (!dir.exists())
            continue;
        qCInfo(lcDocumentsStorage) << "processing documents path:" << dir.absolutePath();
        const bool isRoot = folder == root;
        QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        // A folder named by its uuid wins over a copy of it under another name.
        std::stable_partition(entries.begin(), entries.end(),
                              [](const QString &entry) { return isCanonicalUuid(entry); });
        for (const QString &entry : qAsConst(entries)) {
            if (entry == QLatin1String("bad"))
                continue;
            const QString file =
                dir.absoluteFilePath(entry) + QLatin1Char('/') + kStorageDocumentFile;
            // A project saved a moment ago may still be on its way to the disk.
            const bool pending = plat::files::DiskWriter::instance()->pendingContent(file);
            if (!pending && !QFileInfo::exists(file))
                continue;
            if (!pending && !plat::files::isRegularFile(file)) {
                qCWarning(lcDocumentsStorage) << "Load doc failed!"
                                              << "Not a regular file" << file;
                continue;
            }
            ProjectSerializer serializer;
            Document *doc = serializer.readDocumentMeta(file, this);
            if (doc && !isCanonicalUuid(doc->uuid())) {
                // The uuid names the project's folders: anything else could point elsewhere.
                qCWarning(lcDocumentsStorage) << "Load doc failed!"
                                              << "Invalid project uuid" << doc->uuid() << file;
                delete doc;
                continue;
            }
            if (!doc) {
                qCWarning(lcDocumentsStorage)
                    << "Load doc failed!" << serializer.errorString() << file;
                continue;
            }
            if (isRoot && entry != doc->uuid()) {
                // Saves and removals go to root/uuid: a copied folder must never be the one
                // that is listed, or they would hit the other copy.
                qCWarning(lcDocumentsStorage) << "Load doc failed!"
                                              << "Project folder is not named by its uuid" << file;
                delete doc;
                continue;
            }
            if (uuids.contains(doc->uuid())) {
                qCDebug(lcDocumentsStorage) << "Doc with same uuid already loaded:" << doc;
                delete doc;
                continue;
            }
            uuids.insert(doc->uuid());
            m_documents.append(doc);
            qCDebug(lcDocumentsStorage) << "Doc loaded:" << doc;
            // While the writer works on the file, its temporary file is no leftover.
            if (!plat::files::DiskWriter::instance()->pendingContent(file))
                removeSaveLeftovers(dir.absoluteFilePath(entry));
        }
    }
    emit storageChanged(m_documents);
}

// A save interrupted before its final rename leaves its temporary file ("document.json.XXXXXX")
// beside the project; once the project itself has loaded, it is of no use.
void DocumentsStorage::removeSaveLeftovers(const QString &folder)
{
    static const QRegularExpression leftover(QStringLiteral("^document\\.json\\.[A-Za-z0-9]{6}$"));
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        if (file.isSymLink() || !leftover.match(file.fileName()).hasMatch())
            continue;
        qCInfo(lcDocumentsStorage) << "Remove unfinished save:" << file.absoluteFilePath();
        QFile::remove(file.absoluteFilePath());
    }
}

DocumentsStorage::DocumentsList DocumentsStorage::documents(int order) const
{
    DocumentsList list = m_documents;
    switch (order) {
    case CreatedAscending:
    case CreatedDescending:
        std::sort(list.begin(), list.end(),
                  [](Document *a, Document *b) { return a->createdTime() < b->createdTime(); });
        break;
    case ModifiedAscending:
    case ModifiedDescending:
        std::sort(list.begin(), list.end(),
                  [](Document *a, Document *b) { return a->modifiedTime() < b->modifiedTime(); });
        break;
    default:
        return list;
    }
    if (order == CreatedDescending || order == ModifiedDescending)
        std::reverse(list.begin(), list.end());
    return list;
}

DocumentsStorage::DocumentsList DocumentsStorage::allDocuments() const
{
    return m_documents;
}

QString DocumentsStorage::nextDocumentTitle()
{
    const QString pattern = QCoreApplication::translate("MainWindow_MyVideos", "My project %1");
    int n = storageLastDocNumber() + 1;
    const auto taken = [this](const QString &title) {
        return std::any_of(m_documents.cbegin(), m_documents.cend(), [&](Document *d) {
            return d->title().compare(title, Qt::CaseInsensitive) == 0;
        });
    };
    while (taken(pattern.arg(n)))
        ++n;
    storageSetLastDocNumber(n);
    return pattern.arg(n);
}

QString DocumentsStorage::duplicateCopyTitle(const QString &title) const
{
    const auto taken = [this](const QString &candidate) {
        return std::any_of(m_documents.cbegin(), m_documents.cend(), [&](Document *d) {
            return d->title().compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    const QString first =
        QCoreApplication::translate("MainWindow_MyVideos", "%1 - Copy").arg(title);
    if (!taken(first))
        return first;
    for (int k = 2;; ++k) {
        const QString candidate =
            QCoreApplication::translate("MainWindow_MyVideos", "%1 - Copy (%2)").arg(title).arg(k);
        if (!taken(candidate))
            return candidate;
    }
}

Document *DocumentsStorage::createDocument(Enums::DocType type)
{
    auto *doc = new Document(type, storageDefaultAspect(), this);
    doc->setTitle(nextDocumentTitle());
    m_documents.append(doc);
    saveDocument(doc);
    qCInfo(lcDocumentsStorage) << "New doc created:" << doc->uuid();
    emit documentAdded(doc);
    return doc;
}

Document *DocumentsStorage::createAndOpenDocument()
{
    Document *doc = createDocument(Enums::Simple);
    if (doc) {
        if (Application *app = Application::instance())
            app->setCurrentDocument(doc);
    }
    return doc;
}

Document *DocumentsStorage::duplicateDocument(Document *document)
{
    if (!document) {
        qCWarning(lcDocumentsStorage) << "Trying to duplicate null doc";
        return nullptr;
    }
    TraceLogger trace(QStringLiteral("Duplicate document"), "DocumentsStorage::duplicateDocument",
                      lcDocumentsStorage(), QtInfoMsg);
    if (!m_documents.contains(document)) {
        qCWarning(lcDocumentsStorage) << "Doc not found! Source:" << document;
        return nullptr;
    }
    if (document == currentDocument()) {
        qCInfo(lcDocumentsStorage) << "Current doc duplicate requested, save changes";
        saveDocument(document);
    }
    const QString source = documentFolderPath(document);
    const QString sourceFile = documentFilePath(document);
    if (source.isEmpty()) {
        qCWarning(lcDocumentsStorage) << "Doc not found! Source:" << document;
        return nullptr;
    }
    const QString uuid = QUuid::createUuid().toString();
    const QString sourceTitle = document->title();
    const QString title = duplicateCopyTitle(sourceTitle);
    const QString target = rootFolderPath() + QLatin1Char('/') + uuid;
    const QString file = target + QLatin1Char('/') + kStorageDocumentFile;

    // A project's caches can be large: the copy runs on a worker while the window stays alive
    // and the progress dialog shows how far it got.
    enum class Step { Copied, CopyFailed, MetaFailed, Canceled };
    struct Shared
    {
        std::atomic<qint64> total{0};
        std::atomic<qint64> copied{0};
        std::atomic<bool> cancel{false};
    };
    const QSharedPointer<Shared> shared(new Shared);
    QFuture<Step> task = QtConcurrent::run([shared, source, sourceFile, target, file, uuid,
                                            title]() {
        // The copy is made of the files on disk: the save above lands first.
        plat::files::DiskWriter *writer = plat::files::DiskWriter::instance();
        writer->waitFor(sourceFile);
        QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        qint64 total = 0;
        while (it.hasNext()) {
            it.next();
            total += it.fileInfo().size();
        }
        shared->total = total;
        const bool copied = FileUtils::copyFolder(source, target, [shared](qint64 size) {
            shared->copied += size;
            return !shared->cancel.load();
        });
        if (!copied)
            return shared->cancel.load() ? Step::Canceled : Step::CopyFailed;
        ProjectSerializer serializer;
        // The copy is listed only once its own file is whole on disk.
        return serializer.rewriteMeta(file, uuid, title) && writer->waitFor(file)
                   ? Step::Copied
                   : Step::MetaFailed;
    });
    waitForTask(
        QCoreApplication::translate("Dialog_Progress", "Duplicating project..."),
        [&task] { return task.isFinished(); }, [shared] { return shared->copied.load(); },
        [shared] { return shared->total.load(); }, [shared] { shared->cancel = true; });
    const Step step = task.result();
    Document *copy = nullptr;
    ProjectSerializer serializer;
    if (step == Step::CopyFailed)
        qCWarning(lcDocumentsStorage)
            << "Copy folder failed! Source:" << source << ", target:" << target;
    else if (step == Step::MetaFailed)
        qCWarning(lcDocumentsStorage) << "Cant write new meta in copied doc, remove new doc";
    else if (step == Step::Canceled)
        qCInfo(lcDocumentsStorage) << "Project duplicate canceled by user";
    else if (!(copy = serializer.readDocumentMeta(file, this)))
        qCWarning(lcDocumentsStorage) << "Load doc failed!" << serializer.errorString() << file;
    if (!copy) {
        FileUtils::removeFolder(target);
        if (step != Step::Canceled)
            StorageUi::instance()->messageBox(
                QCoreApplication::translate("MainWindow_MyVideos",
                                            "Can't duplicate the project \"%1\". Check the free "
                                            "space on the disk.")
                    .arg(sourceTitle),
                QString(), StorageUi::Info, {});
        return nullptr;
    }
    qCDebug(lcDocumentsStorage) << "Doc duplicated sucessfully";
    m_documents.append(copy);
    emit documentAdded(copy);
    return copy;
}

void DocumentsStorage::removeDocument(Document *document)
{
    if (!document) {
        qCWarning(lcDocumentsStorage) << "Trying to remove null doc";
        return;
    }
    TraceLogger trace(QStringLiteral("Remove doc ") + document->uuid(),
                      "DocumentsStorage::removeDocument", lcDocumentsStorage(), QtInfoMsg);
    if (!m_documents.contains(document)) {
        qCWarning(lcDocumentsStorage) << "Doc not found!" << document;
        return;
    }
    const bool wasCurrent = document == currentDocument();
    Document *successor = nullptr;
    if (wasCurrent) {
        DocumentsList ordered = documents(ModifiedDescending);
        const int i = ordered.indexOf(document);
        ordered.removeAt(i);
        if (!ordered.isEmpty())
            successor = ordered.at(qBound(0, i, ordered.size() - 1));
    }
    // Paths are taken before the document may go.
    const QString uuid = document->uuid();
    const bool validUuid = isCanonicalUuid(uuid);
    const QString previewCache = getCommonPreviewCacheFolderPath(document);

    emit documentAboutToBeRemoved(document);
    m_documents.removeAll(document);

    if (wasCurrent) {
        Application *app = Application::instance();
        if (successor) {
            qCInfo(lcDocumentsStorage)
                << "Current doc remove requested, set new doc:" << successor->uuid();
            if (app)
                app->setCurrentDocument(successor);
        } else {
            qCInfo(lcDocumentsStorage) << "Last doc removed, create new one";
            Document *created = createDocument(Enums::Simple);
            if (created && app)
                app->setCurrentDocument(created);
        }
    }
    if (!validUuid) {
        qCWarning(lcDocumentsStorage) << "Folders not removed, invalid project uuid:" << uuid;
        return;
    }
    const QString appData = storageAppDataDir();
    const QStringList folders = {previewCache, appData + QStringLiteral("/documents_v2/") + uuid,
                                 appData + QStringLiteral("/documents/") + uuid,
                                 rootFolderPath() + QLatin1Char('/') + uuid};
    // A save still on its way would bring the file back after the folder is gone.
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString file =
            QFileInfo(folder + QLatin1Char('/') + kStorageDocumentFile).absoluteFilePath();
        plat::files::DiskWriter::instance()->discard(file);
        QMutexLocker locker(&m_writesMutex);
        m_writes.remove(file);
    }
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        if (folder.isEmpty() || (!info.exists() && !info.isSymLink()))
            continue;
        qCInfo(lcDocumentsStorage) << "Remove folder:" << folder;
        FileUtils::removeFolder(folder);
    }
}

// ---------------------------------------------------------------------------------------------
// Paths

QString DocumentsStorage::rootFolderPath() const
{
    QMutexLocker locker(&g_storageRootMutex);
    return g_storageRootPath;
}

QString DocumentsStorage::documentFolderPath(Document *document) const
{
    if (!document)
        return QString();
    QString folder;
    if (!document->filePath().isEmpty()) {
        folder = QFileInfo(document->filePath()).absolutePath();
    } else {
        if (!isCanonicalUuid(document->uuid()))
            return QString();
        folder = rootFolderPath() + QLatin1Char('/') + document->uuid();
    }
    FileUtils::ensureFolder(folder);
    return folder;
}

QString DocumentsStorage::documentFilePath(Document *document) const
{
    if (!document) {
        qCWarning(lcDocumentsStorage) << "Trying to get doc file path for null doc";
        return QString();
    }
    if (!document->filePath().isEmpty())
        return document->filePath();
    const QString folder = documentFolderPath(document);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + kStorageDocumentFile;
}

namespace {
QString storageSubFolder(const DocumentsStorage *storage, Document *document, const char *name,
                         const char *nullWarning)
{
    if (!document) {
        qCWarning(lcDocumentsStorage) << nullWarning;
        return QString();
    }
    const QString folder = storage->documentFolderPath(document);
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    FileUtils::ensureFolder(path);
    return path;
}
} // namespace

QString DocumentsStorage::imageCacheFolderPath(Document *document) const
{
    return storageSubFolder(this, document, "imagecache",
                            "Trying to get imagecache file path for null doc");
}

QString DocumentsStorage::videoCacheFolderPath(Document *document) const
{
    return storageSubFolder(this, document, "videocache",
                            "Trying to get videocache file path for null doc");
}

QString DocumentsStorage::previewCacheFolderPath(Document *document) const
{
    return storageSubFolder(this, document, "previewcache",
                            "Trying to get preview file path for null doc");
}

QString DocumentsStorage::getCommonPreviewCacheFolderPath(Document *document) const
{
    if (!document) {
        qCWarning(lcDocumentsStorage) << "Trying to get preview file path for null doc";
        return QString();
    }
    if (!isCanonicalUuid(document->uuid()))
        return QString();
    return storageAppDataDir() + QStringLiteral("/previewcache/") + document->uuid();
}

QString DocumentsStorage::ensureCommonPreviewCacheFolder(Document *document) const
{
    const QString path = getCommonPreviewCacheFolderPath(document);
    if (!path.isEmpty())
        FileUtils::ensureFolder(path);
    return path;
}

qint64 DocumentsStorage::bytesAvailable(const QString &filePath) const
{
    return QStorageInfo(QFileInfo(filePath).path()).bytesAvailable();
}

QString DocumentsStorage::targetFilePath(Document *document) const
{
    if (!isCanonicalUuid(document->uuid()))
        return QString();
    const QString folder = rootFolderPath() + QLatin1Char('/') + document->uuid();
    FileUtils::ensureFolder(folder);
    return folder + QLatin1Char('/') + kStorageDocumentFile;
}

QMap<DocumentsStorage::ExportDocumentMode, qint64>
DocumentsStorage::mediaFilesSizes(Document *document)
{
    QMap<ExportDocumentMode, qint64> result;
    if (!document)
        return result;
    const bool current = document == currentDocument();
    if (!current)
        loadDocumentContent(document);
    result.insert(Full, document->mediaFilesSize(Full));
    result.insert(UsedOnly, document->mediaFilesSize(UsedOnly));
    if (!current)
        unloadDocumentContent(document);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Content

bool DocumentsStorage::saveDocument(Document *document)
{
    if (!document) {
        qCWarning(lcDocumentsStorage) << "Trying to save null doc";
        return false;
    }
    const QString target = targetFilePath(document);
    TraceLogger trace(QStringLiteral("Save document ") + document->uuid(),
                      "DocumentsStorage::saveDocument", lcDocumentsStorage(), QtInfoMsg);
    if (target.isEmpty()) {
        qCWarning(lcDocumentsStorage) << "Save doc failed!"
                                      << "Invalid project uuid" << kStorageDocumentFile;
        return false;
    }
    // A project listed from an older folder whose content was never loaded would get empty
    // sections in the root, and the root copy hides the older one at the next start.
    const bool loaded = document->isLibraryLoaded() && document->isTimelineLoaded();
    if (!loaded && !document->filePath().isEmpty() && document->filePath() != target &&
        !ProjectSerializer::fileExists(target)) {
        qCWarning(lcDocumentsStorage)
            << "Save doc failed!"
            << "Content not loaded, project stays in" << document->filePath();
        return false;
    }
    ProjectSerializer serializer;
    if (!serializer.writeDocument(document, target)) {
        qCWarning(lcDocumentsStorage)
            << "Save doc failed!" << serializer.errorString() << kStorageDocumentFile;
        return false;
    }
    if (serializer.lastWrite() != 0)
        noteHandedOver(document, target, serializer.lastWrite(), SaveKind::Content);
    return true;
}

bool DocumentsStorage::saveDocumentMeta(Document *document)
{
    if (!document)
        return false;
    if (!isCanonicalUuid(document->uuid())) {
        qCWarning(lcDocumentsStorage) << "Save doc failed!"
                                      << "Invalid project uuid" << kStorageDocumentFile;
        return false;
    }
    QString target = rootFolderPath() + QLatin1Char('/') + document->uuid() + QLatin1Char('/') +
                     kStorageDocumentFile;
    // A project listed from an older folder has its only file there until a full save moves
    // it: the new meta goes into that file. A folder made for it in the root would stay empty
    // and the rename would be gone at the next start.
    if (!ProjectSerializer::fileExists(target) && !document->filePath().isEmpty() &&
        ProjectSerializer::fileExists(document->filePath()))
        target = document->filePath();
    qCInfo(lcDocumentsStorage) << "Save document to:" << target;
    if (document->isModified() && !ProjectSerializer::fileExists(target)) {
        qCWarning(lcDocumentsStorage) << "Save doc failed!"
                                      << "No project file to write" << kStorageDocumentFile;
        return false;
    }
    ProjectSerializer serializer;
    if (!serializer.writeDocumentMeta(document, target)) {
        qCWarning(lcDocumentsStorage)
            << "Save doc failed!" << serializer.errorString() << kStorageDocumentFile;
        return false;
    }
    if (serializer.lastWrite() != 0)
        noteHandedOver(document, target, serializer.lastWrite(), SaveKind::Meta);
    qCDebug(lcDocumentsStorage) << "Doc save done";
    return true;
}

void DocumentsStorage::noteHandedOver(Document *document, const QString &path, quint64 number,
                                      SaveKind kind)
{
    QMutexLocker locker(&m_writesMutex);
    m_writes.insert(QFileInfo(path).absoluteFilePath(), HandedOver{document->uuid(), number, kind});
}

void DocumentsStorage::onWritten(const QString &path, quint64 number, bool ok, const QString &error)
{
    HandedOver handed;
    {
        QMutexLocker locker(&m_writesMutex);
        const auto it = m_writes.find(path);
        // A newer save of the file tells its own result, which includes this one's content.
        if (it == m_writes.end() || number < it->number)
            return;
        handed = *it;
        m_writes.erase(it);
    }
    if (!ok)
        qCWarning(lcDocumentsStorage) << "Save doc failed!" << error << path;
    // A project removed meanwhile has nobody left to tell.
    const auto doc = std::find_if(m_documents.cbegin(), m_documents.cend(),
                                  [&handed](Document *d) { return d->uuid() == handed.uuid; });
    if (doc != m_documents.cend())
        emit documentWritten(*doc, handed.kind, ok);
}

bool DocumentsStorage::waitForSaves(Document *document)
{
    const QString path = document ? documentFilePath(document) : QString();
    if (document && path.isEmpty())
        return false;
    return waitForWrites(path, QCoreApplication::translate("Dialog_Progress", "Saving project..."));
}

bool DocumentsStorage::waitForWrites(const QString &path, const QString &title)
{
    QFuture<bool> task = QtConcurrent::run([path] {
        plat::files::DiskWriter *writer = plat::files::DiskWriter::instance();
        return path.isEmpty() ? writer->flush() : writer->waitFor(path);
    });
    // A write under way cannot be taken back: there is nothing to cancel.
    waitForTask(
        title, [&task] { return task.isFinished(); }, [] { return qint64(0); },
        [] { return qint64(0); }, [] {});
    return task.result();
}

bool DocumentsStorage::loadDocumentContent(Document *document)
{
    if (!document) {
        qCWarning(lcDocumentsStorage) << "Trying to load content for null doc";
        return false;
    }
    ProjectSerializer serializer;
    if (!serializer.readDocumentFile(document, document->filePath())) {
        qCWarning(lcDocumentsStorage)
            << "Doc content load FAILED:" << serializer.errorString() << document;
        return false;
    }
    qCDebug(lcDocumentsStorage) << "Doc content loaded:" << document;
    return true;
}

void DocumentsStorage::unloadDocumentContent(Document *document)
{
    if (!document) {
        qCWarning(lcDocumentsStorage) << "Trying to unload contet for null doc";
        return;
    }
    ProjectSerializer serializer;
    serializer.unloadDocumentContent(document);
}

// ---------------------------------------------------------------------------------------------
// Packages

bool DocumentsStorage::waitForTask(const QString &title, const std::function<bool()> &finished,
                                   const std::function<qint64()> &copied,
                                   const std::function<qint64()> &total,
                                   const std::function<void()> &cancel)
{
    StorageUi *ui = StorageUi::instance();
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    while (!finished()) {
        QCoreApplication::processEvents();
        if (!shown && clock.elapsed() > 500) {
            ui->startProgress(title);
            shown = true;
        }
        if (shown && ui->isProgressCanceled())
            cancel();
        if (shown) {
            const qint64 all = total();
            ui->setProgressValue(all > 0 ? int(qBound<qint64>(0, copied() * 1000 / all, 1000)) : 0);
        }
        QThread::msleep(10);
    }
    if (shown)
        ui->finishProgress();
    return shown;
}

void DocumentsStorage::exportDocument(Document *document, const QString &packagePath,
                                      ExportDocumentMode mode)
{
    if (!document)
        return;
    QString projectFile = documentFilePath(document);
    StorageUi *ui = StorageUi::instance();
    const bool current = document == currentDocument();
    // The current project is all in memory and the save below writes its file again, also when
    // an earlier write of it never reached the disk; any other project is read from its file.
    if (!current && (projectFile.isEmpty() || !ProjectSerializer::fileExists(projectFile)))
        return;
    if (current) {
        // A package of the last saved state would silently lack the unsaved edits.
        if (!saveDocument(document)) {
            qCWarning(lcDocumentsStorage)
                << "Can't write project export file. Check available space on storage.";
            ui->messageBox(QCoreApplication::translate("Dialog_ExportProject",
                                                       "Can't write project export file. Check "
                                                       "available space on storage."),
                           QString(), StorageUi::Info, {});
            return;
        }
        // The save may have moved a project from an older folder into the root.
        projectFile = documentFilePath(document);
        ui->setAutosaveSuspended(true);
    } else if (!loadDocumentContent(document)) {
        qCWarning(lcDocumentsStorage)
            << "export project: can't load document content" << projectFile;
        return;
    }

    struct Entry
    {
        QString path;
        QString uuid;
    };
    QVector<Entry> entries;
    qint64 total = 0;
    // The used marks are brought up to date first: a stale mark would leave media out.
    ProjectSerializer::markUsedLibraryItems(document);
    QVector<MediaLibraryItem> &items = document->mediaLibraryModel()->items();
    for (MediaLibraryItem &item : items) {
        if (!storageIsPackagedMedia(item) || (mode == UsedOnly && !item.isUsed))
            continue;
        item.fileInfo.refresh();
        if (!item.fileInfo.exists())
            continue;
        total += item.fileInfo.size();
        entries.append({item.fileInfo.absoluteFilePath(), item.uuid});
    }

    QSharedPointer<ProjectPackage> package(new ProjectPackage);
    const QString modeName = mode == Full ? QStringLiteral("Full") : QStringLiteral("UsedOnly");
    qCInfo(lcDocumentsStorage) << "Start exporting project to file:" << packagePath << modeName;
    QFuture<bool> task = QtConcurrent::run([package, projectFile, entries, packagePath]() {
        // The package takes the file from the disk: the last save lands first, and a save that
        // could not be written leaves no package of an older state.
        QString error;
        if (!plat::files::DiskWriter::instance()->waitFor(projectFile, &error)) {
            qCWarning(lcDocumentsStorage) << "Can't write project file:" << projectFile << error;
            return false;
        }
        if (!package->open(packagePath, true)) {
            qCWarning(lcDocumentsStorage) << "Can't open file to write:" << packagePath;
            return false;
        }
        if (!package->addFile(projectFile, kStorageDocumentFile)) {
            package->abandon();
            return false;
        }
        for (const Entry &entry : entries) {
            if (!package->addFile(entry.path, entry.uuid)) {
                qCWarning(lcDocumentsStorage) << "Can't write to file:" << packagePath;
                package->abandon();
                return false;
            }
        }
        // Renamed over the path only on the GUI thread, once the user's cancel is known.
        if (!package->sync()) {
            qCWarning(lcDocumentsStorage) << "Can't write to file:" << packagePath
                                          << package->errorString();
            package->abandon();
            return false;
        }
        return true;
    });
    const bool shown = waitForTask(
        QCoreApplication::translate("Dialog_Progress", "Exporting project..."),
        [&task] { return task.isFinished(); }, [package] { return package->progress(); },
        [total] { return total; }, [package] { package->cancel(); });
    bool ok = task.result();

    if (current)
        ui->setAutosaveSuspended(false);
    else
        unloadDocumentContent(document);

    // The package was written beside the path: whatever was there before stays unless the new
    // one is complete and wanted.
    if (shown && ui->isProgressCanceled()) {
        package->abandon();
        qCInfo(lcDocumentsStorage) << "Project export canceled by user";
        return;
    }
    if (ok && !package->commit()) {
        qCWarning(lcDocumentsStorage) << "Can't write to file:" << packagePath
                                      << package->errorString();
        ok = false;
    }
    if (ok) {
        const int button =
            ui->messageBox(QCoreApplication::translate("Dialog_ExportProject",
                                                       "Your project was successfully exported!"),
                           QString(), StorageUi::Question,
                           {QCoreApplication::translate("Dialog_ExportProject", "OK"),
                            QCoreApplication::translate("Dialog_ExportProject", "Open folder")});
        if (button == 1)
            ui->openLinkInExplorer(packagePath);
        return;
    }
    if (package->nameTooLong()) {
        // Room on the disk would not help: the name itself is refused.
        qCWarning(lcDocumentsStorage) << "The file name is too long:" << packagePath;
        ui->messageBox(
            QCoreApplication::translate("Dialog_ExportProject", "The file name is too long."),
            QString(), StorageUi::Info, {});
        return;
    }
    qCWarning(lcDocumentsStorage)
        << "Can't write project export file. Check available space on storage.";
    ui->messageBox(QCoreApplication::translate(
                       "Dialog_ExportProject",
                       "Can't write project export file. Check available space on storage."),
                   QString(), StorageUi::Info, {});
}

Document *DocumentsStorage::importDocument(const QString &packagePath, const QString &mediaFolder)
{
    auto data = QSharedPointer<StorageImportData>::create();
    data->package.reset(new ProjectPackage);
    StorageUi *ui = StorageUi::instance();
    qCInfo(lcDocumentsStorage) << "Start importing project from file:" << packagePath;
    QThread *guiThread = thread();

    QFuture<bool> task = QtConcurrent::run([data, packagePath, mediaFolder, guiThread]() {
        ProjectPackage *package = data->package.data();
        if (!package->open(packagePath, false)) {
            data->refusal = package->errorString();
            return false;
        }
        // Every header is checked, and every size against the file, before anything is
        // written: a package that is damaged anywhere is refused as a whole.
        qint64 firstSize = package->entrySize();
        qint64 total = firstSize;
        while (package->nextEntry())
            total += package->entrySize();
        if (!package->isAtEnd()) {
            data->refusal = package->errorString();
            package->close();
            return false;
        }
        data->total = total;
        if (firstSize > ProjectSerializer::kMaxFileSize) {
            data->refusal = QStringLiteral("The project file in the package is too large");
            package->close();
            return false;
        }
        if (!package->rewind()) {
            data->refusal = package->errorString();
            package->close();
            return false;
        }
        const QByteArray json = package->read(int(firstSize));
        ProjectSerializer serializer;
        Document *doc = json.size() == firstSize ? serializer.readDocumentFromJson(json) : nullptr;
        if (!doc) {
            package->close();
            qCWarning(lcDocumentsStorage) << "Can't load project data from file:" << packagePath;
            return false;
        }
        data->document = doc;

        MediaLibraryModel *model = doc->mediaLibraryModel();
        QSet<QString> seen;
        int counter = 1;
        bool ok = true;
        while (package->nextEntry()) {
            const QString name = package->entryName();
            seen.insert(name);
            const QModelIndex index = model->indexOfUuid(name);
            if (!index.isValid())
                continue;
            const MediaLibraryItem item = model->itemAt(index);
            const QString fileName = QFileInfo(item.fileInfo.filePath()).fileName();
            QString target;
            do {
                // Never over a file that is already there (an earlier import's media).
                target = mediaFolder + QLatin1Char('/') +
                         storageFittedName(
                             QStringLiteral("%1 ").arg(counter, 5, 10, QLatin1Char('0')), fileName);
                ++counter;
            } while (QFileInfo::exists(target) || QFileInfo(target).isSymLink());
            const bool extracted = package->extractTo(target);
            data->extracted.append(target);
            if (!extracted) {
                ok = false;
                break;
            }
            MediaLibraryItem probe = MediaLibraryItem::create();
            QString error;
            QString restriction;
            const bool accepted =
                core::instance()->mediaImporter()->importFile(target, probe, error, restriction);
            if (!error.isEmpty())
                data->unreadable.append(error);
            if (!restriction.isEmpty())
                data->restricted.append(restriction);
            if (accepted && !probe.aliasFilePath.isEmpty())
                target = probe.aliasFilePath;
            if (!accepted || !error.isEmpty() || !restriction.isEmpty())
                qCWarning(lcDocumentsStorage)
                    << "Can't import media file:" << target << error << restriction;
            model->setData(index, accepted ? target : target + QStringLiteral(" [can't import]"),
                           MediaLibraryModel::FilePathRole);
        }
        package->close();
        if (ok) {
            QStringList unused;
            for (const MediaLibraryItem &item : qAsConst(model->items())) {
                if (storageIsPackagedMedia(item) && !seen.contains(item.uuid) &&
                    item.uuid != SilenceItemUuid)
                    unused.append(item.uuid);
            }
            for (const QString &uuid : qAsConst(unused))
                model->removeByUuid(uuid);
        }
        doc->moveToThread(guiThread);
        return ok;
    });
    waitForTask(
        QCoreApplication::translate("Dialog_Progress", "Importing project..."),
        [&task] { return task.isFinished(); }, [data] { return data->package->progress(); },
        [data] { return data->total.load(); }, [data] { data->package->cancel(); });
    bool ok = task.result() && data->document;
    Document *doc = data->document;

    QString folderToRemove;
    if (ok) {
        doc->setParent(this);
        doc->setUuid(QUuid::createUuid().toString());
        const QString imported = doc->title();
        QString candidate = imported;
        for (int k = 1; std::any_of(m_documents.cbegin(), m_documents.cend(),
                                    [&](Document *d) { return d->title() == candidate; });
             ++k)
            candidate = QStringLiteral("%1 (%2)").arg(imported).arg(k);
        doc->setTitle(candidate);
        doc->setModified(true);
        doc->setModifiedTime(QDateTime::currentDateTimeUtc());
        // Its content is let go once listed: it has to be on disk by then.
        if (!saveDocument(doc) ||
            !waitForWrites(doc->filePath(), QCoreApplication::translate("Dialog_Progress",
                                                                        "Importing project..."))) {
            ok = false;
            folderToRemove = rootFolderPath() + QLatin1Char('/') + doc->uuid();
        }
    }
    if (ok) {
        m_documents.append(doc);
        unloadDocumentContent(doc);
        if (!data->unreadable.isEmpty())
            ui->messageBox(
                numberedListMessage(QCoreApplication::translate("MainWindow_MediaLibrary",
                                                                "Cant read these files:\n%1",
                                                                nullptr, data->unreadable.size()),
                                    data->unreadable),
                QString(), StorageUi::Info, {});
        if (!data->restricted.isEmpty())
            ui->messageBox(numberedListMessage(QCoreApplication::translate(
                                                   "MainWindow_MediaLibrary",
                                                   "Files added with some restrictions:\n%1",
                                                   nullptr, data->restricted.size()),
                                               data->restricted),
                           QString(), StorageUi::Info, {});
        qCInfo(lcDocumentsStorage) << "Import project done:" << data->unreadable.size() << "skipped"
                                   << data->restricted.size() << "not found decoder";
        return doc;
    }

    if (ui->isProgressCanceled()) {
        qCInfo(lcDocumentsStorage) << "Project import canceled by user";
    } else {
        qCWarning(lcDocumentsStorage).noquote()
            << "Can't import project file. File format invalid or damaged"
            << (data->refusal.isEmpty() ? QString() : QStringLiteral("(") + data->refusal + ")");
        ui->messageBox(QCoreApplication::translate(
                           "Dialog_ImportProject",
                           "Can't import project file. File format invalid or damaged."),
                       QString(), StorageUi::Info, {});
    }
    for (const QString &file : qAsConst(data->extracted))
        QFile::remove(file);
    QDir media(mediaFolder);
    if (media.exists() &&
        media.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        media.rmdir(media.absolutePath());
    if (!folderToRemove.isEmpty()) {
        plat::files::DiskWriter::instance()->discard(folderToRemove + QLatin1Char('/') +
                                                     kStorageDocumentFile);
        FileUtils::removeFolder(folderToRemove);
    }
    delete doc;
    return nullptr;
}
