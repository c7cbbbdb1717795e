/*
 * Qt Test suite that drives a ProTimelineScene against a live Document and checks that the two
 * agree. Each case starts from an emptied project shown in a QGraphicsView with a HeaderColumn
 * beside it. Some cases edit the document and check that the scene's clip and track items follow,
 * including through undo and redo. Others work the scene directly (moves, trims, drops, header
 * clicks and drags) and check what is written back as undo steps. The helper functions in the
 * anonymous namespace compare document and scene and return the first disagreement as text, or an
 * empty string when all rules hold. The randomized case runs every one of these helpers after each
 * step.
 */
#include "../../common/fakespeakers.h"
#include "../../common/loggerhome.h"
#include "../../document/common/doctestsupport.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/properties.h"
#include "ui/protimeline/protimelineclipitem.h"
#include "ui/protimeline/protimelinedroptarget.h"
#include "ui/protimeline/protimelineframes.h"
#include "ui/protimeline/protimelineruler.h"
#include "ui/protimeline/protimelinescene.h"
#include "ui/protimeline/protimelineslider.h"
#include "ui/protimeline/protimelinetrackheader.h"
#include "ui/protimeline/protimelinetrackitem.h"
#include "vordesktopapp/widgets/vorbutton.h"

#include <QGraphicsView>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScopedPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>
#include <algorithm>

using DocTest::sec;
using ProTimelineFrames::framesToTime;
using ProTimelineFrames::timeToFrames;

// Registers SelectionType so it can be a QTest data column and can be read back from QSignalSpy
// arguments with value<>().
Q_DECLARE_METATYPE(ProTimelineScene::SelectionType)

namespace {

// Test data is written in frames because the scene's items keep x and width in frames;
// itemMismatch turns them back into Time with the same framesToTime.
Time frames(double f)
{
    return framesToTime(f);
}

// An item that counts the keys that reach it.
class KeyItem : public QGraphicsRectItem
{
public:
    // The rectangle is 10 by 10. The focusable flag is needed, or setFocusItem in keysSwallowed
    // would leave the item without focus.
    KeyItem() : QGraphicsRectItem(0, 0, 10, 10) { setFlag(ItemIsFocusable); }
    // Counts presses and releases together, so it stays 0 only if the scene consumed both events
    // before the focus item saw them.
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void keyReleaseEvent(QKeyEvent *) override { ++keys; }
};

// A view offering what the timeline's own view offers the scene, by the same names.
class TimelineLikeView : public QGraphicsView
{
    Q_OBJECT

public:
    // QGraphicsView::setScene is not virtual, so `installed` is set only when the call reaches
    // this class by its own name, for instance through the meta-object; timelineViewByName checks
    // exactly that.
    Q_INVOKABLE void setScene(ProTimelineScene *scene)
    {
        installed = scene;
        QGraphicsView::setScene(scene);
    }
    // A fixed width, unlike the real viewport, so timelineViewByName can expect the scene width
    // 7500 + 0.9 * 500 exactly.
    Q_INVOKABLE int availableWidth() const { return 500; }
    // Records the request instead of scrolling. The four margins are stored as their sum, so 25 px
    // on every edge reads back as 100.
    Q_INVOKABLE void updateAutoScroll(const QRect &area, const QPoint &pos,
                                      Qt::Orientations orientations, int left, int top, int right,
                                      int bottom)
    {
        autoScrolls.append({area, pos, int(orientations), left + top + right + bottom});
    }

    // One recorded auto-scroll request, with the orientations flattened to an int so the test can
    // compare them with int(Qt::Vertical).
    struct AutoScroll
    {
        QRect area;
        QPoint pos;
        int orientations;
        int margins;
    };
    ProTimelineScene *installed = nullptr;
    // Grows by one entry for each updateAutoScroll call, in call order.
    QVector<AutoScroll> autoScrolls;

signals:
    // Never emitted by this class itself; the test emits it by hand to see what the scene does on
    // a scroll.
    void scrolled();
    // Emitted by hand after a resize, so that the scene recomputes the height it needs.
    void resized();
};

// The header column, painted by the scene as the page's column is.
class HeaderColumn : public QWidget
{
public:
    // Assigned after the scene is built; while it is null, painting draws nothing.
    ProTimelineScene *scene = nullptr;

protected:
    // Hands all painting to the scene, so grabbing this widget shows what paintTrackHeaders draws,
    // including the drop line that headerReorder looks for.
    void paintEvent(QPaintEvent *) override
    {
        if (scene)
            scene->paintTrackHeaders();
    }
};

// Every clip as the document has it, side by side with its item: the first difference found.
QString itemMismatch(Document *doc, ProTimelineScene *scene)
{
    using namespace ClipProperties;
    // Counts clip items anywhere in the scene first, so a stray or a missing item is reported
    // before any per-clip check runs.
    int items = 0;
    for (QGraphicsItem *i : scene->items())
        if (dynamic_cast<ProTimelineClipItem *>(i))
            ++items;
    // The document's clip list drives the checks; an item with no matching clip shows up only
    // through the count above.
    const QStringList uuids = doc->clipUuids();
    if (items != uuids.size())
        return QStringLiteral("%1 items for %2 clips").arg(items).arg(uuids.size());
    for (const QString &uuid : uuids) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        ProTimelineClipItem *item = scene->clipItem(uuid);
        if (!item)
            return uuid + " has no item";
        // The item's parent must be the row whose trackUuid is the track the document files the
        // clip under; a clip left on its old row after a move fails here.
        const auto *row = dynamic_cast<ProTimelineTrackItem *>(item->parentItem());
        if (!row || row->trackUuid() != doc->trackOfClip(uuid))
            return uuid + " on the wrong row";
        // Exact Time equality: an item at x 6250 matches only a position of 2,500,000,000 ticks,
        // because one frame is 400,000 ticks (see positionsInTicks).
        if (framesToTime(item->x()) != clip->position())
            return uuid + " at the wrong x";
        if (framesToTime(item->width()) != clip->duration())
            return uuid + " of the wrong width";
        // Passes the stored trim through the same frame conversion that produced the item's value,
        // so both sides are compared in the same form.
        const auto trim = [&](const QString &key) {
            return framesToTime(timeToFrames(clip->property(key).value<Time>()));
        };
        if (framesToTime(item->leftTrim()) != trim(LeftTrimSize) ||
            framesToTime(item->rightTrim()) != trim(RightTrimSize))
            return uuid + QStringLiteral(" (type %1) with the wrong trims: %2/%3 against %4/%5")
                              .arg(int(clip->type()))
                              .arg(item->leftTrim())
                              .arg(item->rightTrim())
                              .arg(timeToFrames(trim(LeftTrimSize)))
                              .arg(timeToFrames(trim(RightTrimSize)));
        // Compares whole TransitionInfo values, so length, named neighbour and kind must all
        // agree.
        if (item->leftTransition() != clip->property(LeftTransition).value<TransitionInfo>() ||
            item->rightTransition() != clip->property(RightTransition).value<TransitionInfo>()) {
            QString text;
            // QDebug writing into a QString gives readable text for both pairs in the failure
            // message.
            QDebug(&text) << item->leftTransition() << item->rightTransition() << "against"
                          << clip->property(LeftTransition).value<TransitionInfo>()
                          << clip->property(RightTransition).value<TransitionInfo>();
            return uuid + " with the wrong transitions: " + text;
        }
    }
    // An empty string means that every clip and every item agree.
    return QString();
}

// The document's own rules for the timeline: on each track clips overlap only where a
// transition joins them, both sides naming each other with the overlap's length, and a
// transition names a clip that overlaps its holder on the holder's side.
// A clip with a media length of its own that cuts away less than none or more than its media.
QString mediaBreach(Document *doc)
{
    // Only clips that report a media length of their own are checked. For example, media of 250
    // frames with trims of 100 and 200 gives 300 > 250 and is reported.
    for (const QString &uuid : doc->clipUuids()) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        if (!clip->hasOwnMediaLength())
            continue;
        if (clip->leftTrim() < Time() || clip->rightTrim() < Time() ||
            clip->leftTrim() + clip->rightTrim() > clip->mediaDuration())
            return uuid + QStringLiteral(" cut beyond its media: %1/%2 of %3")
                              .arg(timeToFrames(clip->leftTrim()))
                              .arg(timeToFrames(clip->rightTrim()))
                              .arg(timeToFrames(clip->mediaDuration()));
    }
    return QString();
}

// The project's lengths as its clips give them, as the document keeps them, as the player and
// the page were told them and as the timeline spans them: the first that differs.
QString durationBreach(Document *doc, ProTimelineScene *scene, const Time &toldGraphical,
                       const Time &toldTotal)
{
    // The main video track is looked up once; if it is empty, the picture length stays at zero.
    const QString main = doc->mainVideoTrack(false);
    Time graphical;
    Time total;
    // The total is the latest end over all clips. The picture length is the latest end over clips
    // on the main video track only, so music running past the pictures raises only the total.
    for (const QString &uuid : doc->clipUuids()) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        const Time end = clip->position() + clip->duration();
        total = qMax(total, end);
        if (!main.isEmpty() && doc->trackOfClip(uuid) == main)
            graphical = qMax(graphical, end);
    }
    const auto text = [](const Time &t) { return QString::number(timeToFrames(t)); };
    // Three values must agree: the one computed here, the one the document keeps, and the last one
    // the document announced through its signal.
    if (doc->graphicalDuration() != graphical || toldGraphical != graphical)
        return QStringLiteral("picture length %1, kept %2, told %3")
            .arg(text(graphical), text(doc->graphicalDuration()), text(toldGraphical));
    if (doc->totalDuration() != total || toldTotal != total)
        return QStringLiteral("length %1, kept %2, told %3")
            .arg(text(total), text(doc->totalDuration()), text(toldTotal));
    // The scene's span is never below the minimum. sceneWidth expects 7500 for a clip ending at
    // frame 1500, and 15000 for one ending at frame 15000.
    if (scene->contentLength() != qMax(ProTimelineScene::MinimumContentLength, timeToFrames(total)))
        return QStringLiteral("the timeline spans %1 for a length of %2")
            .arg(scene->contentLength())
            .arg(text(total));
    return QString();
}

