/*
 * Tests the project serializer end to end. Documents are built in memory, written as JSON, read
 * back and compared, and hand-made JSON is fed to single read and write steps. Reading goes meta
 * first, which creates the Document, then library and timeline into it. Saves hand the file to the
 * DiskWriter and return before it lands, so disk checks first wait for the writes. Several cases
 * edit written files to show that unknown members, bad elements and untouched sections survive a
 * save, and others cap file size or cancel progress to show a failure keeps the last saved file.
 */
#include "../common/storagetestsupport.h"
#include "document/properties.h"
#include "filesizelimit.h"
#include "project/projectserializer.h"
#include "project/storageui.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QLinearGradient>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <sys/stat.h>

using namespace StorageTest;
using plat::files::DiskWriter;

namespace {

// Progress UI that reports cancellation at every check; cancelledLoad installs it so a file read
// stops and fails.
class CancellingUi : public StorageUi
{
public:
    bool isProgressCanceled() override { return true; }
};

// The file on disk once the saves handed over have landed.
ino_t inodeOf(const QString &path)
{
    // Waits for the handed-over saves first; if they have not landed, the case fails here rather
    // than reading a stale or absent file.
    if (!writesLanded())
        QTest::qFail("the project files did not reach the disk within a minute", __FILE__,
                     __LINE__);
    struct stat st;
    // 0 means the file could not be stat'ed. Callers take an unchanged inode as proof that a save
    // did not replace the file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

QByteArray fileBytes(const QString &path)
{
    if (!writesLanded())
        QTest::qFail("the project files did not reach the disk within a minute", __FILE__,
                     __LINE__);
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, so a comparison against saved content
    // fails instead of stopping the run.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Smallest Meta object the readers accept: metaReading shows DocType and Uuid are required, and
// Title is extra.
QJsonObject testMeta(const QString &uuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}"))
{
    return QJsonObject{{"DocType", "Pro"}, {"Uuid", uuid}, {"Title", "T"}};
}

// A timeline clip in its on-disk shape: type string, own Uuid, a LibUuid naming a library item,
// and a Properties object that is empty unless given.
QJsonObject clipObject(const QString &type, const QString &uuid, const QString &lib,
                       const QJsonObject &props = QJsonObject())
{
    return QJsonObject{{"Type", type}, {"Uuid", uuid}, {"LibUuid", lib}, {"Properties", props}};
}

// Library section with one video item per uuid, each filed in the media folder and carrying no
// file path.
QJsonObject libraryWith(const QStringList &videoUuids)
{
    QJsonArray clips;
    for (const QString &u : videoUuids)
        clips.append(QJsonObject{{"Type", Enums::clipTypeToString(Enums::VideoClip)},
                                 {"Uuid", u},
                                 {"Folders", MediaFolderUuid}});
    return QJsonObject{{"Clips", clips}};
}

} // namespace

// Each private slot is one case. m_dir holds every file the cases write and goes away with the
// test object. m_videoFile is a placeholder that exists on disk, so library items pointing at it
// are not flagged missing.
class TestProjectSerializer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_videoFile;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A project with every kind of track and clip and many property values set.
    Document *richProject(QObject *parent)
    {
        // Made current right after creation, before any track or clip is added, as reload also
        // does before reading content.
        auto *doc = new Document(Enums::Pro, 4.0 / 3.0, parent);
        Application::instance()->setCurrentDocument(doc);
        // The non-ASCII title checks that text encoding survives the round trip.
        doc->setTitle(QStringLiteral("Rich – ünïcode"));
        doc->setLastExportedPath(QStringLiteral("/tmp/out.mp4"));
        doc->setSize(QSize(1280, 720));

        // One library item per clip type, each carrying values of a different kind: a size, a
        // bool, a string, an alias path, two folders, a rotation and a gradient brush.
        MediaLibraryItem video = mediaItem(Enums::VideoClip, "{v1}", m_videoFile, sec(10));
        video.properties.insert("ImageSize", QSize(1920, 1080));
        video.properties.insert("HasAudioSubtrack", true);
        video.properties.insert("VideoCodec", QStringLiteral("h264"));
        video.aliasFilePath = QStringLiteral("/tmp/alias.mp4");
        MediaLibraryItem audio = mediaItem(Enums::AudioClip, "{a1}", m_videoFile, sec(20));
        audio.folders = QStringList{MediaFolderUuid, RemovedItemsFolderUuid};
        // Points at a file that is never created, so the reloaded item must come back flagged
        // missing.
        MediaLibraryItem photo = mediaItem(Enums::PhotoClip, "{p1}", path("missing.png"));
        photo.properties.insert("Rotation", 90);
        MediaLibraryItem color = mediaItem(Enums::ColorClip, "{c1}");
        QLinearGradient gradient(QPointF(0.1, 0.2), QPointF(0.7, 0.9));
        gradient.setColorAt(0, QColor(1, 2, 3, 100));
        gradient.setColorAt(1, QColor(200, 100, 50));
        color.brush = QBrush(gradient);
        doc->mediaLibraryModel()->mergeItems({video, audio, photo, color});

        // The main video track plus one track of each other type, at indexes 1 to 4.
        const QString main = doc->mainVideoTrack(true);
        const QString audioTrack = doc->addTrackAt(Enums::AudioTrack, 1);
        const QString textTrack = doc->addTrackAt(Enums::TextTrack, 2);
        const QString effectTrack = doc->addTrackAt(Enums::EffectTrack, 3);
        const QString transitionTrack = doc->addTrackAt(Enums::TransitionsTrack, 4);
        doc->setTrackProperty(audioTrack, ClipProperties::Muted, true);

        const QString v = doc->createClip(Enums::VideoClip, main, "{v1}", sec(0), sec(10));
        const QString p = doc->createClip(Enums::PhotoClip, main, "{p1}", sec(10), sec(3));
        const QString c = doc->createClip(Enums::ColorClip, main, "{c1}", sec(13), sec(2));
        doc->createClip(Enums::AudioClip, audioTrack, "{a1}", sec(1), sec(5));
        const QString t = doc->createClip(Enums::TextClip, textTrack, "{preset}", sec(0), sec(4));
        const QString e =
            doc->createClip(Enums::EffectClip, effectTrack, "{effect}", sec(0), sec(4));
        const QString tr =
            doc->createClip(Enums::TransitionClip, transitionTrack, "{transition}", sec(9), sec(1));
        // Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so this check of the created uuids
        // runs only in debug builds.
        for (const QString &uuid : {v, p, c, t, e, tr})
            Q_ASSERT(!uuid.isEmpty());

        ClipProperties::RotateFlipStruct rf;
        rf.angle = 270;
        rf.vFlip = true;
        ClipProperties::PiPGeometryStruct pip;
        pip.x = 0.125;
        pip.y = 0.3;
        pip.width = 0.4;
        pip.height = 0.2;
        pip.angle = 12.5;
        pip.shape = Enums::PiPShapeType::RoundRect;
        // The video clip's right transition overlaps the photo clip p, so the reload must keep a
        // reference from one clip to another.
        TransitionInfo right;
        right.duration = sec(1);
        right.libraryUuid = "{transition}";
        right.overlappedClipUuid = p;
        doc->setClipProperty(v, ClipProperties::Volume, 73);
        doc->setClipProperty(v, ClipProperties::RotateFlip, QVariant::fromValue(rf));
        doc->setClipProperty(v, ClipProperties::PiPGeometry, QVariant::fromValue(pip));
        doc->setClipProperty(v, ClipProperties::CropRect, QRectF(0.1, 0.2, 0.5, 0.6));
        doc->setClipProperty(v, ClipProperties::FadeIn, QVariant::fromValue(sec(0.5)));
        doc->setClipProperty(v, ClipProperties::RightTransition, QVariant::fromValue(right));
        doc->setClipProperty(v, ClipProperties::FrameScaleStrategy,
                             QVariant::fromValue(Enums::Crop));
        doc->setClipProperty(v, ClipProperties::VideoEffects, QStringList{"{fx1}", "{fx2}"});
        doc->setClipProperty(v, ClipProperties::Speed, 1.5);
        doc->setClipProperty(p, ClipProperties::Autolevels, true);
        doc->setClipProperty(c, ClipProperties::Brush,
                             QVariant::fromValue(QBrush(QColor(9, 8, 7, 6))));
        doc->setClipProperty(t, ClipProperties::TextPreset, QStringLiteral("{preset}"));
        doc->setClipProperty(t, ClipProperties::Html, QStringLiteral("<p>Hi \"there\"\n</p>"));
        doc->setClipProperty(t, ClipProperties::TextPosition,
                             QVariant::fromValue(ClipProperties::RightCenter));
        doc->setClipProperty(t, ClipProperties::TextColor, QColor(10, 20, 30, 40));
        doc->setClipProperty(t, ClipProperties::TextDuration, qlonglong(40000000));
        doc->setClipProperty(t, ClipProperties::Area, QRectF(0, 0.5, 1, 0.25));
        QVariantHash effect = doc->clipProperty(e, ClipProperties::EffectProperties).toHash();
        effect.insert("{F52CE080-6E3D-45FB-AADE-3AB7D2B964F7}", QColor(1, 2, 3));
        effect.insert("{0FF89B0E-AFCA-48F2-9321-8CA7F36D92CC}", 0.75);
        doc->setClipProperty(e, ClipProperties::EffectProperties, effect);
        // The path joins the two neighbour clip uuids with an underscore, the same form
        // oldStyleTransitions expects after conversion.
        doc->setClipProperty(tr, ClipProperties::TransitionPath, QString(v + "_" + p));
        // Recomputed once every clip exists; roundTripKeepsEveryValue compares totalDuration with
        // the reloaded copy.
        doc->updateDurations();
        return doc;
    }

    // Loads the way the application does: meta first, which creates the Document, then the rest of
    // the file into it. It returns null if either step fails and deletes the half-loaded document.
    // The caller owns the result.
    Document *reload(const QString &file)
    {
        ProjectSerializer s;
        Document *doc = s.readDocumentMeta(file, nullptr);
        if (!doc)
            return nullptr;
        Application::instance()->setCurrentDocument(doc);
        if (!s.readDocumentFile(doc, file)) {
            delete doc;
            return nullptr;
        }
        return doc;
    }

private slots:
    // The placeholder video holds plain text, not media; it only needs to exist.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ensureBuiltInLibraries();
        m_videoFile = path("video.mp4");
        QFile f(m_videoFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not really a video");
    }

    // Removes any UI a case installed, such as the stack-allocated CancellingUi, so later cases
    // don't reach an object that is gone.
    void cleanup() { StorageUi::setInstance(nullptr); }

    void roundTripKeepsEveryValue()
    {
        QScopedPointer<Document> doc(richProject(nullptr));
        const QString file = path("rich/document.json");
        QDir().mkpath(path("rich"));
        ProjectSerializer s;
        QVERIFY(s.writeDocument(doc.data(), file));
        // The save succeeded, yet errorString reads 'File not found', because the target did not
        // exist before this first write.
        QCOMPARE(s.errorString(), QString("File not found"));
        QCOMPARE(doc->filePath(), file);
        // A successful hand-over clears the modified flag and marks the undo stack clean.
        QVERIFY(!doc->isModified());
        QVERIFY(doc->undoStack()->isClean());

        const QByteArray bytes = fileBytes(file);
        // Lines end in CRLF, and no CR is doubled on a line that already had one.
        QVERIFY(bytes.contains("\r\n"));
        QVERIFY(!bytes.contains("\r\r"));
        const QJsonObject root = readJson(file);
        QCOMPARE(root.value("CreatorVersion").toString(), QString("9.8.7"));
        QVERIFY(root.value("Timeline").toObject().value("NativeOrder").toBool());

        // The application version may be overridden by a setting; the creator is the build.
        const QString version = QCoreApplication::applicationVersion();
        // Changing the runtime application version between saves must leave CreatorVersion as it
        // was.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        doc->setTitle(QStringLiteral("Retitled"));
        QVERIFY(s.writeDocument(doc.data(), file));
        QCoreApplication::setApplicationVersion(version);
        QCOMPARE(readJson(file).value("CreatorVersion").toString(), QString("9.8.7"));
        // Restores the original title and saves again, so the reload is compared against the
        // document's current state.
        doc->setTitle(root.value("Meta").toObject().value("Title").toString());
        QVERIFY(s.writeDocument(doc.data(), file));

        QScopedPointer<Document> back(reload(file));
        QVERIFY(back);
        // Equal snapshots of the original and the reload are what 'every value' means in this
        // case.
        QCOMPARE(snapshot(back.data()), snapshot(doc.data()));
        QCOMPARE(back->filePath(), file);
        QVERIFY(back->isLibraryLoaded());
        QVERIFY(back->isTimelineLoaded());
        QVERIFY(!back->isModified());
        QCOMPARE(back->totalDuration(), doc->totalDuration());
        // Used marks follow the timeline.
        QVERIFY(back->mediaLibraryModel()->itemByUuid("{v1}").isUsed);
        // The photo's file is gone: its item says so.
        QVERIFY(back->mediaLibraryModel()->itemByUuid("{p1}").isFileMissing);
    }

    void secondSaveWithoutChangesWritesNothing()
    {
        QScopedPointer<Document> doc(richProject(nullptr));
        const QString file = path("twice.json");
        ProjectSerializer s;
        QVERIFY(s.writeDocument(doc.data(), file));
        // A second save with nothing changed leaves the same inode, so the file was not written
        // again.
        const ino_t before = inodeOf(file);
        QVERIFY(s.writeDocument(doc.data(), file));
        QCOMPARE(inodeOf(file), before);
    }

    void editRewritesOnlyTheTimeline()
    {
        QScopedPointer<Document> doc(richProject(nullptr));
        const QString file = path("edit.json");
        ProjectSerializer s;
        QVERIFY(s.writeDocument(doc.data(), file));
        // The file is edited behind the serializer's back: a marker entry goes into the library
        // clips and an unknown member into the root.
        QJsonObject root = readJson(file);
        QJsonObject library = root.value("Library").toObject();
        QJsonArray clips = library.value("Clips").toArray();
        clips.append(QJsonObject{{"Marker", 1}});
        library.insert("Clips", clips);
        root.insert("Library", library);
        root.insert("FromTheFuture", QJsonObject{{"a", 1}});
        QVERIFY(writeJson(file, root));

        // Only the timeline changes. The library flag is cleared so the save may leave that
        // section alone.
        doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{p1}", sec(20), sec(2));
        QVERIFY(!doc->undoStack()->isClean());
        doc->setLibraryChanged(false);
        QVERIFY(s.writeDocument(doc.data(), file));
        const QJsonObject after = readJson(file);
        // The library still holds the marker, so it was kept from disk and not serialized from
        // memory. The unknown root member survives too.
        QCOMPARE(after.value("Library"), root.value("Library"));
        QCOMPARE(after.value("FromTheFuture"), root.value("FromTheFuture"));
        QVERIFY(after.value("Timeline") != root.value("Timeline"));
        QVERIFY(doc->undoStack()->isClean());
    }

    // The write is handed over and fails on the writer's thread, which says why; nothing is
    // made, and the next save of the file writes everything in memory again.
    void failedWriteIsToldAndWrittenAgain()
    {
        QScopedPointer<Document> doc(richProject(nullptr));
        // The parent of the target is a file: nothing can be created there.
        const QString blocker = path("blocker");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString target = blocker + "/document.json";
        // All three flags are set, so the first save is a full one.
        doc->setModified(true);
        doc->setLibraryChanged(true);
        doc->setForcedFullSave(true);
        ProjectSerializer s;
        // Returns true because the write is only handed to the DiskWriter; the failure shows
        // later, through waitFor.
        QVERIFY(s.writeDocument(doc.data(), target));
        QVERIFY(s.lastWrite() != 0);
        QString error;
        // waitFor blocks until the write ends and returns false, filling in the writer's error
        // text.
        QVERIFY(!DiskWriter::instance()->waitFor(target, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(DiskWriter::instance()->lastWriteFailed(target));
        QVERIFY(!QFileInfo::exists(target));

        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir().mkpath(blocker));
        // The flags were cleared at hand-over, yet the next save below still writes Meta, Library
        // and Timeline and clears the target's failure mark.
        QVERIFY(!doc->isModified() && !doc->isLibraryChanged() && !doc->isForcedFullSave());
        QVERIFY(s.writeDocument(doc.data(), target));
        const QJsonObject written = readJson(target);
        QVERIFY(written.contains("Meta") && written.contains("Library") &&
                written.contains("Timeline"));
        QVERIFY(!DiskWriter::instance()->lastWriteFailed(target));
    }

    void unreadableFileIsNeverReplacedByPartOfIt()
    {
        const QString file = path("garbage.json");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ this is not json");
        f.close();
        const QByteArray before = fileBytes(file);

        // A document with only a uuid and the modified flag, and no library or timeline of its
        // own.
        Document metaOnly;
        metaOnly.setUuid("{11111111-2222-3333-4444-555555555555}");
        metaOnly.setModified(true);
        ProjectSerializer s;
        // Neither the meta-only save nor the full save may write over a file that does not parse.
        // Both fail, the bytes stay as they were, and the document stays modified.
        QVERIFY(!s.writeDocumentMeta(&metaOnly, file));
        QVERIFY(s.errorString().contains("Invalid json"));
        QVERIFY(!s.writeDocument(&metaOnly, file));
        QCOMPARE(fileBytes(file), before);
        QVERIFY(metaOnly.isModified());
    }

    void metaOnlyRewriteKeepsSections()
    {
        QScopedPointer<Document> doc(richProject(nullptr));
        const QString file = path("metaonly.json");
        ProjectSerializer s;
        QVERIFY(s.writeDocument(doc.data(), file));
        const QJsonObject before = readJson(file);
        // Loads only the Meta section; this document's library and timeline are never read.
        QScopedPointer<Document> listed(s.readDocumentMeta(file, nullptr));
        QVERIFY(listed);
        const ino_t inode = inodeOf(file);
        // The meta is unchanged, so nothing is rewritten and the inode stays the same.
        QVERIFY(s.writeDocumentMeta(listed.data(), file));
        QCOMPARE(inodeOf(file), inode);
        listed->setTitle("Renamed");
        // After the rename, the meta write keeps Library and Timeline exactly as the file had them
        // and clears the modified flag.
        QVERIFY(s.writeDocumentMeta(listed.data(), file));
        QVERIFY(!listed->isModified());
        const QJsonObject after = readJson(file);
        QCOMPARE(after.value("Meta").toObject().value("Title").toString(), QString("Renamed"));
        QCOMPARE(after.value("Library"), before.value("Library"));
        QCOMPARE(after.value("Timeline"), before.value("Timeline"));
    }

    void unknownMetaMembersSurvive()
    {
        const QString file = path("metameta.json");
        QJsonObject meta = testMeta();
        meta.insert("FutureMeta", 1);
        // The Thumbnail title is read into thumbnailParams. Unknown members at both levels must
        // survive the meta rewrite.
        meta.insert("Thumbnail", QJsonObject{{"Extra", 2}, {"Title", "old"}});
        QVERIFY(writeJson(file, QJsonObject{{"Meta", meta}}));
        ProjectSerializer s;
        QScopedPointer<Document> doc(s.readDocumentMeta(file, nullptr));
        QVERIFY(doc);
        QCOMPARE(doc->thumbnailParams().title, QString("old"));
        doc->setTitle("New");
        QVERIFY(s.writeDocumentMeta(doc.data(), file));
        const QJsonObject after = readJson(file).value("Meta").toObject();
        QCOMPARE(after.value("Title").toString(), QString("New"));
        QCOMPARE(after.value("FutureMeta").toInt(), 1);
        QCOMPARE(after.value("Thumbnail").toObject().value("Extra").toInt(), 2);
    }

    void metaReading_data()
    {
        // Each row gives the file text, whether reading should succeed, and the exact errorString
        // expected. The two 'JSON error' rows also log that text as a warning.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // A top-level array and an empty object both fail with an empty errorString.
        QTest::newRow("array") << QByteArray("[1,2]") << false << QString();
        QTest::newRow("empty object") << QByteArray("{}") << false << QString();
        QTest::newRow("no meta") << QByteArray("{\"Library\":{}}") << false
                                 << QString("Invalid json: no doc meta");
        QTest::newRow("no type, no uuid")
            << QByteArray("{\"Meta\":{}}") << false << QString("JSON error:DocTypenot found");
        QTest::newRow("no uuid") << QByteArray("{\"Meta\":{\"DocType\":\"Pro\"}}") << false
                                 << QString("JSON error:Uuidnot found");
        // Lower-case 'pro' still loads; metaDefaults shows it maps to Simple.
        QTest::newRow("minimal") << QByteArray("{\"Meta\":{\"DocType\":\"pro\",\"Uuid\":\"u\"}}")
                                 << true << QString();
        // A UTF-8 byte order mark before the JSON is accepted.
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBF{\"Meta\":{\"DocType\":\"Pro\",\"Uuid\":\"u\"}}") << true
            << QString();
    }
    void metaReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        const QString file = path("meta.json");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ProjectSerializer s;
        // Only the 'JSON error' rows expect a warning. QTest fails the case if an ignored message
        // is never logged.
        if (!error.isEmpty() && error.startsWith("JSON"))
            QTest::ignoreMessage(QtWarningMsg, error.toUtf8().constData());
        QScopedPointer<Document> doc(s.readDocumentMeta(file, nullptr));
        QCOMPARE(bool(doc), ok);
        QCOMPARE(s.errorString(), error);
        // readDocumentContent on the same bytes in memory must give the same result and message as
        // the file read.
        ProjectSerializer memory;
        if (!error.isEmpty() && error.startsWith("JSON"))
            QTest::ignoreMessage(QtWarningMsg, error.toUtf8().constData());
        Document content;
        QCOMPARE(memory.readDocumentContent(&content, text), ok);
        QCOMPARE(memory.errorString(), error);
    }

    void metaDefaults()
    {
        ProjectSerializer s;
        Document doc;
        const QDateTime before = QDateTime::currentDateTimeUtc();
        // DocType matching is case-sensitive, so 'pro' yields Simple. Without CreatedTimestamp the
        // creation time is now, and the modification time equals it.
        QVERIFY(s.deserializeMeta(&doc, QJsonObject{{"DocType", "pro"}, {"Uuid", "u"}}));
        QCOMPARE(doc.docType(), Enums::Simple);
        QVERIFY(doc.title().isEmpty());
        QVERIFY(doc.createdTime() >= before);
        QCOMPARE(doc.modifiedTime(), doc.createdTime());
        QVERIFY(doc.isMetaLoaded());

        Document numbers;
        QVERIFY(s.deserializeMeta(&numbers, QJsonObject{{"DocType", "Pro"},
                                                        {"Uuid", "u"},
                                                        {"CreatedTimestamp", 1234},
                                                        {"TotalDuration", 5000},
                                                        {"AspectRatio", "Portrait_9_16"}}));
        // Numbers here are not read as values: CreatedTimestamp 1234 gives epoch 0 and
        // TotalDuration 5000 gives Time(0). rewriteMetaGivesNewIdentity shows the timestamp stored
        // as a string.
        QCOMPARE(numbers.createdTime().toMSecsSinceEpoch(), 0);
        QCOMPARE(numbers.totalDuration(), Time(0));
        // The named ratio Portrait_9_16 becomes 9 / 16 = 0.5625.
        QCOMPARE(numbers.aspectRatio(), 0.5625);

        Document both;
        QVERIFY(s.deserializeMeta(&both, QJsonObject{{"DocType", "Pro"},
                                                     {"Uuid", "u"},
                                                     {"AspectRatioV2", 1.0},
                                                     {"AspectRatio", "Aspect4_3"}}));
        // AspectRatioV2 takes precedence, so 1.0 wins over Aspect4_3.
        QCOMPARE(both.aspectRatio(), 1.0);
    }

    void badElementsAreSkippedAloneAndKept()
    {
        const QString file = path("bad/document.json");
        // A track with an Index but no Properties and no Clips; it must be written back exactly as
        // read, in second place.
        const QJsonObject badTrack{{"Uuid", "{t-bad}"}, {"Type", "VideoTrack"}, {"Index", 7}};
        // Refers to a library item that does not exist.
        const QJsonObject missingClip = clipObject("VideoClip", "{b}", "{nothing}");
        const QJsonObject unknownType = clipObject("HologramClip", "{h}", "{v1}");
        // The known Volume property is applied. FutureProp and FutureMember are unknown and must
        // survive the rewrite.
        QJsonObject clipA =
            clipObject("VideoClip", "{a}", "{v1}",
                       QJsonObject{{"FutureProp", QJsonObject{{"x", 1}}}, {"Volume", 40}});
        clipA.insert("FutureMember", "kept");
        // The clip position is given as a string, and this clip must still load.
        const QJsonObject clipC =
            clipObject("VideoClip", "{c}", "{v1}", QJsonObject{{"ClipPos", "100000000"}});
        QJsonObject track{{"Index", 0},
                          {"Uuid", "{t1}"},
                          {"Type", Enums::trackTypeToString(Enums::VideoTrack)},
                          {"Properties", QJsonObject{{"Muted", true}, {"Other", "x"}}},
                          {"Clips", QJsonArray{clipA, missingClip, clipC, unknownType}},
                          {"TrackMember", 5}};
        // A non-object entry and an object without a Uuid are appended to the library clips.
        QJsonArray libClips = libraryWith({"{v1}"}).value("Clips").toArray();
        libClips.append(42);
        libClips.append(QJsonObject{{"Type", "VideoClip"}});
        QJsonObject lib;
        lib.insert("Clips", libClips);
        lib.insert("LibMember", true);
        QJsonObject timeline;
        timeline.insert("Tracks", QJsonArray{track, badTrack});
        QJsonObject root;
        root.insert("Meta", testMeta());
        root.insert("Library", lib);
        root.insert("Timeline", timeline);
        root.insert("Unknown", QJsonArray{1, 2});
        QVERIFY(writeJson(file, root));

        QScopedPointer<Document> doc(reload(file));
        QVERIFY(doc);
        QStringList clips = doc->clipUuids();
        clips.sort();
        // Only {a} and {c} load; the clip with a missing library item and the one with an unknown
        // type are skipped without failing the read.
        QCOMPARE(clips, QStringList({"{a}", "{c}"}));
        QCOMPARE(doc->trackProperty("{t1}", "Muted").toBool(), true);
        QVERIFY(doc->trackProperty("{t1}", "Other").isValid());
        QCOMPARE(doc->clipProperty("{a}", "Volume").toInt(), 40);

        // A forced full save, so the kept elements are checked on a complete rewrite.
        doc->setForcedFullSave(true);
        ProjectSerializer s;
        QVERIFY(s.writeDocument(doc.data(), file));
        const QJsonObject after = readJson(file);
        QCOMPARE(after.value("Unknown"), root.value("Unknown"));
        QVERIFY(after.value("Library").toObject().value("LibMember").toBool());
        const QJsonArray afterLib = after.value("Library").toObject().value("Clips").toArray();
        QVERIFY(afterLib.contains(QJsonValue(42)));
        QVERIFY(afterLib.contains(QJsonObject{{"Type", "VideoClip"}}));
        const QJsonArray tracks = after.value("Timeline").toObject().value("Tracks").toArray();
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks.at(1).toObject(), badTrack);
        const QJsonObject t = tracks.at(0).toObject();
        QCOMPARE(t.value("TrackMember").toInt(), 5);
        QCOMPARE(t.value("Properties").toObject().value("Other").toString(), QString("x"));
        const QJsonArray afterClips = t.value("Clips").toArray();
        // Four clips: the two loaded ones plus the two skipped ones, written back unchanged.
        QCOMPARE(afterClips.size(), 4);
        QVERIFY(afterClips.contains(missingClip));
        QVERIFY(afterClips.contains(unknownType));
        for (const QJsonValue &c : afterClips) {
            if (c.toObject().value("Uuid") == "{a}") {
                QCOMPARE(c.toObject().value("FutureMember").toString(), QString("kept"));
                QCOMPARE(c.toObject().value("Properties").toObject().value("FutureProp"),
                         QJsonValue(QJsonObject{{"x", 1}}));
            }
        }
    }

