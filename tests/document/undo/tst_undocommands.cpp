/*
 * Exercises the document's undo commands end to end. Covered are range shifts of clips (with
 * exclusions, riders on other tracks, rows kept in blocks, and a reader on another thread),
 * merging of property commands, trim clamping, clip create and delete lifetimes, track index
 * moves, command texts, UI snapshot save and apply, a stack that outlives its document, edits that
 * change nothing, and full undo and redo round trips. Helpers build rows of 2 s photos and a
 * trimmed video, sort uuids by position and record a Placement. checkShiftAnnounced compares the
 * spied shift signals with a Placement taken before the step and then clears the spies, so callers
 * take a fresh Placement before every step.
 */
#include "../common/doctestsupport.h"
#include "document/clippropertycommand.h"
#include "document/createclipcommand.h"
#include "document/croplogic.h"
#include "document/docaspectcommand.h"
#include "document/docclip.h"
#include "document/doctrack.h"
#include "document/properties.h"
#include "document/shiftclipscommand.h"
#include "document/trackindexcommand.h"
#include "document/trackpropertycommand.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUndoStack>
#include <algorithm>
#include <atomic>
#include <functional>

using DocTest::sec;

namespace {

// A row of photos of 2 s each, side by side from the start, its track's order asked for once so
// that the row is kept in blocks.
QStringList addRow(Document *doc, const QString &track, int clips)
{
    QStringList row;
    for (int i = 0; i < clips; ++i)
        row << doc->addClip(Enums::PhotoClip, track, QStringLiteral("{photo}"), sec(2 * i), sec(2));
    // The returned order is discarded; only the call's effect on the document matters here.
    doc->sortedClipsOfTrack(track);
    return row;
}

// The 10 s video of the test media, with 3 s cut at each end.
QString addTrimmedVideo(Document *doc)
{
    // A default Time is given as the length. trimsBeyondTheMedia expects duration 10 s minus both
    // trims afterwards, so the clip spans the whole media.
    const QString clip =
        doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), "{video}", sec(0), Time());
    // These trims go through the non-undoable setter. A test's undo of its own edit therefore
    // lands back on 3 s at each end, as trimsBeyondTheMedia checks.
    doc->setClipProperty(clip, "LeftTrimSize", QVariant::fromValue(sec(3)));
    doc->setClipProperty(clip, "RightTrimSize", QVariant::fromValue(sec(3)));
    return clip;
}

// The clips in the order their positions give, clips sharing a position by uuid.
QStringList sortedByPosition(Document *doc, QStringList uuids)
{
    // Ties are broken by uuid string, which makes the order total and repeatable. Two clips both
    // at 1 s with uuids "{a}" and "{b}" sort a then b. The document's sortedClipsOfTrack is
    // compared against this, so it must break ties the same way.
    std::sort(uuids.begin(), uuids.end(), [&](const QString &a, const QString &b) {
        const qint64 pa = doc->clip(a)->position().ticks();
        const qint64 pb = doc->clip(b)->position().ticks();
        return pa < pb || (pa == pb && a < b);
    });
    return uuids;
}

// Where every clip is and on which track.
struct Placement
{
    // Position of each clip in the whole document, keyed by uuid.
    QHash<QString, Time> positions;
    // Track uuid of each clip, needed because a shift's rule depends on the track a clip was on.
    QHash<QString, QString> tracks;
};

Placement placementOf(Document *doc)
{
    Placement result;
    // Takes every clip of the document, not one track, so riders on tracks above the shifted one
    // are recorded too.
    for (const QString &uuid : doc->clipUuids()) {
        result.positions.insert(uuid, doc->clip(uuid)->position());
        result.tracks.insert(uuid, doc->trackOfClip(uuid));
    }
    return result;
}

// Since `before`, one step of the stack announced its shift at once: one clipsShifted whose
// rule and list account for every clip that moved and for no other, no position in clipEdited,
// and each moved clip's position in clipPropertyChanged for its receivers.
void checkShiftAnnounced(Document *doc, const Placement &before, QSignalSpy &shifts,
                         QSignalSpy &edits, QSignalSpy &changes)
{
    // Exactly one clipsShifted since the spies were last cleared: a step that shifts must not
    // split its announcement.
    QCOMPARE(shifts.count(), 1);
    // The signal's first argument carries the ClipShift with its offset and rule.
    const ClipShift shift = shifts.at(0).at(0).value<ClipShift>();
    const Placement now = placementOf(doc);
    QSet<QString> announced;
    // clipPropertyChanged arguments are uuid, key, value. Every ClipPos announcement must carry
    // the clip's final position, so a clip announced twice with different values fails.
    for (const QList<QVariant> &args : qAsConst(changes)) {
        if (args.at(1).toString() == ClipProperties::ClipPos) {
            QCOMPARE(args.at(2).value<Time>(), now.positions.value(args.at(0).toString()));
            announced.insert(args.at(0).toString());
        }
    }
    // Positions must never come through clipEdited; any other key there is allowed.
    for (const QList<QVariant> &args : qAsConst(edits))
        QVERIFY(args.at(1).toString() != ClipProperties::ClipPos);
    // Only clips that existed before the step are checked, keyed by their old track and position.
    for (auto it = before.positions.constBegin(); it != before.positions.constEnd(); ++it) {
        // timesMoved counts how often the rule applies to this clip. In "linked clip of the track
        // moves twice", clip 1 at 2 s is in the range and is also linked to clip 2, so it moves
        // twice by 1 s and lands at 4 s.
        const int times = shift.timesMoved(it.key(), before.tracks.value(it.key()), it.value());
        const Time moved = now.positions.value(it.key()) - it.value();
        // A clip the rule does not touch gives times 0 and must not have moved at all.
        QCOMPARE(moved, Time(shift.offset.ticks() * times));
        // A clip is announced exactly when its net position changed; one that ends where it
        // started must stay silent.
        QCOMPARE(announced.contains(it.key()), !moved.isZero());
    }
    // Clearing lets the next step count from zero, which is why every caller must also record a
    // new Placement before that step.
    shifts.clear();
    edits.clear();
    changes.clear();
}

} // namespace