// A storyboard project lays its main video row out from 0, each clip starting where the one
// before it ends or inside it (a transition); where the document leaves a gap, the storyboard
// shows less than the player plays.
QString storyboardBreach(Document *doc)
{
    // Only Simple (storyboard) projects are held to this rule; every other type passes at once.
    if (doc->docType() != Enums::Simple)
        return QString();
    const QString main = doc->mainVideoTrack(false);
    if (main.isEmpty())
        return QString();
    // end is the furthest end seen so far. A clip starting after it leaves a gap: clips at 0–75
    // and 100–175 report a gap of 25 before the second.
    Time end;
    for (const QString &uuid : doc->sortedClipsOfTrack(main)) {
        const QSharedPointer<DocClip> clip = doc->clip(uuid);
        if (end < clip->position())
            return QStringLiteral("the storyboard packs away a gap of %1 before %2")
                .arg(timeToFrames(clip->position() - end))
                .arg(uuid);
        // qMax keeps a clip that lies inside a longer one from pulling end back.
        end = qMax(end, clip->position() + clip->duration());
    }
    return QString();
}

QString invariantBreach(Document *doc)
{
    using namespace ClipProperties;
    // Every track is checked on its own; clips on different tracks may overlap freely.
    for (const QString &track : doc->trackUuidsByIndex()) {
        QVector<QSharedPointer<DocClip>> clips;
        for (const QString &uuid : doc->clipsOfTrack(track))
            clips.append(doc->clip(uuid));
        // Sorted here by position, so the check does not depend on the order clipsOfTrack returns.
        std::sort(clips.begin(), clips.end(),
                  [](const auto &a, const auto &b) { return a->position() < b->position(); });
        for (int i = 0; i < clips.size(); ++i) {
            const TransitionInfo left = clips[i]->property(LeftTransition).value<TransitionInfo>();
            const TransitionInfo right =
                clips[i]->property(RightTransition).value<TransitionInfo>();
            // A transition may name only the clip directly beside it in position order; naming any
            // other clip is reported at once.
            const bool joinedLeft = i > 0 && left.overlappedClipUuid == clips[i - 1]->uuid();
            const bool joinedRight =
                i + 1 < clips.size() && right.overlappedClipUuid == clips[i + 1]->uuid();
            if (left.isSet() && !joinedLeft)
                return clips[i]->uuid() + " names a clip that is not its left neighbour";
            if (right.isSet() && !joinedRight)
                return clips[i]->uuid() + " names a clip that is not its right neighbour";
            // The last clip has no right neighbour, so there is no overlap to measure.
            if (i + 1 == clips.size())
                continue;
            const Time end = clips[i]->position() + clips[i]->duration();
            // Overlap is how far this clip's end passes the next clip's start. A at 0 with length
            // 100 and B at 95 give 5 frames, so A's right transition and B's left transition must
            // both name each other and last 5.
            const Time overlap = end - clips[i + 1]->position();
            const TransitionInfo next =
                clips[i + 1]->property(LeftTransition).value<TransitionInfo>();
            if (overlap > Time()) {
                if (right.overlappedClipUuid != clips[i + 1]->uuid() ||
                    next.overlappedClipUuid != clips[i]->uuid())
                    return clips[i]->uuid() +
                           QStringLiteral(" overlaps its neighbour %1 by %2 without a transition "
                                          "(it names %3, the neighbour %4)")
                               .arg(clips[i + 1]->uuid())
                               .arg(timeToFrames(overlap))
                               .arg(right.overlappedClipUuid, next.overlappedClipUuid);
                if (right.duration != overlap || next.duration != overlap)
                    return clips[i]->uuid() + " has a transition not as long as its overlap";
            } else if (joinedRight || next.overlappedClipUuid == clips[i]->uuid()) {
                return clips[i]->uuid() + " keeps a transition without an overlap";
            }
        }
    }
    return QString();
}

} // namespace

// QTest runs the private slots in declaration order and calls init before each case and cleanup
// after it, so every case starts from a fresh document with no tracks.
class tst_ProTimelineScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowGeometry_data();
    void rowGeometry();
    void sceneWidth_data();
    void sceneWidth();
    void positionsInTicks();
    void cursorClamped_data();
    void cursorClamped();
    void selectionTypes_data();
    void selectionTypes();
    void trackPropertyChanges();
    void keysSwallowed();
    void followsDocumentEdits_data();
    void followsDocumentEdits();
    void withoutDocument();
    void unknownUuidsIgnored();
    void timelineViewByName();
    void selectFrom_data();
    void selectFrom();

    // The cases from here on work the scene itself and check what it writes to the document and
    // the undo stack.
    void collisionsAndTransitions_data();
    void collisionsAndTransitions();
    void noClipUnderTwoOthers();
    void snapping_data();
    void snapping();
    void snapTieTakesFirstOfSet();
    void unchangedCommitWritesNothing();
    void commitOntoPlaceholder();
    void libraryDrop_data();
    void libraryDrop();
    void placeOnTimeline_data();
    void placeOnTimeline();
    void headerMute();
    void headerReorder_data();
    void headerReorder();
    void storyboardRowClosesUp_data();
    void storyboardRowClosesUp();
    void randomEditsKeepInvariants_data();
    void randomEditsKeepInvariants();

private:
    // Goes straight to the document, outside the undo stack, like addClip below.
    QString addTrack(Enums::TrackType type) { return m_doc->addTrack(type); }
    QString addClip(Enums::ClipType type, const QString &track, double x, double width);
    // Returns null for a track without a row; unknownUuidsIgnored relies on that.
    ProTimelineTrackItem *row(const QString &track) { return m_scene->trackItem(track); }
    // Returns null for a clip without an item, for instance "{nope}".
    ProTimelineClipItem *item(const QString &clip) { return m_scene->clipItem(clip); }
    void layout();

    // The field order matters only for how cleanup resets them; cleanup clears them in an explicit
    // order.
    QScopedPointer<QGraphicsView> m_view;
    QScopedPointer<HeaderColumn> m_headers;
    ProTimelineScene *m_scene = nullptr;
    QScopedPointer<Document> m_doc;
};

// The header column and the view exist, and the view is exposed on screen, before the scene is
// built on them, so that view geometry is real from the first layout.
void tst_ProTimelineScene::init()
{
    m_headers.reset(new HeaderColumn);
    m_view.reset(new QGraphicsView);
    m_view->resize(800, 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.data(), TestWaits::kCeilingMs));
    m_scene = new ProTimelineScene(m_view.data(), m_headers.data());
    m_headers->scene = m_scene;
    // Creating the project already makes it the scene's document, as the next check shows.
    m_doc.reset(DocTest::newProject(nullptr));
    QCOMPARE(m_scene->document(), m_doc.data());
    // Every case builds its own tracks, from none: the project is emptied and shown again.
    m_doc->unloadContent();
    Application::instance()->setCurrentDocument(nullptr);
    Application::instance()->setCurrentDocument(m_doc.data());
    QVERIFY(m_doc->trackUuidsByIndex().isEmpty());
    QCOMPARE(m_scene->document(), m_doc.data());
}

void tst_ProTimelineScene::cleanup()
{
    // The application drops the document before it is destroyed, so the scene lets go of it while
    // it still exists.
    Application::instance()->setCurrentDocument(nullptr);
    m_doc.reset();
    // The view goes after the document and before the header column that the scene paints into.
    m_view.reset();
    m_headers.reset();
    // Cleared so that no case can reach the scene through a pointer kept from the previous one.
    m_scene = nullptr;
}

// Clip types without an entry in the table get an empty library string from value().
QString tst_ProTimelineScene::addClip(Enums::ClipType type, const QString &track, double x,
                                      double width)
{
    static const QHash<int, QString> libraries{{Enums::VideoClip, "{video}"},
                                               {Enums::AudioClip, "{audio}"},
                                               {Enums::PhotoClip, "{photo}"},
                                               {Enums::TextClip, "{preset}"}};
    // x and width are in frames, for example 100 and 50 become frames(100) and frames(50).
    const QString uuid =
        m_doc->addClip(type, track, libraries.value(type), frames(x), frames(width));
    // A clip with a media length of its own starts as long as its media: cut it to the width.
    if (m_doc->clip(uuid)->hasOwnMediaLength())
        m_doc->setClipProperty(uuid, ClipProperties::ClipDuration,
                               QVariant::fromValue(frames(width)));
    return uuid;
}

// The width is invalidated first so that updateLayout recomputes it; otherwise a width cached from
// before the edits would be kept.
void tst_ProTimelineScene::layout()
{
    m_scene->invalidateWidth();
    m_scene->updateLayout();
}

void tst_ProTimelineScene::rowGeometry_data()
{
    QTest::addColumn<bool>("tracks");
    QTest::addColumn<int>("viewHeight");
    QTest::newRow("no tracks, tall view") << false << 400;
    QTest::newRow("no tracks, low view") << false << 30;
    QTest::newRow("video and audio") << true << 400;
}

void tst_ProTimelineScene::rowGeometry()
{
    QFETCH(bool, tracks);
    QFETCH(int, viewHeight);
    m_view->resize(800, viewHeight);
    QString video, audio;
    if (tracks) {
        video = addTrack(Enums::VideoTrack);
        audio = addTrack(Enums::AudioTrack);
        QCOMPARE(m_doc->trackIndex(video), 0);
        addClip(Enums::VideoClip, video, 0, 100);
    }
    // A plain QGraphicsView sends no resized signal, so the scene is told about the new height
    // directly.
    m_scene->onViewResized();
    layout();
    // The height the view can show is its height minus the horizontal scroll bar, which the scene
    // height must at least fill.
    const int visible = m_view->height() - m_view->horizontalScrollBar()->height();
    if (!tracks) {
        // With no tracks, the track area is one 7-px gap, and the scene is at least 42 high: the
        // 35-px ruler plus that gap.
        QCOMPARE(m_scene->tracksArea()->height(), 7.0);
        QCOMPARE(m_scene->sceneRect().height(), qMax(visible, 42) * 1.0);
        return;
    }
    // Rows are stacked from index 0 at the bottom: the audio track (index 1) sits at 7, then a
    // 7-px gap, then the video row at 7 + 22 + 7 = 36.
    QCOMPARE(row(audio)->y(), 7.0);
    QCOMPARE(row(audio)->height(), 22.0);
    QCOMPARE(row(video)->y(), 36.0);
    QCOMPARE(row(video)->height(), 69.0);
    // 7 + 22 + 7 + 69 + 7 = 112: a gap above, between and below the two rows.
    QCOMPARE(m_scene->tracksArea()->height(), 112.0);
    QCOMPARE(m_scene->sceneRect().height(), qMax(visible, 35 + 112) * 1.0);
    // The header column covers the scene below the 35-px ruler.
    QCOMPARE(m_headers->height(), int(m_scene->sceneRect().height()) - 35);
    // Rows span the scene, header rows follow them.
    QCOMPARE(row(video)->width(), m_scene->sceneRect().width());
    QCOMPARE(row(video)->header()->y(), 36);
}

