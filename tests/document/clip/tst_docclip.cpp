/*
 * Checks DocClip, a timeline clip built from a media library item, a position and a length, whose
 * state is a string-keyed property table. Each slot builds clips through DocTest::item, giving a
 * clip type, an item uuid and, for media with a length of its own, that length. The slots then
 * change clips only through setProperty or shiftPosition and check what is derived from the table:
 * duration from media length, trims and speed, trims held within the media, media time at a
 * timeline point, and the links a shift takes along. initTestCase stores DocTest::newProject's
 * result before any slot runs.
 */
#include "../common/doctestsupport.h"
#include "document/docclip.h"
#include "document/properties.h"
#include "repositories/basemediarepository.h"

#include <QColor>
#include <QTest>

using DocTest::sec;

class TestDocClip : public QObject
{
    Q_OBJECT

    QVariant t(double s) { return QVariant::fromValue(sec(s)); }

private slots:
    void initTestCase() { m_doc = DocTest::newProject(this); }

    void videoTiming()
    {
        // The item brings 10 s of media, so the last argument of 3 s does not set the length:
        // duration follows the media.
        DocClip clip(Enums::VideoClip, QStringLiteral("{t}"),
                     DocTest::item(Enums::VideoClip, QStringLiteral("{video}"), sec(10)), sec(0),
                     sec(3));
        QCOMPARE(clip.duration(), sec(10));
        // ClipDuration is read from the other values, not stored, so it never shows as an own key.
        QVERIFY(!clip.hasProperty(QStringLiteral("ClipDuration")));
        clip.setProperty(QStringLiteral("Speed"), 2.0);
        // Speed 2 plays the 10 s of media in 5 s.
        QCOMPARE(clip.duration(), sec(5));
        clip.setProperty(QStringLiteral("LeftTrimSize"), t(2));
        // A 2 s left trim leaves 8 s of media, which plays in 4 s at speed 2.
        QCOMPARE(clip.duration(), sec(4));
        QCOMPARE(clip.property(QStringLiteral("ClipDuration")), t(4));
        QVERIFY(!clip.hasProperty(QStringLiteral("ClipDuration")));

        // Writing a length turns into a right trim. 3 s at speed 2 uses 6 of the 8 s left, so the
        // right trim is 2 s.
        clip.setProperty(QStringLiteral("ClipDuration"), t(3));
        QCOMPARE(clip.rightTrim(), sec(2));
        QCOMPARE(clip.duration(), sec(3));
        // 20 s asks for more than the media holds, so the right trim falls to zero and the length
        // returns to 4 s.
        clip.setProperty(QStringLiteral("ClipDuration"), t(20));
        QCOMPARE(clip.rightTrim(), sec(0));
        QCOMPARE(clip.duration(), sec(4));
        // LeftRightTrimSize reads both trims as a pair; its first member is the left trim.
        QCOMPARE(clip.property(QStringLiteral("LeftRightTrimSize")).value<TimePair>().first,
                 sec(2));
    }

    void nonPositiveSpeedNeverDivides_data()
    {
        QTest::addColumn<double>("speed");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -2.0;
        QTest::newRow("nan") << qQNaN();
    }
    void nonPositiveSpeedNeverDivides()
    {
        QFETCH(double, speed);
        DocClip clip(Enums::VideoClip, QString(),
                     DocTest::item(Enums::VideoClip, QStringLiteral("{video}"), sec(10)), sec(1),
                     Time());
        clip.setProperty(QStringLiteral("Speed"), speed);
        // Zero, negative and NaN speeds each behave as speed 1: the clip keeps the media's full 10
        // s.
        QCOMPARE(clip.duration(), sec(10));
        // With no left trim, the media's zero sits at the clip's 1 s position.
        QCOMPARE(clip.mediaStartPosition(), sec(1));
        clip.setProperty(QStringLiteral("ClipDuration"), t(4));
        // A 4 s length on 10 s of media at speed 1 leaves a 6 s right trim.
        QCOMPARE(clip.rightTrim(), sec(6));
    }