// Each slot builds its own document, so no state passes between tests.
class TestUndoCommands : public QObject
{
    Q_OBJECT

private slots:
    // A shift of the clips that start in a range: one command; undo and redo give back the
    // positions exactly, the track's order always matches the positions, and only a shift the
    // rule cannot take back keeps its list of moves.
    void shiftClips_data()
    {
        QTest::addColumn<QString>("row");      // "<start>+<length>" in seconds, one track
        QTest::addColumn<int>("from");         // range start, seconds
        QTest::addColumn<int>("to");           // range end, seconds
        QTest::addColumn<int>("offset");       // seconds
        QTest::addColumn<QString>("excluded"); // indexes into the row
        QTest::addColumn<QString>("linked");   // "<owner>:<linked>" indexes
        QTest::addColumn<QString>("expected"); // starts after the shift, in row order
        QTest::addColumn<bool>("keepsMoves");
        // Range 2–99 s, +5 s: the clips at 2, 5 and 6 s move to 7, 10 and 11 s, and the clip at 0
        // s stays.
        QTest::newRow("later clips right") << "0+2 2+3 5+1 6+4" << 2 << 99 << 5 << ""
                                           << ""
                                           << "0 7 10 11" << false;
        // The clip before stays where the moved ones arrive: undo must not take it along.
        QTest::newRow("later clips left past a short one")
            << "0+1 1+6 7+2 9+2" << 1 << 99 << -6 << "1"
            << ""
            << "0 1 1 3" << false;
        // The range end is exclusive: the clips at 2 and 4 s move to 5 and 7 s, while the clip at
        // 6 s stays. The order then becomes 0, 6, 5, 7 s.
        QTest::newRow("a run past a clip that stays") << "0+2 2+2 4+2 6+2" << 2 << 6 << 3 << ""
                                                      << ""
                                                      << "0 5 7 6" << false;
        // With clip 1 excluded, only the clip at 4 s moves, to 5 s; the ones at 2 s and 6 s keep
        // their places.
        QTest::newRow("a run around an excluded clip") << "0+2 2+2 4+2 6+2" << 2 << 6 << 1 << "1"
                                                       << ""
                                                       << "0 2 5 6" << false;
        // The last end is a clip's that stays, before and after.
        QTest::newRow("a long clip stays last") << "0+20 2+2 4+2" << 2 << 99 << -1 << ""
                                                << ""
                                                << "0 1 3" << false;
        // No clip starts at or after 10 s. Nothing moves, so no command may be pushed and no
        // signal sent, and the test returns before looking for a command.
        QTest::newRow("nothing in range") << "0+2 2+2" << 10 << 99 << 3 << ""
                                          << ""
                                          << "0 2" << false;
        // Clip 2 (4 s) links to clip 1 (2 s), which is on the same track and also in the range: 2
        // + 1 + 1 = 4 s, while clip 2 goes to 5 s.
        QTest::newRow("linked clip of the track moves twice") << "0+2 2+2 4+2" << 2 << 99 << 1 << ""
                                                              << "2:1"
                                                              << "0 4 5" << false;
    }
    void shiftClips()
    {
        QFETCH(QString, row);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, offset);
        QFETCH(QString, excluded);
        QFETCH(QString, linked);
        QFETCH(QString, expected);
        QFETCH(bool, keepsMoves);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString track = doc->mainVideoTrack(true);
        QStringList uuids;
        // Each span "start+length" becomes one photo clip; uuids stays in row order, which the
        // expected string follows.
        for (const QString &span : row.split(QLatin1Char(' '))) {
            const QStringList parts = span.split(QLatin1Char('+'));
            uuids << doc->addClip(Enums::PhotoClip, track, QStringLiteral("{photo}"),
                                  sec(parts.at(0).toInt()), sec(parts.at(1).toInt()));
        }
        // The link is set through an undoable command before the stack count is read, so it lies
        // below the shift and undo never reaches it.
        if (!linked.isEmpty()) {
            const QStringList pair = linked.split(QLatin1Char(':'));
            doc->setClipPropertyUndoable(uuids.at(pair.at(0).toInt()), ClipProperties::LinkedClips,
                                         QStringList{uuids.at(pair.at(1).toInt())});
        }
        // Excluded indexes are turned into uuids, since shiftClips takes the clips to skip by
        // uuid.
        QStringList skip;
        for (const QString &index : excluded.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            skip << uuids.at(index.toInt());
        // The track's order is asked for first, so the shift has an order to keep or drop.
        doc->sortedClipsOfTrack(track);
        QUndoStack *stack = doc->undoStack();
        // Read after all setup, so the shift is the command at this index.
        const int count = stack->count();
        // Snapshot before the shift; every undo below must return exactly to it.
        const auto before = DocTest::undoSnapshotOf(doc.data());
        QSignalSpy shifts(doc.data(), &Document::clipsShifted);
        QSignalSpy edits(doc.data(), &Document::clipEdited);
        QSignalSpy changes(doc.data(), &Document::clipPropertyChanged);
        Placement placed = placementOf(doc.data());
        // After checking a step's signals, the baseline moves to the current state, so the next
        // step is judged from there.
        const auto announcedOnce = [&] {
            checkShiftAnnounced(doc.data(), placed, shifts, edits, changes);
            placed = placementOf(doc.data());
        };
        // The range is given as a TimePair of start and end, with the end exclusive as the rows
        // above show.
        doc->shiftClips(track, TimePair{sec(from), sec(to)}, sec(offset), skip);
        const auto starts = [&] {
            QStringList out;
            for (const QString &uuid : qAsConst(uuids))
                out << QString::number(doc->clip(uuid)->position().toMsec() / 1000);
            return out.join(QLatin1Char(' '));
        };
        // The order the document gives is the order of the positions.
        const auto checkOrder = [&] {
            QCOMPARE(doc->sortedClipsOfTrack(track), sortedByPosition(doc.data(), uuids));
        };
        // The duration follows the shifted ends: the last end of the row.
        const auto checkDuration = [&] {
            Time last;
            for (const QString &uuid : qAsConst(uuids))
                last = std::max(last, doc->clip(uuid)->end());
            QCOMPARE(doc->graphicalDuration(), last);
            QCOMPARE(doc->totalDuration(), last);
        };
        QCOMPARE(starts(), expected);
        checkOrder();
        checkDuration();
        // Whether anything moved is read from the snapshot, not the data. An unchanged document
        // must leave the stack count as it was and send no shift signal.
        const bool moved = before != DocTest::undoSnapshotOf(doc.data());
        QCOMPARE(stack->count(), count + (moved ? 1 : 0));
        if (!moved) {
            QCOMPARE(shifts.count(), 0);
            return;
        }
        announcedOnce();
        const auto after = DocTest::undoSnapshotOf(doc.data());
        // dynamic_cast checks that the pushed step is a ShiftClipsCommand itself; a null result
        // fails the test.
        const auto *command = dynamic_cast<const ShiftClipsCommand *>(stack->command(count));
        QVERIFY(command);
        QCOMPARE(command->keepsMoves(), keepsMoves);
        // Undo, redo and a second undo: the same command must work repeatedly, with the order and
        // duration right after each step.
        stack->undo();
        QCOMPARE(DocTest::undoSnapshotOf(doc.data()), before);
        announcedOnce();
        checkOrder();
        checkDuration();
        stack->redo();
        QCOMPARE(DocTest::undoSnapshotOf(doc.data()), after);
        announcedOnce();
        checkOrder();
        checkDuration();
        stack->undo();
        QCOMPARE(DocTest::undoSnapshotOf(doc.data()), before);
        announcedOnce();
        checkDuration();
    }