void tst_ProTimelineScene::sceneWidth_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("content");
    QTest::newRow("one minute") << 1.0 << 1.0 << 7500.0;
    QTest::newRow("ten minutes") << 10.0 << 1.0 << 15000.0;
    QTest::newRow("ten minutes at 2 px per frame") << 10.0 << 2.0 << 15000.0;
}

void tst_ProTimelineScene::sceneWidth()
{
    QFETCH(double, minutes);
    QFETCH(double, scale);
    QFETCH(double, content);
    const QString audio = addTrack(Enums::AudioTrack);
    // The clip ends at minutes * 1500 frames, which makes 1500 frames a minute, i.e. 25 frames a
    // second.
    addClip(Enums::AudioClip, audio, minutes * 1500 - 250, 250);
    // addClip wrote outside the undo stack, so the document's lengths are brought up to date by
    // hand.
    m_doc->updateDurations();
    // Only the horizontal scale changes; the content length in frames must not depend on it.
    m_view->setTransform(QTransform::fromScale(scale, 1));
    QCOMPARE(m_scene->contentLength(), content);
    layout();
    // The margin is 0.9 of the viewport's width in scene units, so at 2 px per frame it covers
    // half as many frames.
    const double margin = 0.9 * m_view->viewport()->width() / scale;
    QCOMPARE(m_scene->sceneRect().width(), content + margin);
    QCOMPARE(m_scene->ruler()->width(), content + margin);
    QCOMPARE(row(audio)->width(), content + margin);
}

void tst_ProTimelineScene::positionsInTicks()
{
    const QString video = addTrack(Enums::VideoTrack);
    // 2,500,000,000 ticks is not given in frames: it lands at x 6250 because one frame is 400,000
    // ticks.
    const QString clip =
        m_doc->addClip(Enums::PhotoClip, video, "{photo}", Time(Q_INT64_C(2500000000)), sec(2));
    QCOMPARE(item(clip)->x(), 6250.0);
    QCOMPARE(framesToTime(6250).ticks(), Q_INT64_C(2500000000));
    // Dragged away and back by whole frames, the commit writes the exact ticks again.
    item(clip)->setX(6251.0);
    // Moving one frame right writes 2,500,000,000 + 400,000 ticks.
    m_scene->commitClipChanges(clip);
    QCOMPARE(m_doc->clip(clip)->position().ticks(), Q_INT64_C(2500400000));
    item(clip)->setX(6250.0);
    // Moving back to 6250 restores the exact tick value, not a value rounded away from it.
    m_scene->commitClipChanges(clip);
    QCOMPARE(m_doc->clip(clip)->position().ticks(), Q_INT64_C(2500000000));
}

void tst_ProTimelineScene::cursorClamped_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("before the start") << -10.0 << "zero";
    QTest::newRow("inside") << 300.0 << "same";
    QTest::newRow("beyond the end") << 1.0e7 << "width";
}

void tst_ProTimelineScene::cursorClamped()
{
    QFETCH(double, x);
    QFETCH(QString, expected);
    // Laid out first so the scene has the width that clamping uses.
    layout();
    const double width = m_scene->sceneRect().width();
    m_scene->setCursorX(x);
    // Below 0 gives 0, inside the range keeps x, and past the end gives the scene width rounded to
    // a whole pixel.
    const double want = expected == "zero" ? 0.0 : expected == "same" ? x : std::round(width);
    QCOMPARE(m_scene->cursorX(), want);
}

void tst_ProTimelineScene::selectionTypes_data()
{
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<ProTimelineScene::SelectionType>("type");
    QTest::addColumn<int>("tracks");
    QTest::newRow("none") << QStringList() << ProTimelineScene::NoSelection << 0;
    QTest::newRow("one clip") << QStringList{"a1"} << ProTimelineScene::OneClip << 1;
    QTest::newRow("two clips of one track")
        << QStringList{"a1", "a2"} << ProTimelineScene::OneTrack << 1;
    QTest::newRow("two audio tracks")
        << QStringList{"a1", "b1"} << ProTimelineScene::SameTrackType << 2;
    QTest::newRow("video and audio")
        << QStringList{"a1", "v1"} << ProTimelineScene::MixedSelection << 2;
}

void tst_ProTimelineScene::selectionTypes()
{
    QFETCH(QStringList, picked);
    QFETCH(ProTimelineScene::SelectionType, type);
    QFETCH(int, tracks);
    const QString a = addTrack(Enums::AudioTrack);
    const QString b = addTrack(Enums::AudioTrack);
    const QString v = addTrack(Enums::VideoTrack);
    const QHash<QString, QString> clips{{"a1", addClip(Enums::AudioClip, a, 0, 50)},
                                        {"a2", addClip(Enums::AudioClip, a, 100, 50)},
                                        {"b1", addClip(Enums::AudioClip, b, 0, 50)},
                                        {"v1", addClip(Enums::PhotoClip, v, 0, 50)}};
    // Start from a selection of another type, so that every row sees a change.
    item(clips["v1"])->setSelected(true);
    item(clips["a2"])->setSelected(true);
    m_scene->onSelectionChanged();
    QCOMPARE(m_scene->selectionType(), ProTimelineScene::MixedSelection);
    // For the Mixed row, the selection is emptied first, so that the expected type differs from
    // the starting one and exactly one signal is expected.
    if (type == ProTimelineScene::MixedSelection) {
        m_scene->clearSelection();
        m_scene->onSelectionChanged();
    }
    QSignalSpy spy(m_scene, &ProTimelineScene::selectionTypeChanged);
    // The selection is cleared and rebuilt with no onSelectionChanged in between, so only the
    // final set is evaluated and signalled once.
    m_scene->clearSelection();
    for (const QString &p : picked)
        item(clips[p])->setSelected(true);
    m_scene->onSelectionChanged();
    QCOMPARE(m_scene->selectionType(), type);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<ProTimelineScene::SelectionType>(), type);
    // Picking a1 and b1 selects two tracks, and each of their header rows must show as selected.
    QCOMPARE(m_scene->selectedTrackUuids().size(), tracks);
    for (const QString &t : m_scene->selectedTrackUuids())
        QVERIFY(row(t)->header()->isSelected());
    // The same set again emits nothing.
    m_scene->onSelectionChanged();
    QCOMPARE(spy.count(), 1);
}

void tst_ProTimelineScene::trackPropertyChanges()
{
    const QString v = addTrack(Enums::VideoTrack);
    ProTimelineTrackHeader *header = row(v)->header();
    QVERIFY(!header->muteButton()->isChecked());
    // Only the undoable setter is used, so the header must react to the document's change signal,
    // and undo must bring the button back.
    m_doc->setTrackPropertyUndoable(v, "Muted", true);
    QVERIFY(header->muteButton()->isChecked());
    // Stays hidden for this video track after muting.
    QVERIFY(header->subtrackMuteButton()->isHidden());
    m_doc->undoStack()->undo();
    QVERIFY(!header->muteButton()->isChecked());
    // Any other property leaves the header and the row as they are.
    const QRectF before = row(v)->sceneBoundingRect();
    // A property the header does not show must not move the row or change the header's checked or
    // selected state.
    m_doc->setTrackPropertyUndoable(v, "IsPiP", true);
    QVERIFY(!header->muteButton()->isChecked());
    QVERIFY(!header->isSelected());
    QCOMPARE(row(v)->sceneBoundingRect(), before);
}

void tst_ProTimelineScene::keysSwallowed()
{
    auto *keyItem = new KeyItem;
    m_scene->addItem(keyItem);
    // Focus goes to the item, so a key event the scene forwards would reach keyPressEvent.
    m_scene->setFocusItem(keyItem);
    QVERIFY(keyItem->hasFocus());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    // The expected debug line is absorbed, and QTest fails the case if it is never printed.
    QTest::ignoreMessage(QtDebugMsg, "ProTimelineScene::event Eaten!");
    // sendEvent returns true when the scene accepts the event; together with keys staying 0, this
    // shows the scene consumed it.
    QVERIFY(QCoreApplication::sendEvent(m_scene, &press));
    QTest::ignoreMessage(QtDebugMsg, "ProTimelineScene::event Eaten!");
    QVERIFY(QCoreApplication::sendEvent(m_scene, &release));
    QCOMPARE(keyItem->keys, 0);
}

void tst_ProTimelineScene::followsDocumentEdits_data()
{
    // Each step is a verb and its numbers in frames, applied in order to the newest clip (last)
    // unless the verb says otherwise.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("clip structure")
        << QStringList{"add video", "add photo", "add audio", "move last", "delete first"};
    QTest::newRow("positions and lengths")
        << QStringList{"add video", "pos 40", "duration 60", "pair 10 30", "add photo", "shift"};
    QTest::newRow("trims") << QStringList{"add video", "left 20", "right 10", "trim 5 5",
                                          "speed 2"};
    QTest::newRow("transitions") << QStringList{"add photo", "add photo", "join", "title",
                                                "track index"};
}