    void timelineLayout()
    {
        QScopedPointer<Document> doc(new Document(Enums::Pro, 16.0 / 9.0));
        Application::instance()->setCurrentDocument(doc.data());
        doc->mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::VideoClip, "{v1}", m_videoFile, sec(5)),
             mediaItem(Enums::ColorClip, "{c1}")});
        const QString t0 = doc->mainVideoTrack(true);
        // t1 stays an empty video track.
        const QString t1 = doc->addTrackAt(Enums::VideoTrack, 1);
        const QString t3 = doc->addTrackAt(Enums::TextTrack, 3);
        doc->createClip(Enums::VideoClip, t0, "{v1}", sec(0), sec(5));
        const QString text = doc->createClip(Enums::TextClip, t3, "{preset}", sec(0), sec(1));
        QVERIFY(!text.isEmpty());
        QJsonObject timeline;
        ProjectSerializer s;
        s.serializeTimeline(doc.data(), timeline);
        const QJsonArray tracks = timeline.value("Tracks").toArray();
        // Two tracks, not three. The empty t1 is left out, and the text track added at index 3 is
        // written with Index 1, so the indexes stay consecutive.
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks.at(0).toObject().value("Index").toInt(), 0);
        QCOMPARE(tracks.at(0).toObject().value("Uuid").toString(), t0);
        QCOMPARE(tracks.at(1).toObject().value("Index").toInt(), 1);
        QCOMPARE(tracks.at(1).toObject().value("Uuid").toString(), t3);
        const QJsonObject textClip =
            tracks.at(1).toObject().value("Clips").toArray().at(0).toObject();
        // The text clip created from '{preset}' is written with this fixed library uuid instead.
        QCOMPARE(textClip.value("LibUuid").toString(),
                 QString("{cc70bf9b-72d7-46e9-aafc-630078ae25a2}"));
        Q_UNUSED(t1);

        QScopedPointer<Document> empty(new Document(Enums::Pro, 1.0));
        // A stale TrackIndexes member in the target object is removed. An empty document writes an
        // empty Tracks array and NativeOrder.
        QJsonObject emptyTimeline{{"TrackIndexes", QJsonArray()}};
        s.serializeTimeline(empty.data(), emptyTimeline);
        QCOMPARE(emptyTimeline,
                 (QJsonObject{{"Tracks", QJsonArray()}, {"NativeOrder", QJsonValue(true)}}));
    }

    void trackIndexes_data()
    {
        QTest::addColumn<QJsonObject>("timeline");
        QTest::addColumn<QStringList>("expected"); // index:uuid
        // Index is written only when given, so rows can test defaulting by type.
        const auto track = [](const QString &uuid, Enums::TrackType type, int index = -1) {
            QJsonObject o{{"Uuid", uuid},
                          {"Type", Enums::trackTypeToString(type)},
                          {"Properties", QJsonObject()}};
            if (index >= 0)
                o.insert("Index", index);
            return o;
        };
        // Index values decide, and the map lists keys in ascending order, so B at 0 comes first.
        QTest::newRow("by index") << QJsonObject{{"Tracks",
                                                  QJsonArray{track("A", Enums::VideoTrack, 1),
                                                             track("B", Enums::AudioTrack, 0)}}}
                                  << QStringList{"0:B", "1:A"};
        // Without Index the index comes from the type. Both text tracks default to 4 and the later
        // one, B, keeps it. The audio track C gets 0 and the undefined track gets no entry.
        QTest::newRow("defaults by type")
            << QJsonObject{{"Tracks",
                            QJsonArray{track("A", Enums::TextTrack), track("B", Enums::TextTrack),
                                       track("C", Enums::AudioTrack),
                                       track("D", Enums::UndefinedTrack)}}}
            << QStringList{"0:C", "4:B"};
        // When TrackIndexes is present it overrides the tracks' own Index values. Its second entry
        // for 0 replaces the first, so the map holds 0:B only.
        QTest::newRow("index table wins")
            << QJsonObject{{"TrackIndexes",
                            QJsonArray{QJsonObject{{"0", "A"}}, QJsonObject{{"0", "B"}}}},
                           {"Tracks", QJsonArray{track("A", Enums::VideoTrack, 5),
                                                 track("B", Enums::VideoTrack, 6)}}}
            << QStringList{"0:B"};
        // An empty table still overrides: the track's Index 0 is not used and the map stays empty.
        QTest::newRow("empty index table")
            << QJsonObject{{"TrackIndexes", QJsonArray()},
                           {"Tracks", QJsonArray{track("A", Enums::VideoTrack, 0)}}}
            << QStringList{};
        // A table entry for uuid Z, which no track has, stays in the map as 2:Z.
        QTest::newRow("table names a missing track")
            << QJsonObject{{"TrackIndexes", QJsonArray{QJsonObject{{"2", "Z"}, {"x", "A"}}}},
                           {"Tracks", QJsonArray{track("A", Enums::VideoTrack)}}}
            << QStringList{"0:A", "2:Z"};
    }
    // Loads each row's timeline and prints the resulting index map as index:uuid in key order.
    void trackIndexes()
    {
        QFETCH(QJsonObject, timeline);
        QFETCH(QStringList, expected);
        Document doc;
        ProjectSerializer s;
        QVERIFY(s.deserializeTimeline(&doc, timeline));
        QStringList got;
        const QMap<int, QString> map = doc.trackIndexMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            got << QString::number(it.key()) + ":" + it.value();
        QCOMPARE(got, expected);
        QVERIFY(doc.isTimelineLoaded());
    }

    void unindexedTrackKeepsItsClips()
    {
        Document doc;
        doc.mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::VideoClip, "{v1}", m_videoFile, sec(5))});
        const auto track = [](const QString &uuid, const QString &clip) {
            return QJsonObject{{"Uuid", uuid},
                               {"Type", "VideoTrack"},
                               {"Properties", QJsonObject()},
                               {"Clips", QJsonArray{clipObject("VideoClip", clip, "{v1}")}}};
        };
        ProjectSerializer s;
        // The table places only A, so the map gets no entry for B.
        QVERIFY(s.deserializeTimeline(
            &doc, QJsonObject{{"TrackIndexes", QJsonArray{QJsonObject{{"0", "A"}}}},
                              {"Tracks", QJsonArray{track("A", "{a1}"), track("B", "{b1}")}}}));
        QCOMPARE(doc.trackIndexMap().size(), 1);
        QJsonObject timeline;
        s.serializeTimeline(&doc, timeline);
        const QJsonArray tracks = timeline.value("Tracks").toArray();
        QCOMPARE(tracks.size(), 2);
        // The unplaced track B is still written, after A, with Index 1.
        QCOMPARE(tracks.at(1).toObject().value("Uuid").toString(), QString("B"));
        QCOMPARE(tracks.at(1).toObject().value("Index").toInt(), 1);
    }

    void sameDefaultIndexWarns()
    {
        const QJsonObject t{{"Type", "TextTrack"}, {"Properties", QJsonObject()}};
        QJsonObject a = t;
        a.insert("Uuid", "A");
        QJsonObject b = t;
        b.insert("Uuid", "B");
        Document doc;
        ProjectSerializer s;
        // One warning for each track without an Index, then one when B's default index 4 is
        // already held by A. B ends up with index 4.
        QTest::ignoreMessage(QtWarningMsg,
                             "Can't find track index value. Use defaulting by track type!!!");
        QTest::ignoreMessage(QtWarningMsg,
                             "Can't find track index value. Use defaulting by track type!!!");
        QTest::ignoreMessage(QtWarningMsg, "Same index has tracks with different uuid!!!");
        QVERIFY(s.deserializeTimeline(&doc, QJsonObject{{"Tracks", QJsonArray{a, b}}}));
        QCOMPARE(doc.trackIndexMap().value(4), QString("B"));
    }

    // The project-file fuzzer starts from files that load: current, older and meta-only.
    void fuzzSeedsAreProjects()
    {
        // VVE_FUZZ_CORPUS is the corpus root given by the build; the seeds sit in its
        // fuzz_projectfile folder.
        const QDir dir(QString::fromUtf8(VVE_FUZZ_CORPUS) + QStringLiteral("/fuzz_projectfile"));
        const QStringList files = dir.entryList(QDir::Files);
        // At least one file of each of the three kinds named above.
        QVERIFY(files.size() >= 3);
        for (const QString &file : files) {
            ProjectSerializer s;
            // Parses the bytes in memory. A null document fails the case and reports the file name
            // with errorString.
            QScopedPointer<Document> doc(s.readDocumentFromJson(fileBytes(dir.filePath(file))));
            QVERIFY2(doc, qPrintable(file + ": " + s.errorString()));
        }
    }

    void clipTableLayout()
    {
        Document doc;
        doc.mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::VideoClip, "{v1}", m_videoFile, sec(5))});
        // Older layout: ClipTracks maps a clip uuid to a track uuid, and the clips sit in a
        // top-level Clips array. When the table is used, the clip inside the track's own Clips is
        // not loaded.
        const QJsonObject timeline{
            {"ClipTracks", QJsonArray{QJsonObject{{"{x}", "T"}}, QJsonObject{{"{y}", "T"}}}},
            {"Tracks", QJsonArray{QJsonObject{
                           {"Uuid", "T"},
                           {"Type", "VideoTrack"},
                           {"Index", 0},
                           {"Properties", QJsonObject()},
                           {"Clips", QJsonArray{clipObject("VideoClip", "{in-track}", "{v1}")}}}}},
            {"Clips", QJsonArray{clipObject("VideoClip", "{x}", "{v1}"),
                                 clipObject("VideoClip", "{unnamed}", "{v1}"),
                                 clipObject("VideoClip", "{y}", "{v1}")}}};
        ProjectSerializer s;
        QVERIFY(s.deserializeTimeline(&doc, timeline));
        QStringList clips = doc.clipUuids();
        clips.sort();
        // {unnamed} is not in the table, so it is not loaded, and {in-track} is ignored.
        QCOMPARE(clips, QStringList({"{x}", "{y}"}));
        QCOMPARE(doc.trackOfClip("{x}"), QString("T"));

        // A clip the table does not place is kept and written back as the file had it.
        QJsonObject written = timeline;
        s.serializeTimeline(&doc, written);
        QCOMPARE(written.value("UnplacedClips").toArray(),
                 QJsonArray{clipObject("VideoClip", "{unnamed}", "{v1}")});
        // The written timeline drops ClipTracks and the top-level Clips.
        QVERIFY(!written.contains("ClipTracks"));
        QVERIFY(!written.contains("Clips"));
        // The current layout read and written again keeps them too.
        Document again;
        again.mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::VideoClip, "{v1}", m_videoFile, sec(5))});
        ProjectSerializer s2;
        // Reading the new layout and writing it again keeps UnplacedClips and Tracks equal.
        QVERIFY(s2.deserializeTimeline(&again, written));
        QJsonObject rewritten = written;
        s2.serializeTimeline(&again, rewritten);
        QCOMPARE(rewritten.value("UnplacedClips"), written.value("UnplacedClips"));
        QCOMPARE(rewritten.value("Tracks"), written.value("Tracks"));
    }

    void oldStyleTransitions()
    {
        Document doc;
        doc.mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::VideoClip, "{v1}", m_videoFile, sec(5)),
             mediaItem(Enums::ColorClip, "{c1}")});
        // Old form: each neighbour refers to transition T and names the other neighbour. A's right
        // and B's left both point at T.
        const QJsonObject toT{
            {"ClipUuid", "{T}"}, {"SiblingClipUuid", "{B}"}, {"TransitionSize", "1"}};
        const QJsonObject fromT{
            {"ClipUuid", "{T}"}, {"SiblingClipUuid", "{A}"}, {"TransitionSize", "1"}};
        const QJsonObject colourTo{{"ClipUuid", "{U}"}, {"SiblingClipUuid", "{A}"}};
        const QJsonObject timeline{
            {"Tracks",
             QJsonArray{
                 QJsonObject{{"Uuid", "V"},
                             {"Type", "VideoTrack"},
                             {"Index", 0},
                             {"Properties", QJsonObject()},
                             {"Clips", QJsonArray{clipObject("VideoClip", "{A}", "{v1}",
                                                             {{"RightTransition", toT}}),
                                                  clipObject("VideoClip", "{B}", "{v1}",
                                                             {{"LeftTransition", fromT}}),
                                                  clipObject("ColorClip", "{C}", "{c1}",
                                                             {{"RightTransition", colourTo}})}}},
                 QJsonObject{
                     {"Uuid", "X"},
                     {"Type", "TransitionsTrack"},
                     {"Index", 1},
                     {"Properties", QJsonObject()},
                     {"Clips", QJsonArray{clipObject("TransitionClip", "{T}", "{transition}")}}}}}};
        ProjectSerializer s;
        QVERIFY(s.deserializeTimeline(&doc, timeline));
        // Converted into T's TransitionPath as left_right, here '{A}_{B}', and a full save is
        // forced so the new form reaches the file.
        QCOMPARE(doc.clipProperty("{T}", "TransitionPath").toString(), QString("{A}_{B}"));
        QVERIFY(doc.isForcedFullSave());

        // Converted once: a second read changes nothing and forces nothing.
        doc.setForcedFullSave(false);
        // Converting again finds nothing left in the old form and forces no save.
        s.convertOldStyleTransitions(&doc);
        QVERIFY(!doc.isForcedFullSave());
    }

    void transitionNamingNoClipChangesNothing()
    {
        Document doc;
        doc.mediaLibraryModel()->mergeItems(
            {mediaItem(Enums::VideoClip, "{v1}", m_videoFile, sec(5))});
        // {T} names no clip, so the warning is logged and nothing is converted or forced.
        const QJsonObject toT{{"ClipUuid", "{T}"}, {"SiblingClipUuid", "{B}"}};
        ProjectSerializer s;
        QTest::ignoreMessage(QtWarningMsg, "Can't find transition: \"{T}\"");
        QVERIFY(s.deserializeTimeline(
            &doc,
            QJsonObject{
                {"Tracks", QJsonArray{QJsonObject{
                               {"Uuid", "V"},
                               {"Type", "VideoTrack"},
                               {"Properties", QJsonObject()},
                               {"Index", 0},
                               {"Clips", QJsonArray{clipObject("VideoClip", "{A}", "{v1}",
                                                               {{"RightTransition", toT}})}}}}}}));
        QVERIFY(!doc.isForcedFullSave());
    }

    void textPresets()
    {
        Document doc;
        ProjectSerializer s;
        // {t1} has no TextPreset, so after the warning it gets the fixed library uuid checked
        // below. {t2} takes its TextPreset value as its library uuid.
        QTest::ignoreMessage(QtWarningMsg, "Text preset not found for library clip: \"{lib}\"");
        QVERIFY(s.deserializeTimelineClips(
            &doc, "T",
            QJsonArray{clipObject("TextClip", "{t1}", "{lib}"),
                       clipObject("TextClip", "{t2}", "{lib}", {{"TextPreset", "{preset}"}})}));
        QCOMPARE(doc.clip("{t1}")->libraryUuid(),
                 QString("{e3e9cb90-6db2-4a96-884b-9103fbcd62c0}"));
        QCOMPARE(doc.clip("{t2}")->libraryUuid(), QString("{preset}"));
    }

    void libraryItems()
    {
        MediaLibraryItem sample = mediaItem(Enums::ColorClip, "{sample}");
        // Items in the colour samples folder are not written to the library.
        sample.folders = QStringList{ColorSamplesFolderUuid};
        MediaLibraryItem both = mediaItem(Enums::VideoClip, "{both}", m_videoFile);
        both.folders = QStringList{MediaFolderUuid, RemovedItemsFolderUuid};
        both.isUsed = true;
        Document doc;
        doc.mediaLibraryModel()->mergeItems({sample, both});
        ProjectSerializer s;
        QJsonObject library;
        s.serializeLibrary(&doc, library);
        const QJsonArray clips = library.value("Clips").toArray();
        // Only {both} is written. IsUsed is left out even though it is set, there is no
        // AliasFilePath, and the folders are joined with '|'.
        QCOMPARE(clips.size(), 1);
        const QJsonObject o = clips.at(0).toObject();
        QVERIFY(!o.contains("IsUsed"));
        QVERIFY(!o.contains("AliasFilePath"));
        QCOMPARE(o.value("Folders").toString(), MediaFolderUuid + "|" + RemovedItemsFolderUuid);

        // Reading splits on '|' and keeps empty parts: '' gives one empty folder, and 'a|b|' gives
        // a trailing empty one.
        QCOMPARE(s.readLibraryItem(QJsonObject{{"Folders", ""}}).folders, QStringList{""});
        QCOMPARE(s.readLibraryItem(QJsonObject{{"Folders", "a|b|"}}).folders,
                 QStringList({"a", "b", ""}));
        // isFileMissing is set only for a non-empty path that does not exist.
        QVERIFY(s.readLibraryItem(QJsonObject{{"FilePath", path("gone.mp4")}}).isFileMissing);
        QVERIFY(!s.readLibraryItem(QJsonObject{{"FilePath", ""}}).isFileMissing);
        QVERIFY(!s.readLibraryItem(QJsonObject{{"FilePath", m_videoFile}}).isFileMissing);
    }

    void photoOrientation_data()
    {
        QTest::addColumn<int>("transformation");
        QTest::addColumn<int>("rotation");
        // The EXIF orientation codes.
        QTest::newRow("rotate 90") << 6 << 90;
        QTest::newRow("rotate 180") << 3 << 180;
        QTest::newRow("rotate 270") << 8 << 270;
        // The mirrored code 2 adds no rotation.
        QTest::newRow("mirrored") << 2 << 0;
    }
    void photoOrientation()
    {
        QFETCH(int, transformation);
        QFETCH(int, rotation);
        const QString file = path(QStringLiteral("photo%1.jpg").arg(transformation));
        // An 8x4 red image, saved as JPEG into memory.
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, "JPEG"));
        }
        // An APP1 segment with one IFD entry: orientation (0x0112), SHORT, the code.
        QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
        exif.append(char(0)).append(char(transformation)).append(2, char(0)).append(4, char(0));
        QByteArray segment("\xff\xe1", 2);
        // A JPEG segment length is big-endian and counts its own two bytes, hence size + 2.
        segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
        segment.append(exif);
        // Inserted at offset 2, right after the start-of-image marker.
        jpeg.insert(2, segment);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(jpeg);
        out.close();
        ProjectSerializer s;
        const MediaLibraryItem item =
            s.readLibraryItem(QJsonObject{{"Type", "PhotoClip"}, {"FilePath", file}});
        // Rotation comes from the EXIF orientation when the item gives none.
        QCOMPARE(item.properties.value("Rotation").toInt(), rotation);
        const MediaLibraryItem kept =
            s.readLibraryItem(QJsonObject{{"Type", "PhotoClip"},
                                          {"FilePath", file},
                                          {"Properties", QJsonObject{{"Rotation", 7}}}});
        // A Rotation already in Properties wins over the EXIF value.
        QCOMPARE(kept.properties.value("Rotation").toInt(), 7);
    }

    void libraryMergeReplacesInPlace()
    {
        Document doc;
        doc.mediaLibraryModel()->mergeItems({mediaItem(Enums::VideoClip, "{v1}", m_videoFile)});
        const int rows = doc.mediaLibraryModel()->items().size();
        ProjectSerializer s;
        // {v1}, already present, is replaced in its row and {v2} is added, so the count grows by
        // one.
        QVERIFY(s.deserializeLibrary(&doc, libraryWith({"{v1}", "{v2}"})));
        QCOMPARE(doc.mediaLibraryModel()->items().size(), rows + 1);
        QVERIFY(doc.isLibraryLoaded());
    }

    void cancelledLoad()
    {
        QScopedPointer<Document> doc(richProject(nullptr));
        const QString file = path("cancel.json");
        ProjectSerializer writer;
        QVERIFY(writer.writeDocument(doc.data(), file));
        // Installed after the write, so only the read below is cancelled; cleanup removes it.
        CancellingUi ui;
        StorageUi::setInstance(&ui);
        ProjectSerializer s;
        Document target;
        // The read stops at a progress check and reports 'Cancelled by user'.
        QVERIFY(!s.readDocumentFile(&target, file));
        QCOMPARE(s.errorString(), QString("Cancelled by user"));
    }

    void unloadAndReload()
    {
        QScopedPointer<Document> doc(richProject(nullptr));
        const QString file = path("unload.json");
        ProjectSerializer s;
        QVERIFY(s.writeDocument(doc.data(), file));
        const QStringList before = snapshot(doc.data());
        // Unloading drops the library items and clips and clears the loaded and changed flags.
        s.unloadDocumentContent(doc.data());
        QVERIFY(!doc->isLibraryLoaded());
        QVERIFY(!doc->isTimelineLoaded());
        QVERIFY(!doc->isLibraryChanged());
        QVERIFY(doc->clipUuids().isEmpty());
        QVERIFY(!doc->mediaLibraryModel()->indexOfUuid("{v1}").isValid());
        QVERIFY(s.readDocumentFile(doc.data(), file));
        // Reading the same file into the unloaded document restores the same snapshot.
        QCOMPARE(snapshot(doc.data()), before);
    }

    void rewriteMetaGivesNewIdentity()
    {
        QScopedPointer<Document> doc(richProject(nullptr));
        const QString file = path("rewrite.json");
        ProjectSerializer s;
        QVERIFY(s.writeDocument(doc.data(), file));
        // Gives the saved file a new uuid and title and clears FilePath. CreatedTimestamp keeps
        // the original creation time as a millisecond string.
        QVERIFY(s.rewriteMeta(file, "{new}", "Copy"));
        const QJsonObject meta = readJson(file).value("Meta").toObject();
        QCOMPARE(meta.value("Uuid").toString(), QString("{new}"));
        QCOMPARE(meta.value("Title").toString(), QString("Copy"));
        QCOMPARE(meta.value("FilePath").toString(), QString());
        QCOMPARE(meta.value("CreatedTimestamp").toString(),
                 QString::number(doc->createdTime().toMSecsSinceEpoch()));
        // A source file that does not exist fails with 'File not found'.
        QVERIFY(!s.rewriteMeta(path("none.json"), "{x}", "y"));
        QCOMPARE(s.errorString(), QString("File not found"));
    }
    // A save on a full disk reports the failure and keeps the last saved file whole; the next
    // save once there is room again writes the change.
    void fullDiskKeepsLastSave_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("room"); // -1: half of the file
        // Each of the three write paths meets each of three limits, so nine rows.
        for (const char *operation : {"save", "save meta", "new identity"}) {
            QTest::addRow("%s, 0 bytes free", operation) << operation << 0;
            QTest::addRow("%s, 4 KB free", operation) << operation << 4096;
            QTest::addRow("%s, half the file free", operation) << operation << -1;
        }
    }
    void fullDiskKeepsLastSave()
    {
        QFETCH(QString, operation);
        QFETCH(int, room);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("document.json");
        QScopedPointer<Document> doc(richProject(nullptr));
        QVERIFY(ProjectSerializer().writeDocument(doc.data(), file));
        const QByteArray saved = fileBytes(file);
        // The save must exceed 4 KB so that the 4096-byte limit cuts it short.
        QVERIFY(saved.size() > 4096);
        // For example, a 10000-byte save gives a 5000-byte limit.
        if (room < 0)
            room = saved.size() / 2;

        // Both the meta and the timeline change, so each operation has something to write.
        doc->setTitle(QStringLiteral("Changed"));
        doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{p1}", sec(20), sec(2));
        // Runs one write path. rewriteMeta works on the file alone and does not use doc.
        auto run = [&](ProjectSerializer &s) {
            if (operation == "save")
                return s.writeDocument(doc.data(), file);
            if (operation == "save meta")
                return s.writeDocumentMeta(doc.data(), file);
            return s.rewriteMeta(file, QStringLiteral("{new}"), QStringLiteral("Changed"));
        };
        ProjectSerializer s;
        QString error;
        {
            // The limit applies only inside this block, so the second run below has room.
            FileSizeLimit limit{rlim_t(room)};
            QVERIFY(limit.isValid());
            // The hand-over succeeds; the failure only shows in waitFor.
            QVERIFY2(run(s), qPrintable(s.errorString()));
            QVERIFY(!DiskWriter::instance()->waitFor(file, &error));
        }
        QVERIFY(!error.isEmpty());
        // The file is byte for byte the last good save, and no leftover file, hidden ones
        // included, sits beside it.
        QCOMPARE(fileBytes(file), saved);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"document.json"});
        QVERIFY(DiskWriter::instance()->lastWriteFailed(file));

        // The same serializer tries again without the limit, and the new title reaches the file.
        QVERIFY2(run(s), qPrintable(s.errorString()));
        QCOMPARE(readJson(file).value("Meta").toObject().value("Title").toString(),
                 QString("Changed"));
    }
};

VVE_STORAGE_TEST_MAIN(TestProjectSerializer)
#include "tst_projectserializer.moc"
