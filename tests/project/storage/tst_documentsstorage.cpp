/*
 * Runs DocumentsStorage against the real application data folder and checks the results on disk.
 * Each case writes project folders by hand or through the storage, then checks listing, creation,
 * duplication, removal, saving, path building and media sizes. Before every case, init waits for
 * the last case's pending writes, deletes every storage folder and resets the project counter and
 * aspect ratio settings, so no case sees another's files. Several cases hold the disk writer or
 * cap file size inside a scope. They check three things: saves return before the bytes land,
 * failures come back through documentWritten, and readers of a project file wait for its pending
 * write.
 */
#include "../../common/filesizelimit.h"
#include "../../common/helddiskwriter.h"
#include "../common/storagetestsupport.h"
#include "project/documentsstorage.h"
#include "project/projectserializer.h"
#include "shared/fileutils.h"
#include "vordesktopapp/vorapplication.h"

#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUuid>
#include <sys/stat.h>

using namespace StorageTest;

namespace {

// Every folder the storage touches in these cases, current, older and shared preview cache, is
// built under this path.
QString appData()
{
    return VorApplication::appDataDir();
}

// Process-wide settings object; init resets the two values it holds between cases, so cases may
// change them freely.
SettingsProvider *settings()
{
    return SettingsProvider::instance();
}

// A project file of the current layout with the given meta values.
void writeProject(const QString &folder, const QString &uuid, const QString &title,
                  qint64 modifiedMs = 1600000000000)
{
    // Both timestamps take modifiedMs as a decimal string, so created order and modified order
    // always agree for projects written here.
    QJsonObject meta{{"DocType", "Simple"},
                     {"Uuid", uuid},
                     {"Title", title},
                     {"CreatedTimestamp", QString::number(modifiedMs)},
                     {"ModifiedTimestamp", QString::number(modifiedMs)}};
    // Library and Timeline are present but empty, so the file loads as a complete project; QVERIFY
    // here only returns from this helper, so a failed write does not abort the calling case.
    QVERIFY(writeJson(folder + "/document.json",
                      QJsonObject{{"Meta", meta},
                                  {"Library", QJsonObject{{"Clips", QJsonArray()}}},
                                  {"Timeline", QJsonObject{{"Tracks", QJsonArray()}}}}));
}

// Keeps list order, so callers can compare sorted listings directly and sort first when order is
// not under test.
QStringList titles(const DocumentsStorage::DocumentsList &docs)
{
    QStringList out;
    for (Document *d : docs)
        out << d->title();
    return out;
}

QString newUuid()
{
    // QUuid's default text form is braced lowercase, which is the form isCanonicalUuid accepts.
    return QUuid::createUuid().toString();
}

// The bytes on disk, whatever waits to be written.
QByteArray onDisk(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, so "nothing on disk" compares equal to
    // an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each private slot is one QTest case run in declaration order; a slot ending in _data supplies
// the rows for the case of the same name, and init runs before every row.
class TestDocumentsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Removal and clip binding depend on the current document, so no case may inherit one from
        // the previous case's storage.
        Application::instance()->setCurrentDocument(nullptr);
        // The last case's saves land before its folders go.
        QVERIFY2(writesLanded(), "the saves of the last case to end");
        // Covers all three project layouts plus the shared preview cache; if any removal fails the
        // case stops rather than running on stale files.
        for (const char *folder : {"documents_v3", "documents_v2", "documents", "previewcache"})
            QVERIFY(FileUtils::removeFolder(appData() + "/" + folder));
        // With the counter at 0, the first project created is numbered 1, as freshInstallation
        // expects.
        settings()->set_lastDocNumber(0);
        settings()->set_aspectRatioV2(16.0 / 9.0);
    }

    // QSignalSpy stores arguments as QVariant; registering Document* lets spied Document pointers
    // be read back with value<Document *>().
    void initTestCase() { qRegisterMetaType<Document *>(); }

    void freshInstallation()
    {
        DocumentsStorage storage;
        // The root is the current-layout folder, and constructing the storage creates it when it
        // does not yet exist.
        QCOMPARE(storage.rootFolderPath(), appData() + "/documents_v3");
        // Made by the first storage of the process, which is this one.
        QVERIFY(QFileInfo(storage.rootFolderPath()).isDir());
        QSignalSpy changed(&storage, &DocumentsStorage::storageChanged);
        // Loading emits storageChanged exactly once with the full list, which is empty on a fresh
        // install.
        storage.loadDocuments();
        QCOMPARE(changed.count(), 1);
        QVERIFY(changed.at(0).at(0).value<DocumentsStorage::DocumentsList>().isEmpty());

        QSignalSpy added(&storage, &DocumentsStorage::documentAdded);
        // Creation takes lastDocNumber + 1 as the title number and stores it back (0 becomes 1),
        // takes the aspect ratio from settings and writes a complete document.json immediately.
        Document *doc = storage.createDocument(Enums::Simple);
        QVERIFY(doc);
        QCOMPARE(added.count(), 1);
        QCOMPARE(doc->title(), QString("My project 1"));
        QCOMPARE(settings()->get_lastDocNumber(), 1);
        QCOMPARE(doc->aspectRatio(), 16.0 / 9.0);
        const QString file = storage.rootFolderPath() + "/" + doc->uuid() + "/document.json";
        QCOMPARE(doc->filePath(), file);
        const QJsonObject root = readJson(file);
        QVERIFY(root.contains("Meta") && root.contains("Library") && root.contains("Timeline"));
        QCOMPARE(storage.documentFilePath(doc), file);
    }