void tst_ProTimelineScene::followsDocumentEdits()
{
    QFETCH(QStringList, steps);
    using namespace ClipProperties;
    const QString main = addTrack(Enums::VideoTrack);
    const QString upper = addTrack(Enums::VideoTrack);
    const QString audio = addTrack(Enums::AudioTrack);
    QStringList clips;
    QUndoStack *stack = m_doc->undoStack();
    // Runs after every step, and after every undo and redo, naming the step in the failure
    // message.
    const auto check = [&](const QString &when) {
        const QString mismatch = itemMismatch(m_doc.data(), m_scene);
        if (!mismatch.isEmpty())
            QFAIL(qPrintable(when + ": " + mismatch));
    };
    const auto t = [](double f) { return QVariant::fromValue(frames(f)); };
    for (const QString &step : steps) {
        const QStringList w = step.split(' ');
        // Empty until the first "add"; every row adds a clip before it uses last.
        const QString last = clips.isEmpty() ? QString() : clips.last();
        if (w[0] == "add") {
            const Enums::ClipType type = w[1] == "video"   ? Enums::VideoClip
                                         : w[1] == "photo" ? Enums::PhotoClip
                                                           : Enums::AudioClip;
            // Clips are placed every 100 frames and are 100 long, so they touch without
            // overlapping. Audio clips go on the audio track, all others on the main video track.
            clips << addClip(type, type == Enums::AudioClip ? audio : main, clips.size() * 100,
                             100);
        } else if (w[0] == "move") {
            m_doc->moveClipToTrack(last, upper);
        } else if (w[0] == "delete") {
            // Deletes the oldest clip and removes it from the list, so last stays valid.
            m_doc->deleteClip(clips.takeFirst());
        } else if (w[0] == "pos") {
            m_doc->setClipPropertyUndoable(last, ClipPos, t(w[1].toDouble()));
        } else if (w[0] == "duration") {
            m_doc->setClipPropertyUndoable(last, ClipDuration, t(w[1].toDouble()));
        } else if (w[0] == "pair") {
            m_doc->setClipPropertyUndoable(
                last, PosDurationPair,
                QVariant::fromValue(TimePair{frames(w[1].toDouble()), frames(w[2].toDouble())}));
        } else if (w[0] == "left") {
            m_doc->setClipPropertyUndoable(last, LeftTrimSize, t(w[1].toDouble()));
        } else if (w[0] == "right") {
            m_doc->setClipPropertyUndoable(last, RightTrimSize, t(w[1].toDouble()));
        } else if (w[0] == "trim") {
            // Both trims are set together, 5 frames on each side.
            m_doc->setClipPropertyUndoable(
                last, LeftRightTrimSize,
                QVariant::fromValue(TimePair{frames(w[1].toDouble()), frames(w[2].toDouble())}));
        } else if (w[0] == "speed") {
            m_doc->setClipPropertyUndoable(last, Speed, w[1].toDouble());
        } else if (w[0] == "shift") {
            // Moves several clips on the main track in one document call, so the scene must follow
            // changes it did not make itself.
            m_doc->shiftClips(main, TimePair{Time(), frames(100000)}, frames(25), {});
        } else if (w[0] == "join") {
            // With two photos at 0–100 and 100–200, moving the second to 90 gives a 10-frame
            // overlap. Both sides then name each other with 10 frames, as invariantBreach
            // requires.
            const QString first = clips.at(clips.size() - 2);
            // The position and the two transitions form one macro, so one undo separates the clips
            // again in a single step.
            m_doc->beginMacro("join");
            m_doc->setClipPropertyUndoable(last, ClipPos, t(90));
            m_doc->setClipPropertyUndoable(
                first, RightTransition,
                QVariant::fromValue(TransitionInfo{frames(10), last, "{transition}"}));
            m_doc->setClipPropertyUndoable(
                last, LeftTransition,
                QVariant::fromValue(TransitionInfo{frames(10), first, "{transition}"}));
            m_doc->endMacro();
        } else if (w[0] == "title") {
            m_doc->setClipPropertyUndoable(last, CustomTitle, "Title");
            QCOMPARE(item(last)->customTitle(), QStringLiteral("Title"));
        } else if (w[0] == "track") {
            // Index 0 is laid out lowest, so the audio row must now sit below the main row, at a
            // larger y.
            m_doc->setTrackIndexUndoable(audio, 0);
            m_scene->updateLayout();
            QVERIFY(row(audio)->y() > row(main)->y());
        }
        check(step);
    }
    // Every step is undone one at a time and then redone, checking items against the document at
    // each stop.
    while (stack->canUndo()) {
        stack->undo();
        check("undo " + stack->undoText());
    }
    while (stack->canRedo()) {
        stack->redo();
        check("redo " + stack->redoText());
    }
}

void tst_ProTimelineScene::withoutDocument()
{
    const QString v = addTrack(Enums::VideoTrack);
    addClip(Enums::PhotoClip, v, 0, 100);
    // With no current document, the scene detaches; everything below must do nothing or return
    // empty values.
    Application::instance()->setCurrentDocument(nullptr);
    QCOMPARE(m_scene->document(), nullptr);
    // The scene falls back to a span of 7500 frames with no document.
    QCOMPARE(m_scene->contentLength(), 7500.0);
    QCOMPARE(m_scene->tracksArea()->childItems().size(), 1); // the placeholder only
    QVERIFY(!m_scene->dropLibraryItem(Enums::PhotoClip, "{photo}"));
    QVERIFY(m_scene->findFreeTrack(Enums::PhotoClip, 0, 10).isEmpty());
    QVERIFY(m_scene->createTrackAtPlaceholder(Enums::VideoTrack).isEmpty());
    QCOMPARE(m_scene->trackIndexForY(10), -1);
    // Clicks for a track that the scene no longer shows must change neither the selection nor the
    // document.
    m_scene->onTrackSelectClicked(v);
    m_scene->onTrackMuteClicked(v, true);
    m_scene->updateLayout();
    QCOMPARE(m_scene->selectionType(), ProTimelineScene::NoSelection);
    QVERIFY(!m_doc->track(v)->isMuted());
}

void tst_ProTimelineScene::unknownUuidsIgnored()
{
    const QString v = addTrack(Enums::VideoTrack);
    const QString clip = addClip(Enums::PhotoClip, v, 0, 100);
    layout();
    // The item count before the calls; every ignored call must leave it the same.
    const int items = m_scene->items().size();
    QSignalSpy added(m_scene, &ProTimelineScene::clipAdded);
    // A clip the document does not know makes no item, but the rows are laid out again.
    m_scene->onDocClipAdded("{nope}", v);
    // clipAdded is still emitted once for the unknown uuid, since the rows are laid out again.
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_scene->items().size(), items);
    QVERIFY(!m_scene->clipItem("{nope}"));
    // A track without a row takes nothing.
    m_scene->onDocClipAdded(clip, "{no track}");
    QCOMPARE(added.count(), 1);
    QCOMPARE(item(clip)->parentItem(), row(v));
    // Every remaining handler is given an unknown clip or track, and none may add, remove or
    // re-parent items.
    m_scene->onDocClipDeleted("{nope}", v);
    m_scene->onDocClipMovedToAnotherTrack(clip, v, "{no track}");
    m_scene->onDocClipPropertyChanged("{nope}", "ClipPos", QVariant::fromValue(frames(5)));
    m_scene->onDocTrackDeleted("{no track}");
    m_scene->onDocTrackIndexChanged("{no track}", 0, 1);
    m_scene->onDocTrackPropertyChanged("{no track}", "Muted", true);
    QCOMPARE(m_scene->items().size(), items);
    QCOMPARE(item(clip)->parentItem(), row(v));
    QCOMPARE(itemMismatch(m_doc.data(), m_scene), QString());
    // A pending selection skips what has no item.
    m_scene->requestSelection({"{nope}", clip}, 1);
    m_scene->updateLayout();
    QVERIFY(item(clip)->isSelected());
    QCOMPARE(m_scene->selectionType(), ProTimelineScene::OneClip);
}

void tst_ProTimelineScene::timelineViewByName()
{
    TimelineLikeView view;
    view.resize(800, 300);
    HeaderColumn headers;
    auto *scene = new ProTimelineScene(&view, &headers);
    QCOMPARE(view.installed, scene);
    QCOMPARE(view.scene(), scene);
    // The application's current document is not switched here; the scene is handed the document
    // directly.
    scene->onAppDocumentChanged(m_doc.data());
    const QString t0 = m_doc->addTrack(Enums::VideoTrack);
    const QString t1 = m_doc->addTrack(Enums::VideoTrack);
    scene->invalidateWidth();
    scene->updateLayout();
    // The margin comes from availableWidth (500), not from the view's real viewport width.
    QCOMPARE(scene->sceneRect().width(), 7500 + 0.9 * 500);
    // resized() asks for a new height, scrolled() keeps the ruler at the top of the view.
    view.resize(800, 600);
    emit view.resized();
    scene->updateLayout();
    // 35 for the ruler, then gap, row, gap, row, gap: 7 + 47 + 7 + 47 + 7 for two empty video
    // rows.
    QCOMPARE(scene->sceneRect().height(),
             qMax(600 - view.horizontalScrollBar()->height(), 35 + 7 + 47 + 7 + 47 + 7) * 1.0);
    // The ruler is moved off by hand, so that only the scrolled() handling can bring it back to
    // the top of the view.
    scene->ruler()->setY(99);
    emit view.scrolled();
    QCOMPARE(scene->ruler()->y(), view.mapToScene(QPoint(0, 0)).y());
    // A header drag with a drop line scrolls the view vertically, 25 px from every edge.
    const ProTimelineTrackItem *upper = scene->trackItem(t1);
    scene->onTrackDragStarted(t0);
    // Two pixels above the upper row is close enough to a gap for a drop line, which starts
    // vertical auto-scrolling.
    scene->onTrackDragMoved(int(upper->y()) - 2);
    QCOMPARE(view.autoScrolls.size(), 1);
    QCOMPARE(view.autoScrolls.at(0).orientations, int(Qt::Vertical));
    QCOMPARE(view.autoScrolls.at(0).margins, 100);
    // The scroll area starts below the 35-px ruler.
    QCOMPARE(view.autoScrolls.at(0).area.top(), 35);
    scene->onTrackDragEnded();
    // The document is detached from the scene before the scene is deleted by hand.
    Application::instance()->setCurrentDocument(nullptr);
    delete scene;
}

void tst_ProTimelineScene::selectFrom_data()
{
    QTest::addColumn<bool>("wholeScene");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("the track from the clip") << false << QStringList{"a2", "a3"};
    QTest::newRow("every track from the clip") << true << QStringList{"a2", "a3", "b2"};
}

void tst_ProTimelineScene::selectFrom()
{
    QFETCH(bool, wholeScene);
    QFETCH(QStringList, expected);
    const QString a = addTrack(Enums::AudioTrack);
    const QString b = addTrack(Enums::AudioTrack);
    const QHash<QString, QString> clips{{"a1", addClip(Enums::AudioClip, a, 0, 50)},
                                        {"a2", addClip(Enums::AudioClip, a, 100, 50)},
                                        {"a3", addClip(Enums::AudioClip, a, 200, 50)},
                                        {"b1", addClip(Enums::AudioClip, b, 50, 40)},
                                        {"b2", addClip(Enums::AudioClip, b, 100, 50)}};
    // a1 is selected first and must end up unselected, so selecting from a clip replaces the
    // selection rather than adding to it.
    item(clips["a1"])->setSelected(true);
    if (wholeScene)
        m_scene->selectAllFrom(item(clips["a2"]));
    else
        m_scene->selectTrackFrom(item(clips["a2"]));
    for (auto it = clips.constBegin(); it != clips.constEnd(); ++it)
        QCOMPARE(item(it.value())->isSelected(), expected.contains(it.key()));
    QCOMPARE(m_scene->selectionType(),
             wholeScene ? ProTimelineScene::SameTrackType : ProTimelineScene::OneTrack);
    // Clicking a track's select button selects every clip on it and drops the selection on the
    // other track.
    m_scene->onTrackSelectClicked(b);
    QVERIFY(item(clips["b1"])->isSelected() && item(clips["b2"])->isSelected());
    QVERIFY(!item(clips["a2"])->isSelected());
}

