/*
 * Tests how IDocumentDependent and IDocClipDependent observers follow the application's current
 * document. It covers which callbacks arrive for the groups an observer subscribes to, the order
 * in which a newly followed document's state is replayed, and how duplicate announcements, a
 * deleted document and signals from another thread are handled. Both observers only record the
 * callbacks they get as short strings, so each test compares those lists. init clears the current
 * document so that every test starts with none.
 */
#include "../../document/common/doctestsupport.h"
#include "document/docclip.h"
#include "shared/idocumentdependent.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUndoStack>

using DocTest::sec;

namespace {

// Records each document callback as a short string in calls. The groups passed to the base decide
// which of these callbacks arrive at all.
class Observer : public QObject, public IDocumentDependent
{
public:
    explicit Observer(int groups) : IDocumentDependent(groups, this) {}

    void onDocumentChanged(Document *document) override
    {
        calls << QStringLiteral("doc %1").arg(document ? "set" : "null");
    }
    void onDocGraphicalDurationChanged(const Time &) override { calls << "graphical"; }
    void onDocTotalDurationChanged(const Time &) override { calls << "total"; }
    void onDocAspectRatioChanged(double) override { calls << "aspect"; }
    void onDocTrackAdded(const QString &) override { calls << "trackAdded"; }
    void onDocClipAdded(const QString &, const QString &) override { calls << "clipAdded"; }
    void onDocClipPropertyChanged(const QString &, const QString &p, const QVariant &) override
    {
        calls << "prop " + p;
    }
    void onDocClipsShifted(const ClipShift &) override { calls << "shift"; }

    QStringList calls;
};

// Records the watched clip being set or cleared, and property changes of that one clip. ClipPos
// values also go into positions, so the shift test can check the position it was told.
class ClipObserver : public QObject, public IDocClipDependent
{
public:
    ClipObserver() : IDocClipDependent(this) {}
    void onDocumentChanged(Document *) override {}
    void onWatchedClipChanged(QSharedPointer<DocClip> clip) override
    {
        calls << (clip ? "clip" : "null");
    }
    void onWatchedClipPropertyChanged(const QString &property, const QVariant &value) override
    {
        calls << property;
        if (property == QLatin1String("ClipPos"))
            positions << value.value<Time>();
    }
    QVector<Time> positions;
    QStringList calls;
};

} // namespace

class TestDocumentDependent : public QObject
{
    Q_OBJECT

private slots:
    void init() { Application::instance()->setCurrentDocument(nullptr); }

    void constructedWithoutDocument()
    {
        // With no document and no groups, processing events brings no call. Only an explicit
        // announcement gives "doc null".
        Observer o(0);
        QCoreApplication::processEvents();
        QVERIFY(o.calls.isEmpty());
        emit Application::instance()->currentDocumentChanged(nullptr);
        QCOMPARE(o.calls, QStringList{"doc null"});
        // A second identical announcement of null is dropped as a duplicate.
        emit Application::instance()->currentDocumentChanged(nullptr);
        QCOMPARE(o.calls.size(), 1);
    }

