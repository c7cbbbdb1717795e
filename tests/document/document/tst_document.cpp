/*
 * Tests the document's own bookkeeping of tracks and clips. It covers construction states,
 * descriptive setters, debug text, clip property signals, track indexes, the sorted clip lists,
 * undo of deletes and moves, loading as a file reader does, unloading, and reads from another
 * thread. SignalLog connects to the document's track and clip signals and keeps one "name:args"
 * string per emission, so a test can compare the exact sequence. Most tests use either a
 * default-constructed Document, which starts with no tracks, or DocTest::newProject, whose
 * libraries supply the {video}, {audio} and {photo} items the clips are made from.
 */
#include "../common/doctestsupport.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/properties.h"
#include "repositories/basemediarepository.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

using DocTest::sec;

namespace {

// Records every document signal by name, in order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(Document *doc)
    {
        connect(doc, &Document::trackAdded, this,
                [this](const QString &t) { add("trackAdded", t); });
        connect(doc, &Document::trackIndexChanged, this, [this](const QString &t, int o, int n) {
            add("trackIndexChanged", QStringLiteral("%1 %2 %3").arg(t).arg(o).arg(n));
        });
        connect(doc, &Document::clipAdded, this,
                [this](const QString &c, const QString &t) { add("clipAdded", c + " " + t); });
        connect(doc, &Document::clipDeleted, this,
                [this](const QString &c, const QString &t) { add("clipDeleted", c + " " + t); });
        connect(doc, &Document::clipPropertyChanged, this,
                [this](const QString &, const QString &p, const QVariant &) {
                    // Only the property key is logged, not the clip or the value.
                    add("clipPropertyChanged", p);
                });
    }
    void add(const char *name, const QString &args)
    {
        // Each entry is the name, a colon, then the args; names() cuts at the first colon to get
        // the name alone.
        entries.append(QLatin1String(name) + ":" + args);
    }
    QStringList names() const
    {
        QStringList result;
        for (const QString &e : entries)
            result.append(e.section(QLatin1Char(':'), 0, 0));
        return result;
    }
    QStringList entries;
};

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void metaOnly()
    {
        Document doc;
        QVERIFY(doc.trackUuidsByIndex().isEmpty());
        QCOMPARE(doc.docType(), Enums::Pro);
        QCOMPARE(doc.aspectRatio(), 16.0 / 9.0);
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.isLibraryLoaded());
        QVERIFY(!doc.isTimelineLoaded());
        QVERIFY(!doc.isMetaLoaded());
        // Even with nothing loaded, the library already holds the silence item.
        QVERIFY(!doc.mediaLibraryModel()->itemByUuid(SilenceItemUuid).uuid.isEmpty());
    }

    void newProject()
    {
        Document doc(Enums::Simple, 1.0);
        const QStringList tracks = doc.trackUuidsByIndex();
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(doc.trackType(tracks.first()), Enums::VideoTrack);
        // A Simple project starts with one video track at index 0, and that track is its main
        // video track.
        QCOMPARE(doc.mainVideoTrack(false), tracks.first());
        QCOMPARE(doc.trackIndex(tracks.first()), 0);
        // Creation and modification times start equal and in UTC.
        QCOMPARE(doc.createdTime(), doc.modifiedTime());
        QCOMPARE(doc.createdTime().timeSpec(), Qt::UTC);
        QVERIFY(!doc.isModified());
        QVERIFY(doc.isLibraryLoaded() && doc.isTimelineLoaded() && doc.isMetaLoaded());
        // 38 characters is the braced form of a UUID: 36 plus the two braces.
        QCOMPARE(doc.uuid().size(), 38);
    }

    void libraryChangedFlag()
    {
        Document doc(Enums::Pro, 1.0);
        QVERIFY(!doc.isLibraryChanged());
        // Marking a row as used does not count as a library change.
        doc.mediaLibraryModel()->setData(doc.mediaLibraryModel()->index(0, 0), true,
                                         MediaLibraryModel::IsUsedRole);
        QVERIFY(!doc.isLibraryChanged());
        DocTest::addToLibrary(&doc, {DocTest::item(Enums::VideoClip, "{x}", sec(1))});
        QVERIFY(!doc.isLibraryChanged()); // a reset is not a row change
        // Moving an item into a folder is the first edit that sets the flag.
        doc.mediaLibraryModel()->setItemFolder(2, "{x}", "{folder}", false);
        QVERIFY(doc.isLibraryChanged());
    }

    void descriptiveSetters()
    {
        Document doc(Enums::Pro, 1.0);
        QSignalSpy title(&doc, &Document::titleChanged);
        QSignalSpy aspect(&doc, &Document::aspectRatioChanged);
        QSignalSpy path(&doc, &Document::lastExportedPathChanged);
        doc.setTitle("Trip");
        // The equal title emits no second signal, while the first set marks the document modified.
        doc.setTitle("Trip");
        QCOMPARE(title.count(), 1);
        QVERIFY(doc.isModified());
        doc.setModified(false);
        // 1.0 is already the aspect, so nothing is emitted and the document stays unmodified.
        doc.setAspectRatio(1.0);
        QCOMPARE(aspect.count(), 0);
        QVERIFY(!doc.isModified());
        doc.setAspectRatio(qQNaN());
        // NaN never compares equal, even to itself, so each NaN set counts as a change and both
        // emit.
        doc.setAspectRatio(qQNaN());
        QCOMPARE(aspect.count(), 2);
        doc.setLastExportedPath("/tmp/a.mp4");
        doc.setSize(QSize(640, 480));
        // setSize must not raise lastExportedPathChanged; only the one path change is counted.
        QCOMPARE(path.count(), 1);
        QCOMPARE(doc.size(), QSize(640, 480));
    }

    void debugText()
    {
        Document doc;
        QString text;
        QDebug(&text) << &doc;
        text = text.trimmed();
        QVERIFY(text.startsWith("Doc(0x"));
        // With no uuid the text shows the object's address, padded to 16 hex digits.
        QCOMPARE(text.size(), QString("Doc(0x0000000000000000)").size());
        doc.setUuid("{0123abcd-4567-89ab-cdef-0123456789ab}");
        text.clear();
        QDebug(&text) << &doc;
        // The uuid is cut to its first 12 characters.
        QCOMPARE(text.trimmed(), QString("Doc({0123abcd-45)"));
        doc.setTitle("Trip");
        text.clear();
        QDebug(&text) << &doc;
        // With a title, the title comes first and the cut uuid gets an ellipsis.
        QCOMPARE(text.trimmed(), QString("Doc(Trip, {0123abcd-45...)"));
        text.clear();
        QDebug(&text) << static_cast<Document *>(nullptr);
        QCOMPARE(text.trimmed(), QString("Doc(null)"));
    }

    void setClipPropertySignals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("emitted");
        QTest::newRow("video duration")
            << int(Enums::VideoClip) << "ClipDuration" << QVariant::fromValue(sec(4))
            << QStringList{"RightTrimSize", "ClipDuration"};
        QTest::newRow("video speed") << int(Enums::VideoClip) << "Speed" << QVariant(2.0)
                                     << QStringList{"Speed", "ClipDuration"};
        QTest::newRow("photo duration")
            << int(Enums::PhotoClip) << "ClipDuration" << QVariant::fromValue(sec(4))
            << QStringList{"ClipDuration"};
        QTest::newRow("equal value")
            << int(Enums::VideoClip) << "Volume" << QVariant(100) << QStringList{};
        QTest::newRow("volume") << int(Enums::VideoClip) << "Volume" << QVariant(50)
                                << QStringList{"Volume"};
    }
    void setClipPropertySignals()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QStringList, emitted);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const auto clipType = Enums::ClipType(type);
        const QString uuid =
            doc->addClip(clipType, doc->mainVideoTrack(),
                         clipType == Enums::VideoClip ? "{video}" : "{photo}", sec(1), sec(3));
        QSignalSpy spy(doc.data(), &Document::clipPropertyChanged);
        doc->setClipProperty(uuid, key, value);
        QStringList keys;
        for (const auto &args : spy)
            keys.append(args.at(1).toString());
        QCOMPARE(keys, emitted);
        // For the duration rows the new length of sec(4) must also be readable from the clip
        // itself.
        if (key == "ClipDuration")
            QCOMPARE(doc->clip(uuid)->duration(), sec(4));
    }

    void equalValueDoesNotStartThumbnailTimer()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString uuid =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(3));
        QSignalSpy thumb(doc.data(), &Document::thumbnailChanged);
        doc->thumbnailParams(); // consumes the pending refresh
        QCOMPARE(thumb.count(), 1);
        // The clip already sits at 0, so the equal ClipPos must not schedule a new thumbnail
        // refresh.
        doc->setClipProperty(uuid, "ClipPos", QVariant::fromValue(sec(0)));
        doc->thumbnailParams();
        QCOMPARE(thumb.count(), 1);
    }

    void deleteUndoRestoresSameClipAndTrack()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString audioTrack = doc->addTrack(Enums::AudioTrack);
        const QString other = doc->addTrack(Enums::AudioTrack);
        const QString uuid = doc->addClip(Enums::AudioClip, audioTrack, "{audio}", sec(0), sec(1));
        const QSharedPointer<DocClip> before = doc->clip(uuid);
        doc->deleteClip(uuid);
        QVERIFY(!doc->clip(uuid));
        QVERIFY(doc->trackOfClip(uuid).isEmpty());
        // Indexes are not compacted: after the audio track at 1 goes, the other one stays at 2.
        doc->removeTrack(audioTrack);
        QVERIFY(!doc->track(audioTrack));
        QCOMPARE(doc->trackIndex(other), 2);
        // A single undo is expected to bring back the very same DocClip object, compared by
        // pointer, on its old track at index 1.
        doc->undoStack()->undo();
        QCOMPARE(doc->clip(uuid).data(), before.data());
        QCOMPARE(doc->trackOfClip(uuid), audioTrack);
        QCOMPARE(doc->trackIndex(audioTrack), 1);
        QCOMPARE(doc->trackType(audioTrack), Enums::AudioTrack);
    }

    void movedClipListedOnce()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString main = doc->mainVideoTrack();
        const QString upper = doc->addTrack(Enums::VideoTrack);
        const QString a = doc->addClip(Enums::PhotoClip, main, "{photo}", sec(0), sec(1));
        QCOMPARE(doc->sortedClipsOfTrack(main), QStringList{a});
        QCOMPARE(doc->sortedClipsOfTrack(upper), QStringList{});
        // The clip must leave the main list, join the upper one and record the upper uuid itself,
        // so it is listed only on the upper track.
        doc->moveClipToTrack(a, upper);
        QCOMPARE(doc->sortedClipsOfTrack(main), QStringList{});
        QCOMPARE(doc->sortedClipsOfTrack(upper), QStringList{a});
        QCOMPARE(doc->clip(a)->trackUuid(), upper);
        doc->undoStack()->undo();
        QCOMPARE(doc->sortedClipsOfTrack(main), QStringList{a});
    }

    void sortedKeepsClipsSharingAPosition()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString main = doc->mainVideoTrack();
        const QString late = doc->addClip(Enums::PhotoClip, main, "{photo}", sec(5), sec(1));
        const QString a = doc->addClip(Enums::PhotoClip, main, "{photo}", sec(1), sec(1));
        const QString b = doc->addClip(Enums::PhotoClip, main, "{photo}", sec(1), sec(1));
        QStringList same{a, b};
        // Clips at the same position are ordered by uuid, so the expected order sorts a and b as
        // strings.
        same.sort();
        QCOMPARE(doc->sortedClipsOfTrack(main), QStringList() << same << late);
        // Moving late to 0 puts it before the two clips at 1 s.
        doc->setClipPropertyUndoable(late, "ClipPos", QVariant::fromValue(sec(0)));
        const QStringList order = QStringList() << late << same;
        QCOMPARE(doc->sortedClipsOfTrack(main), order);
        // The place of each clip, found by halving, is its place in the list, clips sharing a
        // position included; the clips of the order are the clips themselves.
        const QVector<QSharedPointer<DocClip>> clips = doc->sortedClipObjectsOfTrack(main);
        QCOMPARE(clips.size(), order.size());
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(doc->indexInTrack(order.at(i)), i);
            QCOMPARE(clips.at(i), doc->clip(order.at(i)));
        }
        doc->deleteClip(same.first());
        // A deleted clip reports -1, and the clip after it moves down from index 2 to 1.
        QCOMPARE(doc->indexInTrack(same.first()), -1);
        QCOMPARE(doc->indexInTrack(same.last()), 1);
        QCOMPARE(doc->indexInTrack(QStringLiteral("{unknown}")), -1);
    }

    void trackIndexShifts_data()
    {
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("run") << QList<int>{0, 1, 2} << QList<int>{0, 2, 3};
        // Inserting at 1 shifts only what is in the way. In the run 0,1,2 the tracks at 1 and 2
        // move to 2 and 3. With the gap 0,1,3 the track at 1 moves to 2 and the one at 3 stays,
        // since 2 was free.
        QTest::newRow("gap") << QList<int>{0, 1, 3} << QList<int>{0, 2, 3};
    }
    void trackIndexShifts()
    {
        QFETCH(QList<int>, indexes);
        QFETCH(QList<int>, after);
        Document doc;
        QStringList tracks;
        for (int index : indexes)
            tracks.append(doc.addTrackAt(Enums::AudioTrack, index));
        const QString added = doc.addTrackAt(Enums::TextTrack, 1);
        QCOMPARE(doc.trackIndex(added), 1);
        for (int i = 0; i < tracks.size(); ++i)
            QCOMPARE(doc.trackIndex(tracks.at(i)), after.at(i));
    }

    void indexChangedBeforeAdded()
    {
        Document doc;
        SignalLog log(&doc);
        const QString uuid = doc.addTrack(Enums::VideoTrack);
        QCOMPARE(log.entries,
                 (QStringList{"trackIndexChanged:" + uuid + " -1 0", "trackAdded:" + uuid}));
    }

    void tracksAbove()
    {
        Document doc(Enums::Simple, 16.0 / 9.0);
        const QString main = doc.mainVideoTrack();
        // With an empty uuid a new video track is made at index 1, above the main track.
        const QString video = doc.videoTrackAbove(QString());
        QCOMPARE(doc.trackIndex(video), 1);
        QCOMPARE(doc.trackType(video), Enums::VideoTrack);

        Document doc2(Enums::Simple, 16.0 / 9.0);
        const QString main2 = doc2.mainVideoTrack();
        const QString text = doc2.textTrackAbove(main2);
        QCOMPARE(doc2.trackIndex(text), 1);
        // Asking again returns the same text track instead of adding another one.
        QCOMPARE(doc2.textTrackAbove(main2), text);
        // No effect track is made for an empty uuid; the result is empty.
        QVERIFY(doc2.effectTrackAbove(QString()).isEmpty());

        Document doc3(Enums::Simple, 16.0 / 9.0);
        const QString base = doc3.mainVideoTrack();
        const QString effect = doc3.addTrack(Enums::EffectTrack);
        const QString upper = doc3.addTrack(Enums::VideoTrack);
        const QString t3 = doc3.textTrackAbove(base);
        // The new text track goes in at 2, above the effect track at 1, and pushes the upper video
        // track from 2 to 3.
        QCOMPARE(doc3.trackIndex(t3), 2);
        QCOMPARE(doc3.trackIndex(upper), 3);
        QCOMPARE(doc3.trackIndex(effect), 1);
        QCOMPARE(doc3.tracksOfType(Enums::VideoTrack), (QStringList{base, upper}));
        // An unknown clip yields an empty track uuid.
        QCOMPARE(doc3.trackOfTypeAboveClip("{none}", Enums::TextTrack), QString());
        Q_UNUSED(main)
    }

    void mainVideoTrackNeverRemoved()
    {
        Document doc(Enums::Simple, 1.0);
        QSignalSpy deleted(&doc, &Document::trackDeleted);
        // Removing the main video track or an unknown uuid does nothing and emits no trackDeleted.
        doc.removeTrack(doc.mainVideoTrack());
        doc.removeTrack("{unknown}");
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(doc.trackUuidsByIndex().size(), 1);
    }

    void trackPropertyAlwaysApplied()
    {
        Document doc(Enums::Simple, 1.0);
        QSignalSpy spy(&doc, &Document::trackPropertyChanged);
        // Setting Muted to false on the main track is expected to emit once; an unknown track
        // emits nothing.
        doc.setTrackProperty(doc.mainVideoTrack(), "Muted", false);
        QCOMPARE(spy.count(), 1);
        doc.setTrackProperty("{unknown}", "Muted", true);
        QCOMPARE(spy.count(), 1);
    }

    void unknownUuidsChangeNothing()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        SignalLog log(doc.data());
        doc->applyRemoveClip("{x}");
        doc->applyAddClip("{x}", doc->mainVideoTrack());
        doc->applyMoveClipToTrack("{x}", "{a}", "{b}");
        doc->setClipProperty("{x}", "Volume", 3);
        // None of these calls may emit. Reads for an unknown uuid give an invalid QVariant,
        // UndefinedClip, UndefinedTrack and -1.
        QVERIFY(log.entries.isEmpty());
        QVERIFY(!doc->clipProperty("{x}", "Volume").isValid());
        QCOMPARE(doc->clipTypeOf("{x}"), Enums::UndefinedClip);
        QCOMPARE(doc->trackType("{x}"), Enums::UndefinedTrack);
        QCOMPARE(doc->trackIndex("{x}"), -1);
    }

    void readersOnWorkerThreads()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString main = doc->mainVideoTrack();
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        // The reader runs on the thread pool, reading clip lists, properties and the track order
        // in a loop while the GUI thread writes.
        QFuture<int> reader = QtConcurrent::run([&]() {
            while (!stop) {
                const QStringList clips = doc->clipsOfTrack(main);
                for (const QString &c : clips)
                    doc->clipProperty(c, "ClipPos");
                doc->trackUuidsByIndex();
                doc->sortedClipsOfTrack(main);
                ++reads;
            }
            return reads.load();
        });
        // The writes start once the reader reads: on a busy machine its thread may start late.
        QVERIFY2(QTest::qWaitFor([&] { return reads.load() > 0; }, 30000),
                 "the reader thread did not start reading");
        // Each round adds a clip, moves it by an undoable property change and adds a track, giving
        // the reader 200 rounds of changes to race with.
        for (int i = 0; i < 200; ++i) {
            const QString c = doc->addClip(Enums::PhotoClip, main, "{photo}", sec(i), sec(1));
            doc->setClipPropertyUndoable(c, "ClipPos", QVariant::fromValue(sec(i + 1000)));
            doc->addTrack(Enums::AudioTrack);
        }
        stop = true;
        // result() waits for the reader to finish. It must have read at least once, and all 200
        // clips must be on the main track.
        QVERIFY(reader.result() > 0);
        QCOMPARE(doc->clipsOfTrack(main).size(), 200);
    }

    void loadAsTheReaderDoes()
    {
        QScopedPointer<Document> doc(new Document);
        SignalLog log(doc.data());
        // loadTrack puts the track at the given index 3 even with nothing below it. It emits
        // trackAdded but no trackIndexChanged, unlike addTrack.
        doc->loadTrack(Enums::AudioTrack, "{t}", 3, {{"Muted", true}});
        doc->loadTrack(Enums::VideoTrack, "{v}", 0, {});
        QSharedPointer<DocClip> clip(new DocClip(
            Enums::AudioClip, QString(), DocTest::item(Enums::AudioClip, "{audio}", sec(4)), Time(),
            Time(), "{c}", {{"ClipPos", QVariant::fromValue(sec(2))}}));
        doc->loadClip(clip, "{t}");
        QCOMPARE(log.entries,
                 (QStringList{"trackAdded:{t}", "trackAdded:{v}", "clipAdded:{c} {t}"}));
        QCOMPARE(doc->trackIndex("{t}"), 3);
        QCOMPARE(doc->trackProperty("{t}", "Muted"), QVariant(true));
        // SubtrackMuted, which was not passed to loadTrack, reads as false.
        QCOMPARE(doc->trackProperty("{v}", "SubtrackMuted"), QVariant(false));
        QCOMPARE(doc->clipTracks().value("{c}"), QStringLiteral("{t}"));
        QCOMPARE(doc->clip("{c}")->trackUuid(), QStringLiteral("{t}"));
        // Durations are checked only after updateDurations. The clip at 2 s lasting 4 s gives a 6
        // s total, and audio alone leaves the graphical duration at zero.
        doc->updateDurations();
        QCOMPARE(doc->totalDuration(), sec(6));
        QCOMPARE(doc->graphicalDuration(), Time());
    }

    void unload()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        // Unloading drops clips, tracks and the undo history and marks the timeline unloaded.
        doc->unloadContent();
        QVERIFY(doc->clipUuids().isEmpty());
        QVERIFY(doc->trackUuidsByIndex().isEmpty());
        QCOMPARE(doc->undoStack()->count(), 0);
        QVERIFY(!doc->isTimelineLoaded());
    }

    // Dropping the history of a saved project is no edit of it.
    void unloadKeepsModifiedState()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        QVERIFY(doc->undoStack()->index() > 0);
        const QDateTime saved = QDateTime::fromMSecsSinceEpoch(1600000000000, Qt::UTC);
        // A fixed saved time is set so the test can see it survive the unload unchanged.
        doc->setModifiedTime(saved);
        doc->setModified(false);
        QSignalSpy timeChanged(doc.data(), &Document::modifiedTimeChanged);
        doc->unloadContent();
        QVERIFY(!doc->isModified());
        QCOMPARE(doc->modifiedTime(), saved);
        QCOMPARE(timeChanged.count(), 0);
        // Edits after a new load count again.
        doc->setTimelineLoaded(true);
        doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        QVERIFY(doc->isModified());
        QCOMPARE(timeChanged.count(), 1);
    }
};

VVE_DOCUMENT_TEST_MAIN(TestDocument)
#include "tst_document.moc"