void tst_ProTimelineScene::collisionsAndTransitions_data()
{
    // B starts at 200 and is 100 long, A covers 0–100, and `to` is B's new start. Partial overlap
    // is allowed when `partial` is true; `overlap` is the expected transition length in frames.
    QTest::addColumn<bool>("partial");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("overlap");
    QTest::newRow("overlap of 5 frames") << true << 95.0 << true << 5.0;
    // At 10, B covers 10–110, overlapping A by 90 and leaving 10 frames of A uncovered, which is
    // still accepted.
    QTest::newRow("overlap up to 10 px short") << true << 10.0 << true << 90.0;
    // At 5, the overlap would be 95 frames, and the move is refused.
    QTest::newRow("overlap of 95 frames") << true << 5.0 << false << 0.0;
    QTest::newRow("touching") << false << 100.0 << true << 0.0;
    // Without partial overlap, even a 1-frame overlap (B at 99) is refused, while touching at 100
    // is accepted.
    QTest::newRow("1 frame without partial overlap") << false << 99.0 << false << 0.0;
    QTest::newRow("below 0") << true << -1.0 << false << 0.0;
    QTest::newRow("free place") << false << 400.0 << true << 0.0;
}

void tst_ProTimelineScene::collisionsAndTransitions()
{
    QFETCH(bool, partial);
    QFETCH(double, to);
    QFETCH(bool, accepted);
    QFETCH(double, overlap);
    using namespace ClipProperties;
    const QString v = addTrack(Enums::VideoTrack);
    const QString a = addClip(Enums::PhotoClip, v, 0, 100);
    const QString b = addClip(Enums::PhotoClip, v, 200, 100);
    layout();
    ProTimelineClipItem *itemA = item(a);
    ProTimelineClipItem *itemB = item(b);
    const int steps = m_doc->undoStack()->count();
    // moveItems takes an offset, so the target start minus the current 200.
    QCOMPARE(m_scene->moveItems({itemB}, partial, to - 200), accepted);
    QCOMPARE(itemB->x(), accepted ? to : 200.0);
    QCOMPARE(itemA->x(), 0.0);
    // Moving only changes the items; the document and the undo stack stay untouched until the
    // commit.
    QCOMPARE(m_doc->undoStack()->count(), steps);
    QCOMPARE(itemB->leftTransition().isSet(), overlap > 0);
    QCOMPARE(itemA->rightTransition().isSet(), overlap > 0);
    if (overlap > 0) {
        QCOMPARE(itemB->leftTransition().duration, frames(overlap));
        QCOMPARE(itemA->rightTransition().duration, frames(overlap));
        QCOMPARE(itemB->leftTransition().overlappedClipUuid, a);
        QCOMPARE(itemA->rightTransition().overlappedClipUuid, b);
        // 5 frames at 400,000 ticks each is 2,000,000 ticks.
        if (overlap == 5.0)
            QCOMPARE(itemB->leftTransition().duration.ticks(), Q_INT64_C(2000000));
    }
    // After a refused move, B is still at 200, so the commit has nothing to write and adds no
    // step.
    m_scene->commitClipChanges(b);
    QCOMPARE(m_doc->clip(b)->position(), frames(accepted ? to : 200.0));
    QCOMPARE(m_doc->clip(b)->property(LeftTransition).value<TransitionInfo>(),
             itemB->leftTransition());
    QCOMPARE(m_doc->clip(a)->property(RightTransition).value<TransitionInfo>(),
             itemA->rightTransition());
    QCOMPARE(invariantBreach(m_doc.data()), QString());
    // An accepted move is one undo step for both clips' transitions and B's position.
    QCOMPARE(m_doc->undoStack()->count(), steps + (accepted ? 1 : 0));
    if (accepted)
        QCOMPARE(m_doc->undoStack()->undoText(), QStringLiteral("Group: clip changes"));
}

// A and C joined by a transition of 10 frames; a short clip B that would overlap each by no
// more than its length allows still may not lie over their transition.
void tst_ProTimelineScene::noClipUnderTwoOthers()
{
    const QString v = addTrack(Enums::VideoTrack);
    const QString a = addClip(Enums::PhotoClip, v, 0, 100);
    const QString c = addClip(Enums::PhotoClip, v, 300, 100);
    const QString b = addClip(Enums::PhotoClip, v, 500, 30);
    layout();
    // C at 90 overlaps A (0–100) by 10, so a transition joins them.
    QVERIFY(m_scene->moveItems({item(c)}, true, 90 - 300));
    m_scene->commitClipChanges(c);
    QCOMPARE(m_doc->clip(c)->property("LeftTransition").value<TransitionInfo>().overlappedClipUuid,
             a);
    // B is 30 long, so at 80 it would cover 80–110 and lie over both A and C where they overlap;
    // it is refused and stays at 500.
    QVERIFY(!m_scene->moveItems({item(b)}, true, 80 - 500));
    QCOMPARE(item(b)->x(), 500.0);
    // Over C alone it may lie, joined to it.
    QVERIFY(m_scene->moveItems({item(b)}, true, 185 - 500));
    QCOMPARE(item(b)->leftTransition().overlappedClipUuid, c);
    QCOMPARE(item(c)->rightTransition().overlappedClipUuid, b);
    m_scene->commitClipChanges(b);
    QCOMPARE(invariantBreach(m_doc.data()), QString());
}

void tst_ProTimelineScene::snapping_data()
{
    // Snap points are the cursor at 0 and the clip's edges at 250 and 400. low and high bound the
    // result, and -1 means no bound.
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("snapped");
    QTest::newRow("3 px from 250") << 253.0 << -1.0 << -1.0 << 1.0 << 250.0 << true;
    // 6 px from 250 is too far, and the value is kept.
    QTest::newRow("6 px from 250") << 256.0 << -1.0 << -1.0 << 1.0 << 256.0 << false;
    QTest::newRow("before 0") << -3.0 << -1.0 << -1.0 << 1.0 << 0.0 << false;
    QTest::newRow("right edge") << 396.0 << -1.0 << -1.0 << 1.0 << 400.0 << true;
    // Values outside the bounds are clamped to the bound and reported as not snapped.
    QTest::newRow("at the low bound") << 120.0 << 150.0 << 300.0 << 1.0 << 150.0 << false;
    QTest::newRow("at the high bound") << 320.0 << 150.0 << 300.0 << 1.0 << 300.0 << false;
    // The bound of 398 rules out the point at 400, even though 397 is close to it.
    QTest::newRow("point beyond the bound") << 397.0 << 0.0 << 398.0 << 1.0 << 397.0 << false;
    // The distance is measured in view pixels: 3 frames at scale 2 is 6 pixels and does not snap,
    // while 2 frames is 4 pixels and does.
    QTest::newRow("6 px at 2 px per frame") << 253.0 << -1.0 << -1.0 << 2.0 << 253.0 << false;
    QTest::newRow("4 px at 2 px per frame") << 252.0 << -1.0 << -1.0 << 2.0 << 250.0 << true;
}

void tst_ProTimelineScene::snapping()
{
    QFETCH(double, x);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, scale);
    QFETCH(double, expected);
    QFETCH(bool, snapped);
    const QString v = addTrack(Enums::VideoTrack);
    const QString clip = addClip(Enums::PhotoClip, v, 250, 150);
    layout();
    m_view->setTransform(QTransform::fromScale(scale, 1));
    // The cursor at 0 is one of the snap points, so it is placed there before the points are
    // collected.
    m_scene->setCursorX(0);
    m_scene->updateSnapPoints(false);
    QCOMPARE(m_scene->snapPoints(), (QSet<double>{0, 250, 400}));
    double value = x;
    QCOMPARE(m_scene->snap(value, low, high), snapped);
    // Snapped or clamped results take the expected value; otherwise the value passed in must come
    // back unchanged.
    QCOMPARE(value, snapped || x < 0 || x <= low || (high != -1 && x >= high) ? expected : x);
    // A selected clip does not snap when asked so.
    item(clip)->setSelected(true);
    // Asked to leave selected clips out, the selected clip's edges disappear and only the cursor
    // remains.
    m_scene->updateSnapPoints(true);
    QCOMPARE(m_scene->snapPoints(), (QSet<double>{0}));
}

void tst_ProTimelineScene::snapTieTakesFirstOfSet()
{
    const QString v = addTrack(Enums::VideoTrack);
    // The clip spans 248–252, so 250 is exactly 2 frames from each edge.
    addClip(Enums::PhotoClip, v, 248, 4);
    layout();
    m_scene->updateSnapPoints(false);
    double first = -1;
    // Whichever of the two edges the set yields first, its iteration order is what the tie must
    // follow.
    for (const double p : m_scene->snapPoints())
        if (p == 248 || p == 252) {
            first = p;
            break;
        }
    double x = 250;
    QVERIFY(m_scene->snap(x, -1, -1));
    QCOMPARE(x, first);
}

void tst_ProTimelineScene::unchangedCommitWritesNothing()
{
    const QString v = addTrack(Enums::VideoTrack);
    const QString clip = addClip(Enums::VideoClip, v, 40, 100);
    QUndoStack *stack = m_doc->undoStack();
    const int count = stack->count();
    // indexChanged would fire for any pushed step or macro, so its count of 0 shows that nothing
    // was written at all.
    QSignalSpy macros(stack, &QUndoStack::indexChanged);
    m_scene->commitClipChanges(clip);
    QCOMPARE(stack->count(), count);
    QCOMPARE(macros.count(), 0);
    // A trimmed item writes its trims, position and length as one step.
    item(clip)->trimLeftTo(50);
    m_scene->commitClipChanges(clip);
    QCOMPARE(stack->count(), count + 1);
    QCOMPARE(m_doc->clip(clip)->position(), frames(50));
    QCOMPARE(m_doc->clip(clip)->duration(), frames(90));
    QCOMPARE(m_doc->clip(clip)->property("LeftTrimSize").value<Time>(), frames(10));
    // A second commit with the item already matching the document adds nothing.
    m_scene->commitClipChanges(clip);
    QCOMPARE(stack->count(), count + 1);
    // One undo restores position, length and trim together, and the item follows.
    stack->undo();
    QCOMPARE(item(clip)->x(), 40.0);
    QCOMPARE(item(clip)->width(), 100.0);
    QCOMPARE(item(clip)->leftTrim(), 0.0);
}