    void titlesIgnoreCase()
    {
        // The counter says 2, but a listed project is already titled "my project 3" in lower case;
        // the next title must skip past it regardless of case, giving 4 rather than 3.
        settings()->set_lastDocNumber(2);
        settings()->set_aspectRatioV2(0.75);
        // A project with an empty uuid in its meta fails to load and is left out of the listing,
        // so only one document is counted.
        writeProject(appData() + "/documents_v3/" + newUuid(), QString(), "x");
        const QString uuid = newUuid();
        writeProject(appData() + "/documents_v3/" + uuid, uuid, "my project 3");
        DocumentsStorage storage;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Load doc failed!.*"));
        storage.loadDocuments();
        QCOMPARE(storage.allDocuments().size(), 1);
        Document *doc = storage.createDocument(Enums::Pro);
        QCOMPARE(doc->title(), QString("My project 4"));
        QCOMPARE(doc->aspectRatio(), 0.75);
        QCOMPARE(doc->docType(), Enums::Pro);
    }

    void duplicateTitles()
    {
        DocumentsStorage storage;
        Document *trip = storage.createDocument(Enums::Simple);
        trip->setTitle("Trip");
        QVERIFY(storage.saveDocument(trip));
        QSignalSpy added(&storage, &DocumentsStorage::documentAdded);
        // The first duplicate appends " - Copy"; duplicating the same source again finds that
        // title taken and appends " (2)"; duplicating a copy appends " - Copy" to the copy's own
        // title.
        Document *copy1 = storage.duplicateDocument(trip);
        QVERIFY(copy1);
        QCOMPARE(copy1->title(), QString("Trip - Copy"));
        Document *copy2 = storage.duplicateDocument(trip);
        QCOMPARE(copy2->title(), QString("Trip - Copy (2)"));
        Document *copy3 = storage.duplicateDocument(copy1);
        QCOMPARE(copy3->title(), QString("Trip - Copy - Copy"));
        QCOMPARE(added.count(), 3);
        QVERIFY(copy1->uuid() != trip->uuid());
        // Each duplicate gets a fresh canonical uuid and its own folder under the root.
        QVERIFY(DocumentsStorage::isCanonicalUuid(copy1->uuid()));
        QCOMPARE(copy1->filePath(),
                 storage.rootFolderPath() + "/" + copy1->uuid() + "/document.json");
        // A duplicate is listed without content; its library and timeline are read only when
        // loadDocumentContent is called.
        QVERIFY(!copy1->isLibraryLoaded());
        QVERIFY(storage.loadDocumentContent(copy1));
        QVERIFY(copy1->isTimelineLoaded());
        QCOMPARE(copy1->filePath(),
                 storage.rootFolderPath() + "/" + copy1->uuid() + "/document.json");
        // The copy's timeline is the source file's timeline unchanged.
        QCOMPARE(readJson(copy1->filePath()).value("Timeline"),
                 readJson(trip->filePath()).value("Timeline"));

        // A null source and a document the storage does not list both log a warning and return
        // null.
        QTest::ignoreMessage(QtWarningMsg, "Trying to duplicate null doc");
        QVERIFY(!storage.duplicateDocument(nullptr));
        Document stranger;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Doc not found! Source:.*"));
        QVERIFY(!storage.duplicateDocument(&stranger));
    }