    void photoAndSilence()
    {
        // This photo item has no length, so the last argument gives the clip 5 s. photo7's item
        // brings its own 7 s, which wins over the given 5 s.
        DocClip photo(Enums::PhotoClip, QString(), DocTest::item(Enums::PhotoClip, "{p}"), sec(0),
                      sec(5));
        QCOMPARE(photo.property(QStringLiteral("ClipDuration")), t(5));
        // Photo clips carry image keys such as Autolevels and CropRect, but none for sound or
        // reversal.
        QVERIFY(photo.hasProperty(QStringLiteral("Autolevels")));
        QVERIFY(photo.hasProperty(QStringLiteral("CropRect")));
        QVERIFY(!photo.hasProperty(QStringLiteral("Volume")));
        QVERIFY(!photo.hasProperty(QStringLiteral("Reverse")));
        DocClip photo7(Enums::PhotoClip, QString(), DocTest::item(Enums::PhotoClip, "{p}", sec(7)),
                       sec(0), sec(5));
        QCOMPARE(photo7.duration(), sec(7));

        DocClip silence(Enums::AudioClip, QString(),
                        DocTest::item(Enums::AudioClip, SilenceItemUuid), sec(0), sec(3));
        // Silence has no media length of its own, so the given 3 s is its length, and it has
        // neither trims nor a speed.
        QVERIFY(!silence.hasOwnMediaLength());
        QCOMPARE(silence.duration(), sec(3));
        QVERIFY(!silence.hasProperty(QStringLiteral("LeftTrimSize")));
        QVERIFY(!silence.property(QStringLiteral("Speed")).isValid());
    }

    void colorAndText()
    {
        MediaLibraryItem color = DocTest::item(Enums::ColorClip, "{c}");
        color.brush = QBrush(Qt::blue);
        DocClip c(Enums::ColorClip, QString(), color, sec(0), sec(4));
        // A colour clip carries exactly five keys, one of them the item's brush.
        QCOMPARE(c.properties().keys().size(), 5);
        QCOMPARE(c.property(QStringLiteral("Brush")).value<QBrush>(), QBrush(Qt::blue));

        DocClip text(Enums::TextClip, QString(), DocTest::item(Enums::TextClip, "{preset}"), sec(0),
                     sec(4));
        // The text clip's colour and preset come from what the item's uuid selects; with the
        // {nope} item no valid colour is found.
        QCOMPARE(text.property(QStringLiteral("TextColor")).value<QColor>(), QColor(Qt::green));
        QCOMPARE(text.property(QStringLiteral("TextPreset")).toString(), NoTextPresetUuid);
        DocClip unknown(Enums::TextClip, QString(), DocTest::item(Enums::TextClip, "{nope}"),
                        sec(0), sec(4));
        QVERIFY(!unknown.property(QStringLiteral("TextColor")).value<QColor>().isValid());
        // The animation time factor is the reciprocal of TextAnimationSpeed: speed 2 gives 0.5.
        QCOMPARE(text.textAnimationTimeFactor(), 1.0f);
        text.setProperty(QStringLiteral("TextAnimationSpeed"), 2.0);
        QCOMPARE(text.textAnimationTimeFactor(), 0.5f);

        DocClip effect(Enums::EffectClip, QString(), DocTest::item(Enums::EffectClip, "{effect}"),
                       sec(0), sec(4));
        // An effect clip starts with an EffectProperties hash whose Strength is 0.5.
        QCOMPARE(effect.property(QStringLiteral("EffectProperties")).toHash().value("Strength"),
                 QVariant(0.5));
    }

    void initialHash()
    {
        // ClipPos in the hash overrides the constructor's 7 s position, and the given uuid
        // replaces any other.
        const QHash<QString, QVariant> props{{QStringLiteral("Volume"), 50},
                                             {QStringLiteral("ClipPos"), t(3)},
                                             {QStringLiteral("LeftTrimSize"), t(1)},
                                             {QStringLiteral("ClipDuration"), t(9)}};
        DocClip clip(Enums::VideoClip, QString(), DocTest::item(Enums::VideoClip, "{v}", sec(10)),
                     sec(7), sec(1), QStringLiteral("{given}"), props);
        QCOMPARE(clip.uuid(), QStringLiteral("{given}"));
        QCOMPARE(clip.property(QStringLiteral("Volume")).toInt(), 50);
        QCOMPARE(clip.position(), sec(3));
        QCOMPARE(clip.leftTrim(), sec(1));
        // ClipDuration 9 on 10 s of media with a 1 s left trim leaves no right trim. The key is
        // used up, not kept.
        QCOMPARE(clip.duration(), sec(9));
        QVERIFY(!clip.hasProperty(QStringLiteral("ClipDuration")));
        // Read without "Speed": it plays at speed 1 and reports that speed.
        QCOMPARE(clip.property(QStringLiteral("Speed")).toDouble(), 1.0);
        // The media's zero lies one trimmed second before the 3 s position, at 2 s.
        QCOMPARE(clip.mediaStartPosition(), sec(2));
    }