void tst_ProTimelineScene::commitOntoPlaceholder()
{
    const QString t0 = addTrack(Enums::VideoTrack);
    const QString t1 = addTrack(Enums::VideoTrack);
    const QString t2 = addTrack(Enums::AudioTrack);
    const QString clip = addClip(Enums::PhotoClip, t0, 0, 100);
    layout();
    // The gap between the second and the third row from the top: above the row of track 0.
    const double gapY = row(t0)->scenePos().y() - 3.5;
    // Dropped in a gap, the clip goes to the placeholder row, which is centred on that gap and
    // only 7 high; the document still files the clip under t0.
    ProTimelineTrackItem *target = m_scene->moveItemsToTrackAt(gapY, {item(clip)}, true, 20);
    QCOMPARE(target, m_scene->placeholderTrack());
    QVERIFY(target->isVisible());
    QCOMPARE(target->sceneBoundingRect().center().y(), gapY);
    QCOMPARE(item(clip)->parentItem(), target);
    QCOMPARE(item(clip)->height(), 7.0);
    QCOMPARE(m_doc->trackOfClip(clip), t0);
    // The commit creates the new track, moves the clip there at 20 frames and lays it out on a
    // full row 47 high, all in one undo step.
    m_scene->commitClipChanges(clip);
    const QStringList order = m_doc->trackUuidsByIndex();
    QCOMPARE(order.size(), 4);
    // Index 1 puts the new track between t0 and t1, where the gap was.
    const QString made = order.at(1);
    QVERIFY(made != t1 && made != t2);
    QCOMPARE(m_doc->trackType(made), Enums::VideoTrack);
    QCOMPARE(m_doc->trackOfClip(clip), made);
    QCOMPARE(m_doc->clip(clip)->position(), frames(20));
    QCOMPARE(item(clip)->parentItem(), row(made));
    QCOMPARE(item(clip)->height(), 47.0);
    QVERIFY(!m_scene->placeholderTrack()->isVisible());
    QCOMPARE(m_doc->undoStack()->undoText(), QStringLiteral("Group: clip changes"));
    // Undo returns the clip to t0 at 0, but the new track remains: four tracks still.
    m_doc->undoStack()->undo();
    QCOMPARE(m_doc->trackOfClip(clip), t0);
    QCOMPARE(item(clip)->parentItem(), row(t0));
    QCOMPARE(item(clip)->x(), 0.0);
    QCOMPARE(m_doc->trackUuidsByIndex().size(), 4);
}

void tst_ProTimelineScene::libraryDrop_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("library");
    // The drop target's width in frames; for a video, the clip keeps the shorter of this and its
    // media length.
    QTest::addColumn<double>("width");
    QTest::newRow("photo") << int(Enums::PhotoClip) << "{photo}" << 80.0;
    // A video of 10 s takes the place it was dropped on, the rest trimmed off its end...
    QTest::newRow("longer video") << int(Enums::VideoClip) << "{video}" << 80.0;
    // ...and one shorter than the place keeps its length.
    QTest::newRow("shorter video") << int(Enums::VideoClip) << "{video}" << 400.0;
}

void tst_ProTimelineScene::libraryDrop()
{
    QFETCH(int, type);
    QFETCH(QString, library);
    QFETCH(double, width);
    const Enums::ClipType clipType = Enums::ClipType(type);
    const QString v = addTrack(Enums::VideoTrack);
    const QString a = addTrack(Enums::AudioTrack);
    addClip(Enums::PhotoClip, v, 0, 100);
    layout();
    // Only rows of the highlighted type accept the drop target.
    m_scene->highlightTracksOfType(Enums::VideoTrack);
    QVERIFY(row(v)->isHighlighted());
    QVERIFY(!row(a)->isHighlighted());
    ProTimelineDropTarget *target = m_scene->dropTarget();
    target->setClipType(clipType);
    // The target is sized to the row's clip width being dropped; its height is replaced by the
    // row's height once it lands on a row.
    target->setSize(width, 10);
    const double y = row(v)->sceneBoundingRect().center().y();
    QVERIFY(m_scene->moveDropTarget(QPointF(300, y)));
    QVERIFY(target->isVisible());
    QCOMPARE(target->trackUuid(), v);
    QCOMPARE(target->x(), 300.0);
    QCOMPARE(target->height(), row(v)->height());
    QVERIFY(!m_scene->placeholderTrack()->isVisible());
    // Where it would cover the clip on the row, a new track is offered instead.
    QVERIFY(m_scene->moveDropTarget(QPointF(0, y)));
    QVERIFY(target->trackUuid().isEmpty());
    QVERIFY(m_scene->placeholderTrack()->isVisible());
    // Moved back to free space, the target returns to the row and the placeholder hides again.
    QVERIFY(m_scene->moveDropTarget(QPointF(300, y)));
    QCOMPARE(target->trackUuid(), v);

    const int steps = m_doc->undoStack()->count();
    QVERIFY(m_scene->dropLibraryItem(clipType, library));
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    QCOMPARE(m_doc->undoStack()->undoText(), QStringLiteral("Group: create clip commands"));
    QStringList clips = m_doc->clipsOfTrack(v);
    QCOMPARE(clips.size(), 2);
    // The dropped clip is the one not at 0, whichever order clipsOfTrack returns them in.
    const QString dropped = m_doc->clip(clips[0])->position() == Time() ? clips[1] : clips[0];
    const QSharedPointer<DocClip> clip = m_doc->clip(dropped);
    QCOMPARE(clip->position(), frames(300));
    const Time media = clip->mediaDuration();
    // With media of its own the length is capped by the media: 250 frames of a 10-s video dropped
    // on 80 frames lasts 80 with a right trim of 170, while on 400 frames it keeps 250 and no
    // trim.
    const Time expected =
        clip->hasOwnMediaLength() ? std::min(frames(width), media) : frames(width);
    QCOMPARE(clip->duration(), expected);
    if (clip->hasOwnMediaLength())
        QCOMPARE(clip->property(ClipProperties::RightTrimSize).value<Time>(), media - expected);
    QVERIFY(!target->isVisible());
    m_scene->updateLayout();
    QCOMPARE(item(dropped)->width(), timeToFrames(expected));
    QVERIFY(item(dropped)->isSelected());
    QCOMPARE(m_scene->selectionType(), ProTimelineScene::OneClip);
    // After the drop, the cursor moves to the drop point at 300.
    QCOMPARE(m_scene->cursorX(), 300.0);
    // With the drop target hidden nothing is dropped.
    QVERIFY(!m_scene->dropLibraryItem(clipType, library));
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    // One undo takes the clip away with its trim; the redo brings both back.
    m_doc->undoStack()->undo();
    QCOMPARE(m_doc->clipsOfTrack(v).size(), 1);
    m_doc->undoStack()->redo();
    QCOMPARE(m_doc->clip(dropped)->duration(), expected);
    QCOMPARE(item(dropped)->width(), timeToFrames(expected));
}

void tst_ProTimelineScene::placeOnTimeline_data()
{
    QTest::addColumn<double>("firstEnd");
    QTest::addColumn<double>("secondEnd");
    // The cursor is at 300 and the clip is 100 long. A clip ending at 250 leaves the first audio
    // track free, while one ending at 310 does not, and a secondEnd of 0 means the second track
    // stays empty.
    QTest::addColumn<int>("expected"); // 0 first, 1 second, 2 a new track
    QTest::newRow("first ends before the cursor") << 250.0 << 0.0 << 0;
    QTest::newRow("first ends after it") << 310.0 << 250.0 << 1;
    QTest::newRow("none free") << 310.0 << 400.0 << 2;
}

void tst_ProTimelineScene::placeOnTimeline()
{
    QFETCH(double, firstEnd);
    QFETCH(double, secondEnd);
    QFETCH(int, expected);
    const QString first = addTrack(Enums::AudioTrack);
    addTrack(Enums::VideoTrack);
    const QString second = addTrack(Enums::AudioTrack);
    addClip(Enums::AudioClip, first, firstEnd - 100, 100);
    if (secondEnd > 0)
        addClip(Enums::AudioClip, second, secondEnd - 100, 100);
    layout();
    m_scene->setCursorX(300);
    const int tracks = m_doc->trackUuidsByIndex().size();
    // The tracks are checked in the order the scene chooses; an empty string means a new track is
    // needed.
    const QString freeTrack = m_scene->findFreeTrack(Enums::AudioClip, 300, 100);
    QCOMPARE(freeTrack, expected == 0 ? first : expected == 1 ? second : QString());
    const int steps = m_doc->undoStack()->count();
    // The clip is placed at the cursor on the track found above.
    m_scene->placeOnTimeline(Enums::AudioClip, "{audio}", 100);
    QCOMPARE(m_doc->undoStack()->count(), steps + 1);
    QCOMPARE(m_doc->undoStack()->undoText(), QStringLiteral("Group: create clip commands"));
    const QStringList order = m_doc->trackUuidsByIndex();
    QCOMPARE(order.size(), tracks + (expected == 2 ? 1 : 0));
    // A track made for the clip is expected last in index order, so at the top.
    const QString track = expected == 0 ? first : expected == 1 ? second : order.last();
    QCOMPARE(m_doc->trackType(track), Enums::AudioTrack);
    QString placed;
    for (const QString &uuid : m_doc->clipsOfTrack(track))
        if (m_doc->clip(uuid)->position() == frames(300))
            placed = uuid;
    QVERIFY(!placed.isEmpty());
    // The sound of 20 s is trimmed to the 100 frames it was placed with.
    QCOMPARE(m_doc->clip(placed)->duration(), frames(100));
    m_scene->updateLayout();
    QVERIFY(item(placed)->isSelected());
    QCOMPARE(item(placed)->width(), 100.0);
    // The cursor follows to the clip's end.
    QCOMPARE(m_scene->cursorX(), std::round(item(placed)->right()));
    // Clip, trim and any new track are one step.
    m_doc->undoStack()->undo();
    QVERIFY(!m_doc->clip(placed));
}

