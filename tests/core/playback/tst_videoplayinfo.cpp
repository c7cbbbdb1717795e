/*
 * Tests how VideoPlayInfo collects, for one position in a PlaybackDoc, the main clip, its
 * transition progress and target, the attached effects, texts and clips, and the audible clips. It
 * also tests how the document's PlayInfoIndex fills the same structure from precomputed ranges.
 * Each slot builds its own small document, sets info.position, then calls buildForVideo, build,
 * buildForMainTrack or index.fill and checks the resulting fields. Times are multiples of
 * PlaybackDoc::Sec, so S / 2 is half a second. No state is shared between slots.
 */
#include "core/playinfoindex.h"
#include "core/videoplayinfo.h"
#include "playbacktestdoc.h"

#include <QtTest>

namespace {
constexpr qint64 S = PlaybackDoc::Sec;
}

class TstVideoPlayInfo : public QObject
{
    Q_OBJECT

private slots:
    // Registered once, before any slot runs, so that TransitionInfo values can be stored in and
    // read back from QVariant clip properties by this type name.
    void initTestCase() { qRegisterMetaType<TransitionInfo>("TransitionInfo"); }

    void emptyDocumentHasNoMainClip()
    {
        PlaybackDoc d;
        VideoPlayInfo info;
        // A fresh info starts at position -1. The build reads the position but never writes it, as
        // the check after the build shows.
        QCOMPARE(info.position, qint64(-1));
        info.position = 5;
        QVERIFY(info.buildForVideo(d.doc, nullptr, false));
        QVERIFY(info.mainUuid.isEmpty());
        QCOMPARE(info.duration, qint64(0));
        QCOMPARE(info.position, qint64(5));
        // With no main clip there is no transition, and -1 is the progress that marks this.
        QCOMPARE(info.transitionProgress, -1.0f);
        // A null document still returns true and leaves every list empty.
        QVERIFY(info.buildForVideo(nullptr, nullptr, false)); // no document: nothing, no crash
        QVERIFY(info.clipUuids().isEmpty());
    }