    void olderFoldersAndDuplicates()
    {
        const QString same = newUuid();
        const QString older = newUuid();
        writeProject(appData() + "/documents_v3/" + same, same, "root copy");
        writeProject(appData() + "/documents_v2/" + same, same, "old copy");
        writeProject(appData() + "/documents/" + older, older, "oldest");
        // A folder whose name is not a uuid is skipped even though its meta uuid is valid.
        writeProject(appData() + "/documents_v3/bad", newUuid(), "bad one");
        // A meta uuid with path parts is rejected with "Invalid project uuid", so it can never
        // become a folder path.
        writeProject(appData() + "/documents_v3/" + newUuid(), "../../escape", "hostile");
        QDir().mkpath(appData() + "/documents_v3/empty-folder");
        DocumentsStorage storage;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Load doc failed!.*Invalid project uuid.*"));
        storage.loadDocuments();
        QStringList got = titles(storage.allDocuments());
        got.sort();
        // Same uuid in two layouts lists only the current-layout copy; the older-layout project is
        // listed because nothing newer shadows it; the bad, hostile and empty folders are all
        // dropped.
        QCOMPARE(got, QStringList({"oldest", "root copy"}));

        // The first save of a project from an older folder moves it into the root.
        Document *old = nullptr;
        for (Document *d : storage.allDocuments())
            if (d->title() == "oldest")
                old = d;
        // Not loaded: saving would write an empty copy that hides the older one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Save doc failed!.*"));
        // The older project is still meta-only; the save fails and writes nothing into the root.
        QVERIFY(!storage.saveDocument(old));
        QVERIFY(!QFileInfo::exists(storage.rootFolderPath() + "/" + older + "/document.json"));
        QVERIFY(storage.loadDocumentContent(old));
        // Once loaded, the first save writes the project into the root and repoints filePath,
        // while the older file is left in place.
        QVERIFY(storage.saveDocument(old));
        const QString moved = storage.rootFolderPath() + "/" + older + "/document.json";
        QCOMPARE(old->filePath(), moved);
        // The older copy still exists, yet the listing below counts the uuid once and resolves it
        // to the root copy.
        QVERIFY(QFileInfo::exists(appData() + "/documents/" + older + "/document.json"));
        DocumentsStorage again;
        again.loadDocuments();
        int count = 0;
        for (Document *d : again.allDocuments()) {
            if (d->uuid() == older) {
                ++count;
                QCOMPARE(d->filePath(), moved);
            }
        }
        QCOMPARE(count, 1);
    }

    void removeCurrentChoosesNextOlder()
    {
        const QString a = newUuid(), b = newUuid(), c = newUuid();
        // The three projects are an hour apart (3600000 ms), so both sort orders are fully
        // determined.
        const qint64 ten = QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
        writeProject(appData() + "/documents_v3/" + a, a, "ten", ten);
        writeProject(appData() + "/documents_v3/" + b, b, "eleven", ten + 3600000);
        writeProject(appData() + "/documents_v3/" + c, c, "twelve", ten + 7200000);
        // An older-layout folder and a shared preview cache folder for "eleven", both of which
        // removal must delete.
        QDir().mkpath(appData() + "/documents_v2/" + b);
        QDir().mkpath(appData() + "/previewcache/" + b);
        DocumentsStorage storage;
        storage.loadDocuments();
        // ModifiedDescending lists newest first and CreatedAscending oldest first; they mirror
        // each other because writeProject gives each project one timestamp for both.
        QCOMPARE(titles(storage.documents(DocumentsStorage::ModifiedDescending)),
                 QStringList({"twelve", "eleven", "ten"}));
        QCOMPARE(titles(storage.documents(DocumentsStorage::CreatedAscending)),
                 QStringList({"ten", "eleven", "twelve"}));
        Document *eleven = storage.documents(DocumentsStorage::ModifiedDescending).at(1);
        Application::instance()->setCurrentDocument(eleven);
        bool checked = false;
        // The signal arrives while the document is still listed and its folder still exists, so
        // listeners can read it before it goes.
        const QMetaObject::Connection connection =
            connect(&storage, &DocumentsStorage::documentAboutToBeRemoved, this, [&](Document *d) {
                QCOMPARE(d, eleven);
                QVERIFY(storage.allDocuments().contains(d));
                QVERIFY(QFileInfo::exists(appData() + "/documents_v3/" + b));
                checked = true;
            });
        // Removing the current "eleven" makes the next older project by modified time, "ten",
        // current, and deletes every folder of that uuid.
        storage.removeDocument(eleven);
        disconnect(connection);
        QVERIFY(checked);
        QCOMPARE(Application::instance()->currentDocument()->title(), QString("ten"));
        QVERIFY(!QFileInfo::exists(appData() + "/documents_v3/" + b));
        QVERIFY(!QFileInfo::exists(appData() + "/documents_v2/" + b));
        QVERIFY(!QFileInfo::exists(appData() + "/previewcache/" + b));
        QCOMPARE(storage.allDocuments().size(), 2);

        Document *tenDoc = Application::instance()->currentDocument();
        // No project older than "ten" remains, so the remaining "twelve" becomes current.
        storage.removeDocument(tenDoc);
        QCOMPARE(Application::instance()->currentDocument()->title(), QString("twelve"));
    }