void tst_ProTimelineScene::headerMute()
{
    const QString v = addTrack(Enums::VideoTrack);
    const QString clip = addClip(Enums::PhotoClip, v, 0, 100);
    QUndoStack *stack = m_doc->undoStack();
    const int count = stack->count();
    item(clip)->setSelected(true);
    QVERIFY(item(clip)->isSelected());
    // Passing the state the track already has (not muted) writes nothing and keeps the selection.
    m_scene->onTrackMuteClicked(v, false);
    m_scene->onSubtrackMuteClicked(v, false);
    QCOMPARE(stack->count(), count);
    QVERIFY(item(clip)->isSelected());
    // The header's own button reaches the scene.
    layout();
    m_headers->show();
    // A real mouse click on the header's button; QTRY_VERIFY then lets the event loop run until
    // the document shows the mute.
    QTest::mouseClick(row(v)->header()->muteButton(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(12, 10));
    QTRY_VERIFY(m_doc->track(v)->isMuted());
    QCOMPARE(stack->count(), count + 1);
    // Muting through the button adds one step and clears the clip selection.
    QVERIFY(!item(clip)->isSelected());
    // Asking for the mute that is already set adds no step.
    m_scene->onTrackMuteClicked(v, true);
    QCOMPARE(stack->count(), count + 1);
    m_scene->onSubtrackMuteClicked(v, true);
    QVERIFY(m_doc->track(v)->isSubtrackMuted());
    QCOMPARE(stack->count(), count + 2);
}

void tst_ProTimelineScene::headerReorder_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("expected");
    QTest::newRow("gap above row 1") << "above 1" << 2;
    QTest::newRow("gap below row 1") << "below 1" << 1;
    QTest::newRow("far above the rows") << "none" << 0;
    QTest::newRow("click on the grip") << "click" << 0;
}

void tst_ProTimelineScene::headerReorder()
{
    QFETCH(QString, where);
    QFETCH(int, expected);
    const QString t0 = addTrack(Enums::VideoTrack);
    const QString t1 = addTrack(Enums::AudioTrack);
    addTrack(Enums::AudioTrack);
    layout();
    const double top1 = row(t1)->y();
    const double bottom1 = top1 + row(t1)->height();
    // With "click", no drag is started, so the move below is ignored and nothing is reordered.
    if (where != "click")
        m_scene->onTrackDragStarted(t0);
    // Far above every row, the drop line is not shown, and the track stays where it is.
    int y = -40;
    if (where == "above 1" || where == "click")
        y = int(top1) - 2;
    else if (where == "below 1")
        y = int(bottom1) + 2;
    m_scene->onTrackDragMoved(y);
    // The drop line sits in the middle of the 7-px gap: 3.5 px above or below row 1, rounded.
    if (where == "above 1")
        QCOMPARE(m_scene->trackDropLineY(), int(std::round(top1 - 3.5)));
    else if (where == "below 1")
        QCOMPARE(m_scene->trackDropLineY(), int(std::round(bottom1 + 3.5)));
    else if (where == "none")
        QCOMPARE(m_scene->trackDropLineY(), ProTimelineScene::NoDropLine);
    // The column shows the drop line, in the gap where no header covers it.
    const QImage column = m_headers->grab().toImage();
    const double ratio = column.devicePixelRatio();
    const auto pixel = [&](int x, int y) {
        return column.pixelColor(int(x * ratio), int(y * ratio));
    };
    // A point 10 px below the rows, inside the column where no header is painted.
    const int below = int(m_scene->tracksArea()->height()) + 10;
    QVERIFY(below < m_headers->height());
    QCOMPARE(pixel(m_headers->width() - 24, below), QColor(0x3C, 0x3C, 0x3C));
    QCOMPARE(pixel(5, below), QColor(0x29, 0x29, 0x29));
    // The drop line, when shown, is drawn across the column at its y; without one, the gap keeps
    // the background colour.
    if (m_scene->trackDropLineY() != ProTimelineScene::NoDropLine)
        QCOMPARE(pixel(5, m_scene->trackDropLineY()), QColor(0x19, 0xA1, 0x70));
    else
        QCOMPARE(pixel(5, int(top1) - 4), QColor(0x29, 0x29, 0x29));
    // Ending the drag applies the reorder, if any, and clears the drop line.
    m_scene->onTrackDragEnded();
    QCOMPARE(m_doc->trackIndex(t0), expected);
    QCOMPARE(m_scene->trackDropLineY(), ProTimelineScene::NoDropLine);
    m_scene->updateLayout();
    QCOMPARE(m_doc->trackUuidsByIndex().size(), 3);
}

void tst_ProTimelineScene::storyboardRowClosesUp_data()
{
    QTest::addColumn<int>("docType");
    QTest::addColumn<QList<int>>("moved");
    QTest::addColumn<double>("dx");
    QTest::addColumn<bool>("toOtherRow");
    QTest::addColumn<QList<double>>("expected");
    QTest::addColumn<double>("pictureLength");
    // Three 3 s photos end to end, 75 frames each.
    QTest::newRow("storyboard: middle tile past the last")
        << int(Enums::Simple) << QList<int>{1} << 160.0 << false << QList<double>{0, 150, 75}
        << 225.0;
    // Moved to 300, the first tile ends up past the last, and the others close up to 0 and 75.
    QTest::newRow("storyboard: first tile past the last")
        << int(Enums::Simple) << QList<int>{0} << 300.0 << false << QList<double>{150, 0, 75}
        << 225.0;
    // Moving the last two tiles right by 100 leaves a gap, which is closed again, so all three end
    // where they started.
    QTest::newRow("storyboard: two tiles to the right")
        << int(Enums::Simple) << QList<int>{1, 2} << 100.0 << false << QList<double>{0, 75, 150}
        << 225.0;
    // The moved tile goes to the other row at 75; the third closes up to 75, and the picture
    // length drops to 150.
    QTest::newRow("storyboard: tile onto another row")
        << int(Enums::Simple) << QList<int>{1} << 0.0 << true << QList<double>{0, 75, 75} << 150.0;
    // A multi-track project keeps the gap: the middle clip ends at 235, so the picture length is
    // 235 + 75 = 310.
    QTest::newRow("multi-track project keeps the gap")
        << int(Enums::Pro) << QList<int>{1} << 160.0 << false << QList<double>{0, 235, 150}
        << 310.0;
}

void tst_ProTimelineScene::storyboardRowClosesUp()
{
    QFETCH(int, docType);
    QFETCH(QList<int>, moved);
    QFETCH(double, dx);
    QFETCH(bool, toOtherRow);
    QFETCH(QList<double>, expected);
    QFETCH(double, pictureLength);
    m_doc->setDocType(Enums::DocType(docType));
    const QString main = addTrack(Enums::VideoTrack);
    const QString other = addTrack(Enums::VideoTrack);
    QCOMPARE(m_doc->mainVideoTrack(false), main);
    QStringList clips;
    for (int i = 0; i < 3; ++i)
        clips << addClip(Enums::PhotoClip, main, i * 75, 75);
    // addClip wrote outside the undo stack, so the document's lengths are computed here before
    // told is read.
    m_doc->updateDurations();
    layout();
    Time told = m_doc->graphicalDuration();
    // told follows every graphicalDurationChanged, so the last check shows the document announced
    // the new length rather than only storing it.
    connect(m_doc.data(), &Document::graphicalDurationChanged, this,
            [&](const Time &d) { told = d; });
    QCOMPARE(told, frames(225));
    QUndoStack *stack = m_doc->undoStack();
    const int before = stack->index();

    QList<ProTimelineAbstractItem *> group;
    QStringList uuids;
    for (int i : moved) {
        group << item(clips[i]);
        uuids << clips[i];
    }
    if (toOtherRow) {
        // Rows of the clip's type must be highlighted before moveItemsToTrackAt will take the
        // other row.
        m_scene->highlightTracksOfType(Enums::VideoTrack);
        QVERIFY(m_scene->moveItemsToTrackAt(row(other)->sceneBoundingRect().center().y(), group,
                                            true, dx) == row(other));
    } else {
        QVERIFY(m_scene->moveItems(group, true, dx));
    }
    // All moved clips and the closing up of the row are written as one undo step, as
    // stack->index() checks.
    m_scene->commitClipGroup(uuids);
    // The drop target is hidden before the layout, so it cannot remain over the row after the
    // move.
    m_scene->hideDropTarget();
    m_scene->updateLayout();

    QCOMPARE(stack->index(), before + 1);
    for (int i = 0; i < clips.size(); ++i)
        QCOMPARE(timeToFrames(m_doc->clip(clips[i])->position()), expected[i]);
    QCOMPARE(m_doc->trackOfClip(clips[moved.first()]), toOtherRow ? other : main);
    QCOMPARE(storyboardBreach(m_doc.data()), QString());
    QCOMPARE(itemMismatch(m_doc.data(), m_scene), QString());
    QCOMPARE(timeToFrames(m_doc->graphicalDuration()), pictureLength);
    QCOMPARE(told, m_doc->graphicalDuration());

    // One undo must put every tile back at i * 75 and return the announced length to 225.
    stack->undo();
    m_scene->updateLayout();
    for (int i = 0; i < clips.size(); ++i)
        QCOMPARE(timeToFrames(m_doc->clip(clips[i])->position()), i * 75.0);
    QCOMPARE(m_doc->trackOfClip(clips[moved.first()]), main);
    QCOMPARE(itemMismatch(m_doc.data(), m_scene), QString());
    QCOMPARE(told, frames(225));
}

void tst_ProTimelineScene::randomEditsKeepInvariants_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("docType");
    // Each seed gives a reproducible sequence, because picks are made from clips sorted by place,
    // not by uuid.
    for (const quint32 seed : {20261215u, 7u, 4242u, 99u})
        QTest::addRow("seed %u", seed) << seed << 400 << int(Enums::Pro);
    // Longer sequences reach states the short ones do not: rows emptied and refilled, new
    // tracks made by drags, trims worked back and forth.
    for (const quint32 seed : {51u, 1709u})
        QTest::addRow("long, seed %u", seed) << seed << 3000 << int(Enums::Pro);
    // In a storyboard project every step also leaves the main video row as the storyboard
    // shows it.
    for (const quint32 seed : {20261215u, 7u, 4242u})
        QTest::addRow("storyboard, seed %u", seed) << seed << 400 << int(Enums::Simple);
    QTest::addRow("storyboard, long, seed %u", 51u) << 51u << 3000 << int(Enums::Simple);
}

