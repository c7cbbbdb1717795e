/*
 * Exercises the simple-timeline edit commands and their navigator on a Storyboard fixture. Each
 * test builds a row of clips from a short string such as "P2 V C3", runs commands, and compares a
 * text layout of each clip's start and length in milliseconds with an expected string. The static
 * script turns steps like "tr 0" or "split 1 6000" into command calls wrapped in sb.run, and most
 * table rows go through edits(), which also matches the expected warning and demands that no
 * critical message appears. Further tests cover undo grouping and rollback, and audio silence
 * drags that stay one undo step until they are closed. Others cover owned and linked clips that
 * follow moves, trims and splits, and seeded random sequences that must undo and redo to exact
 * snapshots. The tests rely on initTestCase setting the default photo length to 3000 ms, and
 * photoLengthFromSetting sets it back.
 */
#include "document/shiftclipscommand.h"
#include "repositories/basemediarepository.h"
#include "shared/settingsprovider.h"
#include "storyboardfixture.h"
#include "ui/simpletimeline/clipdiagnosticstext.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

using DocTest::sec;

namespace {
// Library item used for every transition applied here; olderTransitionRecords also writes it into
// TransitionInfo.libraryUuid to stand in for records that name the item instead of a transition
// clip.
const QString Transition = QStringLiteral("{transition}");
}

// Qt Test case: each private slot is one test, and a slot ending in _data supplies the rows its
// namesake fetches with QFETCH. The static helpers are shared by several tests.
class TestSimpleTimelineCommands : public QObject
{
    Q_OBJECT

    // "tr 0" transition after clip 0; "none 0"; "all"; "add P 1" (type, index); "del 1";
    // "move 0 2"; each step is checked for one undo step and exact undo and redo.
    static void script(Storyboard &sb, const QString &ops)
    {
        // Steps are split on semicolons with empty parts skipped, so a trailing ';' is harmless;
        // words within a step are split on spaces.
        for (const QString &op : ops.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList w = op.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // QStringList::value gives an empty string for an absent word, and toInt turns that
            // into 0, so a short step still names clip 0.
            const QString name = w.value(0);
            if (name == QLatin1String("tr")) {
                // uuidAt maps a row index to a uuid as the row stands now, so the indexes in later
                // steps refer to the row left by the earlier steps.
                const QString uuid = sb.uuidAt(w.value(1).toInt());
                // Puts the Transition item on the clip's right side; on the last clip of a row the
                // table expects a refusal, because no clip follows it.
                sb.run([&] { sb.commands.applyTransitionToClip(uuid, Transition); });
            } else if (name == QLatin1String("none")) {
                const QString uuid = sb.uuidAt(w.value(1).toInt());
                sb.run([&] {
                    // NoneTransitionUuid removes the clip's right transition; on a clip without
                    // one the call leaves an empty group and no undo step (see
                    // emptyGroupPushesNothing).
                    sb.commands.applyTransitionToClip(uuid,
                                                      SimpleTimelineCommands::NoneTransitionUuid);
                });
            } else if (name == QLatin1String("all")) {
                // Covers every neighbouring pair of the row; a row of one clip has no pair, and
                // its layout stays as it was.
                sb.run([&] { sb.commands.applyTransitionToAll(sb.row, Transition); });
            } else if (name == QLatin1String("add")) {
                // The type letter is the first character of the second word (P, V or C), mapped by
                // typeOf and libraryOf below.
                const QChar t = w.value(1).at(0);
                // An index of -1, or any index past the end, appends to the row according to the
                // add rows of the table.
                const int index = w.value(2).toInt();
                // An optional fourth word gives a length in seconds; without it a default Time()
                // is passed. The table expects photos then to take the 3000 ms default and videos
                // their 10000 ms media, even when a length is given.
                const Time d = w.size() > 3 ? sec(w.value(3).toDouble()) : Time();
                sb.run([&] {
                    sb.commands.createClip(sb.row, Storyboard::typeOf(t), Storyboard::libraryOf(t),
                                           d, index);
                });
            } else if (name == QLatin1String("del")) {
                const QString uuid = sb.uuidAt(w.value(1).toInt());
                sb.run([&] { sb.commands.deleteClip(uuid); });
            } else if (name == QLatin1String("move")) {
                // from is passed to moveClip as the claimed old index; if it is not the clip's
                // place, the move is refused (moveStaleIndexRefused).
                const int from = w.value(1).toInt();
                const QString uuid = sb.uuidAt(from);
                sb.run([&] { sb.commands.moveClip(uuid, from, w.value(2).toInt()); });
            } else if (name == QLatin1String("split")) {
                const QString uuid = sb.uuidAt(w.value(1).toInt());
                // Milliseconds may carry a fraction, and the cast keeps the remaining ticks; the
                // table expects the command to cut them to whole milliseconds, so 4000.5 splits at
                // 4000 and 0.5 lands on the start edge.
                const Time at(qint64(w.value(2).toDouble() * Time::TicksPerMsec));
                sb.run([&] { sb.commands.splitClip(uuid, at); });
            } else if (name == QLatin1String("dup")) {
                const QString uuid = sb.uuidAt(w.value(1).toInt());
                sb.run([&] { sb.commands.duplicateClip(uuid); });
            } else if (name == QLatin1String("trim")) {
                const QString uuid = sb.uuidAt(w.value(1).toInt());
                // Left and right trims in whole milliseconds; a leading minus parses, so negative
                // trims reach the command and are refused there.
                const TimePair trims{Time::fromMsec(w.value(2).toLongLong()),
                                     Time::fromMsec(w.value(3).toLongLong())};
                sb.run([&] { sb.commands.applyTrim(uuid, trims); });
            } else if (name == QLatin1String("setspeed")) {
                const QString uuid = sb.uuidAt(w.value(1).toInt());
                // New speed for a video; the table expects the length to become media over speed,
                // e.g. 10000 ms at speed 2 gives 5000 ms.
                sb.run([&] { sb.commands.applySpeed(uuid, w.value(2).toDouble()); });
            } else if (name == QLatin1String("dur")) {
                const QString uuid = sb.uuidAt(w.value(1).toInt());
                sb.run([&] {
                    // Only photo and colour clips take a duration; the table expects trimmable
                    // clips and a zero length to be refused.
                    sb.commands.applyDurationToClip(uuid, Time::fromMsec(w.value(2).toLongLong()));
                });
            } else if (name == QLatin1String("durall")) {
                sb.run([&] {
                    // The table expects every photo and colour clip of the row to take this
                    // length, while videos keep their own.
                    sb.commands.applyDurationToAll(sb.row, Time::fromMsec(w.value(1).toLongLong()));
                });
            } else if (name == QLatin1String("speed")) {
                // Set-up only: the speed as stored, without the command.
                sb.doc->setClipPropertyUndoable(sb.uuidAt(w.value(1).toInt()),
                                                ClipProperties::Speed, w.value(2).toDouble());
            } else {
                // QFAIL returns from script only; the caller notices through
                // QTest::currentTestFailed.
                QFAIL(qPrintable(QStringLiteral("unknown step ") + op));
            }
            // Checks inside sb.run fail the test without returning from here, so the loop stops to
            // keep later steps from running on a broken row.
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    // Every test starts with a 3000 ms default photo length; rows such as "add P 0" expect +3000,
    // and photoLengthFromSetting puts this value back after it changes it.
    void initTestCase() { SettingsProvider::instance()->set_defPhotoDurationMsec(3000); }

    // ---- navigator ----------------------------------------------------------------------

    void navigator()
    {
        Storyboard sb;
        // A 2 s photo, a 10 s video and a 3 s colour clip, so the row ends at 15 s.
        sb.build(QStringLiteral("P2 V C3"));
        SimpleTimelineNavigator &n = sb.navigator;
        QCOMPARE(n.document(), sb.doc.data());
        QCOMPARE(n.clipAt(sb.row, 1)->type(), Enums::VideoClip);
        // Indexes out of range on either side give a null clip rather than being clamped.
        QVERIFY(!n.clipAt(sb.row, -1));
        QVERIFY(!n.clipAt(sb.row, 3));
        QCOMPARE(n.insertionTime(sb.row, 0), Time());
        // Insertion time at an index is the end of the clip before it: 2 s + 10 s = 12 s.
        QCOMPARE(n.insertionTime(sb.row, 2), sec(12));
        // Both -1 and an index past the end mean the track end, 15 s.
        QCOMPARE(n.insertionTime(sb.row, -1), sec(15));
        QCOMPARE(n.insertionTime(sb.row, 9), sec(15));
        QCOMPARE(n.trackEnd(sb.row), sec(15));
        // An unknown track uuid gives a zero Time rather than a failure.
        QCOMPARE(n.trackEnd(QStringLiteral("{nope}")), Time());
        QCOMPARE(n.prevClip(sb.uuidAt(1))->uuid(), sb.uuidAt(0));
        QVERIFY(!n.prevClip(sb.uuidAt(0)));
        QCOMPARE(n.nextClip(sb.uuidAt(1))->uuid(), sb.uuidAt(2));
        QVERIFY(!n.nextClip(sb.uuidAt(2)));
        // Index 2 is the colour clip, which counts with photos; the video at index 1 does not, and
        // a null clip gives false.
        QVERIFY(n.isPhotoOrColorClip(n.clipAt(sb.row, 2)));
        QVERIFY(!n.isPhotoOrColorClip(n.clipAt(sb.row, 1)));
        QVERIFY(!n.isPhotoOrColorClip({}));
        // isSilenceClip takes a null pointer and answers false.
        QVERIFY(!n.isSilenceClip(QSharedPointer<const DocClip>()));
        // No transition has been applied yet, so the first clip has no right transition clip.
        QVERIFY(!n.rightTransitionClip(sb.uuidAt(0)));
        sb.run([&] { sb.commands.applyTransitionToClip(sb.uuidAt(1), Transition); });
        // Once a transition is applied after clip 1, the navigator finds the transition clip on
        // that clip's right side.
        QCOMPARE(n.rightTransitionClip(sb.uuidAt(1))->type(), Enums::TransitionClip);
        // After the document is destroyed, the navigator's queries answer null and zero.
        sb.doc.reset();
        QVERIFY(!n.document());
        QVERIFY(!n.clipAt(QString(), 0));
        QCOMPARE(n.trackEnd(QString()), Time());
    }

    // ---- groups -------------------------------------------------------------------------

    void groupsWithoutDocument()
    {
        // Commands with no document set.
        SimpleTimelineCommands commands;
        MessageCapture log;
        // Without a document beginGroup does not activate a group, and the endGroup after it
        // raises no critical about depth.
        commands.beginGroup(QStringLiteral("x"));
        QVERIFY(!commands.isGroupActive());
        commands.endGroup();
        QVERIFY(!commands.isGroupActive());
        QVERIFY(log.criticals.isEmpty());
        QVERIFY(!commands.isAudioSilenceChangeActive());
    }

    void unmatchedEndChangesNothing()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P2"));
        QUndoStack *stack = sb.doc->undoStack();
        // A macro opened straight on the document, outside the commands' own group counting.
        sb.doc->beginMacro(QStringLiteral("outer"));
        {
            MessageCapture log;
            // endGroup with no matching beginGroup reports depth -1 as a critical and leaves the
            // document's macro open.
            sb.commands.endGroup();
            QCOMPARE(log.criticals, QStringList{QStringLiteral("Group depth is negative! -1")});
        }
        // The macro opened by someone else is still open and takes the next change.
        sb.doc->setClipPropertyUndoable(sb.uuidAt(0), ClipProperties::ClipDuration,
                                        QVariant::fromValue(sec(4)));
        sb.doc->endMacro();
        // Closing the outer macro yields one step with the duration change as its only child,
        // which shows the macro stayed open across the unmatched endGroup.
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->command(0)->childCount(), 1);
        QVERIFY(!sb.commands.isGroupActive());
    }