    void removeOnlyCreatesNew()
    {
        DocumentsStorage storage;
        Document *only = storage.createDocument(Enums::Simple);
        Application::instance()->setCurrentDocument(only);
        // Removing the last project creates a new one so a current document always exists; the
        // counter stood at 1, so it is numbered 2.
        storage.removeDocument(only);
        Document *now = Application::instance()->currentDocument();
        QVERIFY(now && now != only);
        QCOMPARE(now->title(), QString("My project 2"));
        QCOMPARE(storage.allDocuments(), DocumentsStorage::DocumentsList{now});
    }

    void removeNeverFollowsLinks()
    {
        QTemporaryDir outside;
        QFile keep(outside.filePath("precious.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("keep me");
        keep.close();

        // A project whose folder holds a link to a folder elsewhere.
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        const QString folder = storage.rootFolderPath() + "/" + doc->uuid();
        // A link inside the project folder pointing outside it; removal must delete the link and
        // not what it points to.
        QVERIFY(QFile::link(outside.path(), folder + "/linked"));
        // An older copy that is itself a link to the outside folder.
        QDir().mkpath(appData() + "/documents_v2");
        // The older-layout path for the same uuid is itself a link to the outside folder.
        QVERIFY(QFile::link(outside.path(), appData() + "/documents_v2/" + doc->uuid()));
        storage.removeDocument(doc);
        QVERIFY(!QFileInfo::exists(folder));
        // The link at the older path is gone, and the outside file checked next is still there.
        QVERIFY(!QFileInfo(appData() + "/documents_v2/" + doc->uuid()).isSymLink());
        QVERIFY(QFileInfo::exists(outside.filePath("precious.txt")));
    }

    // Only regular files are project files: a FIFO would block the start, and a link to a
    // device reads as size 0 and would slip under the size cap.
    void projectFileMustBeRegular_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("folder") << "folder";
    }
    void projectFileMustBeRegular()
    {
        QFETCH(QString, kind);
        const QString uuid = newUuid();
        const QString folder = appData() + "/documents_v3/" + uuid;
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/document.json";
        // Builds the rejected kind in place of document.json; mkfifo returns 0 on success.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link("/dev/zero", file));
        else
            QVERIFY(QDir().mkpath(file));
        const QString good = newUuid();
        writeProject(appData() + "/documents_v3/" + good, good, "good");
        DocumentsStorage storage;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Load doc failed!.*"));
        storage.loadDocuments();
        // Each rejected kind fails to load with a warning, and the good project beside it still
        // lists.
        QCOMPARE(titles(storage.allDocuments()), QStringList{"good"});
        ProjectSerializer serializer;
        Document doc;
        // The serializer itself refuses a file that is not regular, for both a full read and a
        // meta-only read.
        QVERIFY(!serializer.readDocumentFile(&doc, file));
        QVERIFY(!serializer.readDocumentMeta(file, nullptr));
    }

    // A copied project folder ("{uuid} backup") is never listed, saved to or removed: saves and
    // removals go to the folder named by the uuid.
    void copiedFolderIsNeverTouched_data()
    {
        QTest::addColumn<bool>("withOriginal");
        QTest::newRow("copy beside the original") << true;
        QTest::newRow("copy alone") << false;
    }
    void copiedFolderIsNeverTouched()
    {
        QFETCH(bool, withOriginal);
        const QString uuid = newUuid();
        const QString original = appData() + "/documents_v3/" + uuid;
        // The copy's folder name starts with the uuid followed by " backup", and the copy's meta
        // carries the same uuid.
        const QString copy = original + " backup";
        QVERIFY(QDir().mkpath(copy));
        writeProject(copy, uuid, "older copy", 1500000000000);
        if (withOriginal) {
            QVERIFY(QDir().mkpath(original));
            writeProject(original, uuid, "newer", 1600000000000);
        }
        // The copy's exact bytes are captured first so the end of the case can prove nothing
        // rewrote it.
        const QByteArray copyBytes = [&] {
            QFile f(copy + "/document.json");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        DocumentsStorage storage;
        if (!withOriginal)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Load doc failed!.*named.*"));
        storage.loadDocuments();
        if (!withOriginal) {
            QVERIFY(storage.allDocuments().isEmpty());
        } else {
            QCOMPARE(titles(storage.allDocuments()), QStringList{"newer"});
            Document *doc = storage.allDocuments().first();
            QCOMPARE(doc->filePath(), original + "/document.json");
            QVERIFY(storage.loadDocumentContent(doc));
            doc->setTitle("edited");
            QVERIFY(storage.saveDocument(doc));
            // Saving and removing act on the folder named by the uuid only; the copy beside it is
            // left alone.
            storage.removeDocument(doc);
            QVERIFY(!QFileInfo::exists(original));
        }
        QFile f(copy + "/document.json");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), copyBytes);
    }