    // A file may hold trims beyond the media: the clip takes them as far as the media reaches.
    void storedTrimsAreHeldWithinTheMedia_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("keptLeft");
        QTest::addColumn<double>("keptRight");

        const int video = Enums::VideoClip;
        QTest::newRow("within") << video << 2.0 << 3.0 << 2.0 << 3.0;
        QTest::newRow("negative left") << video << -2.0 << 3.0 << 0.0 << 3.0;
        // Trims are held in turn: a negative left becomes zero, and a left past the end becomes
        // 10. The right may take only what the left leaves, 10 - 4 = 6 here.
        QTest::newRow("right past the end") << video << 4.0 << 30.0 << 4.0 << 6.0;
        QTest::newRow("left past the end") << video << 12.0 << 0.0 << 10.0 << 0.0;
        // Music is held the same way: left -1 becomes 0, so the right 11 is cut to 10.
        QTest::newRow("music") << int(Enums::AudioClip) << -1.0 << 11.0 << 0.0 << 10.0;
    }
    void storedTrimsAreHeldWithinTheMedia()
    {
        QFETCH(int, type);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, keptLeft);
        QFETCH(double, keptRight);
        const QHash<QString, QVariant> props{{QStringLiteral("LeftTrimSize"), t(left)},
                                             {QStringLiteral("RightTrimSize"), t(right)}};
        // The 1 s last argument plays no part, since the item brings a 10 s length.
        DocClip clip(Enums::ClipType(type), QString(),
                     DocTest::item(Enums::ClipType(type), "{m}", sec(10)), sec(0), sec(1),
                     QString(), props);
        QCOMPARE(clip.leftTrim(), sec(keptLeft));
        QCOMPARE(clip.rightTrim(), sec(keptRight));
        QCOMPARE(clip.duration(), sec(10 - keptLeft - keptRight));
        // What is saved again is what plays.
        QCOMPARE(clip.properties().value(QStringLiteral("LeftTrimSize")), t(keptLeft));
        QCOMPARE(clip.properties().value(QStringLiteral("RightTrimSize")), t(keptRight));
    }

    // Every trim written to a clip stays within its media; clips without a media length of their
    // own keep what they are given.
    void writtenTrimsAreHeldWithinTheMedia_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("keptLeft");
        QTest::addColumn<double>("keptRight");

        const int video = Enums::VideoClip;
        // Each row writes one key to a fresh clip with 10 s of media and no trims. A written
        // length turns into a right trim, so -5 s becomes a 10 s right trim and 20 s becomes none.
        QTest::newRow("left past the media") << video << "LeftTrimSize" << 12.0 << 10.0 << 0.0;
        QTest::newRow("negative left") << video << "LeftTrimSize" << -1.0 << 0.0 << 0.0;
        QTest::newRow("right past the media") << video << "RightTrimSize" << 25.0 << 0.0 << 10.0;
        QTest::newRow("negative right") << video << "RightTrimSize" << -2.0 << 0.0 << 0.0;
        QTest::newRow("negative duration") << video << "ClipDuration" << -5.0 << 0.0 << 10.0;
        QTest::newRow("long duration") << video << "ClipDuration" << 20.0 << 0.0 << 0.0;
        QTest::newRow("music") << int(Enums::AudioClip) << "LeftTrimSize" << 25.0 << 10.0 << 0.0;
    }
    void writtenTrimsAreHeldWithinTheMedia()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(double, value);
        QFETCH(double, keptLeft);
        QFETCH(double, keptRight);
        DocClip clip(Enums::ClipType(type), QString(),
                     DocTest::item(Enums::ClipType(type), "{m}", sec(10)), sec(0), sec(1));
        clip.setProperty(key, t(value));
        QCOMPARE(clip.leftTrim(), sec(keptLeft));
        QCOMPARE(clip.rightTrim(), sec(keptRight));
        // The single-key read and the whole table both give the held values.
        QCOMPARE(clip.property(QStringLiteral("LeftTrimSize")), t(keptLeft));
        QCOMPARE(clip.properties().value(QStringLiteral("RightTrimSize")), t(keptRight));
        // However the key is written, the length never goes negative.
        QVERIFY(clip.duration() >= Time());
    }

    void photoTrimsAreNotTouched()
    {
        DocClip photo(Enums::PhotoClip, QString(), DocTest::item(Enums::PhotoClip, "{p}"), sec(0),
                      sec(5));
        // Photos are not held this way: -4 is stored as given and the 5 s length stays.
        photo.setProperty(QStringLiteral("LeftTrimSize"), t(-4));
        QCOMPARE(photo.property(QStringLiteral("LeftTrimSize")), t(-4));
        QCOMPARE(photo.duration(), sec(5));
    }

    void contentAndMediaTime()
    {
        DocClip clip(Enums::VideoClip, QString(), DocTest::item(Enums::VideoClip, "{v}", sec(20)),
                     sec(10), Time());
        // Position 10, 1 s left trim, speed 2: timeline 12 is 2 s in, which is 4 s of media past
        // the 1 s trim, so media time is 5.
        clip.setProperty(QStringLiteral("LeftTrimSize"), t(1));
        clip.setProperty(QStringLiteral("Speed"), 2.0);
        QCOMPARE(clip.mediaTimeAt(sec(12).ticks()), sec(5).ticks());
        // Reversed, the clip reads its media backwards from the end less the right trim: 20 - 1 -
        // 4 = 15.
        clip.setProperty(QStringLiteral("Reverse"), true);
        clip.setProperty(QStringLiteral("LeftTrimSize"), t(0));
        clip.setProperty(QStringLiteral("RightTrimSize"), t(1));
        QCOMPARE(clip.mediaTimeAt(sec(12).ticks()), sec(15).ticks());

        TransitionInfo info;
        info.duration = sec(1);
        // A left transition that overlaps no clip leaves the content starting at the position.
        clip.setProperty(QStringLiteral("LeftTransition"), QVariant::fromValue(info));
        QCOMPARE(clip.contentStart(), sec(10));
        info.overlappedClipUuid = QStringLiteral("{other}");
        // Once the transition overlaps another clip, content starts after its 1 s, at 11.
        clip.setProperty(QStringLiteral("LeftTransition"), QVariant::fromValue(info));
        QCOMPARE(clip.contentStart(), sec(11));
    }

    void invalidValueRemovesKey()
    {
        DocClip clip(Enums::AudioClip, QString(), DocTest::item(Enums::AudioClip, "{a}", sec(3)),
                     sec(0), Time());
        QVERIFY(!clip.hasProperty(QStringLiteral("Reverse")));
        clip.setProperty(QStringLiteral("Reverse"), true);
        QVERIFY(clip.isReversed());
        // Writing an invalid QVariant removes the key rather than storing it, and isReversed then
        // reads false.
        clip.setProperty(QStringLiteral("Reverse"), QVariant());
        QVERIFY(!clip.hasProperty(QStringLiteral("Reverse")));
        QVERIFY(!clip.isReversed());
    }

    // What a shift takes along follows every change of the link keys, in the order "VideoEffects",
    // "MotionEffects", "TextEffects", "LinkedClips"; a transition record counts with a clip it
    // overlaps or a transition clip it names, and a value of another kind counts as none.
    void linksFollowTheTable_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("owned");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("leftLibrary");
        // named carries a length, an overlapped clip and a library uuid; overlapOnly drops the
        // library uuid; lengthless also drops the length.
        const QVariant named = QVariant::fromValue(TransitionInfo{sec(1), "{b}", "{t}"});
        const QVariant overlapOnly = QVariant::fromValue(TransitionInfo{sec(1), "{b}", QString()});
        const QVariant lengthless = QVariant::fromValue(TransitionInfo{Time(), "{b}", QString()});
        QTest::newRow("none") << QStringList() << QVariantList() << QStringList() << false
                              << QString();
        // The keys are set in another order, yet owned comes out in the fixed key order.
        QTest::newRow("owned in key order")
            << QStringList{"LinkedClips", "VideoEffects", "TextEffects"}
            << QVariantList{QStringList{"{l}"}, QStringList{"{v}"}, QStringList{"{x}"}}
            << QStringList{"{v}", "{x}", "{l}"} << true << QString();
        QTest::newRow("owned set then emptied") << QStringList{"MotionEffects", "MotionEffects"}
                                                << QVariantList{QStringList{"{m}"}, QStringList()}
                                                << QStringList() << false << QString();
        QTest::newRow("transition naming its clip")
            << QStringList{"LeftTransition"} << QVariantList{named} << QStringList() << true
            << QStringLiteral("{t}");
        QTest::newRow("transition overlapping only")
            << QStringList{"RightTransition"} << QVariantList{overlapOnly} << QStringList() << true
            << QString();
        // A record without a length counts as no link, even though it names an overlapped clip.
        QTest::newRow("transition without length")
            << QStringList{"RightTransition"} << QVariantList{lengthless} << QStringList() << false
            << QString();
        QTest::newRow("transition of another kind")
            << QStringList{"LeftTransition"} << QVariantList{QStringLiteral("{t}")} << QStringList()
            << false << QString();
        QTest::newRow("transition removed")
            << QStringList{"LeftTransition", "LeftTransition"} << QVariantList{named, QVariant()}
            << QStringList() << false << QString();
    }
    void linksFollowTheTable()
    {
        QFETCH(QStringList, keys);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, owned);
        QFETCH(bool, linked);
        QFETCH(QString, leftLibrary);
        DocClip clip(Enums::PhotoClip, QString(),
                     DocTest::item(Enums::PhotoClip, QStringLiteral("{photo}")), sec(4), sec(3));
        // Keys are applied in row order, so a later value replaces an earlier one for the same
        // key.
        for (int i = 0; i < keys.size(); ++i)
            clip.setProperty(keys.at(i), values.at(i));
        QStringList gotOwned;
        TransitionInfo left;
        TransitionInfo right;
        // Starting from the opposite of the expected value shows that positionAndLinks wrote the
        // flag.
        bool gotLinked = !linked;
        // Whatever the links, the call returns the clip's 4 s position.
        QCOMPARE(clip.positionAndLinks(gotOwned, left, right, &gotLinked), sec(4));
        QCOMPARE(gotLinked, linked);
        QCOMPARE(gotOwned, owned);
        QCOMPARE(left.libraryUuid, leftLibrary);
    }

    // A shift moves the clip at once; its table, read whole, names the new place too, and a
    // setting of "ClipPos" afterwards is what the table then holds.
    void shiftShowsInTheTable()
    {
        DocClip clip(Enums::PhotoClip, QString(),
                     DocTest::item(Enums::PhotoClip, QStringLiteral("{photo}")), sec(4), sec(3));
        // Shifting by 2 s from 4 s gives 6 s; with a 3 s length the end is 9 s.
        QCOMPARE(clip.shiftPosition(sec(2).ticks()), sec(6));
        QCOMPARE(clip.position(), sec(6));
        QCOMPARE(clip.end(), sec(9));
        QCOMPARE(clip.property(QStringLiteral("ClipPos")), t(6));
        QCOMPARE(clip.properties().value(QStringLiteral("ClipPos")), t(6));
        QVERIFY(clip.hasProperty(QStringLiteral("ClipPos")));
        // A written ClipPos of 1 s is what the table holds. A -1 s shift from there returns zero
        // and writes it back.
        clip.setProperty(QStringLiteral("ClipPos"), t(1));
        QCOMPARE(clip.properties().value(QStringLiteral("ClipPos")), t(1));
        QCOMPARE(clip.shiftPosition(-sec(1).ticks()), Time());
        QCOMPARE(clip.properties().value(QStringLiteral("ClipPos")), t(0));
    }

    void debugText()
    {
        DocClip clip(Enums::VideoClip, QString(), DocTest::item(Enums::VideoClip, "{v}", sec(1.5)),
                     sec(0), Time(), QStringLiteral("{abcdef12-0000}"));
        // The debug text shows the type, six characters of the uuid after its brace, the position,
        // and the end as minutes, seconds and milliseconds. The two spaces before end are part of
        // the expected text.
        QCOMPARE(clip.toDebugString(),
                 QStringLiteral("DocClip(Video abcdef, pos: 00:00,  end: 00:01.500)"));
        QCOMPARE(clip.trackUuid(), QString());
        // Cached values are stored and read back by key.
        clip.setCachedValue(QStringLiteral("k"), 3);
        QCOMPARE(clip.cachedValue(QStringLiteral("k")).toInt(), 3);
    }

private:
    // Filled by initTestCase before any slot runs.
    Document *m_doc = nullptr;
};

// The macro supplies main for this test class.
VVE_DOCUMENT_TEST_MAIN(TestDocClip)
#include "tst_docclip.moc"