void tst_ProTimelineScene::randomEditsKeepInvariants()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(int, docType);
    m_doc->setDocType(Enums::DocType(docType));
    QRandomGenerator random(seed);
    const QStringList tracks{addTrack(Enums::VideoTrack), addTrack(Enums::VideoTrack),
                             addTrack(Enums::AudioTrack)};
    for (int i = 0; i < 6; ++i) {
        // Photos and videos of 250 frames, cut to fit, on the picture rows; music under them.
        // A storyboard's main row starts end to end, as the storyboard shows it.
        const double x = docType == Enums::Simple && i % 2 == 0 ? i / 2 * 100 : i * 150;
        // Clips 2 and 5 are videos, the rest photos, alternating between the two video tracks;
        // each iteration also adds a 120-frame music clip.
        addClip(i % 3 == 2 ? Enums::VideoClip : Enums::PhotoClip, tracks[i % 2], x, 100);
        addClip(Enums::AudioClip, tracks[2], i * 150, 120);
    }
    // The set-up wrote the clips directly, outside the undo stack that keeps the lengths.
    m_doc->updateDurations();
    layout();
    QUndoStack *stack = m_doc->undoStack();
    // Random undos never go below this index, so the set-up itself is never undone.
    const int start = stack->index();
    // Tracks made for clips dropped on the placeholder stay when their macros are undone.
    const auto clipsState = [this] {
        // The snapshot is taken without the tracks entry, so tracks made and kept after undo do
        // not count as a difference.
        QMap<QString, QString> state = DocTest::undoSnapshotOf(m_doc.data());
        state.remove(QStringLiteral("~tracks"));
        return state;
    };
    // The lengths the player and the page are told, as they are told them.
    Time toldGraphical = m_doc->graphicalDuration();
    Time toldTotal = m_doc->totalDuration();
    connect(m_doc.data(), &Document::graphicalDurationChanged, this,
            [&](const Time &d) { toldGraphical = d; });
    connect(m_doc.data(), &Document::totalDurationChanged, this,
            [&](const Time &d) { toldTotal = d; });
    // The final check undoes every step and compares the result with this.
    const QMap<QString, QString> initial = clipsState();
    // The checks run in a fixed order (document rules, items, media, lengths, storyboard), and
    // only the first breach is reported, with the step number and the action taken.
    const auto check = [&](int step, const QString &what) {
        QString breach = invariantBreach(m_doc.data());
        if (breach.isEmpty())
            breach = itemMismatch(m_doc.data(), m_scene);
        if (breach.isEmpty())
            breach = mediaBreach(m_doc.data());
        if (breach.isEmpty())
            breach = durationBreach(m_doc.data(), m_scene, toldGraphical, toldTotal);
        if (breach.isEmpty())
            breach = storyboardBreach(m_doc.data());
        if (!breach.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, breach)));
    };
    // Writes the items to the document as the view does at the end of a drag: one step.
    const auto commit = [this](const QList<ProTimelineAbstractItem *> &group) {
        QStringList uuids;
        for (ProTimelineAbstractItem *moved : group)
            uuids << static_cast<ProTimelineClipItem *>(moved)->clipUuid();
        m_scene->commitClipGroup(uuids);
    };
    for (int step = 0; step < steps; ++step) {
        // Uuids are new each run: the clips are taken in the order of their places.
        QStringList clips = m_doc->clipUuids();
        const auto placeOf = [&](const QString &c) {
            return qMakePair(m_doc->clip(c)->position().ticks(),
                             m_doc->trackIndex(m_doc->trackOfClip(c)));
        };
        // Sorted by position in ticks, then by track index, so clips with equal positions still
        // come in a fixed order.
        std::sort(clips.begin(), clips.end(),
                  [&](const QString &a, const QString &b) { return placeOf(a) < placeOf(b); });
        ProTimelineClipItem *picked = item(clips.at(random.bounded(clips.size())));
        // Clips of a known media type may overlap partially; the flag is passed to every move and
        // collision check.
        const bool media = DocClip::isKnownType(picked->clipType());
        // A selection of up to three clips following each other on the picked clip's row.
        QList<ProTimelineAbstractItem *> group{picked};
        // Aims for 1 to 3 clips: the pick plus the next ones to its right on the same row, in
        // sorted order.
        const int wanted = random.bounded(3) + 1;
        for (const QString &uuid : qAsConst(clips)) {
            if (group.size() >= wanted)
                break;
            ProTimelineClipItem *other = item(uuid);
            if (other != picked && other->parentItem() == picked->parentItem() &&
                other->x() > picked->x())
                group.append(other);
        }
        // Values 0 and 1 move within the row, 2 moves to another row or gap, 3 trims, 4 drops from
        // the library, and 5 undoes when there is anything to undo.
        const int kind = random.bounded(6);
        QString what;
        if (kind <= 1) {
            what = QStringLiteral("move %1").arg(group.size());
            // QRandomGenerator::bounded excludes the upper end: -120 up to 119.
            const double dx = random.bounded(-120, 120);
            const bool movedOk = m_scene->moveItems(group, media, dx);
            // One accepted move in four is put back instead of committed. Refused moves are
            // committed too, which tests that a commit of unchanged items writes nothing.
            if (movedOk && random.bounded(4) == 0) {
                for (ProTimelineAbstractItem *moved : group)
                    m_scene->restoreClipItem(static_cast<ProTimelineClipItem *>(moved)->clipUuid());
            } else {
                commit(group);
            }
        } else if (kind == 2) {
            // Onto another row, or into the gap above one, where a new track is made.
            const QString target =
                m_doc->trackUuidsByIndex().at(random.bounded(m_doc->trackUuidsByIndex().size()));
            const QRectF band = row(target)->sceneBoundingRect();
            const bool gap = random.bounded(2);
            what =
                QStringLiteral("move %1 %2").arg(group.size()).arg(gap ? "to a gap" : "to a row");
            const int tracksBefore = m_doc->trackUuidsByIndex().size();
            m_scene->highlightTracksOfType(Enums::trackTypeForClipType(picked->clipType()));
            // Half a row gap above the row's top lands in the gap, where the placeholder row is
            // offered.
            const double y = gap ? band.top() - ProTimelineScene::RowGap / 2.0 : band.center().y();
            // The view keeps every dragged clip at frame 0 or later.
            double dx = random.bounded(-50, 50);
            for (ProTimelineAbstractItem *moved : group)
                dx = qMax(dx, -moved->x());
            m_scene->moveItemsToTrackAt(y, group, media, dx);
            commit(group);
            m_scene->hideDropTarget();
            m_scene->highlightTracksOfType(Enums::UndefinedTrack);
            // A single drag may add at most one track.
            if (m_doc->trackUuidsByIndex().size() > tracksBefore + 1)
                QFAIL(qPrintable(QStringLiteral("step %1: one drag made %2 tracks")
                                     .arg(step)
                                     .arg(m_doc->trackUuidsByIndex().size() - tracksBefore)));
        } else if (kind == 3) {
            // An edge pulled in, or out as far as beyond what the media has.
            what = QStringLiteral("trim");
            const double before = picked->x();
            const double right = picked->right();
            // The right edge moves from 30 frames in to 299 frames out, possibly past the end of
            // the media, which the media check must catch.
            if (random.bounded(2))
                picked->trimRightTo(right + random.bounded(-30, 300));
            else
                picked->trimLeftTo(before - random.bounded(-30, 300));
            // An edit left before 0, colliding with a clip, or narrower than one frame is
            // restored; otherwise transitions are updated before the commit, so it writes them
            // together.
            if (picked->x() < 0 || m_scene->collidesWithClips(picked, media) ||
                picked->width() < 1) {
                m_scene->restoreClipItem(picked->clipUuid());
            } else {
                m_scene->updateClipTransitions(picked);
                m_scene->commitClipChanges(picked->clipUuid());
            }
        } else if (kind == 4) {
            what = QStringLiteral("drop");
            // The drop goes onto one of the two video tracks, at x from 0 to 899.
            const QString target = tracks.at(random.bounded(2));
            m_scene->highlightTracksOfType(Enums::VideoTrack);
            m_scene->dropTarget()->setClipType(Enums::PhotoClip);
            m_scene->dropTarget()->setSize(random.bounded(20, 80), 10);
            const double y = row(target)->sceneBoundingRect().center().y();
            // A drop happens only when the target lands on an existing row, not on the
            // placeholder.
            if (m_scene->moveDropTarget(QPointF(random.bounded(0, 900), y)) &&
                !m_scene->dropTarget()->trackUuid().isEmpty())
                m_scene->dropLibraryItem(Enums::PhotoClip, "{photo}");
            m_scene->hideDropTarget();
            m_scene->highlightTracksOfType(Enums::UndefinedTrack);
        } else if (stack->index() > start) {
            what = QStringLiteral("undo");
            stack->undo();
        }
        // Pending layout and selection are applied before checking, as after a real edit.
        m_scene->updateLayout();
        // Setting VVE_SCENE_TRACE prints each step, the action and the picked clip's geometry.
        if (qEnvironmentVariableIsSet("VVE_SCENE_TRACE"))
            qInfo() << step << what << picked->clipUuid() << picked->x() << picked->width();
        check(step, what);
        // Stops at the first failing step, so later steps do not pile up further errors.
        if (QTest::currentTestFailed())
            return;
    }
    // Undoing everything must bring back every clip exactly, and all rules must still hold.
    while (stack->index() > start)
        stack->undo();
    QCOMPARE(clipsState(), initial);
    check(-1, QStringLiteral("back to the start"));
}

int main(int argc, char **argv)
{
    // Standard paths are switched to test locations, and the logger home is set up, before the
    // Application exists.
    QStandardPaths::setTestModeEnabled(true);
    const LoggerHome home;
    home.enter(QStringLiteral("tst_protimelinescene"));
    // Fake speakers are installed before the Application is built, so it finds them when it
    // starts.
    TestSound::installFakeSpeakers();
    Application app(argc, argv);
    // The cases show and destroy views one after another; without this, closing the last window
    // would quit the application.
    app.setQuitOnLastWindowClosed(false);
    // The application's UI is built before any case runs.
    app.ui();
    tst_ProTimelineScene test;
    const int result = QTest::qExec(&test, argc, argv);
    // The audio backend is cleared after the run and before app goes out of scope.
    plat::audio::setBackend(nullptr);
    return result;
}

#include "tst_protimelinescene.moc"