    void replayOrder_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QStringList>("expected");
        // AllGroups gives the same four calls as Durations|AspectRatio. In these rows, then, only
        // those two groups replay state when a document becomes current, after "doc set".
        QTest::newRow("none") << 0 << QStringList{"doc set"};
        QTest::newRow("durations+aspect")
            << int(IDocumentDependent::Durations | IDocumentDependent::AspectRatio)
            << QStringList{"doc set", "graphical", "total", "aspect"};
        QTest::newRow("all") << int(IDocumentDependent::AllGroups)
                             << QStringList{"doc set", "graphical", "total", "aspect"};
    }
    void replayOrder()
    {
        QFETCH(int, groups);
        QFETCH(QStringList, expected);
        Document doc(Enums::Pro, 1.0);
        Observer o(groups);
        Application::instance()->setCurrentDocument(&doc);
        QCOMPARE(o.calls, expected);
        Application::instance()->setCurrentDocument(nullptr);
        Application::instance()->setCurrentDocument(&doc);
        // Switching to null and back gives one "doc null" plus a full replay. With the four
        // expected calls that is 4 * 2 + 1 = 9 in all.
        QCOMPARE(o.calls.size(), expected.size() * 2 + 1);
    }

    void startsFromTimerWhenDocumentIsCurrent()
    {
        // The project is current before the observer exists, so the observer picks it up from a
        // timer. It has nothing at construction and "doc set" once events run.
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        Observer o(IDocumentDependent::ClipStructure);
        QVERIFY(o.calls.isEmpty());
        QTRY_COMPARE(o.calls, QStringList{"doc set"});
        // A ClipStructure subscriber hears of the added clip directly, as its last call.
        doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        QCOMPARE(o.calls.last(), QStringLiteral("clipAdded"));
    }

    void announcementOfFollowedDocumentIgnored()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        Observer o(0);
        // An announcement that comes before the start-up timer fires makes the observer follow the
        // document at once.
        emit Application::instance()->currentDocumentChanged(doc.data());
        QCOMPARE(o.calls.size(), 1);
        QCoreApplication::processEvents(); // the start-up timer finds it already followed
        // Repeating the announcement for the document already followed adds no call.
        emit Application::instance()->currentDocumentChanged(doc.data());
        QCOMPARE(o.calls.size(), 1);
    }

    void destroyedDocument()
    {
        auto *doc = new Document(Enums::Pro, 1.0);
        Observer o(IDocumentDependent::AllGroups);
        Application::instance()->setCurrentDocument(doc);
        o.calls.clear();
        // Deleting the followed document is reported as "doc null" and clears document(), with no
        // announcement from the application. The later null announcement is then a duplicate and
        // adds nothing.
        delete doc;
        QCOMPARE(o.calls, QStringList{"doc null"});
        QVERIFY(!o.document());
        emit Application::instance()->currentDocumentChanged(nullptr);
        QCOMPARE(o.calls.size(), 1);
    }

    void workerSignalsAreQueued()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        // ClipProperties is the group that brings onDocClipPropertyChanged.
        Observer o(IDocumentDependent::ClipProperties);
        QTRY_COMPARE(o.calls, QStringList{"doc set"});
        const QString clip =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        o.calls.clear();
        // The property changes on a worker thread. The callback must reach the observer on its own
        // thread, not run on the worker.
        QThread *worker = QThread::create([&] { doc->setClipProperty(clip, "Hue", 20); });
        worker->start();
        worker->wait();
        delete worker;
        // Nothing has arrived right after the worker ends: the call waits in the event loop, which
        // QTRY_COMPARE then runs.
        QVERIFY(o.calls.isEmpty());
        QTRY_COMPARE(o.calls, QStringList{"prop Hue"});
    }

    void clipDependent()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        ClipObserver o;
        // Lets any start-up timer pass. The clip observer records nothing for the document itself.
        QCoreApplication::processEvents();
        const QString a =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        const QString b =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(5), sec(1));
        doc->setClipProperty(a, "Hue", 3);
        // No clip is watched yet, so the change to clip a is not recorded.
        QVERIFY(o.calls.isEmpty());
        o.setClip(doc->clip(a));
        // Setting the same clip twice reports it only once.
        o.setClip(doc->clip(a));
        QCOMPARE(o.calls, QStringList{"clip"});
        // Only the watched clip a is reported. The change to b is ignored.
        doc->setClipProperty(b, "Hue", 4);
        doc->setClipProperty(a, "Hue", 5);
        QCOMPARE(o.calls, (QStringList{"clip", "Hue"}));
        // With watching off, property changes are dropped. setClip still reports, as the null
        // below shows.
        o.setWatchEnabled(false);
        doc->setClipProperty(a, "Hue", 6);
        QCOMPARE(o.calls.size(), 2);
        o.setClip(nullptr);
        QCOMPARE(o.calls.last(), QStringLiteral("null"));
    }

    // A shift reaches an observer once, however many clips it moves, and never as one position
    // change per clip; a watched clip that it moves is told its new position, on undo and redo
    // too, and also after the clip was moved on its own.
    void shiftComesAtOnce_data()
    {
        QTest::addColumn<int>("watched");
        QTest::addColumn<bool>("moves");
        // The clips sit at 0, 2, 4 and 6 s, each 2 s long, and the shift range starts at 2 s. So
        // clip 0 stays put, while clips 1 and 3 move.
        QTest::newRow("before the range") << 0 << false;
        QTest::newRow("first of the range") << 1 << true;
        QTest::newRow("last of the row") << 3 << true;
    }
    void shiftComesAtOnce()
    {
        QFETCH(int, watched);
        QFETCH(bool, moves);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        Observer o(IDocumentDependent::ClipProperties);
        ClipObserver w;
        QTRY_COMPARE(o.calls, QStringList{"doc set"});
        const QString track = doc->mainVideoTrack();
        QStringList row;
        for (int i = 0; i < 4; ++i)
            row << doc->addClip(Enums::PhotoClip, track, "{photo}", sec(2 * i), sec(2));
        w.setClip(doc->clip(row.at(watched)));
        o.calls.clear();
        w.calls.clear();
        const QStringList told = moves ? QStringList{"ClipPos"} : QStringList();
        const Time start = sec(2 * watched);
        // Moves the clips in the range from 2 s to 99 s by +3 s as one operation. Clips 1 to 3 go
        // to 5, 7 and 9 s.
        doc->shiftClips(track, TimePair{sec(2), sec(99)}, sec(3), {});
        QCOMPARE(o.calls, QStringList{"shift"});
        QCOMPARE(w.calls, told);
        doc->undoStack()->undo();
        doc->undoStack()->redo();
        // Undo and redo count as shifts too, which makes three in all. A moved watched clip hears
        // ClipPos on each of them.
        QCOMPARE(o.calls, (QStringList{"shift", "shift", "shift"}));
        QCOMPARE(w.calls.size(), told.size() * 3);
        // After the redo a moved clip is 3 s later: watched clip 1 goes from 2 to 5 s. A clip that
        // did not move was told no position and is still at its start.
        QCOMPARE(w.positions.isEmpty() ? start : w.positions.last(),
                 start + (moves ? sec(3) : Time()));
        // Moved on its own to the end of the row, then taken back by a shift to the left.
        o.calls.clear();
        w.calls.clear();
        w.positions.clear();
        // The clip is moved alone to 40 s, which lies in the next range from 30 s on. The -10 s
        // shift then takes it to 30 s.
        doc->setClipProperty(row.at(watched), "ClipPos", QVariant::fromValue(sec(40)));
        QCOMPARE(w.calls, QStringList{"ClipPos"});
        doc->shiftClips(track, TimePair{sec(30), sec(99)}, sec(-10), {});
        // The other observer sees the move on its own as a property change and the later shift as
        // one shift.
        QCOMPARE(o.calls, (QStringList{"prop ClipPos", "shift"}));
        QCOMPARE(w.positions, (QVector<Time>{sec(40), sec(30)}));
    }
};

VVE_DOCUMENT_TEST_MAIN(TestDocumentDependent)
#include "tst_idocumentdependent.moc"