    // What rides along on other tracks (a linked picture-in-picture clip, an owned caption, the
    // transition between two moved clips) is listed in the shift's one signal; the moved clips
    // of the row are its rule.
    void shiftAnnouncesWhatRidesAlong_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("listed"); // how many clips the signal lists on redo
        // Owner index 2 starts at 4 s, inside the range from 2 s, so its rider moves and is the
        // one clip listed in the signal.
        QTest::newRow("linked picture-in-picture")
            << QString(ClipProperties::LinkedClips) << 2 << 1;
        QTest::newRow("owned caption") << QString(ClipProperties::TextEffects) << 3 << 1;
        // Owner 0 starts at 0 s, before the range. Neither it nor its caption moves, and the
        // signal lists nothing along.
        QTest::newRow("owner before the range") << QString(ClipProperties::TextEffects) << 0 << 0;
    }
    void shiftAnnouncesWhatRidesAlong()
    {
        QFETCH(QString, key);
        QFETCH(int, owner);
        QFETCH(int, listed);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString track = doc->mainVideoTrack(true);
        const QStringList row = addRow(doc.data(), track, 5);
        // Captions go on a text track above with a text clip; linked clips are photos on a video
        // track above.
        const bool text = key == ClipProperties::TextEffects;
        const QString above = text ? doc->textTrackAbove(track) : doc->videoTrackAbove(track);
        // The rider starts where its owner starts (2·owner s) and lasts 1 s.
        const QString rider = text
                                  ? doc->addClip(Enums::TextClip, above, QStringLiteral("{preset}"),
                                                 sec(2 * owner), sec(1))
                                  : doc->addClip(Enums::PhotoClip, above, QStringLiteral("{photo}"),
                                                 sec(2 * owner), sec(1));
        // Ownership is an undoable property change made before the spies are attached, so its
        // signals are not counted.
        doc->setClipPropertyUndoable(row.at(owner), key, QStringList{rider});
        // Asked again after the rider was added so the shifted track has an order.
        doc->sortedClipsOfTrack(track);
        QSignalSpy shifts(doc.data(), &Document::clipsShifted);
        QSignalSpy edits(doc.data(), &Document::clipEdited);
        QSignalSpy changes(doc.data(), &Document::clipPropertyChanged);
        Placement placed = placementOf(doc.data());
        const Time riderAt = doc->clip(rider)->position();
        // Range from 2 s past the row's end, +3 s, nothing skipped: row clips 1–4 move.
        doc->shiftClips(track, TimePair{sec(2), sec(99)}, sec(3), {});
        QCOMPARE(shifts.count(), 1);
        const ClipShift shift = shifts.at(0).at(0).value<ClipShift>();
        QCOMPARE(shift.along.size(), listed);
        QCOMPARE(shift.trackUuid, track);
        // The rider moves by the offset only when its owner lies in the range, which for this row
        // means any owner index above 0.
        QCOMPARE(doc->clip(rider)->position() - riderAt, owner > 0 ? sec(3) : Time());
        checkShiftAnnounced(doc.data(), placed, shifts, edits, changes);
        // Steps 0, 1 and 2 run undo, redo and undo; each must announce itself once, like the
        // shift.
        for (int step = 0; step < 3; ++step) {
            placed = placementOf(doc.data());
            if (step % 2 == 0)
                doc->undoStack()->undo();
            else
                doc->undoStack()->redo();
            checkShiftAnnounced(doc.data(), placed, shifts, edits, changes);
        }
    }

    // A long row is kept in blocks that move whole: every position read (the clip's own, its
    // property, its whole table) is the one a clip-by-clip shift gives, also in the blocks the
    // range cuts, for excluded clips inside moved blocks, after a second shift on top of the
    // first, and through undo and redo of both. The order, the duration and the shift's one
    // signal follow.
    void shiftAcrossBlocks_data()
    {
        QTest::addColumn<int>("clips");
        QTest::addColumn<int>("from");   // index of the clip where the range starts
        QTest::addColumn<int>("to");     // index of the clip where it ends, -1 the row's end
        QTest::addColumn<int>("offset"); // seconds
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<int>("second"); // index where a second shift by +1 s starts
        // Range from clip 150 (300 s) to the row's end, +5 s; the second shift starts at clip 10,
        // which the first left in place.
        QTest::newRow("the later half, cut mid-block") << 300 << 150 << -1 << 5 << "" << 10;
        QTest::newRow("from a block's first clip") << 300 << 64 << -1 << 3 << "" << 200;
        QTest::newRow("inside one block") << 300 << 70 << 80 << 1 << "" << 75;
        // Clips 0–255 move by 7 s except the four listed; clip 256 is the exclusive end and stays.
        QTest::newRow("whole blocks but excluded clips")
            << 300 << 0 << 256 << 7 << "1 64 130 255" << 128;
        // Clip 100 moves from 200 s to 197 s, before clip 99 at 198 s, so the order changes.
        QTest::newRow("to the left over the clip before") << 300 << 100 << -1 << -3 << "" << 299;
        // With second at 0 the second shift starts at the first clip's position and moves every
        // clip.
        QTest::newRow("a short row") << 10 << 2 << -1 << 2 << "" << 0;
    }
    void shiftAcrossBlocks()
    {
        QFETCH(int, clips);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, offset);
        QFETCH(QString, excluded);
        QFETCH(int, second);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString track = doc->mainVideoTrack(true);
        const QStringList row = addRow(doc.data(), track, clips);
        QStringList skip;
        for (const QString &index : excluded.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            skip << row.at(index.toInt());
        QUndoStack *stack = doc->undoStack();
        QSignalSpy shifts(doc.data(), &Document::clipsShifted);
        QSignalSpy edits(doc.data(), &Document::clipEdited);
        QSignalSpy changes(doc.data(), &Document::clipPropertyChanged);

        // Every way of reading a position gives the expected one, and the order and the
        // duration follow the positions.
        const auto check = [&](const QVector<Time> &expected) {
            Time last;
            for (int i = 0; i < row.size(); ++i) {
                const QSharedPointer<DocClip> c = doc->clip(row.at(i));
                QCOMPARE(c->position(), expected.at(i));
                // The same position must come from the property lookup and from the whole property
                // table.
                QCOMPARE(c->property(ClipProperties::ClipPos).value<Time>(), expected.at(i));
                QCOMPARE(c->properties().value(ClipProperties::ClipPos).value<Time>(),
                         expected.at(i));
                last = std::max(last, c->end());
            }
            const QStringList sorted = sortedByPosition(doc.data(), row);
            QCOMPARE(doc->sortedClipsOfTrack(track), sorted);
            // indexInTrack is sampled at sorted positions 0, 37, 74 and on, rather than at all
            // 300.
            for (int i = 0; i < sorted.size(); i += 37)
                QCOMPARE(doc->indexInTrack(sorted.at(i)), i);
            QCOMPARE(doc->graphicalDuration(), last);
        };
        QVector<Time> start;
        for (int i = 0; i < clips; ++i)
            start << sec(2 * i);
        QVector<Time> once = start;
        // The expected first shift follows the data's indexes, with the end index exclusive, as in
        // the range built below.
        for (int i = from; i < (to < 0 ? clips : to); ++i) {
            if (!skip.contains(row.at(i)))
                once[i] += sec(offset);
        }
        // The second shift starts at that clip's position after the first shift.
        const Time secondFrom = once.at(second);
        QVector<Time> twice = once;
        for (int i = 0; i < clips; ++i) {
            // Means at or after secondFrom; every row clip there gains 1 s.
            if (!(twice.at(i) < secondFrom))
                twice[i] += sec(1);
        }
        // With no end index, the range runs to 2·clips s, the end of the last clip, past every
        // start.
        const TimePair range{sec(2 * from), to < 0 ? sec(2 * clips) : sec(2 * to)};
        Placement placed = placementOf(doc.data());
        // Each step records the placement, runs the edit, checks every reading and then the
        // signal, in that order, because checkShiftAnnounced clears the spies.
        const auto step = [&](const std::function<void()> &edit, const QVector<Time> &expected) {
            placed = placementOf(doc.data());
            edit();
            check(expected);
            checkShiftAnnounced(doc.data(), placed, shifts, edits, changes);
        };
        step([&] { doc->shiftClips(track, range, sec(offset), skip); }, once);
        step(
            [&] {
                // The range end of 10·clips s lies past every position, so the shift runs to the
                // row's end.
                doc->shiftClips(track, TimePair{secondFrom, sec(10 * clips)}, sec(1), {});
            },
            twice);
        // Undo and redo run down and up through both shifts, then down again, each matched against
        // the expected positions.
        step([&] { stack->undo(); }, once);
        step([&] { stack->undo(); }, start);
        step([&] { stack->redo(); }, once);
        step([&] { stack->redo(); }, twice);
        step([&] { stack->undo(); }, once);
        step([&] { stack->undo(); }, start);
    }

    // Clips that come, go or move in a row whose blocks carry offsets keep their positions, and
    // so does every other clip: a clip put into a moved block, a block split by clips appended
    // to it, a clip placed anew, a clip taken out; each undone in turn.
    void editsInMovedBlocks()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString track = doc->mainVideoTrack(true);
        const QStringList row = addRow(doc.data(), track, 200);
        QHash<QString, Time> expected;
        for (int i = 0; i < row.size(); ++i)
            expected.insert(row.at(i), sec(2 * i + (i >= 30 ? 5 : 0)));
        doc->shiftClips(track, TimePair{sec(60), sec(1000)}, sec(5), {});
        // History holds the state after each step. The undo loop at the end pops one entry per
        // undo and stops at the state right after this first shift, which is itself never undone.
        QVector<QHash<QString, Time>> history{expected};
        const auto check = [&] {
            Time last;
            for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
                const QSharedPointer<DocClip> c = doc->clip(it.key());
                QVERIFY(c);
                QCOMPARE(c->position(), it.value());
                QCOMPARE(c->properties().value(ClipProperties::ClipPos).value<Time>(), it.value());
                last = std::max(last, c->end());
            }
            QCOMPARE(doc->sortedClipsOfTrack(track).size(), expected.size());
            QCOMPARE(doc->graphicalDuration(), last);
        };
        check();
        // Into a moved block, between two of its clips.
        const QString inside =
            doc->addClip(Enums::PhotoClip, track, QStringLiteral("{photo}"), sec(101), sec(1));
        expected.insert(inside, sec(101));
        check();
        history << expected;
        // Appended until the last block splits twice, as one step.
        doc->beginMacro(QStringLiteral("Append"));
        for (int i = 0; i < 140; ++i) {
            // Appended from 405 s, where the last row clip (2·199 + 5 = 403 s, 2 s long) ends. The
            // 140 clips reach 685 s.
            const Time at = sec(405 + 2 * i);
            expected.insert(
                doc->addClip(Enums::PhotoClip, track, QStringLiteral("{photo}"), at, sec(2)), at);
        }
        // The macro makes the 140 additions one undo step, matching the one history entry.
        doc->endMacro();
        check();
        history << expected;
        // Placed anew, from a moved block to the row's start and back into another one.
        doc->setClipPropertyUndoable(row.at(100), ClipProperties::ClipPos,
                                     QVariant::fromValue(sec(0)));
        expected[row.at(100)] = sec(0);
        check();
        history << expected;
        // 333 s is the shifted start of row clip 164 (2·164 + 5).
        doc->setClipPropertyUndoable(row.at(100), ClipProperties::ClipPos,
                                     QVariant::fromValue(sec(333)));
        expected[row.at(100)] = sec(333);
        check();
        history << expected;
        // Taken out of a moved block, then a shift on top.
        doc->deleteClip(row.at(150));
        expected.remove(row.at(150));
        check();
        history << expected;
        // Every clip at or after 200 s moves 2 s left; the loop below mirrors that on the expected
        // map.
        doc->shiftClips(track, TimePair{sec(200), sec(2000)}, sec(-2), {});
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (!(it.value() < sec(200)))
                it.value() -= sec(2);
        }
        check();
        // Each undo is matched with the state popped from history, starting with the undo of the
        // second shift.
        while (!history.isEmpty()) {
            doc->undoStack()->undo();
            expected = history.takeLast();
            check();
        }
    }

    // A clip deep inside a block that a shift moves whole still takes its caption along, also
    // when it was given the caption after the row was cut into blocks; once it no longer owns
    // the caption, the caption stays.
    void ridersInMovedBlocks()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString track = doc->mainVideoTrack(true);
        const QStringList row = addRow(doc.data(), track, 300);
        // The caption starts at 400 s, where row clip 200 also starts.
        const QString text = doc->addClip(Enums::TextClip, doc->textTrackAbove(track),
                                          QStringLiteral("{preset}"), sec(400), sec(1));
        doc->setClipPropertyUndoable(row.at(200), ClipProperties::TextEffects, QStringList{text});
        // From 20 s, clips 10–299 move by 3 s, and clip 200 takes its caption along to 403 s.
        doc->shiftClips(track, TimePair{sec(20), sec(1000)}, sec(3), {});
        QCOMPARE(doc->clip(text)->position(), sec(403));
        QCOMPARE(doc->clip(row.at(200))->position(), sec(403));
        doc->undoStack()->undo();
        QCOMPARE(doc->clip(text)->position(), sec(400));
        doc->undoStack()->redo();
        QCOMPARE(doc->clip(text)->position(), sec(403));
        // An empty list ends the ownership; the next shift then moves clip 200 from 403 s to 406 s
        // and leaves the caption.
        doc->setClipPropertyUndoable(row.at(200), ClipProperties::TextEffects, QStringList());
        doc->shiftClips(track, TimePair{sec(20), sec(1000)}, sec(3), {});
        QCOMPARE(doc->clip(text)->position(), sec(403));
        QCOMPARE(doc->clip(row.at(200))->position(), sec(406));
    }

    // Readers on another thread see each clip at its place before or after a shift, never
    // between, while the row's blocks move, split and take clips in and out.
    void readersDuringBlockShifts()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString track = doc->mainVideoTrack(true);
        // The reader holds the clips' shared pointers and reads only their positions, never the
        // document.
        const QVector<QSharedPointer<DocClip>> row = doc->clips(addRow(doc.data(), track, 400));
        std::atomic<bool> stop{false};
        std::atomic<int> wrong{0};
        QThread *reader = QThread::create([&] {
            while (!stop.load()) {
                for (int i = 0; i < row.size(); ++i) {
                    // Each clip must be at 2·i s or 3 s later; excluded clips and undone shifts
                    // give the first value.
                    const qint64 at = row.at(i)->position().ticks();
                    const qint64 was = sec(2 * i).ticks();
                    if (at != was && at != was + sec(3).ticks())
                        ++wrong;
                }
            }
        });
        reader->start();
        for (int round = 0; round < 60; ++round) {
            // from runs through (round·37) mod 390, at most 389, so from + 7 stays below 400.
            // Round 11 gives 407 mod 390 = 17.
            const int from = (round * 37) % 390;
            doc->shiftClips(track, TimePair{sec(2 * from), sec(1000)}, sec(3),
                            {row.at(from + 3)->uuid(), row.at(from + 7)->uuid()});
            // Each shift is undone at once, so every round starts from the original row.
            doc->undoStack()->undo();
        }
        // The reader captures locals by reference, so it is stopped and waited for before the
        // scope ends.
        stop = true;
        reader->wait();
        delete reader;
        QCOMPARE(wrong.load(), 0);
    }

    void mergeMergeable()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString clip =
            doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), "{video}", sec(0), Time());
        QUndoStack *stack = doc->undoStack();
        const int base = stack->count();
        // Both commands carry true as their last argument; on the same clip and key the second
        // merges into the first.
        stack->push(new ClipPropertyCommand(doc.data(), clip, "Volume", 100, 80, true));
        stack->push(new ClipPropertyCommand(doc.data(), clip, "Volume", 80, 60, true));
        QCOMPARE(stack->count(), base + 1);
        auto *cmd = static_cast<const ClipPropertyCommand *>(stack->command(stack->count() - 1));
        // The merged command keeps the first old value and the last new value: 100 to 60.
        QCOMPARE(cmd->oldValue().toInt(), 100);
        QCOMPARE(cmd->newValue().toInt(), 60);
        QCOMPARE(cmd->text(), QStringLiteral("Change volume"));
        stack->undo();
        // One undo undoes both edits.
        QCOMPARE(doc->clipProperty(clip, "Volume").toInt(), 100);
    }

    void mergeNotMergeable_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("commands");
        // The second push goes 80 to 80: the stack still holds one command. A real change to 70
        // adds a second.
        QTest::newRow("same value merged away") << 80 << 1;
        QTest::newRow("other value kept") << 70 << 2;
    }
    void mergeNotMergeable()
    {
        QFETCH(int, second);
        QFETCH(int, commands);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString clip =
            doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), "{video}", sec(0), Time());
        QUndoStack *stack = doc->undoStack();
        const int base = stack->count();
        stack->push(new ClipPropertyCommand(doc.data(), clip, "Volume", 100, 80, false));
        stack->push(new ClipPropertyCommand(doc.data(), clip, "Volume", 80, second, false));
        QCOMPARE(stack->count(), base + commands);
    }

    void differentClipsOrKeysNeverMerge()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString a =
            doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), "{video}", sec(0), Time());
        const QString b =
            doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), "{video}", sec(20), Time());
        QUndoStack *stack = doc->undoStack();
        const int base = stack->count();
        stack->push(new ClipPropertyCommand(doc.data(), a, "Volume", 100, 80, true));
        stack->push(new ClipPropertyCommand(doc.data(), b, "Volume", 100, 80, true));
        stack->push(new ClipPropertyCommand(doc.data(), b, "Hue", 0, 80, true));
        // A different clip or a different key each give their own command despite the true
        // argument.
        QCOMPARE(stack->count(), base + 3);
    }

    void trimPair_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Time>("left");
        QTest::addColumn<Time>("right");
        QTest::newRow("pair") << QVariant::fromValue(TimePair{sec(1), sec(2)}) << sec(1) << sec(2);
        // A value that is not a TimePair leaves both trims at zero, replacing the 3 s each end
        // had.
        QTest::newRow("not a pair") << QVariant(5) << Time() << Time();
    }
    void trimPair()
    {
        QFETCH(QVariant, value);
        QFETCH(Time, left);
        QFETCH(Time, right);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString clip = addTrimmedVideo(doc.data());
        QSignalSpy spy(doc.data(), &Document::clipPropertyChanged);
        // The old value is read from the document so undo would return to the current trims.
        doc->undoStack()->push(new ClipPropertyCommand(doc.data(), clip, "LeftRightTrimSize",
                                                       doc->clipProperty(clip, "LeftRightTrimSize"),
                                                       value, false));
        QCOMPARE(doc->clip(clip)->leftTrim(), left);
        QCOMPARE(doc->clip(clip)->rightTrim(), right);
        // One pair edit is announced as separate keys: LeftTrimSize first and RightTrimSize third.
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("LeftTrimSize"));
        QCOMPARE(spy.at(2).at(1).toString(), QStringLiteral("RightTrimSize"));
    }

    // Trims beyond the media, however they come: what the clip takes is announced, undo gives
    // the trims before and redo the held ones again.
    void trimsBeyondTheMedia_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Time>("left");
        QTest::addColumn<Time>("right");

        // The 10 s video starts with 3 s cut at each end.
        QTest::newRow("negative left")
            << "LeftTrimSize" << QVariant::fromValue(sec(-4)) << Time() << sec(3);
        QTest::newRow("negative right")
            << "RightTrimSize" << QVariant::fromValue(sec(-250)) << sec(3) << Time();
        // Left 12 s is cut to the media's 10 s, and the right trim becomes zero.
        QTest::newRow("pair past the end")
            << "LeftRightTrimSize" << QVariant::fromValue(TimePair{sec(12), sec(2)}) << sec(10)
            << Time();
        // 6 + 5 s exceeds the 10 s media: the left trim is kept and the right one cut to 4 s.
        QTest::newRow("pair longer than the media")
            << "LeftRightTrimSize" << QVariant::fromValue(TimePair{sec(6), sec(5)}) << sec(6)
            << sec(4);
        // Within the media, but more than the old right trim leaves to the new left one.
        QTest::newRow("pair shifted to the left trim")
            << "LeftRightTrimSize" << QVariant::fromValue(TimePair{sec(8), sec(1)}) << sec(8)
            << sec(1);
        // Both negative values become zero.
        QTest::newRow("negative pair")
            << "LeftRightTrimSize" << QVariant::fromValue(TimePair{sec(-90), sec(-1)}) << Time()
            << Time();
    }
    void trimsBeyondTheMedia()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(Time, left);
        QFETCH(Time, right);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString clip = addTrimmedVideo(doc.data());
        QHash<QString, QVariant> announced;
        // Keeps the last announced value per key, which must match what the clip holds afterwards.
        connect(doc.data(), &Document::clipPropertyChanged, this,
                [&](const QString &, const QString &k, const QVariant &v) { announced[k] = v; });
        doc->setClipPropertyUndoable(clip, key, value);
        const QSharedPointer<DocClip> c = doc->clip(clip);
        QCOMPARE(c->leftTrim(), left);
        QCOMPARE(c->rightTrim(), right);
        // The duration follows the held trims, e.g. 10 − 6 − 4 = 0 s for the pair longer than the
        // media.
        QCOMPARE(c->duration(), sec(10) - left - right);
        for (const QString &k : announced.keys())
            QVERIFY2(announced.value(k) == c->property(k), qPrintable(k));
        doc->undoStack()->undo();
        // Undo returns to the 3 s trims set without undo.
        QCOMPARE(c->leftTrim(), sec(3));
        QCOMPARE(c->rightTrim(), sec(3));
        // Redo gives the clamped trims again, not the raw requested ones.
        doc->undoStack()->redo();
        QCOMPARE(c->leftTrim(), left);
        QCOMPARE(c->rightTrim(), right);
    }

    void failedCreateKeepsEmptyUuid()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        auto *cmd = new CreateClipCommand(doc.data(), Enums::VideoClip, doc->mainVideoTrack(),
                                          "{missing}", sec(0), sec(1));
        // Must come before the push, since the failing create logs this warning during push.
        QTest::ignoreMessage(QtWarningMsg, "Clip was not found in library");
        doc->undoStack()->push(cmd);
        // A create that finds nothing in the library leaves its uuid empty.
        QVERIFY(cmd->clipUuid().isEmpty());
        QSignalSpy spy(doc.data(), &Document::applyUiSnapshot);
        doc->undoStack()->undo();
        // Undoing the failed create sends no snapshot to apply.
        QCOMPARE(spy.count(), 0);
    }

    void createUndoRedoSameObjectAndRelease()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString uuid =
            doc->addClip(Enums::PhotoClip, doc->mainVideoTrack(), "{photo}", sec(0), sec(1));
        // A weak pointer watches the clip object without keeping it alive.
        QWeakPointer<DocClip> weak = doc->clip(uuid);
        doc->undoStack()->undo();
        QVERIFY(!doc->clip(uuid));
        // After undo the clip is gone from the document, but something still holds the object.
        QVERIFY(weak); // parked
        doc->undoStack()->redo();
        // Redo brings back the very same object, not a copy.
        QCOMPARE(doc->clip(uuid).data(), weak.toStrongRef().data());
        doc->undoStack()->undo();
        // Clearing the stack deletes its commands, after which nothing holds the clip.
        doc->undoStack()->clear();
        QVERIFY(!weak);
    }

    void trackIndexRereadsCurrentIndex()
    {
        Document doc(Enums::Pro, 1.0);
        const QString a = doc.addTrack(Enums::AudioTrack); // 1
        // The command moves the track from index 1 to index 5.
        doc.undoStack()->push(new TrackIndexCommand(&doc, a, 1, 5));
        QCOMPARE(doc.trackIndex(a), 5);
        // Set outside the stack, so the command does not know about index 7.
        doc.setTrackIndex(a, 7);
        doc.undoStack()->undo();
        // Undo still returns to the command's old index 1.
        QCOMPARE(doc.trackIndex(a), 1);
        doc.undoStack()->redo();
        // Redo yields 7, the index the track had when undo ran, not the pushed 5.
        QCOMPARE(doc.trackIndex(a), 7);
        // The text keeps the numbers given at construction.
        QCOMPARE(doc.undoStack()->text(0), QStringLiteral("Change audio track index from 1 to 5"));
    }

    // Undo and redo of a move that shifted other tracks signal the moved track only.
    void trackIndexUndoSignalsTheMovedTrackOnly()
    {
        Document doc(Enums::Pro, 1.0);
        const QString a = doc.addTrack(Enums::AudioTrack);
        const QString b = doc.addTrack(Enums::AudioTrack);
        const QString c = doc.addTrack(Enums::AudioTrack);
        // The map runs from index to track uuid; key() finds a track's index.
        const QMap<int, QString> before = doc.trackIndexMap();
        doc.setTrackIndexUndoable(c, before.key(a)); // a and b move up by one
        const QMap<int, QString> after = doc.trackIndexMap();
        QCOMPARE(after.key(b), before.key(b) + 1);
        QSignalSpy moved(&doc, &Document::trackIndexChanged);
        QSignalSpy added(&doc, &Document::trackAdded);
        QSignalSpy property(&doc, &Document::trackPropertyChanged);
        doc.undoStack()->undo();
        QCOMPARE(doc.trackIndexMap(), before);
        QCOMPARE(moved.count(), 1);
        // The arguments are the track's uuid, then its index before and after the undo.
        QCOMPARE(moved.at(0), (QVariantList{c, after.key(c), before.key(c)}));
        moved.clear();
        doc.undoStack()->redo();
        QCOMPARE(doc.trackIndexMap(), after);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0), (QVariantList{c, before.key(c), after.key(c)}));
        QCOMPARE(added.count(), 0);
        QCOMPARE(property.count(), 0);
    }

    void texts()
    {
        Document doc(Enums::Pro, 16.0 / 9.0);
        const QString tr = doc.addTrack(Enums::TransitionsTrack);
        // The text names the track kind and writes key=value.
        doc.setTrackPropertyUndoable(tr, "Muted", true);
        QCOMPARE(doc.undoStack()->text(0), QStringLiteral("Set transition track Muted=true"));
        // For an unknown track and null values the text says "undefined" and leaves the value
        // empty.
        TrackPropertyCommand unknown(&doc, "{x}", "Muted", QVariant(), QVariant());
        QCOMPARE(unknown.text(), QStringLiteral("Set undefined track Muted="));
        QScopedPointer<Document> p(DocTest::newProject(nullptr));
        const QString c =
            p->addClip(Enums::PhotoClip, p->mainVideoTrack(), "{photo}", sec(0), sec(1));
        const QString upper = p->addTrack(Enums::VideoTrack);
        p->moveClipToTrack(c, upper);
        // The move's text names the clip's kind.
        QCOMPARE(p->undoStack()->text(p->undoStack()->count() - 1),
                 QStringLiteral("Move photo clip between tracks"));
        // The add is the stack's first command in this project.
        QCOMPARE(p->undoStack()->text(0), QStringLiteral("Add clip"));
        p->deleteClip(c);
        QCOMPARE(p->undoStack()->undoText(), QStringLiteral("Remove clip"));
    }

    void snapshots()
    {
        Document doc(Enums::Pro, 16.0 / 9.0);
        QStringList log;
        int counter = 0;
        // Each save fills the snapshot with the next counter value, so the log shows which saved
        // snapshot each apply gets.
        connect(&doc, &Document::saveUiSnapshotRequest, &doc,
                [&](QVariant &snap, Enums::CommandType type, Enums::CommandState state) {
                    snap = ++counter;
                    log << QStringLiteral("save %1 %2").arg(int(type)).arg(int(state));
                });
        connect(&doc, &Document::applyUiSnapshot, &doc,
                [&](const QVariant &snap, Enums::CommandType type, Enums::CommandState state) {
                    log << QStringLiteral("apply %1 %2 %3")
                               .arg(snap.toInt())
                               .arg(int(type))
                               .arg(int(state));
                });
        doc.changeAspectRatio(1.0);
        QCOMPARE(doc.aspectRatio(), 1.0);
        doc.undoStack()->undo();
        QCOMPARE(doc.aspectRatio(), 16.0 / 9.0);
        doc.undoStack()->redo();
        // changeAspectRatio saves two snapshots, 1 and 2. Undo applies 2 then 1, and redo applies
        // 1 then 2, each with its own state value.
        QCOMPARE(log, (QStringList{"save 0 2", "save 0 3", "apply 2 0 0", "apply 1 0 1",
                                   "apply 1 0 2", "apply 2 0 3"}));
    }

    void commandOutlivesDocument()
    {
        QUndoStack stack;
        auto *doc = new Document(Enums::Pro, 16.0 / 9.0);
        // Both commands refer to a document that is deleted before they are undone or redone.
        stack.push(new DocAspectCommand(doc, 1.0));
        stack.push(new TrackPropertyCommand(doc, doc->mainVideoTrack(), "Muted", false, true));
        delete doc;
        stack.undo();
        stack.undo();
        stack.redo();
        // Two undos and one redo take the index 2 → 0 → 1, as with a living document.
        QCOMPARE(stack.index(), 1);
    }

    void editsThatChangeNothingPushNothing()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString main = doc->mainVideoTrack();
        const QString clip = doc->addClip(Enums::VideoClip, main, "{video}", sec(0), Time());
        const int count = doc->undoStack()->count();
        QTest::ignoreMessage(QtWarningMsg, "Clip was not found in library");
        // An unknown library id adds nothing and returns an empty uuid.
        QVERIFY(doc->addClip(Enums::VideoClip, main, "{unknown}", sec(0), sec(1)).isEmpty());
        doc->deleteClip("{unknown}");
        doc->setClipPropertyUndoable("{unknown}", "Volume", 3);
        // Volume 100 is the clip's current value, so setting it changes nothing.
        doc->setClipPropertyUndoable(clip, "Volume", 100);
        doc->moveClipToTrack("{unknown}", main);
        doc->moveClipToTrack(clip, main);
        // The main track is already at index 0, so no move is pushed.
        doc->setTrackIndexUndoable(main, 0);
        doc->setTrackIndexUndoable("{unknown}", 3);
        doc->setTrackPropertyUndoable(main, "Muted", false);
        doc->setTrackPropertyUndoable("{unknown}", "Muted", true);
        // Setting the current aspect ratio is no change either.
        doc->changeAspectRatio(doc->aspectRatio());
        QCOMPARE(doc->undoStack()->count(), count);
    }

    void durationUndoRestoresThroughRightTrim()
    {
        QScopedPointer<Document> doc(DocTest::newProject(nullptr));
        const QString clip =
            doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), "{video}", sec(0), Time());
        // Speed 3 comes first, so the duration below is changed on a clip already at that speed.
        doc->setClipPropertyUndoable(clip, "Speed", 3.0);
        const Time rightBefore = doc->clip(clip)->rightTrim();
        const Time before = doc->clip(clip)->duration();
        doc->setClipPropertyUndoable(clip, "ClipDuration", QVariant::fromValue(sec(1)));
        QCOMPARE(doc->clip(clip)->duration(), sec(1));
        doc->undoStack()->undo();
        QCOMPARE(doc->clip(clip)->duration(), before);
        // Undo must restore the right trim too, not only the duration.
        QCOMPARE(doc->clip(clip)->rightTrim(), rightBefore);
    }

    // Undo of every step, then redo of every step, restores each clip exactly.
    void undoRedoRestoresEverything_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("props") << QStringList{"add video",       "volume 80", "speed 3",
                                              "duration 1.2345", "left 2",    "pos 4"};
        QTest::newRow("structure")
            << QStringList{"add photo", "add video",   "move last", "delete first",
                           "add audio", "track index", "mute"};
        // "volume 80" then "volume 60" merge into one step, so the stack index stays and the state
        // at that index is overwritten.
        QTest::newRow("merges") << QStringList{"add video", "volume 80",  "volume 60", "speed 0",
                                               "speed -1",  "duration 3", "pair 1 2"};
        QTest::newRow("keys a clip lacks")
            << QStringList{"add photo", "trim 0 0", "trim 1 0", "add audio", "reverse", "speed 2"};
        QTest::newRow("aspect") << QStringList{"add video", "aspect 1", "crop remove",
                                               "aspect 0.5625", "delete first"};
    }
    void undoRedoRestoresEverything()
    {
        QFETCH(QStringList, steps);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr, Enums::Simple));
        const QString main = doc->mainVideoTrack();
        const QString upper = doc->addTrack(Enums::VideoTrack);
        const QString audio = doc->addTrack(Enums::AudioTrack);
        QStringList clips;
        QUndoStack *stack = doc->undoStack();
        // The state each edit left, by undo stack index (merges and macros keep the index).
        QMap<int, QMap<QString, QString>> states;
        states.insert(stack->index(), DocTest::undoSnapshotOf(doc.data()));
        for (const QString &step : steps) {
            const QStringList w = step.split(' ');
            // Each data row starts with an add, so later steps always find a last clip.
            const QString last = clips.isEmpty() ? QString() : clips.last();
            if (w[0] == "add") {
                const Enums::ClipType type = w[1] == "video"   ? Enums::VideoClip
                                             : w[1] == "photo" ? Enums::PhotoClip
                                                               : Enums::AudioClip;
                const QString lib = "{" + w[1] + "}";
                clips << doc->addClip(type, type == Enums::AudioClip ? audio : main, lib,
                                      sec(clips.size() * 30), sec(2));
            } else if (w[0] == "volume") {
                // The true argument makes successive volume edits mergeable.
                doc->setClipPropertyUndoable(last, "Volume", w[1].toInt(), true);
            } else if (w[0] == "speed") {
                doc->setClipPropertyUndoable(last, "Speed", w[1].toDouble());
            } else if (w[0] == "duration") {
                doc->setClipPropertyUndoable(last, "ClipDuration",
                                             QVariant::fromValue(sec(w[1].toDouble())));
            } else if (w[0] == "left") {
                doc->setClipPropertyUndoable(last, "LeftTrimSize",
                                             QVariant::fromValue(sec(w[1].toDouble())));
            } else if (w[0] == "pos") {
                doc->setClipPropertyUndoable(last, "ClipPos",
                                             QVariant::fromValue(sec(w[1].toDouble())));
            } else if (w[0] == "pair") {
                doc->setClipPropertyUndoable(
                    last, "PosDurationPair",
                    QVariant::fromValue(TimePair{sec(w[1].toDouble()), sec(w[2].toDouble())}));
            } else if (w[0] == "trim") {
                doc->setClipPropertyUndoable(
                    last, "LeftRightTrimSize",
                    QVariant::fromValue(TimePair{sec(w[1].toDouble()), sec(w[2].toDouble())}));
            } else if (w[0] == "reverse") {
                doc->setClipPropertyUndoable(last, "Reverse", true);
            } else if (w[0] == "move") {
                doc->moveClipToTrack(last, upper);
            } else if (w[0] == "delete") {
                // Deletes the first added clip; its uuid stays in the list, so later steps still
                // use the same last clip.
                doc->deleteClip(clips.first());
            } else if (w[0] == "track") {
                doc->setTrackIndexUndoable(audio, 0);
            } else if (w[0] == "mute") {
                doc->setTrackPropertyUndoable(audio, "Muted", true);
            } else if (w[0] == "aspect") {
                doc->changeAspectRatio(w[1].toDouble());
            } else if (w[0] == "crop") {
                CropLogic::writePreset(doc.data(), last, CropLogic::CropPreset::RemoveBlackBars);
            }
            // A step that merged or pushed nothing keeps the stack index, and its state replaces
            // the earlier one there.
            states.insert(stack->index(), DocTest::undoSnapshotOf(doc.data()));
        }
        const auto compareAtIndex = [&] {
            const QMap<QString, QString> now = DocTest::undoSnapshotOf(doc.data());
            const QMap<QString, QString> expected = states.value(stack->index());
            // Key by key first, so a failure names the differing key before the whole-map
            // comparison.
            for (auto it = expected.begin(); it != expected.end(); ++it)
                QCOMPARE(now.value(it.key()), it.value());
            QCOMPARE(now, expected);
        };
        // Down to the first state, then up to the last, each matched against the recorded state
        // for that index.
        while (stack->canUndo()) {
            stack->undo();
            compareAtIndex();
        }
        while (stack->canRedo()) {
            stack->redo();
            compareAtIndex();
        }
    }

    void simpleProjectAspectChange_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<int>("macroChildren");
        // A custom crop leaves the aspect change one plain command; a crop preset makes it a macro
        // with two children.
        QTest::newRow("custom preset: no macro") << true << 0;
        QTest::newRow("crop preset: macro") << false << 2;
    }
    void simpleProjectAspectChange()
    {
        QFETCH(bool, custom);
        QFETCH(int, macroChildren);
        QScopedPointer<Document> doc(DocTest::newProject(nullptr, Enums::Simple, 1.0));
        const QString clip =
            doc->addClip(Enums::VideoClip, doc->mainVideoTrack(), "{video}", sec(0), Time());
        if (custom) {
            // The custom crop is set without undo, so the stack count read below does not include
            // it.
            doc->setClipProperty(clip, "FrameScaleStrategy", QVariant::fromValue(Enums::Crop));
            doc->setClipProperty(clip, "CropRect", QRectF(0.1, 0.1, 0.3, 0.3));
        } else {
            CropLogic::writePreset(doc.data(), clip, CropLogic::CropPreset::RemoveBlackBars);
        }
        const int count = doc->undoStack()->count();
        doc->changeAspectRatio(16.0 / 9.0);
        // A clip using the remove-black-bars preset is switched to blurred bars by the ratio
        // change.
        if (!custom)
            QCOMPARE(CropLogic::readInfo(doc.data(), clip).preset,
                     CropLogic::CropPreset::BlurredBars);
        // Either way the aspect change is one step on the stack.
        QCOMPARE(doc->undoStack()->count(), count + 1);
        const QUndoCommand *top = doc->undoStack()->command(count);
        QCOMPARE(top->childCount(), macroChildren);
        QCOMPARE(top->text(), QStringLiteral("Change aspect ratio"));
    }
};

// Entry point macro for this test class; the moc include follows because the class is declared in
// this .cpp.
VVE_DOCUMENT_TEST_MAIN(TestUndoCommands)
#include "tst_undocommands.moc"