    void transitionProgress_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<float>("progress");
        // a: [0, 4 s) with a 1 s right transition to b; b: [3 s, 8 s) with a 1 s left
        // transition from a. Inside the overlap the main clip is whichever the track lists
        // first (no sorting); both transitions give the same progress.
        QTest::newRow("overlap start") << 3 * S << -1.0f;
        // The overlap runs from 3 s to 4 s. At 3.25 s the progress is (3.25 - 3) / 1 = 0.25, and
        // at 3 s exactly no transition is reported yet.
        QTest::newRow("quarter") << 3 * S + S / 4 << 0.25f;
        QTest::newRow("three quarters") << 3 * S + 3 * S / 4 << 0.75f;
    }

    void transitionProgress()
    {
        QFETCH(qint64, position);
        QFETCH(float, progress);
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto a = d.addClip(track, Enums::ColorClip, "a", 0, 4 * S);
        auto b = d.addClip(track, Enums::ColorClip, "b", 3 * S, 5 * S);
        PlaybackDoc::setTransition(a, "RightTransition", S, "b", "t");
        PlaybackDoc::setTransition(b, "LeftTransition", S, "a", "t");
        VideoPlayInfo info;
        info.position = position;
        info.buildForVideo(d.doc, nullptr, false);
        // The main clip depends on the track's stored order, so the expected uuid is read from the
        // track rather than assumed.
        const QString first = d.doc->clipsOfTrack(track).first();
        const QString other = first == "a" ? "b" : "a";
        QCOMPARE(info.mainUuid, first);
        QCOMPARE(info.transitionProgress, progress);
        // A positive progress also pulls the other clip into clips, and clipUuids lists it right
        // after the main clip.
        if (progress > 0) {
            QCOMPARE(info.transitionTo, other);
            QCOMPARE(info.transitionInfo.overlappedClipUuid, other);
            QVERIFY(info.clips.contains(other));
            QCOMPARE(info.clipUuids().mid(0, 2), (QStringList{first, other}));
        } else {
            QVERIFY(info.transitionTo.isEmpty());
        }
    }

    void rightTransitionNearEnd()
    {
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto a = d.addClip(track, Enums::ColorClip, "a", 0, 4 * S);
        PlaybackDoc::setTransition(a, "RightTransition", S, "b", "t");
        VideoPlayInfo info;
        // The right transition covers the last second of a, from 3 s to 4 s. One tick before the
        // end the progress is (4 S - 1 - 3 S) / S, just below 1.
        info.position = 4 * S - 1;
        info.buildForVideo(d.doc, nullptr, false);
        QVERIFY(info.transitionProgress > 0.99f && info.transitionProgress <= 1.0f);
        QCOMPARE(info.transitionTo, QStringLiteral("b"));
        QVERIFY(!info.clips.contains("b")); // named, but no such clip in the document
    }

    void leftTransitionBounds_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<float>("progress");
        // Both ends of the 1 s window give -1, so only positions strictly inside it report a
        // progress; the midpoint gives 0.5.
        QTest::newRow("start") << qint64(0) << -1.0f;
        QTest::newRow("half") << S / 2 << 0.5f;
        QTest::newRow("end") << S << -1.0f;
    }

    void leftTransitionBounds()
    {
        QFETCH(qint64, offset);
        QFETCH(float, progress);
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto b = d.addClip(track, Enums::ColorClip, "b", 3 * S, 5 * S);
        PlaybackDoc::setTransition(b, "LeftTransition", S, "a", "t");
        VideoPlayInfo info;
        info.position = 3 * S + offset;
        info.buildForVideo(d.doc, nullptr, false);
        QCOMPARE(info.mainUuid, QStringLiteral("b"));
        QCOMPARE(info.transitionProgress, progress);
    }

    void rightWinsOverLeft()
    {
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto c = d.addClip(track, Enums::ColorClip, "c", 0, 2 * S);
        // Both transitions span the whole 2 s clip, so at 0.5 s either would give 0.5 / 2 = 0.25.
        // Only transitionTo shows which of the two was taken.
        PlaybackDoc::setTransition(c, "LeftTransition", 2 * S, "l", "t1");
        PlaybackDoc::setTransition(c, "RightTransition", 2 * S, "r", "t2");
        VideoPlayInfo info;
        info.position = S / 2;
        info.buildForVideo(d.doc, nullptr, false);
        QCOMPARE(info.transitionTo, QStringLiteral("r"));
        QCOMPARE(info.transitionProgress, 0.25f);
    }

    void nonTransitionPropertyIsIgnored()
    {
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto c = d.addClip(track, Enums::ColorClip, "c", 0, 2 * S);
        c->setProperty("LeftTransition", QStringLiteral("not a transition"));
        // A plain string in the property converts to a TransitionInfo with an empty duration, and
        // the build then treats the clip as having no transition.
        QCOMPARE(transitionInfoFromVariant(c->property("LeftTransition")).duration, Time());
        VideoPlayInfo info;
        info.position = S / 2;
        info.buildForVideo(d.doc, nullptr, false);
        QCOMPARE(info.mainUuid, QStringLiteral("c"));
        QVERIFY(info.transitionTo.isEmpty());
    }

    void attachmentsEffectsAndTexts()
    {
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString text = d.addTrack(Enums::TextTrack);
        const QString muted = d.addTrack(Enums::VideoTrack, {{"Muted", true}});
        const QString effects = d.addTrack(Enums::VideoTrack);
        auto m = d.addClip(video, Enums::ColorClip, "m", 0, 10 * S);
        d.addClip(effects, Enums::EffectClip, "m1", 0, 10 * S);
        d.addClip(effects, Enums::EffectClip, "m2", 0, 10 * S);
        // This effect clip starts at 8 s, so at the 1 s position it is inactive even though m
        // lists it among its linked clips.
        d.addClip(effects, Enums::EffectClip, "late", 8 * S, S);
        d.addClip(text, Enums::TextClip, "t1", 0, 10 * S);
        d.addClip(text, Enums::TextClip, "t2", 0, 10 * S);
        d.addClip(muted, Enums::PhotoClip, "pip", 0, 10 * S);
        // The muted track's text clip must not reach clips or texts. The linked photo clip on the
        // same muted track still attaches.
        d.addClip(muted, Enums::TextClip, "hidden", 0, 10 * S);
        m->setProperty("MotionEffects", QStringList{"m1", "m2"});
        m->setProperty("TextEffects", QStringList{"t2", "t1"});
        m->setProperty("LinkedClips", QStringList{"pip", "late", "nothere"});
        VideoPlayInfo info;
        info.position = S;
        info.buildForVideo(d.doc, nullptr, false);
        QCOMPARE(info.mainUuid, QStringLiteral("m"));
        // Only the first motion and text entries attach; linked clips attach when active, even
        // from a muted track.
        QVERIFY(info.clips.contains("m1"));
        QVERIFY(info.clips.contains("m2")); // it is an effect clip of a video track
        QVERIFY(info.clips.contains("pip"));
        QVERIFY(!info.clips.contains("late"));
        QVERIFY(!info.clips.contains("hidden"));
        // Both texts come from the unmuted text track. The two effects are m1 and m2, because late
        // is not active yet.
        QCOMPARE(info.texts.size(), 2);
        QCOMPARE(info.effects.size(), 2);
        QVERIFY(!info.texts.contains("hidden"));
    }

    void selectedClipMode()
    {
        PlaybackDoc d;
        const QString track = d.addTrack(Enums::VideoTrack);
        auto a = d.addClip(track, Enums::VideoClip, "a", 0, 4 * S, "/x.mp4", 10 * S);
        // Placed at 0 for 4 s with 2 s trimmed on the left and 4 s on the right, the clip's media
        // covers -2 s to 8 s.
        a->setProperty("LeftTrimSize", QVariant::fromValue(Time(2 * S)));
        a->setProperty("RightTrimSize", QVariant::fromValue(Time(4 * S)));
        PlaybackDoc::setTransition(a, "RightTransition", S, "b", "t");
        d.addClip(track, Enums::ColorClip, "b", 0, 4 * S);
        d.addClip(d.addTrack(Enums::VideoTrack), Enums::EffectClip, "e", 0, 4 * S);
        const QString sel = "a";
        VideoPlayInfo info;
        info.position = 3 * S + S / 2;
        // With a selected clip only that clip can be main, so b on the same track is left out. The
        // effect clip on another track is still collected.
        info.buildForVideo(d.doc, &sel, false);
        QCOMPARE(info.mainUuid, QStringLiteral("a"));
        QVERIFY(!info.clips.contains("b"));
        QVERIFY(info.clips.contains("e"));
        QVERIFY(info.transitionTo.isEmpty()); // never evaluated with a selected clip
        // Untrimmed: the whole media extent [-2 s, 8 s) counts.
        info.position = 7 * S;
        // At 7 s the position is inside the media extent but past the placed clip. Only the
        // untrimmed flag, passed as the third argument, makes a count as main.
        info.buildForVideo(d.doc, &sel, false);
        QVERIFY(info.mainUuid.isEmpty());
        info.buildForVideo(d.doc, &sel, true);
        QCOMPARE(info.mainUuid, QStringLiteral("a"));
    }

    void audioBuild()
    {
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        const QString audio = d.addTrack(Enums::AudioTrack);
        const QString mutedSub = d.addTrack(Enums::AudioTrack, {{"SubtrackMuted", true}});
        d.addClip(video, Enums::VideoClip, "v", 0, 10 * S, "/v.mp4", 10 * S, {}, {}, true);
        auto r =
            d.addClip(video, Enums::VideoClip, "rev", 0, 10 * S, "/v.mp4", 10 * S, {}, {}, true);
        r->setProperty("Reverse", true);
        d.addClip(audio, Enums::AudioClip, "silence", 0, 10 * S, "/s.wav", 10 * S,
                  "5f181365-5301-4242-bbef-cdbcc8b25da2");
        d.addClip(mutedSub, Enums::AudioClip, "quiet", 0, 10 * S, "/q.wav", 10 * S);
        VideoPlayInfo info;
        info.position = S;
        info.build(d.doc, nullptr, false);
        // Of the four clips that have sound, only the plain video clip v ends up audible. The
        // reversed copy, the clip with the given item uuid and the clip on the track with a muted
        // subtrack are all left out.
        QCOMPARE(info.audio, (QSet<QString>{"v"}));
        // Each track's visual list names the main clip; the later track's muted audio wins.
        QCOMPARE(info.mainUuid, QStringLiteral("quiet"));
        QVERIFY(info.clips.contains("v"));
    }

    void loopedAudioReplacesEarlierOnes()
    {
        PlaybackDoc d;
        const QString audio = d.addTrack(Enums::AudioTrack);
        d.addClip(audio, Enums::AudioClip, "x", 0, 10 * S, "/a.wav", 10 * S);
        // The loop starts at 50 s, far after the 1 s position. Being looped, it is audible there
        // all the same.
        auto loop = d.addClip(audio, Enums::AudioClip, "loop", 50 * S, 2 * S, "/l.wav", 2 * S);
        loop->setProperty("Loop", true);
        VideoPlayInfo info;
        info.position = S;
        info.build(d.doc, nullptr, false);
        QVERIFY(info.audio.contains("loop")); // audible wherever the position is
        // Made audible before the loop: replaced; listed after it: never audible.
        QVERIFY(!info.audio.contains("x"));
    }

    void indexFillsFromBoundaries()
    {
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        // Clip a covers 1 s to 3 s and effect e covers 1 s to 2 s. These boundaries split the
        // timeline into the ranges the index stores.
        d.addClip(video, Enums::ColorClip, "a", S, 2 * S);
        d.addClip(video, Enums::EffectClip, "e", S, S);
        // Every document carries its own index, empty until built.
        PlayInfoIndex &index = *d.doc->playInfoIndex();
        QVERIFY(index.isEmpty());
        PlaybackDoc other;
        QVERIFY(other.doc->playInfoIndex() && other.doc->playInfoIndex() != &index);
        index.build(d.doc);
        QVERIFY(!index.isEmpty());
        VideoPlayInfo info;
        info.position = S / 2;
        // Before the first boundary nothing is active, so fill reports false.
        QVERIFY(!index.fill(info));
        info.position = S + 1;
        QVERIFY(index.fill(info));
        QCOMPARE(info.mainUuid, QStringLiteral("a"));
        QCOMPARE(info.effects, QVector<QString>{"e"});
        // A freshly appended range is unset and has start -1 until a fill writes the bounds of the
        // range that holds the position into it.
        PlayInfoRange &range = index.appendRange();
        QCOMPARE(range.start, qint64(-1));
        info.position = 2 * S + 5;
        QVERIFY(index.fill(info, range));
        // At 2 s + 5 the nearest boundaries are e's end at 2 s and a's end at 3 s. In that range
        // only a is active, so the effects list is empty.
        QCOMPARE(range.start, 2 * S);
        QCOMPARE(range.end, 3 * S);
        QVERIFY(info.effects.isEmpty());
        // Clearing empties only this document's index; the other document's index stays as it was.
        index.clear();
        QVERIFY(index.isEmpty());
        QVERIFY(other.doc->playInfoIndex()->isEmpty());
    }

    void textDescription()
    {
        PlaybackDoc d;
        const QString video = d.addTrack(Enums::VideoTrack);
        d.addClip(video, Enums::VideoClip, "v", 0, 10 * S, "/media/v.mp4", 10 * S);
        VideoPlayInfo info;
        info.position = S;
        info.buildForMainTrack(d.doc);
        QCOMPARE(info.mainUuid, QStringLiteral("v"));
        // The text dump names the main clip by its media path.
        QVERIFY(info.toText().contains(QStringLiteral("main video: /media/v.mp4")));
    }

    void transitionDefinitionThroughClip()
    {
        PlaybackDoc d;
        const QString tt = d.addTrack(Enums::TransitionsTrack);
        // The transition clip's own uuid is {tclip}, and its item uuid is the transition
        // definition.
        d.addClip(tt, Enums::TransitionClip, "{tclip}", 0, S, {}, 0, "{dissolve-item}");
        TransitionInfo byClip{Time(S), "b", "{tclip}"};
        TransitionInfo byItem{Time(S), "b", "{dissolve-item}"};
        // The definition lookup resolves either the clip uuid or the item uuid to the item uuid.
        // transitionClip finds a clip only by the clip uuid.
        QCOMPARE(VideoPlayInfo::transitionDefinitionUuid(d.doc, byClip),
                 QStringLiteral("{dissolve-item}"));
        QCOMPARE(VideoPlayInfo::transitionDefinitionUuid(d.doc, byItem),
                 QStringLiteral("{dissolve-item}"));
        QVERIFY(VideoPlayInfo::transitionClip(d.doc, byClip));
        QVERIFY(!VideoPlayInfo::transitionClip(d.doc, byItem));
    }
};

// The checks need no GUI, so the test runs with the GUI-less main.
QTEST_GUILESS_MAIN(TstVideoPlayInfo)
#include "tst_videoplayinfo.moc"