    void emptyGroupPushesNothing()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P2 P2"));
        sb.commands.beginGroup(QStringLiteral("outer"));
        // Groups nest by depth: the inner endGroup leaves the outer group active, and only the
        // outer endGroup closes it.
        sb.commands.beginGroup(QStringLiteral("inner"));
        QVERIFY(sb.commands.isGroupActive());
        sb.commands.endGroup();
        QVERIFY(sb.commands.isGroupActive());
        sb.commands.endGroup();
        // A group with no changes leaves neither an undo step nor a redo entry.
        QCOMPARE(sb.doc->undoStack()->count(), 0);
        QVERIFY(!sb.doc->undoStack()->canRedo());
        // The None item on a clip without a transition is such an empty group.
        sb.run([&] {
            sb.commands.applyTransitionToClip(sb.uuidAt(0),
                                              SimpleTimelineCommands::NoneTransitionUuid);
        });
        QCOMPARE(sb.doc->undoStack()->count(), 0);
    }

    void helpersNeedGroup()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P2 P2"));
        const auto clip = sb.doc->clip(sb.uuidAt(0));
        MessageCapture log;
        // All three helper forms (one clip, from a time, a time range) refuse outside a group, one
        // warning each, in call order.
        sb.commands.moveClip_helper(clip, sec(1));
        sb.commands.moveClips_helper(sb.row, Time(), sec(1), {});
        sb.commands.moveClips_helper(sb.row, TimePair{Time(), sec(9)}, sec(1), {});
        QCOMPARE(
            log.warnings,
            QStringList(
                {QStringLiteral("moveClip_helper() FAILED! Need active undo group started"),
                 QStringLiteral("moveClips_helper(from) FAILED! Need active undo group started"),
                 QStringLiteral(
                     "moveClips_helper(range) FAILED! Need active undo group started")}));
        // Nothing moved: both 2 s photos are where build put them.
        QCOMPARE(sb.layout(), QStringLiteral("P0+2000 P2000+2000 |"));
        log.warnings.clear();
        sb.commands.beginGroup(QStringLiteral("g"));
        // Inside a group an empty track and a null clip are refused before any change, so the
        // group closes empty and pushes no step.
        sb.commands.moveClips_helper(QString(), Time(), sec(1), {});
        sb.commands.moveClip_helper({}, sec(1));
        sb.commands.endGroup();
        QCOMPARE(log.warnings,
                 QStringList({QStringLiteral("moveClips_helper(from) FAILED! Empty trackUuid"),
                              QStringLiteral("moveClip_helper() FAILED! Null source")}));
        QCOMPARE(sb.doc->undoStack()->count(), 0);
    }

    // A range holding both neighbours of a transition moves the transition clip once; a clip
    // starting at the range end stays.
    void moveClipsMovesTransitionOnce_data()
    {
        QTest::addColumn<int>("fromMs");
        QTest::addColumn<int>("toMs");
        QTest::addColumn<QString>("expected");
        // Whole row shifted by 1000 ms: every clip moves, and the transition, which both of its
        // neighbours reach, moves once, from 5000 to 6000.
        QTest::newRow("whole row")
            << 0 << 99000 << "P1000+6000 P6000+6000 P12000+6000 | T6000+1000";
        // The range ends at 11000, where the third clip starts, so that clip stays at 11000 while
        // the first two move.
        QTest::newRow("range end excludes the last")
            << 0 << 11000 << "P1000+6000 P6000+6000 P11000+6000 | T6000+1000";
    }
    void moveClipsMovesTransitionOnce()
    {
        QFETCH(int, fromMs);
        QFETCH(int, toMs);
        QFETCH(QString, expected);
        Storyboard sb;
        sb.build(QStringLiteral("P6 P6 P6"));
        sb.run([&] { sb.commands.applyTransitionToClip(sb.uuidAt(0), Transition); });
        // The 1000 ms transition overlaps clips 0 and 1, which pulls clip 1 back to 5000 and clip
        // 2 to 11000.
        QCOMPARE(sb.layout(), QStringLiteral("P0+6000 P5000+6000 P11000+6000 | T5000+1000"));
        // After a bare helper shift the row starts at 1000 ms instead of 0, so the fixture's
        // invariant checks are turned off for this test.
        sb.checkInvariants = false;
        sb.run([&] {
            sb.commands.beginGroup(QStringLiteral("shift"));
            sb.commands.moveClips_helper(
                sb.row, TimePair{Time::fromMsec(fromMs), Time::fromMsec(toMs)}, sec(1), {});
            sb.commands.endGroup();
        });
        QCOMPARE(sb.layout(), expected);
    }

    // The clip's owned and linked clips follow it; its transition clip does not.
    void moveClipHelperTakesOwnedClips()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P6 P6"));
        sb.checkInvariants = false;
        // The second clip, spanning 6 s to 12 s.
        const QString owner = sb.uuidAt(1);
        const QString effects = sb.doc->effectTrackAbove(sb.row);
        const QString above = sb.doc->videoTrackAbove(sb.row);
        // An effect clip over the owner's whole span.
        const QString effect =
            sb.doc->addClip(Enums::EffectClip, effects, QStringLiteral("{effect}"), sec(6), sec(6));
        // A photo on the track above, starting 1 s into the owner and lasting 2 s.
        const QString sticker =
            sb.doc->addClip(Enums::PhotoClip, above, QStringLiteral("{photo}"), sec(7), sec(2));
        // The effect is listed as owned through VideoEffects; the photo is linked through
        // LinkedClips.
        sb.doc->setClipPropertyUndoable(owner, ClipProperties::VideoEffects, QStringList{effect});
        sb.doc->setClipPropertyUndoable(owner, ClipProperties::LinkedClips, QStringList{sticker});
        sb.run([&] {
            sb.commands.beginGroup(QStringLiteral("m"));
            sb.commands.moveClip_helper(sb.doc->clip(owner), sec(2));
            sb.commands.endGroup();
        });
        // A 2 s move puts the owner and its effect at 8 s and the linked photo at 9 s, keeping its
        // 1 s offset.
        QCOMPARE(sb.doc->clip(owner)->position(), sec(8));
        QCOMPARE(sb.doc->clip(effect)->position(), sec(8));
        QCOMPARE(sb.doc->clip(sticker)->position(), sec(9));
    }

    // Linked clips are cut to the owner's span; those wholly outside (touching counts) go.
    void fitLinkedClips_data()
    {
        QTest::addColumn<int>("shiftMs");
        QTest::addColumn<QString>("expected");
        // The owner spans 0 to 6000: 4+2 stays, 5+3 is cut to end at 6000, and 9+2 and 10+1 lie
        // outside and are removed.
        QTest::newRow("no shift") << 0 << "P4000+2000 P5000+1000";
        // Shifted by -3000, the spans become 1+2, 2+3, 6+2 and 7+1; 6+2 starts at the owner's end,
        // which counts as outside, so two clips remain, both whole.
        QTest::newRow("shift left") << -3000 << "P1000+2000 P2000+3000";
    }
    void fitLinkedClips()
    {
        QFETCH(int, shiftMs);
        QFETCH(QString, expected);
        Storyboard sb;
        sb.build(QStringLiteral("P6"));
        const QString owner = sb.uuidAt(0);
        const QString above = sb.doc->videoTrackAbove(sb.row);
        QStringList linked;
        // inside, overlapping the end, touching the end, ending at the owner's start
        for (const auto &span :
             {qMakePair(4, 2), qMakePair(5, 3), qMakePair(9, 2), qMakePair(10, 1)})
            linked << sb.doc->addClip(Enums::PhotoClip, above, QStringLiteral("{photo}"),
                                      sec(span.first), sec(span.second));
        // Set-up changes are cleared from the stack so the fit is the only step sb.run sees.
        sb.doc->setClipPropertyUndoable(owner, ClipProperties::LinkedClips, linked);
        sb.doc->undoStack()->clear();
        sb.run([&] {
            sb.commands.beginGroup(QStringLiteral("fit"));
            sb.commands.fitLinkedClips_helper(sb.doc->clip(owner), Time::fromMsec(shiftMs));
            sb.commands.endGroup();
        });
        QStringList kept;
        // Reads the clips that survive on the track above, in time order.
        for (const QString &uuid : sb.doc->sortedClipsOfTrack(above))
            kept << Storyboard::span(sb.doc->clip(uuid));
        QCOMPARE(kept.join(QLatin1Char(' ')), expected);
        const QStringList left =
            sb.doc->clip(owner)->property(ClipProperties::LinkedClips).toStringList();
        // The owner's list is pruned to the two kept clips, and each uuid left in it names an
        // existing clip.
        QCOMPARE(left.size(), 2);
        for (const QString &uuid : left)
            QVERIFY(sb.doc->clip(uuid));
    }

    // ---- transitions --------------------------------------------------------------------

    void transitionDuration_data()
    {
        QTest::addColumn<int>("leftMs");
        QTest::addColumn<int>("rightMs");
        QTest::addColumn<int>("expectedMs");
        // Both clips are 6000 ms: 0.33 × 6000 = 1980 exceeds the 1000 ms default, so 1000 is
        // expected.
        QTest::newRow("default is shorter") << 6000 << 6000 << 1000;
        // 2000 × 0.33 = 660.
        QTest::newRow("a third of short clips") << 2000 << 2000 << 660;
        QTest::newRow("the shorter decides") << 2000 << 10000 << 660;
        // 1500 × 0.33 = 495: the shorter clip decides, whichever side it is on.
        QTest::newRow("right shorter") << 10000 << 1500 << 495;
        // A zero-length left clip gives a zero-length transition.
        QTest::newRow("left of zero") << 0 << 6000 << 0;
    }
    void transitionDuration()
    {
        QFETCH(int, leftMs);
        QFETCH(int, rightMs);
        QFETCH(int, expectedMs);
        Storyboard sb;
        QCOMPARE(sb.commands.transitionDuration(Transition, Time::fromMsec(leftMs),
                                                Time::fromMsec(rightMs)),
                 Time::fromMsec(expectedMs));
    }

    // ---- editing scripts ----------------------------------------------------------------

    void edits_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("expected");
        // The warning is matched as a prefix of some logged warning; an empty string means none is
        // required.
        QTest::addColumn<QString>("warning");

        // The 1000 ms overlap pulls the second clip from 6000 back to 5000.
        QTest::newRow("transition between photos") << "P6 P6"
                                                   << "tr 0"
                                                   << "P0+6000 P5000+6000 | T5000+1000"
                                                   << "";
        // The transition between clips 1 and 2 is 2000 × 0.33 = 660, so clip 2 starts at 4000 −
        // 660 = 3340.
        QTest::newRow("transition between short photos")
            << "P2 P2 P2"
            << "tr 1"
            << "P0+2000 P2000+2000 P3340+2000 | T3340+660"
            << "";
        // Applying the same transition again replaces it, and its length stays 1000.
        QTest::newRow("replace keeps length") << "P6 P6"
                                              << "tr 0;tr 0"
                                              << "P0+6000 P5000+6000 | T5000+1000"
                                              << "";
        // After both transitions clip 2 sat at 10000; removing clip 0's transition lets clip 1
        // return to 6000 and moves clip 2 and its transition to 11000.
        QTest::newRow("none removes") << "P6 P6 P6"
                                      << "tr 0;tr 1;none 0"
                                      << "P0+6000 P6000+6000 P11000+6000 | T11000+1000"
                                      << "";
        // The last clip has no clip after it to transition into.
        QTest::newRow("last clip refused")
            << "P6 P6"
            << "tr 1"
            << "P0+6000 P6000+6000 |"
            << "applyTransitionToClip() FAILED! Can't apply transtion to last clip (there is no "
               "transition destination)";
        // P6 and V get 1000 ms; V and C3 get 3000 × 0.33 = 990, so the colour clip starts at 5000
        // + 10000 − 990 = 14010.
        QTest::newRow("to all") << "P6 V C3"
                                << "all"
                                << "P0+6000 V5000+10000 C14010+3000 | T5000+1000 T14010+990"
                                << "";
        // A 2 ms colour clip leaves no positive transition length, so the row stays as it was.
        QTest::newRow("transition of no length refused")
            << "C0.002 P2"
            << "tr 0"
            << "C0+2 P2+2000 |"
            << "applyTransitionToClip() FAILED! Transition duration is not positive";
        // A single clip has no pair, so "all" changes nothing and warns of nothing.
        QTest::newRow("to all of one clip") << "P6"
                                            << "all"
                                            << "P0+6000 |"
                                            << "";

        // The new photo at index 0 takes the 3000 ms default and pushes the others right.
        QTest::newRow("add photo at 0") << "P2 V"
                                        << "add P 0"
                                        << "P0+3000 P3000+2000 V5000+10000 |"
                                        << "";
        // -1 appends after the video, which ends at 12000.
        QTest::newRow("add appends at -1") << "P2 V"
                                           << "add P -1"
                                           << "P0+2000 V2000+10000 P12000+3000 |"
                                           << "";
        QTest::newRow("add past end appends") << "P2"
                                              << "add C 7"
                                              << "P0+2000 C2000+3000 |"
                                              << "";
        // An empty build string gives an empty row; the video takes its 10000 ms media length.
        QTest::newRow("add into empty row") << ""
                                            << "add V 0"
                                            << "V0+10000 |"
                                            << "";
        QTest::newRow("add video of no length in the middle") << "P2 C3"
                                                              << "add V 1"
                                                              << "P0+2000 V2000+10000 C12000+3000 |"
                                                              << "";
        // The fourth word asks for 4 s, yet the video keeps its 10000 ms media length.
        QTest::newRow("add video of given length uses its media") << "P2"
                                                                  << "add V 1 4"
                                                                  << "P0+2000 V2000+10000 |"
                                                                  << "";
        // The 3000 ms photo lands between the pair, and each side gets 3000 × 0.33 = 990: it
        // starts at 6000 − 990 = 5010 and the last clip at 5010 + 3000 − 990 = 7020.
        QTest::newRow("add between a transition gives two")
            << "P6 P6"
            << "tr 0;add P 1"
            << "P0+6000 P5010+3000 P7020+6000 | T5010+990 T7020+990"
            << "";
        // -1 on an empty row adds at the start like any other index.
        QTest::newRow("add invalid index of empty row") << ""
                                                        << "add P -1"
                                                        << "P0+3000 |"
                                                        << "";

        // With the middle clip deleted, clips 0 and 2 meet and keep one 1000 ms transition between
        // them.
        QTest::newRow("delete middle keeps left transition") << "P6 P6 P6"
                                                             << "tr 0;tr 1;del 1"
                                                             << "P0+6000 P5000+6000 | T5000+1000"
                                                             << "";
        QTest::newRow("delete only clip") << "P6"
                                          << "del 0"
                                          << "|"
                                          << "";
        // Deleting the first clip also drops its right transition, and the rest closes up to 0.
        QTest::newRow("delete first") << "P6 P2 V"
                                      << "tr 0;del 0"
                                      << "P0+2000 V2000+10000 |"
                                      << "";

        QTest::newRow("move first to last") << "P1 P2 P3"
                                            << "move 0 2"
                                            << "P0+2000 P2000+3000 P5000+1000 |"
                                            << "";
        QTest::newRow("move last to first") << "P1 P2 P3"
                                            << "move 2 0"
                                            << "P0+3000 P3000+1000 P4000+2000 |"
                                            << "";
        // The moved clip keeps its right transition, now toward the last clip: the moved clip ends
        // at 15000, so the last clip starts at 14000.
        QTest::newRow("move takes transitions along")
            << "P6 P6 P3 P6"
            << "tr 0;move 0 2"
            << "P0+6000 P6000+3000 P9000+6000 P14000+6000 | T14000+1000"
            << "";
        // An equal old and new index is refused rather than pushing an empty step.
        QTest::newRow("move same index refused") << "P1 P2"
                                                 << "move 1 1"
                                                 << "P0+1000 P1000+2000 |"
                                                 << "moveClip() FAILED! oldIndex == newIndex == 1";
        QTest::newRow("move negative new index refused")
            << "P1 P2"
            << "move 1 -1"
            << "P0+1000 P1000+2000 |"
            << "moveClip() FAILED! invalid newIndex -1";
    }
    void splitAndDuplicate_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("warning");
        // The video at 2000..12000 split at 6000 gives parts of 4000 and 6000.
        QTest::newRow("split video") << "P2 V"
                                     << "split 1 6000"
                                     << "P0+2000 V2000+4000 V6000+6000 |"
                                     << "";
        // Speed 2 is only stored; the split measures the parts at that speed: 10 s of media is 5
        // s, and a split at 2 s gives 2000 and 3000.
        QTest::newRow("split at speed 2") << "V"
                                          << "speed 0 2;split 0 2000"
                                          << "V0+2000 V2000+3000 |"
                                          << "";
        // A stored speed of 0 is treated as 1, so the 10 s video splits into 4000 and 6000.
        QTest::newRow("speed 0 counts as 1") << "V"
                                             << "speed 0 0;split 0 4000"
                                             << "V0+4000 V4000+6000 |"
                                             << "";
        // The half millisecond is dropped before splitting.
        QTest::newRow("time cut to milliseconds") << "V"
                                                  << "split 0 4000.5"
                                                  << "V0+4000 V4000+6000 |"
                                                  << "";
        // 2000 is where the video starts.
        QTest::newRow("at start refused") << "P2 V"
                                          << "split 1 2000"
                                          << "P0+2000 V2000+10000 |"
                                          << "splitClip() FAILED! Trying to split at clip edge";
        QTest::newRow("at end refused") << "V"
                                        << "split 0 10000"
                                        << "V0+10000 |"
                                        << "splitClip() FAILED! Trying to split at clip edge";
        // 0.5 ms is cut to 0, which is the start edge.
        QTest::newRow("just after the start refused after cutting")
            << "V"
            << "split 0 0.5"
            << "V0+10000 |"
            << "splitClip() FAILED! Trying to split at clip edge";
        // The transition covers 9000..10000 of the left video; 9500 falls inside it and is refused
        // like an edge.
        QTest::newRow("inside right transition refused")
            << "V V"
            << "tr 0;split 0 9500"
            << "V0+10000 V9000+10000 | T9000+1000"
            << "splitClip() FAILED! Trying to split at clip edge";
        // Photos cannot be split.
        QTest::newRow("photo refused")
            << "P6"
            << "split 0 2000"
            << "P0+6000 |"
            << "splitClip() FAILED! Trying to split non'splittable clip Enums::PhotoClip";
        // The right part takes over the transition, so the second video stays at 9000.
        QTest::newRow("right transition moves to the copy")
            << "V V"
            << "tr 0;split 0 4000"
            << "V0+4000 V4000+6000 V9000+10000 | T9000+1000"
            << "";
        // The copy is placed right after its source, and the next clip moves on by 2 s.
        QTest::newRow("duplicate") << "P2 P3"
                                   << "dup 0"
                                   << "P0+2000 P2000+2000 P4000+3000 |"
                                   << "";
        // With a stored speed of 2, both the source and the copy come out 5000 ms long.
        QTest::newRow("duplicate trimmed video at speed 2") << "V"
                                                            << "speed 0 2;dup 0"
                                                            << "V0+5000 V5000+5000 |"
                                                            << "";
        // Source and copy each end with a 1000 ms transition: one between source and copy, one
        // between copy and the old second clip.
        QTest::newRow("duplicate with transition")
            << "P6 P6"
            << "tr 0;dup 0"
            << "P0+6000 P5000+6000 P10000+6000 | T5000+1000 T10000+1000"
            << "";
    }
    // Runs edits() on its own table, which has the same columns as edits_data.
    void splitAndDuplicate() { edits(); }

    void lengths_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("warning");
        // Speed 2 halves the 10 s video to 5 s; trimming 1000 from each end leaves 8000 ms of
        // media, 4000 on the timeline.
        QTest::newRow("trim at speed 2") << "V P2"
                                         << "setspeed 0 2;trim 0 1000 1000"
                                         << "V0+4000 P4000+2000 |"
                                         << "";
        // The transition between V and the last photo is 660; after trimming to 3000 and back, the
        // photo starts at 2000 + 10000 − 660 = 11340.
        QTest::newRow("trim longer re-fits transition")
            << "P2 V P2"
            << "tr 1;trim 1 7000 0;trim 1 0 0"
            << "P0+2000 V2000+10000 P11340+2000 | T11340+660"
            << "";
        // Trims equal to the current ones are accepted and change nothing.
        QTest::newRow("same trims change nothing") << "V"
                                                   << "trim 0 0 0"
                                                   << "V0+10000 |"
                                                   << "";
        QTest::newRow("negative trim refused") << "V"
                                               << "trim 0 -1000 0"
                                               << "V0+10000 |"
                                               << "applyTrim() FAILED! Invalid trims";
        // 6000 + 4000 would use all 10000 ms of media, leaving none to show.
        QTest::newRow("trim leaving no media refused") << "V"
                                                       << "trim 0 6000 4000"
                                                       << "V0+10000 |"
                                                       << "applyTrim() FAILED! Invalid trims";
        QTest::newRow("speed") << "V P2"
                               << "setspeed 0 2"
                               << "V0+5000 P5000+2000 |"
                               << "";
        // Speed 4 shortens the video to 2500; its transition becomes 2500 × 0.33 = 825, and the
        // photo moves to 2500 − 825 = 1675.
        QTest::newRow("speed refits transitions") << "V P6"
                                                  << "tr 0;setspeed 0 4"
                                                  << "V0+2500 P1675+6000 | T1675+825"
                                                  << "";
        // Setting the speed the clip already has gives no step and no warning.
        QTest::newRow("same speed opens no group") << "V"
                                                   << "setspeed 0 1"
                                                   << "V0+10000 |"
                                                   << "";
        QTest::newRow("speed 0 refused") << "V"
                                         << "setspeed 0 0"
                                         << "V0+10000 |"
                                         << "applySpeed() FAILED! Invalid speed";
        QTest::newRow("negative speed refused") << "V"
                                                << "setspeed 0 -2"
                                                << "V0+10000 |"
                                                << "applySpeed() FAILED! Invalid speed";
        QTest::newRow("speed of a photo refused")
            << "P2"
            << "setspeed 0 2"
            << "P0+2000 |"
            << "applySpeed() FAILED! Trying to apply speed to non'video clip Enums::PhotoClip";
        QTest::newRow("photo duration") << "P2 V"
                                        << "dur 0 5000"
                                        << "P0+5000 V5000+10000 |"
                                        << "";
        // The middle photo at 2000 shortens both of its transitions to 660: it starts at 6000 −
        // 660 = 5340, and the last clip at 5340 + 2000 − 660 = 6680.
        QTest::newRow("shorter photo between transitions")
            << "P6 P6 P6"
            << "tr 0;tr 1;dur 1 2000"
            << "P0+6000 P5340+2000 P6680+6000 | T5340+660 T6680+660"
            << "";
        QTest::newRow("video duration refused")
            << "V"
            << "dur 0 5000"
            << "V0+10000 |"
            << "applyDurationToClip() FAILED! Can't change duration of trimmable clip, use "
               "applyTrim() instead";
        // The warning prints the zero length as 00:00.
        QTest::newRow("zero duration refused") << "P2"
                                               << "dur 0 0"
                                               << "P0+2000 |"
                                               << "applyDurationToClip() FAILED! Can't apply 00:00";
        // The photo and the colour clip get 4000, while the video keeps its 10000 and moves to
        // 4000.
        QTest::newRow("duration to all") << "P2 V C3"
                                         << "durall 4000"
                                         << "P0+4000 V4000+10000 C14000+4000 |"
                                         << "";
        // The photo is already 4000 and the video is left alone, so nothing changes.
        QTest::newRow("duration to all already there") << "P4 V"
                                                       << "durall 4000"
                                                       << "P0+4000 V4000+10000 |"
                                                       << "";
    }
    // Runs edits() on its own table, which has the same columns as edits_data.
    void lengths() { edits(); }

    void edits()
    {
        QFETCH(QString, row);
        QFETCH(QString, ops);
        QFETCH(QString, expected);
        QFETCH(QString, warning);
        Storyboard sb;
        sb.build(row);
        // MessageCapture must exist before the script runs so it collects the warnings and
        // criticals of every step.
        MessageCapture log;
        script(sb, ops);
        // A failed step returns early, so the layout comparison does not hide the first failure.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(sb.layout(), expected);
        sb.checkRow();
        if (!warning.isEmpty())
            QVERIFY2(std::any_of(log.warnings.cbegin(), log.warnings.cend(),
                                 [&](const QString &m) { return m.startsWith(warning); }),
                     qPrintable((log.warnings + log.criticals).join(QLatin1Char('\n'))));
        // Refusals are warnings; a critical fails any row.
        QVERIFY2(log.criticals.isEmpty(), qPrintable(log.criticals.join(QLatin1Char('\n'))));
    }

    void loop_data()
    {
        QTest::addColumn<bool>("silence");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("steps");
        // Turning loop on pushes one step; asking for off when it is already off pushes none.
        QTest::newRow("switch on") << false << true << 1;
        QTest::newRow("already off") << false << false << 0;
    }
    void loop()
    {
        QFETCH(bool, loop);
        QFETCH(int, steps);
        Storyboard sb;
        const QString music = sb.doc->addClip(Enums::AudioClip, sb.doc->mainAudioTrack(true),
                                              QStringLiteral("{audio}"), Time(), sec(20));
        // Set-up steps are cleared so the count below measures only applyLoop.
        sb.doc->undoStack()->clear();
        sb.run([&] { sb.commands.applyLoop(music, loop); });
        QCOMPARE(sb.doc->undoStack()->count(), steps);
        QCOMPARE(sb.doc->clip(music)->property(ClipProperties::Loop).toBool(), loop);
        MessageCapture log;
        // Nothing was built on the row, so this names no audio clip, and applyLoop refuses it with
        // a warning.
        sb.commands.applyLoop(sb.uuidAt(0), true);
        QCOMPARE(log.warnings, QStringList{QStringLiteral("applyLoop() FAILED! Null audio clip")});
    }

    // A trimmed music clip ignores its speed; the left trim moves its linked clips first.
    void trimMusicIgnoresSpeed()
    {
        Storyboard sb;
        const QString audio = sb.doc->mainAudioTrack(true);
        const QString music =
            sb.doc->addClip(Enums::AudioClip, audio, QStringLiteral("{audio}"), Time(), sec(20));
        sb.doc->setClipPropertyUndoable(music, ClipProperties::Speed, 2.0);
        // The trims are stored as given, 10 s and 5 s, and are not scaled by the speed of 2.
        sb.run([&] { sb.commands.applyTrim(music, TimePair{sec(10), sec(5)}); });
        QCOMPARE(sb.doc->clip(music)->leftTrim(), sec(10));
        QCOMPARE(sb.doc->clip(music)->rightTrim(), sec(5));
    }

    void trimMovesLinkedClips()
    {
        Storyboard sb;
        sb.build(QStringLiteral("V"));
        const QString owner = sb.uuidAt(0);
        const QString sticker = sb.doc->addClip(Enums::PhotoClip, sb.doc->videoTrackAbove(sb.row),
                                                QStringLiteral("{photo}"), sec(5), sec(2));
        sb.doc->setClipPropertyUndoable(owner, ClipProperties::LinkedClips, QStringList{sticker});
        // A 2 s left trim shortens the video at its start; the linked photo at 5 s moves to 3 s
        // and keeps its 2 s length.
        sb.run([&] { sb.commands.applyTrim(owner, TimePair{sec(2), Time()}); });
        QCOMPARE(sb.doc->clip(sticker)->position(), sec(3));
        QCOMPARE(sb.doc->clip(sticker)->duration(), sec(2));
    }

    // The effect track as "<owner index>:<item>+<start ms>+<length ms>" and the undo steps.
    static QString motions(Storyboard &sb)
    {
        QStringList out;
        const QString effects = sb.doc->effectTrackAbove(sb.row);
        const QStringList row = sb.doc->sortedClipsOfTrack(sb.row);
        for (const QString &uuid : sb.doc->sortedClipsOfTrack(effects)) {
            const QSharedPointer<DocClip> e = sb.doc->clip(uuid);
            // The owner is found through the row clips' MotionEffects lists, not by position; it
            // is -1 when no clip lists the effect, and the last matching index wins.
            int owner = -1;
            for (int i = 0; i < row.size(); ++i) {
                if (sb.doc->clip(row.at(i))
                        ->property(ClipProperties::MotionEffects)
                        .toStringList()
                        .contains(uuid))
                    owner = i;
            }
            out << QStringLiteral("%1:%2+%3")
                       .arg(owner)
                       .arg(e->position().toMsec())
                       .arg(e->duration().toMsec());
        }
        return out.join(QLatin1Char(' '));
    }

    void motion_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("steps");
        // Motion on the 3 s photo at index 1 spans it exactly.
        QTest::newRow("one photo") << "P2 P3"
                                   << "1 E"
                                   << "1:2000+3000" << 1;
        // A second apply replaces the effect: two steps, still one effect clip.
        QTest::newRow("replace") << "P2 P3"
                                 << "1 E;1 E"
                                 << "1:2000+3000" << 2;
        // NoMotionUuid removes the effect, so the track is empty after two steps.
        QTest::newRow("remove") << "P2 P3"
                                << "1 E;1 N"
                                << "" << 2;
        QTest::newRow("video takes it") << "V"
                                        << "0 E"
                                        << "0:0+10000" << 1;
        // Colour clips take no motion: nothing is added and no step is pushed.
        QTest::newRow("colour refused") << "C2"
                                        << "0 E"
                                        << "" << 0;
        // "all" covers photos only, so the video between them gets none, and the whole apply is
        // one step.
        QTest::newRow("all photos") << "P2 V P3"
                                    << "all E"
                                    << "0:0+2000 2:12000+3000" << 1;
        // A second "all" finds every photo covered and pushes nothing.
        QTest::newRow("all already there") << "P2 P3"
                                           << "all E;all E"
                                           << "0:0+2000 1:2000+3000" << 1;
        QTest::newRow("all after one") << "P2 P3"
                                       << "0 E;all E"
                                       << "0:0+2000 1:2000+3000" << 2;
        // A 2 s left trim shortens the video to 8000, and its motion with it.
        QTest::newRow("follows a trim of its owner") << "V"
                                                     << "0 E;trim 0 2000 0"
                                                     << "0:0+8000" << 2;
        // After a split at 4000 only the left part keeps the motion, cut to 4000.
        QTest::newRow("split cuts it") << "V"
                                       << "0 E;split 0 4000"
                                       << "0:0+4000" << 2;
        // An item the library cannot make fails the replace and rolls it back: the first effect
        // stays, and there is one step.
        QTest::newRow("unknown item rolls back") << "P2"
                                                 << "0 E;0 X"
                                                 << "0:0+2000" << 1;
    }
    void motion()
    {
        QFETCH(QString, row);
        QFETCH(QString, ops);
        QFETCH(QString, expected);
        QFETCH(int, steps);
        Storyboard sb;
        sb.build(row);
        for (const QString &op : ops.split(QLatin1Char(';'))) {
            const QStringList w = op.split(QLatin1Char(' '));
            // E maps to the effect item, N to NoMotionUuid, and anything else to an item the
            // library cannot make.
            const QString item = w.value(1) == QLatin1String("E") ? QStringLiteral("{effect}")
                                 : w.value(1) == QLatin1String("N")
                                     ? SimpleTimelineCommands::NoMotionUuid
                                     : QStringLiteral("{missing}");
            if (w.value(0) == QLatin1String("all")) {
                sb.run([&] { sb.commands.applyMotionToAll(sb.row, item); });
            } else if (w.value(0) == QLatin1String("trim")) {
                // trim and split steps go through script so they get the same per-step checks.
                script(sb, op);
            } else if (w.value(0) == QLatin1String("split")) {
                script(sb, op);
            } else {
                const QString uuid = sb.uuidAt(w.value(0).toInt());
                // Warnings from refused or failed applies are captured for this step only and not
                // checked; the layout and step count decide.
                MessageCapture log;
                sb.run([&] { sb.commands.applyMotionToClip(uuid, item); });
            }
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(motions(sb), expected);
        QCOMPARE(sb.doc->undoStack()->count(), steps);
    }

    // The audio row as "S<start>+<length>" for silences and "M..." for music.
    static QString audioRow(Storyboard &sb, const QString &track)
    {
        QStringList out;
        for (const QString &uuid : sb.doc->sortedClipsOfTrack(track)) {
            const QSharedPointer<DocClip> c = sb.doc->clip(uuid);
            // isSilenceClip decides between S and M.
            out << QStringLiteral("%1%2+%3")
                       .arg(SimpleTimelineNavigator::isSilenceClip(c) ? QLatin1Char('S')
                                                                      : QLatin1Char('M'))
                       .arg(c->position().toMsec())
                       .arg(c->duration().toMsec());
        }
        return out.join(QLatin1Char(' '));
    }

    static QString addAudio(Storyboard &sb, const QString &track, bool silence, Time pos,
                            Time length)
    {
        // Silence clips need the silence library item, which is registered before the clip is
        // added.
        if (silence)
            DocTest::addToLibrary(sb.doc.data(),
                                  {DocTest::item(Enums::AudioClip, SilenceItemUuid)});
        return sb.doc->addClip(Enums::AudioClip, track,
                               silence ? SilenceItemUuid : QStringLiteral("{audio}"), pos, length);
    }

    void silenceDrag_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("during");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("steps");
        // Words are silence lengths in ms for the first music clip; a leading '-' targets the
        // second clip, and "loop" runs an unrelated command. "during" is read before the drag is
        // closed and "expected" after.
        QTest::newRow("new silence, then longer") << "2000;3000"
                                                  << "S0+3000 M3000+20000 M23000+20000"
                                                  << "S0+3000 M3000+20000 M23000+20000" << 1;
        QTest::newRow("back to zero") << "2000;0"
                                      << "M0+20000 M20000+20000"
                                      << "M0+20000 M20000+20000" << 1;
        QTest::newRow("before the second music") << "-1000"
                                                 << "M0+20000 S20000+1000 M21000+20000"
                                                 << "M0+20000 S20000+1000 M21000+20000" << 1;
        QTest::newRow("other command ends the drag") << "2000;loop"
                                                     << "S0+2000 M2000+20000 M22000+20000"
                                                     << "S0+2000 M2000+20000 M22000+20000" << 2;
    }
    void silenceDrag()
    {
        QFETCH(QString, ops);
        QFETCH(QString, during);
        QFETCH(QString, expected);
        QFETCH(int, steps);
        Storyboard sb;
        const QString audio = sb.doc->mainAudioTrack(true);
        const QString first = addAudio(sb, audio, false, Time(), sec(20));
        const QString second = addAudio(sb, audio, false, sec(20), sec(20));
        // Adding the music is not part of what is undone below.
        sb.doc->undoStack()->clear();
        const auto before = sb.snapshot();
        for (const QString &op : ops.split(QLatin1Char(';'))) {
            if (op == QLatin1String("loop")) {
                sb.commands.applyLoop(first, true);
                QVERIFY(!sb.commands.isAudioSilenceChangeActive());
            } else if (op.startsWith(QLatin1Char('-'))) {
                // mid(1) drops the leading '-'.
                sb.commands.changeAudioSilence(second, Time::fromMsec(op.mid(1).toLongLong()));
            } else {
                sb.commands.changeAudioSilence(first, Time::fromMsec(op.toLongLong()));
            }
        }
        QCOMPARE(audioRow(sb, audio), during);
        // Closing turns the drag into its final undo step and leaves no group open.
        sb.commands.closeAudioSilenceChange();
        QVERIFY(!sb.commands.isAudioSilenceChangeActive());
        QVERIFY(!sb.commands.isGroupActive());
        QCOMPARE(audioRow(sb, audio), expected);
        QCOMPARE(sb.doc->undoStack()->count(), steps);
        // Undoing every step must give back the exact snapshot taken before the drag.
        while (sb.doc->undoStack()->canUndo())
            sb.doc->undoStack()->undo();
        QCOMPARE(sb.snapshot(), before);
    }

    void silenceRefusals()
    {
        Storyboard sb;
        const QString audio = sb.doc->mainAudioTrack(true);
        // An existing silence at 0..2000, with the music after it.
        const QString silence = addAudio(sb, audio, true, Time(), sec(2));
        const QString music = addAudio(sb, audio, false, sec(2), sec(20));
        // build after the audio set-up puts one photo on the row for the non-audio case.
        sb.build(QStringLiteral("P2"));
        MessageCapture log;
        sb.commands.changeAudioSilence(music, -sec(1));
        sb.commands.changeAudioSilence(silence, sec(1));
        sb.commands.changeAudioSilence(sb.uuidAt(0), sec(1));
        // A drag cannot start while a group is active.
        sb.commands.beginGroup(QStringLiteral("other"));
        sb.commands.changeAudioSilence(music, sec(1));
        sb.commands.endGroup();
        QCOMPARE(log.warnings,
                 QStringList(
                     {QStringLiteral("changeAudioSilence() FAILED! Trying to apply silence with "
                                     "negative size: -00:01"),
                      QStringLiteral("changeAudioSilence() FAILED! Trying to change silence of "
                                     "existing silence clip"),
                      QStringLiteral(
                          "changeAudioSilence() FAILED! Trying to add silence to non'audio clip"),
                      QStringLiteral("changeAudioSilence() FAILED! When audio silence change is "
                                     "started there must be no active commands")}));
        // Every refusal left the audio row and the stack as they were.
        QCOMPARE(audioRow(sb, audio), QStringLiteral("S0+2000 M2000+20000"));
        QCOMPARE(sb.doc->undoStack()->count(), 0);
    }

    // A document switch closes the drag on the document it was made in.
    void silenceDragClosedOnDocumentSwitch()
    {
        Storyboard sb;
        const QString audio = sb.doc->mainAudioTrack(true);
        const QString music = addAudio(sb, audio, false, Time(), sec(20));
        sb.doc->undoStack()->clear();
        sb.commands.changeAudioSilence(music, sec(2));
        QVERIFY(sb.commands.isAudioSilenceChangeActive());
        Storyboard other;
        // Switching documents closes the drag on the old document: its stack holds the drag as one
        // step, which undoes back to the bare music clip.
        sb.commands.setDocument(other.doc.data());
        QVERIFY(!sb.commands.isAudioSilenceChangeActive());
        QCOMPARE(sb.doc->undoStack()->count(), 1);
        QVERIFY(!sb.doc->undoStack()->isActive() || sb.doc->undoStack()->canUndo());
        sb.doc->undoStack()->undo();
        QCOMPARE(audioRow(sb, audio), QStringLiteral("M0+20000"));
    }

    void deleteMusicTidiesSilence_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // Deleting the first music clip leaves the 1000 and 2000 silences side by side; they merge
        // into one of 3000, and the last music clip moves to 3000.
        QTest::newRow("merges neighbours") << 1 << "S0+3000 M3000+20000";
        // Deleting the last music clip leaves the 2 s silence at the end of the row, and it is
        // dropped.
        QTest::newRow("drops the trailing silence") << 3 << "S0+1000 M1000+20000";
    }
    void deleteMusicTidiesSilence()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        Storyboard sb;
        const QString audio = sb.doc->mainAudioTrack(true);
        // Row set up as S0+1000 M1000+20000 S21000+2000 M23000+20000.
        addAudio(sb, audio, true, Time(), sec(1));
        addAudio(sb, audio, false, sec(1), sec(20));
        addAudio(sb, audio, true, sec(21), sec(2));
        addAudio(sb, audio, false, sec(23), sec(20));
        sb.doc->undoStack()->clear();
        const QString uuid = sb.doc->sortedClipsOfTrack(audio).value(index);
        sb.run([&] { sb.commands.deleteClip(uuid); });
        QCOMPARE(audioRow(sb, audio), expected);
    }

    void diagnostics_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The audio text lists type, left trim and speed, but no transition lines.
        QTest::newRow("audio has no transitions")
            << "audio" << QStringList{"Type:\t\tEnums::AudioClip", "\nLeftTrim:\t", "\nSpeed:\t\t"}
            << QStringList{"LeftTransition"};
        // The colour text shows 00:02, empty text effects and a left transition record, but no
        // trims or speed.
        QTest::newRow("colour has the short duration")
            << "color"
            << QStringList{"\nDuration:\t00:02", "\nTextEffects:\tQStringList(empty)",
                           "\nLeftTransition:\tTransitionInfo("}
            << QStringList{"LeftTrim", "Speed:"};
        // One effect uuid names no clip and is flagged as an invalid state; the other lists its
        // clip uuid and properties.
        QTest::newRow("missing effect clip")
            << "missing"
            << QStringList{"\nVideoEffects:\tQStringList(count: 2)",
                           "\n\t0. INVALID STATE! Effect clip not found in document!{gone}",
                           "\n\t1. ClipUuid: ",
                           "\n\t\tProp: Strength, value: QVariant(double, 0.5)"}
            << QStringList{"Prop: VideoEffects"};
    }
    void diagnostics()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Storyboard sb;
        QString uuid;
        if (kind == QLatin1String("audio")) {
            uuid = addAudio(sb, sb.doc->mainAudioTrack(true), false, Time(), sec(20));
        } else {
            sb.build(QStringLiteral("C2"));
            uuid = sb.uuidAt(0);
        }
        if (kind == QLatin1String("missing")) {
            // Listed after a uuid that names no clip, so both kinds of entry appear.
            const QString effect =
                sb.doc->addClip(Enums::EffectClip, sb.doc->effectTrackAbove(sb.row),
                                QStringLiteral("{effect}"), Time(), sec(2));
            sb.doc->setClipPropertyUndoable(uuid, ClipProperties::VideoEffects,
                                            QStringList{QStringLiteral("{gone}"), effect});
        }
        const QString text = clipDiagnosticsText(sb.doc.data(), sb.doc->clip(uuid));
        for (const QString &part : present)
            QVERIFY2(text.contains(part), qPrintable(text));
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(text));
    }

    // Random edit sequences over the row, its owned effect, motion, text and picture-in-picture
    // clips and the audio row: after each step the row holds together and undo and redo are
    // exact; undoing everything gives the start again and redoing everything gives the end again,
    // every clip and every track.
    void randomSequences_data()
    {
        QTest::addColumn<uint>("seed");
        for (uint seed = 1; seed <= 24; ++seed)
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void randomSequences()
    {
        QFETCH(uint, seed);
        // A linear congruential step: a seed always gives the same edit sequence, so a failing row
        // can be rerun by its seed. The low 8 bits are dropped before the modulus, and a bound of
        // 0 or less gives 0.
        quint32 state = seed;
        const auto next = [&state](int bound) {
            state = state * 1103515245u + 12345u;
            return bound <= 0 ? 0 : int((state >> 8) % quint32(bound));
        };
        Storyboard sb;
        const QStringList kinds{"V", "P2", "P6", "C3", "P1"};
        QStringList row;
        // Six clips drawn from these kinds.
        for (int i = 0; i < 6; ++i)
            row << kinds.at(next(kinds.size()));
        sb.build(row.join(QLatin1Char(' ')));
        // Every track the edits use exists from the start: tracks are made, never undone.
        const QString audio = sb.doc->mainAudioTrack(true);
        const QString effects = sb.doc->effectTrackAbove(sb.row);
        const QString texts = sb.doc->textTrackAbove(sb.row);
        const QString pictures = sb.doc->videoTrackAbove(sb.row);
        // The transitions track is made up front like the others; its uuid is not needed.
        sb.doc->transitionsTrackAbove(sb.row);
        // Registered once, because silence steps add silence clips through the commands.
        DocTest::addToLibrary(sb.doc.data(), {DocTest::item(Enums::AudioClip, SilenceItemUuid)});
        const auto start = sb.snapshot(true);
        MessageCapture log;
        for (int step = 0; step < 60; ++step) {
            const int n = sb.doc->sortedClipsOfTrack(sb.row).size();
            // On an empty row i is 0 and c is null; the switch below falls back to steps that need
            // no clip.
            const int i = next(qMax(n, 1));
            const QSharedPointer<DocClip> c = sb.doc->clip(sb.uuidAt(i));
            const QStringList music = sb.doc->sortedClipsOfTrack(audio);
            QString op;
            // 15 kinds of step; the default arm covers case 14.
            switch (next(15)) {
            case 0:
                op = QStringLiteral("tr %1").arg(i);
                break;
            case 1:
                op = QStringLiteral("none %1").arg(i);
                break;
            case 2:
                // "VPC"[next(3)] picks the type letter; next(n+2) − 1 ranges over −1..n, so both
                // ways of appending are drawn.
                op = QStringLiteral("add %1 %2")
                         .arg(QLatin1Char("VPC"[next(3)]))
                         .arg(next(n + 2) - 1);
                break;
            case 3:
                // On a row of one clip, a delete would empty it, so "all" is used instead.
                op = n > 1 ? QStringLiteral("del %1").arg(i) : QStringLiteral("all");
                break;
            case 4:
                op = QStringLiteral("move %1 %2").arg(i).arg(next(qMax(n, 1)));
                break;
            case 5:
                // The split time is anywhere from the clip's start to its end inclusive, so
                // refusals at the edges are drawn too.
                op = c ? QStringLiteral("split %1 %2")
                             .arg(i)
                             .arg(c->position().toMsec() + next(int(c->duration().toMsec()) + 1))
                       : QStringLiteral("all");
                break;
            case 6:
                op = QStringLiteral("dup %1").arg(i);
                break;
            case 7:
                // Lengths from 500 to 6499 ms.
                op = QStringLiteral("dur %1 %2").arg(i).arg(500 + next(6000));
                break;
            case 8:
                // Speeds of 0.5, 1, 1.5 or 2.
                op = QStringLiteral("setspeed %1 %2").arg(i).arg(0.5 + next(4) * 0.5);
                break;
            case 9:
                op = QStringLiteral("trim %1 %2 %3").arg(i).arg(next(4000)).arg(next(4000));
                break;
            case 10:
                // The effect two times in three, removal otherwise.
                op = QStringLiteral("motion %1 %2").arg(i).arg(next(3) ? "E" : "N");
                break;
            case 11:
                op = QString::fromLatin1(next(2) ? "text %1" : "veffect %1").arg(i);
                break;
            case 12:
                op = QStringLiteral("pip %1 %2").arg(i).arg(next(4000));
                break;
            case 13:
                // Adds music when there is none, and half of the remaining time.
                op = music.isEmpty() || next(2)
                         ? QStringLiteral("music")
                         : QStringLiteral("silence %1 %2").arg(next(music.size())).arg(next(3000));
                break;
            default:
                op = music.isEmpty() ? QStringLiteral("music")
                                     : QStringLiteral("delmusic %1").arg(next(music.size()));
                break;
            }
            // An empty row only keeps steps that add a clip or work on the audio row; the rest
            // need a row clip and become "add P 0".
            if (n == 0 && !op.startsWith(QLatin1String("add")) &&
                !op.contains(QLatin1String("music")) && !op.startsWith(QLatin1String("silence")))
                op = QStringLiteral("add P 0");
            // Setting VVE_TRACE_STEPS prints each step and the layout that follows it to stderr.
            if (qEnvironmentVariableIsSet("VVE_TRACE_STEPS"))
                fprintf(stderr, "%s -> ", qPrintable(op));
            const QStringList w = op.split(QLatin1Char(' '));
            // The row clip named by the second word; when that word is not a number, this is clip
            // 0.
            const QString owner = sb.uuidAt(w.value(1).toInt());
            if (w.first() == QLatin1String("motion")) {
                sb.run([&] {
                    sb.commands.applyMotionToClip(owner,
                                                  w.value(2) == QLatin1String("E")
                                                      ? QStringLiteral("{effect}")
                                                      : SimpleTimelineCommands::NoMotionUuid);
                });
            } else if ((w.first() == QLatin1String("text") ||
                        w.first() == QLatin1String("veffect")) &&
                       c) {
                // An owned caption or effect over its owner, as the caption and effect panels
                // make one.
                const bool text = w.first() == QLatin1String("text");
                // The owner's list property that names the new clip.
                const QString key =
                    text ? ClipProperties::TextEffects : ClipProperties::VideoEffects;
                sb.run([&] {
                    // Adding the clip and extending the owner's list share one document macro, so
                    // they form a single undo step.
                    sb.doc->beginMacro(QString::fromLatin1(text ? "Add text" : "Add effect"));
                    const QString added = sb.doc->addClip(
                        text ? Enums::TextClip : Enums::EffectClip, text ? texts : effects,
                        text ? QStringLiteral("{preset}") : QStringLiteral("{effect}"),
                        c->position(), c->duration());
                    sb.doc->setClipPropertyUndoable(owner, key,
                                                    c->property(key).toStringList() << added);
                    sb.doc->endMacro();
                });
            } else if (w.first() == QLatin1String("pip") && c) {
                // A picture-in-picture photo linked to its owner, starting inside it.
                sb.run([&] {
                    sb.doc->beginMacro(QStringLiteral("Add picture"));
                    // The offset is taken modulo the owner's length so the photo starts inside it;
                    // qMax keeps a zero length from dividing by zero.
                    const Time at =
                        c->position() + Time::fromMsec(w.value(2).toLongLong() %
                                                       qMax<qint64>(1, c->duration().toMsec()));
                    const QString pip = sb.doc->addClip(Enums::PhotoClip, pictures,
                                                        QStringLiteral("{photo}"), at, sec(1));
                    sb.doc->setClipPropertyUndoable(
                        owner, ClipProperties::LinkedClips,
                        c->property(ClipProperties::LinkedClips).toStringList() << pip);
                    sb.doc->endMacro();
                });
            } else if (w.first() == QLatin1String("music")) {
                sb.run([&] {
                    // A default Time and index -1 append music to the audio track.
                    sb.commands.createClip(audio, Enums::AudioClip, QStringLiteral("{audio}"),
                                           Time(), -1);
                });
            } else if (w.first() == QLatin1String("silence")) {
                const QString uuid = music.value(w.value(1).toInt());
                sb.run([&] {
                    // Each silence step is a whole drag, started and closed within one sb.run.
                    sb.commands.changeAudioSilence(uuid, Time::fromMsec(w.value(2).toLongLong()));
                    sb.commands.closeAudioSilenceChange();
                });
            } else if (w.first() == QLatin1String("delmusic")) {
                const QString uuid = music.value(w.value(1).toInt());
                sb.run([&] { sb.commands.deleteClip(uuid); });
            } else if (w.first() != QLatin1String("text") &&
                       w.first() != QLatin1String("veffect") && w.first() != QLatin1String("pip")) {
                script(sb, op);
            }
            if (qEnvironmentVariableIsSet("VVE_TRACE_STEPS"))
                fprintf(stderr, "%s\n", qPrintable(sb.layout()));
            if (QTest::currentTestFailed()) {
                // Names the failing step and its op before stopping.
                fprintf(stderr, "at step %d: %s\n", step, qPrintable(op));
                return;
            }
        }
        // No critical was logged over all 60 steps.
        QVERIFY2(log.criticals.isEmpty(), qPrintable(log.criticals.join(QLatin1Char('\n'))));
        const auto end = sb.snapshot(true);
        QUndoStack *stack = sb.doc->undoStack();
        while (stack->canUndo())
            stack->undo();
        // Undoing every step gives back the start snapshot; row order and durations are then
        // checked.
        QCOMPARE(sb.snapshot(true), start);
        sb.checkOrders();
        sb.checkDurations();
        while (stack->canRedo())
            stack->redo();
        // Redoing everything gives back the end snapshot.
        QCOMPARE(sb.snapshot(true), end);
        sb.checkOrders();
        sb.checkDurations();
        QVERIFY2(log.criticals.isEmpty(), qPrintable(log.criticals.join(QLatin1Char('\n'))));
    }

    // The leaf commands of the newest undo step, and the clip shifts among them.
    static int leafCommands(const QUndoCommand *command, int *shifts, int *shiftsWithList)
    {
        // dynamic_cast finds ShiftClipsCommand at any depth; keepsMoves marks those that store a
        // list of the clips they shifted.
        if (const auto *shift = dynamic_cast<const ShiftClipsCommand *>(command)) {
            ++*shifts;
            *shiftsWithList += shift->keepsMoves() ? 1 : 0;
        }
        // Leaves count 1 each; a parent adds up its children and is not counted itself.
        if (command->childCount() == 0)
            return 1;
        int count = 0;
        for (int i = 0; i < command->childCount(); ++i)
            count += leafCommands(command->child(i), shifts, shiftsWithList);
        return count;
    }

    // One edit pushes as many document commands on a row of 5 clips as on a row of 50, and
    // its undo step keeps no list of the clips it shifted.
    void editCostIndependentOfRowLength_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::newRow("delete") << "del 1";
        QTest::newRow("delete beside a transition") << "tr 1;del 2";
        QTest::newRow("duplicate") << "dup 1";
        QTest::newRow("duration") << "dur 1 5000";
        QTest::newRow("transition") << "tr 1";
        QTest::newRow("transition removed") << "tr 1;none 1";
        QTest::newRow("move right") << "move 1 3";
        QTest::newRow("move left") << "move 3 1";
        QTest::newRow("add") << "add P 1";
        QTest::newRow("split") << "split 0 4000";
        QTest::newRow("trim") << "trim 0 1000 500";
        QTest::newRow("speed") << "setspeed 0 2";
    }
    void editCostIndependentOfRowLength()
    {
        QFETCH(QString, ops);
        QVector<int> counts;
        // A row of five clips, then the same five repeated ten times, for 50.
        for (const int repeats : {1, 10}) {
            Storyboard sb;
            QStringList row;
            for (int i = 0; i < repeats; ++i)
                row << QStringLiteral("V P2 P3 P2 C1");
            sb.build(row.join(QLatin1Char(' ')));
            script(sb, ops);
            if (QTest::currentTestFailed())
                return;
            QUndoStack *stack = sb.doc->undoStack();
            int shifts = 0;
            int withList = 0;
            // Counts the leaves of the newest step, which is the last op of the script.
            counts << leafCommands(stack->command(stack->count() - 1), &shifts, &withList);
            // No shift in the step may store a list of the clips it moved.
            QCOMPARE(withList, 0);
        }
        // Five and fifty clips need the same number of leaf commands.
        QCOMPARE(counts.at(1), counts.at(0));
    }

    // Every clip a shift moves is announced with its new position, on the edit, its undo and
    // its redo, as one command per clip announced it.
    void shiftAnnouncesEveryMovedClip_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::newRow("delete") << "del 0";
        QTest::newRow("duplicate") << "dup 0";
        QTest::newRow("transition") << "tr 0";
        QTest::newRow("move") << "move 0 4";
    }
    void shiftAnnouncesEveryMovedClip()
    {
        QFETCH(QString, ops);
        Storyboard sb;
        // P2 P3 V P2 P4 puts the last clip at 17000..21000.
        sb.build(QStringLiteral("P2 P3 V P2 P4"));
        // An owned caption and a linked picture ride along with the last clip.
        const QString owner = sb.uuidAt(4);
        // A caption over the owner, 17 s to 21 s.
        const QString text = sb.doc->addClip(Enums::TextClip, sb.doc->textTrackAbove(sb.row),
                                             QStringLiteral("{preset}"), sec(17), sec(4));
        // A linked photo from 18 s to 19 s.
        const QString pip = sb.doc->addClip(Enums::PhotoClip, sb.doc->videoTrackAbove(sb.row),
                                            QStringLiteral("{photo}"), sec(18), sec(1));
        sb.doc->setClipPropertyUndoable(owner, ClipProperties::TextEffects, QStringList{text});
        sb.doc->setClipPropertyUndoable(owner, ClipProperties::LinkedClips, QStringList{pip});
        // Set-up steps are cleared so undo and redo below touch only the edit.
        sb.doc->undoStack()->clear();
        const auto positions = [&] {
            QHash<QString, Time> result;
            for (const QString &uuid : sb.doc->clipUuids())
                result.insert(uuid, sb.doc->clip(uuid)->position());
            return result;
        };
        // Records every clipPropertyChanged from here on.
        QSignalSpy spy(sb.doc.data(), &Document::clipPropertyChanged);
        const auto check = [&](const QHash<QString, Time> &before) {
            const QHash<QString, Time> now = positions();
            QHash<QString, Time> announced;
            // Signal arguments are uuid, property name and value; only ClipPos counts, and the
            // last announcement for a clip wins.
            for (const QList<QVariant> &args : qAsConst(spy)) {
                if (args.at(1).toString() == ClipProperties::ClipPos)
                    announced.insert(args.at(0).toString(), args.at(2).value<Time>());
            }
            for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
                // Each clip whose position differs from "before" must have been announced at
                // exactly its current position; Time::invalid is the default for a clip never
                // announced and fails the compare.
                if (before.contains(it.key()) && before.value(it.key()) != it.value())
                    QCOMPARE(announced.value(it.key(), Time::invalid()), it.value());
            }
            // Cleared so the next phase counts only its own announcements.
            spy.clear();
        };
        const auto start = positions();
        script(sb, ops);
        const auto end = positions();
        // The caption and the linked photo must have moved, so the check covers owned and linked
        // clips too.
        QVERIFY(end.value(text) != start.value(text));
        QVERIFY(end.value(pip) != start.value(pip));
        check(start);
        sb.doc->undoStack()->undo();
        // After undo, positions are compared with those after the edit; after redo, with those
        // before it.
        check(end);
        sb.doc->undoStack()->redo();
        check(start);
    }

    // Transition records of older projects name the transition's library item instead of the
    // transition clip. The edits replace and remove them as they do records of the current
    // form, and deleting a clip leaves no record that names a clip that is gone.
    void olderTransitionRecords_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("expected");
        // Replacing gives the same layout in every form.
        const QString replaced = QStringLiteral("P0+6000 P5000+6000 P11000+6000 | T5000+1000");
        const QString removed = QStringLiteral("P0+6000 P6000+6000 P12000+6000 |");
        // Deleting clip 0 drops its transition, and the other two close up.
        const QString deletedLeft = QStringLiteral("P0+6000 P6000+6000 |");
        // The transition is put back between the clips that meet where the clip was.
        const QString deletedRight = QStringLiteral("P0+6000 P5000+6000 | T5000+1000");
        // At index 2 the clip is last and has no right neighbour left for its transition.
        const QString moved = QStringLiteral("P0+6000 P6000+6000 P12000+6000 |");
        for (const QString form : {"current", "older with clip", "older without clip"}) {
            const QByteArray f = form.toLatin1();
            // Where the records stay as they were, a transition without a clip shows none.
            const QString kept =
                form == QLatin1String("older without clip") ? QString() : " T5000+1000";
            QTest::newRow(f + ", replace") << form << "tr 0" << replaced;
            QTest::newRow(f + ", remove") << form << "none 0" << removed;
            QTest::newRow(f + ", delete left") << form << "del 0" << deletedLeft;
            QTest::newRow(f + ", delete right") << form << "del 1" << deletedRight;
            QTest::newRow(f + ", delete other")
                << form << "del 2" << QStringLiteral("P0+6000 P5000+6000 |") + kept;
            QTest::newRow(f + ", move away") << form << "move 0 2" << moved;
            QTest::newRow(f + ", shorter")
                << form << "dur 0 4000"
                << QStringLiteral("P0+4000 P3000+6000 P9000+6000 |") +
                       QString(kept).replace(QLatin1String("5000"), QLatin1String("3000"));
        }
    }
    void olderTransitionRecords()
    {
        QFETCH(QString, form);
        QFETCH(QString, ops);
        QFETCH(QString, expected);
        Storyboard sb;
        sb.build(QStringLiteral("P6 P6 P6"));
        sb.run([&] { sb.commands.applyTransitionToClip(sb.uuidAt(0), Transition); });
        const QString left = sb.uuidAt(0);
        const QString right = sb.uuidAt(1);
        // The transition clip created above, which "older without clip" removes.
        const QString transition = sb.navigator.rightTransitionClip(left)->uuid();
        if (form != QLatin1String("current")) {
            // As an older project file gives them: the records name the library item.
            for (const auto &side : {qMakePair(left, ClipProperties::RightTransition),
                                     qMakePair(right, ClipProperties::LeftTransition)}) {
                // Both sides' records are rewritten to name the library item, through
                // setClipProperty without an undo step.
                TransitionInfo info =
                    sb.doc->clip(side.first)->property(side.second).value<TransitionInfo>();
                info.libraryUuid = Transition;
                sb.doc->setClipProperty(side.first, side.second, QVariant::fromValue(info));
            }
            if (form == QLatin1String("older without clip"))
                sb.doc->applyRemoveClip(transition);
            // Clearing the stack keeps the set-up from being undone by the checks in script.
            sb.doc->undoStack()->clear();
            if (form == QLatin1String("older with clip")) {
                // When the record names the library item, the navigator still finds the transition
                // clip.
                const QSharedPointer<DocClip> found = sb.navigator.rightTransitionClip(left);
                QVERIFY(found);
                QCOMPARE(found->uuid(), transition);
            }
        }
        MessageCapture log;
        // Older records can break the fixture's row checks, so they are off here and checkRow runs
        // only when no older record is left.
        sb.checkInvariants = false;
        script(sb, ops);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(sb.layout(), expected);
        QVERIFY2(log.criticals.isEmpty(), qPrintable(log.criticals.join(QLatin1Char('\n'))));
        // No record names a clip that does not exist.
        bool olderLeft = false;
        for (const QString &uuid : sb.doc->sortedClipsOfTrack(sb.row)) {
            const QSharedPointer<DocClip> clip = sb.doc->clip(uuid);
            for (QLatin1String side :
                 {ClipProperties::LeftTransition, ClipProperties::RightTransition}) {
                const TransitionInfo info = clip->property(side).value<TransitionInfo>();
                // An overlapped-clip uuid must name an existing clip.
                if (!info.overlappedClipUuid.isEmpty())
                    QVERIFY2(sb.doc->clip(info.overlappedClipUuid), qPrintable(uuid));
                // Notes whether any record still names the library item.
                olderLeft = olderLeft || info.libraryUuid == Transition;
                // Any other non-empty library uuid in a record must be the uuid of an existing
                // clip.
                if (!info.libraryUuid.isEmpty() && info.libraryUuid != Transition)
                    QVERIFY2(sb.doc->clip(info.libraryUuid), qPrintable(uuid));
            }
        }
        if (!olderLeft)
            sb.checkRow();
    }

    // A failed edit inside a macro that someone else opened takes back only its own changes:
    // the other macro's earlier change and the step before the macro stay.
    void failureInsideForeignMacro_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("failed edit") << true;
        QTest::newRow("edit that holds") << false;
    }
    void failureInsideForeignMacro()
    {
        QFETCH(bool, fail);
        Storyboard sb;
        sb.build(QStringLiteral("P6 P6"));
        sb.run([&] { sb.commands.applyTransitionToClip(sb.uuidAt(0), Transition); });
        const auto start = sb.snapshot();
        MessageCapture log;
        const QString second = sb.uuidAt(1);
        // A macro opened on the document, the way a panel would open one; the command runs inside
        // it.
        sb.doc->beginMacro(QStringLiteral("Caption panel"));
        // An earlier change inside the same macro, which must outlive a failed edit.
        sb.doc->setClipPropertyUndoable(second, ClipProperties::Volume, 10);
        const auto beforeEdit = sb.snapshot();
        // Index 1 sits inside the transition between the two photos.
        sb.commands.createClip(sb.row, Enums::PhotoClip,
                               fail ? QStringLiteral("{missing}") : QStringLiteral("{photo}"),
                               Time(), 1);
        const auto afterEdit = sb.snapshot();
        sb.doc->endMacro();
        QUndoStack *stack = sb.doc->undoStack();
        // Two steps: the transition and the whole macro, whether the edit held or not.
        QCOMPARE(stack->count(), 2);
        if (fail)
            QCOMPARE(afterEdit, beforeEdit);
        else
            QVERIFY(afterEdit != beforeEdit);
        // The macro's earlier volume change survived.
        QCOMPARE(sb.doc->clip(second)->property(ClipProperties::Volume).toInt(), 10);
        stack->undo();
        // Undoing the macro gives back the state after the transition.
        QCOMPARE(sb.snapshot(), start);
        stack->redo();
        QCOMPARE(sb.snapshot(), afterEdit);
        stack->undo();
        stack->undo();
        // The second undo also removes the transition: the clips are back at 0 and 6000.
        QCOMPARE(sb.layout(), QStringLiteral("P0+6000 P6000+6000 |"));
    }

    // A command called from a worker thread pushes nothing.
    void refusedOutsideGuiThread()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P2"));
        MessageCapture log;
        // QThread::create runs the lambda on a new thread; sb is captured by reference and must
        // outlive it, which the wait below ensures.
        QScopedPointer<QThread> worker(QThread::create([&] {
            sb.commands.createClip(sb.row, Enums::PhotoClip, QStringLiteral("{photo}"), Time(), -1);
        }));
        worker->start();
        // Waits up to 60 s for the thread to finish.
        QVERIFY(worker->wait(60000));
        // Exactly one critical, naming the call made off the GUI thread.
        QCOMPARE(log.criticals,
                 QStringList{QStringLiteral("createClip() FAILED! Called outside the GUI thread")});
        QCOMPARE(sb.layout(), QStringLiteral("P0+2000 |"));
        QCOMPARE(sb.doc->undoStack()->count(), 0);
    }

    // Split trims: the left part ends at the time, the right part starts there in the media.
    void splitTrims()
    {
        Storyboard sb;
        sb.build(QStringLiteral("V"));
        // A stored speed of 2 on the 10 s video.
        sb.doc->setClipPropertyUndoable(sb.uuidAt(0), ClipProperties::Speed, 2.0);
        // Split at 2 s: the left part uses 4 s of media, so its right trim is 10 − 4 = 6 s, and
        // the right part starts 4 s into the media.
        sb.run([&] { sb.commands.splitClip(sb.uuidAt(0), sec(2)); });
        QCOMPARE(sb.doc->clip(sb.uuidAt(0))->rightTrim(), sec(6));
        QCOMPARE(sb.doc->clip(sb.uuidAt(1))->leftTrim(), sec(4));
        // Both parts keep the same library item.
        QCOMPARE(sb.doc->clip(sb.uuidAt(1))->libraryUuid(), QStringLiteral("{video}"));
    }

    // Fades longer than half of a part are cut to half of it.
    void splitMusicFades()
    {
        Storyboard sb;
        const QString audio = sb.doc->mainAudioTrack(true);
        const QString music =
            sb.doc->addClip(Enums::AudioClip, audio, QStringLiteral("{audio}"), Time(), sec(20));
        // A 12 s fade-out and a 1 s fade-in on a 20 s clip.
        sb.doc->setClipPropertyUndoable(music, ClipProperties::FadeOut,
                                        QVariant::fromValue(sec(12)));
        sb.doc->setClipPropertyUndoable(music, ClipProperties::FadeIn, QVariant::fromValue(sec(1)));
        // A split at 6 s gives parts of 6000 and 14000.
        sb.run([&] { sb.commands.splitClip(music, sec(6)); });
        const QStringList parts = sb.doc->sortedClipsOfTrack(audio);
        QCOMPARE(parts.size(), 2);
        const auto fade = [&](int i, QLatin1String key) {
            return sb.doc->clip(parts.at(i))->property(key).value<Time>();
        };
        // The 12 s fade-out is over half of 6 s, so it is cut to 3 s; on the 14 s part it is cut
        // to 7 s. The 1 s fade-in fits and stays.
        QCOMPARE(fade(0, ClipProperties::FadeOut), sec(3));
        QCOMPARE(fade(1, ClipProperties::FadeOut), sec(7));
        QCOMPARE(fade(0, ClipProperties::FadeIn), sec(1));
        QCOMPARE(sb.doc->clip(parts.at(1))->position(), sec(6));
        QCOMPARE(sb.doc->clip(parts.at(1))->duration(), sec(14));
    }

    // A clip without media of its own is split into two lengths that do not overlap.
    void splitEffectClip()
    {
        Storyboard sb;
        const QString effects = sb.doc->effectTrackAbove(sb.row);
        const QString effect =
            sb.doc->addClip(Enums::EffectClip, effects, QStringLiteral("{effect}"), sec(1), sec(6));
        sb.checkInvariants = false;
        sb.run([&] { sb.commands.splitClip(effect, sec(3)); });
        QStringList spans;
        for (const QString &uuid : sb.doc->sortedClipsOfTrack(effects))
            spans << QStringLiteral("%1+%2")
                         .arg(sb.doc->clip(uuid)->position().toMsec())
                         .arg(sb.doc->clip(uuid)->duration().toMsec());
        // The parts meet at 3000 without overlapping: 1000+2000 and 3000+4000.
        QCOMPARE(spans, QStringList({QStringLiteral("1000+2000"), QStringLiteral("3000+4000")}));
    }

    // Duplicating takes copies of the owned text clips along, never the linked clips.
    void duplicateOwnedClips()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P4"));
        const QString owner = sb.uuidAt(0);
        const QString texts = sb.doc->textTrackAbove(sb.row);
        // A caption over the whole 4 s photo.
        const QString text =
            sb.doc->addClip(Enums::TextClip, texts, QStringLiteral("{preset}"), Time(), sec(4));
        const QString sticker = sb.doc->addClip(Enums::PhotoClip, sb.doc->videoTrackAbove(sb.row),
                                                QStringLiteral("{photo}"), sec(1), sec(1));
        sb.doc->setClipPropertyUndoable(owner, ClipProperties::TextEffects, QStringList{text});
        sb.doc->setClipPropertyUndoable(owner, ClipProperties::LinkedClips, QStringList{sticker});
        sb.run([&] { sb.commands.duplicateClip(owner); });
        const QSharedPointer<DocClip> copy = sb.doc->clip(sb.uuidAt(1));
        const QStringList copiedTexts = copy->property(ClipProperties::TextEffects).toStringList();
        QCOMPARE(copiedTexts.size(), 1);
        QVERIFY(copiedTexts.first() != text);
        // The copied caption starts at 4 s, where the copy starts.
        QCOMPARE(sb.doc->clip(copiedTexts.first())->position(), sec(4));
        // The copy lists no linked clips.
        QVERIFY(copy->property(ClipProperties::LinkedClips).toStringList().isEmpty());
    }

    // A move whose old index is not the clip's place is refused and changes nothing.
    void moveStaleIndexRefused()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P1 P2 P3"));
        MessageCapture log;
        const QString uuid = sb.uuidAt(0);
        // Clip 0 is claimed to be at index 1.
        sb.run([&] { sb.commands.moveClip(uuid, 1, 2); });
        QCOMPARE(sb.layout(), QStringLiteral("P0+1000 P1000+2000 P3000+3000 |"));
        // Exactly one warning, starting with the mismatch message.
        QCOMPARE(log.warnings.size(), 1);
        QVERIFY(log.warnings.first().startsWith(
            QStringLiteral("moveClip() FAILED! oldIndex does not match")));
    }

    // A clip the library cannot make rolls the whole group back: the transition removed to
    // make room comes back and nothing is left on the undo stack.
    void failedCreateLeavesDocumentAsItWas()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P6 P6"));
        sb.run([&] { sb.commands.applyTransitionToClip(sb.uuidAt(0), Transition); });
        const auto before = sb.snapshot();
        const int count = sb.doc->undoStack()->count();
        MessageCapture log;
        // Index 1 falls on the transition between the photos, and the library cannot make the
        // item.
        sb.commands.createClip(sb.row, Enums::PhotoClip, QStringLiteral("{missing}"), Time(), 1);
        // Exactly one critical, from the failed create.
        QCOMPARE(log.criticals.size(), 1);
        QVERIFY(log.criticals.first().startsWith(
            QStringLiteral("createClip() FAILED! Cant create new clip")));
        // Document, stack count and redo entries are all as they were before the call, and no
        // group is left open.
        QCOMPARE(sb.snapshot(), before);
        QCOMPARE(sb.doc->undoStack()->count(), count);
        QVERIFY(!sb.doc->undoStack()->canRedo());
        QVERIFY(!sb.commands.isGroupActive());
    }

    // Inside a caller's outer group a failure rolls back the whole outer group.
    void failureInsideOuterGroup()
    {
        Storyboard sb;
        sb.build(QStringLiteral("P6"));
        const auto before = sb.snapshot();
        MessageCapture log;
        sb.commands.beginGroup(QStringLiteral("Add clips"));
        // The first create succeeds inside the group; the second names an item the library cannot
        // make.
        sb.commands.createClip(sb.row, Enums::PhotoClip, QStringLiteral("{photo}"), Time(), -1);
        sb.commands.createClip(sb.row, Enums::PhotoClip, QStringLiteral("{missing}"), Time(), -1);
        sb.commands.endGroup();
        // The first clip is gone too, and no step remains.
        QCOMPARE(sb.snapshot(), before);
        QCOMPARE(sb.doc->undoStack()->count(), 0);
    }

    void photoLengthFromSetting_data()
    {
        QTest::addColumn<qint64>("setting");
        QTest::addColumn<qint64>("expectedMs");
        QTest::addColumn<qint64>("settingAfter");
        QTest::newRow("setting") << qint64(4500) << qint64(4500) << qint64(4500);
        // With the setting at 0 the photo takes 3000 ms, and the setting reads 3000 afterwards.
        QTest::newRow("zero setting") << qint64(0) << qint64(3000) << qint64(3000);
    }
    void photoLengthFromSetting()
    {
        QFETCH(qint64, setting);
        QFETCH(qint64, expectedMs);
        QFETCH(qint64, settingAfter);
        SettingsProvider::instance()->set_defPhotoDurationMsec(setting);
        Storyboard sb;
        sb.run([&] {
            // A duration of 0 asks for the default length; sec(9) does not keep the clip off index
            // 0 of the empty row.
            sb.commands.createClip(sb.row, Enums::PhotoClip, QStringLiteral("{photo}"), sec(9), 0);
        });
        QCOMPARE(sb.doc->clip(sb.uuidAt(0))->duration(), Time::fromMsec(expectedMs));
        QCOMPARE(SettingsProvider::instance()->get_defPhotoDurationMsec(), settingAfter);
        // Put back for the tests that follow.
        SettingsProvider::instance()->set_defPhotoDurationMsec(3000);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("warning");
        QTest::newRow("create empty track") << "createTrack"
                                            << "createClip() FAILED! Empty trackUuid";
        QTest::newRow("create bad type") << "createType"
                                         << "createClip() FAILED! Invalid type Enums::TextClip";
        QTest::newRow("create empty lib") << "createLib"
                                          << "createClip() FAILED! Empty libUuid";
        // An unknown clip is reported by its empty track uuid.
        QTest::newRow("delete unknown") << "delete"
                                        << "deleteClip() FAILED! Empty trackUuid";
        QTest::newRow("transition to all of audio track")
            << "allAudio"
            << "applyTransitionToAll() FAILED! Trying to apply transition to non'graphic track";
    }
    void refusals()
    {
        QFETCH(QString, op);
        QFETCH(QString, warning);
        Storyboard sb;
        sb.build(QStringLiteral("P2 P2"));
        MessageCapture log;
        sb.run([&] {
            if (op == QLatin1String("createTrack"))
                sb.commands.createClip(QString(), Enums::PhotoClip, QStringLiteral("{photo}"),
                                       Time(), 0);
            else if (op == QLatin1String("createType"))
                sb.commands.createClip(sb.row, Enums::TextClip, QStringLiteral("{preset}"), Time(),
                                       0);
            else if (op == QLatin1String("createLib"))
                sb.commands.createClip(sb.row, Enums::PhotoClip, QString(), Time(), 0);
            else if (op == QLatin1String("delete"))
                sb.commands.deleteClip(QStringLiteral("{nope}"));
            else if (op == QLatin1String("allAudio"))
                sb.commands.applyTransitionToAll(sb.doc->mainAudioTrack(true), Transition);
        });
        // Exactly one warning per row, and the two photos are untouched.
        QCOMPARE(log.warnings, QStringList{warning});
        QCOMPARE(sb.layout(), QStringLiteral("P0+2000 P2000+2000 |"));
    }
};

int main(int argc, char **argv)
{
    // Runs this test class through the shared runStoryboardTest helper with the command-line
    // arguments.
    return runStoryboardTest<TestSimpleTimelineCommands>(argc, argv);
}
#include "tst_simpletimelinecommands.moc"