    // In an older folder too, the folder named by the uuid wins over a copy under another name.
    void olderFolderNamedByUuidWins()
    {
        const QString uuid = newUuid();
        const QString older = appData() + "/documents_v2/";
        // The folder named exactly by the uuid is written last, yet it is the one listed, and its
        // path is the one used.
        for (const QString &name : {uuid + " copy", uuid + " another", uuid})
            writeProject(older + name, uuid, name == uuid ? "original" : "copy");
        DocumentsStorage storage;
        storage.loadDocuments();
        QCOMPARE(titles(storage.allDocuments()), QStringList{"original"});
        QCOMPARE(storage.allDocuments().first()->filePath(), older + uuid + "/document.json");
    }

    // A save killed before its final rename leaves its temporary file beside the project; the
    // listing removes it once the project itself has loaded, and only then.
    void unfinishedSavesAreRemoved()
    {
        const QString good = newUuid();
        const QString broken = newUuid();
        const QString goodFolder = appData() + "/documents_v3/" + good;
        const QString brokenFolder = appData() + "/documents_v3/" + broken;
        writeProject(goodFolder, good, "good");
        QVERIFY(QDir().mkpath(brokenFolder));
        // Returns false when the file cannot be opened or fewer bytes than given were written.
        const auto put = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        // A truncated JSON file, so this project fails to load.
        QVERIFY(put(brokenFolder + "/document.json", "{ cut off"));
        for (const QString &folder : {goodFolder, brokenFolder})
            QVERIFY(put(folder + "/document.json.aB3xZ9", "{\"Meta\": {}}"));
        // A file that shares the document.json. prefix but is not a leftover; it must survive the
        // cleanup.
        QVERIFY(put(goodFolder + "/document.json.notes", "the user's"));
        DocumentsStorage storage;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Load doc failed!.*"));
        storage.loadDocuments();
        QCOMPARE(titles(storage.allDocuments()), QStringList{"good"});
        // Only the loaded project's leftover is removed; the other file with the same prefix and
        // the project file stay.
        QVERIFY(!QFileInfo::exists(goodFolder + "/document.json.aB3xZ9"));
        QVERIFY(QFileInfo::exists(goodFolder + "/document.json.notes"));
        QVERIFY(QFileInfo::exists(goodFolder + "/document.json"));
        // The project that does not load keeps everything: the leftover may be its only copy.
        QVERIFY(QFileInfo::exists(brokenFolder + "/document.json.aB3xZ9"));
    }

    // A project listed but not loaded never gets its library and timeline written over, however
    // a full save came to be asked for.
    void forcedFullSaveNeedsTheContent()
    {
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        Application::instance()->setCurrentDocument(doc);
        // Two library items and one clip using the first, so the saved file has two clips and one
        // track.
        doc->mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::ColorClip, "{c}"), mediaItem(Enums::ColorClip, "{d}")});
        doc->setLibraryChanged(true);
        doc->addClip(Enums::ColorClip, doc->mainVideoTrack(true), "{c}", sec(0), sec(2));
        QVERIFY(storage.saveDocument(doc));
        const QJsonObject before = readJson(doc->filePath());
        QCOMPARE(before.value("Library").toObject().value("Clips").toArray().size(), 2);

        QCOMPARE(before.value("Timeline").toObject().value("Tracks").toArray().size(), 1);
        Application::instance()->setCurrentDocument(nullptr);
        // Unloading content clears the forced full save flag, which the next line checks.
        doc->setForcedFullSave(true);
        storage.unloadDocumentContent(doc);
        QVERIFY(!doc->isForcedFullSave());
        // Setting the flag again on a meta-only project must still not write the empty in-memory
        // library and timeline.
        doc->setForcedFullSave(true); // whatever sets it on a meta-only project
        doc->setTitle("Renamed");
        // The save writes the new title, while Library and Timeline stay as they are on disk.
        QVERIFY(storage.saveDocument(doc));
        const QJsonObject after = readJson(doc->filePath());
        QCOMPARE(after.value("Meta").toObject().value("Title").toString(), QString("Renamed"));
        QCOMPARE(after.value("Library"), before.value("Library"));
        QCOMPARE(after.value("Timeline"), before.value("Timeline"));
    }

    void paths()
    {
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        const QString folder = storage.rootFolderPath() + "/" + doc->uuid();
        // Asking for the image cache path creates the folder; the video and preview cache paths
        // below are only compared.
        QCOMPARE(storage.imageCacheFolderPath(doc), folder + "/imagecache");
        QVERIFY(QFileInfo(folder + "/imagecache").isDir());
        QCOMPARE(storage.videoCacheFolderPath(doc), folder + "/videocache");
        QCOMPARE(storage.previewCacheFolderPath(doc), folder + "/previewcache");
        const QString common = appData() + "/previewcache/" + doc->uuid();
        // The shared preview cache path is computed without creating the folder;
        // ensureCommonPreviewCacheFolder creates it and returns the same path.
        QCOMPARE(storage.getCommonPreviewCacheFolderPath(doc), common);
        QVERIFY(!QFileInfo::exists(common));
        QCOMPARE(storage.ensureCommonPreviewCacheFolder(doc), common);
        QVERIFY(QFileInfo(common).isDir());
        // Measures free space on the volume holding the given path.
        QVERIFY(storage.bytesAvailable(folder + "/document.json") > 0);

        // Each null-document path query logs its own warning and returns an empty string.
        QTest::ignoreMessage(QtWarningMsg, "Trying to get doc file path for null doc");
        QVERIFY(storage.documentFilePath(nullptr).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "Trying to get imagecache file path for null doc");
        QVERIFY(storage.imageCacheFolderPath(nullptr).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "Trying to get preview file path for null doc");
        QVERIFY(storage.getCommonPreviewCacheFolderPath(nullptr).isEmpty());

        // A uuid that is not canonical never becomes a path.
        Document hostile;
        // A non-canonical uuid yields empty paths, and saving the document fails with a warning
        // instead of writing outside the root.
        hostile.setUuid("../../../etc");
        QVERIFY(storage.documentFolderPath(&hostile).isEmpty());
        QVERIFY(storage.getCommonPreviewCacheFolderPath(&hostile).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Save doc failed!.*"));
        QVERIFY(!storage.saveDocument(&hostile));
    }

    void canonicalUuids_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<bool>("ok");
        // Only the braced lowercase form is accepted; upper case, bare, all-zero, path-like,
        // suffixed and empty strings are all rejected.
        QTest::newRow("braced") << "{6f1a3c2e-1111-4222-8333-944455556666}" << true;
        QTest::newRow("upper case") << "{6F1A3C2E-1111-4222-8333-944455556666}" << false;
        QTest::newRow("no braces") << "6f1a3c2e-1111-4222-8333-944455556666" << false;
        QTest::newRow("null uuid") << "{00000000-0000-0000-0000-000000000000}" << false;
        QTest::newRow("dots") << ".." << false;
        QTest::newRow("suffix") << "{6f1a3c2e-1111-4222-8333-944455556666}/x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void canonicalUuids()
    {
        QFETCH(QString, uuid);
        QFETCH(bool, ok);
        QCOMPARE(DocumentsStorage::isCanonicalUuid(uuid), ok);
    }

    // A write that fails is told once, with the storage's signal, the previous file stays whole,
    // and the next save writes the whole document again.
    void saveFailureIsReportedAndWrittenAgain_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("folder taken by a file") << "blocked";
        QTest::newRow("no room") << "full";
    }
    void saveFailureIsReportedAndWrittenAgain()
    {
        QFETCH(QString, disk);
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        Application::instance()->setCurrentDocument(doc);
        // One library item and one clip, so a full save writes one clip and one track.
        doc->mediaLibraryModel()->mergeItems({mediaItem(Enums::ColorClip, "{c}")});
        doc->setLibraryChanged(true);
        doc->addClip(Enums::ColorClip, doc->mainVideoTrack(true), "{c}", sec(0), sec(2));
        // Waits for the creation write so the captured bytes are the file as it stands.
        QVERIFY(writesLanded());
        const QString file = doc->filePath();
        const QString folder = QFileInfo(file).path();
        const QByteArray before = onDisk(file);
        QVERIFY(!before.isEmpty());
        QSignalSpy written(&storage, &DocumentsStorage::documentWritten);
        doc->setTitle("Changed");
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (disk == "full") {
                // For this scope the "no room" row caps file size at 0, so writes of any content
                // fail.
                limit = std::make_unique<FileSizeLimit>(0);
                QVERIFY(limit->isValid());
            } else {
                // The folder is replaced by a plain file of the same name, so document.json cannot
                // be created inside it.
                QVERIFY(FileUtils::removeFolder(folder));
                QFile blocker(folder);
                QVERIFY(blocker.open(QIODevice::WriteOnly));
            }
            // saveDocument returns true because it only queues the write; the failure comes back
            // later through documentWritten.
            QVERIFY(storage.saveDocument(doc));
            QVERIFY2(writesLanded(), "the save to end");
            QTRY_VERIFY2_WITH_TIMEOUT(written.count() == 1, "the result of the write", 60000);
            // The second save of the same unsaved edit adds no report.
            QVERIFY(storage.saveDocument(doc));
            QVERIFY2(writesLanded(), "the second save to end");
            QTRY_VERIFY2_WITH_TIMEOUT(written.count() == 2, "the result of the second write",
                                      60000);
            // The blocking file is removed so the folder can be recreated by the save after the
            // scope.
            if (disk == "blocked")
                QVERIFY(QFile::remove(folder));
        }
        // Every failed report names the document, is a Content save and carries false as its
        // result.
        for (const QList<QVariant> &result : qAsConst(written)) {
            QCOMPARE(result.at(0).value<Document *>(), doc);
            QCOMPARE(result.at(1).value<DocumentsStorage::SaveKind>(),
                     DocumentsStorage::SaveKind::Content);
            QVERIFY(!result.at(2).toBool());
        }
        // Under the size cap the earlier file stays byte-for-byte; the blocked row has no earlier
        // file left to compare.
        if (disk == "full")
            QCOMPARE(onDisk(file), before);

        // Room again: everything the failed writes carried lands with the next save.
        Application::instance()->setCurrentDocument(nullptr);
        // This single save must carry the title, library and timeline from the failed attempts,
        // and its report carries true.
        QVERIFY(storage.saveDocument(doc));
        QTRY_VERIFY2_WITH_TIMEOUT(written.count() == 3, "the result of the write with room", 60000);
        QVERIFY(written.at(2).at(2).toBool());
        const QJsonObject after = readJson(file);
        QCOMPARE(after.value("Meta").toObject().value("Title").toString(), QString("Changed"));
        QCOMPARE(after.value("Library").toObject().value("Clips").toArray().size(), 1);
        QCOMPARE(after.value("Timeline").toObject().value("Tracks").toArray().size(), 1);
    }

    // A save hands the bytes over and returns while the disk does not answer.
    void saveDoesNotWaitForTheDisk()
    {
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        QVERIFY(writesLanded());
        const QString file = doc->filePath();
        const QByteArray before = onDisk(file);
        {
            // Writes are held only inside this scope; leaving it lets them reach the disk.
            HeldDiskWriter held;
            doc->setTitle("Held");
            QVERIFY(storage.saveDocument(doc));
            doc->setTitle("Held and renamed");
            QVERIFY(storage.saveDocumentMeta(doc));
            // Both the full save and the meta save must return while the disk is held, per the
            // message on failure.
            QVERIFY2(!held.letGoOnItsOwn(), "the saves waited for the disk");
            // The thread's own events go on as well.
            bool turned = false;
            QTimer::singleShot(0, this, [&turned] { turned = true; });
            QTRY_VERIFY2_WITH_TIMEOUT(turned, "the event loop to turn", 60000);
            // The file on disk is still the earlier one, yet the document already counts as not
            // modified.
            QCOMPARE(onDisk(file), before);
            QVERIFY(!doc->isModified());
        }
        // With the disk released, the later meta save's title is what lands.
        QCOMPARE(readJson(file).value("Meta").toObject().value("Title").toString(),
                 QString("Held and renamed"));
    }

    // What reads a project file right after a save sees the save, never the older file.
    void readAfterSaveSeesTheSave_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("title");
        QTest::newRow("listing") << "listing"
                                 << "Saved";
        QTest::newRow("content") << "content"
                                 << "Saved";
        QTest::newRow("duplicate") << "duplicate"
                                   << "Saved - Copy";
        QTest::newRow("package") << "package"
                                 << "Saved (1)";
    }
    void readAfterSaveSeesTheSave()
    {
        QFETCH(QString, reader);
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        QVERIFY(writesLanded());
        // Clips bind to the current project's library.
        Application::instance()->setCurrentDocument(doc);
        doc->setTitle("Saved");
        doc->mediaLibraryModel()->mergeItems({mediaItem(Enums::ColorClip, "{c}")});
        doc->setLibraryChanged(true);
        doc->addClip(Enums::ColorClip, doc->mainVideoTrack(true), "{c}", sec(0), sec(2));
        QCOMPARE(doc->clipUuids().size(), 1);
        // The current document is cleared before the save, whose write is held from the next line
        // on.
        Application::instance()->setCurrentDocument(nullptr);
        HeldDiskWriter held;
        QVERIFY(storage.saveDocument(doc));
        QTemporaryDir packages;
        Document *read = nullptr;
        // A second storage reads the same folders, so the listing row sees only what is on disk.
        DocumentsStorage fresh;
        if (reader == "listing") {
            fresh.loadDocuments();
            const auto docs = fresh.allDocuments();
            for (Document *listed : docs)
                read = listed->uuid() == doc->uuid() ? listed : read;
            QVERIFY(read);
            QVERIFY(fresh.loadDocumentContent(read));
        } else if (reader == "content") {
            storage.unloadDocumentContent(doc);
            QVERIFY(storage.loadDocumentContent(doc));
            read = doc;
        } else {
            // Copies and packages are made of the file on disk: they wait for the write, which
            // lands once the disk answers again.
            QTimer::singleShot(200, this, [&held] { held.release(); });
            if (reader == "duplicate") {
                read = storage.duplicateDocument(doc);
                QVERIFY(read);
                QVERIFY(storage.loadDocumentContent(read));
            } else {
                const QString package = packages.filePath("saved.qpk");
                // Full export writes a package file, which import then turns into a new listed
                // project with its media placed in the given folder.
                storage.exportDocument(doc, package, DocumentsStorage::Full);
                QVERIFY(QFileInfo(package).isFile());
                read = storage.importDocument(package, packages.filePath("media"));
                QVERIFY(read);
                QVERIFY(storage.loadDocumentContent(read));
            }
        }
        // Each reader must have waited for the held write, per the message on failure, and then
        // sees its title and the one clip.
        QVERIFY2(!held.letGoOnItsOwn(), "the read waited for the disk");
        QFETCH(QString, title);
        QCOMPARE(read->title(), title);
        QCOMPARE(read->clipUuids().size(), 1);
    }

    // A project removed while its save waits for the disk does not come back.
    void removeDropsWaitingSaves()
    {
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        const QString folder = QFileInfo(doc->filePath()).path();
        {
            HeldDiskWriter held;
            doc->setTitle("Going");
            QVERIFY(storage.saveDocument(doc));
            // The save is still held when the project is removed, and its folder is already gone
            // at once.
            storage.removeDocument(doc);
            QVERIFY(!QFileInfo::exists(folder));
        }
        // After the held writes are let go, the dropped save has not recreated the folder.
        QVERIFY(writesLanded());
        QVERIFY(!QFileInfo::exists(folder));
    }

    void saveMetaOnly()
    {
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        const QString file = doc->filePath();
        const QJsonObject before = readJson(file);
        // With content unloaded, meta saves rewrite only Meta, and the timeline on disk is
        // unchanged.
        storage.unloadDocumentContent(doc);
        QVERIFY(storage.saveDocumentMeta(doc));
        doc->setTitle("Renamed");
        QVERIFY(storage.saveDocumentMeta(doc));
        const QJsonObject after = readJson(file);
        QCOMPARE(after.value("Meta").toObject().value("Title").toString(), QString("Renamed"));
        QCOMPARE(after.value("Timeline"), before.value("Timeline"));
    }

    void loadAndUnload()
    {
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        storage.unloadDocumentContent(doc);
        QVERIFY(!doc->isTimelineLoaded());
        QVERIFY(storage.loadDocumentContent(doc));
        QVERIFY(doc->isTimelineLoaded());
        // Loading content after an unload brings back the empty timeline.
        QCOMPARE(doc->trackUuidsByIndex().size(), 0); // empty tracks are not stored

        QTest::ignoreMessage(QtWarningMsg, "Trying to load content for null doc");
        QVERIFY(!storage.loadDocumentContent(nullptr));
        // Each null call logs its own warning; the load and the save also return false.
        QTest::ignoreMessage(QtWarningMsg, "Trying to unload contet for null doc");
        storage.unloadDocumentContent(nullptr);
        QTest::ignoreMessage(QtWarningMsg, "Trying to save null doc");
        QVERIFY(!storage.saveDocument(nullptr));
    }

    void mediaSizes()
    {
        QTemporaryDir media;
        const QString a = media.filePath("a.mp4");
        const QString b = media.filePath("b.mp3");
        // Media files of 1000 and 234 bytes.
        for (const auto &[file, size] : {std::make_pair(a, 1000), std::make_pair(b, 234)}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(size, 'x'));
        }
        DocumentsStorage storage;
        Document *doc = storage.createDocument(Enums::Simple);
        Application::instance()->setCurrentDocument(doc);
        doc->mediaLibraryModel()->mergeItems({mediaItem(Enums::VideoClip, "{a}", a, sec(3)),
                                              mediaItem(Enums::AudioClip, "{b}", b, sec(3))});
        doc->setLibraryChanged(true);
        // Only the 1000-byte video is placed on the timeline; the audio stays in the library only.
        doc->addClip(Enums::VideoClip, doc->mainVideoTrack(true), "{a}", sec(0), sec(3));
        QVERIFY(storage.saveDocument(doc));
        Application::instance()->setCurrentDocument(nullptr);
        storage.unloadDocumentContent(doc);
        const auto sizes = storage.mediaFilesSizes(doc);
        // Full counts every library file (1000 + 234 = 1234); UsedOnly counts only the file a clip
        // uses (1000).
        QCOMPARE(sizes.value(DocumentsStorage::Full), qint64(1234));
        QCOMPARE(sizes.value(DocumentsStorage::UsedOnly), qint64(1000));
        // Sizes are worked out from the unloaded project without loading its timeline.
        QVERIFY(!doc->isTimelineLoaded());
    }
};

VVE_STORAGE_TEST_MAIN(TestDocumentsStorage)
#include "tst_documentsstorage.moc"
